// scc_scripted_refresh.cpp - the scripted client's status-list refresh in the form Refresh Status calls it on
// the user-interface thread (a status array, no versions): one status word per file from the server, and the
// entries it was named with. The browsers' single-item form (with versions) stays refused, as before.
#include "fakes/scc_scripted_client.h"

namespace fakes {

HRESULT ScriptedSccClient::RefreshStatusList(LONG count, LPCWSTR* paths, LPCWSTR* libraryPaths, LPCWSTR* objectNames,
                                             LONG mode, LONG, LONG* statuses, LPWSTR* versions) {
  if (versions) return E_NOTIMPL;
  std::lock_guard hold(m_lock);
  Record("RefreshStatusList", count, paths, nullptr, nullptr, mode);
  for (LONG i = 0; i < count; ++i)
    if (libraryPaths && objectNames && libraryPaths[i] && objectNames[i])
      m_refreshedEntries.push_back(std::u16string(libraryPaths[i]) + u"|" + objectNames[i]);
  HRESULT result = S_OK;
  if (TakeScripted("RefreshStatusList", &result)) return result;
  for (LONG i = 0; i < count && statuses; ++i) statuses[i] = StatusLocked(paths[i]);
  return S_OK;
}

std::vector<std::u16string> ScriptedSccClient::RefreshedEntries() {
  std::lock_guard hold(m_lock);
  return m_refreshedEntries;
}

}  // namespace fakes
