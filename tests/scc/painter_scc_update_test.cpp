// painter_scc_update_test.cpp - the painter's Check Out, Check In, Undo Check Out and Get Latest Version on
// alice's real client over the folder-server provider: what the server records, what the library holds, and
// the rollback after a head that fails to compile, however often it is done.
#include <qxsys190.h>
#include <qxsys190/ide_messages.h>
#include <win/text.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "command_dialog_fixture.h"
#include "entrydialogs/exportfile/export_file.h"
#include "entrydialogs/importrebuild/import_rebuild.h"
#include "librarypainter/view.h"
#include "refresh_fixture.h"
#include "scc/sms_binding.h"
#include "scc/source_options_dialog.h"

namespace scctest {
namespace {

constexpr WORD kAddCommand = 20028;
constexpr WORD kCheckOutCommand = 1624;
constexpr WORD kCheckInCommand = 1622;
constexpr WORD kUndoCommand = 20023;
constexpr WORD kGetLatestCommand = 20104;

class PainterSccUpdateTest : public CommandDialogTest {
 protected:
  std::u16string App() const { return Path(u"sample\\app.qxl"); }
  std::u16string Export(const std::u16string& name) const { return Path(u"sample\\" + name); }

  // The data of an entry of app.qxl; empty when it is missing.
  std::string EntryBytes(const std::u16string& entry) const {
    std::string data;
    HLIBRARY library = ShrLibraryOpen(nullptr, App().c_str(), SHR_LIBRARY_READ, 0);
    ShrEntryInfo info{};
    if (library && ShrEntryGetInfo(library, entry.c_str(), &info) == 0 &&
        ShrEntryOpen(library, entry.c_str(), SHR_ENTRY_READ, nullptr) == 0) {
      data.resize(info.size);
      if (info.size) ShrEntryRead(library, data.data(), info.size);
      ShrEntryClose(library);
    }
    ShrLibraryClose(library);
    return data;
  }
  std::u16string EntryText(const std::u16string& entry) const {
    const std::string bytes = EntryBytes(entry);
    std::u16string result(bytes.size() / 2, u'\0');
    std::memcpy(result.data(), bytes.data(), result.size() * 2);
    return result;
  }
  // The entry's source replaced, as an edit in its painter saves it.
  void WriteEntry(const std::u16string& entry, const std::u16string& source) const {
    HLIBRARY library = ShrLibraryOpen(nullptr, App().c_str(), SHR_LIBRARY_READWRITE, 0);
    ASSERT_NE(nullptr, library);
    ASSERT_EQ(0, ShrEntryOpen(library, entry.c_str(), SHR_ENTRY_WRITE, nullptr));
    ShrEntryWrite(library, source.data(), static_cast<DWORD>(source.size() * sizeof(char16_t)));
    ASSERT_EQ(0, ShrEntryClose(library));
    ShrLibraryClose(library);
  }
  // A line added to the end of the local export file, in the file's own encoding.
  void AppendToLocalFile(const std::u16string& name, const std::string& line) const {
    const std::filesystem::path file = HostPath() / "sample" / text::ToUtf8(name);
    std::stringstream bytes;
    bytes << std::ifstream(file, std::ios::binary).rdbuf();
    std::string data = bytes.str();
    const bool wide = data.size() >= 2 && static_cast<unsigned char>(data[0]) == 0xFF &&
                      static_cast<unsigned char>(data[1]) == 0xFE;
    for (char c : line) {
      data += c;
      if (wide) data += '\0';
    }
    std::filesystem::permissions(file, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << data;
  }

  // The entries selected in the list view, which is the active view.
  void SelectAppEntries(const std::vector<std::u16string>& names) {
    ShowLibraryEntries(u"app.qxl");
    SelectEntries(names);
  }
  // The command as the list view receives it from the painter's menus; the dialog gets every line ticked and
  // is confirmed. The dialog's lines as it showed them.
  std::vector<DialogLine> RunCommand(WORD id, const std::u16string& comment = {}, HWND view = nullptr) {
    EXPECT_TRUE(WaitUntilClientIdle(m_scc));
    std::vector<DialogLine> lines;
    m_guard.OnDialog(u"", [&](const automation::Modal& modal) {
      lines = Lines(modal.window);
      for (const DialogLine& line : lines)
        if (!line.checked) {
          automation::Click(GetDlgItem(modal.window, kSourceOptionsSelectAll));
          break;
        }
      if (!comment.empty()) SetWindowTextW(GetDlgItem(modal.window, kSourceOptionsComment), comment.c_str());
      automation::Click(GetDlgItem(modal.window, IDOK));
    });
    SendMessageW(view ? view : Painter()->GetListView()->Window(), WM_COMMAND, id, 0);
    automation::PumpMessages();
    EXPECT_TRUE(WaitUntilClientIdle(m_scc));
    return lines;
  }
  // w_main under control as the painter's Add puts it there: version 1.1, the library's source.
  void AddMain() {
    SelectAppEntries({u"w_main"});
    ASSERT_EQ(1u, RunCommand(kAddCommand, u"first").size()) << SccLogText();
    ASSERT_NE(std::string::npos, ServerRecord("w_main.srw").find("version\t1.1\talice\t")) << SccLogText();
  }
  // The head of w_main becomes a version that does not compile: alice checks out, spoils and checks in its
  // export file through the client alone, so the library keeps its good source.
  void BreakHeadOfMain() {
    const std::u16string file = Export(u"w_main.srw");
    LPCWSTR paths[] = {file.c_str()};
    ASSERT_EQ(S_OK, m_scc->Checkout(1, paths, u"spoil", nullptr));
    AppendToLocalFile(u"w_main.srw", "this is not orvalang\r\n");
    ASSERT_EQ(S_OK, m_scc->Checkin(1, paths, u"broken", nullptr));
    ASSERT_NE(std::string::npos, ServerRecord("w_main.srw").find("version\t1.2\talice\t"));
  }
  // The text as the client's export files hold it: UTF-16 with a mark, or 8-bit.
  std::string Wide(const std::string& text) const {
    const std::string head = ServerVersion("w_main.srw", "1.1");
    if (head.size() < 2 || static_cast<unsigned char>(head[0]) != 0xFF) return text;
    std::string wide;
    for (char c : text) {
      wide += c;
      wide += '\0';
    }
    return wide;
  }
  static bool CheckedOutBy(const std::string& record, const std::string& user) {
    return record.find("\nout\t" + user + "\t") != std::string::npos;
  }
};

// Check Out or Get Latest of a head that does not compile, answered Cancel, twice: the library's source is the
// same to the byte each time, and each rollback says it succeeded.
class PainterSccRollbackCycle : public PainterSccUpdateTest, public testing::WithParamInterface<WORD> {};

TEST_P(PainterSccRollbackCycle, CancelAfterACompileFailureRestoresTheSourceEveryTime) {
  const WORD command = GetParam();
  ConnectAlice();
  ASSERT_NO_FATAL_FAILURE(KeepSccLog());
  ASSERT_NO_FATAL_FAILURE(AddMain());
  ASSERT_NO_FATAL_FAILURE(BreakHeadOfMain());
  const std::string source = EntryBytes(u"w_main.srw");
  ASSERT_FALSE(source.empty());
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    int asked = 0;
    m_guard.On(automation::ModalKind::MessageBox, u"Compile failure", [&](const automation::Modal& box) {
      ++asked;
      automation::Click(GetDlgItem(box.window, IDCANCEL));
    });
    SelectAppEntries({u"w_main"});
    qxsys::TakeIdeEvents();
    ASSERT_EQ(1u, RunCommand(command).size()) << SccLogText();
    EXPECT_EQ(1, asked);
    size_t failures = 0;
    for (const qxsys::IdeEvent& event : qxsys::TakeIdeEvents())
      failures += event.call == "SysNotifyIde" && event.message == kIdeNoticeWorkFailed;
    EXPECT_EQ(1u, failures) << "the IDE hears that the update did not stand";
    const std::string restored = EntryBytes(u"w_main.srw");
    EXPECT_TRUE(source == restored) << "the source came back changed:\n" << text::ToUtf8(EntryText(u"w_main.srw"));
    EXPECT_FALSE(EntryBytes(u"w_main.win").empty()) << "the compiled entry is there";
    EXPECT_EQ(static_cast<size_t>(round), SccLogged(u"Rollback succeeded.")) << SccLogText();
    EXPECT_EQ(0u, SccLogged(u"Rollback failed.")) << SccLogText();
    EXPECT_FALSE(CheckedOutBy(ServerRecord("w_main.srw"), "alice")) << "a rolled back check out is undone";
  }
}

INSTANTIATE_TEST_SUITE_P(Commands, PainterSccRollbackCycle, testing::Values(kCheckOutCommand, kGetLatestCommand),
                         [](const testing::TestParamInfo<WORD>& info) {
                           return std::string(info.param == kCheckOutCommand ? "CheckOut" : "GetLatest");
                         });

// A library whose objects lie in namespaces, put under control whole: Get Latest (which also lists what the
// library's map holds) and Check Out name each object by its own name, once, and leave the library's entries as
// they were; no line names an object by its export file's name.
TEST_F(PainterSccUpdateTest, GetLatestAndCheckOutOfALibraryKeepItsNamespacedObjects) {
  ConnectAlice();
  ASSERT_NO_FATAL_FAILURE(KeepSccLog());
  const std::u16string shared = Path(u"sample\\shared.qxl");
  auto entries = [&] {
    std::vector<std::u16string> names;
    HLIBRARY library = ShrLibraryOpen(nullptr, shared.c_str(), SHR_LIBRARY_READ, 0);
    ShrLibraryListEntriesEx(
        library, u"^.*$",
        [](const ShrEntryListRecordEx* record, void* list) {
          static_cast<std::vector<std::u16string>*>(list)->push_back(record->name);
          return 1;
        },
        &names);
    ShrLibraryClose(library);
    return names;
  };
  const std::vector<std::u16string> before = entries();
  ASSERT_NE(before.end(), std::find(before.begin(), before.end(), u"sales::f_discount.srf"));
  auto runOnLibrary = [&](WORD command) {
    HTREEITEM library = ExpandPath(TreeControl(), u"Computer/Local Disk (T:)/sample/shared.qxl");
    EXPECT_NE(nullptr, library);
    automation::SelectTreeItem(TreeControl(), library);
    automation::PumpMessages();
    Painter()->SetActiveView(Painter()->GetTreeView());
    return RunCommand(command, command == kAddCommand ? u"first" : u"", Painter()->GetTreeView()->Window());
  };
  ASSERT_FALSE(runOnLibrary(kAddCommand).empty()) << SccLogText();
  ASSERT_NE(std::string::npos, ServerRecord("sales~~f_discount.srf").find("version\t1.1\talice\t")) << SccLogText();

  for (WORD command : {kGetLatestCommand, kCheckOutCommand}) {
    SCOPED_TRACE(command);
    const std::vector<DialogLine> lines = runOnLibrary(command);
    size_t discount = 0;
    for (const DialogLine& line : lines) {
      EXPECT_EQ(std::u16string::npos, line.text.find(u'~')) << text::ToUtf8(line.text);
      discount += line.text.find(u"sales::f_discount") != std::u16string::npos;
    }
    EXPECT_EQ(1u, discount) << "the object is one line of the dialog";
    EXPECT_EQ(before, entries());
  }
  // An object is named as "<library>(<object>.<suffix>)"; export files keep their "~" in paths.
  for (const std::u16string& line : SccLog()) {
    if (line.find(u".qxl(") != std::u16string::npos) {
      EXPECT_EQ(std::u16string::npos, line.find(u'~')) << text::ToUtf8(line);
    }
  }
  EXPECT_EQ(1u, SccLogged(u"Successful get of " + shared + u"(sales::f_discount.srf) version 1.1")) << SccLogText();
}

// One whole cycle through the painter: check out, edit, check in, check out again and undo, get latest of what
// bob checked in meanwhile.
TEST_F(PainterSccUpdateTest, CheckOutEditCheckInUndoAndGetLatestOnTheServer) {
  ConnectAlice();
  ASSERT_NO_FATAL_FAILURE(KeepSccLog());
  ASSERT_NO_FATAL_FAILURE(AddMain());
  const std::u16string original = EntryText(u"w_main.srw");

  SelectAppEntries({u"w_main"});
  ASSERT_EQ(1u, RunCommand(kCheckOutCommand).size()) << SccLogText();
  EXPECT_TRUE(CheckedOutBy(ServerRecord("w_main.srw"), "alice")) << ServerRecord("w_main.srw");
  EXPECT_EQ(original, EntryText(u"w_main.srw")) << "the head is what the library holds";

  std::u16string edited = original;
  const size_t end = edited.rfind(u"end type");
  ASSERT_NE(std::u16string::npos, end);
  edited.insert(end, u"// a better window\r\n");
  ASSERT_NO_FATAL_FAILURE(WriteEntry(u"w_main.srw", edited));
  SelectAppEntries({u"w_main"});
  ASSERT_EQ(1u, RunCommand(kCheckInCommand, u"better").size()) << SccLogText();
  std::string record = ServerRecord("w_main.srw");
  EXPECT_NE(std::string::npos, record.find("version\t1.2\talice\t")) << record;
  EXPECT_NE(std::string::npos, record.find("\tcheckin\tbetter")) << record;
  EXPECT_FALSE(CheckedOutBy(record, "alice")) << record;
  EXPECT_NE(std::string::npos, ServerVersion("w_main.srw", "1.2").find(Wide("a better window")))
      << "the server's version 1.2 is the edit";

  // Checked out again and undone: the lock goes, the library keeps the checked-in source.
  SelectAppEntries({u"w_main"});
  ASSERT_EQ(1u, RunCommand(kCheckOutCommand).size()) << SccLogText();
  ASSERT_TRUE(CheckedOutBy(ServerRecord("w_main.srw"), "alice"));
  SelectAppEntries({u"w_main"});
  ASSERT_EQ(1u, RunCommand(kUndoCommand).size()) << SccLogText();
  EXPECT_FALSE(CheckedOutBy(ServerRecord("w_main.srw"), "alice")) << ServerRecord("w_main.srw");
  EXPECT_EQ(edited, EntryText(u"w_main.srw"));

  // bob's version 1.3 reaches the library through Get Latest.
  SMS_Connection bob{};
  std::filesystem::create_directories(HostPath() / "bob");
  MakeFile("server/users", "alice\nbob\n");  // bob without a password, so his connection asks nothing
  ASSERT_EQ(0, SMS_Connect(&bob, kProvider, u"bob", u"sample", Path(u"server").c_str(), Path(u"bob").c_str(), 1, 1));
  const std::u16string bobFile = Path(u"bob\\w_main.srw");
  ASSERT_EQ(0, ProviderFileCall(bob.binding, kSccGet, bobFile));
  ASSERT_EQ(0, ProviderFileCall(bob.binding, kSccCheckout, bobFile));
  {
    std::filesystem::path file = HostPath() / "bob" / "w_main.srw";
    std::stringstream bytes;
    bytes << std::ifstream(file, std::ios::binary).rdbuf();
    std::string data = bytes.str();
    const std::string marker = Wide("// bob\r\n");
    const size_t at = data.rfind(Wide("end type"));
    ASSERT_NE(std::string::npos, at);
    data.insert(at, marker);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << data;
  }
  ASSERT_EQ(0, ProviderFileCall(bob.binding, kSccCheckin, bobFile));
  SMS_Disconnect(&bob);
  ASSERT_NE(std::string::npos, ServerRecord("w_main.srw").find("version\t1.3\tbob\t"));

  SelectAppEntries({u"w_main"});
  ASSERT_EQ(1u, RunCommand(kGetLatestCommand).size()) << SccLogText();
  const std::u16string got = EntryText(u"w_main.srw");
  EXPECT_NE(std::u16string::npos, got.find(u"// bob")) << text::ToUtf8(got);
  EXPECT_NE(std::u16string::npos, got.find(u"a better window")) << text::ToUtf8(got);
  EXPECT_EQ(1u, SccLogged(u"Successful get of " + App() + u"(w_main.srw) version 1.3")) << SccLogText();
}

// A Check In of several chunks records each chunk as the provider returns it: a run that ends part-way (killed,
// or the provider gone) leaves what went in with its new versions and without its export files.
TEST_F(PainterSccUpdateTest, ACheckInRecordsEachChunkAsItReturns) {
  SysWriteProfileString(m_host->Context(), u"library", u"sccmaxarraysize", u"2");
  ConnectAlice();
  ASSERT_NO_FATAL_FAILURE(KeepSccLog());
  const std::vector<std::u16string> names{u"w_main", u"w_orders", u"m_main", u"m_orders"};
  const std::vector<std::u16string> files{u"w_main.srw", u"w_orders.srw", u"m_main.srm", u"m_orders.srm"};
  SelectAppEntries(names);
  ASSERT_EQ(4u, RunCommand(kAddCommand, u"first").size()) << SccLogText();
  SelectAppEntries(names);
  ASSERT_EQ(4u, RunCommand(kCheckOutCommand).size()) << SccLogText();

  // The second chunk's call waits a while; what the first chunk did is looked at meanwhile.
  MakeFile("server/journal", "");
  MakeFile("server/inject", "SccCheckinEx 2 delay 1500\nSccCheckinEx 3 delay 1500\n");
  struct Seen {
    std::u16string version;
    bool exported = false;
  };
  std::vector<Seen> seen(files.size());
  std::atomic<bool> looked{false};
  std::thread observer([&] {
    for (DWORD start = GetTickCount(); GetTickCount() - start < 10000; Sleep(5)) {
      const std::string journal = HostContents("server/journal");
      if (journal.find("SccCheckinEx\t2\t") == std::string::npos) continue;
      // The second chunk's call is in its wait by now; the first chunk's recording is done.
      Sleep(700);
      for (size_t i = 0; i < files.size(); ++i) {
        WCHAR version[MAX_PATH] = {};
        ShrEntryGetSccVersion(nullptr, App().c_str(), files[i].c_str(), version);
        seen[i] = {version, GetFileAttributesW(Export(files[i]).c_str()) != INVALID_FILE_ATTRIBUTES};
      }
      looked = true;
      return;
    }
  });
  SelectAppEntries(names);
  const size_t lines = RunCommand(kCheckInCommand, u"chunks").size();
  observer.join();
  ASSERT_EQ(4u, lines) << SccLogText();
  ASSERT_TRUE(looked) << "the first chunk never returned";
  size_t recorded = 0;
  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(text::ToUtf8(files[i]));
    if (seen[i].version == u"1.2") {
      ++recorded;
      EXPECT_FALSE(seen[i].exported) << "a chunk's export files go as it returns";
    } else {
      EXPECT_EQ(u"1.1", seen[i].version);
    }
    WCHAR version[MAX_PATH] = {};
    ShrEntryGetSccVersion(nullptr, App().c_str(), files[i].c_str(), version);
    EXPECT_EQ(std::u16string(u"1.2"), version) << "the whole run went in";
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(Export(files[i]).c_str()));
  }
  EXPECT_EQ(2u, recorded) << "the first chunk stood recorded while the second was in the provider";
}

// The export a killed Check In left read-only, still holding the entry's text, is the next run's own: the
// finishing Check In asks nothing about it.
TEST_F(PainterSccUpdateTest, ACheckInTakesAKilledRunsExportAsItsOwn) {
  ConnectAlice();
  ASSERT_NO_FATAL_FAILURE(KeepSccLog());
  ASSERT_NO_FATAL_FAILURE(AddMain());
  SelectAppEntries({u"w_main"});
  ASSERT_EQ(1u, RunCommand(kCheckOutCommand).size()) << SccLogText();
  {
    HLIBRARY library = ShrLibraryOpen(m_scc->IdePool(), App().c_str(), SHR_LIBRARY_READ, 0);
    ASSERT_TRUE(library);
    LPWSTR source = nullptr;
    int bytes = 0;
    PL_UtilReadEntrySource(m_scc->IdePool(), library, u"w_main.srw", &source, &bytes, nullptr);
    ShrLibraryClose(library);
    ASSERT_TRUE(source);
    m_scc->WriteLocalFile(Export(u"w_main.srw").c_str(), source, bytes, 1);
    ShrHeapFree(m_scc->IdePool(), source);
    ASSERT_TRUE(SetFileAttributesW(Export(u"w_main.srw").c_str(), FILE_ATTRIBUTE_READONLY));
  }
  m_scc->PropertiesObject()->SetUnattended(0, 0);  // a question would be shown now, and fail the test
  SelectAppEntries({u"w_main"});
  ASSERT_EQ(1u, RunCommand(kCheckInCommand, u"finish").size()) << SccLogText();
  EXPECT_NE(std::string::npos, ServerRecord("w_main.srw").find("version\t1.2\talice\t")) << SccLogText();
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(Export(u"w_main.srw").c_str()));
}

// A command on 100 functions, four chunks of 25, whose process is killed while the provider holds its third
// chunk: the two chunks that returned stand recorded (versions, imports) with no export file left; the
// product opened again refreshes without a question, every status as the server has it, and the same command
// finishes the run: every object where the command takes it, no file left in the workspace folder.
class PainterSccKilledRun : public PainterSccUpdateTest, public testing::WithParamInterface<WORD> {
 protected:
  static constexpr int kFunctions = 100;
  static constexpr int kChunk = 25;
  static std::u16string Name(int i) {
    const std::string digits = std::to_string(1000 + i).substr(1);
    return u"f_p" + text::FromUtf8(digits);
  }
  static std::u16string Source(const std::u16string& name, const std::u16string& body) {
    const std::u16string prototype = u"global function decimal " + name + u" (decimal ad_value)";
    return u"global type " + name + u" from globalfunction\r\nend type\r\n\r\nforward prototypes\r\n" + prototype +
           u"\r\nend prototypes\r\n\r\n" + prototype + u"\r\n" + body + u"\r\nend function\r\n";
  }
  std::u16string LibraryVersion(const std::u16string& file) const {
    WCHAR version[MAX_PATH] = {};
    ShrEntryGetSccVersion(nullptr, App().c_str(), file.c_str(), version);
    return version;
  }
  // The calls of the provider function the journal shows so far.
  size_t JournalCalls(const std::string& function) const {
    std::istringstream lines(HostContents("server/journal"));
    size_t calls = 0;
    for (std::string line; std::getline(lines, line);)
      calls += line.rfind(function + "\t", 0) == 0 && line.size() > function.size() + 1 &&
               std::isdigit(static_cast<unsigned char>(line[function.size() + 1]));
    return calls;
  }
  // The folders copied under from go back to their places, file by file, as they were; what came since goes.
  void PutBack(const std::filesystem::path& from) const {
    namespace fs = std::filesystem;
    for (const char* folder : {"sample", "server"}) {
      const fs::path place = HostPath() / folder;
      for (const auto& file : fs::recursive_directory_iterator(place)) {
        if (!file.is_regular_file()) continue;
        fs::permissions(file.path(), fs::perms::owner_write, fs::perm_options::add);
        if (!fs::exists(from / folder / fs::relative(file.path(), place))) fs::remove(file.path());
      }
      for (const auto& file : fs::recursive_directory_iterator(from / folder)) {
        const fs::path target = place / fs::relative(file.path(), from / folder);
        if (file.is_directory()) {
          fs::create_directories(target);
        } else if (file.is_regular_file()) {
          std::ofstream(target, std::ios::binary | std::ios::trunc) << std::ifstream(file.path(), std::ios::binary).rdbuf();
          fs::permissions(target, fs::status(file.path()).permissions());
        }
      }
    }
  }
  // The export files the workspace folder holds.
  std::vector<std::string> ExportsLeft() const {
    std::vector<std::string> left;
    for (const auto& file : std::filesystem::directory_iterator(HostPath() / "sample"))
      if (file.path().extension() == ".srf" && file.path().filename().string().rfind("f_p", 0) == 0)
        left.push_back(file.path().filename().string());
    return left;
  }
};

TEST_P(PainterSccKilledRun, TheChunksThatReturnedStandAndTheNextRunFinishesWithoutAQuestion) {
  const WORD command = GetParam();
  SysWriteProfileString(m_host->Context(), u"library", u"sccmaxarraysize", u"25");
  ConnectAlice();
  ASSERT_NO_FATAL_FAILURE(KeepSccLog());
  MakeFile("server/journal", "");
  std::vector<std::u16string> names, files, exports;
  for (int i = 1; i <= kFunctions; ++i) {
    names.push_back(Name(i));
    files.push_back(Name(i) + u".srf");
    exports.push_back(Export(files.back()));
    const std::string file = "in/" + text::ToUtf8(files.back());
    MakeFile(file, text::ToUtf8(Source(Name(i), u"return ad_value")));
    ASSERT_EQ(1, PL_UtilImportFile(m_context, nullptr, nullptr, Path(u"in\\" + files.back()).c_str(), App().c_str(),
                                   files.back().c_str(), kImportPassImport, 1, 1));
  }
  SelectAppEntries(names);
  ASSERT_EQ(static_cast<size_t>(kFunctions), RunCommand(kAddCommand, u"first").size()) << SccLogText();
  std::string function = "SccGet";
  if (command == kCheckInCommand) {
    function = "SccCheckinEx";
    SelectAppEntries(names);
    ASSERT_EQ(static_cast<size_t>(kFunctions), RunCommand(kCheckOutCommand).size()) << SccLogText();
  } else if (command == kCheckOutCommand) {
    function = "SccCheckoutEx";
  } else {
    // Version 1.2 of every function on the server, through the client alone: the library keeps 1.1.
    std::vector<LPCWSTR> paths;
    for (const std::u16string& path : exports) paths.push_back(path.c_str());
    ASSERT_EQ(S_OK, m_scc->Checkout(kFunctions, paths.data(), u"two", nullptr));
    for (const std::u16string& file : files) {
      const std::filesystem::path path = HostPath() / "sample" / text::ToUtf8(file);
      std::stringstream bytes;
      bytes << std::ifstream(path, std::ios::binary).rdbuf();
      std::string data = bytes.str();
      const bool wide = data.size() >= 2 && static_cast<unsigned char>(data[0]) == 0xFF;
      auto encoded = [wide](const std::string& text) {
        if (!wide) return text;
        std::string out;
        for (char c : text) out += {c, '\0'};
        return out;
      };
      const size_t at = data.find(encoded("return ad_value\r\n"));
      ASSERT_NE(std::string::npos, at) << path;
      data.replace(at, encoded("return ad_value\r\n").size(), encoded("return ad_value * 2\r\n"));
      std::ofstream(path, std::ios::binary | std::ios::trunc) << data;
    }
    ASSERT_EQ(S_OK, m_scc->Checkin(kFunctions, paths.data(), u"two", nullptr));
    for (const std::u16string& path : exports) {
      SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileW(path.c_str());
    }
    ASSERT_EQ(u"1.1", LibraryVersion(files[0]));
  }
  ASSERT_EQ(std::vector<std::string>{}, ExportsLeft());

  // The third chunk's call waits in the provider. What the disk holds meanwhile is what a kill there leaves:
  // the workspace folder (library, export files, status backup) and the server are copied then, and put back
  // after the run, under a client opened anew.
  // An extended call's probe is one call of its own before the chunks.
  const size_t probe = function.ends_with("Ex") ? 1 : 0;
  const std::string held = function + " " + std::to_string(JournalCalls(function) + probe + 3) + " delay 1500";
  MakeFile("server/inject", held + "\n");
  std::atomic<bool> copied{false};
  std::thread observer([&] {
    for (DWORD start = GetTickCount(); GetTickCount() - start < 60000; Sleep(2)) {
      if (HostContents("server/inject").find(held) != std::string::npos) continue;
      for (const char* folder : {"sample", "server"}) {
        std::filesystem::create_directories(HostPath() / "killed" / folder);
        std::filesystem::copy(HostPath() / folder, HostPath() / "killed" / folder,
                              std::filesystem::copy_options::recursive);
      }
      copied = true;
      return;
    }
  });
  SelectAppEntries(names);
  RunCommand(command, u"change");
  observer.join();
  ASSERT_TRUE(copied) << "the run never reached its third chunk";
  qxhost::BindSccClient(nullptr);
  m_scc->Disconnect();
  m_scc->Release();
  m_scc = nullptr;
  ASSERT_NO_FATAL_FAILURE(PutBack(HostPath() / "killed"));
  ConnectAlice();

  // What the two chunks that returned left: recorded, and no export file.
  int returned = 0;
  for (int i = 0; i < kFunctions; ++i) {
    SCOPED_TRACE(text::ToUtf8(files[i]));
    const std::string record = ServerRecord(text::ToUtf8(files[i]));
    const bool done = command == kCheckOutCommand ? CheckedOutBy(record, "alice") : LibraryVersion(files[i]) == u"1.2";
    if (!done) {
      EXPECT_EQ(command == kCheckInCommand, CheckedOutBy(record, "alice")) << "untouched by the provider";
      continue;
    }
    ++returned;
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(exports[i].c_str())) << "a returned chunk's export file goes";
    if (command == kGetLatestCommand) {
      EXPECT_NE(std::u16string::npos, EntryText(files[i]).find(u"return ad_value * 2")) << "imported as it returned";
    }
  }
  EXPECT_EQ(2 * kChunk, returned) << "the chunks that returned stand recorded";

  // Opened again after the kill; any question fails the test.
  m_scc->PropertiesObject()->SetUnattended(0, 0);
  SelectAppEntries(names);
  EXPECT_EQ(static_cast<size_t>(kFunctions), RunCommand(20058).size()) << SccLogText();
  constexpr LONG kServerBits = kSccControlled | kSccCheckedOut | kSccOutOther | kSccOutByUser;
  std::vector<LPCWSTR> paths;
  for (const std::u16string& path : exports) paths.push_back(path.c_str());
  std::vector<LONG> server(kFunctions, 0);
  ASSERT_EQ(S_OK, m_scc->QueryInfo(kFunctions, paths.data(), server.data()));
  for (int i = 0; i < kFunctions; ++i) {
    SCOPED_TRACE(text::ToUtf8(files[i]));
    LONG cached = 0;
    EXPECT_EQ(S_OK, m_scc->GetCachedStatus(paths[i], &cached, nullptr));
    EXPECT_EQ(server[i] & kServerBits, cached & kServerBits);
  }

  // The same command again finishes the run.
  SelectAppEntries(names);
  const std::vector<DialogLine> lines = RunCommand(command, u"change");
  if (command != kGetLatestCommand) {
    EXPECT_EQ(static_cast<size_t>(kFunctions - 2 * kChunk), lines.size()) << "what the killed run did is not offered";
  }
  for (int i = 0; i < kFunctions; ++i) {
    SCOPED_TRACE(text::ToUtf8(files[i]));
    const std::string record = ServerRecord(text::ToUtf8(files[i]));
    EXPECT_EQ(command == kCheckOutCommand, CheckedOutBy(record, "alice")) << SccLogText();
    if (command == kCheckOutCommand) continue;
    EXPECT_NE(std::string::npos, record.find("version\t1.2\t")) << record;
    EXPECT_EQ(std::string::npos, record.find("version\t1.3\t")) << record;
    EXPECT_EQ(u"1.2", LibraryVersion(files[i]));
  }
  EXPECT_EQ(std::vector<std::string>{}, ExportsLeft());
}

INSTANTIATE_TEST_SUITE_P(Commands, PainterSccKilledRun,
                         testing::Values(kCheckInCommand, kCheckOutCommand, kGetLatestCommand),
                         [](const testing::TestParamInfo<WORD>& info) {
                           return std::string(info.param == kCheckInCommand    ? "CheckIn"
                                              : info.param == kCheckOutCommand ? "CheckOut"
                                                                               : "GetLatest");
                         });

}  // namespace
}  // namespace scctest
