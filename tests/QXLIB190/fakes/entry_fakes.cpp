// entry_fakes.cpp - watches the blocks the entry services free: each is read as a text just before it goes
// (a record block reads as empty, its first word being zero).
#include "fakes/entry_fakes.h"

#include <qxshr190.h>

#include "entrydialogs/records/entry_records.h"

namespace fakes {
namespace {

void* WatchedAllocate(ShrPool* pool, SIZE_T size) { return ShrHeapAlloc(pool, size, 0); }

void WatchedRelease(ShrPool* pool, void* block) {
  if (!block) return;
  std::u16string text(static_cast<const char16_t*>(block));
  if (!text.empty()) Entries().freedTexts.push_back(text);
  ShrHeapFree(pool, block);
}

constexpr qxlib::EntryRecordMemory kWatchedMemory = {WatchedAllocate, WatchedRelease};

}  // namespace

EntryFakes& Entries() {
  static EntryFakes fakes;
  return fakes;
}

void ResetEntryFakes() {
  Entries() = EntryFakes();
  qxlib::SetEntryRecordMemory(&kWatchedMemory);
}

void StopEntryFakes() {
  qxlib::SetEntryRecordMemory(nullptr);
  Entries() = EntryFakes();
}

}  // namespace fakes
