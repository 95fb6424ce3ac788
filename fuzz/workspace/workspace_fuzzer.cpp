// Workspace (".qxw") and target (".qxt") files as the host reads them: the input is both files. A file that
// cannot be read leaves the caller's definition as it was and says why; one that reads gives full paths.
#include <qxhost/workspace_files.h>

#include <filesystem>
#include <string>

#include "fuzz_support.h"

namespace {

[[noreturn]] void Fail(const char* what) { fuzz::Fail("workspace", what); }

// Accepts a drive letter path or one that starts with two backslashes. "T:\a.qxt" passes, while
// "T:a.qxt" fails because index 2 holds "a", not a backslash. The size test comes first so that
// indexes 1 and 2 exist.
bool IsFull(const std::u16string& path) {
  return (path.size() >= 3 && path[1] == u':' && path[2] == u'\\') || path.starts_with(u"\\\\");
}

void ReadWorkspace() {
  // Every field starts non-empty, so a reader that clears or partly fills the definition before it
  // fails shows up as a difference from this copy.
  qxhost::WorkspaceDefinition before{u"unchanged", {u"T:\\a.qxt"}, u"T:\\a.qxt"};
  qxhost::WorkspaceDefinition workspace = before;
  std::u16string problem = qxhost::ReadWorkspaceFile(u"T:\\fuzz\\input.qxw", workspace);
  if (!problem.empty()) {
    if (workspace.path != before.path || workspace.targets != before.targets ||
        workspace.currentTarget != before.currentTarget)
      Fail("a workspace that does not read changed the definition");
    return;
  }
  // A workspace without targets passes, as the loop then has nothing to check.
  for (const auto& target : workspace.targets)
    if (!IsFull(target)) Fail("a target's path is not full");
}

void ReadTarget() {
  qxhost::TargetDefinition before{u"unchanged", u"app", u"T:\\app.qxl", {u"T:\\app.qxl"}, {u"T:\\a.qxm"}};
  qxhost::TargetDefinition target = before;
  std::u16string problem = qxhost::ReadTargetFile(u"T:\\fuzz\\input.qxt", target);
  if (!problem.empty()) {
    if (target.path != before.path || target.applicationName != before.applicationName ||
        target.applicationLibrary != before.applicationLibrary || target.libraries != before.libraries ||
        target.assemblies != before.assemblies)
      Fail("a target that does not read changed the definition");
    return;
  }
  // Of a target that reads, only the presence of its application library is checked here, not the
  // form of its paths.
  if (target.applicationLibrary.empty()) Fail("a target reads without an application library");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::filesystem::create_directories(fuzz::Prepare().drive + "/fuzz");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string folder = fuzz::Prepare().drive + "/fuzz";
  // The same bytes go under both names, so one input exercises both readers, which open these
  // files through drive T:.
  if (!fuzz::WriteHostFile(folder + "/input.qxw", data, size) || !fuzz::WriteHostFile(folder + "/input.qxt", data, size))
    Fail("cannot write the files");
  ReadWorkspace();
  ReadTarget();
  return 0;
}
