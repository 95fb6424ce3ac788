// settings_sheets.cpp - the settings sheet's page: the object's file, an optional second line, and the list
// the user may change, edited as lines or chosen from.
#include "settings_sheets.h"

#include <qxshr190.h>
#include <qxsys190/targets.h>
#include <win/property_sheet.h>
#include <win/resources.h>

namespace qxhost {
namespace {

// A SettingsRun on the stack of RunSettingsSheet ties the steps together: its address travels
// through the page's lParam into the dialog's user data, WM_INITDIALOG fills the controls from the
// sheet, and PSN_APPLY reads them back. The caller's sheet is written only on that last step, and
// only if something differs, so a cancelled run leaves it as it was.
constexpr int kSettingsPage = 300;
constexpr int kSettingsFile = 1001;
constexpr int kSettingsDetailLabel = 1002;
constexpr int kSettingsDetail = 1003;
constexpr int kSettingsListLabel = 1004;
constexpr int kSettingsLines = 1005;
constexpr int kSettingsChoice = 1006;

// The static initializer registers the template once, on first use, and later calls return the
// stored module. A null module is stored as well, and then nothing is registered.
HINSTANCE SettingsSheetInstance() {
  static const HINSTANCE instance = [] {
    HINSTANCE module = platform::ModuleOf(reinterpret_cast<const void*>(&SettingsSheetInstance));
    if (!module) return module;
    constexpr DWORD kBox = ES_AUTOHSCROLL | ES_READONLY | WS_BORDER | WS_VISIBLE;
    // The line edit and the list box share one rectangle. The edit starts visible and the list box
    // hidden; FillSettingsPage swaps them for a sheet with choose set.
    platform::RegisterDialog(
        module, kSettingsPage,
        {DS_SETFONT | WS_CHILD | WS_CAPTION, 0, 0, 0, 260, 160, u"General", u"Tahoma", 8, u"", {},
         {
             {u"Static", -1, u"File:", SS_LEFT | WS_VISIBLE, 7, 9, 50, 8},
             {u"Edit", kSettingsFile, u"", kBox, 60, 7, 193, 12},
             {u"Static", kSettingsDetailLabel, u"", SS_LEFT | WS_VISIBLE, 7, 25, 50, 8},
             {u"Edit", kSettingsDetail, u"", kBox, 60, 23, 193, 12},
             {u"Static", kSettingsListLabel, u"", SS_LEFT | WS_VISIBLE, 7, 41, 246, 8},
             {u"Edit", kSettingsLines, u"",
              ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_BORDER | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE, 7, 52,
              246, 101},
             {u"ListBox", kSettingsChoice, u"", LBS_NOTIFY | WS_BORDER | WS_VSCROLL | WS_TABSTOP, 7, 52, 246, 101},
         }});
    return module;
  }();
  return instance;
}

// The page's run: the sheet, and whether OK took a change.
struct SettingsRun {
  SettingsSheet* sheet;
  // Set by ApplySettingsPage alone, so OK on an untouched page can be told from OK on an edited
  // one.
  bool changed = false;
};

void FillSettingsPage(HWND page, const SettingsSheet& sheet) {
  SetDlgItemTextW(page, kSettingsFile, sheet.file.c_str());
  SetDlgItemTextW(page, kSettingsDetailLabel, sheet.detailLabel.c_str());
  SetDlgItemTextW(page, kSettingsDetail, sheet.detail.c_str());
  if (sheet.detailLabel.empty()) {
    ShowWindow(GetDlgItem(page, kSettingsDetailLabel), SW_HIDE);
    ShowWindow(GetDlgItem(page, kSettingsDetail), SW_HIDE);
  }
  SetDlgItemTextW(page, kSettingsListLabel, sheet.listLabel.c_str());
  if (!sheet.choose) {
    std::u16string text;
    // An edit control breaks lines at CR LF. The separator goes before an item once there is text,
    // so two items "a" and "b" become "a\r\nb" with no trailing line.
    for (const auto& item : sheet.items) text += (text.empty() ? u"" : u"\r\n") + item;
    SetDlgItemTextW(page, kSettingsLines, text.c_str());
    return;
  }
  ShowWindow(GetDlgItem(page, kSettingsLines), SW_HIDE);
  HWND list = GetDlgItem(page, kSettingsChoice);
  ShowWindow(list, SW_SHOW);
  // The list box has no sorting style, so row numbers match the indexes of sheet.items; chosen
  // depends on that in both directions.
  for (const auto& item : sheet.items) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
  // A chosen of -1 leaves no row selected.
  SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(sheet.chosen), 0);
}

// OK: what the page shows is taken when it differs from what it was given.
void ApplySettingsPage(HWND page, SettingsRun& run) {
  SettingsSheet& sheet = *run.sheet;
  if (sheet.choose) {
    LRESULT row = SendDlgItemMessageW(page, kSettingsChoice, LB_GETCURSEL, 0, 0);
    // No selection, or the row that was given, counts as unchanged.
    if (row == LB_ERR || row == sheet.chosen) return;
    sheet.chosen = static_cast<int>(row);
    run.changed = true;
    return;
  }
  std::vector<std::u16string> edited = qxsys::EditedPaths(GetDlgItem(page, kSettingsLines));
  // The comparison includes the order, so moving a line is a change too.
  if (edited == sheet.items) return;
  sheet.items = std::move(edited);
  run.changed = true;
}

INT_PTR CALLBACK SettingsPageProc(HWND page, UINT message, WPARAM, LPARAM lParam) {
  // Null until WM_INITDIALOG has stored it; messages that arrive earlier fall through to FALSE.
  auto* run = reinterpret_cast<SettingsRun*>(GetWindowLongPtrW(page, DWLP_USER));
  if (message == WM_INITDIALOG) {
    // A property page gets its PROPSHEETPAGEW here, not the caller's value, so the run is one step
    // further, in that structure's lParam.
    auto* sheetPage = reinterpret_cast<PROPSHEETPAGEW*>(lParam);
    run = sheetPage ? reinterpret_cast<SettingsRun*>(sheetPage->lParam) : nullptr;
    SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<LONG_PTR>(run));
    if (run) FillSettingsPage(page, *run->sheet);
    return TRUE;
  }
  if (message == WM_NOTIFY && run && reinterpret_cast<NMHDR*>(lParam)->code == PSN_APPLY) {
    ApplySettingsPage(page, *run);
    // A dialog procedure gives its answer to a notification through DWLP_MSGRESULT and returns
    // TRUE to make it count; PSNRET_NOERROR lets the sheet close.
    SetWindowLongPtrW(page, DWLP_MSGRESULT, PSNRET_NOERROR);
    return TRUE;
  }
  return FALSE;
}

}  // namespace

bool RunSettingsSheet(HWND owner, SettingsSheet& sheet) {
  SettingsRun run{&sheet};
  PROPSHEETPAGEW page{};
  page.dwSize = sizeof(page);
  page.hInstance = SettingsSheetInstance();
  page.pszTemplate = MAKEINTRESOURCEW(kSettingsPage);
  page.pfnDlgProc = SettingsPageProc;
  page.lParam = reinterpret_cast<LPARAM>(&run);
  PROPSHEETHEADERW header{};
  header.dwSize = sizeof(header);
  // PSH_PROPSHEETPAGE makes ppsp be read as page structures instead of handles. PSH_NOAPPLYNOW
  // removes the Apply button, so changes are taken with OK.
  header.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW;
  header.hwndParent = owner;
  header.hInstance = page.hInstance;
  header.pszCaption = sheet.caption.c_str();
  header.nPages = 1;
  header.ppsp = &page;
  return ShrPropertySheet(&header) > 0 && run.changed;
}

}  // namespace qxhost
