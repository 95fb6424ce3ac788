// workspace_scc_client.cpp - the SCC client a configured workspace keeps: made by the client module when
// the workspace opens, connected, and disconnected and released when it closes; and the frame's hand-over
// of the client's request queue to this thread.
#include <qxhost/host.h>
#include <qxsys190/workspace_settings.h>

#include <mutex>

#include "workspace_service.h"

namespace qxhost {

// {DF567F30-3477-11D3-9D63-00104BA05EBE}: the client's first interface, reached here by its slots only. Not
// file-local: the client module implements it, and the compiler must not assume otherwise.
constexpr IID kSccClientInterface = {0xDF567F30, 0x3477, 0x11D3, {0x9D, 0x63, 0x00, 0x10, 0x4B, 0xA0, 0x5E, 0xBE}};
struct SccClientSlots : IUnknown {
  virtual HRESULT Connect() = 0;     // 3
  virtual HRESULT Disconnect() = 0;  // 4
  virtual HRESULT Slot5() = 0;
  virtual HRESULT Slot6() = 0;
  virtual HRESULT Slot7() = 0;
  virtual HRESULT Slot8() = 0;
  virtual HRESULT Slot9() = 0;
  virtual HRESULT Slot10() = 0;
  virtual HRESULT Slot11() = 0;
  virtual HRESULT Slot12() = 0;
  // 13
  virtual HRESULT OpenProject(LONG closeFirst, LPCWSTR provider, LPCWSTR userId, LPCWSTR project,
                              LPCWSTR auxProject, LPCWSTR localPath) = 0;
};

namespace {

std::mutex g_sccEntriesLock;
SccClientEntries g_sccEntries = {};
HMODULE g_sccModule = nullptr;

SccClientEntries CurrentSccEntries() {
  std::lock_guard hold(g_sccEntriesLock);
  if ((!g_sccEntries.create || !g_sccEntries.launchQueue) && !g_sccModule) {
    g_sccModule = LoadLibraryW(u"QXLIB190.dll");
    if (g_sccModule) {
      if (!g_sccEntries.create)
        g_sccEntries.create = reinterpret_cast<decltype(g_sccEntries.create)>(
            reinterpret_cast<void (*)()>(GetProcAddress(g_sccModule, "QX_CreateSourceControl")));
      if (!g_sccEntries.launchQueue)
        g_sccEntries.launchQueue = reinterpret_cast<decltype(g_sccEntries.launchQueue)>(
            reinterpret_cast<void (*)()>(GetProcAddress(g_sccModule, "QX_LaunchProcessSccQueue")));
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

SccClientSlots* SlotsOf(IUnknown* client) {
  void* slots = nullptr;
  if (!client || FAILED(client->QueryInterface(kSccClientInterface, &slots))) return nullptr;
  return static_cast<SccClientSlots*>(slots);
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
  if (SccClientSlots* slots = SlotsOf(client)) {
    slots->Connect();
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
  if (SccClientSlots* slots = SlotsOf(client)) {
    slots->Disconnect();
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
  SccClientSlots* slots = SlotsOf(client);
  if (client) client->Release();
  if (!slots) return E_FAIL;
  HRESULT result = slots->OpenProject(closeFirst, provider, userId, project, auxProject, localPath);
  slots->Release();
  return result;
}

}  // namespace qxhost
