// VM sessions over real library files: the library list, the list mode, the application and entry lookups.
#include <qxvm190.h>

#include "source/compiled_entry.h"
#include "source/vm_session.h"
#include "testkit/testkit.h"

namespace {

// The entries made here hold only the word "hello", so these tests rest on names and list order,
// not on what an entry contains.
class VmSessionTest : public testkit::DriveSandbox {
 protected:
  void SetUp() override {
    DriveSandbox::SetUp();
    m_pool = ShrHeapCreate(0);
    m_first = Path(u"first.qxl");
    m_second = Path(u"second.qxl");
    MakeLibrary(m_first, {u"w_main.srw", u"w_main.win", u"app.apl"});
    MakeLibrary(m_second, {u"m_frame.srm", u"d_emp.gto"});
  }
  void TearDown() override {
    ShrHeapDestroy(m_pool);
    DriveSandbox::TearDown();
  }
  // A failed ASSERT leaves only this function, and SetUp goes on to its next line; gtest then
  // skips the test body because of the fatal failure.
  static void MakeLibrary(const std::u16string& path, std::initializer_list<const char16_t*> entries) {
    ASSERT_EQ(0, ShrLibraryCreate(nullptr, path.c_str(), u"test"));
    HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READWRITE, 0);
    ASSERT_NE(nullptr, library);
    for (const char16_t* name : entries) {
      // Writing and closing take only the library handle, so they act on the entry that is open.
      // Each entry must therefore be closed before the next one is opened.
      ASSERT_EQ(0, ShrEntryOpen(library, name, SHR_ENTRY_WRITE, nullptr));
      ASSERT_EQ(5, ShrEntryWrite(library, "hello", 5));
      ASSERT_EQ(0, ShrEntryClose(library));
    }
    ShrLibraryClose(library);
  }
  void* Open(std::vector<std::u16string> paths) {
    // The table points into the strings of the parameter, which end with this call. The tests read
    // the list back later, so the session must hold copies of its own.
    std::vector<LPCWSTR> table;
    for (const auto& path : paths) table.push_back(path.c_str());
    // Starting at -1 makes the check for 0 meaningful: the call has to write it.
    LONG error = -1;
    void* session = VmOpenSession(nullptr, 0, table.data(), static_cast<LONG>(table.size()), m_pool, 0, nullptr,
                                  &error);
    // EXPECT is used because ASSERT needs a function that returns void, and this one returns the
    // session.
    EXPECT_NE(nullptr, session);
    EXPECT_EQ(0, error);
    return session;
  }
  static std::vector<std::u16string> List(void* session) {
    // With -1 the loop below does not run if the call leaves the count alone.
    LONG count = -1;
    LPWSTR* list = VmGetLibraryList(session, &count);
    std::vector<std::u16string> paths;
    for (LONG i = 0; i < count; ++i) paths.emplace_back(list[i]);
    if (list) {
      // The array carries a null pointer after its last path, one place beyond the count.
      EXPECT_EQ(nullptr, list[count]);
    }
    // One call frees the whole answer; the paths were copied before it.
    VmFree(session, list);
    return paths;
  }

  ShrPool* m_pool = nullptr;
  std::u16string m_first, m_second;
};

TEST_F(VmSessionTest, LibraryListIsKeptInOrderAcrossResetsAndReplaced) {
  void* session = Open({m_first, m_second});
  EXPECT_EQ((std::vector<std::u16string>{m_first, m_second}), List(session));
  // A reset drops what was loaded but not the list, so both calls to List must agree.
  EXPECT_EQ(1, VmResetSession(session));
  EXPECT_EQ((std::vector<std::u16string>{m_first, m_second}), List(session));

  // The answer is the caller's copy: changing it leaves the session's list alone.
  LONG count = 0;
  LPWSTR* list = VmGetLibraryList(session, &count);
  ASSERT_EQ(2, count);
  list[0][0] = u'X';
  VmFree(session, list);
  EXPECT_EQ(m_first, List(session)[0]);

  LPCWSTR swapped[] = {m_second.c_str(), m_first.c_str(), qxvm::kVmOwnLibrary};
  // Each call replaces the list and adds nothing to the old one: it goes from two paths to three,
  // then to one, then to none.
  EXPECT_EQ(1, VmPutLibraryList(session, swapped, 3, 0));
  EXPECT_EQ((std::vector<std::u16string>{m_second, m_first, qxvm::kVmOwnLibrary}), List(session));
  LPCWSTR one[] = {m_first.c_str()};
  EXPECT_EQ(1, VmSetSessionLibraryList(session, one, 1, 0));
  EXPECT_EQ((std::vector<std::u16string>{m_first}), List(session));
  // A null table is valid with a count of 0 and empties the list. With a count of 2 it is refused,
  // as the next test shows.
  EXPECT_EQ(1, VmPutLibraryList(session, nullptr, 0, 0));
  EXPECT_TRUE(List(session).empty());
  // The session is a block of its pool, as the object browser frees it.
  ShrHeapFree(m_pool, session);
}

TEST_F(VmSessionTest, BadLibraryListsAreRefusedWhole) {
  // The first path is good and only the second is bad. Taking the list up to the fault would leave
  // m_first in the session, which the check against m_second would show.
  LPCWSTR withNull[] = {m_first.c_str(), nullptr};
  LPCWSTR withEmpty[] = {m_first.c_str(), u""};
  LPCWSTR good[] = {m_first.c_str()};
  struct Case {
    const char* what;
    const LPCWSTR* table;
    LONG count;
  } cases[] = {{"missing table", nullptr, 2}, {"negative count", good, -1}, {"null path", withNull, 2},
               {"empty path", withEmpty, 2}};
  void* session = Open({m_second});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Set to 0 before each case, so the error code must come from this very call.
    LONG error = 0;
    EXPECT_EQ(nullptr, VmOpenSession(nullptr, 0, c.table, c.count, m_pool, 0, nullptr, &error));
    EXPECT_EQ(ERROR_INVALID_PARAMETER, error);
    EXPECT_EQ(0, VmPutLibraryList(session, c.table, c.count, 0));
    EXPECT_EQ((std::vector<std::u16string>{m_second}), List(session));
  }
  // What is not a session answers nothing and changes nothing.
  int notASession = 0;
  // The second handle points at a real variable that is no session, so the machine has to tell by
  // looking at what is there.
  for (void* handle : {static_cast<void*>(nullptr), static_cast<void*>(&notASession)}) {
    // The 7 shows that the count is set to 0 on refusal, not merely left as it was.
    LONG count = 7;
    EXPECT_EQ(nullptr, VmGetLibraryList(handle, &count));
    EXPECT_EQ(0, count);
    EXPECT_EQ(0, VmPutLibraryList(handle, good, 1, 0));
    EXPECT_EQ(0, VmResetSession(handle));
    // The answer for a bad handle is -1 because 0 is a real mode, the one a new session has.
    EXPECT_EQ(-1, VmSetLibraryList(handle, 3));
    // The first library does hold this application, so the refusal can only come from the handle.
    EXPECT_EQ(0, VmSetApplication(handle, m_first.c_str(), u"app"));
    EXPECT_EQ(0, VmIsEntryInList(handle, u"w_main"));
    VmFree(handle, nullptr);
  }
  // None of the calls may have written through the false handle.
  EXPECT_EQ(0, notASession);
}

TEST_F(VmSessionTest, SetLibraryListAnswersThePreviousMode) {
  void* session = Open({m_first});
  struct Step {
    LONG mode;
    // The steps form a chain on one session: each previous value is the mode of the step before,
    // and the first is 0 for a new session. Setting 3, 3, 0, 5, 3 answers 0, 3, 3, 0, 5, so a step
    // cannot be moved or dropped alone.
    LONG previous;
  } steps[] = {{3, 0}, {3, 3}, {0, 3}, {5, 0}, {3, 5}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.mode);
    EXPECT_EQ(step.previous, VmSetLibraryList(session, step.mode));
  }
  // A reset keeps the mode; the list stays as it was.
  EXPECT_EQ(1, VmResetSession(session));
  // The 3 was set by the last step, before the reset.
  EXPECT_EQ(3, VmSetLibraryList(session, 0));
  EXPECT_EQ((std::vector<std::u16string>{m_first}), List(session));
}

TEST_F(VmSessionTest, ApplicationMustBeInItsLibrary) {
  void* session = Open({m_first, m_second});
  // The record gives the test the application fields directly, so it can see what a refused call
  // leaves in them.
  auto* record = qxvm::VmSessionFromHandle(session);
  ASSERT_NE(nullptr, record);
  std::u16string ownInFolder = Path(u"bin\\QXVM190.DLL");
  struct Case {
    const char* what;
    std::u16string library;
    const char16_t* name;
    LONG result;
    // All cases run on one session, in order. A refused call keeps the application of the last
    // accepted one: after "APP" is set from the first library, the six refusals that follow still
    // expect it. The spelling given is the one kept, so "APP" is not turned back into "app".
    std::u16string currentLibrary;  // the application afterwards
    std::u16string currentName;
  } cases[] = {
      {"machine default", qxvm::kVmOwnLibrary, qxvm::kVmDefaultApplication, 1, qxvm::kVmOwnLibrary,
       qxvm::kVmDefaultApplication},
      {"application present", m_first, u"app", 1, m_first, u"app"},
      {"name in other case", m_first, u"APP", 1, m_first, u"APP"},
      {"no such application", m_second, u"app", 0, m_first, u"APP"},
      {"missing library", Path(u"missing.qxl"), u"app", 0, m_first, u"APP"},
      {"other application in the machine", qxvm::kVmOwnLibrary, u"app", 0, m_first, u"APP"},
      {"empty name", m_first, u"", 0, m_first, u"APP"},
      {"null name", m_first, nullptr, 0, m_first, u"APP"},
      {"machine library in a folder", ownInFolder, qxvm::kVmDefaultApplication, 1, ownInFolder,
       qxvm::kVmDefaultApplication},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.result, VmSetApplication(session, c.library.c_str(), c.name));
    EXPECT_EQ(c.currentLibrary, std::u16string(record->applicationLibrary));
    EXPECT_EQ(c.currentName, std::u16string(record->applicationName));
  }
}

TEST_F(VmSessionTest, EntryInListFollowsTheCurrentList) {
  // A missing file and the machine's own library stand before the second library, so finding
  // m_frame shows that the search goes on past both.
  void* session = Open({m_first, Path(u"missing.qxl"), qxvm::kVmOwnLibrary, m_second});
  struct Case {
    const char16_t* name;
    // Names are given without extension and match in any case. A mere beginning such as "w_mai"
    // does not count, and neither does "w_main.srw", although an entry of that name exists.
    LONG inList;
  } cases[] = {{u"w_main", 1}, {u"W_MAIN", 1}, {u"m_frame", 1}, {u"d_emp", 1},  {u"app", 1},
               {u"w_mai", 0},  {u"w_main.srw", 0}, {u"nothing", 0}, {u"", 0}, {nullptr, 0}};
  for (const Case& c : cases) {
    // A null name cannot be made into a string, so it gets a label of its own.
    SCOPED_TRACE(c.name ? testing::PrintToString(std::u16string(c.name)) : "null");
    EXPECT_EQ(c.inList, VmIsEntryInList(session, c.name));
  }
  // A library taken off the list no longer counts.
  LPCWSTR second[] = {m_second.c_str()};
  // w_main was only in the first library and m_frame is in the second, so the two answers must now
  // differ.
  ASSERT_EQ(1, VmPutLibraryList(session, second, 1, 0));
  EXPECT_EQ(0, VmIsEntryInList(session, u"w_main"));
  EXPECT_EQ(1, VmIsEntryInList(session, u"m_frame"));
}

}  // namespace

namespace {

std::u16string UserObjectSource(std::u16string_view name) {
  std::u16string n(name);
  return u"forward\r\nglobal type " + n + u" from serviceobject\r\nend type\r\nend forward\r\n" + u"global type " + n +
         u" from serviceobject\r\nlong il_start = 1\r\nend type\r\n";
}

// Classes come from the compiled entries of real libraries: "first" and "second" both declare u_counter.
class VmClassLookupTest : public VmSessionTest {
 protected:
  // The base class makes the libraries first, as Compile opens them and adds entries. Both
  // libraries get a good u_broken here, and only the first one's is overwritten below.
  void SetUp() override {
    VmSessionTest::SetUp();
    Compile(m_first, {u"u_counter", u"u_only_first", u"u_broken"});
    Compile(m_second, {u"u_counter", u"u_only_second", u"u_broken"});
    // A damaged compiled entry in the first library, and a source that was never compiled.
    HLIBRARY library = ShrLibraryOpen(nullptr, m_first.c_str(), SHR_LIBRARY_READWRITE, 0);
    ASSERT_NE(nullptr, library);
    // This replaces the compiled entry that Compile has just made, so it must come after that
    // call. The source entry stays as it was.
    ASSERT_EQ(0, ShrEntryOpen(library, u"u_broken.udo", SHR_ENTRY_WRITE, nullptr));
    ASSERT_EQ(7, ShrEntryWrite(library, "garbage", 7));
    ASSERT_EQ(0, ShrEntryClose(library));
    WriteSource(library, u"u_uncompiled.sru", UserObjectSource(u"u_uncompiled"));
    ShrLibraryClose(library);
  }
  static void WriteSource(HLIBRARY library, const std::u16string& name, const std::u16string& source) {
    ASSERT_EQ(0, ShrEntryOpen(library, name.c_str(), SHR_ENTRY_WRITE, u""));
    // The length is in bytes, two for each UTF-16 unit: a source of 100 units writes 200.
    auto bytes = static_cast<DWORD>(source.size() * sizeof(char16_t));
    ASSERT_EQ(static_cast<int>(bytes), ShrEntryWrite(library, source.data(), bytes));
    ASSERT_EQ(0, ShrEntryClose(library));
  }
  static void Compile(const std::u16string& path, std::initializer_list<std::u16string_view> objects) {
    HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READWRITE, 0);
    ASSERT_NE(nullptr, library);
    for (auto object : objects) {
      std::u16string source = std::u16string(object) + u".sru";
      // The source must be stored first, because the compiler is given only the library and the
      // entry's name.
      WriteSource(library, source, UserObjectSource(object));
      qxvm::SourceError error;
      ASSERT_EQ(0, qxvm::CompileSourceEntry(library, source, {}, &error)) << text::ToUtf8(error.message);
    }
    ShrLibraryClose(library);
  }
  // The library a found class came from; empty for no class.
  static std::u16string LibraryOf(void* session, WORD id) {
    // An empty string means "no class" and matches the empty library in the table of cases.
    if (id == 0xFFFF) return {};
    LPCWSTR library = VmGetClassLibrary(session, id);
    EXPECT_NE(nullptr, library);
    // The question mark equals neither a path nor the empty string, so a class without a library
    // cannot pass as either.
    return library ? library : u"?";
  }
};

TEST_F(VmClassLookupTest, FirstLibraryInListOrderWins) {
  void* session = Open({Path(u"missing.qxl"), m_first, m_second});
  struct Case {
    const char* what;
    const char16_t* library;  // null: along the list
    const char16_t* name;
    // Kind 0 finds the class whatever its kind. With 16517 u_counter is found and with 16522 it is
    // not, so a kind that is given must match.
    LONG kind;
    std::u16string from;  // empty: no class
  } cases[] = {
      {"in both", nullptr, u"u_counter", 0, m_first},
      {"other case", nullptr, u"U_COUNTER", 16517, m_first},
      {"only in the second", nullptr, u"u_only_second", 0, m_second},
      {"asked in the second", m_second.c_str(), u"u_counter", 0, m_second},
      {"asked where it is not", m_second.c_str(), u"u_only_first", 0, u""},
      {"other kind", nullptr, u"u_counter", 16522, u""},
      {"damaged in the first decides", nullptr, u"u_broken", 0, u""},
      {"never compiled", nullptr, u"u_uncompiled", 0, u""},
      {"absent", nullptr, u"u_nothing", 0, u""},
      {"empty name", nullptr, u"", 0, u""},
      {"null name", nullptr, nullptr, 0, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.from, LibraryOf(session, VmFindClassByName(session, c.library, c.name, c.kind)));
  }
  // Ids are stable until a reset; a new list order changes which library wins.
  WORD counter = VmFindClassByName(session, nullptr, u"u_counter", 0);
  EXPECT_EQ(counter, VmFindClassByName(session, nullptr, u"u_Counter", 16517));
  EXPECT_NE(counter, VmFindClassByName(session, m_second.c_str(), u"u_counter", 0));
  LPCWSTR swapped[] = {m_second.c_str(), m_first.c_str()};
  ASSERT_EQ(1, VmPutLibraryList(session, swapped, 2, 0));
  EXPECT_EQ(m_second, LibraryOf(session, VmFindClassByName(session, nullptr, u"u_counter", 0)));
  // The second library now comes first, so its good copy decides, where before the damaged one hid
  // it.
  EXPECT_EQ(m_second, LibraryOf(session, VmFindClassByName(session, nullptr, u"u_broken", 0)));
  EXPECT_EQ(1, VmResetSession(session));
  // The reset clears the loaded model, which is why ids hold only until then.
  EXPECT_EQ(nullptr, qxvm::VmSessionFromHandle(session)->model);
  // Without a session the answer is the same 0xFFFF as for a class that is not found.
  EXPECT_EQ(0xFFFF, VmFindClassByName(nullptr, nullptr, u"u_counter", 0));
}

}  // namespace
