// entry_prototypes_test.cpp - prototype texts, version texts, the user-object class test and the read-only
// edit procedure.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entrydialogs/prototypes/prototypes.h"
#include "framework/holders/string_object_ptr.h"
#include "testkit/testkit.h"
#include <qxvm190/compile.h>

namespace {

class PrototypeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_pool = ShrHeapCreate(0);
    // No test creates this library. Formatting a prototype from given argument records needs an
    // open session and its pool, but no entry.
    LPCWSTR libraries[] = {u"T:\\none.qxl"};
    LONG error = -1;
    m_vm = VmOpenSession(nullptr, 0, libraries, 1, m_pool, 0, nullptr, &error);
    ASSERT_NE(nullptr, m_vm);
  }
  void TearDown() override { ShrHeapDestroy(m_pool); }

  // An array text as the machine hands it out: a block the prototype gives back.
  LPWSTR ArrayText(LPCWSTR text) { return ShrHeapStrDup(m_pool, text, 0); }

  // The records arrive as a copy, and the formatter sets arrayText to null in that copy. The
  // caller's records keep the old pointer to a block already given back, so a record with an array
  // text can be formatted only once.
  std::u16string Format(LPCWSTR name, std::vector<VmArgumentRecord> arguments, LPCWSTR result) {
    // The buffer is 16 characters longer than the capacity and filled with '#'. If the first
    // character past the capacity is still '#' afterwards, the formatter stopped in time.
    std::vector<WCHAR> buffer(kPrototypeCapacity + 16, u'#');
    PL_UtilFormatFunctionEx(m_vm, buffer.data(), name, static_cast<LONG>(arguments.size()), arguments.data(),
                            result);
    for (const VmArgumentRecord& argument : arguments)
      EXPECT_EQ(nullptr, argument.arrayText) << "every array text is given back";
    EXPECT_EQ(u'#', buffer[kPrototypeCapacity]) << "nothing past the capacity";
    return buffer.data();
  }

  ShrPool* m_pool = nullptr;
  void* m_vm = nullptr;
};

TEST_F(PrototypeTest, PrototypeTexts) {
  struct Case {
    const char* name;
    // The third value of a record selects how the argument is written: 0 gives no prefix, 1 gives
    // "ref", 2 gives "..." in place of type and name, and 3 gives "readonly". Where the fourth is
    // 1, the array text follows the name, as in al_x[].
    std::vector<VmArgumentRecord> arguments;
    // Null and empty differ: null leaves the returns part out, while an empty text still writes "
    // returns " with nothing behind it.
    LPCWSTR result;
    std::u16string_view text;
  };
  // A result text whose first character has code 1 counts as no result, although "long" follows
  // it.
  const WCHAR hidden[] = {1, u'l', u'o', u'n', u'g', 0};
  std::vector<Case> cases = {
      {"no arguments, no result", {}, nullptr, u"of_count ( )"},
      {"by value and by reference, with a result",
       {{u"ai_a", u"integer", 0, 0, nullptr}, {u"as_b", u"string", 1, 0, nullptr}},
       u"long",
       u"of_count ( integer ai_a, ref string as_b )  returns long"},
      {"read-only", {{u"ao_x", u"any", 3, 0, nullptr}}, nullptr, u"of_count ( readonly any ao_x )"},
      {"a variable list has no type or name",
       {{u"ai_a", u"integer", 0, 0, nullptr}, {u"ignored", u"ignored", 2, 0, nullptr}},
       nullptr,
       u"of_count ( integer ai_a, ... )"},
      {"arrays", {{u"al_x", u"long", 1, 1, ArrayText(u"[]")}}, nullptr, u"of_count ( ref long al_x[] )"},
      {"a result marked with code 1 is not shown", {}, hidden, u"of_count ( )"},
      {"an empty result", {}, u"", u"of_count ( )  returns "},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(std::u16string(c.text), Format(u"of_count", c.arguments, c.result));
  }
}

TEST_F(PrototypeTest, LongPrototypesStopAtTheCapacity) {
  std::u16string longType(300, u't');
  // The records point into longType, which must therefore outlive the call. Each argument takes
  // 304 characters with its separator, so twenty of them come to about 6080. The text is cut to
  // the capacity less one, which leaves room for the closing null.
  std::vector<VmArgumentRecord> arguments(20, VmArgumentRecord{u"a", longType.c_str(), 0, 0, nullptr});
  std::u16string text = Format(u"of_long", arguments, u"long");
  EXPECT_EQ(kPrototypeCapacity - 1, text.size());
  EXPECT_TRUE(text.starts_with(u"of_long ( " + longType + u" a, "));

  std::u16string longResult(400, u'r');
  std::u16string shortened = Format(u"f", {}, longResult.c_str());
  // "  returns " is 10 characters long. A part of 260 with its closing null holds 259, so 249 of
  // the 400 letters remain.
  EXPECT_EQ(u"f ( )  returns " + longResult.substr(0, 259 - 10), shortened) << "the returns part fits 260";
}

TEST_F(PrototypeTest, TheContextsMachineFormatsToo) {
  IdeContext context = {};
  // Only the machine is filled in and the context's pool stays null. The array text, taken from
  // the fixture's pool, must be given back all the same.
  context.vm = m_vm;
  WCHAR buffer[64] = {};
  VmArgumentRecord argument = {u"x", u"int", 1, 1, ArrayText(u"[3]")};
  PL_UtilFormatFunction(&context, buffer, u"f", 1, &argument, nullptr);
  EXPECT_EQ(std::u16string(u"f ( ref int x[3] )"), buffer);
  EXPECT_EQ(nullptr, argument.arrayText);
}

TEST(VersionText, NormalFormOfFourParts) {
  struct Case {
    std::u16string_view text;
    LONG normal;
    std::u16string_view form;
  };
  // The result is 1 only for a text that already equals its normal form; "01,2,3,4" and "
  // 7,8,9,10" read correctly but give 0. Parts are kept in 16 bits, so -1 becomes 65535 and 65536
  // becomes 0. An empty part or a dot ends the reading and the remaining parts are 0, while a
  // fifth part is dropped.
  const Case kCases[] = {
      {u"1,2,3,4", 1, u"1,2,3,4"},           {u"1,2,3", 0, u"1,2,3,0"},
      {u"-1,0,0,0", 0, u"65535,0,0,0"},      {u"65536,1,0,0", 0, u"0,1,0,0"},
      {u"1,,3,4", 0, u"1,0,0,0"},            {u"", 0, u"0,0,0,0"},
      {u"1,2,3,4,5", 0, u"1,2,3,4"},         {u"1.2", 0, u"1,0,0,0"},
      {u" 7,8,9,10", 0, u"7,8,9,10"},        {u"0,0,0,0", 1, u"0,0,0,0"},
      {u"01,2,3,4", 0, u"1,2,3,4"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(text::ToUtf8(c.text));
    std::u16string version(c.text);
    StringObjectPtr form;
    EXPECT_EQ(c.normal, PL_UtilValidateVersionInfo(nullptr, version.c_str(), form.Out()));
    // The normal form is handed out even when the answer is 0, so a caller can use it to correct
    // the text.
    ASSERT_TRUE(form);
    EXPECT_EQ(std::u16string(c.form), std::u16string(form.GetText()));
  }
}

TEST(UserObjectClass, OnlyUserObjectsQualify) {
  ShrPool* pool = ShrHeapCreate(0);
  LPCWSTR libraries[] = {u"T:\\none.qxl"};
  IdeContext context = {};
  context.pool = pool;
  context.vm = VmOpenSession(nullptr, 0, libraries, 1, pool, 0, nullptr, nullptr);
  LibEntryRecord record{};
  record.name = const_cast<LPWSTR>(u"u_tools.udo");
  record.key = const_cast<LPWSTR>(u"T:\\none.qxl");
  // Kinds other than 15 must give 0 whatever the record names. Kind 15 is tried separately below,
  // where the answer is 0 because the library is not there.
  for (LONG kind : {6, 7, 8, 9, 11, 12, 13, 14, 16, 23}) {
    record.kindCode = kind;
    EXPECT_EQ(0, PL_UtilGetUserObjectClass(&context, &record)) << "kind " << kind;
  }
  record.kindCode = 15;
  EXPECT_EQ(0, PL_UtilGetUserObjectClass(&context, &record)) << "a user object that no library holds";
  EXPECT_EQ(0, PL_UtilGetUserObjectClass(&context, nullptr));
  ShrHeapDestroy(pool);
}

LRESULT CALLBACK CountingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// A window procedure receives no pointer to the test, so the messages that reach it are gathered
// in a global list, which the test empties before use.
std::vector<UINT> g_passedOn;

LRESULT CALLBACK CountingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  g_passedOn.push_back(message);
  return DefWindowProcW(window, message, wParam, lParam);
}

TEST(EditSubClass, KeysAndClicksAreSwallowed) {
  HWND edit = CreateWindowExW(0, u"EDIT", u"fixed", WS_VISIBLE, 0, 0, 100, 20, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(nullptr, edit);
  // The previous procedure is a global of the code under test. It is replaced by the counting one
  // for this test and must be put back, or later users would call into the test.
  WNDPROC saved = g_editSubClassPrevious;
  g_editSubClassPrevious = CountingProcedure;
  g_passedOn.clear();
  for (UINT message : {WM_KEYDOWN, WM_KEYUP, WM_CHAR, WM_LBUTTONDOWN, WM_SETCURSOR}) {
    SCOPED_TRACE(message);
    // PL_UtilEditSubClass is called directly and never installed on the window. The list therefore
    // holds just what it passes on, and a swallowed message answers 1 and leaves the list empty.
    EXPECT_EQ(1, PL_UtilEditSubClass(edit, message, u'x', 0));
  }
  EXPECT_TRUE(g_passedOn.empty());
  PL_UtilEditSubClass(edit, WM_GETTEXTLENGTH, 0, 0);
  EXPECT_EQ(std::vector<UINT>{WM_GETTEXTLENGTH}, g_passedOn);
  g_editSubClassPrevious = saved;
  DestroyWindow(edit);
}

// The exceptions a member declares, named from a library compiled from real sources.
class ThrowsInfoTest : public testkit::DriveSandbox {
 protected:
  void SetUp() override {
    DriveSandbox::SetUp();
    m_context.pool = ShrHeapCreate(0);
    m_library = Path(u"app.qxl");
    ASSERT_EQ(0, ShrLibraryCreate(m_context.pool, m_library.c_str(), u"test"));
    Write(u"e_io.sru", u"global type e_io from serviceobject\r\nend type\r\n");
    Write(u"e_full.sru", u"global type e_full from serviceobject\r\nend type\r\n");
    // The throws clause stands both in the prototype and at the function body. The order e_io,
    // e_full is the order in which the names are expected back, and of_quiet is there for the case
    // without exceptions.
    Write(u"u_store.sru",
          u"global type u_store from serviceobject\r\nend type\r\n"
          u"forward prototypes\r\n"
          u"public function long of_save () throws e_io, e_full\r\n"
          u"public subroutine of_quiet ()\r\n"
          u"end prototypes\r\n"
          u"public function long of_save () throws e_io, e_full\r\nreturn 0\r\nend function\r\n"
          u"public subroutine of_quiet ()\r\nend subroutine\r\n");
    LPCWSTR list[] = {m_library.c_str()};
    LONG error = -1;
    m_context.vm = VmOpenSession(nullptr, 0, list, 1, m_context.pool, 0, nullptr, &error);
    ASSERT_NE(nullptr, m_context.vm);
    // The two exception classes are compiled before u_store, whose function declares them.
    for (LPCWSTR entry : {u"e_io", u"e_full", u"u_store"})
      ASSERT_EQ(1, VmRegenerateEntry(m_context.vm, m_library.c_str(), entry)) << text::ToUtf8(entry);
  }
  void TearDown() override {
    ShrHeapDestroy(m_context.pool);
    DriveSandbox::TearDown();
  }
  void Write(LPCWSTR name, std::u16string_view source) {
    HLIBRARY library = ShrLibraryOpen(m_context.pool, m_library.c_str(), SHR_LIBRARY_READWRITE, 0);
    ASSERT_NE(nullptr, library);
    ASSERT_EQ(0, ShrEntryOpen(library, name, SHR_ENTRY_WRITE, u""));
    // ShrEntryWrite counts bytes, not characters, and returns the number written, so the size is
    // doubled here and compared with the result.
    auto bytes = static_cast<DWORD>(source.size() * sizeof(char16_t));
    ASSERT_EQ(static_cast<int>(bytes), ShrEntryWrite(library, source.data(), bytes));
    ASSERT_EQ(0, ShrEntryClose(library));
    ShrLibraryClose(library);
  }
  // The index of the class's function of that name.
  WORD FunctionIndex(DWORD handle, std::u16string_view wanted) {
    LONG count = 0;
    WORD* indexes = VmGetFunctionIndexes(m_context.vm, handle, 1, 0, &count);
    // Stays 0xFFFF when no function has the name, which the test checks before using an index.
    // Names are compared without regard to case, and with several matches the last one wins. Both
    // the index list and the arguments of each member are blocks of the machine and go back
    // through VmFree.
    WORD found = 0xFFFF;
    for (LONG i = 0; indexes && i < count; ++i) {
      LPCWSTR name = nullptr;
      VmArgumentRecord* arguments = VmGetClassMember(m_context.vm, handle, indexes[i], nullptr, &name, nullptr, nullptr,
                                                     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
      VmFree(m_context.vm, arguments);
      if (name && text::EqualNoCase(name, wanted)) found = indexes[i];
    }
    VmFree(m_context.vm, indexes);
    return found;
  }

  IdeContext m_context = {};
  std::u16string m_library;
};

TEST_F(ThrowsInfoTest, TheDeclaredExceptionsAreNamedInOrder) {
  WORD id = 0;
  DWORD store = VmResolveObject(m_context.vm, u"u_store", m_library.c_str(), &id, 0);
  ASSERT_NE(static_cast<DWORD>(VM_HANDLE_NONE), store);
  WORD save = FunctionIndex(store, u"of_save");
  WORD quiet = FunctionIndex(store, u"of_quiet");
  ASSERT_NE(0xFFFF, save);
  ASSERT_NE(0xFFFF, quiet);

  // The count starts at -1 and the text as '#', values the call would not produce, so both must
  // really be written.
  LONG count = -1;
  std::vector<WCHAR> names(kThrowsTextCapacity, u'#');
  PL_UtilGetThrowsInfo(&m_context, store, save, &count, names.data());
  EXPECT_EQ(2, count);
  EXPECT_EQ(std::u16string(u"e_io,e_full"), names.data());

  // The buffer still holds "e_io,e_full" from the first call; an empty text here proves that a
  // member without exceptions clears it.
  PL_UtilGetThrowsInfo(&m_context, store, quiet, &count, names.data());
  EXPECT_EQ(0, count);
  EXPECT_EQ(std::u16string(), names.data());
}

}  // namespace
