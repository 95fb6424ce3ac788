// vexa_session.cpp - an open-library-API session's life: creation over the caller's record, connection,
// closing, and its small operations (client, latest version of files, excluded libraries, status-cache file).
#include "scc/vexa_session_object.h"

#include <qxshr190.h>
#include <win/text.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "entrydialogs/log/sms_log.h"
#include "entrydialogs/records/entry_records.h"
#include "framework/holders/interface_ptr.h"
#include "framework/holders/string_object_ptr.h"
#include "framework/module_instance.h"
#include "framework/utilities/source_control_properties.h"
#include "scc/source_control.h"
#include "scc/vexa_session_support.h"

namespace {

// Carries one source-control session from construction to its last Release. The constructor
// rewrites paths in the caller's record and builds the client from it; Connect opens the
// connection, and Close disconnects, drops m_client and withdraws the session from the owner's
// services. In between, the small operations resolve names against the current directory and pass
// them to the client or look them up in the refresh list. CQX_VexaSourceControlEx changes the
// course through ConnectClient and BeforeClose, where it may run the file-map program.
constexpr UINT kMessageNoInterface = 7098;
constexpr UINT kTextCannotContinue = 7099;
constexpr size_t kPathLimit = kVexaPathCapacity - 1;  // a rewritten record path keeps its terminator

// Copies the text into a record field of kVexaPathCapacity characters, cut to fit.
void StoreRecordText(WCHAR* field, std::u16string_view text) {
  const size_t length = std::min(text.size(), kPathLimit);
  std::memcpy(field, text.data(), length * sizeof(WCHAR));
  field[length] = 0;
}

}  // namespace

// The file-map program: started with the whole command line, waited for without limit. 0 once it ran (its
// exit code when asked), else the reason it could not start.
DWORD RunAndWait(LPCWSTR commandLine, DWORD* exitCode) {
  // CreateProcessW may write into its command line, so it gets a copy of its own and not the
  // caller's constant text.
  std::u16string writable(text::View(commandLine));
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, writable.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return GetLastError();
  WaitForSingleObject(process.hProcess, INFINITE);
  if (exitCode) GetExitCodeProcess(process.hProcess, exitCode);
  // Both handles belong to this function once the process has started; a handle left open would
  // keep the ended process's object alive.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return 0;
}

CQX_VexaSession::CQX_VexaSession(IQX_ServiceContainer* owner, VexaConnectInfo* info, LPCWSTR credentialText,
                                 LONG offline)
    : m_offline(offline) {
  if (owner) {
    void* context = nullptr;
    if (SUCCEEDED(owner->QueryService(IID_IQX_IdeContext, &context))) m_context = static_cast<VexaSessionContext*>(context);
    m_owner = owner;
    m_owner->AddRef();
  }
  if (info) {
    // The record is kept by pointer, not copied. Its paths are rewritten here and a successful
    // connection may write capabilities into it, so it must live as long as the session uses it.
    m_info = info;
    // Has to be set before the paths are resolved, because Cased reads it.
    m_caseSensitive = std::u16string_view(info->providerName) == u"CM Synergy" ? 1 : 0;
    std::u16string current;
    qxlib::VexaCurrentDirectory(current);
    ResolveRecordPath(info->localProjectPath, current.c_str());
    // For this provider name the project field is treated as a path too; otherwise it is left as
    // the caller gave it.
    if (std::u16string_view(info->providerName) == u"DU Dovezi") ResolveRecordPath(info->project, current.c_str());
    // Comes after the paths are resolved, since the client is built from the rewritten fields.
    CreateClient(credentialText);
  }
  if (m_owner) m_owner->RegisterService(IID_IQX_VexaSourceControl, static_cast<IQX_VexaSourceControl*>(this));
}

void CQX_VexaSession::CreateClient(LPCWSTR credentialText) {
  m_clientObject = new CQX_SourceControl(m_owner, m_info->providerName, m_info->userId, m_info->project,
                                         m_info->auxProjectPath, m_info->localProjectPath, credentialText);
  if (!m_clientObject) return;
  InterfacePtr<IQX_SourceControlProperties> properties;
  // This reference is separate from the one m_clientObject holds since creation. Close gives up
  // m_client alone, and the destructor releases whatever is left.
  if (FAILED(m_clientObject->QueryInterface(IID_IQX_SourceControl, reinterpret_cast<void**>(&m_client))) || !m_client ||
      FAILED(m_client->QueryInterface(IID_IQX_SourceControlProperties, reinterpret_cast<void**>(properties.Out()))) ||
      !properties)
    return;
  properties->SetUnattended(1, m_offline);
  if (!m_info->logFile[0]) return;
  StringObjectPtr logFile(m_info->logFile);
  properties->SetLogFile(logFile.Get());
  properties->SetLogAppend(m_info->logAppend);
  properties->SetLogging(1);
  // Read once logging is set up; a session without a log file does not get here and keeps the
  // level it began with.
  properties->GetLogLevel(&m_logLevel);
  properties->SetDiffFiles(1);
  properties->SetDelGenFiles(m_info->deleteGeneratedFiles);
}

CQX_VexaSession::~CQX_VexaSession() {
  // The records go back to the pool reached through m_context, which came from the owner, so this
  // is done while the owner is still held.
  FreeImportList();
  if (m_owner) m_owner->Release();
  if (m_clientObject) m_clientObject->Release();
  if (m_client) m_client->Release();
  if (m_targetPath) m_targetPath->Release();
  if (m_libraries) m_libraries->Release();
  if (m_refreshLibraries) m_refreshLibraries->Release();
}

HRESULT CQX_VexaSession::QueryInterface(REFIID riid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IQX_VexaSourceControl)) return E_NOINTERFACE;
  *out = static_cast<IQX_VexaSourceControl*>(this);
  AddRef();
  return S_OK;
}

ULONG CQX_VexaSession::AddRef() { return static_cast<ULONG>(++m_references); }

ULONG CQX_VexaSession::Release() {
  // The count is copied because m_references is gone once the object is destroyed, and the return
  // value is still needed.
  const LONG left = --m_references;
  if (left == 0) DeletingDestructor(1);
  return static_cast<ULONG>(left);
}

// With bit 0 of flags set the memory is freed as well; without it the object is destroyed in place
// and its storage is left to the caller.
void CQX_VexaSession::DeletingDestructor(UINT flags) {
  this->~CQX_VexaSession();
  if (flags & 1) ShrFree(this);
}

ShrPool* CQX_VexaSession::Pool() const { return m_context ? m_context->pool : nullptr; }

std::u16string CQX_VexaSession::Cased(std::u16string path) const {
  return m_caseSensitive ? path : text::ToLower(path);
}

// Rewrites the field in place as a full path, lower-cased unless the session is case-sensitive,
// cut to the field's size and without a closing backslash: a resolved "C:\Work\" is stored as
// "c:\work".
void CQX_VexaSession::ResolveRecordPath(WCHAR* field, LPCWSTR currentDirectory) const {
  field[kPathLimit] = 0;  // the caller's field may arrive unterminated
  std::u16string resolved = Cased(qxlib::VexaFullPath(currentDirectory, field));
  StoreRecordText(field, resolved);
  const size_t length = text::Length(field);
  if (length > 0 && field[length - 1] == u'\\') field[length - 1] = 0;
}

bool CQX_VexaSession::FullPathFromCurrentDirectory(LPCWSTR name, std::u16string& path) const {
  std::u16string current;
  if (!qxlib::VexaCurrentDirectory(current)) return false;
  path = qxlib::VexaFullPath(Cased(current).c_str(), name);
  // Cased has lowered the directory alone; the part that came from name still has to follow.
  if (!m_caseSensitive) path = text::ToLower(path);
  return true;
}

// A failed query is reset to null, so callers need to test nothing but the pointer.
InterfacePtr<IQX_SourceControlOperations> CQX_VexaSession::Operations() const {
  InterfacePtr<IQX_SourceControlOperations> operations;
  if (!m_client ||
      FAILED(m_client->QueryInterface(IID_IQX_SourceControlOperations, reinterpret_cast<void**>(operations.Out()))))
    operations.Reset();
  return operations;
}

void CQX_VexaSession::LogNoInterface() const {
  WCHAR reason[121] = {};
  // The limit of 120 counts the terminator, so at most 119 characters arrive. The zeroed buffer
  // gives an empty reason when the text cannot be loaded.
  LoadStringW(qxlib::ModuleInstance(), kTextCannotContinue, reason, 120);
  PL_UtilLogMessageId(qxlib::ModuleInstance(), 0, 3, kMessageNoInterface, reason);
}

void CQX_VexaSession::FreeImportList() {
  if (m_importList) PL_UtilFreeRecordList(Pool(), m_importList);
  m_importList = nullptr;
}

HRESULT CQX_VexaSession::Connect() {
  // Tested here because ConnectAndMapResult and the Ex session's ConnectClient use the client
  // without a test of their own.
  if (!m_client) return kVexaNoClient;
  return ConnectClient();
}

// Connects the client, turns a failure into one of the session's codes, and then checks that the
// connection's state is the one this session expects, as a success from Connect alone is not
// enough.
HRESULT CQX_VexaSession::ConnectAndMapResult() {
  const HRESULT result = m_client->Connect();
  if (result < 0) {
    // The low 16 bits of an HRESULT hold its code: 0x80041B5F leaves 0x1B5F, which is 7007.
    switch (result & 0xFFFF) {
      case 7007: return kVexaProviderRegistry;
      case 7011: return kVexaProviderLibrary;
      case 7043: return kVexaProjectNotOpen;
      default: return kVexaConnectFailed;
    }
  }
  QX_SccConnection* pair = nullptr;
  if (FAILED(m_client->GetConnection(&pair)) || !pair) return kVexaConnectFailed;
  // An offline session is judged by its state alone; the provider's binding is not looked at, and
  // the record's capabilities and comment length stay as they were.
  if (m_offline) return pair->connected == kSccStateOffline ? result : kVexaConnectFailed;
  if (pair->connected != kSccStateIdle || !pair->provider || !pair->provider->binding) return kVexaConnectFailed;
  if (m_info) {
    m_info->capabilities = pair->provider->binding->capabilities;
    m_info->commentLength = pair->provider->binding->commentLength;
  }
  return result;
}

void CQX_VexaSession::RunFileMapProgram(bool closing) {
  if (!m_info) return;
  // Built whole: the local path alone may take 300 characters.
  std::u16string command = u"Brevolt.exe ";
  if (closing) command += u"-u ";
  // The quotes keep a path with spaces in one argument. ResolveRecordPath took off a closing
  // backslash, which before the quote could be read as escaping it.
  command += u"\"" + std::u16string(text::View(m_info->localProjectPath)) + u"\"";
  DWORD exitCode = 0;
  RunAndWait(command.c_str(), &exitCode);
}

HRESULT CQX_VexaSourceControlEx::ConnectClient() {
  // Neither the connection nor the file-map program is reported: the client keeps its own state.
  Client()->Connect();
  // The test is for exactly 1: another nonzero value counts as offline elsewhere in the session
  // but does not run the program.
  if (OfflineFlag() == 1) RunFileMapProgram(false);
  return S_OK;
}

void CQX_VexaSourceControlEx::BeforeClose() {
  if (OfflineFlag() == 1) RunFileMapProgram(true);
}

// BeforeClose runs while the client is still there. Afterwards m_client is null, so Connect
// answers kVexaNoClient, and a second Close repeats the hook and the revocation but returns S_OK
// without disconnecting again.
HRESULT CQX_VexaSession::Close() {
  BeforeClose();
  qxlib::VexaLog(u"QXVEXA_SccClose");
  HRESULT result = S_OK;
  if (m_client) {
    result = m_client->Disconnect();
    m_client->Release();
    m_client = nullptr;
  }
  if (m_owner) m_owner->RevokeService(IID_IQX_VexaSourceControl);
  return result;
}

// The caller receives a reference of its own and must release it. Before a client exists, or after
// Close, the answer is null with E_NOINTERFACE and a logged message.
HRESULT CQX_VexaSession::GetSourceControl(IQX_SourceControl** out) {
  if (!out) return E_FAIL;
  *out = m_client;
  if (m_client) {
    m_client->AddRef();
    return S_OK;
  }
  LogNoInterface();
  return E_NOINTERFACE;
}

HRESULT CQX_VexaSession::GetImportOnly(LONG* importOnly) {
  if (!importOnly) return E_FAIL;
  *importOnly = ImportOnlyAnswer();
  return S_OK;
}

HRESULT CQX_VexaSession::GetOffline(LONG* offline) {
  if (!offline) return E_FAIL;
  *offline = m_offline;
  return S_OK;
}

HRESULT CQX_VexaSession::SetStatusCacheFile(LPCWSTR name) {
  if (!name) return E_FAIL;
  std::u16string file(name);
  if (const size_t dot = file.rfind(u'.'); dot != std::u16string::npos) {
    // The new extension takes no more room than the old one had.
    const size_t room = file.size() - dot - 1;
    // "cache.data" becomes "cache.qxc", while "cache.db" has room for two characters and becomes
    // "cache.qx". A name without a dot is kept as given.
    file.replace(dot + 1, std::u16string::npos, std::u16string(u"qxc").substr(0, room));
  }
  m_statusCacheFile = file;
  return S_OK;
}

HRESULT CQX_VexaSession::GetLatestVersion(LONG count, LPCWSTR* names) {
  qxlib::VexaLog(u"QXVEXA_SccGetLatestVer");
  if (!m_client) return S_OK;
  InterfacePtr<IQX_SourceControlOperations> operations;
  HRESULT asked = m_client->QueryInterface(IID_IQX_SourceControlOperations, reinterpret_cast<void**>(operations.Out()));
  if (FAILED(asked) || !operations) return FAILED(asked) ? asked : E_FAIL;
  if (count < 1 || !names) return E_INVALIDARG;
  std::u16string current;
  // Without the current directory the names cannot be placed: nothing is fetched, and the caller hears so.
  if (!qxlib::VexaCurrentDirectory(current)) return E_FAIL;
  current = Cased(current);
  std::vector<std::u16string> paths;
  std::vector<LPCWSTR> array;
  paths.reserve(static_cast<size_t>(count));
  for (LONG i = 0; i < count; ++i) paths.push_back(qxlib::VexaFullPath(current.c_str(), names[i] ? names[i] : u""));
  // The pointers are taken in a second pass, once all the strings are in place, and paths must
  // stay unchanged until Get has returned.
  for (const std::u16string& path : paths) array.push_back(path.c_str());
  const HRESULT result = operations->Get(count, array.data(), nullptr);
  operations.Reset();
  if (m_logLevel >= 2)
    for (const std::u16string& path : paths) qxlib::VexaLog(u"\t" + path, 2);
  return result;
}

HRESULT CQX_VexaSession::ExcludeLibraryList(LPCWSTR* names, LONG count) {
  if (count < 1 || !names) return kVexaNoNames;
  // All names are tested before the first removal, so one empty name leaves the refresh list as it
  // was.
  for (LONG i = 0; i < count; ++i)
    if (!names[i] || !names[i][0]) return kVexaNoNames;
  qxlib::VexaLog(u"QXVEXA_SccExcludeLibraryList: ");
  HRESULT result = S_OK;
  for (LONG i = 0; i < count; ++i) {
    std::u16string path;
    // Without a current directory the name itself is tried, which can still match when it was
    // given as a full path.
    if (!FullPathFromCurrentDirectory(names[i], path)) path = Cased(names[i]);
    // A failure does not stop the loop, and a later success does not clear it. With several
    // failures the last one is returned: not found followed by a failed removal gives
    // kVexaListFailed.
    switch (qxlib::VexaRemoveFromList(m_refreshLibraries, path.c_str())) {
      case S_OK:
        qxlib::VexaLog(u"\t" + path + u" excluded.");
        break;
      case S_FALSE:
        qxlib::VexaLog(u"\tERROR: " + path + u" not found in library refresh list.");
        result = kVexaNotInRefreshList;
        break;
      default:
        qxlib::VexaLog(u"\tERROR: " + path + u" could not be removed from library refresh list.");
        result = kVexaListFailed;
        break;
    }
  }
  return result;
}
