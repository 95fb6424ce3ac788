// The kind of target a project builds, as the library browsers ask it: the projects of the sample workspace,
// and projects that name no kind or cannot be read.
#include <qxapl190.h>
#include <qxvm190/targetkind.h>

#include <string>
#include <vector>

#include "testkit/testkit.h"

namespace {

// An id no answer holds, so that a failure that leaves the out alone shows.
constexpr GUID kUntouched = {0x11111111, 0x2222, 0x3333, {4, 4, 4, 4, 4, 4, 4, 4}};

// Asks AplGetTarget for the kind of a project and compares the answer with what the project's TYPE
// line holds. Projects come either from a generated sample workspace or from libraries that
// MakeLibrary fills byte by byte, so malformed ones can be stored as well as good ones.
class ProjectTargetTest : public testkit::DriveSandbox {
 protected:
  // Both fields start at values no expected answer has, so a kind of zero after a failure proves
  // that the call cleared the out itself.
  struct Answer {
    LONG result = -1;
    GUID kind = kUntouched;
  };
  static Answer Ask(LPCWSTR library, LPCWSTR entry) {
    Answer answer;
    answer.result = AplGetTarget(0, library, entry, &answer.kind);
    return answer;
  }
  static bool IsZero(const GUID& id) { return VmGuidEqual(&id, &GUID_NULL) == 1; }
  // A library holding each entry with those bytes.
  void MakeLibrary(const std::u16string& path, const std::vector<std::pair<std::u16string, std::string>>& entries) {
    // The asserts here leave only this helper, not the test that called it. A failed setup
    // therefore shows as a failure here, followed by wrong answers in the test.
    ASSERT_EQ(0, ShrLibraryCreate(nullptr, path.c_str(), u"projects"));
    HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READWRITE, 0);
    ASSERT_NE(nullptr, library);
    for (const auto& [name, bytes] : entries) {
      ASSERT_EQ(0, ShrEntryOpen(library, name.c_str(), SHR_ENTRY_WRITE, u""));
      // An entry without bytes is still opened for writing and closed, so it is stored empty. That
      // is how j_empty comes to be found and then refused for its form, not reported as missing.
      if (!bytes.empty()) {
        ASSERT_EQ(static_cast<int>(bytes.size()), ShrEntryWrite(library, bytes.data(), static_cast<DWORD>(bytes.size())));
      }
      ASSERT_EQ(0, ShrEntryClose(library));
    }
    ShrLibraryClose(library);
  }
  // The text as a library keeps a source: UTF-16 little-endian.
  static std::string Stored(std::u16string_view text) {
    // Copies the code units as they lie in memory, which is little-endian on the platforms Windows
    // code runs on. The size doubles and no terminator is added: the four characters of "TYPE"
    // give eight bytes.
    return std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t));
  }
};

TEST_F(ProjectTargetTest, EachProjectOfTheSampleGivesTheKindItsTypeLineNames) {
  std::filesystem::path sample = HostPath() / "sample";
  // The sample is written through the host path and read back below through the sandbox drive, as
  // sample\shared.qxl. The program must have ended with 0 before any library of it is opened.
  ASSERT_EQ(0, testkit::RunProgramBesideTests("orvanta", {"sample", sample.string()}, HostPath() / "out.txt",
                                              HostPath() / "err.txt"));
  const std::u16string shared = Path(u"sample\\shared.qxl");
  struct Case {
    const char16_t* project;
    GUID kind;
  };
  // Projects are asked for by bare name, without the .srj suffix their sources carry in a library.
  for (const Case& c : {Case{u"j_build", VM_TARGET_KIND_TD}, Case{u"j_publish", VM_TARGET_KIND_TC}}) {
    SCOPED_TRACE(text::ToUtf8(c.project));
    Answer answer = Ask(shared.c_str(), c.project);
    ASSERT_EQ(0, answer.result);
    EXPECT_EQ(1, VmGuidEqual(&answer.kind, &c.kind));
  }
  // The kind the machine's registry describes is the one the project names: what the menus check before they
  // offer publishing.
  Answer publish = Ask(shared.c_str(), u"j_publish");
  // Follows the kind from the project to the registry and back: the id read from j_publish selects
  // a descriptor, and the descriptor's own id must match the same constant.
  IVmTargetKindRegistry* registry = VmGetTargetTypeId();
  ASSERT_NE(nullptr, registry);
  IUnknown* descriptor = nullptr;
  ASSERT_EQ(S_OK, registry->GetKind(publish.kind, &descriptor));
  IVmTargetKindId* id = nullptr;
  ASSERT_EQ(S_OK, descriptor->QueryInterface(IID_IVmTargetKindId, reinterpret_cast<void**>(&id)));
  GUID described{};
  ASSERT_EQ(S_OK, id->GetId(&described));
  EXPECT_EQ(1, VmGuidMatch(&described, &VM_TARGET_KIND_TC));
  // The registry, the descriptor and the id interface are separate references, and each is
  // released once.
  id->Release();
  descriptor->Release();
  registry->Release();

  // The projects are the shared library's: the application library holds none of them.
  Answer elsewhere = Ask(Path(u"sample\\app.qxl").c_str(), u"j_build");
  // A library that reads well but lacks the project gives ERROR_NOT_FOUND, and the out is zeroed,
  // not left at kUntouched.
  EXPECT_EQ(ERROR_NOT_FOUND, elsewhere.result);
  EXPECT_TRUE(IsZero(elsewhere.kind));
}

TEST_F(ProjectTargetTest, AProjectThatNamesNoKindOrDoesNotReadGivesAReasonAndNoKind) {
  const std::u16string library = Path(u"projects.qxl");
  // Each entry departs from a good project in one way. j_unknown has a valid TYPE line, so only
  // its KIND line can refuse it. j_odd needs the explicit length because of its embedded zeros,
  // and its 5 bytes are two UTF-16 units and a half. j_binary has 6 bytes, an even number, so its
  // content is refused and not its length. j_compiled holds good text under a suffix that is not a
  // project source's.
  MakeLibrary(library, {
      {u"j_lower.srj", Stored(u"TYPE:{93e9fd66-138b-11d3-bf8d-00c04f7947c2}\r\n")},
      {u"j_exe.srj", Stored(u"EXE:demo.exe\r\nPUBLISH:1\r\n")},
      {u"j_bad_type.srj", Stored(u"TYPE:93E9FD66-138B-11D3-BF8D-00C04F7947C2\r\n")},
      {u"j_unknown.srj", Stored(u"TYPE:{93E9FD66-138B-11D3-BF8D-00C04F7947C2}\r\nKIND:x\r\n")},
      {u"j_lf.srj", Stored(u"TYPE:{93E9FD66-138B-11D3-BF8D-00C04F7947C2}\n")},
      {u"j_empty.srj", ""},
      {u"j_odd.srj", std::string("T\0Y\0P", 5)},
      {u"j_binary.srj", std::string("\x01\x00\xFF\xFE\x00\x00", 6)},
      {u"j_compiled.jjj", Stored(u"TYPE:{93E9FD66-138B-11D3-BF8D-00C04F7947C2}\r\n")},
  });
  MakeFile("notes.qxl", "not a library");
  const std::u16string notes = Path(u"notes.qxl"), missing = Path(u"missing.qxl");
  struct Case {
    const char* name;
    LPCWSTR library;
    LPCWSTR entry;
    LONG result;
  };
  // The reasons stay distinct: ERROR_INVALID_DATA for a project that reads but has no TYPE line,
  // ERROR_BAD_FORMAT for text that does not follow the form, ERROR_NOT_FOUND for a name without a
  // source entry, and ERROR_INVALID_PARAMETER for a null or empty argument. A caller that passes
  // the suffix gets ERROR_NOT_FOUND, as j_lower.srj shows.
  const Case kCases[] = {
      {"an id in small letters", library.c_str(), u"j_lower", 0},
      {"no TYPE line", library.c_str(), u"j_exe", ERROR_INVALID_DATA},
      {"an id without braces", library.c_str(), u"j_bad_type", ERROR_BAD_FORMAT},
      {"a line the form does not know", library.c_str(), u"j_unknown", ERROR_BAD_FORMAT},
      {"a line ending in LF alone", library.c_str(), u"j_lf", ERROR_BAD_FORMAT},
      {"an empty project", library.c_str(), u"j_empty", ERROR_BAD_FORMAT},
      {"an odd number of bytes", library.c_str(), u"j_odd", ERROR_BAD_FORMAT},
      {"binary bytes", library.c_str(), u"j_binary", ERROR_BAD_FORMAT},
      {"only the compiled entry", library.c_str(), u"j_compiled", ERROR_NOT_FOUND},
      {"no such project", library.c_str(), u"j_none", ERROR_NOT_FOUND},
      {"the name with its suffix", library.c_str(), u"j_lower.srj", ERROR_NOT_FOUND},
      {"an empty name", library.c_str(), u"", ERROR_INVALID_PARAMETER},
      {"an empty library path", u"", u"j_lower", ERROR_INVALID_PARAMETER},
      {"no name", library.c_str(), nullptr, ERROR_INVALID_PARAMETER},
      {"no library", nullptr, u"j_lower", ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Answer answer = Ask(c.library, c.entry);
    EXPECT_EQ(c.result, answer.result);
    // Only the first row succeeds. Its id is in small letters, so equality with the constant shows
    // that letter case does not matter.
    if (c.result == 0) {
      EXPECT_EQ(1, VmGuidEqual(&answer.kind, &VM_TARGET_KIND_TH));
    } else {
      EXPECT_TRUE(IsZero(answer.kind));
      // The reason is given twice, as the result and as the thread's last error, and the two must
      // agree.
      EXPECT_EQ(static_cast<DWORD>(c.result), GetLastError());
    }
  }
  // A file that is no library, or none at all, gives the library's own reason.
  for (const std::u16string* path : {&notes, &missing}) {
    SCOPED_TRACE(text::ToUtf8(*path));
    Answer answer = Ask(path->c_str(), u"j_lower");
    EXPECT_NE(0, answer.result);
    // The exact code is left open, but it must not be ERROR_NOT_FOUND, or a caller could not tell
    // an unreadable library from a missing project.
    EXPECT_NE(ERROR_NOT_FOUND, answer.result);
    EXPECT_TRUE(IsZero(answer.kind));
  }
  // Calls the function directly because Ask passes the address of a real GUID each time. Library
  // and entry are good here, so the null out alone causes the refusal.
  EXPECT_EQ(ERROR_INVALID_PARAMETER, AplGetTarget(0, library.c_str(), u"j_lower", nullptr));
}

}  // namespace
