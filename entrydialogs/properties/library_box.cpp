// library_box.cpp - "Select Destination Library": picks one library of the application for the painter.
#include <qxshr190.h>
#include <qxsys190.h>

#include <string>

#include "entrydialogs/guards/library_guards.h"
#include "entrydialogs/painter/painter_record.h"
#include "entrydialogs/properties/property_pages.h"

namespace {

// Lets the user pick one library from a list and stores it in the painter record that arrives as
// the creation parameter. WM_INITDIALOG binds that record to the window, fills the list and clears
// the old destination; later messages get the record back from the window. A double click on the
// list posts the OK command, so both ways of accepting go through TakeSelection. The box ends with
// 1 once a library is stored and with 2 on Cancel.
constexpr UINT kLibraryBoxHelpPage = 65;

void SetDestination(PainterRecord& painter, LPWSTR library) {
  // The painter takes over library, which must be null or a block of the painter's pool, because
  // the next call frees it there.
  ShrHeapFree(painter.pool, painter.destinationLibrary);
  painter.destinationLibrary = library;
}

// The selected library as the painter's destination; false when nothing is selected.
bool TakeSelection(HWND window, PainterRecord& painter) {
  HWND list = GetDlgItem(window, qxlib::kLibraryBoxList);
  LRESULT selected = SendMessageW(list, LB_GETCURSEL, 0, 0);
  if (selected == LB_ERR) return false;
  LRESULT length = SendMessageW(list, LB_GETTEXTLEN, selected, 0);
  if (length == LB_ERR) return false;
  // LB_GETTEXTLEN leaves out the terminator that LB_GETTEXT writes, hence one character more: a
  // 12-character path needs 13.
  std::u16string library(static_cast<size_t>(length) + 1, u'\0');
  SendMessageW(list, LB_GETTEXT, selected, reinterpret_cast<LPARAM>(library.data()));
  SetDestination(painter, ShrHeapStrDup(painter.pool, library.c_str(), 0));
  return painter.destinationLibrary != nullptr;
}

}  // namespace

QX_ENTRY_EXPORT INT_PTR PL_DlgGetLibBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* painter = reinterpret_cast<PainterRecord*>(lParam);
    ShrDialogAttach(window, painter);
    SysInitDialog(painter ? painter->context : nullptr, window);
    if (painter) {
      PL_UtilFillLibraryList(painter->context, window, qxlib::kLibraryBoxList);
      SendDlgItemMessageW(window, qxlib::kLibraryBoxList, LB_SETCURSEL, 0, 0);
      // Clearing here means that Cancel leaves a null destination, not the one from an earlier
      // run.
      SetDestination(*painter, nullptr);
    }
    return TRUE;
  }
  auto* painter = static_cast<PainterRecord*>(ShrDialogGetContext(window));
  if (message == WM_COMMAND && painter) {
    switch (LOWORD(wParam)) {
      case qxlib::kLibraryBoxList:
        if (HIWORD(wParam) == LBN_DBLCLK) PostMessageW(window, WM_COMMAND, IDOK, 0);
        return TRUE;
      case IDOK:
        // With nothing selected, or when the copy yields null, the box stays open.
        if (TakeSelection(window, *painter)) EndDialog(window, 1);
        return TRUE;
      case IDCANCEL:
        EndDialog(window, 2);
        return TRUE;
      case qxlib::kLibraryBoxHelp:
        SysShowDialogHelp(painter->context, kLibraryBoxHelpPage);
        return TRUE;
      default: break;
    }
  }
  return ShrDialogDefault(window, message);
}
