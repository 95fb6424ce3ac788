// deleted_objects.cpp - the deleted-object record as the IDE reads it.
#include "deleted_objects.h"

#include <win/text.h>

#include <qxhost/workspace_files.h>

#include <cstring>

namespace qxhost {
namespace {

// Reads the fixed-layout record of a deleted object and resolves add-target requests to a target
// file. The two jobs share no state.
constexpr size_t kDeletedTextChars = 260;
constexpr size_t kDeletedPathOffset = 520;
constexpr size_t kDeletedKindOffset = 1046;

// A text field of the record, to its zero or its end.
std::u16string DeletedRecordText(const BYTE* record, size_t offset) {
  // The extra zeroed character ends a field that fills all 260.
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
  // Freed only after the three fields are copied out; the context's own notice is left alone.
  if (record) ShrFree(reinterpret_cast<void*>(record));
  return true;
}

}  // namespace qxhost

namespace qxhost {

std::u16string TargetOfAddRequest(const std::u16string& request, std::u16string& target) {
  static constexpr char16_t kPrefix[] = u"k00_existingapplication/";
  const std::u16string_view prefix(kPrefix);
  // A request without the prefix passes through unchanged with no problem reported.
  target = request;
  if (request.size() <= prefix.size() || !text::EqualNoCase(std::u16string_view(request).substr(0, prefix.size()), prefix))
    return {};
  const std::u16string rest = request.substr(prefix.size());
  // For "k00_existingapplication/T:\demo\app.qxl\sales" the last backslash splits off "sales", the
  // library is "T:\demo\app.qxl", and the target becomes "T:\demo\sales.qxt".
  const size_t slash = rest.rfind(u'\\');
  if (slash == std::u16string::npos || slash + 1 >= rest.size()) return u"The request " + request + u" names no application.";
  const std::u16string library = rest.substr(0, slash);
  const std::u16string application = rest.substr(slash + 1);
  const size_t folderEnd = library.rfind(u'\\');
  target = (folderEnd == std::u16string::npos ? std::u16string() : library.substr(0, folderEnd + 1)) + application + u".qxt";
  // An existing target is used as it is, before the library is even looked for.
  if (GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES) return {};
  if (GetFileAttributesW(library.c_str()) == INVALID_FILE_ATTRIBUTES) return u"The library " + library + u" does not exist.";
  std::u16string lower = application;
  CharLowerBuffW(lower.data(), static_cast<DWORD>(lower.size()));
  TargetDefinition definition{target, lower, library, {library}};
  if (!WriteTargetFile(definition)) return u"The target " + target + u" cannot be written.";
  return {};
}

}  // namespace qxhost
