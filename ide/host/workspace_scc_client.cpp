// workspace_scc_client.cpp - the SCC client a configured workspace keeps: made by the client module when
// the workspace opens, connected, and disconnected and released when it closes; and the frame's hand-over
// of the client's request queue to this thread.
#include <module_export.h>
#include <painter_exports.h>
#include <qxhost/host.h>
#include <qxsys190/workspace_settings.h>

#include <mutex>

#include "workspace_service.h"

namespace qxhost {

namespace {

// {DF567F30-3477-11D3-9D63-00104BA05EBE}: the client's first interface, called here by slot as the IDE does:
// 3 Connect, 4 Disconnect, 13 OpenProject.
constexpr IID kSccClientInterface = {0xDF567F30, 0x3477, 0x11D3, {0x9D, 0x63, 0x00, 0x10, 0x4B, 0xA0, 0x5E, 0xBE}};
constexpr int kSccSlotConnect = 3;
constexpr int kSccSlotDisconnect = 4;
constexpr int kSccSlotOpenProject = 13;

template <typename... Args>
HRESULT CallSccSlot(IUnknown* client, int slot, Args... args) {
  using Function = HRESULT (*)(IUnknown*, Args...);
  void** table = *reinterpret_cast<void***>(client);
  return reinterpret_cast<Function>(table[slot])(client, args...);
}

std::mutex g_sccEntriesLock;
SccClientEntries g_sccEntries = {};
HMODULE g_sccModule = nullptr;
decltype(&QX_CreateSourceControl) g_moduleCreate = nullptr;

// The module's QX_CreateSourceControl called as its own type: the client it makes is an IQX_SourceControl, whose
// interface derives from IUnknown alone, so the same pointer is the client's IUnknown.
HRESULT CreateThroughModule(IUnknown* workspace, IUnknown** client) {
  IQX_SourceControl* made = nullptr;
  HRESULT result = g_moduleCreate(workspace, &made);
  *client = reinterpret_cast<IUnknown*>(made);
  return result;
}

SccClientEntries CurrentSccEntries() {
  std::lock_guard hold(g_sccEntriesLock);
  // Entries cleared after the module was loaded come from it again.
  if (!g_sccEntries.create || !g_sccEntries.launchQueue) {
    if (!g_sccModule) g_sccModule = LoadLibraryW(u"QXLIB190.dll");
    if (g_sccModule) {
      if (!g_sccEntries.create) {
        g_moduleCreate = QX_EXPORT(g_sccModule, QX_CreateSourceControl);
        if (g_moduleCreate) g_sccEntries.create = CreateThroughModule;
      }
      if (!g_sccEntries.launchQueue) g_sccEntries.launchQueue = QX_EXPORT(g_sccModule, QX_LaunchProcessSccQueue);
    }
  }
  return g_sccEntries;
}

// Whether the workspace's settings name a provider.
bool NamesSccProvider(IUnknown* workspace) {
  IQX_WorkspaceSettings* store = nullptr;
  if (FAILED(SysOpenWorkspaceSettings(nullptr, workspace, KEY_READ, &store)) || !store) return false;
  IQX_WorkspaceSettingsKey* key = nullptr;
  HRESULT opened = store->OpenKey(u"SourceControl", KEY_READ, &key);
  store->Release();
  if (FAILED(opened) || !key) return false;
  IStringObject* provider = nullptr;
  LPCWSTR text = nullptr;
  bool named = SUCCEEDED(key->GetText(u"Provider", &provider)) && provider && SUCCEEDED(provider->GetBuffer(&text)) &&
               text && *text;
  if (provider) provider->Release();
  key->Release();
  return named;
}

// The client's first interface, referenced; null when it has none.
IUnknown* SlotsOf(IUnknown* client) {
  void* slots = nullptr;
  if (!client || FAILED(client->QueryInterface(kSccClientInterface, &slots))) return nullptr;
  return static_cast<IUnknown*>(slots);
}

}  // namespace

void SetSccClientEntries(const SccClientEntries& entries) {
  std::lock_guard hold(g_sccEntriesLock);
  g_sccEntries = entries;
}

// The frame's answer to the queue thread's hand-over: the queue is drained here, on the frame's thread.
void LaunchSccQueue(void* queue) {
  if (auto launch = CurrentSccEntries().launchQueue) launch(queue);
}

void WorkspaceObject::OpenSccClient() {
  if (m_sccClient || !NamesSccProvider(static_cast<IQX_Workspace*>(this))) return;
  auto create = CurrentSccEntries().create;
  IUnknown* client = nullptr;
  if (!create || FAILED(create(static_cast<IQX_Workspace*>(this), &client)) || !client) return;
  // Slot 22 answers with the client while it connects: its log and settings go through the workspace.
  {
    std::lock_guard hold(m_sccLock);
    m_sccClient = client;
  }
  if (IUnknown* slots = SlotsOf(client)) {
    CallSccSlot(slots, kSccSlotConnect);
    slots->Release();
  }
}

void WorkspaceObject::CloseSccClient() {
  IUnknown* client = nullptr;
  {
    std::lock_guard hold(m_sccLock);
    client = m_sccClient;
  }
  if (!client) return;
  if (IUnknown* slots = SlotsOf(client)) {
    CallSccSlot(slots, kSccSlotDisconnect);
    slots->Release();
  }
  {
    std::lock_guard hold(m_sccLock);
    m_sccClient = nullptr;
  }
  client->Release();
}

HRESULT WorkspaceObject::ReconnectSourceControl() {
  CloseSccClient();
  OpenSccClient();
  std::lock_guard hold(m_sccLock);
  return m_sccClient ? S_OK : E_FAIL;
}

HRESULT WorkspaceObject::OpenSourceControlProject(LONG closeFirst, LPCWSTR provider, LPCWSTR userId, LPCWSTR project,
                                                  LPCWSTR auxProject, LPCWSTR localPath) {
  IUnknown* client = nullptr;
  {
    std::lock_guard hold(m_sccLock);
    client = m_sccClient;
    if (client) client->AddRef();
  }
  IUnknown* slots = SlotsOf(client);
  if (client) client->Release();
  if (!slots) return E_FAIL;
  HRESULT result = CallSccSlot(slots, kSccSlotOpenProject, closeFirst, provider, userId, project, auxProject, localPath);
  slots->Release();
  return result;
}

}  // namespace qxhost
