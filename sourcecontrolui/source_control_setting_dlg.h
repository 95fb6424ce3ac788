// source_control_setting_dlg.h - the source-control settings (template 106): a tree of two pages, the diff
// viewer and the show-log viewer, for the workspace's system. OK writes both pages' settings to the profile.
#pragma once

#include <windows.h>

#include <memory>

#include "framework/holders/string_object_ptr.h"
#include "sourcecontrolui/dialog_helpers.h"
#include "sourcecontrolui/settings_pages.h"
#include "sourcecontrolui/source_control_dialog.h"

namespace SourceControlNS {

class CSourceControlSettingDlg : public CSourceControlDialog {
 public:
  enum Page { kDiffViewerPage = 1, kShowLogPage = 2 };

  // system: 1 Subversion, 2 Git; a caption that is not empty becomes the title.
  CSourceControlSettingDlg(IdeContext* owner, LONG system, LPCWSTR caption);
  ~CSourceControlSettingDlg() override;

  int CurrentPage() const { return m_currentPage; }

 protected:
  BOOL OnInitDialog() override;
  INT_PTR OnNotify(const NMHDR* header) override;
  void OnOk() override;

 private:
  void SetUpTree();
  void OnTreeClick();
  // Shows `to` when the page being left holds a valid program path; else warns and stays.
  void SwitchTo(Page to);
  void ShowWarning();

  CIconImageList m_pageImages;
  std::unique_ptr<CTreeItemInserter> m_inserter;
  HWND m_tree = nullptr;
  HWND m_pageArea = nullptr;
  std::unique_ptr<CDiffViewerPage> m_diffPage;
  std::unique_ptr<CShowLogPage> m_logPage;
  LONG m_system;
  int m_currentPage = kDiffViewerPage;
  StringObjectPtr m_caption;
};

}  // namespace SourceControlNS
