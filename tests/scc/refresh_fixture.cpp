// refresh_fixture.cpp - alice's bound client, bob's session, and the journal's status calls.
#include "refresh_fixture.h"

#include <automation.h>
#include <ide_services.h>
#include <qxsys190.h>
#include <win/text.h>

#include <cstring>
#include <filesystem>
#include <sstream>

#include "framework/holders/interface_ptr.h"
#include "framework/utilities/service_query.h"
#include "librarypainter/scc_commands.h"
#include "scc/request_queue.h"

namespace scctest {
namespace {

// Connects alice's source control client to the provider, lets bob call the same provider
// directly, and reads the effects back from the journal and from the frame window's messages.
// SetUp puts RefreshFrameSpy in front of the frame's window procedure and TearDown takes it out
// again. ConnectAlice has to run before the helpers that use m_scc, and ConnectBob before Bob. The
// refreshed counts gather in a variable outside the fixture, because a window procedure gets no
// fixture pointer; TakeRefreshedCounts empties it.
std::vector<LPARAM> g_refreshedCounts;
WNDPROC g_refreshFrameProcedure = nullptr;

// Notes the count in lParam and still passes the message on, so the host handles it as it would
// without the spy.
LRESULT CALLBACK RefreshFrameSpy(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kSccMessageStatusRefreshed) g_refreshedCounts.push_back(lParam);
  return CallWindowProcW(g_refreshFrameProcedure, window, message, wParam, lParam);
}

// Splits at tabs and keeps empty fields between them: "a\t\tb" gives three fields. A tab at the
// end adds none, so "a\t" gives one, and an empty line gives none.
std::vector<std::string> RefreshSplit(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
  return fields;
}

}  // namespace

// Pumps first, since a count that is posted but not yet dispatched has not reached the spy. The
// swap leaves the shared vector empty for the next look.
std::vector<LPARAM> TakeRefreshedCounts() {
  automation::PumpMessages();
  std::vector<LPARAM> counts;
  counts.swap(g_refreshedCounts);
  return counts;
}

void RefreshFixture::SetUp() {
  SccFixture::SetUp();
  g_refreshedCounts.clear();
  // The wait step is static and would outlast this fixture, so the old value is kept for TearDown.
  m_previousStep = RequestQueue::WaitStep();
  RequestQueue::SetWaitStep(20);
  qxhost::SetSccClientEntries({nullptr, QX_LaunchProcessSccQueue});
  // The call returns the procedure it replaces, which the spy needs for forwarding and TearDown
  // for restoring.
  g_refreshFrameProcedure = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(m_host->Frame(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RefreshFrameSpy)));
  MakeFile("server/users", "alice\nbob\n");
  std::filesystem::create_directories(HostPath() / "bob");
  // The user keeps the output's "Source Control" tab open, so a finished report stays readable.
  auto output = qxlib::QueryServiceAs<IQX_OutputService>(m_host->Services(), IID_IQX_OutputService);
  InterfacePtr<IQX_OutputWindow> window;
  ASSERT_TRUE(output && SUCCEEDED(output->GetWindow(u"Default", 0, window.Out())) && window);
  window->AddTab(u"Source Control", nullptr);
}

// Also runs when a test made no client, hence the check. The frame gets its own procedure back
// before the base class tears down the host.
void RefreshFixture::TearDown() {
  if (m_scc) {
    m_scc->Disconnect();
    // The host lets go of the client before the fixture's reference is released, so it is not left
    // bound to a client that may be gone.
    qxhost::BindSccClient(nullptr);
    m_scc->Release();
    m_scc = nullptr;
  }
  SetWindowLongPtrW(m_host->Frame(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_refreshFrameProcedure));
  qxhost::SetSccClientEntries({});
  RequestQueue::SetWaitStep(m_previousStep);
  SccFixture::TearDown();
}

// Registers the provider, writes the settings, then creates, binds and connects the client. A
// failed ASSERT leaves only this function; TearDown still finds a client made by then in m_scc.
void RefreshFixture::ConnectAlice(const ClientOptions& options) {
  const std::u16string provider = options.registeredAs.empty() ? std::u16string(kProvider) : options.registeredAs;
  Register(provider, options.numbers, options.extended ? "sccprovider.so" : "sccprovider-basic.so");
  if (!options.providerName.empty()) {
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_LOCAL_MACHINE, ProviderKey(provider).c_str(), 0, KEY_WRITE, &key));
    // The size is in bytes and includes the terminator: a name of four characters gives (4 + 1) *
    // 2 = 10.
    RegSetValueExW(key, u"ProviderName", 0, REG_SZ, reinterpret_cast<const BYTE*>(options.providerName.c_str()),
                   static_cast<DWORD>((options.providerName.size() + 1) * sizeof(char16_t)));
    RegCloseKey(key);
  }
  IdeContext* context = m_host->Context();
  // The settings are in the profile before the client exists, so it cannot start with the values
  // of an earlier connection.
  SysWriteProfileString(context, u"library", u"sccmaxarraysize", options.maxArraySize);
  SysWriteProfileString(context, u"library", u"sccmultithread", options.multithreaded ? u"1" : u"0");
  SysWriteProfileString(context, u"library", u"sccdiffstrategy", options.diffStrategy);
  SysWriteProfileString(context, u"library", u"sccloglevel", options.logLevel);
  InterfacePtr<IUnknown> workspace = qxlib::QueryServiceAs<IUnknown>(m_host->Services(), IID_IQX_IdeWorkspace);
  ASSERT_TRUE(workspace);
  m_scc = new CQX_SourceControl(workspace.Get(), provider.c_str(), u"alice", u"proj", Path(u"server").c_str(),
                                Path(u"alice").c_str(), nullptr);
  if (!options.interactive) m_scc->PropertiesObject()->SetUnattended(1, 0);
  IStringObject* logFile = nullptr;
  ShrStringCreate(Path(u"log\\scc.log").c_str(), &logFile);
  m_scc->PropertiesObject()->SetLogFile(logFile);
  logFile->Release();
  m_scc->PropertiesObject()->SetLogging(1);
  m_scc->PropertiesObject()->SetLogAppend(1);
  // Bound before Connect, so the host already has the client when messages of the first refresh
  // arrive.
  qxhost::BindSccClient(static_cast<IQX_SourceControl*>(m_scc));
  ASSERT_EQ(S_OK, m_scc->Connect());
  ASSERT_NE(nullptr, m_scc->ConnectionRecord());
  // The first refresh has to end before the journal and the counts are emptied, or its calls would
  // be counted as the test's own.
  ASSERT_TRUE(WaitUntilIdle()) << "the first refresh ends";
  TakeJournal();
  TakeRefreshedCounts();
}

// Makes each file with its own name as content, then adds all of them in one client call. The
// journal is emptied afterwards, so the calls of the Add do not show up later.
std::vector<std::u16string> RefreshFixture::AddAliceFiles(const std::vector<std::string>& names) {
  std::vector<std::u16string> paths;
  for (const std::string& name : names) {
    MakeFile("alice/" + name, name + "\r\n");
    paths.push_back(Path(u"alice\\" + text::FromUtf8(name)));
  }
  std::vector<LPCWSTR> pointers = Pointers(paths);
  EXPECT_EQ(S_OK, m_scc->Add(static_cast<LONG>(pointers.size()), pointers.data(), u"first", nullptr, nullptr));
  TakeJournal();
  return paths;
}

// The pointers refer into the strings of the argument, so that vector must outlive them unchanged.
std::vector<LPCWSTR> RefreshFixture::Pointers(const std::vector<std::u16string>& paths) {
  std::vector<LPCWSTR> pointers;
  for (const std::u16string& path : paths) pointers.push_back(path.c_str());
  return pointers;
}

void RefreshFixture::ConnectBob() {
  ASSERT_EQ(0, SMS_Connect(&m_connection, kProvider, u"bob", u"proj", Path(u"server").c_str(), Path(u"bob").c_str(),
                           1, 1));
}

long RefreshFixture::Bob(SmsFunction which, const std::string& name) {
  return ProviderFileCall(m_connection.binding, which, Path(u"bob\\" + text::FromUtf8(name)));
}

// Looks up the provider's function by number and calls it for one file. The switch is needed
// because the parameter lists differ: get takes no comment, and add takes its flags by pointer.
// The codes -999 and -998 come from here, not from the provider.
long ProviderFileCall(const SMS_Binding* binding, SmsFunction which, const std::u16string& file) {
  if (!binding) return -999;
  std::string path = text::ToAnsi(file);
  // The array borrows the text of the local path, which lives until the call returns.
  LPCSTR names[] = {path.c_str()};
  void* context = binding->providerContext;
  switch (which) {
    case kSccGet:
      return qxlib::SmsProviderFunction<decltype(&SccGet)>(binding, which)(context, nullptr, 1, names, 0, nullptr);
    case kSccCheckout:
      return qxlib::SmsProviderFunction<decltype(&SccCheckout)>(binding, which)(context, nullptr, 1, names, "bob's", 0,
                                                                               nullptr);
    case kSccCheckin:
      return qxlib::SmsProviderFunction<decltype(&SccCheckin)>(binding, which)(context, nullptr, 1, names, "bob's", 0,
                                                                              nullptr);
    case kSccRemove:
      return qxlib::SmsProviderFunction<decltype(&SccRemove)>(binding, which)(context, nullptr, 1, names, "gone", 0,
                                                                             nullptr);
    case kSccAdd: {
      LONG flags = 0;
      return qxlib::SmsProviderFunction<decltype(&SccAdd)>(binding, which)(context, nullptr, 1, names, "bob's", &flags,
                                                                          nullptr);
    }
    default:
      return -998;
  }
}

// Keeps four-field lines whose function starts with SccQueryInfo, which covers the Ex form too. A
// line with the fields SccQueryInfo, 2, x, 0 becomes two files with result 0.
std::vector<RefreshProviderCall> RefreshFixture::StatusCalls() {
  std::vector<RefreshProviderCall> calls;
  for (const std::string& line : TakeJournal()) {
    std::vector<std::string> fields = RefreshSplit(line);
    // Lines with a word in the second field are skipped before the conversion, where std::stol
    // would throw on them.
    if (fields.size() != 4 || fields[0].rfind("SccQueryInfo", 0) != 0 || fields[1] == "arguments" ||
        fields[1] == "command")
      continue;
    calls.push_back({fields[0], std::stol(fields[1]), std::stol(fields[3])});
  }
  return calls;
}

// Compares the whole name, so SccQueryInfo does not count SccQueryInfoEx. It reads a journal the
// caller has taken, so several functions can be counted from one look.
size_t RefreshFixture::CallsOf(const std::vector<std::string>& journal, const std::string& function) const {
  size_t count = 0;
  for (const std::string& line : journal) {
    std::vector<std::string> fields = RefreshSplit(line);
    count += fields.size() == 4 && fields[0] == function && fields[1] != "arguments" && fields[1] != "command";
  }
  return count;
}

void RefreshFixture::RefreshAsThePainter(const std::vector<std::u16string>& paths) {
  IdeContext* context = m_host->Context();
  ShrPool* pool = context->pool;
  // The block and its records come from the host's pool and are not freed here after the
  // hand-over.
  auto* block = static_cast<SccStatusRequest*>(ShrHeapAlloc(pool, sizeof(SccStatusRequest), 0));
  ASSERT_TRUE(block);
  block->records = ShrListCreate(pool, 0);
  block->keys = ShrTableCreate(0x79, nullptr, 1, 0, pool, 0);
  for (const std::u16string& path : paths) {
    auto* record = static_cast<SccFileRecord*>(ShrHeapAlloc(pool, sizeof(SccFileRecord), 0));
    ASSERT_TRUE(record);
    // Clears the fields this method does not fill.
    std::memset(record, 0, sizeof(SccFileRecord));
    record->fullPath = ShrHeapStrDup(pool, text::ToLower(path).c_str(), 0);
    ShrListAppend(block->records, record);
    ShrTableInsert(block->keys, record->fullPath);
  }
  ASSERT_TRUE(StartSccStatusRefresh(context, block));
  // Once the workers have ended, what they posted may still be queued; the pump delivers it before
  // the test looks.
  WaitForSccStatusRefreshes();
  automation::PumpMessages();
}

bool RefreshFixture::WaitUntilIdle() { return WaitUntilClientIdle(m_scc); }

// Pumping inside the loop matters, as a queue handed to the UI thread is drained only when its
// message is dispatched. The unsigned difference stays right when the tick count wraps: from
// 0xFFFFFFF0 to 0x10 it is 32.
bool WaitUntilClientIdle(CQX_SourceControl* client) {
  for (DWORD start = GetTickCount(); GetTickCount() - start < 10000;) {
    automation::PumpMessages();
    if (client->State() == kSccStateIdle && !client->IsQueueThreadRunning()) {
      // What the ended thread posted after the pump above is still queued.
      automation::PumpMessages();
      return true;
    }
    Sleep(2);
  }
  return false;
}

// On -2 the caller's version text is left as it was.
LONG RefreshFixture::CachedStatus(const std::u16string& path, std::u16string* version) {
  LONG status = 0;
  WCHAR buffer[MAX_PATH] = {};
  if (m_scc->GetCachedStatus(path.c_str(), &status, buffer) != S_OK) return -2;
  if (version) *version = buffer;
  return status;
}

}  // namespace scctest
