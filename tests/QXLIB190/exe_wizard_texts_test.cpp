// The texts the executable wizard generates: menu, frame window and application, line for line, with what
// a person typed kept inside its string literals.
#include <gtest/gtest.h>
#include <qxsys190.h>

#include <string>
#include <vector>

#include "entrydialogs/exewizard/exe_wizard.h"

namespace {

using qxlib::exe::GeneratedItem;

// Ends every line with CR LF, the last one included, so results can be appended to one another
// without a separator. An empty entry gives a blank line, and an empty list gives an empty string.
std::u16string Lines(std::initializer_list<std::u16string_view> lines) {
  std::u16string value;
  for (auto line : lines) (value += line) += u"\r\n";
  return value;
}

// Comparing as UTF-8 makes a failed expectation print as readable text.
std::string GeneratedUtf8(const std::u16string& value) { return text::ToUtf8(value); }

// Covers the three kinds, with two forms so that numbering within a kind shows. The entries mix
// quotes, a tilde, a line break, outer spaces and empty fields, and the expected menu below shows
// what becomes of them.
const std::vector<GeneratedItem> kItems = {
    {u"w_emp", kExeItemForm, u"Employees", u"Emp \"Q\"", u"", u""},
    {u"w_dept", kExeItemForm, u"two\r\nlines", u"", u"", u""},
    {u"d_sales", kExeItemReport, u"", u"  Sales  ", u"say \"hi\"", u"Save!"},
    {u"p_copy", kExeItemPipeline, u"copies ~ data", u"", u"", u""},
};

// Builds the type, clicked handler and create handler of one menu item. The arguments go between
// the quotes as they are, so callers must pass label, help and button already escaped, for example
// Emp ~"Q~".
std::u16string ItemScript(std::u16string_view menu, std::u16string_view open, std::u16string_view label,
                          std::u16string_view help, std::u16string_view tag, std::u16string_view picture,
                          std::u16string_view button) {
  return Lines({u"type " + std::u16string(menu) + u" from menu within m_objects", u"end type", u"on clicked",
                u"window w_Local", u"window w_Frame", u"w_Frame = ParentWindow.ParentWindow()",
                u"if ( IsValid( w_Frame ) = FALSE ) then w_Frame = ParentWindow", u"SetPointer( HourGlass! )", open,
                u"end on", u"on " + std::u16string(menu) + u".create", u"this.Text=\"" + std::u16string(label) + u"\"",
                u"this.MicroHelp=\"" + std::u16string(help) + u"\"", u"this.tag=\"" + std::u16string(tag) + u"\"",
                u"this.ToolBarItemName=\"" + std::u16string(picture) + u"\"",
                u"this.ToolBarItemText=\"" + std::u16string(button) + u"\"", u"end on"});
}

// An item turns up in five places, always in the order of kItems: the forward block, the members
// of m_objects, its create handler, its destroy handler and finally its own script. The flag adds
// three lines and changes nothing else.
std::u16string ExpectedMenu(bool hideOpenForm) {
  std::u16string value = Lines({u"forward", u"global type m_qxstyle_frame from m_qxstyle_frame_ancestor", u"end type"});
  for (auto menu : {u"m_form1", u"m_form2", u"m_report1", u"m_pipeline1"})
    value += Lines({u"type " + std::u16string(menu) + u" from menu within m_objects", u"end type"});
  value += Lines({u"end forward", u"global type m_qxstyle_frame from m_qxstyle_frame_ancestor", u"end type",
                  u"global m_qxstyle_frame m_qxstyle_frame", u"on m_qxstyle_frame.create", u"m_qxstyle_frame = this",
                  u"call m_qxstyle_frame_ancestor::create", u"end on", u"on m_qxstyle_frame.destroy",
                  u"call m_qxstyle_frame_ancestor::destroy", u"end on",
                  u"type m_objects from m_qxstyle_frame_ancestor`m_objects within m_qxstyle_frame", u"m_form1 m_form1",
                  u"m_form2 m_form2", u"m_report1 m_report1", u"m_pipeline1 m_pipeline1", u"end type",
                  u"on m_objects.create", u"call m_qxstyle_frame_ancestor`m_objects::create"});
  // These lines come after the ancestor's create call and before the first generated item is
  // created.
  if (hideOpenForm)
    value += Lines({u"m_file.m_openform.visible=false", u"m_file.m_openform.enabled=false",
                    u"m_file.m_openform.ToolBarItemName=\"\""});
  // Writing to UpperBound + 1 appends to the item array, so the generated items follow whatever
  // the array already holds.
  for (auto menu : {u"m_form1", u"m_form2", u"m_report1", u"m_pipeline1"})
    value += Lines({u"this." + std::u16string(menu) + u" = create " + menu,
                    u"this.Item[UpperBound(this.item)+1] = " + std::u16string(menu)});
  value += Lines({u"end on", u"on m_objects.destroy", u"destroy(this.m_form1)", u"destroy(this.m_form2)",
                  u"destroy(this.m_report1)", u"destroy(this.m_pipeline1)", u"end on"});
  // A form opens as a sheet by its own name. The typed label Emp "Q" is escaped in both the menu
  // text and the toolbar text, and the tag is the kind's letter, a comma and the object name.
  value += ItemScript(u"m_form1", u"OpenSheet(w_Local,\"w_emp\", w_Frame, 4, Layered!)", u"Emp ~\"Q~\"", u"Employees",
                      u"f,w_emp", u"", u"Emp ~\"Q~\"");
  // A comment with a line break is no microhelp.
  value += ItemScript(u"m_form2", u"OpenSheet(w_Local,\"w_dept\", w_Frame, 4, Layered!)", u"w_dept", u"", u"f,w_dept",
                      u"", u"w_dept");
  // A report is passed as the parameter of the w_qxstyle_report sheet. Its label loses the outer
  // spaces in the menu text but keeps them in the toolbar text, and with an empty third field the
  // microhelp comes from the fifth.
  value += ItemScript(u"m_report1", u"OpenSheetWithParm(w_Local,\"d_sales\",\"w_qxstyle_report\",w_Frame, 4, Layered!)",
                      u"Sales", u"say ~\"hi~\"", u"r,d_sales", u"Save!", u"  Sales  ");
  // Without a label the object name serves as menu text and toolbar text. The tilde is the escape
  // character, so a typed one has to be doubled.
  value += ItemScript(u"m_pipeline1", u"f_openpipeline(\"p_copy\")", u"p_copy", u"copies ~~ data", u"p,p_copy", u"",
                      u"p_copy");
  return value;
}

// Takes the title already escaped. The hide lines close the create handler, after the menu has
// been created.
std::u16string ExpectedWindow(std::u16string_view title, std::initializer_list<std::u16string_view> hides) {
  std::u16string value =
      Lines({u"forward", u"global type w_qxstyle_frame from w_qxstyle_frame_ancestor", u"end type", u"end forward", u"",
             u"global type w_qxstyle_frame from w_qxstyle_frame_ancestor",
             u"string Title=\"" + std::u16string(title) + u"\"", u"string MenuName=\"m_qxstyle_frame\"", u"end type",
             u"global w_qxstyle_frame w_qxstyle_frame", u"", u"on w_qxstyle_frame.create",
             u"call w_qxstyle_frame_ancestor::create", u"if IsValid(this.MenuID) then destroy(this.MenuID)",
             u"if this.MenuName = \"m_qxstyle_frame\" then this.MenuID = create m_qxstyle_frame"});
  for (auto hide : hides) value += Lines({hide});
  value += Lines({u"end on", u"", u"on w_qxstyle_frame.destroy", u"call w_qxstyle_frame_ancestor::destroy",
                  u"if IsValid(MenuID) then destroy(MenuID)", u"end on", u""});
  return value;
}

// Numbers restart for each kind, which gives m_form1 and m_form2 but m_report1 and m_pipeline1.
TEST(ExeWizardTexts, MenuHasOneItemPerObjectNumberedByKindAndQuotesEscaped) {
  for (bool hide : {false, true}) {
    SCOPED_TRACE(hide);
    EXPECT_EQ(GeneratedUtf8(ExpectedMenu(hide)), GeneratedUtf8(qxlib::exe::MenuText(kItems, hide)));
  }
  // Nothing eligible: a menu without item entries.
  std::u16string empty = qxlib::exe::MenuText({}, false);
  EXPECT_EQ(std::u16string::npos, empty.find(u"m_form"));
  // With no items the destroy handler must have an empty body, its header directly followed by end
  // on.
  EXPECT_NE(std::u16string::npos, empty.find(u"on m_objects.destroy\r\nend on\r\n"));
}

TEST(ExeWizardTexts, WindowHidesTheKindsWithoutMenuItems) {
  // The full list has all three kinds, so no hide line is expected. The title checks the escaping
  // of double quotes, tildes and the apostrophe.
  EXPECT_EQ(GeneratedUtf8(ExpectedWindow(u"Sales ~\"2026~\" ~~ it~'s", {})),
            GeneratedUtf8(qxlib::exe::WindowText(kItems, u"Sales \"2026\" ~ it's")));
  // A lone report leaves forms and pipelines without menu items, so those two are hidden and
  // reports are not.
  EXPECT_EQ(GeneratedUtf8(ExpectedWindow(u"T", {u"ib_hideforms=true", u"ib_hidepipelines=true"})),
            GeneratedUtf8(qxlib::exe::WindowText({kItems[2]}, u"T")));
  EXPECT_EQ(GeneratedUtf8(ExpectedWindow(u"T", {u"ib_hideforms=true", u"ib_hidereports=true", u"ib_hidepipelines=true"})),
            GeneratedUtf8(qxlib::exe::WindowText({}, u"T")));
}

// The optional globals go inside the application type, between its header and its end type line.
// The rest is the same in every case, with sales.exe and sales.ini fixed as the names the tests
// pass in.
std::u16string ExpectedApplication(std::initializer_list<std::u16string_view> globals) {
  std::u16string value = Lines({u"forward", u"global transaction sqlca", u"global dynamicdescriptionarea sqlda",
                                u"global dynamicstagingarea sqlsa", u"global error error", u"global message message",
                                u"end forward", u"global variables", u"string ExeName", u"string IniName",
                                u"end variables", u"global type default from application"});
  for (auto line : globals) value += Lines({line});
  value += Lines({u"end type", u"global default default", u"on open;", u"window w_local", u"ToolBarText=True",
                  u"ExeName=\"sales.exe\"", u"IniName=\"sales.ini\"", u"if not fileexists(IniName) then",
                  u"    MessageBox(\"Initialization Error\", \"Application .ini file ~\"\" + IniName + \"~\" not found.\")",
                  u"    return", u"end if", u""});
  // Pairs a sqlca field with the ini key it is read from. They are not always spelled alike:
  // DBPass is read from DatabasePassWord, and Database from the lower-case database.
  const std::pair<const char16_t*, const char16_t*> keys[] = {
      {u"DBMS", u"DBMS"},           {u"Database", u"database"}, {u"UserId", u"UserID"},
      {u"DBPass", u"DatabasePassWord"}, {u"LogID", u"LogID"},   {u"LogPass", u"LogPassWord"},
      {u"ServerName", u"ServerName"}, {u"Lock", u"Lock"}};
  for (auto [field, key] : keys)
    value += Lines({u"sqlca." + std::u16string(field) + u"=ProfileString(IniName,\"database\",\"" + key + u"\",\"\")"});
  // AutoCommit accepts either 1 or TRUE in the ini file. The logon window opens when DBMS does not
  // contain ODB and the login id or password is empty, and it has to come before the connect.
  value += Lines({u"sqlca.AutoCommit=(ProfileInt(IniName,\"database\",\"AutoCommit\",0)=1 OR "
                  u"ProfileString(IniName,\"database\",\"AutoCommit\",\"\")=\"TRUE\")",
                  u"sqlca.DBParm=ProfileString(IniName,\"database\",\"DBParm\",\"\")",
                  u"if Pos(Upper(sqlca.DBMS),\"ODB\") = 0 and (sqlca.LogID = \"\" or sqlca.LogPass = \"\") then "
                  u"Open(w_qxstyle_logon)",
                  u"connect;", u"if sqlca.sqlcode = 0 then", u"OpenWithParm(w_local,ExeName,\"w_qxstyle_frame\")",
                  u"else",
                  u"MessageBox(\"Database Error\",\"Database connect failed. Application cannot be run. "
                  u"~r~n~r~nError:  \" + string(sqlca.sqldbcode) + \"~r~n\" + sqlca.sqlerrtext)",
                  u"end if", u"end on", u"on default.create", u"message = create message",
                  u"sqlda = create dynamicdescriptionarea", u"sqlsa = create dynamicstagingarea",
                  u"error = create error", u"sqlca = create transaction", u"end on", u"on default.destroy",
                  u"destroy(sqlca)", u"destroy(sqlda)", u"destroy(sqlsa)", u"destroy(error)", u"destroy(message)",
                  u"end on"});
  return value;
}

TEST(ExeWizardTexts, ApplicationCarriesTheSettingsAndPdfGlobals) {
  IdeContext ide{};
  // The application name is written only while a context is set, as the last check shows. The
  // context points at a local, so it must be cleared before the test returns.
  SysSetContext(&ide);
  IdeApplicationSettings settings{};
  settings.richTextEditType = 2;
  settings.richTextEditVersion = 3;
  IdePdfSettings pdf{};
  pdf.valid = 1;
  std::u16string name = u"Say \"hi\" ~ it's";
  // No terminator is copied: pdf was zero-initialized, so the character after the name is already
  // null.
  std::copy(name.begin(), name.end(), pdf.applicationName);
  struct Case {
    const char* name;
    const IdeApplicationSettings* settings;
    const IdePdfSettings* pdf;
    std::initializer_list<std::u16string_view> globals;
  };
  // A null settings or PDF pointer drops its lines altogether. When both are given, the settings
  // lines come first.
  const Case cases[] = {
      {"none", nullptr, nullptr, {}},
      {"settings only", &settings, nullptr, {u"long richtextedittype = 2", u"long richtexteditversion = 3"}},
      {"pdf on",
       &settings,
       &pdf,
       {u"long richtextedittype = 2", u"long richtexteditversion = 3", u"boolean nativepdfvalid = true",
        u"boolean nativepdfincludecustomfont = false", u"string nativepdfappname = \"Say ~\"hi~\" ~~ it~'s\""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(GeneratedUtf8(ExpectedApplication(c.globals)),
              GeneratedUtf8(qxlib::exe::ApplicationText(u"sales.exe", u"sales.ini", c.settings, c.pdf)));
  }
  // PDF off, no name: both flags false and no name line.
  IdePdfSettings off{};
  // A PDF record that is present but zeroed still writes both flags, unlike the null pointer
  // above.
  EXPECT_EQ(GeneratedUtf8(ExpectedApplication({u"boolean nativepdfvalid = false", u"boolean nativepdfincludecustomfont = false"})),
            GeneratedUtf8(qxlib::exe::ApplicationText(u"sales.exe", u"sales.ini", nullptr, &off)));
  // Without an IDE context the name is left out.
  SysSetContext(nullptr);
  // The text appname occurs in no other generated line, so finding it would mean the name was
  // written.
  EXPECT_EQ(std::u16string::npos, qxlib::exe::ApplicationText(u"s.exe", u"s.ini", nullptr, &pdf).find(u"appname"));
}

// The text is escaped in place, and the capacity counts the terminator. Three quotes need six
// characters, but a capacity of 5 leaves room for four, so two escaped quotes remain.
TEST(ExeWizardTexts, EscapeWritesBackCutToTheCapacity) {
  struct Case {
    std::u16string in;
    int capacity;
    std::u16string out;
  };
  const Case cases[] = {{u"plain", 20, u"plain"},
                        {u"a\"b'c~d", 20, u"a~\"b~'c~~d"},
                        {u"\"\"\"", 5, u"~\"~\""},
                        {u"", 1, u""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(GeneratedUtf8(c.in));
    // The # filling exposes a missing terminator, because leftover characters would then show up
    // in the result. The buffer is larger than any capacity tested, leaving the cut to the
    // capacity argument.
    std::vector<WCHAR> buffer(40, u'#');
    std::copy(c.in.begin(), c.in.end(), buffer.begin());
    buffer[c.in.size()] = 0;
    PL_EscapeOrvalangText(buffer.data(), c.capacity);
    EXPECT_EQ(GeneratedUtf8(c.out), GeneratedUtf8(buffer.data()));
  }
}

}  // namespace
