// launch_items_page.cpp - the third page of the wizard: for each checked form, report and pipeline, its
// toolbar picture, button text and microhelp, whether a report is hidden, and the menu style. Each row of
// the list box keeps the index of its item, so two objects named alike keep their own settings.
#include <qxshr190.h>
#include <qxshr190/image_lists.h>

#include "entrydialogs/exewizard/exe_wizard.h"

namespace qxlib::exe::launch_items_page {

constexpr UINT kNoPicture = 30073;
// The size of the area that RepaintPreview erases, in pixels. It has to cover what OnPaint draws,
// or parts of the previous picture would stay visible.
constexpr int kPreviewWidth = 23, kPreviewHeight = 22;

// The current row's record; null when nothing is selected.
ExeItemRecord* CurrentRecord(ExeWizardState* state, HWND page) {
  HWND rows = GetDlgItem(page, kIdLaunchList);
  LRESULT row = SendMessageW(rows, LB_GETCURSEL, 0, 0);
  if (row == LB_ERR) return nullptr;
  // A row number is not an item index, because FillRows leaves out unchecked items and queries. If
  // item 3 is the only one checked, row 0 holds the value 3.
  LRESULT index = SendMessageW(rows, LB_GETITEMDATA, static_cast<WPARAM>(row), 0);
  return index == LB_ERR ? nullptr : ItemRecord(state->list, static_cast<int>(index));
}

// The placeholder control is hidden but still has a rectangle. Its screen position is converted to
// the page's client coordinates, which both the repaint and the drawing use.
POINT PreviewCorner(HWND page) {
  RECT place = {};
  GetWindowRect(GetDlgItem(page, kIdPicturePlace), &place);
  POINT corner = {place.left, place.top};
  ScreenToClient(page, &corner);
  return corner;
}

// Erases the area and has WM_PAINT sent at once, so OnPaint draws the new picture. When there is
// none, the erasing alone clears the old one.
void RepaintPreview(HWND page) {
  POINT corner = PreviewCorner(page);
  RECT area = {corner.x, corner.y, corner.x + kPreviewWidth, corner.y + kPreviewHeight};
  InvalidateRect(page, &area, TRUE);
  UpdateWindow(page);
}

// Copies the check box into the record and grays the fields that have no use for a hidden report.
// Without a current record nothing is stored, but the fields still follow the box.
void ApplyHideState(ExeWizardState* state, HWND page) {
  bool hide = IsDlgButtonChecked(page, kIdHideReport) == BST_CHECKED;
  if (ExeItemRecord* record = CurrentRecord(state, page)) record->hide = hide ? 1 : 0;
  for (int id : {kIdPicture, kIdToolbarText, kIdMicroHelp}) EnableWindow(GetDlgItem(page, id), !hide);
}

// The property is a flag: its presence counts, not its value. It is set while ShowRecord fills the
// controls, and OnCommand then ignores their notifications.
constexpr const char16_t* kShowingProperty = u"QxExeItemsShowing";

bool IsShowing(HWND page) { return GetPropW(page, kShowingProperty) != nullptr; }

// With a null record the edits are emptied, the first picture entry is selected and the hide box
// is cleared and disabled.
void ShowRecord(ExeWizardState* state, HWND page) {
  ExeItemRecord* record = CurrentRecord(state, page);
  // Filling the edits must not write back into the record being shown, nor pick a picture for it.
  SetPropW(page, kShowingProperty, reinterpret_cast<HANDLE>(1));
  SetDlgItemTextW(page, kIdToolbarText, record && record->toolbarText ? record->toolbarText : u"");
  SetDlgItemTextW(page, kIdMicroHelp, record && record->microhelp ? record->microhelp : u"");
  // The search starts at the top of the list and accepts an entry that begins with the stored
  // name. If nothing matches, entry 0 is shown while the record keeps its own value.
  HWND pictures = GetDlgItem(page, kIdPicture);
  if (!record || !record->picture ||
      SendMessageW(pictures, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(record->picture)) == CB_ERR)
    SendMessageW(pictures, CB_SETCURSEL, 0, 0);
  EnableWindow(GetDlgItem(page, kIdHideReport), record && record->kind == kExeItemReport);
  CheckDlgButton(page, kIdHideReport, record && record->hide ? BST_CHECKED : BST_UNCHECKED);
  // The flag must be gone before the user can type again, otherwise OnCommand would drop the
  // changes.
  RemovePropW(page, kShowingProperty);
  if (record) ApplyHideState(state, page);
  RepaintPreview(page);
}

// Runs each time the page becomes active, so the rows follow the check marks currently set on the
// previous page.
void FillRows(ExeWizardState* state, HWND page) {
  HWND rows = GetDlgItem(page, kIdLaunchList);
  SendMessageW(rows, LB_RESETCONTENT, 0, 0);
  for (int i = 0, n = ItemCount(state->list); i < n; ++i) {
    ExeItemRecord* record = IsItemChecked(state->list, i) ? ItemRecord(state->list, i) : nullptr;
    if (!record || record->kind == kExeItemQuery) continue;
    LRESULT row = SendMessageW(rows, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(record->name));
    // LB_ADDSTRING returns the position the row really got, which in a sorted list box need not be
    // the last. A negative value means the row was not added.
    if (row >= 0) SendMessageW(rows, LB_SETITEMDATA, static_cast<WPARAM>(row), i);
  }
  // Setting the selection by message sends no LBN_SELCHANGE, so the record has to be shown by an
  // explicit call. In an empty list nothing gets selected and ShowRecord works with null.
  SendMessageW(rows, LB_SETCURSEL, 0, 0);
  ShowRecord(state, page);
}

// Clears the stored picture first and sets it again unless the "no picture" entry was chosen. That
// entry also empties both edits, and their change notifications come back through OnCommand, which
// empties the stored texts.
void OnPictureChosen(ExeWizardState* state, HWND page) {
  ExeItemRecord* record = CurrentRecord(state, page);
  std::u16string chosen = ControlText(page, kIdPicture);
  if (record) ReplacePoolText(state->pool, &record->picture, u"", true);
  if (chosen == LoadModuleString(kNoPicture)) {
    SetDlgItemTextW(page, kIdToolbarText, u"");
    SetDlgItemTextW(page, kIdMicroHelp, u"");
  } else if (record) {
    ReplacePoolText(state->pool, &record->picture, chosen, true);
  }
  RepaintPreview(page);
}

// The spaces are cut from the returned copy, not from the edit. The user can thus type a space and
// go on with the next word.
std::u16string TrimmedText(HWND page, int id) {
  std::u16string value = ControlText(page, id);
  size_t first = value.find_first_not_of(u' ');
  if (first == std::u16string::npos) return {};
  return value.substr(first, value.find_last_not_of(u' ') - first + 1);
}

void OnCommand(ExeWizardState* state, HWND page, int id, int code) {
  if (IsShowing(page)) return;
  if (id == kIdPicture && code == CBN_SELCHANGE) {
    OnPictureChosen(state, page);
  } else if (id == kIdToolbarText && code == EN_CHANGE) {
    ExeItemRecord* record = CurrentRecord(state, page);
    if (!record) return;
    std::u16string typed = TrimmedText(page, kIdToolbarText);
    // The text is stored at each change, so there is no separate save when the row or the page
    // changes.
    ReplacePoolText(state->pool, &record->toolbarText, typed, false);
    LRESULT selected = SendDlgItemMessageW(page, kIdPicture, CB_GETCURSEL, 0, 0);
    // A button text needs a picture. If entry 0 or nothing is selected, entry 1 is taken, and
    // OnPictureChosen is called directly because CB_SETCURSEL sends no CBN_SELCHANGE.
    if (!typed.empty() && (selected == 0 || selected == CB_ERR)) {
      SendDlgItemMessageW(page, kIdPicture, CB_SETCURSEL, 1, 0);
      OnPictureChosen(state, page);
    }
  } else if (id == kIdMicroHelp && code == EN_CHANGE) {
    if (ExeItemRecord* record = CurrentRecord(state, page))
      ReplacePoolText(state->pool, &record->microhelp, TrimmedText(page, kIdMicroHelp), false);
  } else if (id == kIdHideReport && code == BN_CLICKED) {
    ApplyHideState(state, page);
  } else if (id == kIdLaunchList && code == LBN_SELCHANGE) {
    ShowRecord(state, page);
  }
}

void OnPaint(ExeWizardState* state, HWND page) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(page, &paint);
  // The name is read from the combo box, not from the record, so the preview matches what the user
  // sees selected.
  std::u16string picture = TrimmedText(page, kIdPicture);
  if (!picture.empty() && picture != LoadModuleString(kNoPicture)) {
    POINT corner = PreviewCorner(page);
    VmDrawToolbarPicture(state->ide->vm, dc, corner.x, corner.y, picture.c_str());
  }
  // Needed even when nothing was drawn: without the BeginPaint and EndPaint pair the area would
  // stay invalid and WM_PAINT would keep coming.
  EndPaint(page, &paint);
}

INT_PTR OnNotify(ExeWizardState* state, HWND page, const NMHDR* header) {
  switch (header->code) {
    case PSN_SETACTIVE:
      FillRows(state, page);
      // The last page: Finish takes the place of Next.
      SendMessageW(GetParent(page), PSM_SETWIZBUTTONS, 0, PSWIZB_BACK | PSWIZB_FINISH);
      return 0;
    case PSN_WIZFINISH: {
      HWND sheet = GetParent(page);
      if (PL_ExeWizardCompileCheck(state->ide, sheet)) PL_ExeWizardFinish(state, sheet);
      // A dialog procedure passes its answer through DWLP_MSGRESULT and returns nonzero to have it
      // used. For PSN_WIZFINISH, 0 lets the sheet close.
      SetWindowLongPtrW(page, DWLP_MSGRESULT, 0);
      return 1;
    }
    case PSN_HELP:
      SysShowDialogHelp(state->ide, 14);
      return 1;
    default:
      return 0;
  }
}

void OnInit(ExeWizardState* state, HWND page) {
  state->itemsPage = page;
  HWND pictures = GetDlgItem(page, kIdPicture);
  VmListToolbarPictures(state->ide->vm, pictures, CB_ADDSTRING);
  SendMessageW(pictures, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LoadModuleString(kNoPicture).c_str()));
  ShowWindow(GetDlgItem(page, kIdPicturePlace), SW_HIDE);
  // These limits apply to typing. Texts that ShowRecord puts into the edits may be longer.
  SendDlgItemMessageW(page, kIdToolbarText, EM_LIMITTEXT, 16, 0);
  SendDlgItemMessageW(page, kIdMicroHelp, EM_LIMITTEXT, 64, 0);
  CheckRadioButton(page, kIdContemporary, kIdTraditional, kIdTraditional);
}


INT_PTR OnMessage(ExeWizardState* state, HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      OnCommand(state, page, LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_NOTIFY:
      return OnNotify(state, page, reinterpret_cast<const NMHDR*>(lParam));
    case WM_PAINT:
      OnPaint(state, page);
      return 1;
    case WM_DESTROY:
      // Window properties have to be removed before their window is gone.
      RemovePropW(page, kShowingProperty);
      return 0;
    default:
      return 0;
  }
}

// RunPage, which the other two pages use as well, is given this page's setup and message
// functions.
QX_EXE_API INT_PTR PL_RunLaunchItemDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  return RunPage(page, message, wParam, lParam, OnInit, OnMessage);
}

}  // namespace qxlib::exe::launch_items_page
