// Objects deleted, copied and moved between real libraries, structures and functions deleted from an object's
// source, and menus whose items inherit from items an ancestor no longer declares.
#include <chrono>
#include <ctime>
#include <map>
#include <thread>

#include "entry_test_support.h"

namespace entrytest {

namespace {

// A library's entries and a session over it, with what the class queries answer about its objects.
class EntryOperationsTest : public EntryLibraries {
 protected:
  // The base set-up runs first, because NewLibrary belongs to that fixture. No session is opened
  // here: each test picks its own library list, and that list decides which ancestors a compile
  // can reach.
  void SetUp() override {
    EntryLibraries::SetUp();
    m_library = NewLibrary(u"app.qxl");
  }
  // The view is copied into a string first because a string_view need not end in a null, which the
  // call's pointer argument relies on. A kind of 0 is used where the name alone settles which
  // object is meant; a miss comes back as VM_NO_CLASS, which callers test for.
  WORD ClassOf(void* session, const std::u16string& library, std::u16string_view name, LONG kind = 0) {
    return VmFindClassByName(session, library.c_str(), std::u16string(name).c_str(), kind);
  }
  // Class ids and class handles are different things: the name lookup yields an id, while the
  // member, parent and event queries take a handle. This is the step between them.
  DWORD HandleOf(void* session, WORD id) { return VmGetClassHandle(session, id, nullptr); }
  // The structures an object declares, by name, with their handles.
  std::map<std::u16string, DWORD> Structures(void* session, WORD group) {
    LONG count = 0;
    VmClassPair* pairs = VmFindClass(session, group, VM_KIND_STRUCTURE, &count);
    std::map<std::u16string, DWORD> found;
    // Names are copied into the map as keys, so nothing in it points into the array that is freed
    // next. The map also sorts by name, which lets a test compare its first and last keys without
    // caring about the order the query gave.
    for (LONG i = 0; i < count; ++i) found[pairs[i].name] = pairs[i].handle;
    VmFree(session, pairs);
    return found;
  }
  // The functions of an object's class, "name(argument types)", with their indexes: those it declares itself,
  // or all of them, inherited ones included.
  std::map<std::u16string, WORD> Functions(void* session, WORD group, bool ownOnly = true) {
    LONG count = 0;
    WORD* indexes = VmEnumClasses(session, group, 0, 0, &count);
    std::map<std::u16string, WORD> found;
    DWORD handle = HandleOf(session, group);
    for (LONG i = 0; i < count; ++i) {
      // With ownOnly false this test is skipped entirely, so inherited functions stay in the
      // result; that is how a test gets the index of a function the object does not declare
      // itself.
      if (ownOnly && !VmIsFunctionDefinedIn(session, handle, indexes[i])) continue;
      LPCWSTR name = nullptr;
      LONG argumentCount = 0;
      // Of the many optional results only the argument records, their count and the name are asked
      // for; the rest are passed as null.
      VmArgumentRecord* arguments = VmGetClassMember(session, handle, indexes[i], &argumentCount, &name, nullptr,
                                                     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                     nullptr);
      // The key carries the argument types so that overloads stay apart: a function of_set taking
      // one string becomes "of_set(string)", one taking a long becomes "of_set(long)", and two
      // arguments would be joined as "(long,string)". Without the types one overload would
      // overwrite the other in the map.
      std::u16string key = std::u16string(name) + u"(";
      for (LONG a = 0; a < argumentCount; ++a) key += (a ? u"," : u"") + std::u16string(arguments[a].type);
      found[key + u")"] = indexes[i];
      // Each member has its own argument array, released once its types are in the key, while the
      // index array must live until the loop is over.
      VmFree(session, arguments);
    }
    VmFree(session, indexes);
    return found;
  }
  // The call hands back two arrays, names and ids. Only the names are wanted, but both have to be
  // freed, and only after the vector has copied the strings.
  std::vector<std::u16string> SubObjects(void* session, WORD id) {
    LONG count = 0;
    WORD* ids = nullptr;
    LPCWSTR* names = VmEnumMembers(session, HandleOf(session, id), VM_KIND_SYSTEM_CLASS, 2, &ids, &count);
    std::vector<std::u16string> found(names, names + count);
    VmFree(session, names);
    VmFree(session, ids);
    return found;
  }
  // Despite its name this reads the modified time of whichever entry it is given; the test on
  // repeated compiles uses it on a compiled entry. The header starts zeroed, so a failed read
  // fails the expectation and returns 0 rather than a stray value.
  static LONG SourceTimeOf(const std::u16string& library, const std::u16string& name) {
    HLIBRARY file = ShrLibraryOpen(nullptr, library.c_str(), SHR_LIBRARY_READ, 0);
    ShrEntryHeader header{};
    EXPECT_EQ(0, ShrEntryReadInfo(file, name.c_str(), &header)) << text::ToUtf8(name);
    ShrLibraryClose(file);
    return header.modifiedTime;
  }

  // Path of app.qxl, created anew in SetUp. It serves as the only library in most tests and as the
  // origin in the copy and move tests.
  std::u16string m_library;
};

}  // namespace

// Every kind gets a source and a binary entry beside its compiled one, then the objects are
// deleted one after another through a single session. After each deletion both the library's entry
// names and the session's class lookup must agree that the object is gone and that its neighbour
// is not.
TEST_F(EntryOperationsTest, DeletingAnObjectTakesItsSourceCompiledAndBinaryEntriesOfEveryKind) {
  // The bare object name is what VmDeleteObject takes, the suffixed one is the entry the source is
  // stored under, and the code goes to both the lookup and the deletion.
  struct Kind {
    const char16_t* object;
    const char16_t* source;
    LONG code;
    std::u16string_view text;
  };
  const Kind kinds[] = {
      {u"a_demo", u"a_demo.sra", VM_KIND_APPLICATION, u"global type a_demo from application\r\nend type\r\n"},
      {u"f_demo", u"f_demo.srf", VM_KIND_FUNCTION,
       u"global type f_demo from globalfunction\r\nend type\r\nglobal function long f_demo ()\r\nreturn 0\r\n"
       u"end function\r\n"},
      {u"m_demo", u"m_demo.srm", VM_KIND_MENU, u"global type m_demo from menu\r\nend type\r\n"},
      {u"s_demo", u"s_demo.srs", VM_KIND_STRUCTURE, u"global type s_demo from structure\r\nlong a\r\nend type\r\n"},
      {u"u_demo", u"u_demo.sru", VM_KIND_USER_OBJECT, u"global type u_demo from userobject\r\nend type\r\n"},
      {u"x_demo", u"x_demo.srx", VM_KIND_PROXY, u"global type x_demo from proxyobject\r\nend type\r\n"},
      {u"w_demo", u"w_demo.srw", VM_KIND_WINDOW, u"global type w_demo from window\r\nend type\r\n"},
  };
  // The control object: its three entries have to survive seven deletions of other objects, and it
  // is then the target of the refusals below.
  PutSource(m_library, u"w_keep.srw", u"global type w_keep from window\r\nend type\r\n");
  Put(m_library, u"w_keep.bin", "kept");
  for (const Kind& kind : kinds) {
    PutSource(m_library, kind.source, kind.text);
    Put(m_library, std::u16string(kind.object) + u".bin", "binary");
  }
  void* session = Session({m_library});
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(text::ToUtf8(kind.object));
    // Without this check the later "gone" expectation could pass for an object the session had
    // never found in the first place.
    ASSERT_NE(VM_NO_CLASS, ClassOf(session, m_library, kind.object, kind.code)) << "known before";
    EXPECT_EQ(1, VmDeleteObject(session, m_library.c_str(), kind.object, kind.code));
    // The dot is part of the searched prefix, so exactly the entries "a_demo.something" match at
    // position 0 and an object whose name merely begins the same way would not be counted.
    for (const auto& name : Names(m_library))
      EXPECT_NE(0u, name.find(std::u16string(kind.object) + u".")) << text::ToUtf8(name) << " is left";
    // The session is neither reset nor reopened between the deletion and this lookup, so the
    // deletion itself has to bring the session's view up to date.
    EXPECT_EQ(VM_NO_CLASS, ClassOf(session, m_library, kind.object, kind.code)) << "the session sees it gone";
    EXPECT_NE(VM_NO_CLASS, ClassOf(session, m_library, u"w_keep", VM_KIND_WINDOW));
  }
  // Comparing the complete list catches leftovers and losses alike, where the prefix check above
  // sees only leftovers of the object just deleted.
  EXPECT_EQ((std::vector<std::u16string>{u"w_keep.bin", u"w_keep.srw", u"w_keep.win"}), Names(m_library));

  struct Refusal {
    const char* name;
    std::u16string library;
    const char16_t* object;
    LONG code;
    DWORD error;
  };
  // The kind is part of what identifies an object: w_keep exists as a window, yet asking for it as
  // a user object is "not found", not a bad parameter. A suffix in the name, on the other hand, is
  // a malformed request even though an entry of that very name exists.
  const Refusal refusals[] = {
      {"a code of no object kind", m_library, u"w_keep", 12345, ERROR_INVALID_PARAMETER},
      {"no such object", m_library, u"w_none", VM_KIND_WINDOW, ERROR_FILE_NOT_FOUND},
      {"an object of another kind", m_library, u"w_keep", VM_KIND_USER_OBJECT, ERROR_FILE_NOT_FOUND},
      {"a name with a suffix", m_library, u"w_keep.win", VM_KIND_WINDOW, ERROR_INVALID_PARAMETER},
  };
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.name);
    // Cleared before each call so that the code read afterwards cannot be one left over from the
    // previous refusal.
    SetLastError(0);
    EXPECT_EQ(0, VmDeleteObject(session, refusal.library.c_str(), refusal.object, refusal.code));
    EXPECT_EQ(refusal.error, GetLastError());
  }
  EXPECT_EQ(0, VmDeleteObject(session, Path(u"none.qxl").c_str(), u"w_keep", VM_KIND_WINDOW)) << "no library";
  EXPECT_EQ(3u, Names(m_library).size()) << "the refusals changed nothing";
  // Deletion compiles nothing, so it works without a session. It runs last because it takes the
  // control object that the refusals needed.
  EXPECT_EQ(1, VmDeleteObject(nullptr, m_library.c_str(), u"w_keep", VM_KIND_WINDOW)) << "no session to tell";
  EXPECT_TRUE(Names(m_library).empty());
}

// One table gives both texts: joined with false it is the source as stored, joined with true it is
// the source expected after the deletion, without the lines marked kGoes. This pins the rewrite
// line by line, so text the structure does not own must come through unchanged.
TEST_F(EntryOperationsTest, DeletingAStructureRewritesItsObjectsSourceAndCompilesTheRest) {
  // The structure appears twice, in the forward section and in full further down, and both blocks
  // go along with the help comment directly above the second. The blank line after it stays, and
  // so does the mention of s_point in a trailing comment, which is text and not a use that would
  // block the deletion.
  const std::vector<TextLine> lines = {
      {u"forward"},
      {u"global type w_shapes from window"},
      {u"end type"},
      {u"type s_point from structure within w_shapes", kGoes},
      {u"end type", kGoes},
      {u"type s_size from structure within w_shapes"},
      {u"end type"},
      {u"end forward"},
      {u""},
      {u"global type w_shapes from window"},
      {u"integer width = 400"},
      {u"end type"},
      {u"// qx_help: A point on the screen", kGoes},
      {u"type s_point from structure within w_shapes", kGoes},
      {u"long x", kGoes},
      {u"long y", kGoes},
      {u"end type", kGoes},
      {u""},
      {u"type s_size from structure within w_shapes"},
      {u"long cx"},
      {u"long cy"},
      {u"end type"},
      {u"type variables"},
      {u"s_size ist_size  // s_point is not named here"},
      {u"end variables"},
  };
  PutSource(m_library, u"w_shapes.srw", Joined(lines, false));
  void* session = Session({m_library});
  WORD window = ClassOf(session, m_library, u"w_shapes");
  auto structures = Structures(session, window);
  // Two keys are expected, and as the map is sorted they are its first and last.
  ASSERT_EQ((std::vector<std::u16string>{u"s_point", u"s_size"}),
            (std::vector<std::u16string>{structures.begin()->first, structures.rbegin()->first}));

  EXPECT_EQ(1, VmDeleteStructure(session, structures[u"s_point"]));
  std::u16string expected = Joined(lines, true);
  EXPECT_EQ(text::ToUtf8(expected), text::ToUtf8(SourceText(m_library, u"w_shapes.srw")));
  // The compiled entry is checked apart from the source, since a rewritten source with an old
  // compiled entry next to it would still declare s_point to whoever reads only the compiled one.
  EXPECT_EQ((std::vector<std::u16string>{u"w_shapes", u"s_size"}), TypeNames(Compiled(m_library, u"w_shapes.win")));
  // Id and structure handles are fetched again after the rewrite instead of being carried over, so
  // the test does not depend on the old ones staying valid.
  window = ClassOf(session, m_library, u"w_shapes");
  structures = Structures(session, window);
  ASSERT_EQ(1u, structures.size()) << "the session's queries see the change";
  EXPECT_EQ(u"s_size", structures.begin()->first);

  // Still used by a variable: the source would no longer compile.
  SetLastError(0);
  // The variable ist_size is of type s_size, so the source without the structure fails to compile.
  // The refusal must come before anything is stored, which the comparison with the same expected
  // text below confirms.
  EXPECT_EQ(0, VmDeleteStructure(session, structures[u"s_size"]));
  EXPECT_EQ(DWORD{ERROR_INVALID_DATA}, GetLastError());
  EXPECT_EQ(text::ToUtf8(expected), text::ToUtf8(SourceText(m_library, u"w_shapes.srw")));
  SetLastError(0);
  // The handle is a real one, but of the window itself; the call has to check the kind of class
  // behind a handle and not just that it resolves.
  EXPECT_EQ(0, VmDeleteStructure(session, HandleOf(session, window))) << "a window is no structure";
  EXPECT_EQ(DWORD{ERROR_INVALID_PARAMETER}, GetLastError());
}

// The two of_set functions differ only in their argument type, so the deletion has to match the
// whole signature, in the prototypes as well as in the bodies. Taking the name alone would remove
// the overload too, or the wrong one.
TEST_F(EntryOperationsTest, DeletingAFunctionTakesItsPrototypeAndBodyAndKeepsItsOverloads) {
  // Comments directly above the prototype and above the body belong to the function and go with
  // it; the ones above other functions stay. The blank line in front of the body's comment is
  // kept.
  const std::vector<TextLine> lines = {
      {u"global type w_calc from window"},
      {u"event ue_total (long al_row)"},
      {u"end type"},
      {u"type variables"},
      {u"string is_name"},
      {u"end variables"},
      {u"forward prototypes"},
      {u"// qx_help: Counts the rows"},
      {u"public function long of_count (string as_table)"},
      {u"public subroutine of_set (long al_value)"},
      {u"// qx_help: Sets the name", kGoes},
      {u"public subroutine of_set (string as_name)", kGoes},
      {u"end prototypes"},
      {u"on ue_total"},
      {u"return"},
      {u"end on"},
      {u""},
      {u"public function long of_count (string as_table)"},
      {u"return 0"},
      {u"end function"},
      {u""},
      {u"public subroutine of_set (long al_value)"},
      {u"end subroutine"},
      {u""},
      {u"// Keeps the name for later", kGoes},
      {u"public subroutine of_set (string as_name)", kGoes},
      {u"is_name = as_name", kGoes},
      {u"end subroutine", kGoes},
  };
  PutSource(m_library, u"w_calc.srw", Joined(lines, false));
  // A descendant that declares nothing itself, needed later to offer an inherited function for
  // deletion.
  PutSource(m_library, u"w_calc2.srw", u"global type w_calc2 from w_calc\r\nend type\r\n");
  void* session = Session({m_library});
  WORD calc = ClassOf(session, m_library, u"w_calc");
  auto functions = Functions(session, calc);
  // Two overloads of of_set and one of_count. The event ue_total is not among them, which is why
  // its index is looked up separately below.
  ASSERT_EQ(3u, functions.size());
  ASSERT_EQ(1u, functions.count(u"of_set(string)"));

  EXPECT_EQ(1, VmDeleteFunction(session, calc, functions[u"of_set(string)"]));
  EXPECT_EQ(text::ToUtf8(Joined(lines, true)), text::ToUtf8(SourceText(m_library, u"w_calc.srw")));
  qxvm::CompiledEntry compiled = Compiled(m_library, u"w_calc.win");
  // Prototypes left are of_count and of_set(long). The scripts are those two bodies plus the
  // event's, hence three.
  EXPECT_EQ(2u, compiled.model.prototypes.size());
  EXPECT_EQ(3u, compiled.model.scripts.size());
  calc = ClassOf(session, m_library, u"w_calc");
  functions = Functions(session, calc);
  EXPECT_EQ((std::vector<std::u16string>{u"of_count(string)", u"of_set(long)"}),
            (std::vector<std::u16string>{functions.begin()->first, functions.rbegin()->first}));
  // Together with the first and last keys checked above, a size of two leaves no room for another
  // function in between.
  EXPECT_EQ(2u, functions.size());

  // Only a function the object declares itself can go.
  LONG count = 0;
  WORD* events = VmGetEventIndexes(session, HandleOf(session, calc), 1, &count);
  // Marks "not found". The assertion after the loop stops the test there, so a missing event
  // cannot pass for the "no such member" refusal further down.
  WORD event = 0xFFFF;
  for (LONG i = 0; i < count; ++i)
    if (text::View(VmGetEventName(session, HandleOf(session, calc), events[i])) == u"ue_total") event = events[i];
  VmFree(session, events);
  ASSERT_NE(0xFFFF, event);
  WORD calc2 = ClassOf(session, m_library, u"w_calc2");
  // Passing false keeps the functions w_calc2 has from w_calc; with the default the map would hold
  // nothing to try.
  auto inherited = Functions(session, calc2, false);
  struct Refusal {
    const char* name;
    WORD group;
    WORD index;
  };
  const Refusal refusals[] = {{"an event", calc, event},
                              {"an inherited function", calc2, inherited[u"of_count(string)"]},
                              {"no such member", calc, 999}};
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.name);
    SetLastError(0);
    EXPECT_EQ(0, VmDeleteFunction(session, refusal.group, refusal.index));
    EXPECT_EQ(DWORD{ERROR_INVALID_PARAMETER}, GetLastError());
  }
  // The text is the one left by the successful deletion, so none of the three refusals has touched
  // the ancestor's source, not even the one asked for through the descendant.
  EXPECT_EQ(text::ToUtf8(Joined(lines, true)), text::ToUtf8(SourceText(m_library, u"w_calc.srw")));
}

// A copied or moved object is compiled again in the destination, with ancestors resolved through
// the session's library list and not through the origin. The same object is therefore refused by
// one session and accepted by the other, and each refusal must leave both libraries as they were.
TEST_F(EntryOperationsTest, CopiesAndMovesCompileInTheDestinationAgainstTheSession) {
  const std::u16string shared = NewLibrary(u"shared.qxl"), apart = NewLibrary(u"apart.qxl");
  PutSource(m_library, u"w_base.srw", u"global type w_base from window\r\nend type\r\n");
  const std::u16string child = u"global type w_child from w_base\r\nstring title = \"Child\"\r\nend type\r\n";
  PutSource(m_library, u"w_child.srw", child);
  Put(m_library, u"w_child.bin", "binary of w_child");
  // Snapshot of the entry names, compared after the copy to show that the origin lost and gained
  // nothing.
  const std::vector<std::u16string> origin = Names(m_library);
  // The ancestor stays in the first library only: one session reaches it, the other does not.
  void* reaching = Session({shared, m_library});
  void* apartOnly = Session({apart});

  SetLastError(0);
  // The entry named is the compiled one, but it stands for the whole object: the successful copy
  // below brings the source and the binary along as well.
  EXPECT_EQ(0, VmCopyEntry(apartOnly, u"w_child.win", m_library.c_str(), apart.c_str()));
  EXPECT_EQ(DWORD{ERROR_INVALID_DATA}, GetLastError()) << "the ancestor is out of the session's reach";
  EXPECT_TRUE(Names(apart).empty()) << "a refused copy leaves nothing behind";

  EXPECT_EQ(1, VmCopyEntry(reaching, u"w_child.win", m_library.c_str(), shared.c_str()));
  EXPECT_EQ((std::vector<std::u16string>{u"w_child.bin", u"w_child.srw", u"w_child.win"}), Names(shared));
  EXPECT_EQ(Bytes(child), Get(shared, u"w_child.srw"));
  EXPECT_EQ("binary of w_child", Get(shared, u"w_child.bin"));
  // A compiled entry records the time of the source it was made from. Equality with the copied
  // source's own time shows the two belong together, so a later incremental rebuild has no reason
  // to compile it again.
  EXPECT_EQ(SourceTimeOf(shared, u"w_child.srw"), Compiled(shared, u"w_child.win").sourceTime)
      << "compiled from the copied source";
  // The comment is kept in the entry's information and not in its bytes, so comparing contents
  // alone would not notice its loss.
  ShrEntryInfo info{};
  HLIBRARY file = ShrLibraryOpen(nullptr, shared.c_str(), SHR_LIBRARY_READ, 0);
  ASSERT_EQ(0, ShrEntryGetInfo(file, u"w_child.srw", &info));
  ShrLibraryClose(file);
  EXPECT_EQ(std::u16string(u"comment of the source"), info.comment);
  EXPECT_EQ(origin, Names(m_library)) << "a copy leaves the origin alone";
  WORD copied = ClassOf(reaching, shared, u"w_child", VM_KIND_WINDOW);
  ASSERT_NE(VM_NO_CLASS, copied) << "the session sees the copy";
  // The copy lives in shared.qxl while its ancestor is still the one in app.qxl: inheritance
  // crosses libraries through the session's list.
  DWORD parent = VmGetClassParent(reaching, HandleOf(reaching, copied));
  EXPECT_EQ(u"w_base", text::View(VmGetClassInfo(reaching, parent)));
  EXPECT_EQ(m_library, text::View(VmGetClassLibrary(reaching, parent)));

  // Copying again replaces the object whole: a companion the origin no longer has goes too.
  const std::u16string changed = u"global type w_child from w_base\r\nstring title = \"Changed\"\r\nend type\r\n";
  PutSource(m_library, u"w_child.srw", changed);
  // The binary is removed through a handle of the test's own. The destination still holds the one
  // from the first copy, and the next copy has to drop it, or the new source would sit beside an
  // old binary.
  HLIBRARY library = ShrLibraryOpen(nullptr, m_library.c_str(), SHR_LIBRARY_READWRITE, 0);
  ASSERT_EQ(0, ShrEntryDelete(library, u"w_child.bin"));
  ShrLibraryClose(library);
  EXPECT_EQ(1, VmCopyEntry(reaching, u"w_child.win", m_library.c_str(), shared.c_str()));
  EXPECT_EQ((std::vector<std::u16string>{u"w_child.srw", u"w_child.win"}), Names(shared));
  EXPECT_EQ(Bytes(changed), Get(shared, u"w_child.srw"));

  // A move by the source's name; the origin lets go only of what the destination now holds.
  Put(m_library, u"w_child.bin", "binary again");
  EXPECT_EQ(1, VmMoveEntry(reaching, u"w_child.srw", m_library.c_str(), shared.c_str()));
  // The moved object's three entries are gone from the origin, the freshly written binary
  // included, while the ancestor it shared the library with is untouched.
  EXPECT_EQ((std::vector<std::u16string>{u"w_base.srw", u"w_base.win"}), Names(m_library));
  EXPECT_EQ((std::vector<std::u16string>{u"w_child.bin", u"w_child.srw", u"w_child.win"}), Names(shared));
  EXPECT_EQ("binary again", Get(shared, u"w_child.bin"));
  // Both ends of the move are looked up in the same session without a reset, so the origin's loss
  // and the destination's gain must both have reached it.
  EXPECT_EQ(VM_NO_CLASS, ClassOf(reaching, m_library, u"w_child", VM_KIND_WINDOW));
  EXPECT_NE(VM_NO_CLASS, ClassOf(reaching, shared, u"w_child", VM_KIND_WINDOW));

  // A move that would not compile where it goes changes neither library.
  SetLastError(0);
  EXPECT_EQ(0, VmMoveEntry(apartOnly, u"w_child.win", shared.c_str(), apart.c_str()));
  EXPECT_EQ(DWORD{ERROR_INVALID_DATA}, GetLastError());
  // Still three entries: the origin may be emptied only after the destination has taken the
  // object, and here the compile failed before that.
  EXPECT_EQ(3u, Names(shared).size());
  EXPECT_TRUE(Names(apart).empty());

  struct Refusal {
    const char* name;
    const char16_t* entry;
    std::u16string from, to;
    DWORD error;
  };
  // The same library spelled in capitals. Library paths are matched without regard to case, so
  // this has to be recognised as origin and destination being one; a move that missed it would
  // delete what it had just written.
  std::u16string sameInCapitals = text::ToUpper(m_library);
  // The entry name must tell the object's kind through its suffix. A bare name does not, and
  // neither does ".bin", although such an entry can accompany an object of whatever kind.
  const Refusal refusals[] = {
      {"into its own library", u"w_base.win", m_library, sameInCapitals, ERROR_INVALID_PARAMETER},
      {"no such object", u"w_none.win", m_library, shared, ERROR_FILE_NOT_FOUND},
      {"no kind in the name", u"w_base", m_library, shared, ERROR_INVALID_PARAMETER},
      {"an entry of no object", u"w_base.bin", m_library, shared, ERROR_INVALID_PARAMETER},
  };
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.name);
    // Copy and move share one signature, so each refusal is tried on both through a function
    // pointer; the two must give the same answer and the same error.
    for (auto* operation : {&VmCopyEntry, &VmMoveEntry}) {
      SetLastError(0);
      EXPECT_EQ(0, operation(reaching, refusal.entry, refusal.from.c_str(), refusal.to.c_str()));
      EXPECT_EQ(refusal.error, GetLastError());
    }
  }
  // Unlike a deletion, a copy needs a session, because the object is compiled in the destination
  // against the classes the session reaches.
  EXPECT_EQ(0, VmCopyEntry(nullptr, u"w_base.win", m_library.c_str(), shared.c_str())) << "no session";
  EXPECT_EQ((std::vector<std::u16string>{u"w_base.srw", u"w_base.win"}), Names(m_library));
}

// Three menus inherit in a chain, m_leaf from m_mid from m_root. Taking an item out of the root
// orphans the matching item one level down, and repairs have to run from the ancestor towards the
// descendants: each menu is judged against its parent as the parent's source stands.
TEST_F(EntryOperationsTest, MenuInheritanceIsCheckedAndOrphanedItemsRemoved) {
  const std::u16string root = u"global type m_root from menu\r\nm_file m_file\r\nm_edit m_edit\r\nend type\r\n"
                              u"type m_file from menu within m_root\r\nm_open m_open\r\nend type\r\n"
                              u"type m_open from menu within m_file\r\nend type\r\n"
                              u"type m_edit from menu within m_root\r\nend type\r\n";
  // Removing m_file takes its forward and full type blocks, its line in the menu's own type, its
  // clicked script and the single statements that create, list and destroy it. The if block in the
  // create script stays although its condition names the item, since it encloses a statement about
  // m_help. The item m_edit, inherited in the same way but still declared by the root, stays
  // entirely.
  const std::vector<TextLine> mid = {
      {u"forward"},
      {u"global type m_mid from m_root"},
      {u"end type"},
      {u"type m_file from m_root`m_file within m_mid", kGoes},
      {u"end type", kGoes},
      {u"type m_edit from m_root`m_edit within m_mid"},
      {u"end type"},
      {u"type m_help from menu within m_mid"},
      {u"end type"},
      {u"end forward"},
      {u""},
      {u"global type m_mid from m_root"},
      {u"m_file m_file", kGoes},
      {u"m_edit m_edit"},
      {u"m_help m_help"},
      {u"end type"},
      {u"global m_mid m_mid"},
      {u""},
      {u"on m_mid.create"},
      {u"m_mid = this"},
      {u"call m_root::create"},
      {u"this.m_file = create m_file", kGoes},
      {u"this.m_edit = create m_edit"},
      {u"this.m_help = create m_help"},
      {u"this.Item[UpperBound(this.Item)+1] = this.m_file", kGoes},
      {u"if IsValid(this.m_file) then"},
      {u"this.m_help.text = \"&Help\""},
      {u"end if"},
      {u"end on"},
      {u""},
      {u"on m_mid.destroy"},
      {u"call m_root::destroy"},
      {u"destroy(this.m_file)", kGoes},
      {u"destroy(this.m_help)"},
      {u"end on"},
      {u""},
      {u"type m_file from m_root`m_file within m_mid", kGoes},
      {u"end type", kGoes},
      {u""},
      {u"on m_file.clicked", kGoes},
      {u"Open(w_plain)", kGoes},
      {u"end on", kGoes},
      {u""},
      {u"type m_edit from m_root`m_edit within m_mid"},
      {u"end type"},
      {u""},
      {u"// qx_help: Help on the menu"},
      {u"type m_help from menu within m_mid"},
      {u"string text = \"&Help\""},
      {u"end type"},
  };
  // The leaf's item inherits from the middle menu's item and not from the root's, so its state
  // depends on whether m_mid still declares m_file.
  const std::u16string leaf = u"global type m_leaf from m_mid\r\nm_file m_file\r\nend type\r\n"
                              u"type m_file from m_mid`m_file within m_leaf\r\nend type\r\n";
  PutSource(m_library, u"m_root.srm", root);
  PutSource(m_library, u"m_mid.srm", Joined(mid, false));
  PutSource(m_library, u"m_leaf.srm", leaf);
  PutSource(m_library, u"w_plain.srw", u"global type w_plain from window\r\nend type\r\n");
  // This and the next four sources give the ways in which a menu's inheritance cannot be followed
  // at all: an ancestor that does not exist, one that is a window, two menus inheriting from each
  // other, and an item whose ancestor is a control in a window. The cycle also checks that the
  // walk up the ancestors ends.
  PutSource(m_library, u"m_lost.srm", u"global type m_lost from m_gone\r\nend type\r\n");
  PutSource(m_library, u"m_wrong.srm", u"global type m_wrong from w_plain\r\nend type\r\n");
  PutSource(m_library, u"m_cyc1.srm", u"global type m_cyc1 from m_cyc2\r\nend type\r\n");
  PutSource(m_library, u"m_cyc2.srm", u"global type m_cyc2 from m_cyc1\r\nend type\r\n");
  PutSource(m_library, u"m_odd.srm",
            u"global type m_odd from m_root\r\nm_x m_x\r\nend type\r\ntype m_x from w_plain`cb_x within m_odd\r\n"
            u"end type\r\n");
  void* session = Session({m_library});
  struct Case {
    const char16_t* name;
    LONG answer;
  };
  // Names may come with or without the suffix. The session is shared by all the checks, so their
  // answers also depend on whether it has seen the latest sources.
  auto check = [&](std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
      SCOPED_TRACE(text::ToUtf8(c.name));
      EXPECT_EQ(c.answer, VmCheckMenuInheritance(session, m_library.c_str(), c.name, 1));
    }
  };
  // Something that is no menu, or does not exist, has no menu inheritance to be wrong about and so
  // counts as consistent; "inconsistent" is kept for menus whose chain is broken.
  check({{u"m_root", VM_MENU_CONSISTENT},
         {u"m_mid", VM_MENU_CONSISTENT},
         {u"m_leaf", VM_MENU_CONSISTENT},
         {u"m_mid.men", VM_MENU_CONSISTENT},
         {u"w_plain", VM_MENU_CONSISTENT},
         {u"w_plain.win", VM_MENU_CONSISTENT},
         {u"m_none", VM_MENU_CONSISTENT},
         {u"m_lost", VM_MENU_INCONSISTENT},
         {u"m_wrong", VM_MENU_INCONSISTENT},
         {u"m_cyc1", VM_MENU_INCONSISTENT},
         {u"m_odd", VM_MENU_INCONSISTENT}});

  // The root's File menu goes: the middle menu's item has nothing to inherit from, and the leaf's parent
  // still holds it.
  PutSource(m_library, u"m_root.srm",
            u"global type m_root from menu\r\nm_edit m_edit\r\nend type\r\ntype m_edit from menu within m_root\r\n"
            u"end type\r\n");
  // PutSource is not given the session, so the session has to be told to drop what it knows;
  // otherwise the checks could still answer from the old root.
  VmResetSession(session);
  // The two answers differ on purpose. m_mid inherits from a sound root and merely has an item too
  // many, which can be removed; m_leaf inherits from a menu that is itself not in order, so
  // nothing can be decided about its items yet.
  check({{u"m_root", VM_MENU_CONSISTENT}, {u"m_mid.men", VM_MENU_ORPHANED_ITEMS}, {u"m_leaf", VM_MENU_INCONSISTENT}});
  SetLastError(0);
  EXPECT_EQ(0, VmRemoveInheritedMenuItems(session, m_library.c_str(), u"m_leaf.men"));
  EXPECT_EQ(DWORD{ERROR_INVALID_DATA}, GetLastError()) << "the parent must be put right first";
  EXPECT_EQ(Bytes(leaf), Get(m_library, u"m_leaf.srm"));

  // No reset follows this call, so the queries and checks after it also show that the repair
  // updates the session by itself.
  EXPECT_EQ(1, VmRemoveOrphanedMenuItems(session, m_library.c_str(), u"m_mid.men"));
  EXPECT_EQ(text::ToUtf8(Joined(mid, true)), text::ToUtf8(SourceText(m_library, u"m_mid.srm")));
  EXPECT_EQ((std::vector<std::u16string>{u"m_mid", u"m_edit", u"m_help"}), TypeNames(Compiled(m_library, u"m_mid.men")));
  // The items are asked from the session as well as from the compiled entry just checked, and
  // m_file has to be missing from both.
  EXPECT_EQ((std::vector<std::u16string>{u"m_edit", u"m_help"}), SubObjects(session, ClassOf(session, m_library, u"m_mid")));
  // With the parent repaired, the leaf moves from inconsistent to orphaned: m_mid no longer
  // declares m_file, so the leaf's item has lost its ancestor in turn and can now be removed.
  check({{u"m_mid", VM_MENU_CONSISTENT}, {u"m_leaf", VM_MENU_ORPHANED_ITEMS}});

  EXPECT_EQ(1, VmRemoveInheritedMenuItems(session, m_library.c_str(), u"m_leaf"));
  // Both the item's line inside the global type and its separate type block are gone, leaving just
  // the empty menu.
  EXPECT_EQ(text::ToUtf8(u"global type m_leaf from m_mid\r\nend type\r\n"), text::ToUtf8(SourceText(m_library, u"m_leaf.srm")));
  check({{u"m_leaf", VM_MENU_CONSISTENT}});
  std::string before = Get(m_library, u"m_root.srm");
  // Having nothing to remove is success, and the source must keep its exact bytes instead of being
  // written again.
  EXPECT_EQ(1, VmRemoveInheritedMenuItems(session, m_library.c_str(), u"m_root")) << "nothing to remove";
  EXPECT_EQ(before, Get(m_library, u"m_root.srm"));
}

// A run spares reopening the libraries for each object but is no transaction around them all. The
// test slips another writer in between two deletions to show that the lock is released and that
// the run takes the foreign change into account.
TEST_F(EntryOperationsTest, ARunKeepsItsLibrariesOpenAndStillCommitsEachObjectAtOnce) {
  for (const char16_t* object : {u"w_one", u"w_two", u"w_three"})
    PutSource(m_library, std::u16string(object) + u".srw",
              u"global type " + std::u16string(object) + u" from window\r\nend type\r\n");
  void* session = Session({m_library});
  ASSERT_EQ(1, VmBeginEntryRun(session));
  ASSERT_EQ(1, VmBeginEntryRun(session)) << "runs nest";
  // Makes the session load the object's class before it is deleted, so the lookup after the
  // deletion has a known class to forget.
  ASSERT_NE(VM_NO_CLASS, ClassOf(session, m_library, u"w_one", VM_KIND_WINDOW));
  EXPECT_EQ(1, VmDeleteObject(session, m_library.c_str(), u"w_one", VM_KIND_WINDOW));
  // Each object is a transaction of its own: others see it at once, and may write before the run's next one.
  EXPECT_EQ((std::vector<std::u16string>{u"w_three.srw", u"w_three.win", u"w_two.srw", u"w_two.win"}),
            Names(m_library));
  // A separate handle stands in for another user of the library. Starting a batch on it would be
  // refused if the run were still holding its write lock.
  HLIBRARY other = ShrLibraryOpen(nullptr, m_library.c_str(), SHR_LIBRARY_READWRITE, 0);
  ASSERT_NE(nullptr, other);
  ASSERT_EQ(0, ShrLibraryBeginBatch(other)) << "the run holds no lock between two objects";
  // The new entry belongs to w_two, which the run deletes next. That deletion has to take it
  // along, so the list at the end would show w_two.bin if the run relied on an earlier view of the
  // library.
  EXPECT_TRUE(PutBytes(other, u"w_two.bin", "written between"));
  EXPECT_EQ(0, ShrLibraryEndBatch(other, TRUE));
  ShrLibraryClose(other);
  EXPECT_EQ(VM_NO_CLASS, ClassOf(session, m_library, u"w_one", VM_KIND_WINDOW)) << "the run's queries see it gone";
  // An object that cannot go is refused alone; the run goes on with the next.
  SetLastError(0);
  EXPECT_EQ(0, VmDeleteObject(session, m_library.c_str(), u"w_none", VM_KIND_WINDOW));
  EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
  EXPECT_EQ(0, VmDeleteObject(session, Path(u"none.qxl").c_str(), u"w_two", VM_KIND_WINDOW)) << "no library";
  EXPECT_EQ(1, VmDeleteObject(session, m_library.c_str(), u"w_two", VM_KIND_WINDOW)) << "with what others wrote";
  // Closes only the inner of the two runs; the outer one keeps going until the second call.
  VmEndEntryRun(session);
  EXPECT_NE(VM_NO_CLASS, ClassOf(session, m_library, u"w_three", VM_KIND_WINDOW)) << "after the inner end";
  VmEndEntryRun(session);
  VmEndEntryRun(session);  // one end too many changes nothing
  EXPECT_EQ((std::vector<std::u16string>{u"w_three.srw", u"w_three.win"}), Names(m_library));
  // Deletes again once both runs have ended, to show that the session works as usual without a
  // run.
  EXPECT_EQ(1, VmDeleteObject(session, m_library.c_str(), u"w_three", VM_KIND_WINDOW)) << "outside a run";
  EXPECT_TRUE(Names(m_library).empty());
  EXPECT_EQ(0, VmBeginEntryRun(nullptr));
}

TEST_F(EntryOperationsTest, ACallerWritesThroughTheRunsHandleAndTheRunsCompilesJoinItsBatch) {
  // Stored with Put and thus without compiling, so the library starts with the source alone and a
  // w_one.win appearing later can only come from the compile under test.
  Put(m_library, u"w_one.srw", Bytes(u"global type w_one from window\r\nend type\r\n"));
  void* session = Session({m_library});
  SetLastError(0);
  // Handles are lent only while a run is open; before that the request fails with an error of its
  // own and opens nothing.
  EXPECT_EQ(nullptr, VmEntryRunLibrary(session, m_library.c_str())) << "outside a run";
  EXPECT_EQ(DWORD{ERROR_INVALID_HANDLE}, GetLastError());
  ASSERT_EQ(1, VmBeginEntryRun(session));
  // The handle belongs to the run, so the test works through it but never closes it.
  HLIBRARY held = VmEntryRunLibrary(session, m_library.c_str());
  ASSERT_NE(nullptr, held);
  // The capitals name the same library, and the run must answer with the handle it already has. A
  // second handle on the file would be a second writer, and a batch on one would block the other.
  EXPECT_EQ(held, VmEntryRunLibrary(session, text::ToUpper(m_library).c_str())) << "one handle for the library";
  EXPECT_EQ(nullptr, VmEntryRunLibrary(session, Path(u"none.qxl").c_str()));
  EXPECT_EQ(nullptr, VmEntryRunLibrary(session, u""));

  // The compile writes into the caller's batch instead of waiting for it, and goes or stays with it.
  for (BOOL commit : {FALSE, TRUE}) {
    SCOPED_TRACE(commit);
    ASSERT_EQ(0, ShrLibraryBeginBatch(held));
    // The batch was begun on the run's own handle. A compile through another handle would wait for
    // that batch, which cannot end until the compile returns.
    EXPECT_EQ(1, VmCompileEntry(session, m_library.c_str(), u"w_one.srw", 1));
    EXPECT_EQ((std::vector<std::u16string>{u"w_one.srw"}), Names(m_library)) << "others see nothing before the end";
    ASSERT_EQ(0, ShrLibraryEndBatch(held, commit));
    std::vector<std::u16string> after{u"w_one.srw"};
    // The discarding pass comes first and must leave just the source; the committing pass then
    // adds the compiled entry. In the other order the entry would already be there when the
    // discarded compile is checked, and the check would show nothing.
    if (commit) after.push_back(u"w_one.win");
    EXPECT_EQ(after, Names(m_library));
  }
  VmEndEntryRun(session);
}

// An import compiles each entry once in each of its passes, in one run: a compile that makes the bytes the run
// wrote already leaves the entry as it is, time and all. A changed source, or a compile outside a run, writes.
TEST_F(EntryOperationsTest, ARunsCompileToTheBytesItWroteLeavesTheCompiledEntryAsItIs) {
  const std::u16string first = u"global type w_one from window\r\nend type\r\n";
  // One variable more than the first version, so the compiled bytes must differ and the new
  // declaration can be counted afterwards.
  const std::u16string second = u"global type w_one from window\r\nlong il_count\r\nend type\r\n";
  PutSource(m_library, u"w_one.srw", first);
  void* session = Session({m_library});
  // Entry times are whole seconds: only a compile in a later second can show whether it wrote.
  auto nextSecond = [] {
    // Polls until the clock's second changes: begun at 100.3 seconds, it returns shortly after
    // 101. A fixed short sleep could end within the same second, and a rewritten entry would then
    // look untouched.
    for (std::time_t now = std::time(nullptr); std::time(nullptr) == now;)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  };
  // Applied to the compiled entry, so it gives the time that entry was last written and not the
  // time of its source.
  auto compiledTime = [&] { return SourceTimeOf(m_library, u"w_one.win"); };
  ASSERT_EQ(1, VmBeginEntryRun(session));
  ASSERT_EQ(1, VmCompileEntry(session, m_library.c_str(), u"w_one.srw", 1));
  const LONG written = compiledTime();
  nextSecond();
  EXPECT_EQ(1, VmCompileEntry(session, m_library.c_str(), u"w_one.srw", 1));
  // The bytes are compared whichever call compiles, so regenerating, like compiling a second time,
  // must leave the entry's time alone.
  EXPECT_EQ(1, VmRegenerateEntry(session, m_library.c_str(), u"w_one.srw"));
  EXPECT_EQ(written, compiledTime()) << "the same bytes again";

  // The wait above has already moved the clock past the second of the first compile, so no further
  // wait is needed before expecting a later time here.
  Put(m_library, u"w_one.srw", Bytes(second));
  EXPECT_EQ(1, VmCompileEntry(session, m_library.c_str(), u"w_one.srw", 1));
  const LONG rewritten = compiledTime();
  EXPECT_LT(written, rewritten) << "the source changed";
  qxvm::CompiledEntry entry;
  const std::string bytes = Get(m_library, u"w_one.win");
  ASSERT_TRUE(qxvm::DecodeCompiledEntry(bytes.data(), bytes.size(), &entry));
  ASSERT_EQ(1u, entry.model.types.size());
  // The first version declared no variable, so the single property can only be il_count from the
  // second one.
  EXPECT_EQ(1u, entry.model.types[0].properties.size()) << "the new source's declarations";
  VmEndEntryRun(session);

  // Needed once more, because the compile after it must fall in a later second than the rewrite to
  // be told apart from it.
  nextSecond();
  // Source and result are the same as before; only the run is over. A compile outside a run does
  // not skip equal bytes, so the entry's time moves on.
  EXPECT_EQ(1, VmCompileEntry(session, m_library.c_str(), u"w_one.srw", 1));
  EXPECT_LT(rewritten, compiledTime()) << "outside a run";
}

// In a run the classes a copy compiles against are read once and kept; what each copy adds, and whatever
// else changes the libraries meanwhile, must still be seen by the next copy as a copy outside a run sees it.
TEST_F(EntryOperationsTest, CopiesInARunSeeWhatEarlierCopiesAndOtherWritersChanged) {
  const std::u16string shared = NewLibrary(u"shared.qxl"), elsewhere = NewLibrary(u"elsewhere.qxl");
  // Builds an object with nothing in it but its ancestor, since whether a copy compiles here is to
  // depend on inheritance alone.
  auto window = [](std::u16string_view object, std::u16string_view ancestor) {
    return u"global type " + std::u16string(object) + u" from " + std::u16string(ancestor) + u"\r\nend type\r\n";
  };
  // The copies follow a chain, w_grand from w_child from w_base. Two further objects wait for
  // other writers: w_late needs w_outside, which is only in the third library, and w_gone needs
  // w_base, which is taken away again before its copy.
  PutSource(m_library, u"w_base.srw", window(u"w_base", u"window"));
  PutSource(m_library, u"w_child.srw", window(u"w_child", u"w_base"));
  PutSource(m_library, u"w_grand.srw", window(u"w_grand", u"w_child"));
  PutSource(m_library, u"w_late.srw", window(u"w_late", u"w_outside"));
  PutSource(m_library, u"w_gone.srw", window(u"w_gone", u"w_base"));
  PutSource(elsewhere, u"w_outside.srw", window(u"w_outside", u"window"));
  // The origin is out of the session's reach: an ancestor is known only once it is in the destination.
  void* session = Session({shared});
  ASSERT_EQ(1, VmBeginEntryRun(session));
  SetLastError(0);
  // The failed attempt is worth more than its refusal: it makes the run look for w_base and not
  // find it, and that result must not be kept once w_base has been copied.
  EXPECT_EQ(0, VmCopyEntry(session, u"w_child.win", m_library.c_str(), shared.c_str()));
  EXPECT_EQ(DWORD{ERROR_INVALID_DATA}, GetLastError()) << "its ancestor is not copied yet";
  EXPECT_EQ(1, VmCopyEntry(session, u"w_base.win", m_library.c_str(), shared.c_str()));
  EXPECT_EQ(1, VmCopyEntry(session, u"w_child.win", m_library.c_str(), shared.c_str())) << "sees the copied base";
  EXPECT_EQ(1, VmCopyEntry(session, u"w_grand.srw", m_library.c_str(), shared.c_str())) << "and the copied child";

  // Another writer adds an ancestor, then takes one away: the run's next copies see both.
  SetLastError(0);
  // Fails first for the same reason, so that the run has already missed w_outside when another
  // writer brings it in.
  EXPECT_EQ(0, VmCopyEntry(session, u"w_late.win", m_library.c_str(), shared.c_str()));
  EXPECT_EQ(DWORD{ERROR_INVALID_DATA}, GetLastError());
  // Copies the entry directly between the libraries, with no session involved. The run gets no
  // notice of it and has to find the change in the library itself.
  ASSERT_EQ(0, ShrEntryCopy(nullptr, u"w_outside.srw", nullptr, elsewhere.c_str(), shared.c_str()));
  EXPECT_EQ(1, VmCopyEntry(session, u"w_late.win", m_library.c_str(), shared.c_str())) << "written by another";
  HLIBRARY other = ShrLibraryOpen(nullptr, shared.c_str(), SHR_LIBRARY_READWRITE, 0);
  ASSERT_NE(nullptr, other);
  for (const char16_t* name : {u"w_base.srw", u"w_base.win"})
    if (ShrEntryFind(other, name) == 0) {
      // Both the source and the compiled entry of the ancestor are removed, as either one left
      // behind could still describe w_base to the next copy.
      EXPECT_EQ(0, ShrEntryDelete(other, name)) << text::ToUtf8(name);
    }
  ShrLibraryClose(other);
  SetLastError(0);
  // The run compiled w_child against w_base earlier, so the class was known to it; using that kept
  // knowledge now would wrongly accept the copy.
  EXPECT_EQ(0, VmCopyEntry(session, u"w_gone.win", m_library.c_str(), shared.c_str()));
  EXPECT_EQ(DWORD{ERROR_INVALID_DATA}, GetLastError()) << "deleted by another";
  VmEndEntryRun(session);
  std::vector<std::u16string> copied;
  // Whatever entries w_outside has are left out, since they came from the other writer. In what
  // remains w_gone must not appear, while w_child and w_grand stay although their ancestor was
  // deleted after they were copied.
  for (const auto& name : Names(shared))
    if (name.find(u"w_outside") != 0) copied.push_back(name);
  EXPECT_EQ((std::vector<std::u16string>{u"w_child.srw", u"w_child.win", u"w_grand.srw", u"w_grand.win",
                                         u"w_late.srw", u"w_late.win"}),
            copied);
}

// A run's compiles go through the handle it writes with: what it stored and has not committed yet is its own.
TEST_F(EntryOperationsTest, ARunsCompileSeesWhatItsUncommittedGroupHolds) {
  // The library is empty at this point and stays so for everyone else: the sources below exist
  // only in the group that is open on the run's handle.
  void* session = Session({m_library});
  ASSERT_EQ(1, VmBeginEntryRun(session));
  HLIBRARY held = VmEntryRunLibrary(session, m_library.c_str());
  ASSERT_NE(nullptr, held);
  ASSERT_EQ(0, ShrLibraryBeginGroup(held));
  for (auto [name, source] : {std::pair{u"w_base.srw", u"global type w_base from window\r\nend type\r\n"},
                              std::pair{u"w_child.srw", u"global type w_child from w_base\r\nend type\r\n"}}) {
    const std::string bytes = Bytes(source);
    // The entry is opened, written and closed on the same handle, which has one current entry at a
    // time. It must be closed before the next one is opened and before the compile reads it.
    ASSERT_EQ(0, ShrEntryOpen(held, name, SHR_ENTRY_WRITE, nullptr));
    ASSERT_EQ(static_cast<int>(bytes.size()), ShrEntryWrite(held, bytes.data(), static_cast<DWORD>(bytes.size())));
    ASSERT_EQ(0, ShrEntryClose(held));
  }
  // The ancestor is present only as an uncommitted source, with no compiled entry. Reading through
  // a fresh handle would find neither it nor w_child itself.
  EXPECT_EQ(1, VmRegenerateEntry(session, m_library.c_str(), u"w_child.srw")) << "its ancestor is the run's";
  // Ending the group with FALSE discards both sources and with them the compiled entry made from
  // one of them, so the library has to come out empty.
  ASSERT_EQ(0, ShrLibraryEndGroup(held, FALSE));
  VmEndEntryRun(session);
  EXPECT_TRUE(Names(m_library).empty());
}

TEST_F(EntryOperationsTest, ARunLeftOpenEndsWithItsSessionsPool) {
  PutSource(m_library, u"w_one.srw", u"global type w_one from window\r\nend type\r\n");
  // The pool is created here, and the session opened by hand on it, so that the test can destroy
  // it while the run is still open.
  ShrPool* pool = ShrHeapCreate(0);
  LPCWSTR list[] = {m_library.c_str(), qxvm::kVmOwnLibrary};
  LONG error = -1;
  void* session = VmOpenSession(nullptr, 0, list, 2, pool, 0, nullptr, &error);
  ASSERT_NE(nullptr, session);
  ASSERT_EQ(1, VmBeginEntryRun(session));
  EXPECT_NE(VM_NO_CLASS, ClassOf(session, m_library, u"w_one", VM_KIND_WINDOW));
  // The pool's end closes the run's libraries; an end given the gone session's handle afterwards reads nothing.
  ShrHeapDestroy(pool);
  VmEndEntryRun(session);
  // Done without a session, through a newly opened library: it can succeed only if the abandoned
  // run left no lock behind.
  EXPECT_EQ(1, VmDeleteObject(nullptr, m_library.c_str(), u"w_one", VM_KIND_WINDOW));
  EXPECT_TRUE(Names(m_library).empty());
}

}  // namespace entrytest
