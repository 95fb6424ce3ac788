// library_property_page.cpp - the library's "Properties" sheet: its name, when it was created, and its comment,
// which the user may change.
#include <qxshr190.h>
#include <qxsys190.h>
#include <win/property_sheet.h>
#include <win/text.h>

#include <ctime>
#include <string>

#include "entrydialogs/maintenance/library_maintenance.h"
#include "entrydialogs/painter/painter_record.h"
#include "framework/module_instance.h"

namespace {

constexpr UINT kPropertiesCaption = 30148;
constexpr UINT kLibraryPropertiesHelp = 73;
constexpr UINT kCommentFailed = 30250;
// Counts characters without the terminator: the buffer in StoreComment holds 257, and
// GetDlgItemTextW is given 256, which leaves room for 255 and the null.
constexpr int kCommentChars = 255;
constexpr int kDateChars = 260;

// Fills the page from the painter's library. When the library does not open or its info cannot be
// read, only the name is shown and the comment and date are left unset.
void ShowLibrary(HWND page, const PainterRecord& painter) {
  LPCWSTR path = painter.libraryPath ? painter.libraryPath : u"";
  SetDlgItemTextW(page, qxlib::kLibraryPropertyName, text::ToLower(text::View(path)).c_str());
  // The limit holds for what the user types, not for text set by the program: a longer stored
  // comment would show whole, but be cut to 255 characters when stored.
  SendDlgItemMessageW(page, qxlib::kLibraryPropertyComment, EM_LIMITTEXT, kCommentChars, 0);
  HLIBRARY library = ShrLibraryOpen(painter.pool, path, SHR_LIBRARY_READ, 0);
  ShrLibraryInfo info{};
  if (library && ShrLibraryGetInfo(library, &info) == 0) {
    SetDlgItemTextW(page, qxlib::kLibraryPropertyComment, info.comment ? info.comment : u"");
    std::time_t seconds = info.createdTime;
    std::tm local{};
    localtime_r(&seconds, &local);
    // The fields go over as localtime_r gives them, years from 1900 and months from 0: 5 March
    // 2024 is passed as 124, 2, 5.
    ShrTime time{local.tm_year, local.tm_mon, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
    WCHAR created[kDateChars] = {};
    ShrFormatFileTime(&time, painter.dateFormat ? painter.dateFormat : u"", created, kDateChars);
    SetDlgItemTextW(page, qxlib::kLibraryPropertyCreated, created);
  }
  ShrLibraryClose(library);
}

// Writes the comment control's text into the library; an empty one is written too. False, after a
// message, when the library does not open or refuses the change, and then no notice is posted.
bool StoreComment(HWND page, PainterRecord& painter) {
  WCHAR comment[kCommentChars + 2] = {};
  GetDlgItemTextW(page, qxlib::kLibraryPropertyComment, comment, kCommentChars + 1);
  HLIBRARY library = ShrLibraryOpen(painter.pool, painter.libraryPath, SHR_LIBRARY_READWRITE, 0);
  ShrLibraryInfo info{};
  info.comment = comment;
  bool stored = library && ShrLibrarySetInfo(library, &info) == 0;
  ShrLibraryClose(library);
  if (!stored) {
    SysMessageBoxRes(painter.context, page, MAKEINTRESOURCEW(30079), MB_OK | MB_ICONEXCLAMATION,
                     qxlib::ModuleInstance(), kCommentFailed);
    return false;
  }
  // Set before the notice is posted, so that whoever handles it finds the new comment.
  qxlib::SetLibraryNotice(painter, comment, painter.libraryPath);
  qxlib::PostLibraryNotice(painter, qxlib::kLibraryPropertiesNotice);
  return true;
}

}  // namespace

QX_ENTRY_EXPORT LONG PL_LibPropSheet(PainterRecord* painter) {
  if (!painter) return 0;
  PROPSHEETPAGEW page{};
  page.dwSize = sizeof(page);
  page.dwFlags = PSP_HASHELP;
  page.hInstance = qxlib::ModuleInstance();
  page.pszTemplate = MAKEINTRESOURCEW(qxlib::kLibraryPropertyPage);
  page.pfnDlgProc = PL_LibPropBoxProc;
  // Comes back in WM_INITDIALOG as the lParam of the page record, which is how the page procedure
  // gets its painter.
  page.lParam = reinterpret_cast<LPARAM>(painter);
  PROPSHEETHEADERW header{};
  header.dwSize = sizeof(header);
  header.dwFlags = PSH_PROPSHEETPAGE;
  header.hwndParent = painter->owner;
  header.hInstance = qxlib::ModuleInstance();
  header.pszCaption = MAKEINTRESOURCEW(kPropertiesCaption);
  header.nPages = 1;
  header.ppsp = &page;
  // A cancelled sheet (0) and one that could not be shown (negative) both answer 0.
  return ShrPropertySheet(&header) > 0 ? 1 : 0;
}

QX_ENTRY_EXPORT INT_PTR PL_LibPropBoxProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* sheetPage = reinterpret_cast<PROPSHEETPAGEW*>(lParam);
    auto* painter = sheetPage ? reinterpret_cast<PainterRecord*>(sheetPage->lParam) : nullptr;
    // Later messages get the painter from here; until then the context check below skips the
    // notifications.
    ShrDialogAttach(page, painter);
    if (painter) ShowLibrary(page, *painter);
    // Done after the filling, so that the page opens with nothing to apply.
    PropSheet_UnChanged(GetParent(page), page);
    return ShrDialogDefault(page, message);
  }
  auto* painter = static_cast<PainterRecord*>(ShrDialogGetContext(page));
  if (message == WM_NOTIFY && painter && lParam) {
    auto* notice = reinterpret_cast<NMHDR*>(lParam);
    if (notice->code == PSN_HELP) SysShowDialogHelp(painter->context, kLibraryPropertiesHelp);
    if (notice->code == PSN_APPLY) {
      bool stored = StoreComment(page, *painter);
      if (stored) PropSheet_UnChanged(GetParent(page), page);
      // The sheet reads the answer from DWLP_MSGRESULT, which counts only when the procedure
      // returns TRUE. PSNRET_INVALID keeps the sheet open, so a comment that was not stored can be
      // tried again.
      SetWindowLongPtrW(page, DWLP_MSGRESULT, stored ? PSNRET_NOERROR : PSNRET_INVALID);
      return TRUE;
    }
  }
  if (message == WM_COMMAND) ShrPropertyPageDefault(page, message, wParam, lParam);
  return ShrDialogDefault(page, message);
}
