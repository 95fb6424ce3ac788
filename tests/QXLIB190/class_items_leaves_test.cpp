// class_items_leaves_test.cpp - the member leaves of the class browser as the collectors and the library
// provider make them: image by member kind and script, the text a script takes for each kind of label, and
// the commands they post to the painter.
#include "class_items_fixture.h"
#include "framework/browser/action_interface.h"

namespace classitemstest {
namespace {

// Makes single member leaves directly from a label, a kind letter and further URL parts, and
// checks what a leaf answers for them: image, paste text and commands. The kind is handed to the
// constructor and is not part of the URL, while the label and the script type are; the last test
// shows what this means for a leaf made again from its URL. The tests for images and commands also
// depend on state outside the leaf, namely the shared image list and the painter window.
class MemberLeavesTest : public ClassItemsTest {
 protected:
  // A leaf as the "Properties" folders hang it: its URL's "text" is the label.
  InterfacePtr<IUB_ProviderItem> Leaf(const std::u16string& label, const char16_t* kind,
                                      const std::u16string& extra = u"") {
    std::u16string url = EntryUrl(u"app.qxl", u"w_main", u"Window") + extra + u"&text=" + label;
    // A null kind is passed on as null, which is not the same as the empty kind that some cases
    // use.
    auto* leaf = new CBR_TextItem(Services(), Str(url.c_str()).Get(), kind ? Str(kind).Get() : nullptr);
    return InterfacePtr<IUB_ProviderItem>::Adopt(leaf);
  }
};

TEST_F(MemberLeavesTest, TheImageFollowsTheMemberKindAndAScriptOfItsOwn) {
  // A folder keeps the images every item shares in place.
  auto folder = Categories(u"app.qxl", u"w_main", u"Window");
  // Read after the folder is made and before the first leaf, so that the difference is the member
  // images alone.
  const int before = ImageCount();
  auto anchor = Leaf(u"x", u"p");
  // The first leaf adds the ten member images; the others find them there.
  ASSERT_EQ(before + 10, ImageCount());
  // The anchor is a property, whose image is at position 5, so this gives the index of position 0.
  // With an anchor at 45 the base is 40, and an event with a script must answer 41.
  const LONG base = ImageOf(anchor.Get()) - 5;
  struct Case {
    const char* name;
    const char16_t* kind;
    const char16_t* scriptType;
    LONG image;
  };
  // A script type of "1" changes the image of events (4 to 1) and functions (3 to 0); "0" counts
  // as no script. The kind letter is taken in either case. The unknown kind stays at the default 2
  // even with "1".
  const Case cases[] = {
      {"event", u"e", nullptr, 4},
      {"event with a script", u"e", u"1", 1},
      {"event, other script type", u"e", u"0", 4},
      {"function", u"f", nullptr, 3},
      {"function with a script, upper case", u"F", u"1", 0},
      {"external function", u"x", u"1", 9},
      {"structure", u"s", nullptr, 2},
      {"property", u"P", nullptr, 5},
      {"global variable", u"g", nullptr, 8},
      {"instance variable", u"i", nullptr, 6},
      {"shared variable", u"v", nullptr, 7},
      {"structure field", u"d", nullptr, 2},
      {"no kind", u"", nullptr, 2},
      {"unknown kind", u"q", u"1", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto leaf = Leaf(u"member", c.kind, c.scriptType ? u"&ScriptType=" + std::u16string(c.scriptType) : u"");
    EXPECT_EQ(base + c.image, ImageOf(leaf.Get()));
    // A leaf has no separate image for the expanded state, so the property cannot be read and
    // ImageOf gives -1.
    EXPECT_EQ(-1, ImageOf(leaf.Get(), u"ExpandedImageIndex"));
    EXPECT_EQ(u"member", Property(leaf.Get(), u"Label"));
    EXPECT_EQ(u"TextItem", Property(leaf.Get(), u"Type"));
  }
  // The leaves of the loop must have found the ten images and added none.
  EXPECT_EQ(before + 10, ImageCount());
}

// The kind decides how the label is turned into text: variables lose their type, functions and
// events lose the return clause and get their arguments commented out, and a field is put behind
// its structure's name. Structures and leaves without a kind paste the label as it is.
TEST_F(MemberLeavesTest, PasteTextsByKindOfLabel) {
  struct Case {
    const char* name;
    const char16_t* kind;
    std::u16string label;
    std::u16string paste;
    std::u16string extra = u"";
  };
  const std::u16string longName(300, u'n');
  // Each argument has its own comment marks, and the last keeps the blank before the parenthesis.
  // Two rows guard the search for the clause: "returnsize" begins with "returns" but is an
  // argument, and "nonempty" begins with "none" but is a type.
  const Case cases[] = {
      {"variable", u"i", u"integer li_count", u"li_count"},
      {"array variable", u"p", u"string is_buttons[]", u"is_buttons[]"},
      {"variable without a blank", u"g", u"li_count", u"li_count"},
      {"typed function", u"f", u"wf_total ( integer a, string b )  returns long",
       u"wf_total( /*integer a*/, /*string b */)"},
      {"untyped function", u"f", u"of_remember ( ref s_placement a ) returns (none)",
       u"of_remember( /*ref s_placement a */)"},
      {"event without a return clause", u"e", u"ue_refresh ( long al_row )", u"ue_refresh( /*long al_row */)"},
      {"scripted event", u"e", u"open ( )", u"open( )", u"&ScriptType=1"},
      {"external function", u"x", u"of_ticks ( )  returns ulong", u"of_ticks( )"},
      {"an argument named like the clause", u"f", u"wf_size ( long returnsize )  returns long",
       u"wf_size( /*long returnsize */)"},
      {"a type holding none", u"f", u"wf_kind ( )  returns nonempty", u"wf_kind( )"},
      {"untyped, with exceptions", u"f", u"of_close ( long a ) returns (none) throws e_closed",
       u"of_close( /*long a */)"},
      {"structure field", u"d", u"amount (decimal)", u"/* s_order */.amount", u"&subitem=s_order"},
      {"field of a structure with a long name", u"d", u"x (long)", (u"/* " + longName + u" */.x").substr(0, 249),
       u"&subitem=" + longName},
      {"structure", u"s", u"s_placement", u"s_placement"},
      {"no kind", u"", u"integer li_count", u"integer li_count"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto leaf = Leaf(c.label, c.kind, c.extra);
    EXPECT_EQ(c.paste, Property(leaf.Get(), u"Paste"));
    EXPECT_EQ(c.label, Property(leaf.Get(), u"Label"));
  }
}

TEST_F(MemberLeavesTest, AVeryLongPrototypeIsCutNotOverrun) {
  // The part before the long name, "wf_long ( string ", has 17 characters, which leaves 232 of the
  // 400. The closing parenthesis lies beyond the cut, so the expected text has no closing comment
  // mark.
  std::u16string label = u"wf_long ( string " + std::u16string(400, u'a') + u" )  returns long";
  auto leaf = Leaf(label, u"f");
  std::u16string paste = Property(leaf.Get(), u"Paste");
  // The prototype is kept in 249 characters; the argument's comment marks come on top.
  EXPECT_EQ(u"wf_long( /*string " + std::u16string(249 - 17, u'a'), paste);
}

TEST_F(MemberLeavesTest, EventsAndFunctionsPostEditAndPropertiesToThePainter) {
  fakes::PainterRegistration painter(Services());
  const providerstest::MenuLine edit{u"&Edit", 1630}, properties{u"P&roperties...", 20114};
  struct Case {
    const char* name;
    const char16_t* kind;
    std::vector<providerstest::MenuLine> commands;
  };
  // External functions offer the properties but no Edit. A leaf without commands answers E_FAIL
  // and not an empty list with S_OK.
  const Case cases[] = {
      {"event", u"e", {edit, properties}},
      {"function", u"F", {edit, properties}},
      {"external function", u"x", {properties}},
      {"property", u"p", {}},
      {"structure field", u"d", {}},
      {"no kind", u"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto leaf = Leaf(u"member", c.kind);
    HRESULT result = S_OK;
    EXPECT_EQ(c.commands, Commands(leaf.Get(), &result));
    EXPECT_EQ(c.commands.empty() ? E_FAIL : S_OK, result);
  }
  // Each command reaches the painter window as its number.
  fakes::ResetPainterFakes();
  auto leaf = Leaf(u"member", u"e");
  InterfacePtr<IEnumObjects> actions;
  ASSERT_EQ(S_OK, leaf->GetCommands(actions.Out()));
  // Runs the commands in the order in which the menu lists them, until the enumerator has no more.
  for (InterfacePtr<IUnknown> action; actions->Next(1, action.Out(), nullptr) == S_OK;) {
    InterfacePtr<IQX_Action> command;
    ASSERT_EQ(S_OK, action->QueryInterface(IID_IQX_Action, reinterpret_cast<void**>(command.Out())));
    EXPECT_EQ(S_OK, command->Execute());
  }
  // Executing only posts the commands, so the messages have to be pumped before the painter's list
  // is read.
  painter.Pump();
  EXPECT_EQ((std::vector<WPARAM>{1630, 20114}), fakes::Painter().commands);
}

TEST_F(MemberLeavesTest, ALeafMadeAgainFromItsUrlHasNoKind) {
  auto made = Leaf(u"ue_refresh ( long al_row )", u"e", u"&ScriptType=1");
  // The URL still says ScriptType=1, but without a kind that has no effect on the image.
  auto remade = Remade(made.Get());
  ASSERT_TRUE(remade);
  EXPECT_EQ(u"TextItem", Property(remade.Get(), u"Type"));
  EXPECT_EQ(Property(made.Get(), u"Label"), Property(remade.Get(), u"Label"));
  // No kind: the default image, the label as it is, no commands.
  EXPECT_EQ(ImageOf(made.Get()) - 1 + 2, ImageOf(remade.Get()));
  EXPECT_EQ(u"ue_refresh ( long al_row )", Property(remade.Get(), u"Paste"));
  HRESULT result = S_OK;
  EXPECT_TRUE(Commands(remade.Get(), &result).empty());
  EXPECT_EQ(E_FAIL, result);
  // A leaf says that it has children, yet expanding it fails; both answers are held fast here.
  LONG children = 0;
  EXPECT_EQ(S_OK, remade->HasChildren(&children));
  EXPECT_EQ(1, children);
  // The lambda turns the code that Children gives through its pointer into a value to compare; it
  // starts as S_OK, so E_FAIL must come from the call.
  EXPECT_EQ(E_FAIL, [&] {
    HRESULT answer = S_OK;
    Children(remade.Get(), &answer);
    return answer;
  }());
}

}  // namespace
}  // namespace classitemstest
