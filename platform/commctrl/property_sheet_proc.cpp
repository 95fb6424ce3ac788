// property_sheet_proc.cpp - the dialog procedure of property sheets and wizards: pages shown as their tabs or
// the wizard's buttons ask, with PSN_* to the pages and PSM_* from them.
#include <algorithm>
#include <map>
#include <unordered_map>

#include "commctrl/property_sheet.h"
#include "user/dialog_manager.h"
#include "win/text.h"

namespace platform::commctrl {
namespace {

// Sheets live on the user-interface thread: their window holds them until it goes.
std::unordered_map<HWND, std::shared_ptr<Sheet>>& Sheets() {
  // Allocated once and not freed, so no destructor runs at exit while a window could still ask for
  // its sheet.
  static auto* sheets = new std::unordered_map<HWND, std::shared_ptr<Sheet>>;
  return *sheets;
}

// Sheets between HoldSheet and WM_INITDIALOG. The key is the raw pointer that lParam carries, so
// SheetProc can exchange it for a shared reference and turn down a pointer nobody registered.
std::map<Sheet*, std::shared_ptr<Sheet>>& Pending() {
  static auto* pending = new std::map<Sheet*, std::shared_ptr<Sheet>>;
  return *pending;
}

// Returns a reference by value: the caller's copy keeps the sheet alive if WM_NCDESTROY erases the
// map entry while a message is being handled.
std::shared_ptr<Sheet> SheetOf(HWND window) {
  auto it = Sheets().find(window);
  return it == Sheets().end() ? nullptr : it->second;
}

// A dialog procedure's own return value says whether it handled the message; the sender's answer
// is read from DWLP_MSGRESULT.
BOOL Reply(HWND window, LRESULT value) {
  SetWindowLongPtrW(window, DWLP_MSGRESULT, value);
  return TRUE;
}

int Count(const Sheet& sheet) { return static_cast<int>(sheet.pages.size()); }
bool Valid(const Sheet& sheet, int index) { return index >= 0 && index < Count(sheet); }

// A page's answer to a notification is its DWLP_MSGRESULT, which its dialog returns for WM_NOTIFY.
LRESULT NotifyPage(Sheet& sheet, int index, UINT code, LPARAM param = 0) {
  // A page without a window answers 0, which the callers take as consent, so a sheet with no
  // current page (-1) can still change page or be cancelled.
  if (!Valid(sheet, index) || !IsWindow(sheet.pages[static_cast<size_t>(index)].window)) return 0;
  PSHNOTIFY notify{};
  notify.hdr = {sheet.window, 0, code};
  notify.lParam = param;
  return SendMessageW(sheet.pages[static_cast<size_t>(index)].window, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notify));
}

// Works in dialog units first and lets MapDialogRect turn them into pixels for the sheet's font. A
// tabbed sheet leaves room for the tab row: a page of 200 by 100 units lies at {8, 20, 208, 120},
// in a wizard at {0, 0, 200, 100}.
RECT PageArea(Sheet& sheet) {
  RECT area = sheet.wizard ? RECT{0, 0, sheet.pageSize.cx, sheet.pageSize.cy}
                           : RECT{8, 20, 8 + sheet.pageSize.cx, 20 + sheet.pageSize.cy};
  MapDialogRect(sheet.window, &area);
  return area;
}

// May be called again for the same page: an existing window counts as success, and a failure is
// remembered in refused so that neither the callback nor the template is tried twice.
bool CreatePage(Sheet& sheet, int index) {
  SheetPage& page = sheet.pages[static_cast<size_t>(index)];
  if (page.window) return true;
  if (page.refused) return false;
  PROPSHEETPAGEW& record = page.record->page;
  if (!page.record->created) {
    // Set before the callback runs, so that a callback which comes back into the sheet does not
    // receive PSPCB_CREATE a second time.
    page.record->created = true;
    if ((record.dwFlags & PSP_USECALLBACK) && record.pfnCallback &&
        record.pfnCallback(nullptr, PSPCB_CREATE, &record) == 0) {
      page.refused = true;
      return false;
    }
  }
  HWND window = user::CreateDialogFromTemplate(record.hInstance, page.dialog, sheet.window, record.pfnDlgProc,
                                               reinterpret_cast<LPARAM>(&record), false, nullptr);
  if (!window) {
    page.refused = true;
    return false;
  }
  // Looked up again by index: the page's WM_INITDIALOG has run by now, and a PSM_ADDPAGE sent from
  // it can reallocate the vector under an older reference.
  sheet.pages[static_cast<size_t>(index)].window = window;
  RECT area = PageArea(sheet);
  // The page is placed but stays hidden until ShowPage, because it has yet to accept
  // PSN_SETACTIVE.
  SetWindowPos(window, HWND_TOP, area.left, area.top, area.right - area.left, area.bottom - area.top,
               SWP_NOACTIVATE | SWP_HIDEWINDOW);
  return true;
}

// Needs a valid index whose window exists; Activate sees to both before it calls.
void ShowPage(Sheet& sheet, int index) {
  if (Valid(sheet, sheet.current) && sheet.current != index)
    ShowWindow(sheet.pages[static_cast<size_t>(sheet.current)].window, SW_HIDE);
  sheet.current = index;
  HWND window = sheet.pages[static_cast<size_t>(index)].window;
  ShowWindow(window, SW_SHOW);
  // Keeps the tab in step when the change came from a message and not from a click. TCM_SETCURSEL
  // sends no notification, so this does not lead back into Activate.
  if (sheet.tab) SendMessageW(sheet.tab, TCM_SETCURSEL, index, 0);
  if (HWND first = GetNextDlgTabItem(window, nullptr, FALSE)) user::SetDialogFocus(first);
  HWND help = GetDlgItem(sheet.window, IDHELP);
  if (help) EnableWindow(help, (sheet.pages[static_cast<size_t>(index)].record->page.dwFlags & PSP_HASHELP) != 0);
}

// The page a wizard page names by its template (a number or a name), or -1.
int PageOfTemplate(Sheet& sheet, LRESULT named) {
  auto wanted = reinterpret_cast<LPCWSTR>(named);
  for (int i = 0; i < Count(sheet); ++i) {
    LPCWSTR own = sheet.pages[static_cast<size_t>(i)].record->page.pszTemplate;
    // Equal values cover two numeric ids as well as the same string pointer. Names are compared
    // only when neither side is a number, since a number cannot be read as a string.
    if (own == wanted) return i;
    if (!IS_INTRESOURCE(own) && !IS_INTRESOURCE(wanted) && text::EqualNoCase(text::View(own), text::View(wanted)))
      return i;
  }
  return -1;
}

// Makes a page current: it is created on first use and asked (PSN_SETACTIVE) whether it takes the place.
bool Activate(Sheet& sheet, int index, int depth = 0) {
  // The depth limit ends a ring of pages that each name another one: with 3 pages, depths 0 to 3
  // are tried and depth 4 gives up.
  if (!Valid(sheet, index) || depth > Count(sheet) || !CreatePage(sheet, index)) return false;
  LRESULT answer = NotifyPage(sheet, index, PSN_SETACTIVE);
  if (answer == -1) return false;
  if (answer != 0 && sheet.wizard) {
    int other = PageOfTemplate(sheet, answer);
    // An answer that matches no page, or names this very page, falls through and shows this one.
    if (other >= 0 && other != index) return Activate(sheet, other, depth + 1);
  }
  // The page's handler may have destroyed the sheet window during PSN_SETACTIVE.
  if (!IsWindow(sheet.window)) return false;
  ShowPage(sheet, index);
  return true;
}

// True when the current page lets go; a nonzero answer means its data is not acceptable and it
// must stay in front.
bool KillActive(Sheet& sheet) { return NotifyPage(sheet, sheet.current, PSN_KILLACTIVE) == 0; }

void End(Sheet& sheet, INT_PTR value) {
  // From here on PSM_GETRESULT gives an outcome instead of -1, for modal and modeless sheets
  // alike.
  sheet.ended = true;
  if (sheet.header.dwFlags & PSH_MODELESS) {
    ShowWindow(sheet.window, SW_HIDE);  // the owner sees PSM_GETCURRENTPAGEHWND answer null and destroys it
    return;
  }
  EndDialog(sheet.window, value);
}

// A restart or reboot asked for by a page outranks everything, even a cancel. Otherwise the result
// is 1 for a confirmed sheet, and also for a cancelled one whose Apply went through earlier.
INT_PTR Outcome(Sheet& sheet, bool confirmed) {
  if (sheet.result) return sheet.result;
  return (confirmed || sheet.applied) ? 1 : 0;
}

void SetApplyEnabled(Sheet& sheet) {
  bool any = std::any_of(sheet.pages.begin(), sheet.pages.end(), [](const SheetPage& p) { return p.changed; });
  if (HWND apply = GetDlgItem(sheet.window, IDC_APPLYNOW)) EnableWindow(apply, any);
}

// PSN_APPLY to every page made so far; a page that finds its data wrong keeps the sheet open.
bool Apply(Sheet& sheet, bool closing) {
  for (int i = 0; i < Count(sheet); ++i) {
    // A page that was not created holds no edits, so there is nothing to ask it.
    if (!sheet.pages[static_cast<size_t>(i)].window) continue;
    // The lParam tells the page whether the sheet is closing (OK) or staying open (Apply).
    LRESULT answer = NotifyPage(sheet, i, PSN_APPLY, closing);
    if (!IsWindow(sheet.window)) return false;
    if (answer == PSNRET_INVALID) {
      // Brings the page with the wrong data to the front. If page 1 of 0 to 2 objects, page 0 has
      // already handled PSN_APPLY, page 2 is not asked, and the changed marks all stay.
      if (i != sheet.current) Activate(sheet, i);
      return false;
    }
    if (answer == PSNRET_INVALID_NOCHANGEPAGE) return false;
  }
  sheet.applied = true;
  for (auto& page : sheet.pages) page.changed = false;
  SetApplyEnabled(sheet);
  return true;
}

void Cancel(Sheet& sheet) {
  // Any nonzero answer from the current page keeps the sheet open; after consent, each created
  // page gets PSN_RESET before the sheet ends.
  if (NotifyPage(sheet, sheet.current, PSN_QUERYCANCEL)) return;
  for (int i = 0; i < Count(sheet); ++i)
    if (sheet.pages[static_cast<size_t>(i)].window) NotifyPage(sheet, i, PSN_RESET);
  End(sheet, Outcome(sheet, false));
}

// Back and Next of a wizard: the page may refuse (-1) or name another page; pages that refuse to be shown are
// passed over in the same direction.
void Navigate(Sheet& sheet, int direction) {
  LRESULT answer = NotifyPage(sheet, sheet.current, direction > 0 ? PSN_WIZNEXT : PSN_WIZBACK);
  if (answer == -1) return;
  // An answer of 0 means the neighbour. An unknown template gives -1, which the next check rejects
  // before the current page is told PSN_KILLACTIVE.
  int target = answer ? PageOfTemplate(sheet, answer) : sheet.current + direction;
  if (!Valid(sheet, target) || !KillActive(sheet)) return;
  // With 4 pages, going forward from 1, a refusal by page 2 leads on to page 3.
  for (int at = target; Valid(sheet, at); at += direction)
    if (Activate(sheet, at)) return;
  // No page took the place, but the current one has already let go through KillActive, so it is
  // made active again.
  Activate(sheet, sheet.current);
}

void Finish(Sheet& sheet) {
  // Asks the current page alone and sends neither PSN_KILLACTIVE nor PSN_APPLY; a nonzero answer
  // keeps the wizard open.
  if (NotifyPage(sheet, sheet.current, PSN_WIZFINISH)) return;
  End(sheet, Outcome(sheet, true));
}

void SetWizardButtons(Sheet& sheet, DWORD flags) {
  HWND back = GetDlgItem(sheet.window, IDC_BACK), next = GetDlgItem(sheet.window, IDC_NEXT),
       finish = GetDlgItem(sheet.window, IDC_FINISH);
  if (back) EnableWindow(back, (flags & PSWIZB_BACK) != 0);
  // Without this style Finish and Next take turns: showing one hides the other. With it both stay
  // visible and are merely enabled or disabled.
  bool alwaysFinish = sheet.header.dwFlags & PSH_WIZARDHASFINISH;
  if (flags & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH)) {
    if (finish) {
      ShowWindow(finish, SW_SHOW);
      EnableWindow(finish, (flags & PSWIZB_FINISH) != 0);
    }
    if (next && !alwaysFinish) ShowWindow(next, SW_HIDE);
    if (next && alwaysFinish) EnableWindow(next, (flags & PSWIZB_NEXT) != 0);
    // The default button follows the visible choice, so that Enter presses Finish here and Next in
    // the other branch.
    SendMessageW(sheet.window, DM_SETDEFID, IDC_FINISH, 0);
    return;
  }
  if (next) {
    ShowWindow(next, SW_SHOW);
    EnableWindow(next, (flags & PSWIZB_NEXT) != 0);
  }
  if (finish && !alwaysFinish) ShowWindow(finish, SW_HIDE);
  SendMessageW(sheet.window, DM_SETDEFID, IDC_NEXT, 0);
}

// Clicks and PSM_PRESSBUTTON both arrive here. Back, Next and Finish do nothing on a tabbed sheet,
// and OK and Apply do nothing in a wizard.
void PressButton(Sheet& sheet, int button) {
  switch (button) {
    case PSBTN_BACK: if (sheet.wizard) Navigate(sheet, -1); break;
    case PSBTN_NEXT: if (sheet.wizard) Navigate(sheet, 1); break;
    case PSBTN_FINISH: if (sheet.wizard) Finish(sheet); break;
    case PSBTN_OK:
      // The order matters: the current page checks its data in PSN_KILLACTIVE before any page is
      // told to save, and the sheet ends only if both steps succeed.
      if (!sheet.wizard && KillActive(sheet) && Apply(sheet, true)) End(sheet, Outcome(sheet, true));
      break;
    case PSBTN_APPLYNOW:
      if (!sheet.wizard && KillActive(sheet)) Apply(sheet, false);
      break;
    case PSBTN_CANCEL: Cancel(sheet); break;
    case PSBTN_HELP: NotifyPage(sheet, sheet.current, PSN_HELP); break;
    default: break;
  }
}

// A page handle takes precedence over the index. An unknown handle gives -1, while the index is
// passed back unchecked, so callers that use it as a subscript test it with Valid.
int IndexOfPage(Sheet& sheet, WPARAM index, LPARAM page) {
  if (page) {
    auto record = RecordOf(reinterpret_cast<HPROPSHEETPAGE>(page));
    for (int i = 0; i < Count(sheet); ++i)
      if (sheet.pages[static_cast<size_t>(i)].record == record) return i;
    return -1;
  }
  return static_cast<int>(index);
}

void Initialize(Sheet& sheet, HWND window) {
  sheet.window = window;
  sheet.tab = sheet.wizard ? nullptr : GetDlgItem(window, IDC_TABCONTROL);
  if (sheet.tab) {
    for (int i = 0; i < Count(sheet); ++i) {
      TCITEMW item{};
      item.mask = TCIF_TEXT;
      item.pszText = sheet.pages[static_cast<size_t>(i)].title.data();
      SendMessageW(sheet.tab, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
    }
  }
  // PSP_PREMATURE pages get their windows before the sheet's callback runs and before any page is
  // shown.
  for (int i = 0; i < Count(sheet); ++i)
    if (sheet.pages[static_cast<size_t>(i)].record->page.dwFlags & PSP_PREMATURE) CreatePage(sheet, i);
  if ((sheet.header.dwFlags & PSH_USECALLBACK) && sheet.header.pfnCallback)
    sheet.header.pfnCallback(window, PSCB_INITIALIZED, 0);
  // Stays 0 when the title matches no page or nStartPage lies beyond the last one.
  int start = 0;
  if (sheet.header.dwFlags & PSH_USEPSTARTPAGE) {
    for (int i = 0; i < Count(sheet); ++i)
      if (text::EqualNoCase(sheet.pages[static_cast<size_t>(i)].title, text::View(sheet.header.pStartPage))) start = i;
  } else if (sheet.header.nStartPage < sheet.pages.size()) {
    start = static_cast<int>(sheet.header.nStartPage);
  }
  // Tries each page once, wrapping round, until one accepts: with 4 pages and a start of 2 the
  // order is 2, 3, 0, 1.
  for (int i = 0; i < Count(sheet); ++i)
    if (Activate(sheet, (start + i) % Count(sheet))) break;
}

LRESULT SheetMessage(Sheet& sheet, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case PSM_SETCURSEL: {
      int index = IndexOfPage(sheet, wParam, lParam);
      // Choosing the page already in front succeeds without sending it any notification.
      return Valid(sheet, index) && (index == sheet.current || (KillActive(sheet) && Activate(sheet, index)));
    }
    case PSM_SETCURSELID: {
      int index = PageOfTemplate(sheet, lParam);
      return Valid(sheet, index) && KillActive(sheet) && Activate(sheet, index);
    }
    case PSM_CHANGED:
    case PSM_UNCHANGED:
      for (auto& page : sheet.pages)
        if (page.window == reinterpret_cast<HWND>(wParam)) page.changed = message == PSM_CHANGED;
      SetApplyEnabled(sheet);
      return 0;
    case PSM_SETWIZBUTTONS: SetWizardButtons(sheet, static_cast<DWORD>(lParam)); return 0;
    case PSM_PRESSBUTTON: PressButton(sheet, static_cast<int>(wParam)); return 0;
    case PSM_APPLY: return KillActive(sheet) && Apply(sheet, false);
    case PSM_CANCELTOCLOSE:
      if (HWND cancel = GetDlgItem(sheet.window, IDCANCEL)) EnableWindow(cancel, FALSE);
      if (HWND ok = GetDlgItem(sheet.window, IDOK)) SetWindowTextW(ok, u"Close");
      return 0;
    // Flags are combined with OR because the reboot value includes the restart bit: whichever
    // request comes first, a reboot wins.
    case PSM_RESTARTWINDOWS: sheet.result |= ID_PSRESTARTWINDOWS; return 0;
    case PSM_REBOOTSYSTEM: sheet.result |= ID_PSREBOOTSYSTEM; return 0;
    case PSM_QUERYSIBLINGS:
      // The first nonzero answer ends the round, and later pages do not see the question.
      for (auto& page : sheet.pages)
        if (page.window)
          if (LRESULT answer = SendMessageW(page.window, PSM_QUERYSIBLINGS, wParam, lParam)) return answer;
      return 0;
    case PSM_GETCURRENTPAGEHWND:
      return sheet.ended || !Valid(sheet, sheet.current)
                 ? 0
                 : reinterpret_cast<LRESULT>(sheet.pages[static_cast<size_t>(sheet.current)].window);
    case PSM_GETTABCONTROL: return reinterpret_cast<LRESULT>(sheet.tab);
    case PSM_ISDIALOGMESSAGE: return IsDialogMessageW(sheet.window, reinterpret_cast<LPMSG>(lParam));
    case PSM_SETTITLEW: {
      std::u16string title(text::View(reinterpret_cast<LPCWSTR>(lParam)));
      if (wParam & PSH_PROPTITLE) title += u" Properties";
      SetWindowTextW(sheet.window, title.c_str());
      return 0;
    }
    case PSM_SETFINISHTEXTW:
      if (HWND finish = GetDlgItem(sheet.window, IDC_FINISH)) {
        SetWindowTextW(finish, reinterpret_cast<LPCWSTR>(lParam));
        ShowWindow(finish, SW_SHOW);
        EnableWindow(finish, TRUE);
      }
      for (int id : {IDC_BACK, IDC_NEXT})
        if (HWND button = GetDlgItem(sheet.window, id)) ShowWindow(button, SW_HIDE);
      return 0;
    case PSM_HWNDTOINDEX:
      for (int i = 0; i < Count(sheet); ++i)
        if (sheet.pages[static_cast<size_t>(i)].window == reinterpret_cast<HWND>(wParam)) return i;
      return -1;
    case PSM_INDEXTOHWND:
      return Valid(sheet, static_cast<int>(wParam)) ? reinterpret_cast<LRESULT>(sheet.pages[wParam].window) : 0;
    case PSM_PAGETOINDEX: return IndexOfPage(sheet, 0, lParam);
    case PSM_IDTOINDEX: return PageOfTemplate(sheet, lParam);
    case PSM_INDEXTOID:
      return Valid(sheet, static_cast<int>(wParam))
                 ? reinterpret_cast<LRESULT>(sheet.pages[wParam].record->page.pszTemplate)
                 : 0;
    case PSM_GETRESULT: return sheet.ended ? Outcome(sheet, true) : -1;
    case PSM_ADDPAGE:
    case PSM_INSERTPAGE: {
      auto handle = reinterpret_cast<HPROPSHEETPAGE>(lParam);
      SheetPage page;
      page.record = RecordOf(handle);
      page.fromHandle = true;
      if (!page.record || !LoadPage(*page.record, &page.dialog, &page.title)) return FALSE;
      // An insertion index out of range is clamped: 7 in a sheet of 3 pages becomes 3, the end.
      int at = message == PSM_ADDPAGE ? Count(sheet) : std::clamp(static_cast<int>(wParam), 0, Count(sheet));
      sheet.pages.insert(sheet.pages.begin() + at, std::move(page));
      // An insertion at or before the current page moves it up by one: current 1 with a page put
      // in at 0 becomes 2. A current of -1 is left alone, as at is not negative.
      if (sheet.current >= at) ++sheet.current;
      if (sheet.tab) {
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = sheet.pages[static_cast<size_t>(at)].title.data();
        SendMessageW(sheet.tab, TCM_INSERTITEMW, at, reinterpret_cast<LPARAM>(&item));
        SendMessageW(sheet.tab, TCM_SETCURSEL, sheet.current, 0);
      }
      return TRUE;
    }
    case PSM_REMOVEPAGE: {
      int index = IndexOfPage(sheet, wParam, lParam);
      // The last remaining page cannot be removed.
      if (!Valid(sheet, index) || Count(sheet) == 1) return 0;
      if (index == sheet.current) {
        // The following page takes over, or the previous one when the last goes: removing page 2
        // of 0 to 2 turns to page 1.
        int other = index + 1 < Count(sheet) ? index + 1 : index - 1;
        Activate(sheet, other);
      }
      // Taken out of the list before its window is destroyed, so messages sent meanwhile no longer
      // find it. The record is released after the window, whose dialog procedure was given a
      // pointer into it.
      SheetPage removed = std::move(sheet.pages[static_cast<size_t>(index)]);
      sheet.pages.erase(sheet.pages.begin() + index);
      if (sheet.current > index) --sheet.current;
      if (removed.window) DestroyWindow(removed.window);
      ReleaseRecord(removed.record);
      if (sheet.tab) {
        SendMessageW(sheet.tab, TCM_DELETEITEM, index, 0);
        SendMessageW(sheet.tab, TCM_SETCURSEL, sheet.current, 0);
      }
      return 0;
    }
    default: return 0;
  }
}

}  // namespace

void HoldSheet(const std::shared_ptr<Sheet>& sheet) { Pending()[sheet.get()] = sheet; }

// Does nothing once WM_INITDIALOG has moved the sheet to its window; the pages are then released
// at WM_NCDESTROY, and so not twice.
void DropSheet(Sheet* sheet) {
  auto it = Pending().find(sheet);
  if (it == Pending().end()) return;
  // This copy keeps the sheet alive after the map entry is erased.
  auto held = it->second;
  Pending().erase(it);
  ReleasePages(*held);
}

INT_PTR CALLBACK SheetProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto it = Pending().find(reinterpret_cast<Sheet*>(lParam));
    if (it == Pending().end()) return FALSE;
    auto sheet = it->second;
    Pending().erase(it);
    // Must come before Initialize: creating and activating pages lets them send PSM_* messages,
    // which reach the sheet through SheetOf.
    Sheets()[window] = sheet;
    Initialize(*sheet, window);
    return FALSE;  // the current page's first control has the focus
  }
  auto sheet = SheetOf(window);
  if (!sheet) return FALSE;
  if (message >= PSM_SETCURSEL && message <= PSM_GETRESULT) return Reply(window, SheetMessage(*sheet, message, wParam, lParam));
  switch (message) {
    case WM_COMMAND:
      // BN_CLICKED is 0, so the IDOK and IDCANCEL that the dialog manager makes from Enter and Esc
      // pass this test too.
      if (HIWORD(wParam) != BN_CLICKED) return FALSE;
      switch (LOWORD(wParam)) {
        case IDOK: PressButton(*sheet, sheet->wizard ? PSBTN_FINISH : PSBTN_OK); return TRUE;
        case IDCANCEL: PressButton(*sheet, PSBTN_CANCEL); return TRUE;
        case IDC_APPLYNOW: PressButton(*sheet, PSBTN_APPLYNOW); return TRUE;
        case IDHELP: PressButton(*sheet, PSBTN_HELP); return TRUE;
        case IDC_BACK: PressButton(*sheet, PSBTN_BACK); return TRUE;
        case IDC_NEXT: PressButton(*sheet, PSBTN_NEXT); return TRUE;
        case IDC_FINISH: PressButton(*sheet, PSBTN_FINISH); return TRUE;
        default: return FALSE;
      }
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      if (!header || header->hwndFrom != sheet->tab) return FALSE;
      // The reply is the reverse of KillActive, because TRUE tells the tab control to refuse the
      // change.
      if (header->code == TCN_SELCHANGING) return Reply(window, KillActive(*sheet) ? FALSE : TRUE);
      if (header->code == TCN_SELCHANGE) {
        int index = static_cast<int>(SendMessageW(sheet->tab, TCM_GETCURSEL, 0, 0));
        // The tab control has already moved its selection by TCN_SELCHANGE, so when the page
        // cannot be shown the selection is put back to the page still in front.
        if (!Activate(*sheet, index)) SendMessageW(sheet->tab, TCM_SETCURSEL, sheet->current, 0);
      }
      return TRUE;
    }
    case WM_NCDESTROY:
      // The local reference outlives the map entry, so the pages can still be released through it.
      Sheets().erase(window);
      ReleasePages(*sheet);
      return FALSE;
    default: return FALSE;
  }
}

}  // namespace platform::commctrl
