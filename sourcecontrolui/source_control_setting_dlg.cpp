// source_control_setting_dlg.cpp - the source-control settings dialog.
#include "sourcecontrolui/source_control_setting_dlg.h"

#include <qxsys190/ide_messages.h>
#include <win/uxtheme.h>

#include "framework/module_instance.h"
#include "sourcecontrolui/commit_confirm_dialog.h"

namespace SourceControlNS {
namespace {

// Builds both setting pages up front, shows one at a time and lets a click in the tree pick which.
// OnInitDialog fills the tree and creates the pages, OnNotify passes tree clicks to OnTreeClick,
// and SwitchTo swaps the windows after checking the page being left. The tree labels are loaded
// from the same string ids that the click handler compares, so the label text is what links an
// item to its page. OnOk saves through both pages and closes the dialog only when neither save
// fails.
enum SettingControl : int { kPageTree = 121, kPageArea = 123 };
constexpr UINT kDiffViewerText = 910;
constexpr UINT kShowLogText = 911;
constexpr UINT kCaptionText = 175;
constexpr UINT kInvalidProgramText = 907;
constexpr int kTreeItemHeight = 18;
constexpr int kItemTextCapacity = 260;
constexpr int kTextCapacity = 1024;

std::u16string LoadText(UINT id) { return qxlib::LoadModuleText(id, kTextCapacity); }

}  // namespace

CSourceControlSettingDlg::CSourceControlSettingDlg(IdeContext* owner, LONG system, LPCWSTR caption)
    : CSourceControlDialog(owner, qxlib::ModuleInstance()), m_system(system), m_caption(caption) {
  m_templateId = 106;
}

CSourceControlSettingDlg::~CSourceControlSettingDlg() = default;

INT_PTR CSourceControlSettingDlg::OnNotify(const NMHDR* header) {
  if (header->hwndFrom != m_tree || header->code != NM_CLICK) return 0;
  OnTreeClick();
  return 1;
}

BOOL CSourceControlSettingDlg::OnInitDialog() {
  m_tree = GetDlgItem(m_dialog, kPageTree);
  m_pageArea = GetDlgItem(m_dialog, kPageArea);
  if (LPCWSTR caption = m_caption.GetText(); caption && *caption) SetWindowTextW(m_dialog, caption);
  if (m_tree) SetUpTree();

  // Both rectangles start at zero, so a missing control counts as size 0. With a tree 150 wide and
  // an area of 400 by 300, x is 156 and each page goes to (156, 3) with size 400 by 300.
  RECT area{}, tree{};
  if (m_pageArea) GetClientRect(m_pageArea, &area);
  if (m_tree) GetClientRect(m_tree, &tree);
  const int x = tree.right - tree.left + 6;
  const int width = area.right - area.left;
  const int height = area.bottom - area.top;

  // Both pages live as long as the dialog, so what was entered in one is kept while the other is
  // shown.
  m_diffPage = std::make_unique<CDiffViewerPage>(m_instance, m_system);
  if (m_diffPage->Create(m_dialog)) {
    MoveWindow(m_diffPage->Window(), x, 3, width, height, FALSE);
    ShowWindow(m_diffPage->Window(), SW_SHOW);
    m_diffPage->SetUp();
  }
  m_logPage = std::make_unique<CShowLogPage>(m_instance, m_system);
  if (m_logPage->Create(m_dialog)) {
    MoveWindow(m_logPage->Window(), x, 3, width, height, FALSE);
    ShowWindow(m_logPage->Window(), SW_HIDE);
    m_logPage->SetUp();
  }
  m_currentPage = kDiffViewerPage;
  SysInitDialog(m_owner, m_dialog);
  return 1;
}

void CSourceControlSettingDlg::SetUpTree() {
  // A tree view does not own its image list, so the list is a member and outlives this call.
  m_pageImages.Create(m_instance, 1059, 1060);
  SendMessageW(m_tree, TVM_SETITEMHEIGHT, kTreeItemHeight, 0);
  TreeView_SetImageList(m_tree, m_pageImages.Handle(), TVSIL_NORMAL);
  SetWindowTheme(m_tree, u"Explorer", nullptr);
  m_inserter = std::make_unique<CTreeItemInserter>(m_tree);
  m_inserter->Insert(LoadText(kDiffViewerText).c_str(), 0, 0);
  m_inserter->Insert(LoadText(kShowLogText).c_str(), 1, 1);
}

void CSourceControlSettingDlg::OnTreeClick() {
  TVHITTESTINFO hit{};
  // The click notification brings no position, so the item is found from where the cursor is now,
  // converted to the tree's client coordinates.
  GetCursorPos(&hit.pt);
  ScreenToClient(m_tree, &hit.pt);
  HTREEITEM item = TreeView_HitTest(m_tree, &hit);
  if (!item) return;
  WCHAR label[kItemTextCapacity] = {};
  TVITEMW data{};
  data.mask = TVIF_TEXT;
  data.hItem = item;
  data.pszText = label;
  data.cchTextMax = kItemTextCapacity;
  if (!TreeView_GetItem(m_tree, &data)) return;
  if (label == LoadText(kDiffViewerText))
    SwitchTo(kDiffViewerPage);
  else if (label == LoadText(kShowLogText))
    SwitchTo(kShowLogPage);
}

void CSourceControlSettingDlg::SwitchTo(Page to) {
  // With two pages, the one to leave is taken to be the other one than the target. The casts give
  // both branches a common pointer type.
  CSettingsPage* leaving = to == kDiffViewerPage ? static_cast<CSettingsPage*>(m_logPage.get()) : m_diffPage.get();
  CSettingsPage* coming = to == kDiffViewerPage ? static_cast<CSettingsPage*>(m_diffPage.get()) : m_logPage.get();
  if (!leaving || !coming) return;
  // Checked before either window changes, so a refused switch leaves the display and m_currentPage
  // as they were.
  if (!IsValidProgramPath(leaving->ProgramPath())) {
    ShowWarning();
    return;
  }
  ShowWindow(leaving->Window(), SW_HIDE);
  ShowWindow(coming->Window(), SW_SHOW);
  m_currentPage = to;
}

void CSourceControlSettingDlg::ShowWarning() {
  ShowSourceControlMessage(2, m_dialog, LoadText(kCaptionText).c_str(),
                           LoadText(kInvalidProgramText).c_str());
}

// The diff page goes first; when the log page then fails, the diff settings stay written.
void CSourceControlSettingDlg::OnOk() {
  if (m_diffPage && !m_diffPage->Save()) {
    ShowWarning();
    return;
  }
  if (m_logPage && !m_logPage->Save()) {
    ShowWarning();
    return;
  }
  EndDialog(m_dialog, 1);
}

}  // namespace SourceControlNS
