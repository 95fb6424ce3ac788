// signature_properties.cpp - the prototype and signature of a function in a sheet that only shows them.
#include "librarypainter/signature_properties.h"

#include <qxshr190.h>
#include <win/property_sheet.h>

#include "framework/module_instance.h"

namespace qxlib {
namespace {

// Shows two texts, one above the other, on a one-page property sheet that can only be closed. The
// public functions pick a page template and the two strings, and ShowTwoTextSheet packs them into
// a record whose address travels in the page's lParam to SignaturePageProc, which fills the boxes
// when the page is created. The same two box ids serve each template, so a new page must carry
// both.
constexpr UINT kSignatureCaption = 30148;

// The two texts of a page, upper box first.
struct SignatureRecord {
  LPCWSTR prototype;
  LPCWSTR signature;
};

INT_PTR CALLBACK SignaturePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // For a property sheet page, WM_INITDIALOG brings the PROPSHEETPAGEW itself; the record is one
    // step further, in that structure's own lParam.
    auto* sheetPage = reinterpret_cast<PROPSHEETPAGEW*>(lParam);
    auto* record = sheetPage ? reinterpret_cast<SignatureRecord*>(sheetPage->lParam) : nullptr;
    ShrDialogAttach(page, record);
    if (record) {
      SetDlgItemTextW(page, kSignaturePrototypeBox, record->prototype ? record->prototype : u"");
      SetDlgItemTextW(page, kSignatureTextBox, record->signature ? record->signature : u"");
    }
    // Nothing here can change: the sheet closes and never applies.
    HWND sheet = GetParent(page);
    SetDlgItemTextW(sheet, IDCANCEL, u"Close");
    ShowWindow(GetDlgItem(sheet, IDOK), SW_HIDE);
    return TRUE;
  }
  if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    EndDialog(page, LOWORD(wParam) == IDOK ? 1 : 2);
    return TRUE;
  }
  return FALSE;
}

// Runs the one-page sheet of two read-only texts.
void ShowTwoTextSheet(HWND owner, UINT pageTemplate, LPCWSTR upper, LPCWSTR lower) {
  // The record sits on this stack frame and copies no text, so this frame and the caller's strings
  // must both outlast the sheet.
  SignatureRecord record{upper, lower};
  PROPSHEETPAGEW page{};
  page.dwSize = sizeof(page);
  page.hInstance = ModuleInstance();
  page.pszTemplate = MAKEINTRESOURCEW(pageTemplate);
  page.pfnDlgProc = SignaturePageProc;
  page.lParam = reinterpret_cast<LPARAM>(&record);
  PROPSHEETHEADERW header{};
  header.dwSize = sizeof(header);
  header.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW;
  header.hwndParent = owner;
  header.hInstance = ModuleInstance();
  header.pszCaption = MAKEINTRESOURCEW(kSignatureCaption);
  header.nPages = 1;
  header.ppsp = &page;
  ShrPropertySheet(&header);
}

}  // namespace

void ShowSignatureProperties(IdeContext*, HWND owner, LPCWSTR prototype, LPCWSTR signature) {
  ShowTwoTextSheet(owner, kSignaturePage, prototype, signature);
}

void ShowDotNetItemProperties(HWND owner, const DotNetItemRecord* item) {
  if (!item) return;
  // Null texts need no test here, since the page procedure shows them as empty. Detail 5, for
  // example, puts object above paste, while detail 9 falls to the default and shows label above an
  // empty box.
  switch (item->detail) {
    case 0:
      ShowTwoTextSheet(owner, kDotNetFilePage, item->label, item->path);
      break;
    case 1:
      ShowTwoTextSheet(owner, kDotNetTypePage, item->label, item->object);
      break;
    case 2:
    case 3:
      ShowTwoTextSheet(owner, kDotNetMemberPage, item->label, item->object);
      break;
    case 4:
    case 5:
    case 6:
      ShowTwoTextSheet(owner, kDotNetNamePage, item->object, item->paste);
      break;
    default:
      ShowTwoTextSheet(owner, kDotNetNamePage, item->label, nullptr);
      break;
  }
}

}  // namespace qxlib
