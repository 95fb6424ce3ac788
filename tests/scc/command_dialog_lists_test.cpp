// command_dialog_lists_test.cpp - the lines the source-control command dialog lists for what is selected:
// libraries and their entries, targets with their libraries or folder tree, files, and the objects a library's
// map file records; each line once, in the case the provider wants, checked by the status alice's client reports.
#include <ide_services.h>
#include <qxsys190.h>
#include <win/text.h>

#include <algorithm>
#include <filesystem>

#include "command_dialog_fixture.h"
#include "refresh_fixture.h"
#include "framework/holders/string_object_ptr.h"
#include "framework/utilities/source_control_map.h"
#include "framework/utilities/service_query.h"
#include "providers/library_item.h"
#include "providers/workspace_items.h"
#include "librarypainter/view.h"
#include "scc/sms_binding.h"
#include "scc/source_control_map.h"
#include "testkit/scc_server.h"

#include <qxshr190/key_store.h>
#include <scc_api.h>
#include <fstream>
#include <sstream>

namespace scctest {
namespace {

// These tests drive the source-control command dialog for selections of libraries, targets,
// folders, files and a whole workspace, and compare the lines it lists and checks with a fixed
// expectation. Alice's client runs the dialog, while a second, directly connected provider user
// called bob changes the same server behind her back. Most tests follow one path: connect alice,
// build files or libraries in the sample folder, let bob act, then collect the lines through
// LinesFor, which cancels the dialog. Alice has to be connected before files are added, and bob
// only after her files are on the server. Sorting the texts here frees the comparisons from the
// order in which the dialog lists them.
std::vector<std::u16string> TextsOf(const std::vector<DialogLine>& lines) {
  std::vector<std::u16string> texts;
  for (const DialogLine& line : lines) texts.push_back(line.text);
  std::sort(texts.begin(), texts.end());
  return texts;
}

// Adds to the dialog fixture what these tests need: real libraries and provider items to select, a
// second user on the same server, and direct access to the server's journal and records.
class CommandDialogListsTest : public CommandDialogTest {
 protected:
  // A library in the sample folder with the entries given ("name.suffix").
  std::u16string MakeLibrary(const std::string& relative, const std::vector<std::u16string>& entries) {
    // The same relative name is used in two spellings: with backslashes for the library calls and,
    // after the replacement below, with slashes for the host file system, which has to have the
    // parent folder before the library is created.
    const std::u16string path = Path(text::FromUtf8("sample\\" + relative));
    std::string host = relative;
    std::replace(host.begin(), host.end(), '\\', '/');
    std::filesystem::create_directories((HostPath() / "sample" / host).parent_path());
    EXPECT_EQ(0, ShrLibraryCreate(nullptr, path.c_str(), u""));
    HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), 2, 0);
    EXPECT_NE(nullptr, library);
    for (const std::u16string& entry : entries) {
      // Each entry gets a one-line source naming itself, so entries differ in content as well as
      // in name.
      const std::u16string source = u"// " + entry + u"\r\n";
      EXPECT_EQ(0, ShrEntryOpen(library, entry.c_str(), SHR_ENTRY_WRITE, u""));
      // The length is in bytes and includes the terminating null: "// w_one.win" with its line end
      // is 14 characters, so 15 times 2 gives 30 bytes.
      ShrEntryWrite(library, source.c_str(), static_cast<DWORD>((source.size() + 1) * sizeof(char16_t)));
      // The entry is closed through the library handle, so one entry has to be finished before the
      // next is opened.
      EXPECT_EQ(0, ShrEntryClose(library));
    }
    ShrLibraryClose(library);
    return path;
  }
  InterfacePtr<IUnknown> LibraryItem(const std::u16string& path) const {
    InterfacePtr<IUnknown> item;
    // A library is addressed with the type in the query part of its URL; TargetItem below passes
    // the bare file URL.
    StringObjectPtr url((u"file://" + path + u"?type=Library").c_str());
    EXPECT_EQ(S_OK, UB_CreateLibraryItem(m_host->Services(), url.Get(), 0, IID_IUB_ProviderItem,
                                         reinterpret_cast<void**>(item.Out())));
    return item;
  }
  InterfacePtr<IUnknown> TargetItem(const std::u16string& path) const {
    InterfacePtr<IUnknown> item;
    StringObjectPtr url((u"file://" + path).c_str());
    EXPECT_EQ(S_OK, FP_CreateTargetItem(m_host->Services(), url.Get(), -1, 1, IID_IUB_ProviderItem,
                                        reinterpret_cast<void**>(item.Out())));
    return item;
  }
  // Adds a target file to the open workspace.
  void AddTarget(const std::u16string& path) {
    // Goes through the host's own service, so the target becomes part of the workspace that is
    // open while the dialog runs. Both the result code and the added flag are checked, since a
    // successful call alone does not say that the target was taken.
    auto service = qxlib::QueryServiceAs<IQX_AddTargetService>(m_host->Services(), IID_IQX_AddTargetService);
    ASSERT_TRUE(service);
    LONG added = 0;
    ASSERT_EQ(S_OK, service->AddTarget(path.c_str(), &added));
    ASSERT_NE(0, added);
  }
  // The dialog's lines for the items; the dialog is cancelled.
  std::vector<DialogLine> LinesFor(LONG command, const std::vector<InterfacePtr<IUnknown>>& items) {
    std::vector<DialogLine> lines;
    // The lines are copied inside the callback because the list exists only while the dialog is
    // open. Cancelling keeps the command from being confirmed, so a test can call this repeatedly
    // on the same state. The result is empty if the callback never gets to run.
    Run(command, items, [&](HWND dialog) {
      lines = Lines(dialog);
      automation::Click(GetDlgItem(dialog, IDCANCEL));
    });
    return lines;
  }
  static std::u16string Lower(const std::u16string& text) { return text::ToLower(text); }
  // bob's provider calls on files of his folder T:\bob (names relative to it).
  void ConnectBob() {
    // Rewrites the user list with both names, so alice stays known to the server.
    MakeFile("server/users", "alice\nbob\n");  // bob without a password, so his connection asks nothing
    // Only the lists folder is made here; tests that let bob work in another folder create it
    // themselves before his first call.
    std::filesystem::create_directories(HostPath() / "bob" / "lists");
    // The pool is created before the connection that uses it, and the pointer also tells TearDown
    // that there is something to undo. A failed assertion ends only this method, which is why the
    // tests call it inside ASSERT_NO_FATAL_FAILURE.
    m_bobPool = ShrHeapCreate(0);
    m_bob.ideContext = m_host->Context();
    m_bob.pool = m_bobPool;
    ASSERT_EQ(0, SMS_Connect(&m_bob, kProvider, u"bob", u"sample", Path(u"server").c_str(), Path(u"bob").c_str(), 1, 1));
  }
  // Runs one provider function on one file through bob's own binding, bypassing the dialog and
  // alice's client. The name is relative to his folder and written with backslashes, such as
  // "lists\one.qxg"; the result is the provider's return code.
  long Bob(SmsFunction which, const std::u16string& name) {
    return ProviderFileCall(m_bob.binding, which, Path(u"bob\\" + name));
  }
  void TearDown() override {
    // Bob's connection refers to the pool, so it is closed before the pool is destroyed, and both
    // go before the base class takes down the host whose context the connection was given.
    if (m_bobPool) {
      SMS_Disconnect(&m_bob);
      ShrHeapDestroy(m_bobPool);
    }
    CommandDialogTest::TearDown();
  }
  // The provider's calls of a function since the journal began, with their file counts.
  std::vector<long> JournalCounts(const std::string& function) const {
    std::ifstream in(HostPath() / "server" / "journal");
    std::vector<long> counts;
    // Fields are separated by tabs, the function name first and the file count second. A line
    // starting with SccGet, a tab and 2 adds 2 to the result for "SccGet". Lines of other
    // functions, or whose second field does not start with a digit, are skipped, so std::stol
    // always has digits to read.
    for (std::string line; std::getline(in, line);) {
      std::istringstream fields(line);
      std::string name, files;
      if (std::getline(fields, name, '\t') && name == function && std::getline(fields, files, '\t') &&
          !files.empty() && std::isdigit(static_cast<unsigned char>(files[0])))
        counts.push_back(std::stol(files));
    }
    return counts;
  }

  // The server's keeper marks a file locked or pinned in its record.
  void MarkOnServer(const std::string& name, bool locked, bool pinned) {
    // Looks through the server's folders for the record that names the file, so the file has to be
    // on the server already. The mark is written straight into the record and no client is told,
    // so a client sees it only when it asks the server again.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(HostPath() / "server")) {
      if (entry.path().filename() != "record") continue;
      std::stringstream bytes;
      bytes << std::ifstream(entry.path()).rdbuf();
      std::string text = bytes.str();
      // The leading backslash and the line end make this match a whole file name at the end of a
      // path: "locked.srw" does not match a record for "unlocked.srw".
      if (text.find("\\" + name + "\n") == std::string::npos) continue;
      const size_t marks = text.find("\nmarks\t");
      ASSERT_NE(std::string::npos, marks);
      // Replaces the marks line up to but not including its line end, leaving the rest of the
      // record as it was. For locked.srw, marked locked and not pinned, the fields become 0, 1 and
      // 0.
      text.replace(marks, text.find('\n', marks + 1) - marks,
                   std::string("\nmarks\t0\t") + (locked ? "1" : "0") + "\t" + (pinned ? "1" : "0"));
      // The old text is already in memory and the reading stream is closed, so the file can be
      // truncated and written in full. The search ends right after the first match.
      std::ofstream(entry.path(), std::ios::binary | std::ios::trunc) << text;
      return;
    }
    FAIL() << "no record of " << name;
  }

  SMS_Connection m_bob{};
  // Null as long as bob is not connected; TearDown relies on that in the tests that do without
  // him.
  ShrPool* m_bobPool = nullptr;
};

TEST_F(CommandDialogListsTest, ALibraryListsItsObjectsOnceEachAsExportFiles) {
  ConnectAlice();
  // Five entries stand for three objects. w_Main.win is listed as w_main.srw, f_calc.fun as
  // f_calc.srf and d_cust.gto as d_cust.srd, while the stored w_Main.srw and notes.txt add no line
  // of their own.
  const std::u16string library =
      MakeLibrary("lists\\Mine.qxl", {u"w_Main.win", u"f_calc.fun", u"d_cust.gto", u"w_Main.srw", u"notes.txt"});
  // Its name differs from the first library's only in case and suffix, so a line for w_other would
  // show that the runtime library was read.
  const std::u16string runtime = MakeLibrary("lists\\mine.qxd", {u"w_other.win"});
  const std::u16string prefix = Lower(library);
  // The library selected twice and a runtime library: each object once, the runtime library nothing; the
  // exported source kept in the library and the entry of no kind are no objects.
  std::vector<DialogLine> lines =
      LinesFor(kSccCommandRefreshStatus, {LibraryItem(library), LibraryItem(runtime), LibraryItem(library)});
  // The whole vector is compared, so a repeated object from the library selected twice would fail
  // the test just as a missing one would.
  EXPECT_EQ((std::vector<std::u16string>{prefix + u"(d_cust.srd)", prefix + u"(f_calc.srf)", prefix + u"(w_main.srw)"}),
            TextsOf(lines));
  // Nothing was added to source control here, and Refresh Status still checks every line.
  for (const DialogLine& line : lines) EXPECT_TRUE(line.checked) << text::ToUtf8(line.text);
}

// A case-sensitive provider gets the folders as the disk spells them.
TEST_F(CommandDialogListsTest, LinesAreLowerCasedUnlessTheProviderKeepsCase) {
  MakeFile("sample/Lists/ReadMe.TXT", "text\r\n");
  const std::u16string file = Path(u"sample\\Lists\\ReadMe.TXT");
  struct Case {
    const char16_t* caseSensitive;
    // With "1" the folder keeps the spelling "Lists", but the file name itself is still expected
    // in lower case: "ReadMe.TXT" becomes "readme.txt".
    std::u16string shown;
  } cases[] = {{u"0", Lower(file)}, {u"1", Path(u"sample\\Lists\\") + u"readme.txt"}};
  for (const Case& test : cases) {
    SCOPED_TRACE(text::ToUtf8(test.caseSensitive));
    // Written before the connection is made, so that the client of this round starts out with the
    // setting.
    SysWriteProfileString(nullptr, u"library", u"scccasesensitive", test.caseSensitive);
    ConnectAlice();
    std::vector<DialogLine> lines = LinesFor(kSccCommandRefreshStatus, {FileItem(file)});
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ(test.shown, lines[0].text);
    // The host lets go of the client first, then the client is disconnected and released. Clearing
    // m_scc leaves no pointer to the released client before ConnectAlice supplies a new one in the
    // next round.
    qxhost::BindSccClient(nullptr);
    m_scc->Disconnect();
    m_scc->Release();
    m_scc = nullptr;
  }
}

TEST_F(CommandDialogListsTest, ATargetListsItsFileAndTheObjectsOfItsLibrariesOnce) {
  ConnectAlice();
  const std::u16string first = MakeLibrary("lists\\first.qxl", {u"w_one.win"});
  const std::u16string second = MakeLibrary("lists\\second.qxl", {u"f_two.fun"});
  const std::u16string target = Path(u"sample\\lists\\both.qxt");
  // The target file names its libraries in the list at the end; first is given once more on its
  // own ahead of that list.
  ASSERT_TRUE(qxhost::WriteTargetFile({target, u"both", first, {first, second}}));
  AddTarget(target);
  // The target and one of its libraries selected: the library's object is listed once.
  std::vector<DialogLine> lines = LinesFor(kSccCommandRefreshStatus, {TargetItem(target), LibraryItem(second)});
  // Three lines for two selected items: the target's own file and one object from each library.
  // The libraries themselves get no line, and f_two is not repeated although its library is
  // reached both through the target and directly.
  EXPECT_EQ((std::vector<std::u16string>{Lower(target), Lower(first) + u"(w_one.srw)", Lower(second) + u"(f_two.srf)"}),
            TextsOf(lines));
}

TEST_F(CommandDialogListsTest, AFolderTargetListsItsTreeWithoutTheControlFileOrALinkBackUp) {
  ConnectAlice();
  for (const char* name : {"site/index.html", "site/vssver.scc", "site/css/main.css", "site/css/deep/x.css",
                           "elsewhere/shared.js"})
    MakeFile(std::string("sample/") + name, "x\r\n");
  const std::filesystem::path site = HostPath() / "sample" / "site";
  // The link leads back to the folder that contains it, so a walk that followed it would find the
  // same files again under css\loop, and again below that. No line under loop is expected.
  std::filesystem::create_directory_symlink(site, site / "css" / "loop");
  // A link to a file is treated differently from the one above: shared.js is listed under the site
  // folder, although its content lies outside it.
  std::filesystem::create_symlink(HostPath() / "sample" / "elsewhere" / "shared.js", site / "shared.js");
  // The library fields stay empty; this target gets its content from the folder set below.
  qxhost::TargetDefinition definition{Path(u"sample\\site.qxt"), u"site", {}, {}};
  definition.kind = 4;
  definition.folder = Path(u"sample\\site");
  ASSERT_TRUE(qxhost::WriteTargetFile(definition));
  AddTarget(definition.path);

  std::vector<DialogLine> lines = LinesFor(kSccCommandRefreshStatus, {TargetItem(definition.path)});
  const std::u16string root = Lower(definition.folder);
  // The target file comes first in the sorted texts because "site.qxt" and "site\css" part at the
  // character after "site", and a dot sorts before a backslash. vssver.scc is the file left out.
  EXPECT_EQ((std::vector<std::u16string>{Lower(definition.path), root + u"\\css\\deep\\x.css", root + u"\\css\\main.css",
                                         root + u"\\index.html", root + u"\\shared.js"}),
            TextsOf(lines));
}

TEST_F(CommandDialogListsTest, GetLatestFetchesOutOfDateMapsInOneGetAndListsObjectsOnlyTheArchiveHas) {
  ConnectAlice();
  // The order matters below: exports and bob's objects are paired with these libraries by index.
  const std::u16string libraries[] = {MakeLibrary("lists\\one.qxl", {u"w_one.win"}),
                                      MakeLibrary("lists\\two.qxl", {u"f_two.fun"})};
  const std::u16string target = Path(u"sample\\lists\\both.qxt");
  ASSERT_TRUE(qxhost::WriteTargetFile({target, u"both", libraries[0], {libraries[0], libraries[1]}}));
  AddTarget(target);
  // alice exports and adds her objects and records them in their libraries' maps, which adds the map files.
  const std::u16string exports[] = {Path(u"sample\\lists\\w_one.srw"), Path(u"sample\\lists\\f_two.srf")};
  for (int i = 0; i < 2; ++i) {
    MakeFile(i == 0 ? "sample/lists/w_one.srw" : "sample/lists/f_two.srf", "source\r\n");
    LPCWSTR added[] = {exports[i].c_str()};
    ASSERT_EQ(S_OK, m_scc->Add(1, added, u"first", nullptr, nullptr));
    // The map is opened, given the pair of export file and library, and closed again for each
    // library, so each map records exactly one object of alice's.
    InterfacePtr<IQX_SourceControlMap> map;
    ASSERT_EQ(S_OK, m_scc->GetTargetMap(m_host->Services(), StringObjectPtr(qxlib::MapFilePathOf(libraries[i]).c_str()).Get(),
                                        4, map.Out()));
    ASSERT_EQ(S_OK, map->Open(nullptr, 1));
    ASSERT_EQ(S_OK, map->AddPaths(StringObjectPtr(exports[i].c_str()).Get(), StringObjectPtr(libraries[i].c_str()).Get()));
    ASSERT_EQ(S_OK, map->Close(1));
  }
  // bob adds an object to each library that alice does not have, and records it in the map.
  ASSERT_NO_FATAL_FAILURE(ConnectBob());
  // Each row holds the object's file, the map that records it and the library it belongs to, all
  // relative to bob's folder.
  const char16_t* bobsObjects[][3] = {{u"lists\\w_bobs.srw", u"lists\\one.qxg", u"lists\\one.qxl"},
                                      {u"lists\\f_bobs.srf", u"lists\\two.qxg", u"lists\\two.qxl"}};
  for (const auto& object : bobsObjects) {
    // MakeFile takes slashes, so the one backslash is replaced. In "lists\w_bobs.srw" it stands at
    // index 5, right after the five letters of "lists", which gives "bob/lists/w_bobs.srw".
    MakeFile(text::ToUtf8(u"bob/" + std::u16string(object[0]).replace(5, 1, u"/")), "bob's\r\n");
    ASSERT_EQ(SCC_OK, Bob(kSccAdd, object[0]));
    // Bob fetches alice's map first and extends it, so her object stays recorded next to his.
    ASSERT_EQ(SCC_OK, Bob(kSccGet, object[1]));
    ASSERT_EQ(SCC_OK, Bob(kSccCheckout, object[1]));
    InterfacePtr<IShrKeyStore> root, objects;
    ASSERT_EQ(S_OK, ShrKeyStoreOpen(Path(u"bob\\" + std::u16string(object[1])).c_str(), 0x2001F, root.Out()));
    ASSERT_EQ(S_OK, root->CreateSubKey(u"Objects", 0x2001F, objects.Out()));
    // The value's name is the object's file and its data the library, both as relative paths.
    ASSERT_EQ(S_OK, objects->SetValue(object[0], object[2]));
    // Both keys are released before the check-in, the inner one first, so that this test no longer
    // holds the map open when the provider reads it.
    objects.Reset();
    root.Reset();
    ASSERT_EQ(SCC_OK, Bob(kSccCheckin, object[1]));
  }
  // alice's cache knows both maps to be out of date.
  std::vector<std::u16string> maps = {qxlib::MapFilePathOf(libraries[0]), qxlib::MapFilePathOf(libraries[1])};
  for (const std::u16string& map : maps) {
    LPCWSTR paths[] = {map.c_str()};
    LONG status = 0;
    // The refresh brings bob's newer versions into alice's cached statuses. The assertion makes
    // sure the starting point is right: with maps that are up to date, the dialog would have
    // nothing to fetch and the test would prove nothing.
    ASSERT_EQ(S_OK, m_scc->RefreshStatusList(1, paths, nullptr, nullptr, 4, 1, &status, nullptr));
    ASSERT_NE(0, status & kSccOutOfDate) << text::ToUtf8(map);
  }
  // Gets made while preparing the test are in the journal too. If there were three of them, index
  // 3 is the first one the dialog made.
  const size_t getsBefore = JournalCounts("SccGet").size();

  std::vector<DialogLine> lines = LinesFor(kSccCommandGet, {TargetItem(target)});
  const std::vector<long> gets = JournalCounts("SccGet");
  ASSERT_LT(getsBefore, gets.size());
  // The count is the number of files in one call, so fetching the maps one at a time would give 1
  // here.
  EXPECT_EQ(2, gets[getsBefore]) << "both maps in the first get";
  std::map<std::u16string, bool> checked;
  for (const DialogLine& line : lines) checked[line.text] = line.checked;
  const std::u16string one = Lower(libraries[0]), two = Lower(libraries[1]);
  // Bob's objects are in neither of alice's libraries and can only come from the freshly fetched
  // maps. They are checked, while her own objects, which are up to date, are listed unchecked. The
  // target file was never added to source control and has no line.
  EXPECT_EQ((std::map<std::u16string, bool>{{one + u"(w_bobs.srw)", true}, {one + u"(w_one.srw)", false},
                                            {two + u"(f_bobs.srf)", true}, {two + u"(f_two.srf)", false}}),
            checked);
}

TEST_F(CommandDialogListsTest, EachCommandListsAndChecksFilesByTheStatusesRealActionsMade) {
  // A server that lets several users check a file out, so that bob's check-out is not exclusive.
  testkit::MakeSccServer((HostPath() / "server").string(), {"alice", "bob"}, "sample", true);
  // Starts the new server with an empty journal.
  MakeFile("server/journal", "");
  ConnectAlice();
  const char* names[] = {"mine.srw", "bobs.srw", "behind.srw", "gone.srw", "locked.srw", "pinned.srw", "plain.srw"};
  std::vector<std::u16string> paths;
  for (const char* name : names) {
    MakeFile(std::string("sample/rule/") + name, "text\r\n");
    paths.push_back(Path(u"sample\\rule\\" + text::FromUtf8(name)));
  }
  std::vector<LPCWSTR> pointers;
  for (const std::u16string& path : paths) pointers.push_back(path.c_str());
  ASSERT_EQ(S_OK, m_scc->Add(static_cast<LONG>(pointers.size()), pointers.data(), u"first", nullptr, nullptr));
  // Created after the Add call, so this file exists on disk but is unknown to the server.
  MakeFile("sample/rule/new.srw", "text\r\n");
  paths.push_back(Path(u"sample\\rule\\new.srw"));
  // A count of 1 takes only the first pointer, so mine.srw is the file alice holds.
  ASSERT_EQ(S_OK, m_scc->Checkout(1, pointers.data(), u"editing", nullptr));
  ASSERT_NO_FATAL_FAILURE(ConnectBob());
  std::filesystem::create_directories(HostPath() / "bob" / "rule");
  ASSERT_EQ(SCC_OK, Bob(kSccCheckout, u"rule\\bobs.srw"));
  // Bob checks behind.srw out, changes it and checks it in again, so he no longer holds it but the
  // server has a newer version than alice. bobs.srw above stays checked out to him.
  ASSERT_EQ(SCC_OK, Bob(kSccCheckout, u"rule\\behind.srw"));
  MakeFile("bob/rule/behind.srw", "bob's text\r\n");
  ASSERT_EQ(SCC_OK, Bob(kSccCheckin, u"rule\\behind.srw"));
  // gone.srw is removed from the server while alice's copy stays on her disk, which is why the Add
  // column below offers it again along with new.srw.
  ASSERT_EQ(SCC_OK, Bob(kSccGet, u"rule\\gone.srw"));
  ASSERT_EQ(SCC_OK, Bob(kSccRemove, u"rule\\gone.srw"));
  ASSERT_NO_FATAL_FAILURE(MarkOnServer("locked.srw", true, false));
  ASSERT_NO_FATAL_FAILURE(MarkOnServer("pinned.srw", false, true));

  constexpr int N = -1, U = 0, C = 1;  // not listed, unchecked, checked
  struct Column {
    LONG command;
    const char16_t* multiple;  // "sccmulticheckout"
    int expected[8];           // in the order of names, then new.srw
  } columns[] = {
      {kSccCommandGet, u"0", {U, U, C, N, U, U, U, N}},        {kSccCommandCheckout, u"0", {N, N, C, N, U, C, C, N}},
      {kSccCommandCheckout, u"1", {N, C, C, N, U, C, C, N}},   {kSccCommandCheckin, u"0", {C, N, N, N, N, N, N, N}},
      {kSccCommandUncheckout, u"0", {C, N, N, N, N, N, N, N}}, {kSccCommandAdd, u"0", {N, N, N, C, N, N, N, C}},
      {kSccCommandRemove, u"0", {N, N, C, N, N, N, C, N}},
  };
  for (const Column& column : columns) {
    SCOPED_TRACE("command " + std::to_string(column.command) + " multiple " + text::ToUtf8(column.multiple));
    // Each column starts with a fresh client. The setting is written while none is connected, and
    // the new one has to learn the statuses from the server, including the marks put straight into
    // the records.
    qxhost::BindSccClient(nullptr);
    m_scc->Disconnect();
    m_scc->Release();
    m_scc = nullptr;
    SysWriteProfileString(nullptr, u"library", u"sccmulticheckout", column.multiple);
    ConnectAlice();
    std::vector<InterfacePtr<IUnknown>> items;
    for (const std::u16string& path : paths) items.push_back(FileItem(path));
    // The file bob holds alone is not listed to check out: the user is told so before the list shows.
    if (column.command == kSccCommandCheckout && column.multiple == std::u16string_view(u"0"))
      m_guard.OnMessageBox(u"Checked out by bob", IDOK);
    std::map<std::u16string, bool> listed;
    for (const DialogLine& line : LinesFor(column.command, items)) listed[line.text] = line.checked;
    std::map<std::u16string, bool> expected;
    // A file marked N gets no entry at all. For Check Out with "0", locked.srw gives an unchecked
    // entry and plain.srw a checked one, while mine.srw must be missing. Comparing whole maps
    // catches unexpected lines as well as missing ones.
    for (size_t i = 0; i < paths.size(); ++i)
      if (column.expected[i] != N) expected[Lower(paths[i])] = column.expected[i] == C;
    EXPECT_EQ(expected, listed);
  }
}

TEST_F(CommandDialogListsTest, ACheckOutOfFilesOnlyAnotherUserHoldsSaysWhoHoldsEachInsteadOfAnEmptyList) {
  ConnectAlice();
  const std::vector<std::u16string> paths = {Path(u"sample\\held\\w_one.srw"), Path(u"sample\\held\\w_two.srw")};
  MakeFile("sample/held/w_one.srw", "one\r\n");
  MakeFile("sample/held/w_two.srw", "two\r\n");
  LPCWSTR pointers[] = {paths[0].c_str(), paths[1].c_str()};
  ASSERT_EQ(S_OK, m_scc->Add(2, pointers, u"first", nullptr, nullptr));
  ASSERT_NO_FATAL_FAILURE(ConnectBob());
  std::filesystem::create_directories(HostPath() / "bob" / "held");
  ASSERT_EQ(SCC_OK, Bob(kSccCheckout, u"held\\w_one.srw"));
  ASSERT_EQ(SCC_OK, Bob(kSccCheckout, u"held\\w_two.srw"));

  // The message replaces the dialog: any dialog opening fails the test through the guard.
  m_guard.OnMessageBox(u"Checked out by bob", IDOK);
  // The command is run directly instead of through Run, because no dialog window is expected for a
  // callback to work in.
  CPL_View* view = Painter() ? Painter()->GetTreeView() : nullptr;
  ASSERT_NE(nullptr, view);
  InterfacePtr<IUnknown> host;
  ASSERT_EQ(S_OK, view->QueryHostObject(host.Out()));
  InterfacePtr<ICollectionObject> selection;
  ASSERT_EQ(S_OK, ShrCollectionCreate(selection.Out()));
  for (const std::u16string& path : paths) selection->Append(FileItem(path).Get());
  InterfacePtr<IEnumObjects> enumerator;
  ASSERT_EQ(S_OK, selection->Enumerate(enumerator.Out()));
  InterfacePtr<IEnumObjects> checked;
  // Both out values start as null, so the comment is released only if the call really set one.
  IStringObject* comment = nullptr;
  void* options = nullptr;
  EXPECT_EQ(0, SCC_RunCommandDialog(host.Get(), view, enumerator.Get(), kSccCommandCheckout, checked.Out(), &comment,
                                    &options));
  if (comment) comment->Release();
  IUnknown* handedBack = nullptr;
  // Accepts either no enumerator or one without items; an item that is handed back has to be
  // released here.
  EXPECT_FALSE(checked && checked->Next(1, &handedBack, nullptr) == S_OK && handedBack);
  if (handedBack) handedBack->Release();

  const std::string log = SccLogText();
  for (const std::u16string& path : paths) {
    SCOPED_TRACE(text::ToUtf8(path));
    EXPECT_NE(std::string::npos, log.find("'" + text::ToUtf8(path) + "' is checked out by another user.")) << log;
  }
  // The log has to name each file relative to the project folder, with version 1.1 after its
  // single Add, and with the user who holds it.
  for (const char* name : {"w_one.srw", "w_two.srw"})
    EXPECT_NE(std::string::npos, log.find(std::string("Name: held\\") + name + "\nLatest version: 1.1\nChecked out by bob"))
        << log;
}

// Some files another user holds, one free: the free one is listed to check out, and the user is told who holds
// each of the others before the list shows.
TEST_F(CommandDialogListsTest, ACheckOutOfSomeFilesAnotherUserHoldsSaysWhoHoldsThemAndListsTheRest) {
  ConnectAlice();
  const std::vector<std::u16string> paths = {Path(u"sample\\held\\w_one.srw"), Path(u"sample\\held\\w_two.srw"),
                                             Path(u"sample\\held\\w_free.srw")};
  MakeFile("sample/held/w_one.srw", "one\r\n");
  MakeFile("sample/held/w_two.srw", "two\r\n");
  MakeFile("sample/held/w_free.srw", "free\r\n");
  LPCWSTR pointers[] = {paths[0].c_str(), paths[1].c_str(), paths[2].c_str()};
  ASSERT_EQ(S_OK, m_scc->Add(3, pointers, u"first", nullptr, nullptr));
  ASSERT_NO_FATAL_FAILURE(ConnectBob());
  std::filesystem::create_directories(HostPath() / "bob" / "held");
  ASSERT_EQ(SCC_OK, Bob(kSccCheckout, u"held\\w_one.srw"));
  ASSERT_EQ(SCC_OK, Bob(kSccCheckout, u"held\\w_two.srw"));

  std::u16string told;
  m_guard.On(automation::ModalKind::MessageBox, u"", [&](const automation::Modal& box) {
    // The text is assigned and not appended, so finding both held files in it below means that a
    // single message named them both.
    told = box.text;
    automation::Click(GetDlgItem(box.window, IDOK));
  });
  std::vector<DialogLine> lines;
  std::vector<InterfacePtr<IUnknown>> items;
  for (const std::u16string& path : paths) items.push_back(FileItem(path));
  // Run is used instead of LinesFor because this test confirms the dialog with OK and checks the
  // result.
  const DialogResult result = Run(kSccCommandCheckout, items, [&](HWND dialog) {
    lines = Lines(dialog);
    automation::Click(GetDlgItem(dialog, IDOK));
  });
  ASSERT_EQ(1u, lines.size()) << "the free file alone is listed";
  EXPECT_NE(std::u16string::npos, lines[0].text.find(u"w_free.srw")) << text::ToUtf8(lines[0].text);
  EXPECT_EQ(1, result.confirmed);
  for (const char* name : {"w_one.srw", "w_two.srw"}) {
    SCOPED_TRACE(name);
    EXPECT_NE(std::u16string::npos, told.find(text::FromUtf8(std::string("Name: held\\") + name +
                                                             "\nLatest version: 1.1\nChecked out by bob")))
        << text::ToUtf8(told);
  }
  // The message is about held files only, so the free one must not appear in it.
  EXPECT_EQ(std::u16string::npos, told.find(u"w_free")) << text::ToUtf8(told);
}

TEST_F(CommandDialogListsTest, AWorkspaceListsEachOfItsTargets) {
  ConnectAlice();
  const std::u16string library = MakeLibrary("lists\\first.qxl", {u"w_one.win"});
  const std::u16string target = Path(u"sample\\lists\\first.qxt");
  ASSERT_TRUE(qxhost::WriteTargetFile({target, u"first", library, {library}}));
  AddTarget(target);
  // Only the workspace is selected; everything expected below has to be reached through its
  // targets, the sample's own app target as well as the one just added.
  InterfacePtr<IUnknown> workspace;
  StringObjectPtr url((u"file://" + Path(u"sample\\sample.qxw")).c_str());
  ASSERT_EQ(S_OK, FP_CreateWorkspaceItem(m_host->Services(), url.Get(), 0, IID_IUB_ProviderItem,
                                         reinterpret_cast<void**>(workspace.Out())));
  const std::vector<std::u16string> texts = TextsOf(LinesFor(kSccCommandRefreshStatus, {workspace}));
  for (const std::u16string& expected : {Lower(Path(u"sample\\app.qxt")), Lower(target), Lower(library) + u"(w_one.srw)",
                                         Lower(Path(u"sample\\app.qxl")) + u"(w_main.srw)"})
    EXPECT_EQ(1, std::count(texts.begin(), texts.end(), expected)) << text::ToUtf8(expected);
  // The workspace file itself gets no line.
  EXPECT_EQ(0, std::count(texts.begin(), texts.end(), Lower(Path(u"sample\\sample.qxw"))));
}

}  // namespace
}  // namespace scctest
