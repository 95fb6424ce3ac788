// commit_confirm_dialog.cpp - the commit confirmation dialogs.
#include "sourcecontrolui/commit_confirm_dialog.h"

#include <qxsys190/ide_messages.h>
#include <win/tree_view_changes.h>
#include <win/uxtheme.h>

#include <algorithm>
#include <vector>

#include "framework/menus/source_control_engine.h"
#include "framework/module_instance.h"
#include "sourcecontrolui/dialog_helpers.h"

namespace SourceControlNS {
namespace {

// Runs the commit confirmation dialogs, whose file list may not be ready when the window opens.
// The dialog starts with its controls disabled and polls the task data on a timer; when the list
// is ready, it fills the tree, enables the controls and sets m_listArrived, on which the OK state
// depends. CCommitDialogBase does the message handling, layout, check boxes and diffs, and calls
// virtual hooks for the header text, the OK rule and confirming. The title id selects the wording
// and which controls show.
constexpr int kLabelCapacity = 1024;
constexpr UINT kFilesWithChanges = 259;
constexpr UINT kFilesToLock = 260;
constexpr UINT kFilesToReleaseLock = 262;
constexpr UINT kSourceControlCaption = 175;
constexpr UINT kBlankComment = 190;
constexpr int kGripSize = 12;
constexpr int kGripInset = 20;
constexpr WORD kDialogIcon = 1072;

// Title ids and their header labels; the release-lock row is only the no-comment dialog's.
struct HeaderRow {
  LONG titleId;
  UINT headerId;
};
constexpr HeaderRow kSharedHeaders[] = {{211, 248}, {212, 249}, {223, 250}, {224, 258}, {231, 251}, {244, 257},
                                        {221, 254}, {222, 252}, {232, 255}, {233, 253}, {234, 256}};
constexpr HeaderRow kReleaseLockHeader = {225, 261};

// Gives 0 for a title without a row. Title 225 counts only when the caller asks for it:
// HeaderOf(225, true) is 261 and HeaderOf(225, false) is 0, while HeaderOf(211, false) is 248.
UINT HeaderOf(LONG titleId, bool withReleaseLock) {
  for (const HeaderRow& row : kSharedHeaders)
    if (row.titleId == titleId) return row.headerId;
  return withReleaseLock && titleId == kReleaseLockHeader.titleId ? kReleaseLockHeader.headerId : 0;
}

bool IsOneOf(LONG value, std::initializer_list<LONG> values) {
  return std::find(values.begin(), values.end(), value) != values.end();
}

// The extra place is for the terminator that GetWindowTextW writes. The text is then cut to the
// count really copied, because the length reported beforehand may be larger than the actual text.
std::u16string WindowText(HWND window) {
  int length = GetWindowTextLengthW(window);
  std::u16string text(static_cast<size_t>(length) + 1, u'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), length + 1)));
  return text;
}

// An empty text counts as blank too.
bool IsBlank(const std::u16string& text) {
  return text.find_first_not_of(u" \r\n\t") == std::u16string::npos;
}

}  // namespace

// The two lists share no id: 224 expands only in the commit form and 225 only in the form without
// a comment. Title 234 has a header but is in neither list.
BOOL CommitDialogExpandsAll(LONG titleId) { return IsOneOf(titleId, {211, 212, 223, 231, 224, 244}); }
BOOL NoCommentDialogExpandsAll(LONG titleId) { return IsOneOf(titleId, {221, 232, 222, 233, 225}); }

CCommitDialogBase::CCommitDialogBase(IdeContext* owner, ITaskData* taskData, LPCWSTR title, LPCWSTR pathText,
                                     UINT templateId)
    : QXDialog(owner, qxlib::ModuleInstance()),
      m_title(title),
      m_pathText(pathText),
      m_taskData(taskData),
      m_engineModule(owner ? owner->engineModule : nullptr) {
  m_templateId = templateId;
}

CCommitDialogBase::~CCommitDialogBase() = default;

INT_PTR CCommitDialogBase::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      OnInitDialog();
      return 1;
    case WM_COMMAND:
      OnCommand(LOWORD(wParam), HIWORD(wParam));
      return 1;
    case WM_TIMER:
      if (wParam != kListTimer) return 0;
      OnListTimer();
      return 1;
    case WM_NOTIFY:
      if (reinterpret_cast<const NMHDR*>(lParam)->idFrom != kCommitTree) return 0;
      // A dialog procedure's return value only says that the message was handled; the result of
      // the notification itself has to go through DWLP_MSGRESULT.
      SetWindowLongPtrW(m_dialog, DWLP_MSGRESULT, OnNotify(reinterpret_cast<const NMHDR*>(lParam)));
      return 1;
    case WM_DRAWITEM:
      if (wParam != kCommitTree) return 0;
      return SendMessageW(m_tree, message, wParam, lParam);
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      // Until CaptureLayout has run the size is zero and the system's own minimum applies.
      // Afterwards the dialog cannot be dragged smaller than it opened.
      if (m_initialSize.cx > 0) info->ptMinTrackSize = {m_initialSize.cx, m_initialSize.cy};
      return 0;
    }
    case WM_SIZE:
      OnSize(static_cast<UINT>(wParam));
      return 0;
    case WM_DESTROY:
      // Cancel works before the list arrives, so the animation may still be running at this point.
      m_animation.Stop();
      m_fileTree.Clear();
      return 0;
    default:
      return 0;
  }
}

void CCommitDialogBase::OnInitDialog() {
  // Collected before CaptureLayout creates the size grip, so the grip is not in m_children and is
  // not disabled with the rest.
  for (HWND child = GetWindow(m_dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    m_children.push_back(child);
  m_tree = Control(kCommitTree);
  m_selectAll = Control(kCommitSelectAll);
  if (LPCWSTR title = m_title.GetText()) SetWindowTextW(m_dialog, title);
  SetLabels();
  if (LPCWSTR path = m_pathText.GetText()) SetDlgItemTextW(m_dialog, kCommitPathLine, path);
  SetWindowTheme(m_tree, u"Explorer", nullptr);
  m_fileTree.Attach(nullptr, m_tree, m_instance);
  CheckDlgButton(m_dialog, kCommitAutoSelect, BST_CHECKED);
  CheckDlgButton(m_dialog, kCommitSelectAll, BST_CHECKED);
  CaptureLayout();
  if (HICON icon = static_cast<HICON>(LoadImageW(m_instance, MAKEINTRESOURCEW(kDialogIcon), IMAGE_ICON, 16, 16, 0)))
    SendMessageW(m_dialog, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
  SysInitDialog(m_owner, m_dialog);
  // All template controls wait for the list except Cancel, which lets the user leave while it is
  // still being built.
  for (HWND child : m_children) EnableWindow(child, FALSE);
  EnableWindow(Control(IDCANCEL), TRUE);
  // Without the animation resource the dialog works the same, only without the busy picture.
  if (m_animation.Create(m_tree)) m_animation.Start();
  // Repeats until OnListTimer finds the list ready and kills it.
  SetTimer(m_dialog, kListTimer, kListPeriod, nullptr);
}

void CCommitDialogBase::SetLabels() {
  SetDlgItemTextW(m_dialog, kCommitHeaderLabel, qxlib::LoadModuleText(HeaderStringId(), kLabelCapacity).c_str());
  // Only titles 224 and 225 have captions of their own; the others share the general one.
  UINT caption = m_titleId == 224 ? kFilesToLock : m_titleId == 225 ? kFilesToReleaseLock : kFilesWithChanges;
  SetDlgItemTextW(m_dialog, kCommitListCaption, qxlib::LoadModuleText(caption, kLabelCapacity).c_str());
  // The box is hidden, not removed, so Control still finds it and OnOk still reads its state.
  if (IsOneOf(m_titleId, {211, 212, 224, 231, 244})) ShowWindow(Control(kCommitKeepLocks), SW_HIDE);
}

// Records the opening size and control positions. OnSize works from these fixed values and not
// from the current positions, so repeated resizing adds up no drift.
void CCommitDialogBase::CaptureLayout() {
  RECT window{};
  GetWindowRect(m_dialog, &window);
  m_initialSize = {window.right - window.left, window.bottom - window.top};
  // The inset is taken from the outer corner of the window in screen coordinates and converted
  // afterwards: a window ending at 500, 400 gives the screen point 480, 380.
  POINT corner{window.right - kGripInset, window.bottom - kGripInset};
  ScreenToClient(m_dialog, &corner);
  HWND grip = CreateWindowExW(0, u"scrollbar", u"", WS_CHILD | WS_VISIBLE | SBS_SIZEGRIP | SBS_SIZEBOXBOTTOMRIGHTALIGN,
                              corner.x, corner.y, kGripSize, kGripSize, m_dialog,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(kCommitSizeGrip)), m_instance, nullptr);
  m_grip = {{corner.x, corner.y, corner.x + kGripSize, corner.y + kGripSize}, grip};
  // Controls that the template lacks are skipped, so one list serves both dialog templates.
  for (int id : std::initializer_list<int>{kCommitPathLine, kCommitComment, kCommitTree, kCommitSelectAll, kCommitAutoSelect, kCommitKeepLocks,
                 IDOK, IDCANCEL})
    if (HWND control = Control(id)) m_layout.push_back({ChildRectInParent(m_dialog, control), control});
}

void CCommitDialogBase::OnListTimer() {
  // Not ready yet: the timer keeps running and the next tick asks again.
  if (!m_taskData || !m_taskData->IsReady()) return;
  // Stopped before the work below, so that the list is taken over only once.
  KillTimer(m_dialog, kListTimer);
  m_listRoot = static_cast<FileStatusNode*>(m_taskData->GetList());
  for (HWND child : m_children) EnableWindow(child, TRUE);
  m_animation.Stop();
  if (!m_fileTree.GetRoot()) m_fileTree.SetRoot(m_listRoot);
  m_fileTree.SetExpandAll(m_expandAll);
  m_fileTree.Fill();
  // Must be set before RecomputeOk: SomethingChecked answers false until then, and OK would be
  // worked out as if no file were checked.
  m_listArrived = true;
  OnListArrived();
  RecomputeOk();
  HWND ok = Control(IDOK);
  SetFocus(ok);
  // The Tab keys are posted, not sent, so the message loop handles them only after this handler
  // has returned.
  PostMessageW(ok, WM_KEYDOWN, VK_TAB, 0);
  HWND focus = ListFocusControl();
  SetFocus(focus);
  if (HasComment()) SendMessageW(focus, EM_SETSEL, 0, -1);
  PostMessageW(focus, WM_KEYDOWN, VK_TAB, 0);
  // Has to follow the loop that enables all children, which would otherwise leave the keep-locks
  // box enabled with no locked file in the list.
  if (HasComment()) EnableWindow(Control(kCommitKeepLocks), m_fileTree.HasLocked() ? TRUE : FALSE);
}

BOOL CCommitDialogBase::SomethingChecked() const { return m_listArrived && m_fileTree.IsAnyChecked(); }

// Call this after any change to the check marks. The hook has the last word, so OK can be enabled
// with nothing checked, as CCommitConfirmDialog allows for a merge.
void CCommitDialogBase::RecomputeOk() { EnableWindow(Control(IDOK), ComputeOkEnabled(SomethingChecked())); }

void CCommitDialogBase::OnCommand(int id, int code) {
  switch (id) {
    case IDCANCEL:
      EndDialog(m_dialog, 0);
      return;
    case IDOK:
      OnOk();
      return;
    case kCommitAutoSelect:
      if (code == BN_CLICKED && m_listArrived)
        m_fileTree.SetLinkMode(IsDlgButtonChecked(m_dialog, kCommitAutoSelect) == BST_CHECKED
                                   ? CCommitFileTree::kLinked
                                   : CCommitFileTree::kIndependent);
      return;
    case kCommitSelectAll:
      m_fileTree.SetAll(IsDlgButtonChecked(m_dialog, kCommitSelectAll) == BST_CHECKED ? 1 : 0);
      RecomputeOk();
      return;
    default:
      return;
  }
}

// The click notifications handled here bring no position, so the item is found from the cursor.
// The flags then filter the hit: a click on the label gives null when the caller asks for the
// state icon.
HTREEITEM CCommitDialogBase::HitTestCursor(UINT flags) const {
  TVHITTESTINFO hit{};
  GetCursorPos(&hit.pt);
  ScreenToClient(m_tree, &hit.pt);
  HTREEITEM item = TreeView_HitTest(m_tree, &hit);
  return item && (hit.flags & flags) ? item : nullptr;
}

LRESULT CCommitDialogBase::OnNotify(const NMHDR* header) {
  switch (header->code) {
    case TVN_ITEMEXPANDEDW: {
      const auto* view = reinterpret_cast<const NMTREEVIEWW*>(header);
      m_fileTree.OnExpanded(view->action, view->itemNew.hItem);
      return 0;
    }
    case NM_CLICK:
      if (HTREEITEM item = HitTestCursor(TVHT_ONITEMSTATEICON)) OnStateIconClick(item);
      return 0;
    case TVN_ITEMCHANGEDW:
      if (HTREEITEM item = HitTestCursor(TVHT_ONITEMSTATEICON)) m_fileTree.ResyncItem(item);
      return 0;
    case NM_DBLCLK:
      if (HTREEITEM item = HitTestCursor(TVHT_ONITEMLABEL)) OnDoubleClick(item);
      return 0;
    default:
      return 0;
  }
}

void CCommitDialogBase::OnStateIconClick(HTREEITEM item) {
  m_fileTree.Toggle(item);
  // Any root state above kUnchecked ticks the select-all box. Setting it from code sends no click,
  // so the select-all command does not run and overwrite the user's single choice.
  CheckDlgButton(m_dialog, kCommitSelectAll,
                 m_fileTree.GetRootStateIndex() > CCommitFileTree::kUnchecked ? BST_CHECKED : BST_UNCHECKED);
  RecomputeOk();
}

void CCommitDialogBase::OnDoubleClick(HTREEITEM item) {
  TVITEMW data{};
  data.mask = TVIF_PARAM;
  data.hItem = item;
  if (!TreeView_GetItem(m_tree, &data)) return;
  // Each row carries a pointer to its node, not a copy, so the node list must stay alive as long
  // as the rows do.
  const auto* node = reinterpret_cast<const FileStatusNode*>(data.lParam);
  // Rows of kind 1 and rows without a node open no diff.
  if (!node || node->kind == 1) return;
  auto* helper = qxlib::EngineObjectIn<IHelper>(m_engineModule, qxlib::EngineObjectType::kHelper);
  auto* state = qxlib::EngineObjectIn<IState>(m_engineModule, qxlib::EngineObjectType::kState);
  if (!helper || !state) return;
  switch (state->GetSystemType()) {
    case kSystemSubversion:
      helper->ShowSvnDiff(node->path, node->status);
      return;
    case kSystemGit:
      helper->ShowGitDiff(node->path, node->status);
      return;
    default:
      return;
  }
}

void CCommitDialogBase::OnSize(UINT kind) {
  // WM_SIZE can arrive before CaptureLayout has recorded anything to work from.
  if (m_layout.empty()) return;
  RECT window{};
  GetWindowRect(m_dialog, &window);
  // Both values are growth since opening. Opened at 400 by 300 and now 500 by 350, dx is 100 and
  // dy is 50: the tree grows by both, the comment box only widens by 100, the check boxes move
  // down 50, and OK and Cancel move by both.
  const int dx = window.right - window.left - m_initialSize.cx;
  const int dy = window.bottom - window.top - m_initialSize.cy;
  auto place = [](const LayoutRecord& record, int left, int top, int width, int height) {
    MoveWindow(record.window, record.rect.left + left, record.rect.top + top,
               record.rect.right - record.rect.left + width, record.rect.bottom - record.rect.top + height, TRUE);
  };
  for (const LayoutRecord& record : m_layout) {
    switch (GetDlgCtrlID(record.window)) {
      case kCommitPathLine:
      case kCommitComment:
        place(record, 0, 0, dx, 0);
        break;
      case kCommitTree:
        place(record, 0, 0, dx, dy);
        break;
      case kCommitSelectAll:
      case kCommitAutoSelect:
      case kCommitKeepLocks:
        place(record, 0, dy, 0, 0);
        break;
      default:  // OK and Cancel
        place(record, dx, dy, 0, 0);
        break;
    }
  }
  if (m_grip.window) {
    place(m_grip, dx, dy, 0, 0);
    // A maximized window cannot be dragged larger, so the grip is hidden until it is restored.
    ShowWindow(m_grip.window, kind == SIZE_MAXIMIZED ? SW_HIDE : SW_SHOW);
  }
  InvalidateRect(m_dialog, nullptr, TRUE);
  UpdateWindow(m_dialog);
}

CCommitConfirmDialog::CCommitConfirmDialog(IdeContext* owner, ITaskData* taskData, LPCWSTR title, LPCWSTR pathText)
    : CCommitDialogBase(owner, taskData, title, pathText, 103) {
  if (auto* config = qxlib::EngineObjectIn<IConfig>(m_engineModule, qxlib::EngineObjectType::kConfig)) {
    // Without a config object m_commentRequired keeps its initial value.
    m_commentRequired = config->GetComments() ? 1 : 0;
    config->Release();
  }
}

UINT CCommitConfirmDialog::HeaderStringId() const { return HeaderOf(m_titleId, false); }

void CCommitConfirmDialog::OnListArrived() {
  // The merge message goes in once, here: recomputing OK later must not write over what the user typed.
  IHelper* helper = qxlib::EngineHelper();
  LONG length = 0;
  if (!helper || !helper->GetGitMergeMessageLength(&length) || length <= 0) return;
  // The extra zeroed place keeps the text terminated even when the message fills the whole
  // reported length.
  std::vector<WCHAR> message(static_cast<size_t>(length) + 1, 0);
  if (helper->GetGitMergeMessage(message.data())) SetDlgItemTextW(m_dialog, kCommitComment, message.data());
}

// During a merge OK is allowed with no file checked. What counts is the helper's nonzero answer;
// the length it reports is not looked at here. The answer is also kept in m_mergeAnswer.
BOOL CCommitConfirmDialog::ComputeOkEnabled(BOOL somethingChecked) {
  IHelper* helper = qxlib::EngineHelper();
  LONG length = 0;
  m_mergeAnswer = helper ? helper->GetGitMergeMessageLength(&length) : 0;
  return somethingChecked || m_mergeAnswer != 0;
}

void CCommitConfirmDialog::OnOk() {
  std::u16string comment = WindowText(Control(kCommitComment));
  // The capacity includes the terminator: with 10, a comment of 25 characters is cut to 9 and the
  // zero goes to index 9. The copy comes before the blank check, so the buffer is filled even when
  // the dialog then stays open.
  if (m_commentBuffer && m_commentCapacity > 1) {
    size_t copied = std::min(comment.size(), static_cast<size_t>(m_commentCapacity - 1));
    comment.copy(m_commentBuffer, copied);
    m_commentBuffer[copied] = 0;
  }
  // A required comment made up only of spaces, tabs and line breaks is refused. The dialog stays
  // open with the text selected, ready to be typed over.
  if (m_listArrived && m_commentRequired && IsBlank(comment)) {
    std::u16string caption = qxlib::LoadModuleText(kSourceControlCaption, kLabelCapacity);
    std::u16string text = qxlib::LoadModuleText(kBlankComment, kLabelCapacity);
    ShowSourceControlMessage(2, m_dialog, caption.c_str(), text.c_str());
    HWND box = Control(kCommitComment);
    SetFocus(box);
    SendMessageW(box, EM_SETSEL, 0, -1);
    return;
  }
  // Without this box in the template m_keepLocks keeps its earlier value.
  if (Control(kCommitKeepLocks))
    m_keepLocks = IsDlgButtonChecked(m_dialog, kCommitKeepLocks) == BST_CHECKED ? 1 : 0;
  EndDialog(m_dialog, 1);
}

CCommitConfirmWithoutCommentDialog::CCommitConfirmWithoutCommentDialog(IdeContext* owner, ITaskData* taskData,
                                                                       LPCWSTR title, LPCWSTR pathText)
    : CCommitDialogBase(owner, taskData, title, pathText, 104) {}

UINT CCommitConfirmWithoutCommentDialog::HeaderStringId() const { return HeaderOf(m_titleId, true); }

int ShowSourceControlMessage(LONG kind, HWND owner, LPCWSTR caption, LPCWSTR text) {
  // Kinds 2 and 4 have their own icons; any other kind gets 1045.
  WORD icon = kind == 2 ? 1046 : kind == 4 ? 1044 : 1045;
  MSGBOXPARAMSW params{};
  params.cbSize = sizeof(params);
  params.hwndOwner = owner;
  params.hInstance = qxlib::ModuleInstance();
  params.lpszText = text;
  params.lpszCaption = caption;
  // MB_USERICON is what makes the system use lpszIcon, which it loads from hInstance, so the icons
  // must be resources of this module.
  params.dwStyle = MB_OK | MB_USERICON;
  params.lpszIcon = MAKEINTRESOURCEW(icon);
  return MessageBoxIndirectW(&params);
}

}  // namespace SourceControlNS
