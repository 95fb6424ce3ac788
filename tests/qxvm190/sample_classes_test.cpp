// The sample workspace that `orvanta sample` writes, as the machine answers it: its classes, ancestors,
// members, arguments, variables, controls, structures and hierarchies are those its sources declare.
#include <qxvm190.h>

#include <algorithm>
#include <map>

#include "class_test_support.h"
#include "testkit/testkit.h"

namespace {

// Every test starts from a freshly written sample and a session of its own. The helpers turn the
// machine's answers into plain strings and free the machine's blocks, so a test compares whole
// lists in one line.
class SampleClassesTest : public testkit::DriveSandbox {
 protected:
  void SetUp() override {
    DriveSandbox::SetUp();
    // The program has to run first, because the session below opens the libraries it writes. If it
    // fails, the message shows its error output and gtest skips the test body.
    ASSERT_EQ(0, testkit::RunProgramBesideTests("orvanta", {"sample", (HostPath() / "sample").string()},
                                                HostPath() / "out.txt", HostPath() / "err.txt"))
        << HostContents("err.txt");
    m_pool = ShrHeapCreate(0);
    m_app = Path(u"sample\\app.qxl");
    m_shared = Path(u"sample\\shared.qxl");
    // The table holds bare pointers into m_app and m_shared, so both strings must be set before it
    // and stay unchanged until the session is open.
    LPCWSTR list[] = {m_app.c_str(), m_shared.c_str(), u"qxvm190.dll"};
    LONG error = -1;
    m_session = VmOpenSession(nullptr, 0, list, 3, m_pool, 0, nullptr, &error);
    ASSERT_NE(nullptr, m_session);
  }
  void TearDown() override {
    // There is no separate call to close the session: it was opened from this pool and its memory
    // goes with it.
    ShrHeapDestroy(m_pool);
    DriveSandbox::TearDown();
  }
  DWORD Handle(const char16_t* name) { return vmtest::ObjectHandle(m_session, name); }
  std::u16string Name(DWORD handle) { return vmtest::ClassName(m_session, handle); }
  std::vector<std::u16string> Controls(DWORD owner) { return vmtest::SubObjectsOf(m_session, owner).names; }
  DWORD Control(DWORD owner, std::u16string_view name) { return vmtest::SubObjectsOf(m_session, owner).Find(name); }
  // "name ( arguments )  returns type", as the IDE formats a prototype; own members only unless asked.
  std::vector<std::u16string> Prototypes(DWORD handle, bool events, bool withInherited = false) {
    LONG count = 0;
    // Either call hands over an array of member indexes, freed below, and sets count to its
    // length.
    WORD* indexes = events ? VmGetEventIndexes(m_session, handle, 1, &count)
                           : VmGetFunctionIndexes(m_session, handle, 1, 1, &count);
    std::vector<std::u16string> lines;
    for (LONG i = 0; i < count; ++i) {
      LONG argCount = 0, external = 0, inherited = 0;
      LPCWSTR name = nullptr, result = nullptr;
      VmArgumentRecord* block = VmGetClassMember(m_session, handle, indexes[i], &argCount, &name, &result, nullptr,
                                                 &external, nullptr, nullptr, nullptr, &inherited, nullptr, nullptr);
      // Only a missing block skips the member. A member without arguments still has one, which is
      // why "ue_print ( )" can be expected below.
      if (!block) continue;
      std::u16string line = std::u16string(name) + u" (";
      for (LONG a = 0; a < argCount; ++a) {
        const VmArgumentRecord& argument = block[a];
        // The first argument follows a space and the later ones a comma. With no arguments the
        // loop adds nothing, and " (" and " )" join to "of_ticks ( )".
        line += a ? u", " : u" ";
        // A variable argument list has neither type nor name to print. For the others, 1 prints as
        // ref, 3 as readonly, and the rest get no word.
        if (argument.passing == 2) {
          line += u"...";
        } else {
          line += argument.passing == 1 ? u"ref " : argument.passing == 3 ? u"readonly " : u"";
          line += std::u16string(argument.type) + u" " + argument.name + (argument.arrayText ? argument.arrayText : u"");
        }
        // The array text is a block apart from the record, so it is freed here, while the record
        // that points to it still exists.
        VmFree(m_session, argument.arrayText);
      }
      line += u" )";
      // A subroutine has no result type, so its line ends at the closing parenthesis.
      if (result) line += u"  returns " + std::u16string(result);
      if (external) line += u" [external]";
      VmFree(m_session, block);
      // The filter stands after the frees, so an inherited member that is left out still gives
      // back its block.
      if (!inherited || withInherited) lines.push_back(line);
    }
    VmFree(m_session, indexes);
    // Sorting makes the expected lists independent of index order; they must be written in
    // character order.
    std::sort(lines.begin(), lines.end());
    return lines;
  }
  // "access type name" of each record.
  std::vector<std::u16string> Variables(VmVariableRecord* records, const LONG& count, bool withInherited = false) {
    // The count comes by reference because callers write Variables(VmGet...(&count), count).
    // Arguments are evaluated in no fixed order, so a copy might be taken before the call has set
    // it. Read here, in the body, it holds the new value.
    std::vector<std::u16string> lines;
    static const char16_t* kAccess[] = {u"public", u"private", u"protected"};
    for (LONG i = 0; i < count; ++i) {
      if ((records[i].marks & VM_MARK_INHERITED) && !withInherited) continue;
      // The remainder keeps the index within the three words; a value of 4 would print as
      // "private".
      lines.push_back(std::u16string(kAccess[records[i].access % 3]) + u" " + Name(records[i].type) + u" " +
                      records[i].name);
    }
    // The helper takes over the records from its caller. The names are already copied into the
    // lines.
    VmFree(m_session, records);
    std::sort(lines.begin(), lines.end());
    return lines;
  }
  // A parent is an index into the same table, and 0xFFFF means none, shown as "-". The names are
  // copied into the map before the table is freed, which needs its own call and the count.
  std::map<std::u16string, std::u16string> Hierarchy(LONG kind) {
    LONG count = 0;
    VmClassHierarchyEntry* table = VmGetClassHierarchy(m_session, &count, kind);
    std::map<std::u16string, std::u16string> parents;
    for (LONG i = 0; i < count; ++i)
      parents[table[i].name] = table[i].parent == 0xFFFF ? u"-" : table[table[i].parent].name;
    VmFreeClassHierarchy(m_session, table, count);
    return parents;
  }

  ShrPool* m_pool = nullptr;
  std::u16string m_app, m_shared;
  void* m_session = nullptr;
};

TEST_F(SampleClassesTest, TheMainWindowIsAsDeclared) {
  DWORD main = Handle(u"w_main");
  EXPECT_EQ(VM_KIND_WINDOW, VmGetClassKind(m_session, main));
  EXPECT_EQ(u"window", Name(VmGetClassParent(m_session, main)));
  // Controls does not sort, so the order of the three is part of the expectation.
  EXPECT_EQ((std::vector<std::u16string>{u"cb_ok", u"cb_cancel", u"st_status"}), Controls(main));
  EXPECT_EQ(u"pushbutton", Name(VmGetClassParent(m_session, Control(main, u"cb_ok"))));
  EXPECT_EQ(u"label", Name(VmGetClassParent(m_session, Control(main, u"st_status"))));
  EXPECT_EQ((std::vector<std::u16string>{u"ue_refresh ( long al_row )", u"ue_status ( readonly string as_text )"}),
            Prototypes(main, true));
  EXPECT_EQ((std::vector<std::u16string>{u"of_remember ( ref s_placement astr_placement )",
                                         u"of_set_status ( readonly string as_text )  returns integer",
                                         u"of_ticks ( )  returns ulong [external]"}),
            Prototypes(main, false));
  LONG count = 0;
  // Each line begins with the access word, so sorting groups by access: private, protected,
  // public.
  EXPECT_EQ((std::vector<std::u16string>{u"private long il_row", u"protected s_placement istr_placement",
                                         u"public string is_filter"}),
            Variables(VmGetInstanceVariables(m_session, main, &count), count));
  // The flags 1, 0 ask for the variables kept for the window; the application's globals are asked
  // for with 0, 1.
  EXPECT_EQ(std::vector<std::u16string>{u"public long sl_open_windows"},
            Variables(VmGetScopedVariables(m_session, main, 1, 0, &count), count));
  // The structure the window declares, with its fields.
  VmClassPair* structures = VmFindClass(m_session, main, VM_KIND_STRUCTURE, &count);
  // This must stop the test on a wrong count, since the first pair is read next.
  ASSERT_EQ(1, count);
  EXPECT_EQ(u"s_placement", std::u16string(structures[0].name));
  // The handle is copied out because the pair is freed before the fields are asked for.
  DWORD placement = structures[0].handle;
  VmFree(m_session, structures);
  EXPECT_EQ((std::vector<std::u16string>{u"public boolean maximized", u"public long x", u"public long y"}),
            Variables(VmGetEntryList(m_session, placement, &count), count));
}

TEST_F(SampleClassesTest, TheOrdersWindowInheritsAndAdds) {
  DWORD main = Handle(u"w_main");
  DWORD orders = Handle(u"w_orders");
  EXPECT_EQ(main, VmGetClassParent(m_session, orders));
  EXPECT_EQ(std::vector<std::u16string>{u"lb_orders"}, Controls(orders));
  // The window also scripts ue_refresh, but that event is declared by w_main and so is filtered
  // out as inherited.
  EXPECT_EQ(std::vector<std::u16string>{u"ue_print ( )"}, Prototypes(orders, true));
  EXPECT_EQ(std::vector<std::u16string>{u"of_show ( long al_customer, ... )  returns long"},
            Prototypes(orders, false));
  // What it inherits it answers under the ancestor's indexes, and its own script of an inherited event.
  auto inherited = Prototypes(orders, false, true);
  EXPECT_NE(inherited.end(), std::find(inherited.begin(), inherited.end(),
                                       u"of_set_status ( readonly string as_text )  returns integer"));
  LONG count = 0;
  WORD* events = VmGetEventIndexes(m_session, orders, 1, &count);
  // 0xFFFF stands for "not found" and is checked before the index is used.
  WORD refresh = 0xFFFF;
  for (LONG i = 0; i < count; ++i)
    if (std::u16string_view(VmGetEventName(m_session, orders, events[i])) == u"ue_refresh") refresh = events[i];
  VmFree(m_session, events);
  ASSERT_NE(0xFFFF, refresh);
  // One index serves both windows, since an inherited event keeps its ancestor's index. Each has a
  // script of its own for it.
  EXPECT_EQ(1, VmHasMemberScript(m_session, orders, refresh));
  EXPECT_EQ(1, VmHasMemberScript(m_session, main, refresh));
  // The browser asks the same under names of its own.
  for (auto declares : {&VmIsFunctionDefinedIn, &VmClassDeclaresFunction}) {
    // Having a script is not declaring: w_orders scripts ue_refresh, yet only w_main declares it.
    EXPECT_EQ(0, declares(m_session, orders, refresh));
    EXPECT_EQ(1, declares(m_session, main, refresh));
  }
  for (auto instance : {&VmGetInstanceVariables, &VmListInstanceVariables})
    EXPECT_EQ(std::vector<std::u16string>{u"private long il_orders"}, Variables(instance(m_session, orders, &count), count));
}

TEST_F(SampleClassesTest, MenusAndHierarchiesFollowTheAncestors) {
  DWORD menu = Handle(u"m_main");
  DWORD orders = Handle(u"m_orders");
  EXPECT_EQ(menu, VmGetClassParent(m_session, orders));
  // Unlike w_orders, which lists only its added control, m_orders lists m_file too, as an item of
  // its own that derives from the one in m_main.
  EXPECT_EQ((std::vector<std::u16string>{u"m_file", u"m_view"}), Controls(orders));
  // The item of the descendant derives from the ancestor's item of the same name.
  EXPECT_EQ(Control(menu, u"m_file"), VmGetClassParent(m_session, Control(orders, u"m_file")));
  // Items nest: the entries of a submenu are the controls of its item, not of the menu.
  EXPECT_EQ(std::vector<std::u16string>{u"m_refresh"}, Controls(Control(orders, u"m_view")));
  EXPECT_EQ((std::vector<std::u16string>{u"m_open", u"m_exit"}), Controls(Control(menu, u"m_file")));
  EXPECT_EQ(VM_KIND_MENU, VmGetClassKind(m_session, Control(orders, u"m_view")));

  auto windows = Hierarchy(VM_KIND_WINDOW);
  // The ancestor window, which VmGetClassParent does answer, is not given as a parent here. A
  // class absent from the table would read as an empty string, so "-" also shows that w_main is
  // listed.
  EXPECT_EQ(u"-", windows[u"w_main"]);
  EXPECT_EQ(u"w_main", windows[u"w_orders"]);
  auto menus = Hierarchy(VM_KIND_MENU);
  EXPECT_EQ(u"-", menus[u"m_main"]);
  EXPECT_EQ(u"m_main", menus[u"m_orders"]);
}

TEST_F(SampleClassesTest, TheApplicationHoldsTheGlobals) {
  DWORD application = Handle(u"orvdemo");
  EXPECT_EQ(VM_KIND_APPLICATION, VmGetClassKind(m_session, application));
  LONG count = 0;
  auto globals = Variables(VmGetScopedVariables(m_session, application, 0, 1, &count), count);
  // Only these two are looked for, so further globals do not fail the test.
  for (const char16_t* expected : {u"public string gs_user", u"public long gl_sessions"})
    EXPECT_NE(globals.end(), std::find(globals.begin(), globals.end(), expected)) << text::ToUtf8(expected);
  auto functions = Prototypes(application, false);
  EXPECT_NE(functions.end(), std::find(functions.begin(), functions.end(), u"OrvTicks ( )  returns ulong [external]"));
  EXPECT_EQ(1, VmSetApplication(m_session, m_app.c_str(), u"orvdemo"));
}

}  // namespace
