// query_exports_test.cpp - the source-control questions Orvalang code asks, each called as the virtual machine
// calls it, with alice's client of the workspace connected to the folder-server provider.
#include <automation.h>
#include <qxhost/workspace_files.h>
#include <qxsys190.h>
#include <win/text.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "client_fixture.h"
#include "orvalang_frame.h"
#include "scc/query_exports.h"
#include "scc/settings_exports.h"
#include "scc/source_control_exports.h"
#include "testkit/automation_guard.h"


namespace scctest {
namespace {

using Texts = std::vector<std::u16string>;
using Optional = std::optional<std::u16string>;

// Runs the exported functions through hand-built Orvalang frames while alice is connected to the
// folder server. A test appends arguments to a frame, runs one export on it, then checks the
// result, its type and null flag, how many arguments were read and what the reference variables
// hold. Tests that need the state without a client call DisconnectAlice and ask again. Base set-up
// comes first, then the client entries, the connection and the owner window; tear-down destroys
// the window before the base fixture goes and clears the entries last.
class QueryExportsTest : public ClientFixture {
 protected:
  void SetUp() override {
    ClientFixture::SetUp();
    qxhost::SetSccClientEntries({nullptr, QX_LaunchProcessSccQueue});
    ConnectAlice();
    // The provider's windows need an active window to sit on, as the IDE's frame is.
    m_owner = CreateWindowExW(0, u"Static", u"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100, nullptr,
                              nullptr, nullptr, nullptr);
    SetActiveWindow(m_owner);
  }
  void TearDown() override {
    DestroyWindow(m_owner);
    ClientFixture::TearDown();
    qxhost::SetSccClientEntries({});
  }

  // A fresh frame for each call, because the result and the count of arguments read belong to one
  // run. Arguments are numbered from 0 in the order they are appended: after the five connection
  // texts and a directory, an array variable is ArrayAt(6).
  std::unique_ptr<OrvalangCall> Call() { return std::make_unique<OrvalangCall>(m_pool); }
  // The five connection texts of alice's project, as the exports read them.
  OrvalangCall& WithAlice(OrvalangCall& call, const std::u16string& provider = kProvider) {
    // The order is provider, user, project, server path, local path. These fill positions 0 to 4,
    // so whatever a test appends next starts at position 5.
    return call.Text(provider).Text(u"alice").Text(u"proj").Text(Path(u"server")).Text(Path(u"alice"));
  }
  // The workspace's stored connection texts, "(null)" for each missing one.
  Texts StoredSettings() {
    LPWSTR texts[5] = {};
    SCC_ReadConnectionSettings(m_pool, nullptr, &texts[0], &texts[1], &texts[2], &texts[3], &texts[4]);
    Texts stored;
    for (LPWSTR text : texts) {
      // The text is copied before the next line gives it back to the pool, so the returned vector
      // owns its strings and can be compared after later calls.
      stored.push_back(text ? text : u"(null)");
      ShrHeapFree(m_pool, text);
    }
    return stored;
  }
  static bool IsReadOnly(const std::u16string& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a missing file would
    // count as read-only. A missing file gives false here; where presence matters, pair this with
    // Exists.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
  }
  bool Exists(const std::u16string& path) const { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

  HWND m_owner = nullptr;
};

TEST_F(QueryExportsTest, PlaceholdersReadNothingAndLeaveTheResultAsItWas) {
  for (OrvalangCall::Function placeholder : {pl_getsourcedworkspaces, pl_getsourcedqxobjects,
                                             pl_getsourcecontrolledworkspace, pl_migratesourcedapplication,
                                             pl_migrateqxnativesource}) {
    auto call = Call();
    // The argument is there to be ignored. The export must still answer the virtual machine once,
    // yet set no result and take nothing from the frame.
    call->Text(u"unread").Run(placeholder);
    EXPECT_EQ(1, call->Answered());
    EXPECT_FALSE(call->Returned());
    EXPECT_EQ(0, call->Read());
  }
}

TEST_F(QueryExportsTest, ConnectedMeansTheOpenProjectWithExactlyTheseSettings) {
  struct Case {
    const char* name;
    Optional provider, user, project, local;
    LONG connected;
    LONG read;  // arguments taken: the first difference ends the reading
  };
  // Arguments are compared in order and the first mismatch ends the reading. For another project,
  // the provider and user match and the third text differs, so 3 are read and the local path is
  // not. The row with other letter case shows that the provider name is compared exactly. In the
  // last row the null user id is read second and differs from alice, so 2 are read and the answer
  // is both 0 and null.
  const Case kCases[] = {
      {"all four match", kProvider, u"alice", u"proj", Path(u"alice"), 1, 4},
      {"another local project path", kProvider, u"alice", u"proj", Path(u"bob"), 0, 4},
      {"the provider in other letter case", u"scc folder server", u"alice", u"proj", Path(u"alice"), 0, 1},
      {"another project", kProvider, u"alice", u"other", Path(u"alice"), 0, 3},
      {"a null user id", kProvider, std::nullopt, u"proj", Path(u"alice"), 0, 2},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    auto call = Call();
    call->Text(c.provider).Text(c.user).Text(c.project).Text(c.local).Run(pl_issourceconnected);
    EXPECT_EQ(c.connected, call->Result());
    EXPECT_EQ(VM_TYPE_BOOLEAN, call->ResultType());
    // A null argument read makes the answer null.
    EXPECT_EQ(c.user ? VM_RESULT_FLAGS : VM_RESULT_FLAGS | VM_VALUE_NULL, call->ResultFlags());
    EXPECT_EQ(c.read, call->Read());
  }
  // Without a client nothing is connected.
  DisconnectAlice();
  auto call = Call();
  // The same four texts that answered 1 in the first row now answer 0, so the match is made
  // against the live connection and not against stored settings.
  call->Text(kProvider).Text(u"alice").Text(u"proj").Text(Path(u"alice")).Run(pl_issourceconnected);
  EXPECT_EQ(0, call->Result());
}

TEST_F(QueryExportsTest, AdvancedOptionsOfTheConnectedProviderOnlyByItsExactName) {
  struct Case {
    const char* name;
    Optional provider;
    LONG supported;
  };
  const Case kCases[] = {
      {"its name", kProvider, 1},
      {"other letter case", u"SCC FOLDER SERVER", 0},
      {"another provider", u"Elsewhere", 0},
      {"null", std::nullopt, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    auto call = Call();
    call->Text(c.provider).Run(pl_supportadvancedoptions);
    EXPECT_EQ(c.supported, call->Result());
    EXPECT_EQ(VM_TYPE_BOOLEAN, call->ResultType());
  }

  testkit::AutomationGuard guard;
  // The answer must be registered before the export runs, because the dialog is modal and the call
  // does not return until something closes it. OK makes the export answer 1, and Cancel makes it
  // answer 0.
  guard.OnDialog(u"Options", [](const automation::Modal& modal) { EXPECT_TRUE(automation::ClickButton(modal.window, u"OK")); });
  auto shown = Call();
  shown->Run(pl_getadvancedoptions);
  EXPECT_EQ(1, shown->Result());
  guard.OnDialog(u"Options", [](const automation::Modal& modal) { EXPECT_TRUE(automation::ClickButton(modal.window, u"Cancel")); });
  auto cancelled = Call();
  cancelled->Run(pl_getadvancedoptions);
  EXPECT_EQ(0, cancelled->Result());
  // Two dialogs seen means that both answers came from a dialog really shown and closed.
  EXPECT_EQ(2u, guard.Seen().size());

  DisconnectAlice();
  auto none = Call();
  none->Text(kProvider).Run(pl_supportadvancedoptions);
  EXPECT_EQ(0, none->Result());
  EXPECT_EQ(0, none->Read()) << "without a connection the name is not read";
  auto noWindow = Call();
  // A result of 0 has two causes: the user cancelled the dialog, as above, or there is no
  // connection, as here.
  noWindow->Run(pl_getadvancedoptions);
  EXPECT_EQ(0, noWindow->Result());
}

TEST_F(QueryExportsTest, SourcedTargetsAreTheProjectsTargetFileNamesOfTheFolder) {
  AliceFiles({"app.qxt", "app.qxl", "sub/deep.qxt", "sub/readme.txt"}, true);
  // Taken before any query connects and compared again after the loop, because the exports open a
  // connection of their own from the texts passed and must not store those texts in the workspace.
  Texts before = StoredSettings();
  struct Case {
    const char* name;
    Optional directory;
    Texts names;
  };
  // Null and empty directories differ: null searches the whole project including sub, while an
  // empty text means the local root alone. Names come back without their folder, so sub/deep.qxt
  // is listed as deep.qxt. app.qxl and readme.txt do not appear, since they are not target files.
  const Case kCases[] = {
      {"no directory: the whole project", std::nullopt, {u"app.qxt", u"deep.qxt"}},
      {"the local root", Path(u"alice"), {u"app.qxt"}},
      {"an empty directory: the local root", u"", {u"app.qxt"}},
      {"the local root with a backslash", Path(u"alice\\"), {u"app.qxt"}},
      {"a folder relative to the local root", u"sub", {u"deep.qxt"}},
      {"a folder without targets", Path(u"log"), {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    auto call = Call();
    WithAlice(*call).Text(c.directory).RefArray().Run(pl_getsourcedtargets);
    EXPECT_EQ(0, call->Result());
    EXPECT_FALSE(call->ResultIsNull());
    EXPECT_EQ(VM_TYPE_INTEGER, call->ResultType());
    // An unset array is replaced by a marker text, so that it cannot pass for the empty array
    // expected of the folder without targets.
    EXPECT_EQ(c.names, call->ArrayAt(6).value_or(Texts{u"(no array)"}));
  }
  // A null variable still receives the array; the result says it was null.
  auto nullArray = Call();
  // The null directory does not count towards a null answer, as the first row of the table shows,
  // so the null result here comes from the array variable.
  WithAlice(*nullArray).Text(std::nullopt).RefArray(true).Run(pl_getsourcedtargets);
  EXPECT_EQ(0, nullArray->Result());
  EXPECT_TRUE(nullArray->ResultIsNull());
  EXPECT_EQ(before, StoredSettings()) << "a query's own connection does not speak for the workspace";

  auto unreachable = Call();
  // The provider cannot be connected, so the export answers -1 and null and leaves the array
  // variable unset. The variable itself was not null, so here the null answer comes from the
  // failure.
  WithAlice(*unreachable, u"Nobody Installed").Text(std::nullopt).RefArray().Run(pl_getsourcedtargets);
  EXPECT_EQ(-1, unreachable->Result());
  EXPECT_TRUE(unreachable->ResultIsNull());
  EXPECT_EQ(std::nullopt, unreachable->ArrayAt(6));
}

TEST_F(QueryExportsTest, TheProviderProposesAProjectThroughItsChooser) {
  // Gives the chooser a second project to offer beside proj.
  std::filesystem::create_directories(HostPath() / "server" / "other");
  testkit::AutomationGuard guard;
  // Registers the answer first and then runs the export, which blocks while the chooser is open.
  // The project name is captured by copy, so the handler does not depend on this lambda's
  // parameter.
  auto choose = [&](const std::u16string& project) {
    guard.OnDialog(u"Choose a project", [project](const automation::Modal& modal) {
      EXPECT_TRUE(automation::SelectRowByText(automation::FindControlByClass(modal.window, u"ListBox"), project));
      EXPECT_TRUE(automation::ClickButton(modal.window, u"OK"));
    });
    auto call = Call();
    // After the connection texts come a boolean at position 5 and the three variables the export
    // may rewrite: project at 6, server path at 7 and user id at 8.
    WithAlice(*call).Boolean(false).RefText(u"proj").RefText(Path(u"server")).RefText(u"alice").Run(
        pl_getsourceprojectpath);
    return call;
  };
  auto other = choose(u"other");
  EXPECT_EQ(0, other->Result());
  EXPECT_FALSE(other->ResultIsNull());
  EXPECT_EQ((Texts{u"other", Path(u"server"), u"alice"}), (Texts{other->TextAt(6), other->TextAt(7), other->TextAt(8)}));
  // The chooser opens again and is closed with OK, but picking the project already in use answers
  // -1, so a caller cannot take -1 to mean that the user cancelled.
  auto same = choose(u"proj");
  EXPECT_EQ(-1, same->Result()) << "the same project is no choice";
  EXPECT_EQ(u"proj", same->TextAt(6));
  EXPECT_EQ(2u, guard.Seen().size());

  // The basic build has no chooser: the texts passed come back.
  Register(u"Basic Server", {}, "sccprovider-basic.so");
  auto basic = Call();
  WithAlice(*basic, u"Basic Server").Boolean(false).RefText(u"proj").RefText(std::nullopt).RefText(u"alice").Run(
      pl_getsourceprojectpath);
  EXPECT_EQ(-1, basic->Result());
  EXPECT_TRUE(basic->ResultIsNull()) << "the aux path variable was null";
  // The null variable at position 7 now holds the server path, which is also the fourth connection
  // text. So -1 does not mean that the variables were left untouched; compare the refused
  // connections below.
  EXPECT_EQ((Texts{u"proj", Path(u"server"), u"alice"}), (Texts{basic->TextAt(6), basic->TextAt(7), basic->TextAt(8)}));

  // A project name longer than its field is refused with the connection, never cut: no chooser, and the
  // variables stay as they were.
  const std::u16string longProject(300, u'p');
  auto tooLong = Call();
  tooLong->Text(kProvider).Text(u"alice").Text(longProject).Text(Path(u"server")).Text(Path(u"alice")).Boolean(false);
  tooLong->RefText(u"proj").RefText(u"aux").RefText(u"user").Run(pl_getsourceprojectpath);
  // The variables keep proj, aux and user, which differ from the connection texts on purpose: had
  // the export written those texts back, the next check would show it.
  EXPECT_EQ(-1, tooLong->Result());
  EXPECT_EQ((Texts{u"proj", u"aux", u"user"}), (Texts{tooLong->TextAt(6), tooLong->TextAt(7), tooLong->TextAt(8)}));

  auto unreachable = Call();
  WithAlice(*unreachable, u"Nobody Installed").Boolean(false).RefText(u"proj").RefText(u"x").RefText(std::nullopt).Run(
      pl_getsourceprojectpath);
  EXPECT_EQ(-1, unreachable->Result());
  EXPECT_TRUE(unreachable->ResultIsNull()) << "the user id variable was null";
  EXPECT_EQ(u"x", unreachable->TextAt(7)) << "nothing stored without a connection";
  // Still the two dialogs from the first half: neither the basic build nor the two refused
  // connections opened a chooser.
  EXPECT_EQ(2u, guard.Seen().size());
}

// One Orvalang argument of a call: its kind and the value passed when it is not the null one.
struct Argument {
  // The Ref kinds are variables that the called function can write to; the others are plain
  // values. Pass has a case for each kind, so a new one needs a case there too.
  enum Kind { kText, kBoolean, kLong, kRefText, kRefBoolean, kRefLong, kRefArray } kind;
  std::u16string text;
  // Carries booleans as well as longs. A boolean is stored as 0 or 1 and turned back into bool by
  // Pass.
  LONG number = 0;
};
Argument TextArg(std::u16string text) { return {Argument::kText, std::move(text), 0}; }
Argument BooleanArg(bool on) { return {Argument::kBoolean, u"", on ? 1 : 0}; }
Argument LongArg(LONG number) { return {Argument::kLong, u"", number}; }
Argument RefTextArg(std::u16string text) { return {Argument::kRefText, std::move(text), 0}; }
Argument RefBooleanArg(bool on) { return {Argument::kRefBoolean, u"", on ? 1 : 0}; }
Argument RefLongArg(LONG number) { return {Argument::kRefLong, u"", number}; }
Argument RefArrayArg() { return {Argument::kRefArray, u"", 0}; }

// Appends one argument, null or with its value. A null keeps the argument's kind, so the function
// under test still finds the type it expects at that position. An array has no value to pass, so
// for it only the null flag matters.
void Pass(OrvalangCall& call, const Argument& argument, bool isNull) {
  switch (argument.kind) {
    case Argument::kText: call.Text(isNull ? Optional() : Optional(argument.text)); break;
    case Argument::kBoolean: call.Boolean(isNull ? std::nullopt : std::optional<bool>(argument.number != 0)); break;
    case Argument::kLong: call.Long(isNull ? std::nullopt : std::optional<LONG>(argument.number)); break;
    case Argument::kRefText: call.RefText(isNull ? Optional() : Optional(argument.text)); break;
    case Argument::kRefBoolean: call.RefBoolean(isNull ? std::nullopt : std::optional<bool>(argument.number != 0)); break;
    case Argument::kRefLong: call.RefLong(isNull ? std::nullopt : std::optional<LONG>(argument.number)); break;
    case Argument::kRefArray: call.RefArray(isNull); break;
  }
}

// Every function Orvalang calls, with each argument null in turn: once a null argument was read the answer is
// null. Arguments never read (after the first difference, or when the function stops early) change nothing,
// nor do the named exceptions: a null directory asks for the whole project, and the settings functions'
// fourteenth argument does not count.
TEST_F(QueryExportsTest, ANullArgumentReadMakesTheAnswerNull) {
  Register(u"Basic Server", {}, "sccprovider-basic.so");  // no project chooser: no window to answer
  testkit::AutomationGuard guard;
  // pl_getadvancedoptions opens this dialog. Cancelling it makes the export answer 0, which is
  // still not null, so the call without null arguments passes.
  guard.OnDialog(u"Options", [](const automation::Modal& modal) { EXPECT_TRUE(automation::ClickButton(modal.window, u"Cancel")); });
  const std::vector<Argument> alice = {TextArg(kProvider), TextArg(u"alice"), TextArg(u"proj"), TextArg(Path(u"server")),
                                       TextArg(Path(u"alice"))};
  // Takes the first list by value and extends the copy, so alice and basic can be reused for
  // several rows.
  auto plus = [](std::vector<Argument> first, const std::vector<Argument>& more) {
    first.insert(first.end(), more.begin(), more.end());
    return first;
  };
  std::vector<Argument> basic = alice;
  basic[0] = TextArg(u"Basic Server");
  // Five connection texts and nine more values make fourteen arguments. The last one has index 13,
  // the number given as not counted in the two rows for these settings.
  const std::vector<Argument> sccSettings = plus(
      alice, {BooleanArg(true), TextArg(Path(u"log\\scc.log")), LongArg(1), BooleanArg(false), BooleanArg(false),
              BooleanArg(true), LongArg(5), BooleanArg(false), BooleanArg(false)});
  const std::vector<Argument> sccSettingRefs = {RefTextArg(u"p"),  RefTextArg(u"u"),   RefTextArg(u"j"),   RefTextArg(u"a"),
                                                RefTextArg(u"l"),  RefBooleanArg(true), RefTextArg(u"f"),  RefLongArg(1),
                                                RefBooleanArg(false), RefBooleanArg(false), RefBooleanArg(true),
                                                RefLongArg(5), RefBooleanArg(false), RefBooleanArg(false)};
  const std::vector<Argument> svnSettings = {TextArg(u"Subversion (SVN)"), TextArg(u"alice"), TextArg(u"secret"),
                                             TextArg(u"svn://nowhere"), TextArg(Path(u"alice")), BooleanArg(true),
                                             TextArg(Path(u"log\\svn.log")), LongArg(1), BooleanArg(false), LongArg(5)};
  const std::vector<Argument> gitSettings = {TextArg(u"Git"), TextArg(u"alice"), TextArg(u"secret"), TextArg(u"Alice"),
                                             TextArg(u"alice@example.org"), TextArg(u"git://nowhere"),
                                             TextArg(Path(u"alice")), BooleanArg(true), TextArg(Path(u"log\\git.log")),
                                             LongArg(1), BooleanArg(false), LongArg(5)};
  // Builds the argument list of a getter from that of its setter: the same order and types, but as
  // variables. It knows texts and booleans and treats anything else as a long, so the list passed
  // in must hold only these three kinds of value.
  auto refsLike = [](const std::vector<Argument>& values) {
    std::vector<Argument> refs;
    for (const Argument& value : values)
      refs.push_back(value.kind == Argument::kText      ? RefTextArg(u"x")
                     : value.kind == Argument::kBoolean ? RefBooleanArg(false)
                                                        : RefLongArg(0));
    return refs;
  };
  // Serves in two places: as notCounted it exempts no argument, and as the position to make null
  // it leaves them all set. Being -1, it cannot equal an index.
  constexpr int kNone = -1;
  struct Case {
    const char* name;
    OrvalangCall::Function function;
    std::vector<Argument> arguments;
    // Counted from 0, so the 5 for pl_getsourcedtargets is the directory that follows the five
    // connection texts.
    int notCounted = kNone;  // the one argument whose null leaves the answer as it is
    bool setsResult = true;
  };
  // A row need not succeed to be useful. With every argument set, the answer must merely not be
  // null, and -1 for the unknown target none.qxt meets that.
  const Case kCases[] = {
      {"pl_isworkspaceeditable", pl_isworkspaceeditable, {}},
      {"pl_istargeteditable", pl_istargeteditable, {TextArg(Path(u"alice\\app.qxt"))}},
      {"pl_supportadvancedoptions", pl_supportadvancedoptions, {TextArg(kProvider)}},
      {"pl_getadvancedoptions", pl_getadvancedoptions, {}},
      {"pl_getsourcedworkspaces", pl_getsourcedworkspaces, {TextArg(u"unread")}, kNone, false},
      {"pl_getsourcedtargets", pl_getsourcedtargets, plus(alice, {TextArg(Path(u"alice")), RefArrayArg()}), 5},
      {"pl_getsourcedqxobjects", pl_getsourcedqxobjects, {TextArg(u"unread")}, kNone, false},
      {"pl_getsourcecontrolledworkspace", pl_getsourcecontrolledworkspace, {TextArg(u"unread")}, kNone, false},
      {"pl_issourcecontrolledwebtarget", pl_issourcecontrolledwebtarget, {TextArg(u"none.qxt")}},
      {"pl_getsourcecontrolledwebtarget", pl_getsourcecontrolledwebtarget, {TextArg(u"none.qxt")}},
      {"pl_migratesourcedapplication", pl_migratesourcedapplication, {TextArg(u"unread")}, kNone, false},
      {"pl_migrateqxnativesource", pl_migrateqxnativesource, {TextArg(u"unread")}, kNone, false},
      {"pl_getsourceprojectpath", pl_getsourceprojectpath,
       plus(basic, {BooleanArg(false), RefTextArg(u"proj"), RefTextArg(Path(u"server")), RefTextArg(u"alice")})},
      {"pl_issourceconnected", pl_issourceconnected,
       {TextArg(kProvider), TextArg(u"alice"), TextArg(u"proj"), TextArg(Path(u"alice"))}},
      {"PL_GetSourceControlSystemType", PL_GetSourceControlSystemType, {RefTextArg(u"x")}},
      {"pl_getdefaultsourceprovider", pl_getdefaultsourceprovider, {RefTextArg(u"x")}},
      {"pl_getsourceproviders", pl_getsourceproviders, {RefArrayArg()}},
      {"pl_sourcecontroladvancedoptions", pl_sourcecontroladvancedoptions, {TextArg(u"no such system")}},
      {"pl_setsvnsourcecontrolinfo", pl_setsvnsourcecontrolinfo, svnSettings},
      {"pl_getsvnsourcecontrolinfo", pl_getsvnsourcecontrolinfo, refsLike(svnSettings)},
      {"pl_setgitsourcecontrolinfo", pl_setgitsourcecontrolinfo, gitSettings},
      {"pl_getgitsourcecontrolinfo", pl_getgitsourcecontrolinfo, refsLike(gitSettings)},
      {"pl_getsourcecontrolinfo", pl_getsourcecontrolinfo, sccSettingRefs, 13},
      // Last: a null connection text changes the stored settings.
      {"pl_setsourcecontrolinfo", pl_setsourcecontrolinfo, sccSettings, 13},
  };
  // Storing the settings with another project asks whether the old local copies may go: they stay, each time.
  int keepCopies = automation::AddModalHandler([](const automation::Modal& modal) {
    // Returning false declines the window, so this handler does not press a button in the Options
    // dialog or in an unrelated message box.
    if (modal.kind != automation::ModalKind::MessageBox || modal.text.find(u"obsolete") == std::u16string::npos)
      return false;
    // Falls back to Cancel when the box has no No button.
    HWND no = GetDlgItem(modal.window, IDNO);
    return automation::Click(no ? no : GetDlgItem(modal.window, IDCANCEL));
  });
  // Removes the handler in its destructor, because the ASSERT lines in the loop below return from
  // the test early and would skip a plain call at the end.
  struct RemoveHandler {
    int id;
    ~RemoveHandler() { automation::RemoveModalHandler(id); }
  } removeHandler{keepCopies};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Builds the whole frame anew for each run, with at most one argument null, so no variable
    // written by an earlier run is carried into the next. That the function answered exactly once
    // is checked here for every run.
    auto call = [&](int nullAt) {
      auto made = Call();
      for (size_t i = 0; i < c.arguments.size(); ++i) Pass(*made, c.arguments[i], static_cast<int>(i) == nullAt);
      made->Run(c.function);
      EXPECT_EQ(1, made->Answered());
      return made;
    };
    // The run without nulls is the baseline: its result type must also be the type of each answer
    // with a null argument.
    auto plain = call(kNone);
    if (!c.setsResult) {
      EXPECT_FALSE(plain->Returned());
      EXPECT_EQ(0, plain->Read());
    } else {
      ASSERT_TRUE(plain->Returned());
      EXPECT_FALSE(plain->ResultIsNull()) << "without a null argument";
    }
    for (size_t i = 0; i < c.arguments.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "argument " << i + 1 << " null");
      auto withNull = call(static_cast<int>(i));
      if (!c.setsResult) {
        EXPECT_FALSE(withNull->Returned());
        continue;
      }
      ASSERT_TRUE(withNull->Returned());
      EXPECT_EQ(plain->ResultType(), withNull->ResultType());
      // Read is a count and i an index, so argument i was taken only if the count is greater than
      // i. When pl_issourceconnected gets a null user id, i is 1 and 2 arguments are read, so it
      // was taken. A function that stopped after 1 would not have reached it.
      const bool read = withNull->Read() > static_cast<LONG>(i);
      // Checks both directions: a null that was read and counts must make the answer null, and one
      // that was not read or is exempt must leave it not null.
      EXPECT_EQ(read && static_cast<int>(i) != c.notCounted, withNull->ResultIsNull()) << "read: " << read;
    }
  }
}

TEST_F(QueryExportsTest, EditableWorkspaceAndTargetFollowReadOnlyAndCheckOut) {
  std::vector<std::u16string> targets = AliceFiles({"in.qxt", "out.qxt"}, true);
  // Both files are made writable before one is checked out, so the 0 expected for in.qxt shows
  // that a writable file is not enough: the target must be checked out as well.
  for (const std::u16string& target : targets) SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
  LPCWSTR out[] = {targets[1].c_str()};
  ASSERT_EQ(S_OK, m_scc->Checkout(1, out, nullptr, nullptr));
  struct Case {
    const char* name;
    std::u16string path;
    LONG editable;
  };
  const Case kCases[] = {{"checked in", targets[0], 0}, {"checked out by alice", targets[1], 1}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    auto call = Call();
    call->Text(c.path).Run(pl_istargeteditable);
    EXPECT_EQ(c.editable, call->Result());
    EXPECT_EQ(VM_TYPE_BOOLEAN, call->ResultType());
  }
  // The workspace is judged differently from a target: no check-out is made for it here, and the
  // answer changes with the file's read-only attribute alone.
  auto writable = Call();
  writable->Run(pl_isworkspaceeditable);
  EXPECT_EQ(1, writable->Result());
  SetFileAttributesW(m_workspace.c_str(), FILE_ATTRIBUTE_READONLY);
  auto readOnly = Call();
  readOnly->Run(pl_isworkspaceeditable);
  EXPECT_EQ(0, readOnly->Result());
  // Put back so that later work on the workspace file does not meet a read-only file.
  SetFileAttributesW(m_workspace.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(QueryExportsTest, AWebTargetIsKeptALibraryTargetFetchedOnlyToAskGoesAgain) {
  MakeFile("alice/lib.qxt", "Save Format v1.0\r\ntype \"qx\";\r\napplib \"app.qxl\";\r\n");
  MakeFile("alice/site.qxt", "Save Format v1.0\r\ntype \"web\";\r\n");
  std::vector<std::u16string> targets = {Path(u"alice\\lib.qxt"), Path(u"alice\\site.qxt")};
  std::vector<LPCWSTR> pointers = Pointers(targets);
  ASSERT_EQ(S_OK, m_scc->Add(2, pointers.data(), nullptr, nullptr, nullptr));
  // Both targets are now in the provider, so their local copies are deleted to force the export to
  // fetch them. The name is what follows the last backslash, such as lib.qxt.
  for (const std::u16string& target : targets) {
    SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
    std::filesystem::remove(HostPath() / "alice" / text::ToUtf8(target.substr(target.rfind(u'\\') + 1)));
  }
  struct Case {
    const char* name;
    std::u16string argument;
    LONG kind;
    bool kept;
  };
  // The answer has three values although its type is boolean: 1 for a web target, 0 for a library
  // target and -1 when the target cannot be had. The order of the rows matters, since the third
  // needs the site.qxt that the second left on disk.
  const Case kCases[] = {
      {"a library target", u"lib.qxt", 0, false},
      {"a web target", u"site.qxt", 1, true},
      {"a web target now local, by its full path", Path(u"alice\\site.qxt"), 1, true},
      {"a target the provider does not have", u"none.qxt", -1, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    auto call = Call();
    call->Text(c.argument).Run(pl_issourcecontrolledwebtarget);
    EXPECT_EQ(c.kind, call->Result());
    EXPECT_EQ(VM_TYPE_BOOLEAN, call->ResultType());
    // Resolves a bare name against alice's folder, so that rows with a name and the row with a
    // full path are checked alike. Cutting off the folder prefix leaves lib.qxt, which is then
    // looked up on the host side.
    LPWSTR full = ShrPathResolve(Path(u"alice").c_str(), c.argument.c_str());
    EXPECT_EQ(c.kept, std::filesystem::exists(HostPath() / "alice" / text::ToUtf8(std::u16string(full).substr(Path(u"alice\\").size()))));
    ShrFree(full);
  }
  DisconnectAlice();
  auto call = Call();
  // site.qxt is still on disk from the rows above, yet the answer is -1: without a client the
  // export does not fall back on the local file.
  call->Text(u"site.qxt").Run(pl_issourcecontrolledwebtarget);
  EXPECT_EQ(-1, call->Result()) << "no client";
}

TEST_F(QueryExportsTest, TheProductsOwnTargetIsALibraryTargetAndALocalEditStays) {
  // The target as the product writes it: no "type" line.
  const std::u16string target = Path(u"alice\\app.qxt");
  ASSERT_TRUE(qxhost::WriteTargetFile({target, u"orvdemo", Path(u"alice\\app.qxl"), {Path(u"alice\\app.qxl")}, {}}));
  ASSERT_EQ(std::string::npos, HostContents("alice/app.qxt").find("type"));
  LPCWSTR names[] = {target.c_str()};
  ASSERT_EQ(S_OK, m_scc->Add(1, names, nullptr, nullptr, nullptr));
  // The user made the file writable and edited it.
  ASSERT_TRUE(SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL));
  const std::string edited = HostContents("alice/app.qxt") + "appname \"edited here\";\r\n";
  MakeFile("alice/app.qxt", edited);
  // Empties the journal, so that the lines examined below come from the query and not from adding
  // the file.
  TakeJournal();

  // Asked by bare name and by full path. In both cases the edited text must survive, the file must
  // stay writable, and the journal must show no get, which could have overwritten the edit.
  for (const std::u16string& argument : {std::u16string(u"app.qxt"), target}) {
    SCOPED_TRACE(text::ToUtf8(argument));
    auto call = Call();
    call->Text(argument).Run(pl_issourcecontrolledwebtarget);
    EXPECT_EQ(0, call->Result()) << "a library target";
    EXPECT_EQ(edited, HostContents("alice/app.qxt"));
    EXPECT_FALSE(IsReadOnly(target));
    for (const std::string& line : TakeJournal()) EXPECT_EQ(std::string::npos, line.find("SccGet")) << line;
  }
  // Not here: fetched to be asked, and gone again.
  ASSERT_TRUE(DeleteFileW(target.c_str()));
  // The same question with no local file has to fetch it, and the copy is removed afterwards.
  // Together with the loop above this sets the rule: a file that was already there is left alone,
  // and one fetched just to be read is not.
  auto fetched = Call();
  fetched->Text(u"app.qxt").Run(pl_issourcecontrolledwebtarget);
  EXPECT_EQ(0, fetched->Result());
  EXPECT_FALSE(Exists(target));
}

TEST_F(QueryExportsTest, FetchingAWebTargetGetsItsMapsFilesReadOnlyUnlessCheckedOut) {
  MakeFile("alice/site.qxt", "Save Format v1.0\r\ntype \"web\";\r\n");
  // The map names web as a folder of the target. That is how the export learns of a.htm and b.htm,
  // which the target file itself does not mention.
  MakeFile("alice/site.qxg", "@begin Directories\r\n web \"\";\r\n@end;\r\n");
  std::vector<std::u16string> files = AliceFiles({"web/a.htm", "web/b.htm"});
  std::vector<std::u16string> all = {Path(u"alice\\site.qxt"), Path(u"alice\\site.qxg"), files[0], files[1]};
  std::vector<LPCWSTR> pointers = Pointers(all);
  ASSERT_EQ(S_OK, m_scc->Add(4, pointers.data(), nullptr, nullptr, nullptr));
  // Clears the attribute first, because DeleteFileW refuses a read-only file.
  auto removeLocal = [&](const std::vector<std::u16string>& paths) {
    for (const std::u16string& path : paths) {
      SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileW(path.c_str());
    }
  };
  removeLocal(all);
  auto call = Call();
  call->Text(u"site.qxt").Run(pl_getsourcecontrolledwebtarget);
  EXPECT_EQ(1, call->Result());
  EXPECT_EQ(VM_TYPE_BOOLEAN, call->ResultType());
  for (const std::u16string& path : all) EXPECT_TRUE(Exists(path)) << text::ToUtf8(path);
  EXPECT_TRUE(IsReadOnly(files[0]) && IsReadOnly(files[1])) << "controlled, not checked out";

  // alice's own check-out is not overwritten: the get reports it, and that file stays writable.
  LPCWSTR out[] = {files[1].c_str()};
  ASSERT_EQ(S_OK, m_scc->Checkout(1, out, nullptr, nullptr));
  // Takes away the target and a.htm but leaves the map and the checked-out b.htm, so the next call
  // has something to fetch and something it must not touch.
  removeLocal({all[0], files[0]});
  auto checkedOut = Call();
  checkedOut->Text(u"site.qxt").Run(pl_getsourcecontrolledwebtarget);
  // A result of 0 does not mean that nothing was fetched: a.htm is back and read-only, and the 0
  // reports the checked-out file.
  EXPECT_EQ(0, checkedOut->Result());
  EXPECT_TRUE(Exists(files[0]) && IsReadOnly(files[0]));
  EXPECT_FALSE(IsReadOnly(files[1]));

  auto missing = Call();
  missing->Text(u"none.qxt").Run(pl_getsourcecontrolledwebtarget);
  EXPECT_EQ(0, missing->Result());
}

TEST_F(QueryExportsTest, DefaultProviderFromTheWorkspaceElseTheRegistry) {
  // While alice is connected the workspace's own provider is the answer, and it replaces the text
  // the variable held.
  auto fromWorkspace = Call();
  fromWorkspace->RefText(u"before").Run(pl_getdefaultsourceprovider);
  EXPECT_EQ(0, fromWorkspace->Result());
  EXPECT_EQ(kProvider, fromWorkspace->TextAt(0));

  DisconnectAlice();
  Register(u"Second Server");  // registering makes it the default
  auto fromRegistry = Call();
  // The null variable receives the name and the result is 0, yet the answer is flagged null
  // because a null argument was read.
  fromRegistry->RefText(std::nullopt).Run(pl_getdefaultsourceprovider);
  EXPECT_EQ(0, fromRegistry->Result());
  EXPECT_TRUE(fromRegistry->ResultIsNull());
  EXPECT_EQ(u"Second Server", fromRegistry->TextAt(0));

  HKEY root = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\SourceCodeControlProvider", 0, KEY_ALL_ACCESS, &root));
  // Both providers stay installed; only the choice of a default goes. The export then answers -1
  // and null and does not touch the variable, instead of picking one of the installed names.
  RegDeleteValueW(root, u"ProviderRegKey");
  RegCloseKey(root);
  auto none = Call();
  none->RefText(u"before").Run(pl_getdefaultsourceprovider);
  EXPECT_EQ(-1, none->Result());
  EXPECT_TRUE(none->ResultIsNull());
  EXPECT_EQ(u"before", none->TextAt(0));
}

TEST_F(QueryExportsTest, InstalledProvidersAsAnArrayOfNames) {
  Register(u"Second Server");
  auto call = Call();
  call->RefArray().Run(pl_getsourceproviders);
  EXPECT_EQ(0, call->Result());
  EXPECT_FALSE(call->ResultIsNull());
  EXPECT_EQ((Texts{kProvider, u"Second Server"}), call->ArrayAt(0).value_or(Texts{}));

  // With the installed key gone there is no list at all, which the export reports as -1 and null
  // instead of storing an empty array.
  ASSERT_EQ(ERROR_SUCCESS, RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\SourceCodeControlProvider\\InstalledSCCProviders"));
  auto none = Call();
  none->RefArray().Run(pl_getsourceproviders);
  EXPECT_EQ(-1, none->Result());
  EXPECT_TRUE(none->ResultIsNull());
  EXPECT_EQ(std::nullopt, none->ArrayAt(0)) << "the variable keeps what it held";
}

TEST_F(QueryExportsTest, WithoutTheEngineTheSystemTypeIsEmpty) {
  // Both rounds must give 0 and store an empty text, even over the earlier content or into a null
  // variable. The null flag of the answer is the one thing that differs between them.
  for (bool isNull : {false, true}) {
    SCOPED_TRACE(isNull ? "null variable" : "variable");
    auto call = Call();
    call->RefText(isNull ? Optional() : Optional(u"before")).Run(PL_GetSourceControlSystemType);
    EXPECT_EQ(0, call->Result());
    EXPECT_EQ(isNull, call->ResultIsNull());
    EXPECT_EQ(u"", call->TextAt(0));
  }
}

}  // namespace
}  // namespace scctest
