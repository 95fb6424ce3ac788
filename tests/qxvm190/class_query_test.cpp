// Class and member queries over real libraries: every answer comes from sources compiled into them.
#include <qxsys190/ide_messages.h>
#include <qxvm190.h>

#include <algorithm>
#include <map>

#include "class_test_support.h"
#include "source/class_model.h"
#include "source/compiled_entry.h"
#include "source/vm_session.h"
#include "testkit/testkit.h"

namespace {

// The source most tests ask about. Its pieces feed particular checks: title and menuname give
// values to inherited properties, the three variables have different access, of_count takes a
// readonly, a ref and a variadic argument, and ue_refresh is declared without a script while open
// has one. The script texts and the comment texts are compared character for character later, so
// an edit here has to be repeated in those expectations.
constexpr std::u16string_view kMainWindow =
    u"// qx_help: The main window\r\n"
    u"global type w_main from window\r\n"
    u"string title = \"Orders\"\r\n"
    u"string menuname = \"m_main\"\r\n"
    u"cb_ok cb_ok\r\n"
    u"st_label st_label\r\n"
    u"event ue_refresh (long al_row)\r\n"
    u"end type\r\n"
    u"type cb_ok from pushbutton within w_main\r\n"
    u"string text = \"OK\"\r\n"
    u"end type\r\n"
    u"type st_label from label within w_main\r\n"
    u"end type\r\n"
    u"type s_point from structure within w_main\r\n"
    u"long x\r\n"
    u"long y\r\n"
    u"end type\r\n"
    u"type variables\r\n"
    u"protected long il_count = 0\r\n"
    u"privatewrite string is_name\r\n"
    u"u_counter iu_counter\r\n"
    u"end variables\r\n"
    u"shared variables\r\n"
    u"integer si_open\r\n"
    u"end variables\r\n"
    u"global variables\r\n"
    u"string gs_user\r\n"
    u"end variables\r\n"
    u"forward prototypes\r\n"
    u"// qx_help: Counts the rows\r\n"
    u"public function long of_count (readonly string as_table, ref long al_rows[], ...) throws e_io\r\n"
    u"public subroutine of_reset ()\r\n"
    u"public function long gettickcount () library \"kernel32.dll\"\r\n"
    u"end prototypes\r\n"
    u"on w_main.open\r\n"
    u"il_count = 0\r\n"
    u"end on\r\n"
    u"on cb_ok.clicked\r\n"
    u"close(parent)\r\n"
    u"end on\r\n"
    u"public function long of_count (readonly string as_table, ref long al_rows[], ...) throws e_io\r\n"
    u"return il_count\r\n"
    u"end function\r\n"
    u"public subroutine of_reset ()\r\n"
    u"il_count = 0\r\n"
    u"end subroutine\r\n";

// Gives the member tests one function of each sort: of_reset is overridden with a body that
// differs by one digit, of_total is new, and of_count is only inherited. It has no script for open
// and no help comment, and tests expect both to be absent.
constexpr std::u16string_view kOrdersWindow =
    u"global type w_orders from w_main\r\n"
    u"end type\r\n"
    u"public subroutine of_reset ()\r\n"
    u"il_count = 1\r\n"
    u"end subroutine\r\n"
    u"public function decimal of_total ()\r\n"
    u"return 0\r\n"
    u"end function\r\n";

// Nested two levels deep: m_open sits within m_file, which sits within m_main. This lets the
// container query show that it answers the direct owner and not the outermost object.
constexpr std::u16string_view kMainMenu =
    u"global type m_main from menu\r\n"
    u"m_file m_file\r\n"
    u"end type\r\n"
    u"type m_file from menu within m_main\r\n"
    u"string text = \"&File\"\r\n"
    u"end type\r\n"
    u"type m_open from menu within m_file\r\n"
    u"end type\r\n";

// A function object: its one function bears the object's own name, and the index test looks for it
// at the end of the function list, after what it inherits.
constexpr std::u16string_view kTotalFunction =
    u"global type f_total from globalfunction\r\n"
    u"end type\r\n"
    u"global function decimal f_total (long al_order)\r\n"
    u"return 0\r\n"
    u"end function\r\n";

// Compiled into both libraries, with il_first in the one and il_second in the other, so that one
// class name exists twice and a lookup has to choose by library or by list order.
std::u16string Counter(std::u16string_view property) {
  return u"global type u_counter from serviceobject\r\nlong " + std::u16string(property) + u"\r\nend type\r\n";
}

// Two libraries compiled from real sources; the second also declares u_counter, and a pair of objects that
// name each other as ancestors.
class ClassQueryTest : public testkit::DriveSandbox {
 protected:
  // The pool has to exist before the session is opened on it, and both libraries are written and
  // closed before their paths are handed to the session.
  void SetUp() override {
    DriveSandbox::SetUp();
    m_pool = ShrHeapCreate(0);
    m_app = Path(u"app.qxl");
    m_shared = Path(u"shared.qxl");
    // The map hands its entries to Write sorted by name, not in the order written here. w_main
    // compiles although e_io, which of_count throws, is only written with the next library: a
    // compile does not need the classes it names to exist yet.
    Write(m_app, {{u"w_main.srw", std::u16string(kMainWindow)},
                  {u"w_orders.srw", std::u16string(kOrdersWindow)},
                  {u"m_main.srm", std::u16string(kMainMenu)},
                  {u"f_total.srf", std::u16string(kTotalFunction)},
                  {u"u_counter.sru", Counter(u"il_first")}});
    // u_a is compiled before its ancestor u_b exists, and u_b then names u_a back. Each compile
    // succeeds alone, which is what makes the cycle possible.
    Write(m_shared, {{u"u_counter.sru", Counter(u"il_second")},
                     {u"e_io.sru", u"global type e_io from serviceobject\r\nend type\r\n"},
                     {u"u_a.sru", u"global type u_a from u_b\r\nlong il_a\r\nend type\r\n"},
                     {u"u_b.sru", u"global type u_b from u_a\r\nlong il_b\r\nend type\r\n"}});
    // The order counts: lookups without a library go along this list, so u_counter resolves to the
    // app library before the shared one. The last entry supplies the machine classes such as
    // window and menu. The 3 in the call below is the length of this list.
    LPCWSTR list[] = {m_app.c_str(), m_shared.c_str(), qxvm::kVmOwnLibrary};
    LONG error = -1;
    m_session = VmOpenSession(nullptr, 0, list, 3, m_pool, 0, nullptr, &error);
    ASSERT_NE(nullptr, m_session);
  }
  // Open painters are registered outside the session, so they are removed here or they would still
  // count in the next test. A test may have removed some itself, in which case the same path is
  // asked for a second time. The session is not closed on its own; it goes with the pool it was
  // opened in.
  void TearDown() override {
    for (const auto& path : m_painters) qxsys::RemoveOpenPainter(path);
    ShrHeapDestroy(m_pool);
    DriveSandbox::TearDown();
  }
  // Creates the library, then stores and compiles one source after another. It returns nothing
  // because the ASSERT_ checks leave the function with a plain return.
  static void Write(const std::u16string& path, const std::map<std::u16string, std::u16string>& sources) {
    ASSERT_EQ(0, ShrLibraryCreate(nullptr, path.c_str(), u"test"));
    HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READWRITE, 0);
    ASSERT_NE(nullptr, library);
    for (const auto& [name, text] : sources) {
      ASSERT_EQ(0, ShrEntryOpen(library, name.c_str(), SHR_ENTRY_WRITE, u""));
      // The length is in bytes and covers no terminator: a text of 10 characters is written as 20
      // bytes.
      auto bytes = static_cast<DWORD>(text.size() * sizeof(char16_t));
      ASSERT_EQ(static_cast<int>(bytes), ShrEntryWrite(library, text.data(), bytes));
      // The entry is closed before the compile, because the compile gets only the library and the
      // entry name and so has to find the finished source there.
      ASSERT_EQ(0, ShrEntryClose(library));
      qxvm::SourceError error;
      ASSERT_EQ(0, qxvm::CompileSourceEntry(library, name, {}, &error)) << text::ToUtf8(error.message);
    }
    ShrLibraryClose(library);
  }
  DWORD Handle(const char16_t* name, LONG kind = 0) { return vmtest::ObjectHandle(m_session, name, kind); }
  // A nested class by its name among the sub-objects of a class.
  DWORD Child(DWORD owner, std::u16string_view name) { return vmtest::SubObjectsOf(m_session, owner).Find(name); }
  // A structure the class declares, as the structure query lists it.
  DWORD Structure(DWORD owner, std::u16string_view name) {
    LONG count = 0;
    VmClassPair* pairs = VmFindClass(m_session, owner, VM_KIND_STRUCTURE, &count);
    // Stays as the answer when no structure has the name, so a test that goes on with it asks
    // about a handle no class has.
    DWORD found = VM_HANDLE_NONE;
    // The wanted name is a view, so the comparison is by content, not by pointer, and it is
    // case-sensitive. The handle is a plain number and stays usable after the pairs are freed.
    for (LONG i = 0; i < count; ++i)
      if (pairs[i].name == name) found = pairs[i].handle;
    VmFree(m_session, pairs);
    return found;
  }
  std::u16string Name(DWORD classOrType) { return vmtest::ClassName(m_session, classOrType); }
  // count by reference: read after the call that fills it.
  std::vector<std::u16string> Names(VmClassPair* pairs, const LONG& count) {
    // Callers write the query and its count in one argument list, and C++ fixes no order between
    // the two. Taken by value, count could be copied before the query has set it. This function
    // also takes over the pairs: the names are copied into strings first, then the block is freed.
    std::vector<std::u16string> names;
    for (LONG i = 0; i < count; ++i) names.emplace_back(pairs[i].name);
    VmFree(m_session, pairs);
    return names;
  }
  // One answer of the member query, copied out so that it outlives the block the query returned.
  // The three flags hold -1 until the query writes them.
  struct Member {
    WORD index;
    std::u16string name;
    std::u16string returnType;
    LONG access, external, inherited;
    // Describe frees each array text after copying the record, so arrayText must not be read from
    // here. Tests take plain values such as passing from these records and the texts from
    // argumentTexts.
    std::vector<VmArgumentRecord> arguments;  // texts copied below
    std::vector<std::u16string> argumentTexts;
  };
  Member Describe(DWORD handle, WORD index) {
    // The -1 values tell an answer of 0 from one that was never written. If the query returns
    // nothing, the caller gets this record with just its index filled.
    Member member{index, {}, {}, -1, -1, -1, {}, {}};
    LONG count = -1, hidden = -1;
    LPCWSTR name = nullptr, result = nullptr;
    VmArgumentRecord* block = VmGetClassMember(m_session, handle, index, &count, &name, &result, &member.access,
                                               &member.external, &hidden, nullptr, nullptr, &member.inherited,
                                               nullptr, nullptr);
    // An EXPECT_ check, since ASSERT_ cannot be used in a function that returns a value. The early
    // return below does the stopping.
    EXPECT_NE(nullptr, block);
    if (!block) return member;
    member.name = name;
    // A null return type becomes an empty text, because a string must not be built from a null
    // pointer.
    member.returnType = result ? result : u"";
    // The text is put together as type, space, name and array part: "long", "al_rows" and "[]"
    // give "long al_rows[]". The variadic argument has neither type nor name, so it comes out as a
    // single space.
    for (LONG i = 0; i < count; ++i) {
      member.arguments.push_back(block[i]);
      member.argumentTexts.push_back(std::u16string(block[i].type) + u" " + block[i].name +
                                     (block[i].arrayText ? block[i].arrayText : u""));
      // The array text is an allocation of its own, reached only through the block, so it has to
      // be freed before the block is.
      VmFree(m_session, block[i].arrayText);
    }
    VmFree(m_session, block);
    return member;
  }
  // The members of a class by name: events or functions.
  std::map<std::u16string, Member> Members(DWORD handle, bool events) {
    // Starts at 0 so that the loop does nothing if the query fails without setting it.
    LONG count = 0;
    // With these flags the list holds inherited members too: tests find open and setfocus in it
    // for w_main, which declares neither.
    WORD* indexes = events ? VmGetEventIndexes(m_session, handle, 1, &count)
                           : VmGetFunctionIndexes(m_session, handle, 1, 1, &count);
    std::map<std::u16string, Member> members;
    for (LONG i = 0; i < count; ++i) {
      Member member = Describe(handle, indexes[i]);
      // Keyed by name, so of two members with the same name only the later one in index order
      // would remain.
      members[member.name] = member;
    }
    VmFree(m_session, indexes);
    return members;
  }
  // Takes over the records and frees them, and takes count by reference for the same reason as
  // Names. Asking the returned map for an absent name with [] adds a zeroed record, which is why
  // tests check count() or the size where a zero could pass for an answer.
  std::map<std::u16string, VmVariableRecord> Variables(VmVariableRecord* records, const LONG& count) {
    std::map<std::u16string, VmVariableRecord> byName;
    for (LONG i = 0; i < count; ++i) byName[records[i].name] = records[i];
    VmFree(m_session, records);
    return byName;
  }
  // Remembers the path before registering it, so that TearDown removes it even if the test stops
  // early. A painter is named by library path, backslash and entry name.
  void OpenInPainter(const std::u16string& library, const std::u16string& entry) {
    m_painters.push_back(library + u"\\" + entry);
    qxsys::AddOpenPainter(m_painters.back());
  }

  // Holds the sessions opened by the tests; destroying it ends them and the classes they derived.
  ShrPool* m_pool = nullptr;
  std::u16string m_app, m_shared;
  void* m_session = nullptr;
  // In the order of opening; the painter test refers to entries by position.
  std::vector<std::u16string> m_painters;
};

// Shows how a handle is built. The high word is the class's own id and the low word the id of the
// object it belongs to, so a top-level object has the same id in both. If w_main had id 5 and
// cb_ok id 9, their handles would be 0x00050005 and 0x00090005.
TEST_F(ClassQueryTest, ClassesHaveKindsGroupsAncestorsAndContainersAsDeclared) {
  DWORD main = Handle(u"w_main", VM_KIND_WINDOW);
  DWORD orders = Handle(u"w_orders");
  DWORD menu = Handle(u"m_main");
  DWORD ok = Child(main, u"cb_ok");
  DWORD file = Child(menu, u"m_file");
  DWORD open = Child(file, u"m_open");
  DWORD point = Structure(main, u"s_point");
  struct Case {
    const char* what;
    DWORD handle;
    std::u16string name;
    LONG kind;
    DWORD group;  // the low word
    std::u16string ancestor;
    // The direct owner's handle for a nested class; a top-level object answers 0xC0000000 instead.
    DWORD container;
  } cases[] = {
      {"window", main, u"w_main", VM_KIND_WINDOW, main >> 16, u"window", 0xC0000000},
      {"descendant", orders, u"w_orders", VM_KIND_WINDOW, orders >> 16, u"w_main", 0xC0000000},
      {"control", ok, u"cb_ok", 0x40A4, main >> 16, u"pushbutton", main},
      {"nested structure", point, u"s_point", VM_KIND_STRUCTURE, main >> 16, u"structure", main},
      {"menu", menu, u"m_main", VM_KIND_MENU, menu >> 16, u"menu", 0xC0000000},
      {"menu item", file, u"m_file", VM_KIND_MENU, menu >> 16, u"menu", menu},
      {"item of an item", open, u"m_open", VM_KIND_MENU, menu >> 16, u"menu", file},
      {"function object", Handle(u"f_total"), u"f_total", VM_KIND_FUNCTION, Handle(u"f_total") >> 16,
       u"globalfunction", 0xC0000000},
  };
  // Each row is asked by full handle and by the id in its high word, and both ways have to agree.
  // Nested classes answer the library of the object that declares them.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.name, Name(c.handle));
    EXPECT_EQ(c.kind, VmGetClassKind(m_session, c.handle));
    EXPECT_EQ(c.kind, VmGetClassByIndex(m_session, c.handle >> 16));
    EXPECT_EQ(c.handle, VmGetGroupClass(m_session, c.handle >> 16));
    EXPECT_EQ(c.group, c.handle & 0xFFFF);
    EXPECT_EQ(c.ancestor, VmGetAncestorName(m_session, VmGetClassParent(m_session, c.handle), 0));
    EXPECT_EQ(c.container, VmGetContainingClass(m_session, c.handle));
    EXPECT_EQ(m_app, std::u16string(VmGetClassLibrary(m_session, c.handle)));
  }
  // A user ancestor answers its own handle, a machine one the 0xC000 word with its id, and the chain ends.
  EXPECT_EQ(main, VmGetClassParent(m_session, orders));
  // This form carries 0xC000 in the high word and the kind in the low word, unlike the id pairs of
  // library classes.
  DWORD window = VmGetClassParent(m_session, main);
  EXPECT_EQ(0xC000u, window >> 16);
  EXPECT_EQ(VM_KIND_WINDOW, static_cast<LONG>(window & 0xFFFF));
  EXPECT_EQ(0u, VmGetClassParent(m_session, window));
  // Asked with the control's id here and with its handle on the next check, both queries climb to
  // the window that holds it.
  EXPECT_EQ(u"w_main", std::u16string(VmOpenClassGroup(m_session, ok >> 16)));
  EXPECT_EQ(main, VmGetObjectClassOfGroup(m_session, ok));
  EXPECT_EQ(u"qxvm190.dll", std::u16string(VmGetClassLibrary(m_session, window)));
}

TEST_F(ClassQueryTest, LookupsFindObjectsByEntryAndResolveAlongTheList) {
  // The id that the successful rows below have to repeat. Failed lookups answer 0xFFFF.
  WORD main = VmFindClassByName(m_session, nullptr, u"w_main", 0);
  struct Case {
    const char* what;
    WORD id;
    WORD expected;
  } cases[] = {
      {"entry name", VmLookupClass(m_session, m_app.c_str(), u"w_main.win"), main},
      {"object name", VmLookupClass(m_session, m_app.c_str(), u"W_MAIN"), main},
      {"source name", VmLookupClass(m_session, m_app.c_str(), u"w_main.srw"), main},
      {"suffix of another kind", VmLookupClass(m_session, m_app.c_str(), u"w_main.men"), 0xFFFF},
      {"other library", VmLookupClass(m_session, m_shared.c_str(), u"w_main.win"), 0xFFFF},
      {"no library", VmLookupClass(m_session, nullptr, u"w_main.win"), 0xFFFF},
  };
  // Within one library the lookup takes the compiled entry name, the source entry name or the bare
  // object name, and ignores case. A suffix that belongs to another kind fails, as does a missing
  // library argument.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.expected, c.id);
  }
  WORD out = 0;
  // Answers the full handle and also writes the id through out; the checks below tie the two
  // together.
  DWORD resolved = VmResolveObject(m_session, u"w_main", m_app.c_str(), &out, VM_KIND_WINDOW);
  EXPECT_EQ(main, out);
  EXPECT_EQ(VmGetClassHandle(m_session, main, u"w_main"), resolved);
  // The kind is a preference: a window asked as a user object still resolves; along the list the first wins.
  EXPECT_EQ(resolved, VmResolveObject(m_session, u"w_main.win", m_app.c_str(), &out, VM_KIND_USER_OBJECT));
  // With no library given the search goes along the list, and the app library's u_counter is met
  // before the shared one.
  DWORD counter = VmResolveObject(m_session, u"u_counter", nullptr, &out, VM_KIND_USER_OBJECT);
  EXPECT_EQ(m_app, std::u16string(VmGetClassLibrary(m_session, counter)));
  EXPECT_EQ(VM_HANDLE_NONE, VmResolveObject(m_session, u"w_none", nullptr, &out, VM_KIND_WINDOW));
  // A failed search also overwrites the id, so a caller does not keep the one from the search
  // before.
  EXPECT_EQ(0xFFFF, out);

  // Callers pass the library before the name too, or the target record the session was opened for in place of
  // both, and expect the same class as the plain form gives.
  void* targetRecord[8] = {};  // zero-filled: read as a text it is empty
  LPCWSTR list[] = {m_app.c_str(), m_shared.c_str(), qxvm::kVmOwnLibrary};
  // Opened for the record's address and in the fixture's pool, so it needs no cleanup of its own.
  // The error pointer may be null.
  void* targetSession = VmOpenSession(targetRecord, 0, list, 3, m_pool, 0, nullptr, nullptr);
  ASSERT_NE(nullptr, targetSession);
  // The record goes in where a name is expected. What counts is its address: the session opened
  // for it searches along the list, while m_session, opened for none, finds nothing with the same
  // pointer.
  auto target = reinterpret_cast<LPCWSTR>(targetRecord);
  std::u16string sharedUpper = m_shared;
  // Only the letters a to z are changed, by their distance to A: "shared.qxl" becomes
  // "SHARED.QXL".
  for (auto& c : sharedUpper)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  const struct {
    const char* what;
    void* session;
    LPCWSTR first;
    LPCWSTR second;
    std::u16string library;  // empty: not found
  } orders[] = {
      {"name, then library", m_session, u"u_counter", m_shared.c_str(), m_shared},
      {"library, then name", m_session, m_shared.c_str(), u"u_counter", m_shared},
      {"library of the list in another case", m_session, sharedUpper.c_str(), u"u_counter", m_shared},
      {"library, then a name it lacks", m_session, m_shared.c_str(), u"w_main", u""},
      {"target record: along the list", targetSession, target, u"u_counter", m_app},
      {"target record: a name no library holds", targetSession, target, u"w_none", u""},
      {"a record the session was not opened for", m_session, target, u"u_counter", u""},
  };
  for (const auto& c : orders) {
    SCOPED_TRACE(c.what);
    // Starts at 0, not at 0xFFFF, so that the check on a failed row proves the call wrote the id.
    WORD resolvedId = 0;
    // Every row asks for a user object, even for w_main. The kind is only a preference in this
    // call, so that row fails because the shared library lacks the name, not because of its kind.
    DWORD handle = VmResolveObject(c.session, c.first, c.second, &resolvedId, VM_KIND_USER_OBJECT);
    if (c.library.empty()) {
      EXPECT_EQ(VM_HANDLE_NONE, handle);
      EXPECT_EQ(0xFFFF, resolvedId);
      // A row that finds nothing has no class whose library could be asked.
      continue;
    }
    ASSERT_NE(VM_HANDLE_NONE, handle);
    EXPECT_EQ(c.library, std::u16string(VmGetClassLibrary(c.session, handle)));
  }
  // Unlike in VmResolveObject the kind is binding here: a window is not found as a user object,
  // nor as a menu two checks below.
  EXPECT_EQ(VM_HANDLE_NONE, VmFindUserObjectClass(m_session, u"w_main", &out));
  EXPECT_EQ(counter, VmFindUserObjectClass(m_session, u"U_COUNTER", &out));
  EXPECT_EQ(resolved, VmFindClassOfKind(m_session, u"w_main", &out, VM_KIND_WINDOW));
  EXPECT_EQ(VM_HANDLE_NONE, VmFindClassOfKind(m_session, u"w_main", &out, VM_KIND_MENU));
  EXPECT_NE(0, VmGetObjectValue(m_session, counter));
}

TEST_F(ClassQueryTest, VariablesCarryTheirTypesAccessAndInheritance) {
  DWORD main = Handle(u"w_main");
  LONG count = 0;
  auto properties = Variables(VmGetEntryList(m_session, main, &count), count);
  // A value for an inherited property declares nothing; a control is a sub-object, not a variable.
  ASSERT_TRUE(properties.count(u"title"));
  EXPECT_EQ(VM_MARK_INHERITED, properties[u"title"].marks & VM_MARK_INHERITED);
  EXPECT_EQ(u"string", Name(properties[u"title"].type));
  ASSERT_TRUE(properties.count(u"cb_ok"));
  // The control appears in this list next to the properties, marked as the window's own and typed
  // by its nested class. VmGetMemberInfo tells them apart: 0 for the sub-object, 1 for the
  // instance variables further down.
  EXPECT_EQ(0, properties[u"cb_ok"].marks & VM_MARK_INHERITED);
  EXPECT_EQ(0, VmGetMemberInfo(m_session, main, &properties[u"cb_ok"].memberInfo));
  EXPECT_EQ(u"cb_ok", Name(properties[u"cb_ok"].type));

  auto instance = Variables(VmGetInstanceVariables(m_session, main, &count), count);
  struct Case {
    const char16_t* name;
    const char16_t* type;
    // A plain protected variable answers 2 three times. The privatewrite one keeps a general
    // access of 0 and shows the restriction in the separate values, read 3 and write 1. Without
    // any modifier all three are 0.
    DWORD access, read, write;
  } cases[] = {{u"il_count", u"long", 2, 2, 2}, {u"is_name", u"string", 0, 3, 1}, {u"iu_counter", u"u_counter", 0, 0, 0}};
  // The exact size shows that neither the shared and global variables nor the window's properties
  // get into the instance list.
  ASSERT_EQ(std::size(cases), instance.size());
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.name));
    const VmVariableRecord& record = instance[c.name];
    EXPECT_EQ(c.type, Name(record.type));
    EXPECT_EQ(c.access, record.access);
    EXPECT_EQ(c.read, record.readAccess);
    EXPECT_EQ(c.write, record.writeAccess);
    EXPECT_EQ(1, VmGetMemberInfo(m_session, main, &record.memberInfo));
  }
  // The descendant inherits the instance variables; shared and global ones stay with their object.
  auto inherited = Variables(VmGetInstanceVariables(m_session, Handle(u"w_orders"), &count), count);
  EXPECT_EQ(VM_MARK_INHERITED, inherited[u"il_count"].marks & VM_MARK_INHERITED);
  auto shared = Variables(VmGetScopedVariables(m_session, main, 1, 0, &count), count);
  auto global = Variables(VmGetScopedVariables(m_session, main, 0, 1, &count), count);
  EXPECT_EQ(1u, shared.count(u"si_open"));
  EXPECT_EQ(1u, global.count(u"gs_user"));
  // For the descendant the answer is null with a count of 0, although its ancestor has a shared
  // variable.
  EXPECT_EQ(nullptr, VmGetScopedVariables(m_session, Handle(u"w_orders"), 1, 0, &count));
  EXPECT_EQ(0, count);

  auto fields = Variables(VmGetEntryList(m_session, Structure(main, u"s_point"), &count), count);
  // The map is sorted by name, so its first and last keys together with the size of 2 prove that
  // there are just x and y. The order of declaration is not tested here.
  EXPECT_EQ((std::vector<std::u16string>{u"x", u"y"}), (std::vector<std::u16string>{fields.begin()->first,
                                                                                      fields.rbegin()->first}));
  EXPECT_EQ(2u, fields.size());
  EXPECT_EQ(u"long", Name(fields[u"x"].type));
}

// An index belongs to the member along the whole inheritance chain: the one found for of_count in
// w_main can be used with w_orders as it is. Several queries here and in the later tests depend on
// that.
TEST_F(ClassQueryTest, MembersKeepTheirIndexAlongTheChain) {
  DWORD main = Handle(u"w_main");
  DWORD orders = Handle(u"w_orders");
  auto functions = Members(main, false);
  ASSERT_TRUE(functions.count(u"of_count"));
  // Stays valid while functions is asked for more names below, since inserting into a std::map
  // moves no existing element.
  const Member& count = functions[u"of_count"];
  EXPECT_EQ(u"long", count.returnType);
  EXPECT_EQ((std::vector<std::u16string>{u"string as_table", u"long al_rows[]", u" "}), count.argumentTexts);
  ASSERT_EQ(3u, count.arguments.size());
  // The way each argument is passed: readonly answers 3, ref 1 and the variadic one 2.
  EXPECT_EQ((std::vector<LONG>{3, 1, 2}),
            (std::vector<LONG>{count.arguments[0].passing, count.arguments[1].passing, count.arguments[2].passing}));
  EXPECT_EQ(0, count.external);
  EXPECT_EQ(0, count.inherited);
  // The function declared with a library clause counts as external; of_count, which has a body
  // here, does not.
  EXPECT_EQ(1, functions[u"gettickcount"].external);
  // The signature holds return type, passing and types but no argument names, and the variadic
  // part appears as three dots.
  EXPECT_EQ(u"long(readonly string,ref long[],...)",
            std::u16string(VmGetFunctionSignature(m_session, main, count.index)));

  // In the descendant: the same indexes; one function overridden, one added, one inherited.
  auto inherited = Members(orders, false);
  EXPECT_EQ(count.index, inherited[u"of_count"].index);
  EXPECT_EQ(1, inherited[u"of_count"].inherited);
  // Being callable in a class and being defined there are different questions: w_orders has
  // of_count under the same index but does not define it, while it does define its override of
  // of_reset.
  EXPECT_EQ(0, VmIsFunctionDefinedIn(m_session, orders, count.index));
  EXPECT_EQ(1, VmIsFunctionDefinedIn(m_session, main, count.index));
  WORD reset = functions[u"of_reset"].index;
  EXPECT_EQ(reset, inherited[u"of_reset"].index);
  EXPECT_EQ(0, inherited[u"of_reset"].inherited);
  EXPECT_EQ(1, VmIsFunctionDefinedIn(m_session, orders, reset));
  EXPECT_EQ(u"decimal", inherited[u"of_total"].returnType);
  // What a descendant adds does not show in its ancestor.
  EXPECT_EQ(0u, functions.count(u"of_total"));

  // The machine's functions come first; a function object's own function is its last.
  EXPECT_EQ(1, functions[u"setfocus"].inherited);
  LONG n = 0;
  WORD* indexes = VmGetFunctionIndexes(m_session, Handle(u"f_total"), 1, 1, &n);
  // Has to stop the test if the list is empty, since n - 1 is used as an index next.
  ASSERT_GT(n, 0);
  EXPECT_EQ(u"f_total", Describe(Handle(u"f_total"), indexes[n - 1]).name);
  VmFree(m_session, indexes);

  // The exception a function declares names its class.
  WORD* thrown = nullptr;
  LONG thrownCount = 0;
  WORD group = 0;
  // Answers the thrown classes as bare ids and one group word for all of them. A usable handle is
  // put together again from the two: id 0x0012 and group 0x0034 would give 0x00120034.
  EXPECT_EQ(1, VmGetThrows(m_session, main, count.index, &thrown, &thrownCount, &group));
  ASSERT_EQ(1, thrownCount);
  EXPECT_EQ(u"e_io", Name((static_cast<DWORD>(thrown[0]) << 16) | group));
  VmFree(m_session, thrown);
}

TEST_F(ClassQueryTest, EventsAndScriptsAreAnsweredPerClass) {
  DWORD main = Handle(u"w_main");
  auto events = Members(main, true);
  ASSERT_TRUE(events.count(u"open"));
  ASSERT_TRUE(events.count(u"ue_refresh"));
  EXPECT_EQ(1, events[u"open"].inherited);
  EXPECT_EQ(0, events[u"ue_refresh"].inherited);
  // VmGetFunctionInfo tells the sorts of member apart: 1 for an event, 0 for a function as checked
  // below, and -1 for an index that no member has.
  EXPECT_EQ(1, VmGetFunctionInfo(m_session, main, events[u"open"].index));
  EXPECT_EQ(u"ue_refresh", std::u16string(VmGetEventName(m_session, main, events[u"ue_refresh"].index)));
  // A script and a declaration are independent: open is inherited but scripted in w_main,
  // ue_refresh is declared there but has no script.
  EXPECT_EQ(1, VmHasMemberScript(m_session, main, events[u"open"].index));
  EXPECT_EQ(0, VmHasMemberScript(m_session, main, events[u"ue_refresh"].index));
  // The text runs from the header line to the end line with its line breaks, just as it stands in
  // the source.
  EXPECT_EQ(u"on w_main.open\r\nil_count = 0\r\nend on\r\n",
            std::u16string(VmGetMemberScript(m_session, main, events[u"open"].index)));
  // One index serves for both classes below, so only the class handle decides which body comes
  // back.
  WORD reset = Members(main, false)[u"of_reset"].index;
  EXPECT_EQ(0, VmGetFunctionInfo(m_session, main, reset));
  EXPECT_EQ(u"public subroutine of_reset ()\r\nil_count = 0\r\nend subroutine\r\n",
            std::u16string(VmGetMemberScript(m_session, main, reset)));
  // The descendant's own body, not the ancestor's.
  EXPECT_EQ(u"public subroutine of_reset ()\r\nil_count = 1\r\nend subroutine\r\n",
            std::u16string(VmGetMemberScript(m_session, Handle(u"w_orders"), reset)));
  // The query looks at the class itself and does not climb: the open script stands in w_main
  // alone.
  EXPECT_EQ(0, VmHasMemberScript(m_session, Handle(u"w_orders"), events[u"open"].index));
  // A control's event script belongs to the control's class.
  DWORD ok = Child(main, u"cb_ok");
  // The index comes from the control's own event list, because the script "on cb_ok.clicked" is
  // kept with the nested class although its text stands in the window's source.
  WORD clicked = Members(ok, true)[u"clicked"].index;
  EXPECT_EQ(1, VmHasMemberScript(m_session, ok, clicked));
  EXPECT_EQ(-1, VmGetFunctionInfo(m_session, main, 0xFFF0));
}

TEST_F(ClassQueryTest, HelpTextsComeFromTheCommentAboveADeclaration) {
  DWORD main = Handle(u"w_main");
  // The tag is the word before the colon in the comment, and the answer is the text after it.
  EXPECT_EQ(u"The main window", std::u16string(VmGetHelpFile(m_session, main, u"qx_help")));
  // Reports on the VmGetHelpFile call before it, so the order matters: 1 after the hit above, 0
  // after the miss further down.
  EXPECT_EQ(1, VmGetHelpTopic(m_session));
  WORD count = Members(main, false)[u"of_count"].index;
  EXPECT_EQ(u"Counts the rows", std::u16string(VmGetMemberHelp(m_session, main, count, u"qx_help")));
  // Inherited: the help stands in the ancestor's source.
  EXPECT_EQ(u"Counts the rows", std::u16string(VmGetMemberHelp(m_session, Handle(u"w_orders"), count, u"QX_HELP")));
  // Help for a member follows inheritance, help for a class does not: w_orders has no comment of
  // its own, so it answers null even though w_main has one.
  EXPECT_EQ(nullptr, VmGetHelpFile(m_session, Handle(u"w_orders"), u"qx_help"));
  EXPECT_EQ(0, VmGetHelpTopic(m_session));
  EXPECT_EQ(nullptr, VmGetHelpFile(m_session, main, u"other_help"));
}

// What the machine's library declares hidden is marked so, in every class that inherits it, and nothing else.
TEST_F(ClassQueryTest, WhatTheMachineDeclaresHiddenIsMarkedHidden) {
  DWORD main = Handle(u"w_main");
  LONG count = 0;
  VmVariableRecord* records = VmGetEntryList(m_session, main, &count);
  std::vector<std::u16string> hiddenProperties;
  // The names are copied out before the records are freed, and the whole list is compared, so a
  // further hidden property would fail the test as surely as a missing one.
  for (LONG i = 0; i < count; ++i)
    if (records[i].marks & VM_MARK_HIDDEN) hiddenProperties.emplace_back(records[i].name);
  VmFree(m_session, records);
  EXPECT_EQ(std::vector<std::u16string>{u"__hwnd"}, hiddenProperties);
  WORD* indexes = VmGetFunctionIndexes(m_session, main, 1, 1, &count);
  std::vector<std::u16string> hiddenFunctions;
  for (LONG i = 0; i < count; ++i) {
    LPCWSTR name = nullptr;
    // Any nonzero value counts as hidden below, so if the query left this -1 untouched, the
    // function would land in the list and the comparison would fail.
    LONG hidden = -1;
    VmArgumentRecord* block = VmGetClassMember(m_session, main, indexes[i], nullptr, &name, nullptr, nullptr, nullptr,
                                               &hidden, nullptr, nullptr, nullptr, nullptr, nullptr);
    // The name is copied while the block it came with still exists.
    if (hidden) hiddenFunctions.emplace_back(name);
    VmFree(m_session, block);
  }
  VmFree(m_session, indexes);
  // Sorted so that the result does not depend on the order of the indexes.
  std::sort(hiddenFunctions.begin(), hiddenFunctions.end());
  EXPECT_EQ((std::vector<std::u16string>{u"__layoutcontrols", u"__objecthandle"}), hiddenFunctions);
}

// The sub-objects an instance holds are its controls and menu items; the structures it declares are asked
// apart, by their own kind.
TEST_F(ClassQueryTest, SubObjectsAreTheControlsAndItemsNeverTheStructures) {
  DWORD main = Handle(u"w_main");
  DWORD menu = Handle(u"m_main");
  // Gives each entry as member name, colon and class name. The names and ids come back as two
  // parallel arrays, each an allocation to be freed by itself. Name is called with a bare id here,
  // with no group word, and still finds the class.
  auto members = [&](DWORD owner, LONG kind) {
    WORD* ids = nullptr;
    LONG count = 0;
    LPCWSTR* names = VmEnumMembers(m_session, owner, kind, 2, &ids, &count);
    std::vector<std::u16string> found;
    for (LONG i = 0; i < count; ++i) found.push_back(std::u16string(names[i]) + u":" + Name(ids[i]));
    VmFree(m_session, names);
    VmFree(m_session, ids);
    return found;
  };
  EXPECT_EQ((std::vector<std::u16string>{u"cb_ok:cb_ok", u"st_label:st_label"}), members(main, VM_KIND_SYSTEM_CLASS));
  EXPECT_EQ(std::vector<std::u16string>{u"s_point:s_point"}, members(main, VM_KIND_STRUCTURE));
  EXPECT_EQ(std::vector<std::u16string>{u"m_file:m_file"}, members(menu, VM_KIND_SYSTEM_CLASS));
  // A structure's fields are variables, so it has no sub-objects even though x and y are declared
  // in it.
  EXPECT_TRUE(members(Structure(main, u"s_point"), VM_KIND_SYSTEM_CLASS).empty());
}

TEST_F(ClassQueryTest, ListsOfClassesByKindGroupAndHierarchy) {
  LONG count = 0;
  LPWSTR* names = VmListClassNames(m_session, VM_KIND_USER_OBJECT, &count);
  // The strings are copied before the array that points to them is freed. Sorting afterwards puts
  // the two u_counter entries side by side.
  std::vector<std::u16string> userObjects(names, names + count);
  VmFree(m_session, names);
  std::sort(userObjects.begin(), userObjects.end());
  // Once per library that holds it.
  EXPECT_EQ((std::vector<std::u16string>{u"e_io", u"u_a", u"u_b", u"u_counter", u"u_counter"}), userObjects);

  VmClassHierarchyEntry* table = VmGetClassHierarchy(m_session, &count, VM_KIND_WINDOW);
  ASSERT_EQ(2, count);
  std::map<std::u16string, std::u16string> parents;
  for (LONG i = 0; i < count; ++i)
    parents[table[i].name] = table[i].parent == 0xFFFF ? u"(machine)" : table[table[i].parent].name;
  // This table has a release call of its own, which needs the count, so count must not be reused
  // before it.
  VmFreeClassHierarchy(m_session, table, count);
  EXPECT_EQ(u"(machine)", parents[u"w_main"]);
  EXPECT_EQ(u"w_main", parents[u"w_orders"]);

  DWORD main = Handle(u"w_main");
  EXPECT_EQ(std::vector<std::u16string>{u"s_point"}, Names(VmFindClass(m_session, main, VM_KIND_STRUCTURE, &count), count));
  // Asked by the group word alone, the object's nested classes come in the order of declaration,
  // controls and structures together but without w_main itself.
  EXPECT_EQ((std::vector<std::u16string>{u"cb_ok", u"st_label", u"s_point"}),
            Names(VmFindClass(m_session, main & 0xFFFF, VM_KIND_GROUP_CLASSES, &count), count));
  // The system classes are the machine's alone, from any group; all classes add every object class of the
  // list once, and only from the machine's group.
  auto libraries = [&](DWORD group, LONG kind) {
    // Writes to the test's shared count. The result is keyed by name, so the two u_counter classes
    // show as one entry.
    VmClassPair* pairs = VmFindClass(m_session, group, kind, &count);
    std::map<std::u16string, std::u16string> found;
    for (LONG i = 0; i < count; ++i) {
      LPCWSTR library = VmGetClassLibrary(m_session, pairs[i].handle);
      found[pairs[i].name] = library ? library : u"(none)";
    }
    VmFree(m_session, pairs);
    return found;
  };
  auto system = libraries(VM_SYSTEM_GROUP, VM_KIND_SYSTEM_CLASS);
  ASSERT_TRUE(system.count(u"window"));
  for (const auto& [name, library] : system) EXPECT_EQ(u"qxvm190.dll", library) << text::ToUtf8(name);
  // The group of an ordinary object gives the same list for both kinds; only the machine's group
  // makes the second kind add the object classes.
  EXPECT_EQ(system, libraries(main & 0xFFFF, VM_KIND_SYSTEM_CLASS));
  EXPECT_EQ(system, libraries(main & 0xFFFF, VM_KIND_ALL_CLASSES));
  std::vector<std::u16string> own;
  // What remains after taking out the system classes are the objects of the two libraries. The map
  // is walked in name order, so the result needs no sorting.
  for (const auto& [name, library] : libraries(VM_SYSTEM_GROUP, VM_KIND_ALL_CLASSES))
    if (!system.count(name)) own.push_back(name);
  EXPECT_EQ((std::vector<std::u16string>{u"e_io", u"f_total", u"m_main", u"u_a", u"u_b", u"u_counter", u"w_main",
                                         u"w_orders"}),
            own);
}

TEST_F(ClassQueryTest, TheMachinesOwnLibraryAnswersWithoutAnyOther) {
  LPCWSTR own[] = {qxvm::kVmOwnLibrary};
  LONG error = -1;
  void* machine = VmOpenSession(nullptr, 0, own, 1, m_pool, 0, nullptr, &error);
  ASSERT_NE(nullptr, machine);
  // The machine's group is read from the session itself, since no object handle exists yet from
  // which it could be taken.
  WORD group = qxvm::VmSessionFromHandle(machine)->group;
  LONG count = 0;
  VmClassPair* pairs = VmFindClass(machine, group, VM_KIND_SYSTEM_CLASS, &count);
  ASSERT_GT(count, 10);
  DWORD window = VM_HANDLE_NONE;
  for (LONG i = 0; i < count; ++i)
    if (std::u16string_view(pairs[i].name) == u"window") window = pairs[i].handle;
  VmFree(machine, pairs);
  // Here the kind stands in the high word, while VmGetClassParent gives a machine class as 0xC000
  // with the kind below it. Both are handles of machine classes, so code that reads a kind out of
  // a handle has to know which form it has.
  EXPECT_EQ(static_cast<DWORD>(VM_KIND_WINDOW), window >> 16);
  EXPECT_EQ(VM_KIND_WINDOW, VmGetClassKind(machine, window));
  // Members of a machine class are asked with the pair's handle directly.
  LONG events = 0;
  WORD* indexes = VmGetEventIndexes(machine, window, 1, &events);
  EXPECT_GT(events, 2);
  VmFree(machine, indexes);

  pairs = VmFindClass(machine, group, VM_KIND_SYSTEM_FUNCTIONS, &count);
  // The global functions all hang on a single class, whose handle then works like any other in the
  // member queries.
  ASSERT_EQ(1, count);
  DWORD functions = pairs[0].handle;
  VmFree(machine, pairs);
  indexes = VmGetFunctionIndexes(machine, functions, 1, 1, &count);
  std::vector<std::u16string> names;
  for (LONG i = 0; i < count; ++i) {
    LPCWSTR name = nullptr;
    // The block is freed at once and only the name is kept. It is read afterwards, which relies on
    // the name's text not being part of that block.
    VmFree(machine, VmGetClassMember(machine, functions, indexes[i], nullptr, &name, nullptr, nullptr, nullptr,
                                     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    names.push_back(qxvm::LowerName(name));
  }
  VmFree(machine, indexes);
  EXPECT_NE(names.end(), std::find(names.begin(), names.end(), u"messagebox"));

  VmClassPair* enumerations = VmListEnumeratedTypes(machine, group, &count);
  // 0 stands for not found and is ruled out before the values are asked for.
  DWORD pointer = 0;
  for (LONG i = 0; i < count; ++i)
    if (std::u16string_view(enumerations[i].name) == u"pointer") pointer = enumerations[i].handle;
  VmFree(machine, enumerations);
  ASSERT_NE(0u, pointer);
  VmEnumValue* values = VmListEnumValues(machine, pointer, &count);
  std::vector<std::u16string> valueNames;
  // Lowered before comparing, as the functions above are, so that the spelling in the machine's
  // library does not matter.
  for (LONG i = 0; i < count; ++i) valueNames.emplace_back(qxvm::LowerName(values[i].name));
  VmFree(machine, values);
  EXPECT_NE(valueNames.end(), std::find(valueNames.begin(), valueNames.end(), u"hourglass"));
  EXPECT_EQ(u"pointer", std::u16string(VmGetClassInfo(machine, pointer)));
  EXPECT_EQ(0xFFFF, VmFindClassByName(machine, nullptr, u"w_main", 0));
}

// A caller may free a session's record itself; the classes it derived go when the pool does, without reading the
// freed record (the sanitized build sees any such read).
TEST_F(ClassQueryTest, ASessionFreedByItsCallerLeavesItsClassesToThePool) {
  // A second session in the fixture's pool, over the app library alone.
  LPCWSTR list[] = {m_app.c_str()};
  LONG error = -1;
  void* session = VmOpenSession(nullptr, 0, list, 1, m_pool, 0, nullptr, &error);
  ASSERT_NE(nullptr, session);
  // The lookup makes the session derive classes first, so that there is something left for the
  // pool to release after the record is gone.
  EXPECT_NE(0xFFFF, VmFindClassByName(session, nullptr, u"w_main", 0));
  ShrHeapFree(m_pool, session);
  // The fixture's own session still answers until the pool goes at the end of the test.
  EXPECT_NE(0xFFFF, VmFindClassByName(m_session, nullptr, u"w_main", 0));
}

TEST_F(ClassQueryTest, AnObjectIsLoadedExactlyWhileAPainterHoldsIt) {
  DWORD main = Handle(u"w_main");
  DWORD orders = Handle(u"w_orders");
  DWORD ok = Child(main, u"cb_ok");
  // Five answers about one object, asked afresh at each call so that changes of the open painters
  // show: has a group, held for 'W', held for 'R', the query flag and the attribute letter.
  auto state = [&](DWORD handle) {
    return std::vector<LONG>{VmGetClassGroup(m_session, handle) != 0, VmClassHasAttribute(m_session, handle, 'W'),
                             VmClassHasAttribute(m_session, handle, 'R'), VmQueryClass(m_session, handle),
                             VmGetClassAttribute(m_session, handle)};
  };
  EXPECT_EQ((std::vector<LONG>{0, 0, 0, 0, 0}), state(main));
  EXPECT_EQ(0, VmIsPainterOpen(m_session));
  // Answers 0 while nothing is open and 1 once a painter on one of the session's libraries is.
  EXPECT_EQ(0, VmCheckBuildable(m_session));

  OpenInPainter(m_app, u"w_orders.win");
  // Opening the descendant holds it for 'W' and its ancestor only for 'R'. The attribute query
  // sums this up in the one letter.
  EXPECT_EQ((std::vector<LONG>{1, 1, 0, 1, 'W'}), state(orders));
  // The ancestor is in use through its open descendant; the control of an open object is loaded with it.
  EXPECT_EQ((std::vector<LONG>{0, 0, 1, 0, 'R'}), state(main));
  EXPECT_EQ(orders & 0xFFFF, static_cast<DWORD>(VmGetClassGroup(m_session, orders)));
  // The control belongs to w_main, which at this point is only in use as an ancestor and not open
  // itself. Once w_main is opened below, the control has a group too.
  EXPECT_EQ(0, VmGetClassGroup(m_session, ok));
  EXPECT_EQ(1, VmIsPainterOpen(m_session));
  EXPECT_EQ(1, VmCheckBuildable(m_session));
  OpenInPainter(m_app, u"w_main.win");
  EXPECT_NE(0, VmGetClassGroup(m_session, ok));
  // The two positions are w_orders and w_main, in the order they were opened. The answers drop
  // back at once, without a reset of the session.
  qxsys::RemoveOpenPainter(m_painters[0]);
  qxsys::RemoveOpenPainter(m_painters[1]);
  EXPECT_EQ((std::vector<LONG>{0, 0, 0, 0, 0}), state(orders));

  // Only painters of the session's libraries count; a query painter is not a scripted one.
  OpenInPainter(Path(u"elsewhere.qxl"), u"w_main.win");
  EXPECT_EQ(0, VmIsPainterOpen(m_session));
  EXPECT_EQ(0, VmCheckBuildable(m_session));
  // A query entry sets the two questions apart: no scripted painter is open, yet VmCheckBuildable
  // already answers 1.
  OpenInPainter(m_app, u"q_orders.qry");
  EXPECT_EQ(0, VmIsPainterOpen(m_session));
  EXPECT_EQ(1, VmCheckBuildable(m_session));
}

TEST_F(ClassQueryTest, ReferencesNameTheObjectsAnObjectUses) {
  // Takes the bare object name with its kind here, and the entry name with kind 0 further down.
  VmReferenceList* references = VmGetReferencedObjects(m_session, m_app.c_str(), u"w_main", VM_KIND_WINDOW);
  ASSERT_NE(nullptr, references);
  std::map<std::u16string, std::pair<LONG, std::u16string>> found;
  for (LONG i = 0; i < references->count; ++i) {
    const VmReference& r = references->entries[i];
    // Copied into strings before the list is released. A reference without a library is stored
    // with an empty one.
    found[r.name] = {r.kind, r.library ? r.library : u""};
  }
  VmReleaseClass(m_session, references);
  // The menu it names, the user object of a variable, the exception of a function; machine classes are no
  // references, and nor is the object itself.
  EXPECT_EQ((std::pair<LONG, std::u16string>{VM_KIND_MENU, m_app}), found[u"m_main"]);
  EXPECT_EQ((std::pair<LONG, std::u16string>{VM_KIND_USER_OBJECT, m_app}), found[u"u_counter"]);
  EXPECT_EQ((std::pair<LONG, std::u16string>{VM_KIND_USER_OBJECT, m_shared}), found[u"e_io"]);
  EXPECT_EQ(0u, found.count(u"window"));
  EXPECT_EQ(0u, found.count(u"w_main"));
  references = VmGetReferencedObjects(m_session, m_app.c_str(), u"w_orders.win", 0);
  ASSERT_NE(nullptr, references);
  ASSERT_EQ(1, references->count);
  EXPECT_EQ(u"w_main", std::u16string(references->entries[0].name));
  // The one reference of w_orders is its ancestor, and its flag is set.
  EXPECT_EQ(1, references->entries[0].flag);
  VmReleaseClass(m_session, references);
}

TEST_F(ClassQueryTest, EntryVersionsTellOlderFromNewer) {
  // Opened beside the running session and closed again before the session is asked about the new
  // entries.
  HLIBRARY library = ShrLibraryOpen(nullptr, m_app.c_str(), SHR_LIBRARY_READWRITE, 0);
  ASSERT_NE(nullptr, library);
  // A compiled entry of another format version: the tag and the version are enough to tell.
  auto writeVersion = [&](const char16_t* name, DWORD version) {
    // The length of 8 takes in the terminating zero of the seven letters, so the tag is 8 bytes
    // long. With 4 bytes of version and 16 zero bytes the entry has 28 bytes in all.
    std::string bytes("QXVMCMP", 8);
    bytes.append(reinterpret_cast<const char*>(&version), 4);
    bytes.append(16, '\0');
    ASSERT_EQ(0, ShrEntryOpen(library, name, SHR_ENTRY_WRITE, u""));
    ASSERT_EQ(static_cast<int>(bytes.size()), ShrEntryWrite(library, bytes.data(), static_cast<DWORD>(bytes.size())));
    ASSERT_EQ(0, ShrEntryClose(library));
  };
  writeVersion(u"w_newer.win", qxvm::kCompiledFormatVersion + 7);
  // An older version can only be written if the current one is above 1. With a current version of
  // 3 the two entries would carry 10 and 2.
  if (qxvm::kCompiledFormatVersion > 1) writeVersion(u"w_older.win", qxvm::kCompiledFormatVersion - 1);
  ShrLibraryClose(library);
  struct Case {
    const char16_t* entry;
    // A newer entry answers its own version number with the flag at 0. A current entry and a
    // missing one both answer 0 and 0, so this call does not tell those two apart.
    LONG result, flag;
  } cases[] = {{u"w_main.win", 0, 0},
               {u"w_newer.win", static_cast<LONG>(qxvm::kCompiledFormatVersion + 7), 0},
               {u"w_missing.win", 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.entry));
    LONG flag = -1;
    EXPECT_EQ(c.result, VmGetEntryInfo(m_session, m_app.c_str(), c.entry, &flag));
    EXPECT_EQ(c.flag, flag);
  }
  // Neither the newer nor the missing entry has changed the session's state.
  EXPECT_EQ(qxvm::kVmVersionCurrent, qxvm::VmSessionFromHandle(m_session)->versionState);
  if (qxvm::kCompiledFormatVersion > 1) {
    LONG flag = -1;
    // Asked last and outside the table, because meeting an older entry switches the whole session
    // to the must-migrate state, and the check above would then fail.
    EXPECT_EQ(0, VmGetEntryInfo(m_session, m_app.c_str(), u"w_older.win", &flag));
    EXPECT_EQ(1, flag);
    EXPECT_EQ(qxvm::kVmVersionMustMigrate, qxvm::VmSessionFromHandle(m_session)->versionState);
  }
}

TEST_F(ClassQueryTest, BadHandlesAndCyclesAnswerNothingAndNeverHang) {
  // Each object compiled alone: the cycle shows only across the two entries.
  DWORD a = Handle(u"u_a");
  // The parent of u_b would be u_a again. The lists below collect along the ancestors, so they
  // return only if that walk notices a class it has already passed.
  DWORD b = VmGetClassParent(m_session, a);
  EXPECT_EQ(u"u_b", Name(b));
  LONG count = 0;
  auto properties = Variables(VmGetEntryList(m_session, a, &count), count);
  EXPECT_EQ(1u, properties.count(u"il_a"));
  properties = Variables(VmGetEntryList(m_session, b, &count), count);
  EXPECT_EQ(1u, properties.count(u"il_b"));

  // None of these is the handle of a class. On the first pass count still holds the size of the
  // list above, so the 0 checked below has to come from the failed call.
  for (DWORD bad : {0u, VM_HANDLE_NONE, 0x3FFF0001u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(nullptr, VmGetEntryList(m_session, bad, &count));
    EXPECT_EQ(0, count);
    EXPECT_EQ(nullptr, VmGetFunctionIndexes(m_session, bad, 1, 1, &count));
    EXPECT_EQ(nullptr, VmGetClassMember(m_session, bad, 0, &count, nullptr, nullptr, nullptr, nullptr, nullptr,
                                        nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(0, VmGetClassGroup(m_session, bad));
  }
  // No session at all.
  EXPECT_EQ(0xFFFF, VmLookupClass(nullptr, m_app.c_str(), u"w_main.win"));
  // The pointer for the id may be null as well; the search still just answers that it found
  // nothing.
  EXPECT_EQ(VM_HANDLE_NONE, VmResolveObject(nullptr, u"w_main", m_app.c_str(), nullptr, VM_KIND_WINDOW));
  EXPECT_EQ(nullptr, VmFindClass(nullptr, VM_SYSTEM_GROUP, VM_KIND_SYSTEM_CLASS, &count));
  EXPECT_EQ(nullptr, VmGetClassInfo(nullptr, a));
  EXPECT_EQ(0, VmGetClassGroup(nullptr, a));
  EXPECT_EQ(0, VmIsPainterOpen(nullptr));
  EXPECT_EQ(nullptr, VmGetReferencedObjects(nullptr, m_app.c_str(), u"w_main", 0));

  // A reset gives ids out afresh but keeps what the libraries declare.
  ASSERT_EQ(1, VmResetSession(m_session));
  EXPECT_EQ(u"w_main", Name(Handle(u"w_main")));
}

}  // namespace
