// The menu, frame window and application texts that the executable wizard generates are read whole, with
// the types, globals and scripts they declare.
#include "source_test_support.h"

namespace {

using qxvm::ParseSource;
using qxvm::ScriptKind;
using qxvm::SourceError;
using qxvm::SourceModel;
using qxvm::SourceParseOptions;

// The generated texts derive from these classes or declare variables of them without defining
// them, so the parser is handed their names up front. Names that occur only inside script
// statements or strings, such as w_qxstyle_logon, are not in the list.
SourceParseOptions FrameClasses() {
  return vmtest::KnownClasses({u"m_qxstyle_frame_ancestor", u"w_qxstyle_frame_ancestor", u"menu", u"application",
                               u"transaction", u"dynamicdescriptionarea", u"dynamicstagingarea", u"error",
                               u"message", u"window"});
}

// Lines joined with CR LF, each line ending in one.
std::u16string Lines(std::initializer_list<std::u16string_view> lines) {
  std::u16string text;
  // The inner append returns text itself, so both appends go to the same string. An empty view
  // still yields a bare CR LF, which is how WindowText gets its blank lines.
  for (auto line : lines) (text += line) += u"\r\n";
  return text;
}

// The fields are pasted into the source text unescaped, so open must carry its own quotes and
// object must hold none that would end a string early.
struct MenuItem {
  std::u16string menuName;
  std::u16string object;
  std::u16string open;  // the line that opens the object
  // Written before the comma in the item's tag: kind f with object w_emp gives "f,w_emp".
  char16_t kind;
};

// Builds the text in a fixed order: the forward block, the frame type with its scripts, m_objects
// with its scripts, then the items with theirs. The parsed model is compared in order, so moving a
// block here changes the lists the menu test expects.
std::u16string MenuText(const std::vector<MenuItem>& items, bool hideOpenForm) {
  std::u16string text = Lines({u"forward", u"global type m_qxstyle_frame from m_qxstyle_frame_ancestor", u"end type"});
  // The concatenated strings are temporaries seen through string views. They live until the end of
  // the full expression, so Lines may read them, but the views must not be kept beyond the call.
  for (const auto& item : items) text += Lines({u"type " + item.menuName + u" from menu within m_objects", u"end type"});
  text += Lines({u"end forward"});
  text += Lines({u"global type m_qxstyle_frame from m_qxstyle_frame_ancestor", u"end type",
                 u"global m_qxstyle_frame m_qxstyle_frame", u"on m_qxstyle_frame.create", u"m_qxstyle_frame = this",
                 u"call m_qxstyle_frame_ancestor::create", u"end on", u"on m_qxstyle_frame.destroy",
                 u"call m_qxstyle_frame_ancestor::destroy", u"end on"});
  text += Lines({u"type m_objects from m_qxstyle_frame_ancestor`m_objects within m_qxstyle_frame"});
  // Type and name are the same word, so m_form1 becomes a property "m_form1 m_form1" of m_objects.
  // With no items the type body stays empty.
  for (const auto& item : items) text += Lines({item.menuName + u" " + item.menuName});
  text += Lines({u"end type", u"on m_objects.create", u"call m_qxstyle_frame_ancestor`m_objects::create"});
  // These lines fall inside the m_objects.create script, so they add no type, property or script.
  // That is why the test expects the same model with and without them.
  if (hideOpenForm)
    text += Lines({u"m_file.m_openform.visible=false", u"m_file.m_openform.enabled=false",
                   u"m_file.m_openform.ToolBarItemName=\"\""});
  // Each item is created and then stored one past the array's current upper bound, so the menu's
  // entries follow the order of the vector.
  for (const auto& item : items)
    text += Lines({u"this." + item.menuName + u" = create " + item.menuName,
                   u"this.Item[UpperBound(this.item)+1] = " + item.menuName});
  text += Lines({u"end on", u"on m_objects.destroy"});
  for (const auto& item : items) text += Lines({u"destroy(this." + item.menuName + u")"});
  text += Lines({u"end on"});
  for (const auto& item : items) {
    // The clicked script names no owner and belongs to the type just closed above it, while create
    // is written with its owner. Both must be read as the item's own, as in m_form1.clicked and
    // m_form1.create.
    text += Lines({u"type " + item.menuName + u" from menu within m_objects", u"end type", u"on clicked",
                   u"window w_Local", u"window w_Frame", u"w_Frame = ParentWindow.ParentWindow()",
                   u"if ( IsValid( w_Frame ) = FALSE ) then w_Frame = ParentWindow", u"SetPointer( HourGlass! )",
                   item.open, u"end on", u"on " + item.menuName + u".create", u"this.Text=\"" + item.object + u"\"",
                   u"this.MicroHelp=\"\"", u"this.tag=\"" + std::u16string(1, item.kind) + u"," + item.object + u"\"",
                   u"this.ToolBarItemName=\"\"", u"this.ToolBarItemText=\"" + item.object + u"\"", u"end on"});
  }
  return text;
}

// The title goes between quotes as it stands, so the caller must already have escaped quotes
// inside it: Sales ~"2026~" gives the line string Title="Sales ~"2026~"".
std::u16string WindowText(std::u16string_view escapedTitle) {
  // The window type appears twice, once in the forward block and once in full, and the model must
  // still hold a single type.
  return Lines({u"forward", u"global type w_qxstyle_frame from w_qxstyle_frame_ancestor", u"end type",
                u"end forward", u"", u"global type w_qxstyle_frame from w_qxstyle_frame_ancestor",
                u"string Title=\"" + std::u16string(escapedTitle) + u"\"", u"string MenuName=\"m_qxstyle_frame\"",
                u"end type", u"global w_qxstyle_frame w_qxstyle_frame", u"", u"on w_qxstyle_frame.create",
                u"call w_qxstyle_frame_ancestor::create", u"if IsValid(this.MenuID) then destroy(this.MenuID)",
                u"if this.MenuName = \"m_qxstyle_frame\" then this.MenuID = create m_qxstyle_frame",
                u"ib_hideforms=true", u"ib_hidereports=true", u"ib_hidepipelines=true", u"end on", u"",
                u"on w_qxstyle_frame.destroy", u"call w_qxstyle_frame_ancestor::destroy",
                u"if IsValid(MenuID) then destroy(MenuID)", u"end on", u""});
}

std::u16string ApplicationText() {
  // Globals come from three places: five in the forward block, two in the variables block, and the
  // application object itself after its type. The nativepdfappname value puts the escapes ~", ~~
  // and ~' into one string, which must not end at the escaped quotes.
  std::u16string text = Lines(
      {u"forward", u"global transaction sqlca", u"global dynamicdescriptionarea sqlda",
       u"global dynamicstagingarea sqlsa", u"global error error", u"global message message", u"end forward",
       u"global variables", u"string ExeName", u"string IniName", u"end variables",
       u"global type default from application", u"long richtextedittype = 2", u"long richtexteditversion = 3",
       u"boolean nativepdfvalid = true", u"boolean nativepdfincludecustomfont = false",
       u"string nativepdfappname = \"Say ~\"hi~\" ~~ it~'s\"", u"end type", u"global default default", u"on open;",
       u"window w_local", u"ToolBarText=True", u"ExeName=\"demo.exe\"", u"IniName=\"demo.ini\"",
       u"if not fileexists(IniName) then",
       u"    MessageBox(\"Initialization Error\", \"Application .ini file ~\"\" + IniName + \"~\" not found.\")",
       u"    return", u"end if", u""});
  // Each key makes one assignment, for example
  // sqlca.DBMS=ProfileString(IniName,"database","DBMS",""). The key is a plain pointer, so one
  // operand must be a std::u16string before + can join them.
  for (auto key : {u"DBMS", u"Database", u"UserId", u"DBPass", u"LogID", u"LogPass", u"ServerName", u"Lock"})
    text += Lines({u"sqlca." + std::u16string(key) + u"=ProfileString(IniName,\"database\",\"" + key + u"\",\"\")"});
  // Literals with no comma between them form one source line, so the AutoCommit expression, the
  // logon condition and the error message each reach the parser unbroken. A stray comma there
  // would split the statement.
  text += Lines(
      {u"sqlca.AutoCommit=(ProfileInt(IniName,\"database\",\"AutoCommit\",0)=1 OR "
       u"ProfileString(IniName,\"database\",\"AutoCommit\",\"\")=\"TRUE\")",
       u"sqlca.DBParm=ProfileString(IniName,\"database\",\"DBParm\",\"\")",
       u"if Pos(Upper(sqlca.DBMS),\"ODB\") = 0 and (sqlca.LogID = \"\" or sqlca.LogPass = \"\") then "
       u"Open(w_qxstyle_logon)",
       u"connect;", u"if sqlca.sqlcode = 0 then", u"OpenWithParm(w_local,ExeName,\"w_qxstyle_frame\")", u"else",
       u"MessageBox(\"Database Error\",\"Database connect failed. Application cannot be run. ~r~n~r~nError:  \" + "
       u"string(sqlca.sqldbcode) + \"~r~n\" + sqlca.sqlerrtext)",
       u"end if", u"end on", u"on default.create", u"message = create message",
       u"sqlda = create dynamicdescriptionarea", u"sqlsa = create dynamicstagingarea", u"error = create error",
       u"sqlca = create transaction", u"end on", u"on default.destroy", u"destroy(sqlca)", u"destroy(sqlda)",
       u"destroy(sqlsa)", u"destroy(error)", u"destroy(message)", u"end on"});
  return text;
}

SourceModel ParsedFrame(const std::u16string& text) {
  SourceModel model;
  SourceError error;
  // EXPECT is used because a fatal ASSERT cannot stand in a function that returns a value. A
  // failed parse is reported with its line, and the caller carries on with whatever the model
  // holds.
  EXPECT_TRUE(ParseSource(text, FrameClasses(), &model, &error))
      << "line " << error.line << ": " << text::ToUtf8(error.message);
  return model;
}

std::vector<std::u16string> ScriptNames(const SourceModel& model) {
  std::vector<std::u16string> names;
  // The model's order is kept, so comparing these names also checks the sequence of the scripts.
  for (const auto& script : model.scripts) names.push_back(script.owner + u"." + script.name);
  return names;
}

TEST(GeneratedSources, MenuDeclaresOneItemPerObjectWithItsScripts) {
  const std::vector<MenuItem> items = {
      {u"m_form1", u"w_emp", u"OpenSheet(w_Local,\"w_emp\", w_Frame, 4, Layered!)", u'f'},
      {u"m_form2", u"w_dept", u"OpenSheet(w_Local,\"w_dept\", w_Frame, 4, Layered!)", u'f'},
      {u"m_pipeline1", u"p_copy", u"f_openpipeline(\"p_copy\")", u'p'},
      {u"m_report1", u"d_sales",
       u"OpenSheetWithParm(w_Local,\"d_sales\",\"w_qxstyle_report\",w_Frame, 4, Layered!)", u'r'}};
  for (bool hide : {false, true}) {
    SCOPED_TRACE(hide);
    SourceModel model = ParsedFrame(MenuText(items, hide));
    std::vector<std::u16string> types;
    // Written as name<ancestor>parent. A type that lies within no other ends at the bracket, as
    // the frame does.
    for (const auto& type : model.types) types.push_back(type.name + u"<" + type.ancestor + u">" + type.parent);
    EXPECT_EQ((std::vector<std::u16string>{
                  u"m_qxstyle_frame<m_qxstyle_frame_ancestor>", u"m_form1<menu>m_objects", u"m_form2<menu>m_objects",
                  u"m_pipeline1<menu>m_objects", u"m_report1<menu>m_objects",
                  u"m_objects<m_qxstyle_frame_ancestor`m_objects>m_qxstyle_frame"}),
              types);
    // Index 5 is m_objects, which follows the frame type and the four items named in the forward
    // block. Its properties keep the order of the items, so index 2 is the pipeline.
    ASSERT_EQ(4u, model.types[5].properties.size());
    EXPECT_EQ(u"m_pipeline1", model.types[5].properties[2].type);
    EXPECT_EQ((std::vector<std::u16string>{u"m_qxstyle_frame.create", u"m_qxstyle_frame.destroy",
                                           u"m_objects.create", u"m_objects.destroy", u"m_form1.clicked",
                                           u"m_form1.create", u"m_form2.clicked", u"m_form2.create",
                                           u"m_pipeline1.clicked", u"m_pipeline1.create", u"m_report1.clicked",
                                           u"m_report1.create"}),
              ScriptNames(model));
  }
  // Only hidden items: a menu without item entries.
  SourceModel empty = ParsedFrame(MenuText({}, false));
  // The frame type and m_objects remain when there are no items.
  ASSERT_EQ(2u, empty.types.size());
  EXPECT_EQ(u"m_objects", empty.types[1].name);
  EXPECT_TRUE(empty.types[1].properties.empty());
}

TEST(GeneratedSources, FrameWindowAndApplicationAreRead) {
  SourceModel window = ParsedFrame(WindowText(u"Sales ~\"2026~\""));
  ASSERT_EQ(1u, window.types.size());
  // The value is kept as source text, with the outer quotes and the tilde escapes still in it.
  // Title is the first line of the type body, hence index 0.
  EXPECT_EQ(u"\"Sales ~\"2026~\"\"", window.types[0].properties[0].value);
  EXPECT_EQ(u"w_qxstyle_frame", window.variables[0].type);
  EXPECT_EQ((std::vector<std::u16string>{u"w_qxstyle_frame.create", u"w_qxstyle_frame.destroy"}),
            ScriptNames(window));

  SourceModel application = ParsedFrame(ApplicationText());
  ASSERT_EQ(1u, application.types.size());
  EXPECT_EQ(u"application", application.types[0].ancestor);
  EXPECT_EQ(5u, application.types[0].properties.size());
  std::vector<std::u16string> globals;
  for (const auto& variable : application.variables) globals.push_back(variable.type + u" " + variable.name);
  // The order is that of the text: forward block, variables block, then the application object.
  EXPECT_EQ((std::vector<std::u16string>{u"transaction sqlca", u"dynamicdescriptionarea sqlda",
                                         u"dynamicstagingarea sqlsa", u"error error", u"message message",
                                         u"string ExeName", u"string IniName", u"default default"}),
            globals);
  EXPECT_EQ((std::vector<std::u16string>{u"default.open", u"default.create", u"default.destroy"}),
            ScriptNames(application));
  // Index 0 is the open script, which the text opens with "on open;" and no owner, ahead of create
  // and destroy.
  EXPECT_EQ(ScriptKind::Event, application.scripts[0].kind);
}

}  // namespace
