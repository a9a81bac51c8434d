// Maps small handle values to records. Values start at 2: the program uses 0 and 1
// as markers where a handle could stand.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

template <class Record>
class HandleTable {
 public:
  // Returns the new handle's value.
  std::uintptr_t add(std::unique_ptr<Record> record) {
    for (std::size_t i = 0; i < slots_.size(); ++i) {
      if (!slots_[i]) {
        slots_[i] = std::move(record);
        return i + kFirst;
      }
    }
    slots_.push_back(std::move(record));
    return slots_.size() - 1 + kFirst;
  }

  Record* find(std::uintptr_t value) const {
    if (value < kFirst || value - kFirst >= slots_.size()) return nullptr;
    return slots_[value - kFirst].get();
  }

  void remove(std::uintptr_t value) {
    if (find(value)) slots_[value - kFirst].reset();
  }

  template <class F>
  void forEach(F&& f) const {
    for (std::size_t i = 0; i < slots_.size(); ++i)
      if (slots_[i]) f(i + kFirst, *slots_[i]);
  }

 private:
  static constexpr std::uintptr_t kFirst = 2;
  std::vector<std::unique_ptr<Record>> slots_;
};

template <class H>
std::uintptr_t HandleValue(H h) {
  return reinterpret_cast<std::uintptr_t>(h);
}

template <class H>
H MakeHandle(std::uintptr_t value) {
  return reinterpret_cast<H>(value);
}

}  // namespace platform
