// orvanta_test.cpp - the orvanta program, run as a process of its own.
#include <module_export.h>
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#include <qxvm190.h>

#include "orvanta_fixture.h"
#include "source/compiled_entry.h"

namespace {

// Both maps are filled together by Collect, so a name taken from comments also has its size.
// Looking up a name that was not listed would quietly add a size of 0, which the tests' check for
// sizes above 0 would then report.
struct Listed {
  std::map<std::u16string, std::u16string> comments;  // entry name to comment
  // In bytes, not characters: a reader of UTF-16 text halves it to size its buffer.
  std::map<std::u16string, DWORD> sizes;
};

// Callback for ShrLibraryListEntriesEx. The context must be the address of a Listed, since the
// cast checks nothing. It returns 1 for each record, and the tests find many entries in one
// listing, so that value lets the listing go on.
int Collect(const ShrEntryListRecordEx* record, void* context) {
  auto* listed = static_cast<Listed*>(context);
  listed->comments[record->name] = record->comment;
  listed->sizes[record->name] = record->size;
  return 1;
}

// Apart from the help text, this pins down that a command line the program cannot use, such as
// sample without its folder or an unknown option, ends with a code other than 0.
TEST_F(OrvantaTest, HelpSaysWhatTheProgramDoes) {
  EXPECT_EQ(0, Run({"--help"}));
  std::string help = Output();
  EXPECT_NE(std::string::npos, help.find("orvanta sample DIR")) << help;
  EXPECT_NE(std::string::npos, help.find("IDE host")) << help;
  EXPECT_NE(0, Run({"sample"}));
  EXPECT_NE(0, Run({"--frobnicate"}));
}

// A file-size limit the program runs into ends a write, not the program: it says what failed and exits with a code.
TEST_F(OrvantaTest, AFileSizeLimitFailsTheWriteAndTheProgramSaysSo) {
  // Resource limits belong to the process and pass to the children it starts, so the test lowers
  // its own limit and the program inherits it. The old values are kept here to be put back
  // afterwards.
  struct rlimit kept{};
  ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &kept));
  struct rlimit small = kept;
  // Lowers the soft limit alone. The hard limit stays as it was, so the test process may raise the
  // soft one again without privileges. At 16,384 bytes a longer write sends SIGXFSZ, whose default
  // action ends the process, and the program has to survive that.
  small.rlim_cur = 16384;
  ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
  // The code is stored and not checked at once: the test process is under the small limit too, and
  // a check that left the test here would leave the limit in force for the tests after it.
  const int code = Run({"sample", (HostPath() / "sample").string()});
  ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &kept));
  EXPECT_NE(-1, code) << "the program was not ended by the signal";
  EXPECT_NE(0, code);
  // Either stream will do for the message; silence on both is what fails.
  EXPECT_FALSE(Errors().empty() && Output().empty()) << "the failure is told";
}

// Lists the two application libraries through the library interface and gathers the suffixes of
// all their entries. It then opens the workspace with the host classes inside the test, and last
// with the program itself, so what was written is read back in three ways.
TEST_F(OrvantaTest, SampleLibrariesHoldEveryKind) {
  ASSERT_EQ(0, Run({"sample", (HostPath() / "sample").string()}));
  ShrPool* pool = ShrHeapCreate(0);
  // Declared outside the loop because the kinds are spread over the two libraries: neither has to
  // hold every kind by itself, but together they must.
  std::set<std::u16string> suffixes;
  std::set<std::u16string> sources;
  for (const char16_t* name : {u"sample\\app.qxl", u"sample\\shared.qxl"}) {
    SCOPED_TRACE(text::ToUtf8(name));
    HLIBRARY library = ShrLibraryOpen(pool, Path(name).c_str(), SHR_LIBRARY_READ, 0);
    ASSERT_NE(nullptr, library);
    // Zeroed first, so a comment that the call left unset would not be read as stray memory.
    ShrLibraryInfo info = {};
    ASSERT_EQ(0, ShrLibraryGetInfo(library, &info));
    EXPECT_NE(u"", std::u16string(text::View(info.comment)));
    Listed listed;
    // The pattern matches any name, so the listing is the whole library. A count of 0 or a
    // negative result stops the test before the loop could pass by having nothing to look at.
    ASSERT_GT(ShrLibraryListEntriesEx(library, u"^.*$", Collect, &listed), 0);
    for (const auto& [entry, comment] : listed.comments) {
      // For w_main.srw this gives srw. A name without a dot gives the whole name, because rfind
      // returns npos and npos + 1 wraps to 0; such a name would then show up as an unexpected
      // suffix in the sets compared below.
      std::u16string suffix = entry.substr(entry.rfind(u'.') + 1);
      EXPECT_NE(u"", comment) << text::ToUtf8(entry);
      EXPECT_GT(listed.sizes[entry], 0u) << text::ToUtf8(entry);
      (suffix.starts_with(u"sr") ? sources : suffixes).insert(suffix);
    }
    // A source entry reads back as the text of its object.
    auto source = std::find_if(listed.comments.begin(), listed.comments.end(),
                               [](const auto& entry) { return entry.first.ends_with(u".srw") || entry.first.ends_with(u".srq"); });
    // Each library has to hold a window or a query source. The iterator is used right below, so
    // its absence must end the test here.
    ASSERT_NE(listed.comments.end(), source);
    ASSERT_EQ(0, ShrEntryOpen(library, source->first.c_str(), SHR_ENTRY_READ, nullptr));
    // The size is in bytes and a character takes two, so an entry of 200 bytes needs 100
    // characters. ShrEntryRead is given the byte size again and must return that same number,
    // which shows that the entry was read whole.
    std::u16string text(listed.sizes[source->first] / 2, u'\0');
    EXPECT_EQ(static_cast<int>(listed.sizes[source->first]), ShrEntryRead(library, text.data(), listed.sizes[source->first]));
    ShrEntryClose(library);
    // Which text is expected depends on the entry found first in name order: a window's source
    // names w_main, a query's source holds SELECT.
    EXPECT_TRUE(text.find(u"w_main") != std::u16string::npos || text.find(u"SELECT") != std::u16string::npos)
        << text::ToUtf8(text);
    ShrLibraryClose(library);
  }
  ShrHeapDestroy(pool);
  // Whole sets are compared, so a kind too many fails as well as one too few. A new kind of object
  // in the sample has to be added both here and to the source suffixes below.
  EXPECT_EQ((std::set<std::u16string>{u"apl", u"win", u"men", u"udo", u"fun", u"str", u"gto", u"qry", u"pip", u"jjj", u"xxy"}),
            suffixes);
  EXPECT_EQ((std::set<std::u16string>{u"sra", u"srw", u"srm", u"sru", u"srf", u"srs", u"srd", u"srq", u"srp", u"srj", u"srx"}),
            sources);

  // The host opens the sample workspace: one target naming both libraries.
  ASSERT_EQ(u"", m_host->OpenWorkspace(Path(u"sample\\sample.qxw")));
  // Opening may succeed and still have noted problems along the way, so the empty error text above
  // is not enough.
  EXPECT_TRUE(m_host->TakeProblems().empty());
  qxhost::WorkspaceDefinition workspace;
  ASSERT_EQ(u"", qxhost::ReadWorkspaceFile(Path(u"sample\\sample.qxw"), workspace));
  ASSERT_EQ(1u, workspace.targets.size());
  qxhost::TargetDefinition target;
  ASSERT_EQ(u"", qxhost::ReadTargetFile(workspace.targets[0], target));
  // Paths in the target come back as full Windows paths, and the list below is compared in order.
  // The second style library is written to the folder but is not on the target's list.
  EXPECT_EQ(Path(u"sample\\app.qxl"), target.applicationLibrary);
  EXPECT_EQ((std::vector<std::u16string>{Path(u"sample\\app.qxl"), Path(u"sample\\shared.qxl"),
                                        Path(u"sample\\dxstyletradition190.qxl")}),
            target.libraries);

  // The program itself opens what it wrote and lists it.
  EXPECT_EQ(0, Run({(HostPath() / "sample" / "sample.qxw").string()}));
  EXPECT_NE(std::string::npos, Output().find("shared.qxl")) << Output();
}

// What the sample holds is what the machine's compile core makes of real sources: every compiled entry decodes
// (or, for a query, pipeline or project, is its checked text), compiling the sources anew writes the same
// bytes, and the sources declare each construct that the class browsers show.
TEST_F(OrvantaTest, SampleEntriesAreCompiledFromRealSources) {
  ASSERT_EQ(0, Run({"sample", (HostPath() / "sample").string()}));
  // Filled over all the libraries and searched after the loop. Both style libraries hold objects
  // of the same names, such as w_qxstyle_frame_ancestor, so the entry of the later library
  // replaces that of the earlier one here; each has been checked by then.
  std::map<std::u16string, qxvm::CompiledEntry> compiled;  // by source entry name
  // Each library with the least number of source entries it must hold. This keeps the loops below
  // from passing on a library that is nearly empty.
  const std::pair<const char16_t*, size_t> libraries[] = {{u"sample\\app.qxl", 6},
                                                          {u"sample\\shared.qxl", 6},
                                                          {u"sample\\dxstyletradition190.qxl", 4},
                                                          {u"sample\\dxstylecontemp190.qxl", 4}};
  for (const auto& [name, leastSources] : libraries) {
    SCOPED_TRACE(text::ToUtf8(name));
    // Opened for writing, unlike in the other tests, because compiling a source stores its result
    // in the same library.
    HLIBRARY library = ShrLibraryOpen(nullptr, Path(name).c_str(), SHR_LIBRARY_READWRITE, 0);
    ASSERT_NE(nullptr, library);
    Listed listed;
    ASSERT_GT(ShrLibraryListEntriesEx(library, u"^.*$", Collect, &listed), 0);
    size_t sources = 0;
    for (const auto& listedEntry : listed.comments) {
      // A name, not a structured binding: clang 14 cannot capture one in the lambda below.
      const std::u16string& entry = listedEntry.first;
      SCOPED_TRACE(text::ToUtf8(entry));
      // What starts with sr is a source and is dealt with in the second loop; here only the
      // compiled entries look for their source.
      if (entry.substr(entry.rfind(u'.') + 1).starts_with(u"sr")) continue;
      // No compiled entry without the source it was made from.
      EXPECT_EQ(1u, std::count_if(listed.comments.begin(), listed.comments.end(), [&](const auto& other) {
                  // Works from the sources towards the compiled name: each listed name is turned
                  // into the name its compiled form would have and compared. A count of 0 means a
                  // compiled entry without a source, 2 would mean two sources claiming the same
                  // entry.
                  return qxvm::CompiledEntryName(other.first) == entry;
                }));
    }
    for (const auto& [entry, comment] : listed.comments) {
      // Empty for a name that is not a source, so the loop passes over the compiled entries and
      // counts sources alone.
      std::u16string target = qxvm::CompiledEntryName(entry);
      if (target.empty()) continue;
      SCOPED_TRACE(text::ToUtf8(entry));
      ++sources;
      std::string source, written, again;
      ASSERT_TRUE(qxvm::ReadLibraryEntry(library, entry.c_str(), &source));
      ASSERT_TRUE(qxvm::ReadLibraryEntry(library, target.c_str(), &written));
      // The last letter of the source suffix tells the kind: w for a .srw entry, q for a .srq one.
      char16_t kind = entry.back();
      // Queries, pipelines and projects have no decoded form: their compiled entry is the source
      // text itself, byte for byte. They are therefore not in the map that the construct checks
      // search.
      if (std::u16string_view(u"qpj").find(kind) != std::u16string_view::npos) {
        EXPECT_EQ(source, written);
      } else {
        qxvm::CompiledEntry decoded;
        ASSERT_TRUE(qxvm::DecodeCompiledEntry(written.data(), written.size(), &decoded));
        EXPECT_EQ(kind, decoded.kind);
        ShrEntryInfo info{};
        ASSERT_EQ(0, ShrEntryGetInfo(library, entry.c_str(), &info));
        // The compiled entry records the modification time of the source it was made from.
        // Equality ties it to the source as it now stands in the library, not to an earlier state
        // of it.
        EXPECT_EQ(info.modifiedTime, decoded.sourceTime);
        // Moved, so decoded must not be read after this line; the checks on it come before.
        compiled[entry] = std::move(decoded);
      }
      qxvm::SourceError error;
      // Overwrites the compiled entry that was read into written above, so that read has to come
      // first. The second read then gives the new bytes for the comparison.
      ASSERT_EQ(0, qxvm::CompileSourceEntry(library, entry, {}, &error))
          << "line " << error.line << ": " << text::ToUtf8(error.message);
      ASSERT_TRUE(qxvm::ReadLibraryEntry(library, target.c_str(), &again));
      // For a decoded kind the bytes include the source's time, so compiling must also leave the
      // time of the source entry alone.
      EXPECT_EQ(written, again);
    }
    EXPECT_GE(sources, leastSources);
    ShrLibraryClose(library);
  }

  // The three helpers below search the decoded entries of all four libraries and answer whether at
  // least one matches. This one also hands the test the source entry's name, which the inheritance
  // check needs to tell a window from a menu.
  auto anyType = [&](auto test) {
    return std::any_of(compiled.begin(), compiled.end(), [&](const auto& entry) {
      const auto& types = entry.second.model.types;
      return std::any_of(types.begin(), types.end(), [&](const auto& type) { return test(entry.first, type); });
    });
  };
  // Looks at prototypes as well as scripts, so a function that is declared without a body, as an
  // external one is, can be found too.
  auto anyScript = [&](auto test) {
    return std::any_of(compiled.begin(), compiled.end(), [&](const auto& entry) {
      const auto& model = entry.second.model;
      return std::any_of(model.scripts.begin(), model.scripts.end(), test) ||
             std::any_of(model.prototypes.begin(), model.prototypes.end(), test);
    });
  };
  auto anyVariable = [&](qxvm::VariableScope scope) {
    return std::any_of(compiled.begin(), compiled.end(), [&](const auto& entry) {
      const auto& variables = entry.second.model.variables;
      return std::any_of(variables.begin(), variables.end(), [&](const auto& v) { return v.scope == scope; });
    });
  };
  // A window or menu whose ancestor is another of the sample's own.
  auto inheritsFromSample = [&](char16_t kind) {
    return anyType([&](const std::u16string& source, const qxvm::SourceType& type) {
      // Only the object's own type counts, not the controls inside it, hence global. An ancestor
      // w_base of a window would be looked up as w_base.srw; a class of the machine's own, such as
      // window, has no such entry and does not count.
      return type.global && source.back() == kind &&
             compiled.count(type.ancestor + u".sr" + std::u16string(1, kind)) > 0;
    });
  };
  // The searches run while this array is built, so each row already holds its answer and the loop
  // at the end merely reports.
  const std::pair<const char*, bool> constructs[] = {
      {"a control with properties", anyType([](const auto&, const qxvm::SourceType& t) {
         // A parent means the type lies within another object, which sets a button placed on a
         // window apart from a class that inherits from pushbutton.
         return !t.parent.empty() && t.ancestor == u"pushbutton" && !t.properties.empty();
       })},
      {"a user event with arguments", anyType([](const auto&, const qxvm::SourceType& t) {
         return std::any_of(t.events.begin(), t.events.end(), [](const auto& e) { return !e.arguments.empty(); });
       })},
      {"a structure", anyType([](const auto&, const qxvm::SourceType& t) { return t.ancestor == u"structure"; })},
      {"a function with a ref argument", anyScript([](const qxvm::SourceScript& s) {
         return std::any_of(s.arguments.begin(), s.arguments.end(), [](const auto& a) { return a.byRef; });
       })},
      {"a function with a readonly argument", anyScript([](const qxvm::SourceScript& s) {
         return std::any_of(s.arguments.begin(), s.arguments.end(), [](const auto& a) { return a.readOnly; });
       })},
      {"an external function", anyScript([](const qxvm::SourceScript& s) { return !s.externalLibrary.empty(); })},
      {"global variables", anyVariable(qxvm::VariableScope::Global)},
      {"shared variables", anyVariable(qxvm::VariableScope::Shared)},
      {"instance variables", anyVariable(qxvm::VariableScope::Instance)},
      {"a window inheriting from another", inheritsFromSample(u'w')},
      {"a menu inheriting from another", inheritsFromSample(u'm')},
      {"a Gridlet with columns", std::any_of(compiled.begin(), compiled.end(), [](const auto& entry) {
         const auto& objects = entry.second.gridlet.objects;
         // At least two columns are asked for, within one Gridlet; single columns in several of
         // them do not add up.
         return std::count_if(objects.begin(), objects.end(), [](const auto& o) { return o.type == u"column"; }) > 1;
       })},
  };
  // A check that does not stop at the first failure, so one run names every construct the sample
  // lacks.
  for (const auto& [construct, present] : constructs) EXPECT_TRUE(present) << construct;
}

// The frame objects an executable's build generates (menu, frame window, application), as its templates
// write them. Each menu item is {menu name, object, line that opens it, kind letter}.
std::u16string GeneratedLines(std::initializer_list<std::u16string_view> lines) {
  // Each line ends in CR LF, the last one too, so pieces can be joined without minding the seam.
  // An empty string in the list gives a blank line.
  std::u16string text;
  for (auto line : lines) (text += line) += u"\r\n";
  return text;
}

// Builds the menu source in the order the parser meets it: forward declarations, the menu itself,
// the m_objects submenu with its create and destroy, then each item's own type. The items are
// walked once per section, so with no items the sections stay and merely hold nothing of their
// own.
std::u16string GeneratedMenu(const std::vector<std::array<std::u16string, 4>>& items, bool hideOpenForm) {
  std::u16string text = GeneratedLines({u"forward", u"global type m_qxstyle_frame from m_qxstyle_frame_ancestor", u"end type"});
  for (const auto& item : items) text += GeneratedLines({u"type " + item[0] + u" from menu within m_objects", u"end type"});
  text += GeneratedLines({u"end forward", u"global type m_qxstyle_frame from m_qxstyle_frame_ancestor", u"end type",
                          u"global m_qxstyle_frame m_qxstyle_frame", u"on m_qxstyle_frame.create",
                          u"m_qxstyle_frame = this", u"call m_qxstyle_frame_ancestor::create", u"end on",
                          u"on m_qxstyle_frame.destroy", u"call m_qxstyle_frame_ancestor::destroy", u"end on",
                          u"type m_objects from m_qxstyle_frame_ancestor`m_objects within m_qxstyle_frame"});
  // Declares each item as a member of m_objects, type and variable sharing one name, as in
  // "m_form1 m_form1". The create and destroy lines below refer to these members.
  for (const auto& item : items) text += GeneratedLines({item[0] + u" " + item[0]});
  text += GeneratedLines({u"end type", u"on m_objects.create", u"call m_qxstyle_frame_ancestor`m_objects::create"});
  // The lines land inside m_objects.create, after the call of the ancestor's create. They name
  // m_file.m_openform, which is the ancestor's and not declared in this text; the style library
  // test checks that the ancestor has it.
  if (hideOpenForm)
    text += GeneratedLines({u"m_file.m_openform.visible=false", u"m_file.m_openform.enabled=false",
                            u"m_file.m_openform.ToolBarItemName=\"\""});
  // Each item is created and then put one past the upper bound of Item, so it follows whatever the
  // ancestor has already put there, and the items keep the order of the list.
  for (const auto& item : items)
    text += GeneratedLines({u"this." + item[0] + u" = create " + item[0], u"this.Item[UpperBound(this.item)+1] = " + item[0]});
  text += GeneratedLines({u"end on", u"on m_objects.destroy"});
  for (const auto& item : items) text += GeneratedLines({u"destroy(this." + item[0] + u")"});
  text += GeneratedLines({u"end on"});
  // The item's opening line is pasted into the clicked script as it stands. w_Local and w_Frame
  // are declared ahead of it because that line may use them, as OpenSheet(w_Local,"w_orders",
  // w_Frame, 4, Layered!) does. For that item the tag becomes "f,w_orders".
  for (const auto& item : items)
    text += GeneratedLines({u"type " + item[0] + u" from menu within m_objects", u"end type", u"on clicked",
                            u"window w_Local", u"window w_Frame", u"w_Frame = ParentWindow.ParentWindow()",
                            u"if ( IsValid( w_Frame ) = FALSE ) then w_Frame = ParentWindow",
                            u"SetPointer( HourGlass! )", item[2], u"end on", u"on " + item[0] + u".create",
                            u"this.Text=\"" + item[1] + u"\"", u"this.MicroHelp=\"\"",
                            u"this.tag=\"" + item[3] + u"," + item[1] + u"\"", u"this.ToolBarItemName=\"\"",
                            u"this.ToolBarItemText=\"" + item[1] + u"\"", u"end on"});
  return text;
}

// The title carries quotes on purpose: ~" is the script language's escape, so the window is titled
// Orders "demo". The three ib_hide flags are set without being declared here; they have to come
// from the ancestor, which the test checks by name.
std::u16string GeneratedWindow() {
  return GeneratedLines({u"forward", u"global type w_qxstyle_frame from w_qxstyle_frame_ancestor", u"end type",
                         u"end forward", u"", u"global type w_qxstyle_frame from w_qxstyle_frame_ancestor",
                         u"string Title=\"Orders ~\"demo~\"\"", u"string MenuName=\"m_qxstyle_frame\"", u"end type",
                         u"global w_qxstyle_frame w_qxstyle_frame", u"", u"on w_qxstyle_frame.create",
                         u"call w_qxstyle_frame_ancestor::create", u"if IsValid(this.MenuID) then destroy(this.MenuID)",
                         u"if this.MenuName = \"m_qxstyle_frame\" then this.MenuID = create m_qxstyle_frame",
                         u"ib_hideforms=true", u"ib_hidereports=true", u"ib_hidepipelines=true", u"end on", u"",
                         u"on w_qxstyle_frame.destroy", u"call w_qxstyle_frame_ancestor::destroy",
                         u"if IsValid(MenuID) then destroy(MenuID)", u"end on", u""});
}

// Unlike the menu and the window, this object inherits from the machine's own application class.
// The style library's windows appear in it only as an argument of Open and as a string, so it is
// the one text that parses without a style library.
std::u16string GeneratedApplication() {
  std::u16string text = GeneratedLines(
      {u"forward", u"global transaction sqlca", u"global dynamicdescriptionarea sqlda",
       u"global dynamicstagingarea sqlsa", u"global error error", u"global message message", u"end forward",
       u"global variables", u"string ExeName", u"string IniName", u"end variables",
       u"global type default from application", u"long richtextedittype = 2", u"long richtexteditversion = 3",
       u"end type", u"global default default", u"on open;", u"window w_local", u"ToolBarText=True",
       u"ExeName=\"orvdemo.exe\"", u"IniName=\"orvdemo.ini\"", u"if not fileexists(IniName) then",
       u"    MessageBox(\"Initialization Error\", \"Application .ini file ~\"\" + IniName + \"~\" not found.\")",
       u"    return", u"end if", u""});
  // One line per connection setting, all read from the database section of the ini file with an
  // empty default. DBMS gives sqlca.DBMS=ProfileString(IniName,"database","DBMS","").
  for (auto key : {u"DBMS", u"Database", u"UserId", u"DBPass", u"LogID", u"LogPass", u"ServerName", u"Lock"})
    text += GeneratedLines({u"sqlca." + std::u16string(key) + u"=ProfileString(IniName,\"database\",\"" + key + u"\",\"\")"});
  text += GeneratedLines(
      {u"if Pos(Upper(sqlca.DBMS),\"ODB\") = 0 and (sqlca.LogID = \"\" or sqlca.LogPass = \"\") then "
       u"Open(w_qxstyle_logon)",
       u"connect;", u"if sqlca.sqlcode = 0 then", u"OpenWithParm(w_local,ExeName,\"w_qxstyle_frame\")", u"else",
       u"MessageBox(\"Database Error\",\"Database connect failed.\")", u"end if", u"end on", u"on default.create",
       u"message = create message", u"sqlda = create dynamicdescriptionarea", u"sqlsa = create dynamicstagingarea",
       u"error = create error", u"sqlca = create transaction", u"end on", u"on default.destroy", u"destroy(sqlca)",
       u"destroy(sqlda)", u"destroy(sqlsa)", u"destroy(error)", u"destroy(message)", u"end on"});
  return text;
}

// The objects an executable is generated with compile, every class they name checked, against either style
// library: the classes known are those of the style library and the machine's own, as a session over the two
// answers them. Without a style library they do not.
TEST_F(OrvantaTest, GeneratedFrameObjectsCompileAgainstEitherStyleLibrary) {
  ASSERT_EQ(0, Run({"sample", (HostPath() / "sample").string()}));
  HMODULE machine = LoadLibraryW(u"qxvm190.dll");
  ASSERT_NE(nullptr, machine);
  auto openSession = QX_EXPORT(machine, VmOpenSession);
  auto findClass = QX_EXPORT(machine, VmFindClass);
  auto freeBlock = QX_EXPORT(machine, VmFree);
  // All three entry points are called below without further checks, so a missing one ends the test
  // here.
  ASSERT_TRUE(openSession && findClass && freeBlock);
  // One item of each kind letter, f, p and r, each with the opening line its kind uses, so the
  // generated menu is parsed with all three forms.
  const std::vector<std::array<std::u16string, 4>> items = {
      {u"m_form1", u"w_orders", u"OpenSheet(w_Local,\"w_orders\", w_Frame, 4, Layered!)", u"f"},
      {u"m_pipeline1", u"p_copy", u"f_openpipeline(\"p_copy\")", u"p"},
      {u"m_report1", u"d_orders", u"OpenSheetWithParm(w_Local,\"d_orders\",\"w_qxstyle_report\",w_Frame, 4, Layered!)",
       u"r"}};
  // Built once and parsed several times: against each style library, where all must parse, and
  // then without one. The names on the left serve the failure messages, and "application" is also
  // compared with at the end.
  const std::pair<const char*, std::u16string> texts[] = {{"menu", GeneratedMenu(items, false)},
                                                          {"menu hiding Open Form", GeneratedMenu(items, true)},
                                                          {"menu without items", GeneratedMenu({}, true)},
                                                          {"frame window", GeneratedWindow()},
                                                          {"application", GeneratedApplication()}};
  // Shared by the sessions and the library handles below, so it is destroyed only after the last
  // of them has been used.
  ShrPool* pool = ShrHeapCreate(0);
  // The classes a session over the libraries knows, in lower case.
  auto knownClasses = [&](std::vector<std::u16string> libraries) {
    // The list was taken by value, so the caller's stays as it was. The module's name has to be
    // added before the table of pointers is built: growing the vector afterwards could move the
    // strings and leave the pointers dangling.
    libraries.push_back(u"qxvm190.dll");
    std::vector<LPCWSTR> table;
    for (const auto& library : libraries) table.push_back(library.c_str());
    void* session = openSession(nullptr, 0, table.data(), static_cast<LONG>(table.size()), pool, 0, nullptr, nullptr);
    std::set<std::u16string> names;
    LONG count = 0;
    // The block of names is handed back through freeBlock, with the session it came from, once
    // each name has been copied. The count starts at 0, so the loop does nothing if the call sets
    // none.
    VmClassPair* pairs = findClass(session, VM_SYSTEM_GROUP, VM_KIND_ALL_CLASSES, &count);
    for (LONG i = 0; i < count; ++i) names.insert(text::ToLower(pairs[i].name));
    freeBlock(session, pairs);
    qxvm::SourceParseOptions options;
    // The set is captured by copy, because the options are returned and used after this function's
    // own variables are gone. Names are lowered when stored and again when asked for, so case
    // makes no difference.
    options.isKnownClass = [names](std::u16string_view name) { return names.count(text::ToLower(name)) > 0; };
    return options;
  };
  for (const char16_t* style : {u"sample\\dxstyletradition190.qxl", u"sample\\dxstylecontemp190.qxl"}) {
    SCOPED_TRACE(text::ToUtf8(style));
    // A new session for each style library, so that classes known from the first cannot help a
    // text to parse against the second.
    qxvm::SourceParseOptions options = knownClasses({Path(style)});
    for (const auto& [what, text] : texts) {
      SCOPED_TRACE(what);
      qxvm::SourceModel model;
      qxvm::SourceError error;
      EXPECT_TRUE(qxvm::ParseSource(text, options, &model, &error))
          << "line " << error.line << ": " << text::ToUtf8(error.message);
    }

    // What the generated texts take from the ancestors is there: the menu's items, the window's flags.
    HLIBRARY library = ShrLibraryOpen(pool, Path(style).c_str(), SHR_LIBRARY_READ, 0);
    ASSERT_NE(nullptr, library);
    // Returns a value, so it cannot use the ASSERT forms, which leave by a plain return. After a
    // failed read or decode it hands back what it has, and the caller's own checks then run on
    // that.
    auto decoded = [&](const char16_t* entry) {
      std::string bytes;
      qxvm::CompiledEntry compiled;
      EXPECT_TRUE(qxvm::ReadLibraryEntry(library, entry, &bytes)) << text::ToUtf8(entry);
      EXPECT_TRUE(qxvm::DecodeCompiledEntry(bytes.data(), bytes.size(), &compiled)) << text::ToUtf8(entry);
      return compiled.model;
    };
    std::set<std::u16string> menuTypes;
    // The model is a temporary, but the loop binds directly to a member of it, which keeps the
    // whole model alive until the loop ends. A function call in between, returning a reference,
    // would not.
    for (const auto& type : decoded(u"m_qxstyle_frame_ancestor.men").types)
      menuTypes.insert(type.name + u" within " + type.parent);
    // Each entry pairs a type with its parent, so m_openform must lie within m_file; an item of
    // that name elsewhere in the menu would not do for the generated line
    // m_file.m_openform.visible=false.
    for (const char16_t* item : {u"m_objects within m_qxstyle_frame_ancestor", u"m_file within m_qxstyle_frame_ancestor",
                                 u"m_openform within m_file"})
      EXPECT_EQ(1u, menuTypes.count(item)) << text::ToUtf8(item);
    std::set<std::u16string> flags;
    for (const auto& variable : decoded(u"w_qxstyle_frame_ancestor.win").variables)
      if (variable.scope == qxvm::VariableScope::Instance && variable.type == u"boolean") flags.insert(variable.name);
    // An exact match: a further boolean instance variable in the frame window's ancestor fails
    // this as surely as a missing one.
    EXPECT_EQ((std::set<std::u16string>{u"ib_hideforms", u"ib_hidereports", u"ib_hidepipelines"}), flags);
    // The executable's build takes these three from the style library, each of its kind.
    for (const char16_t* entry : {u"w_qxstyle_frame_ancestor.win", u"m_qxstyle_menu_ancestor.men", u"w_qxstyle_logon.win"})
      EXPECT_FALSE(decoded(entry).types.empty()) << text::ToUtf8(entry);
    ShrLibraryClose(library);
  }

  // The sample's application library stands in place of a style library, so there are classes to
  // know, but not the ancestors the menu and the frame window are built on.
  qxvm::SourceParseOptions withoutStyle = knownClasses({Path(u"sample\\app.qxl")});
  for (const auto& [what, text] : texts) {
    SCOPED_TRACE(what);
    qxvm::SourceModel model;
    qxvm::SourceError error;
    bool parsed = qxvm::ParseSource(text, withoutStyle, &model, &error);
    // For the application the expected value is true and for the other four texts false. It shows
    // that the known classes are really consulted: had the parser accepted any name, the successes
    // above would prove nothing.
    EXPECT_EQ(std::string(what) == "application", parsed) << text::ToUtf8(error.message);
  }
  ShrHeapDestroy(pool);
  FreeLibrary(machine);
}

// A workspace file of no bytes exists but cannot be opened as a workspace. The message has to give
// the reason and the path exactly once.
TEST_F(OrvantaTest, BadWorkspaceIsReportedOnceWithAnExitCode) {
  MakeFile("empty.qxw", "");
  std::string path = (HostPath() / "empty.qxw").string();
  EXPECT_EQ(1, Run({path}));
  // The two streams are joined before counting, so a message printed on both would count twice and
  // fail.
  std::string printed = Output() + Errors();
  EXPECT_EQ(1u, Count(printed, "is empty")) << printed;
  EXPECT_EQ(1u, Count(printed, path)) << "named by the path the user typed: " << printed;
  // A backslash would mean that a Windows form of the path had reached the user.
  EXPECT_EQ(std::string::npos, printed.find('\\')) << printed;
}

// Paths go through a Windows form inside the program, so both the sample command and the listing
// are checked to print the folder just as it was given, with forward slashes.
TEST_F(OrvantaTest, ThePathsItPrintsAreTheHostsPaths) {
  std::string folder = (HostPath() / "ws").string();
  ASSERT_EQ(0, Run({"sample", folder}));
  EXPECT_EQ("Sample workspace written to " + folder + "\n", Output());
  ASSERT_EQ(0, Run({folder + "/sample.qxw"}));
  std::string listing = Output();
  for (const char* name : {"/sample.qxw", "/app.qxt", "/app.qxl", "/shared.qxl"})
    EXPECT_NE(std::string::npos, listing.find(folder + name)) << listing;
  EXPECT_EQ(std::string::npos, listing.find('\\')) << "no drive-mapped path: " << listing;
}

// Runs once for each of the seven files, with that file alone already in the folder. Whichever it
// is, the command must refuse before writing anything: the file keeps its content and stays the
// only one there.
TEST_F(OrvantaTest, SampleRefusesAFolderThatHoldsAnyOfItsFiles) {
  for (const char* name :
       {"sample.qxw", "app.qxt", "app.qxl", "shared.qxl", "dxstyletradition190.qxl", "dxstylecontemp190.qxl",
        "orders.qxm"}) {
    SCOPED_TRACE(name);
    // A folder per file name, so that one round cannot leave behind a file that makes the next one
    // refuse.
    std::filesystem::path folder = HostPath() / (std::string("ws-") + name);
    std::filesystem::create_directories(folder);
    std::ofstream(folder / name) << "the user's own file";
    EXPECT_NE(0, Run({"sample", folder.string()}));
    EXPECT_NE(std::string::npos, Errors().find(name)) << Errors();
    EXPECT_NE(std::string::npos, Errors().find(folder.string())) << Errors();
    EXPECT_EQ("", Output());
    std::ifstream kept(folder / name);
    EXPECT_EQ("the user's own file", std::string(std::istreambuf_iterator<char>(kept), {}));
    size_t files = 0;
    // Counts by walking the folder; the entry itself is not needed, which is what maybe_unused
    // tells the compiler.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++files;
    EXPECT_EQ(1u, files) << "nothing else was written";
  }
}

}  // namespace

namespace {

// Follows one walk through the tree and then the ways it can end early. An item not found gives 1
// after showing what was reached, a path that does not exist gives 1 with no tree at all, and a
// wrong use of the command gives 2.
TEST_F(OrvantaTest, BrowseShowsTheSampleAsTheBrowsersDo) {
  const std::string folder = (HostPath() / "sample").string();
  ASSERT_EQ(0, Run({"sample", folder}));
  // The walk of the README: "Targets", "Files" and "Windows" are groups the tree shows in place.
  ASSERT_EQ(0, Run({"browse", folder + "/sample.qxw", "Targets/app/Files/app.qxl/Windows"})) << Errors();
  const std::string shown = Output();
  // The class name of the list view divides the output: the tree is printed before it and the list
  // after it. The tests below cut at the same mark, so that a name in one pane is not taken for a
  // name in the other.
  const size_t list = shown.find("QXListView32_100");
  ASSERT_NE(std::string::npos, list) << shown;
  EXPECT_NE(std::string::npos, shown.find("\"sample (")) << shown;
  // w_main is looked for in both halves, since it is a node under the opened group and also a row
  // of the list.
  EXPECT_NE(std::string::npos, shown.substr(0, list).find("\"w_main\"")) << "in the tree:\n" << shown;
  EXPECT_NE(std::string::npos, shown.substr(list).find("- \"w_main\" |")) << "as a list row:\n" << shown;

  // The project of the sample, in project mode.
  ASSERT_EQ(0, Run({"browse", folder + "/sample.gtp"})) << Errors();
  EXPECT_NE(std::string::npos, Output().find("shared.qxl")) << Output();

  // A part not found: what was shown, a message naming it, exit code 1.
  EXPECT_EQ(1, Run({"browse", folder + "/sample.qxw", "app/nowhere"}));
  // The part that was found is still on the output, while the error names only the part that was
  // not.
  EXPECT_NE(std::string::npos, Output().find("\"app\"")) << Output();
  EXPECT_NE(std::string::npos, Errors().find("\"nowhere\"")) << Errors();

  // A path that is not there, or an option where the path goes, is said and not shown as an item.
  EXPECT_EQ(1, Run({"browse", folder + "/nowhere"}));
  EXPECT_NE(std::string::npos, Errors().find("nowhere cannot be found")) << Errors();
  EXPECT_EQ(std::string::npos, Output().find("QXTreeView32_100")) << Output();
  // In this place an option is a mistake of use, not a path that is missing, hence 2 and the usage
  // line.
  EXPECT_EQ(2, Run({"browse", "--help"}));
  EXPECT_NE(std::string::npos, Errors().find("orvanta browse PATH")) << Errors();
}

// A menu's Properties are what the menu's class and its ancestors declare for a person to set, in that order;
// what the machine keeps for itself is not among them.
TEST_F(OrvantaTest, BrowseShowsAMenusWholePropertiesList) {
  const std::string folder = (HostPath() / "sample").string();
  ASSERT_EQ(0, Run({"sample", folder}));
  ASSERT_EQ(0, Run({"browse", folder + "/sample.qxw", "Targets/app/Files/app.qxl/Menus/m_main/Properties"}))
      << Errors();
  const std::string shown = Output();
  const size_t list = shown.find("QXListView32_100");
  ASSERT_NE(std::string::npos, list) << shown;
  std::vector<std::string> rows;
  // Starts at the list, so the nodes of the tree, which are written with the same dash and quote,
  // are not gathered as rows.
  std::istringstream lines(shown.substr(list));
  for (std::string line; std::getline(lines, line);) {
    const size_t start = line.find("- \"");
    // Cuts the first quoted text out of the row. With the dash at column 2 the text starts at 5;
    // for "string tag" the closing quote is at 15, and 15 - 2 - 3 gives its 10 characters.
    if (start != std::string::npos) rows.push_back(line.substr(start + 3, line.find('"', start + 3) - start - 3));
  }
  const std::vector<std::string> expected = {
      "boolean visible",      "string tag",          "string text",           "boolean enabled",
      "boolean checked",      "integer shortcut",    "string microhelp",      "string toolbaritemname",
      "string toolbaritemtext", "boolean toolbaritemvisible", "menu item[]", "window parentwindow"};
  // Compared as a sequence, so an extra property or a changed order fails too.
  EXPECT_EQ(expected, rows) << shown;
}

// Folders whose Windows paths have 260, 261, 300 and 1,000 characters are listed whole, a library in them too, as
// any other folder is; so is a folder whose own name is wider than the tree that shows it.
TEST_F(OrvantaTest, BrowseListsFoldersPastTheOldPathLimit) {
  const std::string sample = (HostPath() / "sample").string();
  ASSERT_EQ(0, Run({"sample", sample}));
  struct Row {
    size_t length;  // of the Windows path; 0: as long as the last name makes it
    size_t last;    // characters of the folder's own name
  };
  // 260 and 261 lie on either side of the old limit, the larger ones well past it. The last row
  // leaves the length open and is there for its 120-character name.
  for (const Row row : {Row{260, 40}, Row{261, 40}, Row{300, 100}, Row{1000, 150}, Row{0, 120}}) {
    SCOPED_TRACE(testing::Message() << row.length << " / " << row.last);
    // "C:" and the host path with its separators turned: two characters more than the host path.
    std::string folder = (HostPath() / ("d" + std::to_string(row.length) + "_" + std::to_string(row.last))).string();
    // The 3 stands for the two characters of "C:" and the separator before the last name. A row of
    // length 0 gets just the length it already has, so the loop below adds nothing.
    const size_t length = row.length ? row.length : folder.size() + 3 + row.last;
    size_t last = row.last;
    // Pads the path with folders between the start and the last name until the sum is exact.
    // Written as an addition, the condition cannot wrap below zero: if the test's own folder is
    // already too long, the loop is skipped and the length check after it fails.
    while (folder.size() + 3 + last < length) {
      const size_t room = length - 3 - folder.size() - last;  // for a separator and a name between
      // A separator and a name need at least two characters. With a single one left, the last name
      // takes it instead.
      if (room < 2) {
        last += room;
        break;
      }
      // A name of up to 200 characters closes the gap in one step. Otherwise at most 200 are used,
      // and at least two characters are left for the next step. From a folder of 60 characters to
      // 1,000 with a last name of 150, the gap of 787 shrinks to 586, 385 and 184, and a name of
      // 183 ends it. The cap keeps each name under the 255 bytes that common file systems allow.
      folder += "/" + std::string(room - 1 <= 200 ? room - 1 : std::min<size_t>(200, room - 3), 'p');
    }
    folder += "/" + std::string(last, 'n');
    ASSERT_EQ(length, folder.size() + 2);
    std::filesystem::create_directories(folder);
    MakeFile(std::filesystem::path(folder) / "keep.txt", "kept");
    // A real library under another name, so the listing has to open a file at this depth and not
    // just name it.
    std::filesystem::copy_file(sample + "/app.qxl", folder + "/deep.qxl");
    ASSERT_EQ(0, Run({"browse", folder})) << Errors();
    const std::string shown = Output();
    const size_t list = shown.find("QXListView32_100");
    ASSERT_NE(std::string::npos, list) << shown;
    EXPECT_NE(std::string::npos, shown.find("- \"keep.txt\" |", list)) << shown;
    EXPECT_NE(std::string::npos, shown.find("- \"deep.qxl\" |", list)) << shown;
    // Searched in the whole output, so neither the tree nor the list may report a folder or file
    // it failed to read.
    EXPECT_EQ(std::string::npos, shown.find("unreadable")) << shown;
  }
}

// A folder named outside the multi-byte code page: the listing keeps the path as it stands, so the
// application entry is there as in any other folder.
TEST_F(OrvantaTest, BrowseListsTheSampleUnderAFolderWithJapaneseCharacters) {
  // Two characters written as escapes keep the source in plain ASCII.
  const std::string folder = (HostPath() / "t-\u65e5\u672c").string();
  ASSERT_EQ(0, Run({"sample", folder}));
  ASSERT_EQ(0, Run({"browse", folder + "/sample.qxw", "Targets/app/Files/app.qxl"})) << Errors();
  const std::string shown = Output();
  const size_t list = shown.find("QXListView32_100");
  ASSERT_NE(std::string::npos, list) << shown;
  // Looked for ahead of the list, so these are nodes under the library in the tree. To show them
  // the program had to open the library by its path with the Japanese name.
  EXPECT_NE(std::string::npos, shown.substr(0, list).find("- \"orvdemo\"")) << "in the tree:\n" << shown;
  EXPECT_NE(std::string::npos, shown.substr(0, list).find("- \"w_main\"")) << shown;
}

// The sample's shared library holds objects whose names carry namespaces (sales, sales::reports); a target's
// "Namespaces" lists the namespaces found in its libraries, and a namespace its own entries and the namespaces
// nested in it.
TEST_F(OrvantaTest, BrowseListsANamespacesEntries) {
  const std::string folder = (HostPath() / "sample").string();
  ASSERT_EQ(0, Run({"sample", folder}));

  ASSERT_EQ(0, Run({"browse", folder + "/sample.qxw", "Targets/app/Namespaces/sales"})) << Errors();
  const std::string shown = Output();
  const size_t list = shown.find("QXListView32_100");
  ASSERT_NE(std::string::npos, list) << shown;
  const std::string rows = shown.substr(list);
  // The rows of the objects are compared up to the opening quote of the next column, so their
  // comments may change freely. The nested namespace's row is compared through to its kind, with
  // an empty comment.
  for (const char* row : {"- \"sales::f_discount\" | \"", "- \"sales::m_customers\" | \"",
                          "- \"sales::w_customers\" | \"", "- \"sales::reports\" | \"\" | \"Namespace\""})
    EXPECT_NE(std::string::npos, rows.find(row)) << row << "\n" << rows;
  EXPECT_EQ(std::string::npos, rows.find("w_daily")) << "sales::reports holds it, not sales:\n" << rows;
  EXPECT_EQ(std::string::npos, rows.find("\"w_main\"")) << "w_main lies in no namespace:\n" << rows;

  // A nested namespace is reached through the group Namespace inside its parent and is named in
  // full, sales::reports, not by its last part.
  ASSERT_EQ(0, Run({"browse", folder + "/sample.qxw", "Targets/app/Namespaces/sales/Namespace/sales::reports"}))
      << Errors();
  for (const char* row : {"- \"sales::reports::f_total\" | \"", "- \"sales::reports::m_daily\" | \"",
                          "- \"sales::reports::w_daily\" | \""})
    EXPECT_NE(std::string::npos, Output().find(row)) << row << "\n" << Output();
  EXPECT_EQ(std::string::npos, Output().find("w_customers")) << "sales holds it, not sales::reports:\n" << Output();
  // Namespaces name no node below anything but a target.
  EXPECT_EQ(1, Run({"browse", folder + "/sample.qxw", "Targets/app/Files/app.qxl/Namespaces"}));
  EXPECT_NE(std::string::npos, Errors().find("\"Namespaces\"")) << Errors();
}

// Checks the printed panes, then the RTF document made from the same arguments, and last the
// command with nothing but a workspace.
TEST_F(OrvantaTest, ObjectsPrintsTheBrowsersPanes) {
  const std::string folder = (HostPath() / "sample").string();
  ASSERT_EQ(0, Run({"sample", folder}));
  // The tab by its label in another case, a class and its functions opened.
  ASSERT_EQ(0, Run({"objects", folder + "/sample.qxw", "user object", "u_toolbar", "functions"})) << Errors();
  const std::string shown = Output();
  EXPECT_EQ(0u, shown.find("Browser: tab User Object, target app\n")) << shown;
  // The marks must come in this order, and a missing one is caught as well: find then gives npos,
  // the largest value, which is not less than the mark after it. A missing Count, the last mark,
  // passes here and fails where the number of items is looked up.
  const size_t classes = shown.find("Classes:\n"), members = shown.find("Members:\n");
  const size_t legend = shown.find("Legend: "), count = shown.find("Count: ");
  ASSERT_LT(classes, members) << shown;
  ASSERT_LT(members, legend) << shown;
  ASSERT_LT(legend, count) << shown;
  EXPECT_NE(std::string::npos, shown.substr(classes, members - classes).find("\n  u_toolbar\n")) << shown;
  // The heading opened: its member lines one step deeper than the heading.
  const std::string right = shown.substr(members, legend - members);
  // Depth is shown by indentation: two spaces for a heading, four for the members under it.
  // Matching from the line break on keeps the two apart.
  const size_t functions = right.find("\n  Functions\n");
  ASSERT_NE(std::string::npos, functions) << right;
  EXPECT_NE(std::string::npos,
            right.find("\n    of_add_button ( readonly string as_name, string as_text )  returns integer\n", functions))
      << right;
  // Only the heading named on the command line is opened, so an event's line must not appear.
  EXPECT_EQ(std::string::npos, right.find("\n    ue_button_clicked")) << "Events stays closed:\n" << right;
  // Each class line starts with a line break and two spaces, so counting that sequence counts the
  // lines. The total printed at the end has to agree with the classes actually shown.
  const size_t lines = Count(shown.substr(classes, members - classes), "\n  ");
  EXPECT_NE(std::string::npos, shown.find("Count: " + std::to_string(lines) + " items\n", count)) << shown;

  // With --rtf, the Browser's document of the same panes.
  const std::string rtf = (HostPath() / "toolbar.rtf").string();
  ASSERT_EQ(0, Run({"objects", folder + "/sample.qxw", "--rtf", rtf, "user object", "u_toolbar", "functions"}))
      << Errors();
  // Read in binary so that the CR LF after the header is compared as written.
  std::ifstream in(rtf, std::ios::binary);
  const std::string document((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(0u, document.find("{\\rtf1\\ansi\r\n")) << document.substr(0, 80);
  EXPECT_NE(std::string::npos, document.find("\\ul User Object List}")) << document;
  EXPECT_NE(std::string::npos, document.find("\\ul 'u_toolbar' Object Data}")) << document;
  EXPECT_NE(std::string::npos, document.find(" of_add_button ( readonly string as_name, string as_text )")) << document;
  // The closing brace at the very end shows that the document was written to its end.
  EXPECT_TRUE(document.ends_with("\\par }"));
  // The option without a file name after it is a mistake of use.
  EXPECT_EQ(2, Run({"objects", folder + "/sample.qxw", "--rtf"}));

  // Only the workspace: the first tab, its classes, no members.
  ASSERT_EQ(0, Run({"objects", folder + "/sample.qxw"})) << Errors();
  EXPECT_NE(std::string::npos, Output().find("Classes:\n  orvdemo\n")) << Output();
  EXPECT_EQ(std::string::npos, Output().find("Members:")) << Output();
}

// Each name that can be given, tab, class and heading, fails in its own way with exit code 1 and a
// message quoting it; one argument too many is a mistake of use and exits with 2.
TEST_F(OrvantaTest, ObjectsNamesWhatItCannotFind) {
  const std::string folder = (HostPath() / "sample").string();
  ASSERT_EQ(0, Run({"sample", folder}));
  struct Case {
    std::vector<std::string> arguments;
    int exit;
    std::string message;
  };
  const Case kCases[] = {
      {{"Window", "w_nowhere"}, 1, "class \"w_nowhere\""},
      {{"Window", "w_main", "Gadgets"}, 1, "heading \"Gadgets\""},
      {{"Widgets"}, 1, "tab \"Widgets\""},
      {{"Window", "w_main", "Functions", "more"}, 2, "orvanta objects WORKSPACE [TAB [CLASS [HEADING]]] [--rtf FILE]"},
  };
  // A document asked for is not written over with panes other than those named.
  const std::string rtf = (HostPath() / "kept.rtf").string();
  for (const Case& c : kCases) {
    // Written anew for each case, so that a document overwritten in one case does not fail the
    // cases after it.
    std::ofstream(rtf, std::ios::binary) << "kept";
    std::vector<std::string> arguments{"objects", folder + "/sample.qxw", "--rtf", rtf};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    SCOPED_TRACE(c.message);
    EXPECT_EQ(c.exit, Run(arguments));
    EXPECT_NE(std::string::npos, Errors().find(c.message)) << Errors();
    std::ifstream in(rtf, std::ios::binary);
    EXPECT_EQ("kept", std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
  }
  EXPECT_EQ(2, Run({"objects"}));
  // A class not found still shows the tab's classes.
  EXPECT_EQ(1, Run({"objects", folder + "/sample.qxw", "window", "w_nowhere"}));
  EXPECT_NE(std::string::npos, Output().find("\n  w_main\n")) << Output();
}

}  // namespace
