// Loading modules by Windows name, their exports, names and instances.
#include <gtest/gtest.h>
#include <module_export.h>
#include <windows.h>

#include <string>

#include "testmodule/test_modules.h"
#include "win/module_stand_in.h"

namespace {

// A null module stands for the running program, which is how the tests find the folder their
// modules live in. The returned length bounds the string, so a failed call that returns 0 gives an
// empty string.
std::u16string FileNameOf(HMODULE module) {
  WCHAR buffer[MAX_PATH * 4];
  DWORD length = GetModuleFileNameW(module, buffer, sizeof buffer / sizeof buffer[0]);
  return std::u16string(buffer, length);
}

// Cuts before the last backslash, so "C:\a\b.so" gives "C:\a" without a trailing separator, and
// callers add their own. A path with no backslash comes back whole.
std::u16string FolderOf(const std::u16string& path) { return path.substr(0, path.rfind(u'\\')); }

}  // namespace

TEST(LoadLibrary, DllNameLoadsTheModuleBesideTheProgram) {
  HMODULE module = LoadLibraryW(u"qxtestmodule.dll");
  ASSERT_NE(nullptr, module) << GetLastError();
  auto answer = QX_EXPORT(module, QxTestAnswer);
  ASSERT_NE(nullptr, answer);
  EXPECT_EQ(42, answer());

  std::u16string path = FileNameOf(module);
  // The module was asked for as .dll but reports the host file that was really loaded, so the
  // expected name ends in .so.
  EXPECT_EQ(FolderOf(FileNameOf(nullptr)) + u"\\qxtestmodule.so", path);
  EXPECT_EQ(u'C', path[0]);
  // GetModuleHandleW takes no reference, so the single FreeLibrary below balances the single load.
  EXPECT_EQ(module, GetModuleHandleW(u"qxtestmodule.dll"));
  EXPECT_EQ(module, GetModuleHandleW(u"QXTESTMODULE.DLL"));  // Windows names ignore case
  // The module's own view of its instance, during and after loading, is the handle its loader got.
  EXPECT_EQ(module, QX_EXPORT(module, QxTestInstanceAtLoad)());
  EXPECT_EQ(module, QX_EXPORT(module, QxTestOwnInstance)());
  EXPECT_TRUE(FreeLibrary(module));
}

// Rows run in one process and find a module that is already loaded, so each row frees what it got.
// The qxtestleaf.dll row holds only while no other test leaves that module loaded, because a
// loaded module is found by its bare name from anywhere.
TEST(LoadLibrary, NamesAreMappedAndLookedForInOrder) {
  struct Case {
    const char* name;
    std::u16string fileName;
    bool found;
  };
  std::u16string folder = FolderOf(FileNameOf(nullptr));
  const Case cases[] = {
      {"bare name without extension", u"qxtestmodule", true},
      {"upper-case name", u"QXTestModule.DLL", true},
      {"full Windows path", folder + u"\\qxtestmodule.dll", true},
      {"full path with other case", folder + u"\\QXTESTMODULE.dll", true},
      {"missing module", u"qxnosuchmodule.dll", false},
      {"missing folder", folder + u"\\nowhere\\qxtestmodule.dll", false},
      {"module in a folder nobody searches", u"qxtestleaf.dll", false},
      {"empty name", u"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared so that the error checked below comes from this load and not from an earlier row.
    SetLastError(0);
    HMODULE module = LoadLibraryW(c.fileName.c_str());
    EXPECT_EQ(c.found, module != nullptr);
    if (module) {
      EXPECT_NE(nullptr, GetProcAddress(module, "QxTestAnswer"));
      FreeLibrary(module);
    } else {
      EXPECT_EQ(DWORD{ERROR_MOD_NOT_FOUND}, GetLastError());
    }
  }
}

// A test's stand-in: the bare name loads another module, or nothing, until the stand-in ends; a path is
// used as given.
TEST(LoadLibrary, AStandInLoadsInPlaceOfTheNamedModule) {
  const std::u16string path = FolderOf(FileNameOf(nullptr)) + u"\\qxtestmodule.dll";
  platform::SetModuleStandIn(u"qxtestother.dll", u"QXTestModule.dll");
  platform::SetModuleStandIn(u"QXTESTMODULE.DLL", u"qxnosuchmodule.dll");
  HMODULE other = LoadLibraryW(u"qxtestother.dll");
  ASSERT_NE(nullptr, other) << GetLastError();
  // Dropping the last four characters removes ".dll"; the module loaded under the other name
  // reports the real file.
  EXPECT_EQ(path.substr(0, path.size() - 4) + u".so", FileNameOf(other));
  EXPECT_EQ(nullptr, LoadLibraryW(u"qxtestmodule.dll"));
  EXPECT_EQ(DWORD{ERROR_MOD_NOT_FOUND}, GetLastError());
  HMODULE byPath = LoadLibraryW(path.c_str());
  EXPECT_EQ(other, byPath);
  platform::SetModuleStandIn(u"qxtestother.dll", u"");
  platform::SetModuleStandIn(u"qxtestmodule.dll", u"");
  EXPECT_EQ(nullptr, LoadLibraryW(u"qxtestother.dll"));
  HMODULE module = LoadLibraryW(u"qxtestmodule.dll");
  EXPECT_EQ(other, module);
  // All three handles are equal, but each successful load took its own reference and needs its own
  // release. A null is skipped because the EXPECT checks above let the test go on after a failure.
  for (HMODULE loaded : {other, byPath, module})
    if (loaded) FreeLibrary(loaded);
}

TEST(LoadLibrary, BareNameIsFoundBesideTheModuleThatAsks) {
  // The nested module and the leaf share a subfolder that a bare name loaded by the test program
  // does not reach. The load therefore has to go through a function exported by the nested module,
  // which makes that module the caller.
  std::u16string nestedPath = FolderOf(FileNameOf(nullptr)) + u"\\nested\\qxtestnested.dll";
  HMODULE nested = LoadLibraryExW(nestedPath.c_str(), nullptr, 0);
  ASSERT_NE(nullptr, nested) << GetLastError();
  auto load = QX_EXPORT(nested, QxNestedLoad);
  ASSERT_NE(nullptr, load);

  HMODULE leaf = load(u"qxtestleaf.dll");
  ASSERT_NE(nullptr, leaf) << GetLastError();
  EXPECT_EQ(7, QX_EXPORT(leaf, QxLeafValue)());
  EXPECT_EQ(FolderOf(nestedPath) + u"\\qxtestleaf.so", FileNameOf(leaf));
  // Once loaded, the bare name finds it from anywhere, as on Windows.
  HMODULE again = LoadLibraryW(u"qxtestleaf.dll");
  EXPECT_EQ(leaf, again);
  // The leaf was loaded twice, once through the nested module and once from here, so it is
  // released twice.
  FreeLibrary(again);
  FreeLibrary(leaf);
  FreeLibrary(nested);
}

TEST(GetProcAddress, FindsOnlyTheModulesOwnNamedExports) {
  HMODULE module = LoadLibraryW(u"qxtestmodule.dll");
  ASSERT_NE(nullptr, module);
  struct Case {
    const char* name;
    LPCSTR procName;
  };
  // The ordinal row carries the number 1 in the pointer itself, as Windows does, so it must be
  // recognised before anything reads it as text. The dependency row matters because a plain dlsym
  // lookup on the host also searches the libraries a module depends on.
  const Case cases[] = {
      {"missing export", "QxNoSuchExport"},
      {"export of a dependency", "LoadLibraryW"},
      {"ordinal", reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(1))},
      {"null name", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetLastError(0);
    EXPECT_EQ(nullptr, GetProcAddress(module, c.procName));
    EXPECT_EQ(DWORD{ERROR_PROC_NOT_FOUND}, GetLastError());
  }
  FreeLibrary(module);
}

// Different system library names share one handle, that of the library implementing the Windows
// calls. The exported GetTickCount must be the very function this program links to, not a copy.
TEST(LoadLibrary, SystemLibrariesAreThisLayer) {
  HMODULE kernel = LoadLibraryW(u"KERNEL32.DLL");
  ASSERT_NE(nullptr, kernel);
  EXPECT_EQ(reinterpret_cast<FARPROC>(&GetTickCount), GetProcAddress(kernel, "GetTickCount"));
  EXPECT_EQ(kernel, GetModuleHandleW(u"comctl32.dll"));
  EXPECT_EQ(kernel, platform::ModuleOf(reinterpret_cast<const void*>(&LoadLibraryW)));
  EXPECT_TRUE(FreeLibrary(kernel));
}

// Two loads give one handle with two references: the first FreeLibrary leaves the module usable,
// the second unloads it. The null check after that also fails if an earlier test in the process
// left a reference behind.
TEST(FreeLibrary, LastReferenceUnloadsAndStaleHandlesFail) {
  HMODULE first = LoadLibraryW(u"qxtestmodule.dll");
  HMODULE second = LoadLibraryW(u"qxtestmodule.dll");
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(first, second);
  EXPECT_TRUE(FreeLibrary(second));
  EXPECT_NE(nullptr, GetProcAddress(first, "QxTestAnswer"));  // one reference left
  EXPECT_TRUE(FreeLibrary(first));
  EXPECT_EQ(nullptr, GetModuleHandleW(u"qxtestmodule.dll"));
  EXPECT_EQ(DWORD{ERROR_MOD_NOT_FOUND}, GetLastError());
  // The handle value is now stale; lookup, release and path query must each report failure for it
  // rather than use the unloaded module.
  EXPECT_EQ(nullptr, GetProcAddress(first, "QxTestAnswer"));
  EXPECT_FALSE(FreeLibrary(first));
  EXPECT_EQ("", platform::ModuleHostPath(first));

  // Loaded again, it is a module of its own whose instance agrees with itself.
  HMODULE reloaded = LoadLibraryW(u"qxtestmodule.dll");
  ASSERT_NE(nullptr, reloaded);
  EXPECT_EQ(reloaded, QX_EXPORT(reloaded, QxTestInstanceAtLoad)());
  EXPECT_NE("", platform::ModuleHostPath(reloaded));
  EXPECT_TRUE(FreeLibrary(reloaded));
}

TEST(GetModuleHandle, ProgramAndUnknownNames) {
  HMODULE program = GetModuleHandleW(nullptr);
  ASSERT_NE(nullptr, program);
  // This function is linked into the test program, so its address belongs to the program's module.
  EXPECT_EQ(program, platform::ModuleOf(reinterpret_cast<const void*>(&FileNameOf)));
  std::u16string path = FileNameOf(program);
  // The host program has no extension; Windows callers name it with one.
  EXPECT_EQ(program, GetModuleHandleW((path.substr(path.rfind(u'\\') + 1) + u".exe").c_str()));
  EXPECT_EQ(nullptr, GetModuleHandleW(u"qxnotloaded.dll"));
  EXPECT_EQ(DWORD{ERROR_MOD_NOT_FOUND}, GetLastError());
  // A stack address lies in no module's image, so the lookup must answer null instead of the
  // nearest module.
  int onTheStack = 0;
  EXPECT_EQ(nullptr, platform::ModuleOf(&onTheStack));
}

TEST(GetModuleFileName, TruncatesLikeWindows) {
  std::u16string full = FileNameOf(nullptr);
  // Keeps the three-character buffer well short of the full path, so its row really truncates.
  ASSERT_GT(full.size(), 4u);
  struct Case {
    const char* name;
    DWORD size;
    DWORD returned;
    DWORD error;
    std::u16string text;
  };
  const DWORD n = static_cast<DWORD>(full.size());
  const Case cases[] = {
      {"room for the terminator", n + 1, n, ERROR_SUCCESS, full},
      {"one short: the terminator takes the last place", n, n, ERROR_INSUFFICIENT_BUFFER, full.substr(0, n - 1)},
      {"tiny buffer", 3, 3, ERROR_INSUFFICIENT_BUFFER, full.substr(0, 2)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The filler is longer than any size passed, and reading the text stops at the first
    // terminator. A terminator missing or in the wrong place therefore shows up as '#' characters
    // in the comparison.
    std::u16string buffer(n + 8, u'#');
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(c.returned, GetModuleFileNameW(nullptr, buffer.data(), c.size));
    EXPECT_EQ(c.error, GetLastError());
    EXPECT_EQ(c.text, std::u16string(buffer.c_str()));
  }
}

// Compares names alone; no file has to exist. Just the last extension counts, so the dots in
// "gitclient2.0.26.dll" stay. A name without an extension gains .so, .exe is dropped, and a
// trailing dot means no extension is added. Wildcards and folders pass through.
TEST(ModuleFileName, NamesTheFilesLoadLibraryLooksFor) {
  struct Case {
    std::u16string_view name;
    std::u16string_view file;
  };
  const Case cases[] = {
      {u"gitclient2.0.26.dll", u"gitclient2.0.26.so"},
      {u"svnclient*.DLL", u"svnclient*.so"},
      {u"gitclient*", u"gitclient*.so"},
      {u"tool.exe", u"tool"},
      {u"plain.", u"plain"},
      {u"C:\\libs\\x.dll", u"C:\\libs\\x.so"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.file, platform::ModuleFileName(c.name)) << text::ToUtf8(c.name);
}
