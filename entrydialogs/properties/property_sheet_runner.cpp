// property_sheet_runner.cpp - the one-page "Properties" sheet every property dialog runs, and the handling its
// pages share.
#include <qxshr190.h>
#include <qxsys190.h>
#include <win/property_sheet.h>

#include "entrydialogs/properties/property_pages.h"
#include "framework/module_instance.h"

namespace qxlib {
namespace {

// Builds a property sheet with a single page and handles the messages of that page, leaving what
// differs between pages to the functions in PropertyPageHandlers. The record's address travels in
// the page's lParam, is bound to the page window at WM_INITDIALOG and is looked up again for later
// notices and paints. Messages that are not answered here end in ShrDialogDefault.
constexpr UINT kPropertiesCaptionId = 30148;

}  // namespace

INT_PTR RunPropertySheet(PropertyPageRecord& record, HWND owner, UINT pageTemplate, DLGPROC pageProcedure) {
  PROPSHEETPAGEW page{};
  page.dwSize = sizeof(page);
  page.dwFlags = PSP_HASHELP;
  page.hInstance = ModuleInstance();
  page.pszTemplate = MAKEINTRESOURCEW(pageTemplate);
  page.pfnDlgProc = pageProcedure;
  // Only the address is passed on, so the record must stay alive as long as the page can receive
  // messages.
  page.lParam = reinterpret_cast<LPARAM>(&record);

  PROPSHEETHEADERW header{};
  header.dwSize = sizeof(header);
  // This flag makes ppsp point to page structures instead of page handles; the array here is the
  // one local page.
  header.dwFlags = PSH_PROPSHEETPAGE;
  header.hwndParent = owner;
  header.hInstance = ModuleInstance();
  header.pszCaption = MAKEINTRESOURCEW(kPropertiesCaptionId);
  header.nPages = 1;
  header.nStartPage = 0;
  header.ppsp = &page;
  return ShrPropertySheet(&header);
}

INT_PTR HandlePropertyPage(const PropertyPageHandlers& handlers, HWND page, UINT message, WPARAM wParam,
                           LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      // A property page gets its PROPSHEETPAGEW as the lParam of WM_INITDIALOG; the record sits
      // one level deeper, in that structure's own lParam.
      auto* sheetPage = reinterpret_cast<PROPSHEETPAGEW*>(lParam);
      auto* record = sheetPage ? reinterpret_cast<PropertyPageRecord*>(sheetPage->lParam) : nullptr;
      ShrDialogAttach(page, record);
      if (record) handlers.show(page, *record);
      // Filling controls in show can raise change notices, so the changed mark is cleared after
      // it.
      PropSheet_UnChanged(GetParent(page), page);
      return TRUE;
    }
    case WM_NOTIFY: {
      auto* record = static_cast<PropertyPageRecord*>(ShrDialogGetContext(page));
      auto* notice = reinterpret_cast<NMHDR*>(lParam);
      if (!record || !notice) break;
      if (notice->code == PSN_APPLY) {
        bool applied = handlers.apply(page, *record);
        if (applied) PropSheet_UnChanged(GetParent(page), page);
        // The TRUE returned below only says that the notice was handled; the sheet reads the real
        // answer from DWLP_MSGRESULT.
        SetWindowLongPtrW(page, DWLP_MSGRESULT, applied ? PSNRET_NOERROR : PSNRET_INVALID_NOCHANGEPAGE);
        return TRUE;
      }
      if (notice->code == PSN_HELP) {
        SysShowDialogHelp(record->context, handlers.helpPage);
        return TRUE;
      }
      break;
    }
    case WM_PAINT: {
      auto* record = static_cast<PropertyPageRecord*>(ShrDialogGetContext(page));
      if (!record || !handlers.paint) break;
      // TRUE keeps the default painting from running, so the paint handler must validate the
      // window itself, for instance with BeginPaint and EndPaint, or WM_PAINT keeps coming.
      handlers.paint(page, *record);
      return TRUE;
    }
    case WM_COMMAND:
      if (ShrPropertyPageDefault(page, message, wParam, lParam)) return TRUE;
      break;
    default: break;
  }
  return ShrDialogDefault(page, message);
}

}  // namespace qxlib
