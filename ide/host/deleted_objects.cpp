// deleted_objects.cpp - the deleted-object record as the IDE reads it.
#include "deleted_objects.h"

#include <win/text.h>

#include <cstring>

namespace qxhost {
namespace {

constexpr size_t kDeletedTextChars = 260;
constexpr size_t kDeletedPathOffset = 520;
constexpr size_t kDeletedKindOffset = 1046;

// A text field of the record, to its zero or its end.
std::u16string DeletedRecordText(const BYTE* record, size_t offset) {
  WCHAR field[kDeletedTextChars + 1] = {};
  std::memcpy(field, record + offset, kDeletedTextChars * sizeof(WCHAR));
  return std::u16string(text::View(field));
}

}  // namespace

bool ReadDeletedObjectRecord(IdeContext& context, LPARAM record, IdeHost::DeletedObject& out) {
  const BYTE* bytes = record ? reinterpret_cast<const BYTE*>(record) : static_cast<const BYTE*>(context.savedEntryNotice);
  if (!bytes) return false;
  out.label = DeletedRecordText(bytes, 0);
  out.path = DeletedRecordText(bytes, kDeletedPathOffset);
  std::memcpy(&out.kind, bytes + kDeletedKindOffset, sizeof(out.kind));
  if (record) ShrFree(reinterpret_cast<void*>(record));
  return true;
}

}  // namespace qxhost
