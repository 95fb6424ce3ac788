// object_browser_support.h - what the object Browser's benchmarks share: a
// workspace of 500 or 2,000 user objects of 20 members each (10 functions with
// arguments, 5 events, 5 instance variables) in four libraries, written once
// per run in ORVANTA_BENCH_DIR (default: the temporary folder) and compiled by
// the machine's compile core, and the IDE with one of them open.
#pragma once

#include <benchmark/benchmark.h>
#include <qxhost/host.h>
#include <ide_services.h>
#include <qxhost/workspace_files.h>
#include <qxshr190.h>
#include <qxvm190.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "library_bench_support.h"
#include "objectbrowser/browser_dialog.h"
#include "objectbrowser/multi_tree.h"
#include "source/compiled_entry.h"

namespace bench::objects {

// WriteWorkspace deals the objects out in turn, so each library holds 125 of the 500 objects or
// 500 of the 2,000.
inline constexpr int kLibraries = 4;
// Setup writes a workspace for this size and one for kLarge, and OpenSize chooses between them by
// comparing with this value. A further size needs its own workspace and its own case there.
inline constexpr int64_t kSmall = 500;
inline constexpr int64_t kLarge = 2000;
inline constexpr int kUserObjectTab = 4;

// The member counts here are repeated elsewhere: QueryEveryClass expects exactly 5 instance
// variables and at least 10 functions per class, so change them together. The names matter too, as
// the rich-text benchmark looks for of_function10 and il_value5 in its export.
inline std::u16string UserObjectSource(const std::u16string& name) {
  std::u16string text = u"global type " + name + u" from userobject\r\n";
  for (int e = 1; e <= 5; ++e) text += bench::Numbered("event ue_event%d (long al_row, string as_text)\r\n", e);
  text += u"end type\r\n\r\ntype variables\r\n";
  for (int v = 1; v <= 5; ++v) text += bench::Numbered("long il_value%d\r\n", v);
  text += u"end variables\r\n\r\nforward prototypes\r\n";
  std::u16string bodies;
  for (int f = 1; f <= 10; ++f) {
    // Each function is needed twice with the same header, once among the prototypes and once above
    // its body, so both texts grow in one pass and are joined at the end.
    std::u16string prototype = bench::Numbered("public function long of_function%d", f) +
                               u" (long al_first, readonly string as_second)";
    text += prototype + u"\r\n";
    bodies += u"\r\n" + prototype + u"\r\nreturn al_first\r\nend function\r\n";
  }
  return text + u"end prototypes\r\n" + bodies;
}

// Writes all the sources in one batch, then compiles them together by name. A failed check ends
// the process, so no benchmark runs over a partly compiled library.
inline void WriteCompiled(const std::u16string& path,
                          const std::vector<std::pair<std::u16string, std::u16string>>& sources) {
  if (ShrLibraryCreate(nullptr, path.c_str(), u"bench") != 0) std::exit(1);
  HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READWRITE, 0);
  if (!library || ShrLibraryBeginBatch(library) != 0) std::exit(1);
  std::vector<std::u16string> names;
  for (const auto& [name, text] : sources) {
    ShrEntryOpen(library, name.c_str(), SHR_ENTRY_WRITE, u"an object of the benchmark");
    // The length is in bytes: the source goes in as UTF-16, two bytes per unit, without a
    // terminating null.
    ShrEntryWrite(library, text.data(), static_cast<DWORD>(text.size() * sizeof(char16_t)));
    ShrEntryClose(library);
    names.push_back(name);
  }
  if (ShrLibraryEndBatch(library, TRUE) != 0) std::exit(1);
  std::vector<std::pair<std::u16string, qxvm::SourceError>> failures;
  // Success is a count equal to the number of names. The message below allows for an empty failure
  // list, since the count alone decides.
  if (qxvm::CompileSourceEntries(library, names, {}, &failures) != static_cast<int>(names.size())) {
    std::fprintf(stderr, "%zu entries do not compile; the first at line %d: %s\n", failures.size(),
                 failures.empty() ? 0 : failures.front().second.line,
                 failures.empty() ? "" : text::ToUtf8(failures.front().second.message).c_str());
    std::exit(1);
  }
  ShrLibraryClose(library);
}

// A workspace of one target: the application and count user objects spread over four libraries.
inline std::u16string WriteWorkspace(int64_t count) {
  std::u16string folder = bench::Numbered("B:\\objects%lld", count);
  CreateDirectoryW(folder.c_str(), nullptr);
  std::vector<std::u16string> libraries;
  for (int l = 0; l < kLibraries; ++l) {
    std::vector<std::pair<std::u16string, std::u16string>> sources;
    // Only the first library gets the application object; it is also the one the target definition
    // names apart from its library list.
    if (l == 0)
      sources.emplace_back(u"benchapp.sra", u"global type benchapp from application\r\nend type\r\n"
                                            u"global benchapp benchapp\r\n");
    // Library l takes every fourth object: for 500 objects, l = 1 gets 1, 5, 9 and so on up to
    // 497. Numbers start at 0, so the last object is u_object_00499.
    for (int64_t i = l; i < count; i += kLibraries) {
      std::u16string name = bench::Numbered("u_object_%05lld", i);
      sources.emplace_back(name + u".sru", UserObjectSource(name));
    }
    // File numbers start at 1, so l = 0 becomes objects1.qxl.
    libraries.push_back(folder + bench::Numbered("\\objects%lld.qxl", l + 1));
    WriteCompiled(libraries.back(), sources);
  }
  qxhost::TargetDefinition target{folder + u"\\bench.qxt", u"benchapp", libraries.front(), libraries};
  qxhost::WorkspaceDefinition workspace{folder + u"\\bench.qxw", {target.path}, target.path};
  if (!qxhost::WriteTargetFile(target) || !qxhost::WriteWorkspaceFile(workspace)) std::exit(1);
  return workspace.path;
}

// One instance serves the whole process: both workspaces stay on disk, while the single host has
// one of them open at a time.
struct Bench {
  std::filesystem::path folder;
  std::unique_ptr<qxhost::IdeHost> host;
  std::u16string small, large;
  // Starts at 0, which matches neither size, so the first OpenSize opens a workspace.
  int64_t open = 0;  // the size whose workspace is open
};

// The first call does all the work and later calls return the same instance. The drive is mapped
// before any B: path is written, and ORVANTA_HOME is set before the host is created. The instance
// is never deleted, so the exit handler can still read its folder.
inline Bench& Setup() {
  static Bench* bench = [] {
    auto* b = new Bench;
    b->folder = bench::MapBenchFolder("orvanta-object-browser-");
    std::filesystem::create_directories(b->folder / "home");
    ::setenv("ORVANTA_HOME", (b->folder / "home").c_str(), 1);
    b->small = WriteWorkspace(kSmall);
    b->large = WriteWorkspace(kLarge);
    // The workspaces' files go to disk now, not while the first benchmark is timed.
    ::sync();
    b->host = qxhost::IdeHost::Create();
    if (!b->host) std::exit(1);
    std::atexit([] { std::filesystem::remove_all(Setup().folder); });
    return b;
  }();
  return *bench;
}

// Goes from the workspace to its current target and that target's services, whose context carries
// the machine the benchmarks query. Call it only while a workspace with a current target is open.
inline IdeContext* TargetContext(IdeContext* context) {
  IQX_Workspace* workspace = nullptr;
  context->serviceProvider->QueryService(IID_IQX_IdeWorkspace, reinterpret_cast<void**>(&workspace));
  IQX_Target* target = nullptr;
  workspace->GetCurrentTarget(&target);
  IQX_ServiceContainer* services = nullptr;
  target->GetServices(&services);
  IdeContext* found = nullptr;
  services->QueryService(IID_IQX_IdeContext, reinterpret_cast<void**>(&found));
  services->Release();
  target->Release();
  workspace->Release();
  return found;
}

// The machine's answers the Browser turns into lines, asked directly.
inline bool QueryEveryClass(void* vm, int64_t count) {
  // A class with too few members clears the flag, which stops the loop only after that class's
  // blocks are freed; the class list is then freed on every path.
  LONG names = 0;
  LPWSTR* classes = VmListClassNames(vm, VM_KIND_USER_OBJECT, &names);
  bool complete = names == count;
  for (LONG c = 0; c < names && complete; ++c) {
    DWORD handle = VmGetClassHandle(vm, VmFindClassByName(vm, nullptr, classes[c], VM_KIND_USER_OBJECT), classes[c]);
    LONG functions = 0;
    WORD* indexes = VmGetFunctionIndexes(vm, handle, 1, 1, &functions);
    for (LONG f = 0; f < functions; ++f) {
      LONG argCount = 0, access = 0, external = 0, hidden = 0, inherited = 0;
      LPCWSTR name = nullptr, result = nullptr;
      VmArgumentRecord* arguments = VmGetClassMember(vm, handle, indexes[f], &argCount, &name, &result, &access,
                                                     &external, &hidden, nullptr, nullptr, &inherited, nullptr,
                                                     nullptr);
      // Each argument's array text is freed first, because its pointer lives in the block freed
      // next.
      for (LONG a = 0; a < argCount; ++a) VmFree(vm, arguments[a].arrayText);
      VmFree(vm, arguments);
    }
    VmFree(vm, indexes);
    LONG variables = 0;
    VmVariableRecord* records = VmListInstanceVariables(vm, handle, &variables);
    for (LONG v = 0; v < variables; ++v) benchmark::DoNotOptimize(VmGetClassInfo(vm, records[v].type));
    VmFree(vm, records);
    complete = functions >= 10 && variables == 5;
  }
  VmFree(vm, classes);
  return complete;
}

// The IDE with the workspace of that size open, its machine having read every class once: the machine reads an
// object's entry when first asked for it, and neither side should pay for that.
inline IdeContext* OpenSize(int64_t count) {
  Bench& b = Setup();
  // Asking for the size already open skips both the opening and the warming query.
  if (b.open != count) {
    // An empty string from OpenWorkspace means success. A count that is neither size, say 1,000,
    // would open the large workspace and then exit below, as 2,000 names are not 1,000.
    if (!b.host->OpenWorkspace(count == kSmall ? b.small : b.large).empty()) std::exit(1);
    b.open = count;
    if (!QueryEveryClass(TargetContext(b.host->Context())->vm, count)) std::exit(1);
  }
  return b.host->Context();
}

// Searches only the top-level items for an exact match of the whole text; null when there is none.
inline HTREEITEM Heading(HWND right, std::u16string_view text) {
  for (HTREEITEM item = TreeView_GetRoot(right); item; item = TreeView_GetNextSibling(right, item))
    if (qxlib::browser::BrowserTree_ItemText(right, item) == text) return item;
  return nullptr;
}

// Counts direct children only, not what lies beneath them.
inline int ChildCount(HWND tree, HTREEITEM parent) {
  int count = 0;
  for (HTREEITEM item = TreeView_GetChild(tree, parent); item; item = TreeView_GetNextSibling(tree, item)) ++count;
  return count;
}


}  // namespace bench::objects
