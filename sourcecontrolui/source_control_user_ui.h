// source_control_user_ui.h - the painter's user-interface callbacks that the engine makes through the
// painter's factory: the context menus, the dialogs and the painter's texts. The object holds nothing; the
// menus it hands out are the process-wide menu instances.
#pragma once

#include "framework/holders/shared_allocation.h"
#include "sourcecontrol_interfaces.h"

namespace SourceControlNS {

class CSourceControlUserUI final : public ISourceControlUserUI, public qxlib::SharedAllocation {
 public:
  // E_FAIL unless the item's type text picks a menu; also when building the menu throws.
  HRESULT GetPubWorkspaceMenu(IUnknown* item, IUnknown* actions) override;
  HRESULT GetGitMenu(IUnknown* item, IUnknown* actions) override;
  HRESULT GetSvnMenu(IUnknown* item, IUnknown* actions) override;
  // The system choice and the Git author (author_dialog_callbacks.cpp): the modal result, 0 without a context.
  LONG SelectSystemType(LONG* system, LONG* upload, IUnknown* ideObject) override;
  // The workspace dialog for a log-on or a connection (workspace_dialog_callbacks.cpp): the modal result, 0
  // without a context.
  LONG ShowLoginDialog(IUnknown* ideObject, LONG system, USER_INFO_LIST* records, LPCWSTR caption) override;
  LONG ShowConnectWorkspaceDialog(IUnknown* ideObject, LONG system, USER_INFO_LIST* records,
                                  LPCWSTR caption) override;
  // The commit dialogs (commit_dialog_callbacks.cpp).
  LONG ShowCommitDialog(LPWSTR comment, LONG capacity, LONG* option, IUnknown* ideObject, ITaskData* taskData,
                        LPCWSTR caption, LPCWSTR location, LONG captionId) override;
  LONG ShowCommitDialogNoComment(IUnknown* ideObject, ITaskData* taskData, LPCWSTR caption, LPCWSTR location,
                                 LONG captionId) override;
  // The settings dialog (settings_dialog_callbacks.cpp): the modal result, 0 without a context.
  LONG ShowSettingsDialog(IUnknown* ideObject, LONG system, LONG ignored, LPCWSTR caption) override;
  LONG ShowGitUserInfoDialog(IUnknown* ideObject, LPWSTR author, LONG authorSize, LPWSTR email, LONG emailSize,
                             LONG flag) override;
  // 1 when at least one character of this library's string was loaded into the buffer.
  LONG LoadString(LPWSTR buffer, LONG size, LONG id) override;
  // Destroys every menu instance, then frees the object.
  void Release() override;
};

}  // namespace SourceControlNS
