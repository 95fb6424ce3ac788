// command_dialog_fixture.cpp - the painter with alice's real client for the source-control command dialog.
#include "command_dialog_fixture.h"

#include <ide_services.h>
#include <qxshr190/check_list.h>
#include <qxsys190.h>
#include <win/text.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "framework/holders/string_object_ptr.h"
#include "framework/utilities/item_utilities.h"
#include "framework/utilities/service_query.h"
#include "librarypainter/view.h"
#include "providers/file_items.h"
#include "scc/source_control_properties.h"
#include "scc/source_options_dialog.h"
#include "testkit/scc_server.h"

namespace scctest {

// The order matters: the base class sets up the host folder, the server and its empty journal are
// laid out in it, and then the host starts and the painter opens. No client exists yet; a test
// that needs one calls ConnectAlice.
void CommandDialogTest::SetUp() {
  PainterTest::SetUp();
  testkit::MakeSccServer((HostPath() / "server").string(), {"alice", "bob:secret"}, "sample");
  MakeFile("server/journal", "");
  // The frame drains the queue through this program's client, not a second copy loaded from the module.
  qxhost::SetSccClientEntries({nullptr, QX_LaunchProcessSccQueue});
  StartHost();
  ASSERT_NE(nullptr, OpenPainter());
}

// The client is unbound before it disconnects, so nothing can look it up half closed. This also
// cleans up after a ConnectAlice that failed midway, since m_scc is set before its connection is
// tried.
void CommandDialogTest::TearDown() {
  if (m_scc) {
    qxhost::BindSccClient(nullptr);
    m_scc->Disconnect();
    m_scc->Release();
    m_scc = nullptr;
  }
  qxhost::SetSccClientEntries({});
  PainterTest::TearDown();
}

// A failed assertion returns from this helper but not from the test that called it. The test then
// goes on with a client that may be missing or not connected.
void CommandDialogTest::ConnectAlice(const std::map<std::u16string, unsigned>& numbers) {
  testkit::RegisterSccProvider(kProvider, numbers);
  InterfacePtr<IUnknown> workspace = qxlib::QueryServiceAs<IUnknown>(m_host->Services(), IID_IQX_IdeWorkspace);
  ASSERT_TRUE(workspace);
  m_scc = new CQX_SourceControl(workspace.Get(), kProvider, u"alice", u"sample", Path(u"server").c_str(),
                                Path(u"sample").c_str(), nullptr);
  m_scc->PropertiesObject()->SetUnattended(1, 0);
  // Bound before Connect, so that code running during the connection can already find this client
  // as the workspace's own.
  qxhost::BindSccClient(static_cast<IQX_SourceControl*>(m_scc));
  ASSERT_EQ(S_OK, m_scc->Connect());
  ASSERT_NE(nullptr, m_scc->ConnectionRecord());
}

std::vector<std::u16string> CommandDialogTest::SampleFiles(const std::vector<std::string>& names, bool add) {
  std::vector<std::u16string> paths;
  std::vector<LPCWSTR> pointers;
  for (const std::string& name : names) {
    MakeFile("sample/" + name, name + "\r\n");
    paths.push_back(Path(u"sample\\" + text::FromUtf8(name)));
  }
  // The pointers are collected in a second pass, after the paths are complete. A vector that grows
  // moves its strings, and the characters of a short string move along with it, so earlier
  // pointers would dangle.
  for (const std::u16string& path : paths) pointers.push_back(path.c_str());
  if (add) {
    EXPECT_EQ(S_OK, m_scc->Add(static_cast<LONG>(pointers.size()), pointers.data(), u"first", nullptr, nullptr));
  }
  return paths;
}

InterfacePtr<IUnknown> CommandDialogTest::FileItem(const std::u16string& path) const {
  InterfacePtr<IUnknown> item;
  StringObjectPtr url((u"file://" + path + u"?type=File").c_str());
  EXPECT_EQ(S_OK, FP_CreateFileItem(m_host->Services(), url.Get(), -1, IID_IUB_ProviderItem,
                                    reinterpret_cast<void**>(item.Out())));
  return item;
}

// Runs the command dialog over the items and gathers what it hands back. The test's act works the
// dialog from inside the call, and must close it for the call to return. Failures are reported
// with EXPECT, because ASSERT cannot be used in a function that returns a value.
DialogResult CommandDialogTest::Run(LONG command, const std::vector<InterfacePtr<IUnknown>>& items,
                                    const std::function<void(HWND dialog)>& act) {
  DialogResult result;
  CPL_View* view = Painter() ? Painter()->GetTreeView() : nullptr;
  EXPECT_NE(nullptr, view);
  if (!view) return result;
  InterfacePtr<IUnknown> host;
  EXPECT_EQ(S_OK, view->QueryHostObject(host.Out()));
  InterfacePtr<ICollectionObject> selection;
  EXPECT_EQ(S_OK, ShrCollectionCreate(selection.Out()));
  for (const auto& item : items) selection->Append(item.Get());
  InterfacePtr<IEnumObjects> enumerator;
  EXPECT_EQ(S_OK, selection->Enumerate(enumerator.Out()));

  // Registered before the dialog is started, since that call does not come back until the dialog
  // is closed. The handler refers to act by reference, so it is valid just as long as this call
  // runs.
  m_guard.OnDialog(u"", [&](const automation::Modal& modal) { act(modal.window); });
  InterfacePtr<IEnumObjects> checked;
  // The address serves as a marker and is never used as an object. It tells a dialog that left the
  // comment alone from one that set it to null, which ends up as an empty text.
  IStringObject* untouched = reinterpret_cast<IStringObject*>(&result);  // must come back as it went in
  IStringObject* comment = untouched;
  result.confirmed = SCC_RunCommandDialog(host.Get(), view, enumerator.Get(), command, checked.Out(), &comment,
                                          &result.options);
  result.gotEnumerator = static_cast<bool>(checked);
  if (comment == untouched) {
    result.comment = u"<untouched>";
  } else {
    // Adopt takes over the reference the dialog handed out, so it is released here without an
    // extra count.
    StringObjectPtr text = StringObjectPtr::Adopt(comment);
    result.comment = text.GetText() ? text.GetText() : u"";
  }
  IUnknown* item = nullptr;
  // Without an enumerator the list stays empty. The pointer is cleared after each item, so a Next
  // that reports success but delivers nothing ends the loop instead of releasing the same item
  // twice.
  while (checked && checked->Next(1, &item, nullptr) == S_OK && item) {
    StringObjectPtr url;
    qxlib::ItemUtilities::GetItemProperty(item, StringObjectPtr(u"URL"), url);
    result.checked.push_back(url.GetText() ? url.GetText() : u"");
    item->Release();
    item = nullptr;
  }
  return result;
}

// The record's "name" line ends with the file name, after a folder or as the whole name, in any case.
static bool RecordNames(const std::string& record, const std::string& name) {
  // The search includes the line break before the word, so "name" is matched as a whole field at
  // the start of a line. The 6 used below is the length of that break, the word and the tab.
  const size_t start = record.find("\nname\t");
  if (start == std::string::npos) return false;
  const size_t end = record.find('\n', start + 1);
  std::string line = record.substr(start + 6, end - start - 6);
  // Only the record's side is lowered, so callers must pass the name in lower case. A record of
  // Sample\A.srw matches a.srw, while Sample\BA.srw does not, because a backslash has to come
  // before the name.
  for (char& c : line) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return line == name || line.ends_with("\\" + name);
}

void CommandDialogTest::KeepSccLog() {
  auto service = qxlib::QueryServiceAs<IQX_OutputService>(m_host->Services(), IID_IQX_OutputService);
  ASSERT_TRUE(service);
  IQX_OutputWindow* window = nullptr;
  ASSERT_EQ(S_OK, service->GetWindow(u"Default", 0, &window));
  window->StartTab(u"Build", nullptr);
  window->Release();
}

// Returns the whole text of the first record that matches, or an empty string. Folders are visited
// in no fixed order, so the name should be unique on the server.
std::string CommandDialogTest::ServerRecord(const std::string& name) const {
  std::error_code error;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(HostPath() / "server", error)) {
    if (entry.path().filename() != "record") continue;
    std::stringstream bytes;
    bytes << std::ifstream(entry.path()).rdbuf();
    if (RecordNames(bytes.str(), name)) return bytes.str();
  }
  return {};
}

std::string CommandDialogTest::ServerVersion(const std::string& name, const std::string& version) const {
  std::error_code error;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(HostPath() / "server", error)) {
    if (entry.path().filename() != "record") continue;
    std::stringstream bytes;
    bytes << std::ifstream(entry.path()).rdbuf();
    if (!RecordNames(bytes.str(), name)) continue;
    std::stringstream data;
    // Each version lies beside its record, so version 2 is the file v2. If that file is missing,
    // the stream stays empty and the result looks the same as for an unknown name.
    data << std::ifstream(entry.path().parent_path() / ("v" + version), std::ios::binary).rdbuf();
    return data.str();
  }
  return {};
}

std::vector<std::u16string> CommandDialogTest::SccLog() const {
  return m_host->OutputLines(u"Default", u"Source Control");
}

std::string CommandDialogTest::SccLogText() const {
  std::string all;
  for (const std::u16string& line : SccLog()) all += text::ToUtf8(line) + "\n";
  return all;
}

// Counts lines that are equal to the text as a whole; a line that merely contains it does not
// count.
size_t CommandDialogTest::SccLogged(const std::u16string& line) const {
  const std::vector<std::u16string> log = SccLog();
  return static_cast<size_t>(std::count(log.begin(), log.end(), line));
}

HWND CommandDialogTest::List(HWND dialog) { return GetDlgItem(dialog, kSourceOptionsList); }

std::vector<DialogLine> CommandDialogTest::Lines(HWND dialog) {
  std::vector<DialogLine> lines;
  HWND list = List(dialog);
  auto count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    DialogLine line;
    // The length leaves out the terminating null, but LB_GETTEXT writes one too. It lands on the
    // string's own terminator, so the buffer is large enough.
    std::u16string text(static_cast<size_t>(SendMessageW(list, LB_GETTEXTLEN, i, 0)), u'\0');
    SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text.data()));
    line.text = text;
    line.checked = SendMessageW(list, CLM_GETCHECK, i, 0) != 0;
    // The item data points to the dialog's own record, so the status is copied while the dialog is
    // open. A line without a record keeps the default status.
    if (auto* record = reinterpret_cast<SourceOptionsLine*>(SendMessageW(list, LB_GETITEMDATA, i, 0)))
      line.status = record->status;
    lines.push_back(line);
  }
  return lines;
}

}  // namespace scctest
