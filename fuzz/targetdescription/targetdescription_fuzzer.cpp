// The description of the workspace's targets that the developer proxy is handed, as UTF-16 little-endian.
// Each target file read ends with ".qxt" and holds none of the group marks, and the groups written again from
// the files read back the same files.
#include <win/text.h>

#include <string>
#include <vector>

#include "fuzz_support.h"
#include "target_description.h"

namespace {

[[noreturn]] void Fail(const char* what) { fuzz::Fail("targetdescription", what); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Prepare();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u16string description = fuzz::Utf16Of(data, size);
  std::vector<std::u16string> files;
  if (!qxdevproxy::ReadTargetDescription(description, &files)) {
    if (!files.empty()) Fail("a refused description kept target files");
    return 0;
  }
  if (files.empty()) Fail("a description read without target files");
  std::u16string written;
  for (const auto& file : files) {
    if (!text::ToLower(file).ends_with(u".qxt") || file.find_first_of(u"<>|") != std::u16string::npos)
      Fail("a target file that is not one");
    written += u"<" + file + u">|";
  }
  std::vector<std::u16string> again;
  if (!qxdevproxy::ReadTargetDescription(written, &again) || again != files)
    Fail("the target files written as groups read back differently");
  return 0;
}
