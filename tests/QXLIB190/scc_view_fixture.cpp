// scc_view_fixture.cpp - the source-control command tests' painter and client.
#include "scc_view_fixture.h"

#include <ide_services.h>
#include <win/text.h>

#include <algorithm>
#include <string>
#include <vector>

#include "entrydialogs/exportfile/export_file.h"
#include "fakes/sms_fakes.h"
#include "framework/utilities/service_query.h"
#include "librarypainter/view.h"
#include "testkit/automation_guard.h"

namespace paintertest {

// The client is bound before any host or painter starts, and the fixture keeps the reference that
// new gave it, which TearDown releases.
void SccClientTest::SetUp() {
  PainterTest::SetUp();
  m_client = new fakes::ScriptedSccClient(Path(u"server"));
  fakes::BindScriptedScc(m_client);
  fakes::ResetSmsFakes();
}

// The painter closes while the client is still bound, and the fixture's reference goes last, so
// the base teardown runs with the client alive.
void SccClientTest::TearDown() {
  if (m_painter) ClosePainter();
  fakes::BindScriptedScc(nullptr);
  PainterTest::TearDown();
  if (m_client) m_client->Release();
  m_client = nullptr;
}

// Kept out of SetUp so a test can script or unbind the client first. A failed ASSERT leaves only
// this method, and the calling test carries on.
void SccClientTest::Open() {
  StartHost();
  OpenPainter();
  auto service = qxlib::QueryServiceAs<IQX_OutputService>(m_host->Services(), IID_IQX_OutputService);
  ASSERT_TRUE(service);
  IQX_OutputWindow* window = nullptr;
  ASSERT_EQ(S_OK, service->GetWindow(u"Default", 0, &window));
  window->StartTab(u"Build", nullptr);
  window->Release();
}

// The answer is registered before the command runs, because a modal dialog would block inside it.
// The result is empty when no such dialog came up.
std::u16string SccClientTest::RunOnTargetFileOnly(const std::u16string& caption,
                                                  const std::function<void()>& command) {
  std::u16string shown;
  testkit::AutomationGuard guard;
  guard.OnDialog(caption, [&shown](const automation::Modal& dialog) {
    shown = dialog.caption;
    automation::ClickButton(dialog.window, u"Perform operation on this one target file only");
    automation::ClickButton(dialog.window, u"OK");
  });
  command();
  return shown;
}

void SccViewTest::SetUp() {
  SccClientTest::SetUp();
  Open();
}

// Sets both marks just before the command, so LogLines and NewOperations then report this command
// alone.
void SccViewTest::SccCommand(WORD id) {
  m_logMark = m_host->OutputLines(u"Default", u"Source Control").size();
  NewOperations();
  Command(id);
}

std::vector<std::u16string> SccViewTest::LogLines() const {
  std::vector<std::u16string> lines = m_host->OutputLines(u"Default", u"Source Control");
  // With a mark of 3 and 5 lines, the last 2 remain. The min gives an empty result when the tab
  // holds fewer lines than the mark.
  lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(std::min(m_logMark, lines.size())));
  return lines;
}

// Reading consumes: a second call straight after returns nothing, so callers also use it just to
// discard calls made as preparation.
std::vector<std::string> SccViewTest::NewOperations() {
  std::vector<std::string> all = m_client->Operations();
  std::vector<std::string> fresh(all.begin() + static_cast<std::ptrdiff_t>(std::min(m_seenCalls, all.size())),
                                 all.end());
  m_seenCalls = all.size();
  return fresh;
}

// Empty text means the file already on disk is used. It must be in place before Control, which
// puts its content on the server.
void SccViewTest::CheckOutSampleFile(const std::u16string& name, const std::string& text) {
  if (!text.empty()) MakeFile("sample/" + text::ToUtf8(name), text);
  const std::u16string path = SamplePath(name);
  m_client->Control(path);
  LPCWSTR paths[] = {path.c_str()};
  ASSERT_EQ(S_OK, m_client->Checkout(1, paths, nullptr, nullptr));
  NewOperations();
}

void SccViewTest::SelectTreeRoot(const std::u16string& url) {
  StringObjectPtr state((u"[" + url + u"]").c_str());
  ASSERT_EQ(S_OK, Painter()->GetTreeView()->LoadState(state.Get()));
  automation::PumpMessages();
  HTREEITEM root = reinterpret_cast<HTREEITEM>(SendMessageW(TreeControl(), TVM_GETNEXTITEM, TVGN_ROOT, 0));
  ASSERT_NE(nullptr, root);
  ASSERT_TRUE(automation::SelectTreeItem(TreeControl(), root)) << automation::RenderUtf8(TreeControl());
  automation::PumpMessages();
}

void SccViewTest::SelectSampleEntries(const std::vector<std::u16string>& names) {
  SelectSampleLibrary();
  SelectEntries(names);
}

// Unbinds before releasing, so the binding never outlasts the fixture's reference. The counter
// gives every new client its own server folder.
void SccViewTest::RebindClient() {
  fakes::BindScriptedScc(nullptr);
  m_client->Release();
  m_client = new fakes::ScriptedSccClient(Path(u"server" + text::FromUtf8(std::to_string(++m_servers))));
  fakes::BindScriptedScc(m_client);
  // The new client's call list starts afresh; an old mark of 7 would hide its first 7 calls.
  m_seenCalls = 0;
}

std::string SccViewTest::FetchedText(const std::u16string& path) {
  LPCWSTR paths[] = {path.c_str()};
  EXPECT_EQ(S_OK, m_client->Get(1, paths, nullptr));
  NewOperations();
  return FileText(path);
}

// Returns the UTF-16 bytes of the decoded text, two per code unit, so a plain "ab" comes back as 4
// bytes.
std::string SccViewTest::FileText(const std::u16string& path) const {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "<missing>";
  std::u16string text;
  std::vector<char16_t> piece(4097);
  void* block = piece.data();
  // Lives outside the loop, so whatever the first read stores here is handed to the next ones.
  DWORD encoding = SHR_ENCODING_DETECT;
  for (int read; (read = ShrFileReadText(nullptr, 0, file, &block, 4096, 1, &encoding, 0)) > 0;)
    text.append(piece.data(), static_cast<size_t>(read));
  CloseHandle(file);
  return std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t));
}

// Gives the source in the same raw byte form as FileText, so the two compare directly. The pool's
// buffer is copied before it is freed.
std::string SccViewTest::SampleEntryText(const std::u16string& exportName) const {
  HLIBRARY library = ShrLibraryOpen(m_context->pool, SamplePath(u"app.qxl").c_str(), SHR_LIBRARY_READ, 0);
  EXPECT_NE(nullptr, library);
  LPWSTR text = nullptr;
  int bytes = 0;
  PL_UtilReadEntrySource(m_context->pool, library, exportName.c_str(), &text, &bytes, nullptr);
  ShrLibraryClose(library);
  std::string source(reinterpret_cast<const char*>(text), text ? static_cast<size_t>(bytes) : 0);
  ShrHeapFree(m_context->pool, text);
  return source;
}

bool SccViewTest::IsReadOnly(const std::u16string& path) const {
  DWORD attributes = GetFileAttributesW(path.c_str());
  // INVALID_FILE_ATTRIBUTES has all bits set, so without the first test a missing file would count
  // as read-only.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

bool SccViewTest::Exists(const std::u16string& path) const {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace paintertest
