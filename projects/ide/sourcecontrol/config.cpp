// config.cpp - the settings of the open workspace by id and kind, for the painter and the engine.
#include "config.h"

#include <new>

#include "clients/client_factory.h"
#include "output/error_texts.h"
#include "helper.h"
#include "bridges/ide_queries.h"
#include "output/output.h"
#include "settings/reg_info.h"
#include "output/resource_strings.h"
#include "settings/settings.h"
#include "source_control.h"
#include "state.h"
#include "ISourceControl/Workflow/task_dispatch.h"

namespace SourceControlNS {
namespace {

constexpr DWORD kReconfigureCancelWait = 50;

// Initialised with a host: the helper has its context and the IDE's configuration object.
CHelper* HelperWithHost() {
  CHelper* helper = CHelper::InitialisedInstance();
  return helper && helper->GetHostConfig() ? helper : nullptr;
}

bool Initialised() { return CHelper::InitialisedInstance() != nullptr; }

void ReportServerInfoFailure(UINT id, const char16_t* defaultText, LONG kind, LONG code) {
  WriteOutputMessage(LabelledErrorText(LoadResourceString(defaultText, id), kind, code), kOutputProgress);
}

// Hands the state's server settings to the client of the workspace's system; -1 without a client.
LONG ApplyToClient(CHelper* helper, CState* state) {
  const std::u16string localPath = state->GetText(u"LocalPath");
  const std::u16string url = state->GetText(u"ServerURL");
  const std::u16string user = state->GetText(u"Name");
  const std::u16string password = state->GetText(u"Password");
  switch (state->GetSystemType()) {
    case kSystemSubversion: {
      auto client = helper->StoredOrNewClient<ISvnClient>(kSvnClientName, &CreateSvnClient);
      if (!client) return -1;
      LONG rc = client->SetServerInfo(localPath.c_str(), url.c_str(), user.c_str(), password.c_str());
      if (rc != 0)
        ReportServerInfoFailure(145, u"Failed to set the SVN server information. Error code: ", kSvnError,
                                client->GetLastResult());
      return rc;
    }
    case kSystemGit: {
      auto client = helper->StoredOrNewClient<IGitClient>(kGitClientName, &CreateGitClient);
      if (!client) return -1;
      LONG rc = client->SetServerInfo(localPath.c_str(), url.c_str(), user.c_str(), password.c_str());
      if (rc != 0) {
        ReportServerInfoFailure(146, u"Failed to set the Git server information. Error code: ", kGitError,
                                client->GetLastResult());
        return rc;
      }
      client->SaveSignatureConfig(state->GetText(u"Author").c_str(), state->GetText(u"email").c_str());
      return 0;
    }
    default:
      return -1;
  }
}

}  // namespace

CConfig* CConfig::Create() { return new (std::nothrow) CConfig(); }

void CConfig::Release() { delete this; }

LONG CConfig::GetProperty(LONG id, LONG kind, void* value, LONG size) {
  if (!Initialised()) return 1;
  const char16_t* name = GetSettingName(id);
  CState* state = CState::GetInstance();
  if (!name || !state) return -1;
  std::u16string text = state->GetText(name);
  // An empty setting is a failure, so that an unset log path writes no log.
  if (text.empty()) return -1;
  return SettingValueToBuffer(text, value, kind, size) ? 0 : -1;
}

LONG CConfig::SetProperty(LONG id, LONG kind, const void* value, LONG) {
  if (!Initialised()) return 1;
  const char16_t* name = GetSettingName(id);
  CState* state = CState::GetInstance();
  std::u16string text;
  if (!name || !state || !SettingValueFromBuffer(text, kind, value)) return -1;
  state->SetText(name, text);
  return 0;
}

LONG CConfig::GetAppendOverwrite(LONG* value) {
  if (!HelperWithHost()) return 1;
  LONG number = 0;
  if (GetProperty(kSettingAppendOverwrite, kKindInteger2, &number, sizeof(number)) != 0) return -1;
  if (value) *value = number;
  return 0;
}

LONG CConfig::GetLogFilePath(LPWSTR buffer, LONG size) {
  if (!HelperWithHost()) return 1;
  if (!buffer) return -1;
  WCHAR path[MAX_PATH] = {};
  if (GetProperty(kSettingLogFilePath, kKindText, path, MAX_PATH) != 0) return -1;
  return SettingValueToBuffer(path, buffer, kKindText, size) ? 0 : -1;
}

LONG CConfig::GetInteger(LONG id) {
  if (!HelperWithHost()) return 0;
  LONG number = 0;
  return GetProperty(id, kKindInteger, &number, sizeof(number)) == 0 ? number : 0;
}

LONG CConfig::GetComments() { return GetInteger(kSettingComments); }

LONG CConfig::GetLogAllActivity() { return GetInteger(kSettingLogAllActivity); }

LONG CConfig::ApplyServerInfo() {
  CHelper* helper = HelperWithHost();
  if (!helper) return 1;
  auto regInfo = helper->GetObjectAs<CSourceControlRegInfo>(kRegInfoName);
  if (!regInfo) return -1;
  ComRef<IQX_IdeWorkspace> workspace = QueryWorkspace(helper->GetHostConfig());
  std::u16string workspacePath;
  if (!workspace || !GetObjectText(workspace.Get(), workspacePath)) return -1;
  CState* state = CState::GetInstance();
  if (!state) return -1;

  // The client is given new settings and then replaced: a running task stops first.
  CancelAllSourceControlTasks(kReconfigureCancelWait);
  LONG result = ApplyToClient(helper, state);
  // The new settings are written over the old ones in place; only when that succeeded does the older key
  // go. Deleting first would lose the workspace's settings whenever the writing then failed.
  if (result == 0) {
    result = regInfo->Save(workspacePath);
    if (result == 0) regInfo->RemoveLegacyKey(workspacePath);
  }
  CSourceControl* facade = CSourceControl::GetInstance();
  if (facade) {
    facade->Close(workspace.Get());
    facade->SetUpWorkspace(workspace.Get(), false);
  }
  return result;
}

}  // namespace SourceControlNS
