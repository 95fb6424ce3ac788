// The source-control compiler service's readers of workspace (".qxw") and target (".qxt") files: the input is
// both files. Any file that opens reads, whatever it holds, and no listed library holds the list's separator.
// (A list named before the application library may list that library too: the readers' callers expect it.)
#include <qxshr190.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "sourcecontrolui/workspace_readers.h"

namespace {

[[noreturn]] void Fail(const char* what) { fuzz::Fail("sccreaders", what); }

IdeContext& Context() {
  static IdeContext context = [] {
    IdeContext made{};
    made.pool = ShrHeapCreate(0);
    return made;
  }();
  return context;
}

void ReadWorkspace() {
  SourceControlNS::WorkspaceTargetList targets;
  if (SourceControlNS::ParseWorkspaceTargets(u"T:\\fuzz\\input.qxw", &Context(), targets) != 1)
    Fail("a workspace file that opens does not read");
  for (const auto& target : targets)
    if (target.empty()) Fail("a workspace lists an empty target");
}

void ReadTarget() {
  std::u16string name, library;
  std::vector<std::u16string> libraries;
  if (SourceControlNS::ParseTargetFile(u"T:\\fuzz\\input.qxt", &Context(), name, library, libraries) != 1)
    Fail("a target file that opens does not read");
  for (const auto& listed : libraries)
    if (listed.find(u';') != std::u16string::npos) Fail("a listed library holds the list's separator");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::filesystem::create_directories(fuzz::Prepare().drive + "/fuzz");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string folder = fuzz::Prepare().drive + "/fuzz";
  if (!fuzz::WriteHostFile(folder + "/input.qxw", data, size) || !fuzz::WriteHostFile(folder + "/input.qxt", data, size))
    Fail("cannot write the files");
  ReadWorkspace();
  ReadTarget();
  return 0;
}
