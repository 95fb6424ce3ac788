// library_selection.cpp - the remembered library selection in the profile.
#include "library_selection.h"

#include <vector>

#include "context_target.h"

namespace qxdev {
namespace {

constexpr char16_t kSection[] = u"LibrarySelection";
// The selection of a context without an application library.
constexpr char16_t kNoApplication[] = u"Default";

// A selection belongs to the application whose libraries were listed.
std::u16string SelectionKey(IdeContext* context) {
  qxhost::TargetDefinition target;
  if (ReadContextTarget(context, &target) && !target.applicationLibrary.empty())
    return text::ToLower(target.applicationLibrary);
  return kNoApplication;
}

}  // namespace

std::u16string ReadLibrarySelection(IdeContext* context) {
  std::u16string key = SelectionKey(context);
  for (size_t capacity = 1024;; capacity *= 4) {
    std::vector<char16_t> buffer(capacity);
    int length = SysReadProfileString(context, kSection, key.c_str(), u"", buffer.data(), static_cast<int>(capacity));
    // A value that filled the buffer may have been cut: read it again with more room.
    if (length < 0 || static_cast<size_t>(length) + 1 < capacity)
      return std::u16string(buffer.data(), length < 0 ? 0 : length);
  }
}

bool WriteLibrarySelection(IdeContext* context, const std::u16string& selection) {
  std::u16string key = SelectionKey(context);
  return SysWriteProfileString(context, kSection, key.c_str(), selection.empty() ? nullptr : selection.c_str()) !=
         FALSE;
}

}  // namespace qxdev
