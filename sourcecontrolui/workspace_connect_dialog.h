// workspace_connect_dialog.h - CDownloadAndUploadWorkspaceDialog (template 101): the repository connection of
// a workspace, asked before a log-on (mode 1: the workspace is given, only the server's fields are edited) or
// before a workspace is downloaded (mode 2: system, repository name and checkout folder are chosen too). It
// edits the engine's stored user records and closes with OK only once the engine accepted the connection.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "sourcecontrol_interfaces.h"
#include "sourcecontrolui/required_field_validator.h"
#include "sourcecontrolui/source_control_dialog.h"

namespace SourceControlNS {

class CHintTextEdit;

// Control ids of template 101.
enum WorkspaceDialogControl : int {
  kWsSystemName = 113,
  kWsExtension = 135,
  kWsFooter = 137,
  kWsUserId = 1004,
  kWsPassword = 1006,
  kWsBrowse = 1009,
  kWsUpperGroup = 1023,
  kWsLocalGroup = 1024,
  kWsCheckoutFolder = 1025,
  kWsAuthorName = 1026,
  kWsAuthorEmail = 1027,
  kWsRepositoryName = 1028,
  kWsUrl = 1029,
  kWsTestConnection = 1032,
  kWsSystemList = 1036,
  kWsAuthorNameLabel = 1040,
  kWsAuthorEmailLabel = 1042,
};

class CDownloadAndUploadWorkspaceDialog : public CSourceControlDialog {
 public:
  enum Mode : LONG { kLogin = 1, kConnect = 2 };

  // A system of 0 is Subversion, a mode of 0 is connect. The records stay the caller's.
  CDownloadAndUploadWorkspaceDialog(IdeContext* owner, LONG system, LONG mode, USER_INFO_LIST* records);
  ~CDownloadAndUploadWorkspaceDialog() override;

  void SetTitle(LPCWSTR title) { m_title = title ? title : u""; }
  LONG GetSystem() const { return m_system; }

  // Besides the shared messages: the colours of the workspace-name field while it shows its hint.
  INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(int code, int id, HWND control) override;
  BOOL OnDestroy() override;
  void OnOk() override;

 private:
  static constexpr int kMessageCount = 14;
  static constexpr int kFieldCapacity = USER_INFO::kFieldLength;

  USER_INFO* CurrentRecord() const;
  void LoadMessages();
  const std::u16string& Message(UINT id) const;

  // Layout.
  void ShowControl(int id, bool show);
  void MoveControl(int id, int offset);
  void ResizeHeight(HWND window, int offset);
  void LayOutForSystem();
  void LayOutForMode();

  // Fields.
  void FillFromRecord();
  void SetFieldText(int id, LPCWSTR text);
  std::u16string FieldText(int id, int capacity = kFieldCapacity) const;
  std::u16string RepositoryName() const;
  void WriteBackRecord();
  void SetFooter();
  void TakeCredentialsOutOfUrl();

  // Warnings and the engine's answers.
  void Warn(UINT messageId, int focusId, UINT captionId = 175);
  void ReportEngineResult(LONG code);

  void OnSystemChanged();
  void OnBrowse();
  void OnTestConnection();
  bool CheckConnectFields(bool checkRequired);
  static bool MakeCheckoutFolder(const std::u16string& path);
  // The checkout folder as typed; a host path ("/home/ann/ws") is taken as the folder the IDE sees on its drives.
  std::u16string CheckoutFolder() const;
  LONG HandOver();

  LONG m_system;
  LONG m_mode;
  LONG m_laidOutSystem = 0;
  USER_INFO_LIST* m_records;
  std::u16string m_title;
  WCHAR m_workspaceName[MAX_PATH] = {};
  int m_authorHeight = 0;
  int m_footerHeight = 0;
  std::unique_ptr<CHintTextEdit> m_hint;
  CRequiredFieldValidator m_validator;
  std::u16string m_messages[kMessageCount];
};

}  // namespace SourceControlNS
