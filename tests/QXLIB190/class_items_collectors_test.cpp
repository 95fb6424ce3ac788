// class_items_collectors_test.cpp - what the categories of the sample's entries hold, as the target's
// virtual machine and the Gridlet engine answer for the sources: properties and variables by pass, events and
// functions with their scripts, structures and fields, nested controls, a Gridlet's objects and attributes,
// and the report of an object its library does not hold.
#include <algorithm>

#include "class_items_fixture.h"

namespace classitemstest {
namespace {

// Checks the class browser's category items against the sample's libraries, with the labels, URL
// parts and paste texts of the member leaves as the evidence. Most tests make the categories
// folder of an entry, walk by label to one category and flatten it with Members; LabelsOf,
// Browses, Find and Count then reduce that list to what is compared. Some tests first write an
// object of their own into a library, and one calls the script cutter directly. The last test
// depends on the order of its expansions, because the module remembers the object it reported
// last.
class CollectorsTest : public ClassItemsTest {
 protected:
  // The member leaves of a category of an entry, with the "browse" of the folder each hangs in.
  struct Member {
    std::u16string label;
    std::u16string browse;
    std::u16string scriptType;
    std::u16string paste;
  };
  // Goes two levels down: a category's children are folders, and each folder is expected to hold
  // one leaf. The browse letter comes from the folder's URL, while label, script type and paste
  // text come from the leaf. Only the expansion of the category itself is told through result; a
  // folder without its one leaf shows up as a test failure instead. The check is an EXPECT because
  // a fatal assertion cannot be used in a function that returns a value.
  std::vector<Member> Members(IUB_ProviderItem* category, HRESULT* result = nullptr) {
    std::vector<Member> members;
    for (auto& folder : Children(category, result)) {
      Items leaf = Children(folder.Get());
      EXPECT_EQ(1u, leaf.size());
      // The failure is already recorded above, so the folder is passed over before leaf[0] would
      // index an empty vector.
      if (leaf.empty()) continue;
      members.push_back({Property(leaf[0].Get(), u"Label"), UrlPartOf(folder.Get(), u"browse"),
                         UrlPartOf(leaf[0].Get(), u"ScriptType"), Property(leaf[0].Get(), u"Paste")});
    }
    return members;
  }
  // Walks from the entry to the category and then flattens it with the overload above. When the
  // path is not found, Walk has already recorded the failure, the list is empty and result keeps
  // what the caller put there.
  std::vector<Member> Members(std::u16string_view library, std::u16string_view object, std::u16string_view type,
                              std::u16string_view path, HRESULT* result = nullptr) {
    auto category = Walk(Categories(library, object, type).Get(), path);
    return category ? Members(category.Get(), result) : std::vector<Member>{};
  }
  // An empty browse keeps the labels of all members, otherwise only those of folders with that
  // very letter; the order of the folders is kept. This name hides the LabelsOf of the base class,
  // which takes items, so the tests that need that one write ClassItemsTest:: before it.
  static std::vector<std::u16string> LabelsOf(const std::vector<Member>& members, std::u16string_view browse = {}) {
    std::vector<std::u16string> labels;
    for (const auto& member : members)
      if (browse.empty() || member.browse == browse) labels.push_back(member.label);
    return labels;
  }
  // Shows the order of the passes by writing one letter for each run of equal ones: folders p, p,
  // i, i, v give "piv". A letter that comes back after another is written again, as in "pip", so
  // mixed passes do not look like ordered ones.
  static std::u16string Browses(const std::vector<Member>& members) {
    std::u16string letters;
    for (const auto& member : members)
      if (letters.empty() || letters.back() != member.browse[0]) letters += member.browse;
    return letters;
  }
  // Compares the whole label and gives the first match, or null. The pointer goes into the
  // caller's vector and is good only as long as that vector lives unchanged.
  static const Member* Find(const std::vector<Member>& members, std::u16string_view label) {
    auto found = std::find_if(members.begin(), members.end(), [&](const Member& m) { return m.label == label; });
    return found == members.end() ? nullptr : &*found;
  }
  // Counts whole-line matches, which lets a test ask for exactly one and so catch a member listed
  // twice as well as one left out.
  static int Count(const std::vector<std::u16string>& lines, std::u16string_view line) {
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
  }
};

using Lines = std::vector<std::u16string>;

// The properties are sampled with Count, since the window has more of them than are named here.
// Its instance and shared variables are compared as complete lists, which also fixes their order.
// The paste text is the label without its type: "long il_row" gives "il_row", and an array keeps
// its brackets.
TEST_F(CollectorsTest, AWindowsPropertiesThenItsInstanceAndSharedVariables) {
  auto members = Members(u"app.qxl", u"w_main", u"Window", u"Properties");
  EXPECT_EQ(u"piv", Browses(members));
  const Lines properties = LabelsOf(members, u"p");
  for (const char16_t* label : {u"string title", u"boolean resizable", u"integer width", u"windowobject control[]"})
    EXPECT_EQ(1, Count(properties, label)) << text::ToUtf8(label);
  // Controls are sub-objects named like their class, not properties.
  EXPECT_EQ(0, Count(properties, u"cb_ok cb_ok"));
  EXPECT_EQ((Lines{u"s_placement istr_placement", u"long il_row", u"string is_filter"}), LabelsOf(members, u"i"));
  EXPECT_EQ((Lines{u"long sl_open_windows"}), LabelsOf(members, u"v"));
  EXPECT_EQ(u"il_row", Find(members, u"long il_row")->paste);
  EXPECT_EQ(u"control[]", Find(members, u"windowobject control[]")->paste);
}

// Here the passes read "pg": a pass that finds no members makes no folder, so it leaves no letter
// between the properties and the globals.
TEST_F(CollectorsTest, AnApplicationAddsTheGlobalVariables) {
  auto members = Members(u"app.qxl", u"orvdemo", u"Application", u"Properties");
  EXPECT_EQ(u"pg", Browses(members)) << "no instance or shared variables in the sample's application";
  const Lines globals = LabelsOf(members, u"g");
  for (const char16_t* label : {u"string gs_user", u"long gl_sessions", u"transaction sqlca"})
    EXPECT_EQ(1, Count(globals, label)) << text::ToUtf8(label);
  EXPECT_EQ(1, Count(LabelsOf(members, u"p"), u"string appname"));
  EXPECT_EQ(u"gs_user", Find(members, u"string gs_user")->paste);

  // A structure has its fields as its one pass.
  EXPECT_EQ((Lines{u"long id", u"string customer", u"decimal total", u"date ordered"}),
            LabelsOf(Members(u"app.qxl", u"s_order", u"Structure", u"Properties")));
}

// The clause is spaced in two ways that the labels must match exactly: two blanks before "returns"
// when there is a type, one blank before "returns (none)". The paste text drops the clause and the
// blank before the parenthesis, and puts the arguments in comment marks.
TEST_F(CollectorsTest, FunctionsThenExternalFunctionsWithTheirReturnClauses) {
  auto members = Members(u"app.qxl", u"w_main", u"Window", u"Functions");
  EXPECT_EQ(u"fx", Browses(members));
  EXPECT_EQ((Lines{u"of_ticks ( )  returns ulong"}), LabelsOf(members, u"x"));
  // Find needs the complete label, so a wrong argument list or return clause shows as a null
  // pointer here; the ASSERT then ends the test before the pointer is used.
  const Member* status = Find(members, u"of_set_status ( readonly string as_text )  returns integer");
  ASSERT_NE(nullptr, status);
  EXPECT_EQ(u"1", status->scriptType) << "scripted in w_main";
  EXPECT_EQ(u"of_set_status( /*readonly string as_text */)", status->paste);
  const Member* remember = Find(members, u"of_remember ( ref s_placement astr_placement ) returns (none)");
  ASSERT_NE(nullptr, remember);
  EXPECT_EQ(u"of_remember( /*ref s_placement astr_placement */)", remember->paste);
  const Member* inherited = Find(members, u"classname ( )  returns string");
  ASSERT_NE(nullptr, inherited);
  EXPECT_EQ(u"<none>", inherited->scriptType);

  // A function object shows its own function only; a proxy's declared exceptions follow its prototype.
  EXPECT_EQ((Lines{u"f_total ( readonly s_order astr_orders[], ref long al_count )  returns decimal"}),
            LabelsOf(Members(u"app.qxl", u"f_total", u"Function", u"Functions")));
  // The exceptions come after "returns (none)", so the clause is not always the end of a label.
  EXPECT_EQ(1, Count(LabelsOf(Members(u"shared.qxl", u"x_service", u"Proxy", u"Functions")),
                     u"of_close_order ( long al_order ) returns (none) throws e_closed"));
}

TEST_F(CollectorsTest, EventsWithoutCreateAndDestroyAndWithoutAReturnClause) {
  auto members = Members(u"app.qxl", u"w_main", u"Window", u"Events");
  const Lines labels = LabelsOf(members, u"e");
  // LabelsOf kept only the folders with letter e, so equal sizes mean that no other pass added
  // members to the category.
  EXPECT_EQ(labels.size(), members.size());
  EXPECT_EQ(0, Count(labels, u"create ( )"));
  EXPECT_EQ(0, Count(labels, u"destroy ( )"));
  EXPECT_EQ(1, Count(labels, u"ue_status ( readonly string as_text )"));
  // An untyped function says "returns (none)" in its label, but an event must not; the loop looks
  // at all events of the window, the inherited ones too.
  for (const auto& label : labels)
    EXPECT_EQ(std::u16string::npos, label.find(u"returns (none)")) << text::ToUtf8(label);
  EXPECT_EQ(u"1", Find(members, u"open ( )")->scriptType);
  EXPECT_EQ(u"<none>", Find(members, u"close ( )")->scriptType);
}

TEST_F(CollectorsTest, AScriptOfAnEmptyBodyIsNoScriptAndListedClassesHideTheirDoubleUnderscoreFunctions) {
  // The object must be both in the library and in the target's machine before its categories are
  // expanded, hence the fatal check.
  ASSERT_TRUE(PutObject(u"app.qxl", u"w_scripts.srw",
                        SourceText({u"forward",
                                    u"global type w_scripts from window",
                                    u"end type",
                                    u"end forward",
                                    u"",
                                    u"global type w_scripts from window",
                                    u"event ue_empty ()",
                                    u"event ue_full ()",
                                    u"end type",
                                    u"global w_scripts w_scripts",
                                    u"",
                                    u"forward prototypes",
                                    u"public function integer of_plain ()",
                                    u"public function integer __of_internal ()",
                                    u"end prototypes",
                                    u"",
                                    u"public function integer of_plain ()",
                                    u"return 1",
                                    u"end function",
                                    u"",
                                    u"public function integer __of_internal ()",
                                    u"return 2",
                                    u"end function",
                                    u"",
                                    u"on w_scripts.ue_empty",
                                    u"end on",
                                    u"",
                                    u"on w_scripts.ue_full",
                                    u"of_plain()",
                                    u"end on"})));
  auto events = Members(u"app.qxl", u"w_scripts", u"Window", u"Events");
  ASSERT_NE(nullptr, Find(events, u"ue_empty ( )"));
  EXPECT_EQ(u"<none>", Find(events, u"ue_empty ( )")->scriptType);
  EXPECT_EQ(u"1", Find(events, u"ue_full ( )")->scriptType);
  // The category is read again as plain labels; of_plain must appear once, which shows that the
  // list was filled and that the absence of the other name means something.
  auto functions = LabelsOf(Members(u"app.qxl", u"w_scripts", u"Window", u"Functions"));
  EXPECT_EQ(1, Count(functions, u"of_plain ( )  returns integer"));
  EXPECT_EQ(0, Count(functions, u"__of_internal ( )  returns integer")) << "w_scripts is an entry of the list";
}

// Calls ExtractScriptBody itself, on texts that a sample object would hardly supply, such as a
// null script or lines ended by line feeds alone. The first line and the closing line go, along
// with the line break before the closing one.
TEST_F(CollectorsTest, AScriptsBodyIsWhatLiesBetweenItsFirstAndItsClosingLine) {
  InterfacePtr<IUB_ProviderItem> events;
  ASSERT_EQ(S_OK, CBR_CreateCategoryItem(
                      Services(), Str((EntryUrl(u"app.qxl", u"w_main", u"Window") + u"&browse=e").c_str()).Get(),
                      events.Out()));
  // The method is not reached through the provider interface, so the item is cast to its class;
  // this holds only as long as CBR_CreateCategoryItem makes a CBR_CategoryItem.
  auto* category = static_cast<CBR_CategoryItem*>(events.Get());
  struct Case {
    const char* name;
    const char16_t* script;
    std::u16string body;
  };
  // For "on w_main.open", "beep(1)", "end on" the body is "beep(1)" without a line break. A
  // semicolon also ends the first line, so "function integer f ();return 1" leaves "return 1". In
  // the last two rows nothing is cut from the end and only the first line goes: "x\ny" gives "y".
  const Case cases[] = {
      {"none", nullptr, u""},
      {"an empty variables block", u"type variables\r\nend variables\r\n", u""},
      {"an empty variables block, line feeds only", u"TYPE VARIABLES\nEnd Variables\n", u""},
      {"an event", u"on w_main.open\r\nbeep(1)\r\nend on\r\n", u"beep(1)"},
      {"an event of two lines", u"on w_main.open\r\na = 1\r\nb = 2\r\nend on\r\n", u"a = 1\r\nb = 2"},
      {"an empty event", u"on w_main.open\r\nend on\r\n", u""},
      {"a first line ended by a semicolon", u"function integer f ();return 1\r\nend function\r\n", u"return 1"},
      {"no blank", u"x\ny", u"y"},
      {"a blank too early to cut", u"ab c\nd", u"d"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A null script must still answer an empty string and not null, because the next lines read
    // the result and free it.
    LPWSTR body = category->ExtractScriptBody(c.script);
    ASSERT_NE(nullptr, body);
    EXPECT_EQ(c.body, std::u16string(body));
    // The body belongs to the caller and comes from the pool of the current target's context, so
    // it has to go back to that same pool, once the comparison is done with it.
    ShrHeapFree(TargetContext()->pool, body);
  }
}

// A structure hangs below a wrapper folder labelled "ControlItem", and its fields are members with
// the letter d. A field's label has the name first and the type in parentheses, unlike a
// variable's. Its paste text puts the structure's name in a comment where the variable's name
// belongs, followed by the dot and the field.
TEST_F(CollectorsTest, StructuresAndTheirFields) {
  auto folder = Categories(u"app.qxl", u"w_main", u"Window");
  auto structure = Walk(folder.Get(), u"Structures/ControlItem/s_placement");
  ASSERT_TRUE(structure);
  EXPECT_EQ(u"d", UrlPartOf(structure.Get(), u"browse"));
  auto members = Members(structure.Get());
  EXPECT_EQ((Lines{u"x (long)", u"y (long)", u"maximized (boolean)"}), LabelsOf(members, u"d"));
  // The index relies on the order checked just above; at() throws when there are fewer fields,
  // where [] would read past the end.
  EXPECT_EQ(u"/* s_placement */.maximized", members.at(2).paste);
  // A structure entry's one category: its fields as properties.
  EXPECT_EQ((Lines{u"Properties"}),
            ClassItemsTest::LabelsOf(Children(Categories(u"app.qxl", u"s_order", u"Structure").Get())));
  // An object without structures has none to list.
  HRESULT result = S_OK;
  // The Structures folder itself exists for the application; it is its expansion that fails with
  // E_FAIL. Since result starts as S_OK, the failure code can only come from this call.
  EXPECT_TRUE(
      Children(Walk(Categories(u"app.qxl", u"orvdemo", u"Application").Get(), u"Structures").Get(), &result).empty());
  EXPECT_EQ(E_FAIL, result);
}

// Expanding a control gives its own categories folder first and then one wrapper for each control
// it holds. The wrappers share one label, so the names have to be read one level further down.
TEST_F(CollectorsTest, ControlsAndTheControlsTheyHold) {
  auto folder = Categories(u"app.qxl", u"m_main", u"Menu");
  auto file = Walk(folder.Get(), u"Controls/ControlItem/m_file");
  ASSERT_TRUE(file);
  Items held = Children(file.Get());
  EXPECT_EQ((Lines{u"Browse Categories", u"ControlSubItem", u"ControlSubItem"}), ClassItemsTest::LabelsOf(held));
  EXPECT_EQ((Lines{u"Properties", u"Events"}), ClassItemsTest::LabelsOf(Children(held.at(0).Get())));
  Lines nested;
  // Starts at 1 to pass over "Browse Categories"; the first child of each wrapper carries the name
  // of the held control.
  for (size_t i = 1; i < held.size(); ++i) nested.push_back(Property(Children(held[i].Get()).at(0).Get(), u"Label"));
  EXPECT_EQ((Lines{u"m_open", u"m_exit"}), nested);
  auto open = Walk(file.Get(), u"ControlSubItem/m_open");
  EXPECT_EQ(1, Count(LabelsOf(Members(Walk(open.Get(), u"Browse Categories/Properties").Get())), u"string microhelp"));

  // A window's controls, each with the image of its class's kind.
  auto controls = Walk(Categories(u"app.qxl", u"w_main", u"Window").Get(), u"Controls");
  Lines names;
  for (auto& item : Children(controls.Get())) names.push_back(Property(Children(item.Get()).at(0).Get(), u"Label"));
  for (const char16_t* name : {u"cb_ok", u"cb_cancel", u"st_status"}) EXPECT_EQ(1, Count(names, name));
  // The wrappers are all called "ControlItem", so the walk tries one after the other until it
  // finds one that holds the name.
  auto ok = Walk(controls.Get(), u"ControlItem/cb_ok");
  auto status = Walk(controls.Get(), u"ControlItem/st_status");
  auto placement = Walk(Categories(u"app.qxl", u"w_main", u"Window").Get(), u"Structures/ControlItem/s_placement");
  // Positions 12 (command button), 10 (static text) and 7 (structure) of the class images.
  EXPECT_EQ(ImageOf(ok.Get()) - 12, ImageOf(status.Get()) - 10);
  // Taking its position from an image index leaves the start of the class images, which must be
  // the same for all three items. With a start of 20, cb_ok would answer 32, st_status 30 and
  // s_placement 27. The start itself is never needed, and an item without an image answers -1 and
  // breaks the equality.
  EXPECT_EQ(ImageOf(ok.Get()) - 12, ImageOf(placement.Get()) - 7);
}

// The objects of a Gridlet come as items of type GTItem, and the first child of each carries the
// name as its label and the kind in the "gttype" part of its URL.
TEST_F(CollectorsTest, AGridletsObjectsAndAttributes) {
  auto folder = Categories(u"shared.qxl", u"d_orders", u"Gridlet");
  EXPECT_EQ((Lines{u"units", u"color", u"processing"}), LabelsOf(Members(Walk(folder.Get(), u"Properties").Get())));
  Items objects = Children(Walk(folder.Get(), u"Controls").Get());
  Lines names, types;
  for (auto& object : objects) {
    EXPECT_EQ(u"GTItem", Property(object.Get(), u"Type"));
    auto category = Children(object.Get()).at(0);
    names.push_back(Property(category.Get(), u"Label"));
    types.push_back(UrlPartOf(category.Get(), u"gttype"));
  }
  // Names and types were filled in the same loop, so equal positions belong together: the fifth
  // object is t_title, a text.
  EXPECT_EQ((Lines{u"id", u"customer", u"total", u"ordered", u"t_title", u"l_rule", u"c_sum", u"b_print"}), names);
  EXPECT_EQ((Lines{u"column", u"column", u"column", u"column", u"text", u"line", u"compute", u"button"}), types);
  // An object's attributes, below its own categories.
  auto total = Walk(objects.at(2).Get(), u"total/Browse Categories/Properties");
  ASSERT_TRUE(total);
  EXPECT_EQ((Lines{u"name", u"type", u"dbname"}), LabelsOf(Members(total.Get())));
}

// The source has a column and a groupbox, and the groupbox must come out with the type and the
// image of the column. The entry is written to the library only, without the import into the
// target's machine that PutObject adds.
TEST_F(CollectorsTest, AGridletObjectOfAnotherTypeCountsAsAColumn) {
  std::u16string source =
      SourceText({u"gridlet(units=0)", u"column(name=id type=long)", u"groupbox(name=gb_frame text=\"Frame\")"});
  HLIBRARY library = ShrLibraryOpen(nullptr, Path(u"sample\\shared.qxl").c_str(), SHR_LIBRARY_READWRITE, 0);
  ASSERT_TRUE(library);
  ASSERT_EQ(0, ShrEntryOpen(library, u"d_frame.srd", SHR_ENTRY_WRITE, u""));
  // The length is given in bytes, two for each UTF-16 unit, and a result above zero counts as
  // written.
  ASSERT_LT(0, ShrEntryWrite(library, source.data(), static_cast<DWORD>(source.size() * sizeof(char16_t))));
  ASSERT_EQ(0, ShrEntryClose(library));
  ShrLibraryClose(library);
  Items objects = Children(Walk(Categories(u"shared.qxl", u"d_frame", u"Gridlet").Get(), u"Controls").Get());
  // Two objects, because the opening gridlet(...) line describes the Gridlet itself and is not
  // listed among them.
  ASSERT_EQ(2u, objects.size());
  auto frame = Children(objects[1].Get()).at(0);
  EXPECT_EQ(u"gb_frame", Property(frame.Get(), u"Label"));
  EXPECT_EQ(u"column", UrlPartOf(frame.Get(), u"gttype"));
  EXPECT_EQ(ImageOf(Children(objects[0].Get()).at(0).Get()), ImageOf(frame.Get()));
}

// The categories folder and the categories below it can be made for an object that does not exist;
// the failure comes only when a category is expanded.
TEST_F(CollectorsTest, AnObjectItsLibraryDoesNotHoldIsReportedOnceInARow) {
  // Names of this run only: the report remembers the last one for the module's life.
  static int run = 0;
  // Counting in a static gives new names when the test is repeated in one process: w_absent1 the
  // first time, w_absent2 the next. With a fixed name, the one remembered from the run before
  // could keep the first report back.
  ++run;
  const std::u16string missing = u"w_absent" + text::Format(u"%d", run), other = u"w_gone" + text::Format(u"%d", run);
  // Builds the complete output line, path included, because Count compares whole lines.
  auto report = [&](const std::u16string& name) {
    return u"Error: Failed to get " + name + u" from the file [" + Path(u"sample\\app.qxl") + u"].";
  };
  // Expands one category of a missing object, checks that nothing is listed and returns the code,
  // which differs: Properties answers S_OK even so, the other categories E_FAIL.
  auto expand = [&](const std::u16string& name, const char16_t* category) {
    HRESULT result = S_OK;
    auto item = Walk(Categories(u"app.qxl", name, u"Window").Get(), category);
    EXPECT_TRUE(Children(item.Get(), &result).empty());
    return result;
  };
  // Properties asks three times, the others once each: one line.
  EXPECT_EQ(S_OK, expand(missing, u"Properties"));
  for (const char16_t* category : {u"Events", u"Functions", u"Structures", u"Controls"})
    EXPECT_EQ(E_FAIL, expand(missing, category)) << text::ToUtf8(category);
  EXPECT_EQ(1, Count(OutputLines(), report(missing)));
  // The order matters: w_gone takes the place of w_absent as the last name reported, so asking for
  // w_absent again writes a second line. The output is then one line for w_gone and two for
  // w_absent.
  EXPECT_EQ(E_FAIL, expand(other, u"Events"));
  EXPECT_EQ(E_FAIL, expand(missing, u"Events"));
  const Lines lines = OutputLines();
  EXPECT_EQ(1, Count(lines, report(other)));
  EXPECT_EQ(2, Count(lines, report(missing))) << "another failure came between";
}

}  // namespace
}  // namespace classitemstest
