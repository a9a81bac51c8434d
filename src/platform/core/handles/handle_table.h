// The one table of the layer's handles: windows (controls and dialogs among them),
// menus, icons, cursors and the drawing engine's objects. A handle's value is 16 bits wide, because
// dialogs pack a window handle into half of an lParam (WM_COMMAND, WM_HSCROLL,
// WM_CTLCOLOR), and never 0 or 1, which the program uses as markers. The value
// holds the slot and the slot's generation, and a freed slot is taken again only
// after every other free slot: a stale handle reaches nothing until its slot has
// been reused 64 times, which takes about 64 000 creations.
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace platform {

enum class HandleKind : std::uint8_t { Window, Menu, Icon, Cursor, Gdi };

class HandleTable {
 public:
  static constexpr unsigned kSlotBits = 10;
  static constexpr std::uintptr_t kSlots = std::uintptr_t{1} << kSlotBits;
  static constexpr std::uintptr_t kGenerations = std::uintptr_t{1} << (16 - kSlotBits);

  // Takes the record over and gives its handle value; 0 when every slot is in use.
  template <class T>
  std::uintptr_t add(HandleKind kind, std::unique_ptr<T> record) {
    return insert(kind, Owned(record.release(), [](void* p) { delete static_cast<T*>(p); }));
  }

  // The live record of that kind behind the value; null for anything else.
  template <class T>
  T* find(HandleKind kind, std::uintptr_t value) const {
    return static_cast<T*>(lookup(kind, value));
  }

  // Frees the record of a live handle of that kind.
  void remove(HandleKind kind, std::uintptr_t value);

 private:
  using Owned = std::unique_ptr<void, void (*)(void*)>;
  struct Slot {
    Owned record{nullptr, nullptr};
    HandleKind kind = HandleKind::Window;
    std::uintptr_t generation = 0;
  };

  std::uintptr_t insert(HandleKind kind, Owned record);
  void* lookup(HandleKind kind, std::uintptr_t value) const;
  static std::uintptr_t Value(std::uintptr_t slot, std::uintptr_t generation) {
    return generation << kSlotBits | slot;
  }

  std::vector<Slot> slots_;
  std::deque<std::uintptr_t> free_;  // oldest freed first
};

// The program's one table.
HandleTable& Handles();

template <class H>
std::uintptr_t HandleValue(H h) {
  return reinterpret_cast<std::uintptr_t>(h);
}

template <class H>
H MakeHandle(std::uintptr_t value) {
  return reinterpret_cast<H>(value);
}

}  // namespace platform
