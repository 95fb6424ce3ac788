// sample_scc_settings.cpp - the sample workspace's "SourceControl" settings.
#include "sample_scc_settings.h"

#include <qxsys190.h>

#include "server_setup.h"

std::u16string WriteSampleSccSettings(const std::u16string& workspace, const std::u16string& server,
                                      const std::u16string& user) {
  IQX_WorkspaceSettings* store = nullptr;
  if (FAILED(SysOpenWorkspaceSettings(workspace.c_str(), nullptr, KEY_WRITE, &store)) || !store)
    return u"the workspace's settings cannot be opened";
  IQX_WorkspaceSettingsKey* key = nullptr;
  HRESULT result = store->CreateKey(u"SourceControl", KEY_WRITE, &key);
  // The key alone is used from here on, so the store is released at once, before the result is
  // checked; the failure return below then has nothing left to release.
  store->Release();
  if (FAILED(result) || !key) return u"the workspace's settings cannot be written";
  std::u16string folder = workspace.substr(0, workspace.find_last_of(u'\\'));
  // The chain stops at the first value that fails, with the earlier ones already set. LocalRoot is
  // the workspace's path up to its last backslash: "C:\demo\sample.qxw" gives "C:\demo".
  bool written = SUCCEEDED(key->SetText(u"Provider", sccprovider::kDefaultProviderName)) &&
                 SUCCEEDED(key->SetText(u"UserID", user.c_str())) && SUCCEEDED(key->SetText(u"Project", u"sample")) &&
                 SUCCEEDED(key->SetText(u"AuxProject", server.c_str())) &&
                 SUCCEEDED(key->SetText(u"LocalRoot", folder.c_str()));
  key->Release();
  return written ? std::u16string() : u"the workspace's settings cannot be written";
}
