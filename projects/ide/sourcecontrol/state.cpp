// state.cpp - the settings of the open workspace and the questions the painter asks about states.
#include "state.h"

#include <atomic>
#include <module_export.h>
#include <qxsys190/ide_messages.h>

#include "clients/client_interfaces.h"
#include "bridges/com_ref.h"
#include "helper.h"
#include "bridges/ide_queries.h"
#include "bridges/library_binding.h"
#include "bridges/painter_bridge.h"
#include "paths/paths.h"
#include "settings/settings.h"
#include "single_instance.h"

namespace SourceControlNS {
namespace {


// The client of the workspace's system and the converter, or nothing when either is missing.
// Held for the call, so that a workspace closed meanwhile cannot free them under it.
struct ClientPair {
  // At most one of git and svn is set, because ClientsOf picks by a single system value; callers
  // test git and otherwise use svn.
  std::shared_ptr<IGitClient> git;
  std::shared_ptr<ISvnClient> svn;
  std::shared_ptr<IFileStatusConverter> converter;
  bool Complete() const { return (git || svn) && converter; }
};

// For a system that is neither Git nor Subversion both clients stay null, so the pair is
// incomplete even if a converter is stored.
ClientPair ClientsOf(CHelper* helper, LONG system) {
  ClientPair pair;
  if (system == kSystemGit) pair.git = helper->GetObjectAs<IGitClient>(kGitClientName);
  if (system == kSystemSubversion) pair.svn = helper->GetObjectAs<ISvnClient>(kSvnClientName);
  pair.converter = helper->GetObjectAs<IFileStatusConverter>(kStatusConverterName);
  return pair;
}

}  // namespace

CState* CState::GetInstance() { return SingleInstance<CState>::Get(); }

void CState::Release() {
  // Forgotten before deletion, so a GetInstance on another thread makes a new object instead of
  // returning the one being destroyed.
  SingleInstance<CState>::Forget(this);
  delete this;
}

// Returns a copy, which stays valid after the lock is released. Each call locks on its own, so two
// reads in a row may see different settings if another thread writes between them.
std::u16string CState::GetText(const std::u16string& key) {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_settings.GetText(key);
}

void CState::SetText(const std::u16string& key, const std::u16string& text) {
  // The server's URL is shown and stored: a password typed into it lives in "Password" alone.
  const std::u16string kept = key == u"ServerURL" ? UrlWithoutPassword(text) : text;
  std::lock_guard<std::mutex> guard(m_lock);
  m_settings.SetText(key, kept);
}

// This drops "Type" as well, so GetSystemType then answers none and IsActive 0. Code that needs
// the system to choose a client must read it before clearing.
void CState::ClearSettings() {
  std::lock_guard<std::mutex> guard(m_lock);
  m_settings.RemoveAll();
}

void CState::SetSystemTypeText(LONG system) {
  SetText(u"Type", system == kSystemSubversion ? kTypeSubversion : system == kSystemGit ? kTypeGit : kTypeNone);
}

// The comparison is exact, including case: "Git" is recognised, while "git", an empty text or any
// other text counts as no system.
LONG CState::GetSystemType() {
  std::u16string type = GetText(u"Type");
  if (type == kTypeGit) return kSystemGit;
  if (type == kTypeSubversion) return kSystemSubversion;
  return kSystemNone;
}

LONG CState::GetSystemTypeText(LPWSTR buffer, LONG size) {
  if (!CHelper::InitialisedInstance()) return 1;
  std::u16string type = GetText(u"Type");
  if (type.empty() || !buffer || size <= 0) return -1;
  // The result needs no check, since a null buffer and a size without room were refused above. A
  // long type is cut to fit: with size 3, "Git" becomes "Gi" and the call still returns 0.
  SettingValueToBuffer(type, buffer, kKindText, size);
  return 0;
}

LONG CState::IsActive() { return CHelper::InitialisedInstance() && GetSystemType() != kSystemNone ? 1 : 0; }

LONG CState::SetFileStatus(LPCWSTR path, LONG status) {
  CHelper* helper = CHelper::InitialisedInstance();
  if (!helper) return 1;
  if (!path) return -1;
  ClientPair clients = ClientsOf(helper, GetSystemType());
  if (!clients.Complete()) return -1;
  // Neither client library can set a state: the client's refusal is the answer, not a success.
  LONG value = clients.converter->ToClientStatus(status);
  LONG rc = clients.git ? clients.git->SetFileStatus(path, value) : clients.svn->SetFileStatus(path, value);
  // Every client error becomes -1, which keeps 1 reserved for an engine that is not initialised.
  return rc == 0 ? 0 : -1;
}

LONG CState::GetItemStatusOfHost(IUnknown* item) {
  CHelper* helper = CHelper::InitialisedInstance();
  if (!helper || !item) return 0;
  IUnknown* host = helper->GetHostConfig();
  return host ? GetItemStatus(host, item) : 0;
}

// Turns a tree item into a path, checks that it belongs to the open workspace and leaves the
// status itself to GetFileStatus. Every failure on the way gives 0, so a caller cannot tell an
// error from a 0 status.
LONG CState::GetItemStatus(IUnknown* ideObject, IUnknown* item) {
  CHelper* helper = CHelper::InitialisedInstance();
  if (!helper || !ideObject || !item) return 0;
  auto file = CreatePainterFile();
  if (!file) return 0;
  WCHAR buffer[MAX_PATH] = {};
  if (!file->GetItemPath(ideObject, helper->GetTreeviewOwner(), item, buffer, MAX_PATH)) return 0;
  std::u16string itemPath = buffer;
  std::u16string workspacePath;
  if (!QueryIdeItem(ideObject, workspacePath) || !IsActive()) return 0;
  // The item must lie in the workspace's folder, compared as a path, not as any substring.
  if (!IsPathInFolder(itemPath, GetParentPath(workspacePath))) return 0;
  CanonicalizePath(itemPath);
  return GetFileStatus(itemPath.c_str());
}

LONG CState::GetFileStatus(LPCWSTR path) {
  CHelper* helper = CHelper::InitialisedInstance();
  if (!helper || !path || !IsActive()) return 0;
  std::u16string normalised = path;
  CanonicalizePath(normalised);
  // The system is read again after IsActive, so a workspace closed in between yields an incomplete
  // pair and the answer 0.
  ClientPair clients = ClientsOf(helper, GetSystemType());
  if (!clients.Complete()) return 0;
  LONG status = 0;
  // The two clients answer through different calls, each with its own status numbers; the
  // converter stored for the system turns them into the engine's numbers.
  LONG rc = clients.git ? clients.git->GetFileStatus(normalised.c_str(), &status)
                        : clients.svn->GetWcStatus(normalised.c_str(), &status);
  return rc == 0 ? clients.converter->FromClientStatus(status) : 0;
}

// Converts a number the caller already has, without asking the client for anything; the client
// must still be present, as Complete requires it.
LONG CState::FileStatusFromClient(LONG clientStatus) {
  CHelper* helper = CHelper::InitialisedInstance();
  if (!helper || !IsActive()) return 0;
  ClientPair clients = ClientsOf(helper, GetSystemType());
  return clients.Complete() ? clients.converter->FromClientStatus(clientStatus) : 0;
}

// Unlike GetFileStatus, this hands the path on as given and returns the client's answer without
// the converter. With neither client present rc stays -1, and value is written only on success.
LONG CState::GetFileStatusEx(LPCWSTR path, LONG* value) {
  CHelper* helper = CHelper::InitialisedInstance();
  if (!helper) return 1;
  ClientPair clients = ClientsOf(helper, GetSystemType());
  LONG answer = 0;
  LONG rc = -1;
  if (clients.git) rc = clients.git->GetFileStatusEx(path, &answer);
  if (clients.svn) rc = clients.svn->GetFileStatusEx(path, &answer);
  if (rc == 0 && value) *value = answer;
  return rc == 0 ? 0 : -1;
}

LONG CState::RefreshPainter(void* painter) {
  CHelper* helper = CHelper::InitialisedInstance();
  if (!helper || !helper->GetHostConfig()) return 1;
  ComRef<IQX_IdeWorkspace> workspace = QueryWorkspace(helper->GetHostConfig());
  // Having no workspace to refresh is not an error, and neither is a library without the refresh
  // function; 1 is returned only when the engine or its host is missing.
  if (!workspace) return 0;
  // A local of the whole function, so it outlives the call to the function looked up through it.
  ScopedLibrary system(SystemLibraryName());
  if (auto refresh = QX_EXPORT(system.Get(), QX_Refresh_Painter_SrcCtrl)) refresh(workspace.Get(), painter);
  return 0;
}

}  // namespace SourceControlNS
