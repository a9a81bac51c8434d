#include "platform/core/handles/handle_table.h"

namespace platform {

// Slots 0 and 1 are never used, so that no value is 0 or 1 in any generation.
constexpr std::uintptr_t kFirstSlot = 2;

std::uintptr_t HandleTable::insert(HandleKind kind, Owned record) {
  std::uintptr_t slot;
  if (slots_.size() < kSlots) {
    if (slots_.size() < kFirstSlot) slots_.resize(kFirstSlot);
    slot = slots_.size();
    slots_.emplace_back();
  } else if (!free_.empty()) {
    slot = free_.front();
    free_.pop_front();
  } else {
    return 0;
  }
  Slot& s = slots_[slot];
  s.record = std::move(record);
  s.kind = kind;
  return Value(slot, s.generation);
}

void* HandleTable::lookup(HandleKind kind, std::uintptr_t value) const {
  const std::uintptr_t slot = value & (kSlots - 1);
  if (value >> 16 || slot < kFirstSlot || slot >= slots_.size()) return nullptr;
  const Slot& s = slots_[slot];
  if (!s.record || s.kind != kind || Value(slot, s.generation) != value) return nullptr;
  return s.record.get();
}

void HandleTable::remove(HandleKind kind, std::uintptr_t value) {
  if (!lookup(kind, value)) return;
  const std::uintptr_t slot = value & (kSlots - 1);
  Slot& s = slots_[slot];
  // Free the record only after the slot no longer names it: its destructor may
  // look handles up.
  Owned record = std::move(s.record);
  s.record = Owned(nullptr, nullptr);
  s.generation = (s.generation + 1) % kGenerations;
  free_.push_back(slot);
}

HandleTable& Handles() {
  static HandleTable table;
  return table;
}

}  // namespace platform
