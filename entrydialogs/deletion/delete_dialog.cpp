// delete_dialog.cpp - "Delete <kind>": the application library's entries of one kind, deleted one at a time
// while the dialog stays open.
#include <qxdev190.h>
#include <qxshr190.h>
#include <qxsys190/ide_messages.h>

#include <string>

#include "entrydialogs/deletion/delete_entry.h"
#include "entrydialogs/entrylists/entry_lists.h"
#include "entrydialogs/prototypes/prototypes.h"
#include "framework/module_instance.h"

namespace {

constexpr UINT kTextDeleteCaption = 30188;
constexpr int kNameLimit = 32;
// Names chosen in the list may be longer than what can be typed.
constexpr int kNameCapacity = 256;
constexpr int kTextChars = 256;

// Texts and suffixes for one painter kind. The two suffixes are separate because a form differs:
// its source is "srw" but it is listed under "win", while the other kinds use the same suffix for
// both.
struct DeleteKind {
  LONG kind;
  UINT caption;
  UINT listLabel;
  LPCWSTR sourceSuffix;
  LPCWSTR listSuffix;
};
constexpr DeleteKind kKinds[] = {{23, 30178, 30179, u"srw", u"win"},
                                 {25, 30180, 30181, u"srd", u"srd"},
                                 {26, 30182, 30183, u"srq", u"srq"},
                                 {34, 30198, 30199, u"srp", u"srp"},
                                 {35, 30211, 30212, u"srj", u"srj"}};

// Null for a kind that is not in the table; the dialog then keeps its template texts and the
// record's empty suffixes.
const DeleteKind* KindOf(LONG kind) {
  for (const DeleteKind& candidate : kKinds)
    if (candidate.kind == kind) return &candidate;
  return nullptr;
}

// Asked anew for each fill and each deletion instead of being cached. The buffer starts zeroed, so
// a call that writes nothing yields an empty path.
std::u16string ApplicationLibrary(IdeContext* context) {
  WCHAR library[DEV_PATH_CHARS] = {};
  DevGetObjectLibrary(context, library);
  return library;
}

void FillList(HWND dialog, EntryDialogRecord* record) {
  std::u16string library = ApplicationLibrary(record->context);
  PL_UtilFillEntryList(record->context, dialog, library.c_str(), nullptr, record->listSuffix, 0, record->objectType,
                       nullptr, 0);
  // A selection set by code sends no LBN_SELCHANGE, so one is made up here to show the details of
  // the selected entry. It is posted, and so handled only after the current message is finished.
  if (SendDlgItemMessageW(dialog, kEntryList, LB_GETCURSEL, 0, 0) != LB_ERR)
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(kEntryList, LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, kEntryList)));
}

void SetUpDialog(HWND dialog, EntryDialogRecord* record) {
  ShrDialogAttach(dialog, record);
  SysInitDialog(nullptr, dialog);
  SendDlgItemMessageW(dialog, kEntryNameEdit, EM_LIMITTEXT, kNameLimit, 0);
  if (const DeleteKind* kind = KindOf(record->objectType)) {
    // The limit of 6 includes the terminator, so a suffix may have five characters.
    lstrcpynW(record->sourceSuffix, kind->sourceSuffix, 6);
    lstrcpynW(record->listSuffix, kind->listSuffix, 6);
    std::u16string caption = qxlib::LoadModuleText(kTextDeleteCaption, kTextChars) +
                             qxlib::LoadModuleText(kind->caption, kTextChars);
    SetWindowTextW(dialog, caption.c_str());
    SetDlgItemTextW(dialog, qxlib::kDeleteListLabel, qxlib::LoadModuleText(kind->listLabel, kTextChars).c_str());
  }
  HWND comment = GetDlgItem(dialog, kCommentEdit);
  if (comment) {
    // The former procedure is kept in one module-wide variable, so this must run once per dialog.
    // A second pass would store PL_UtilEditSubClass as its own predecessor.
    g_editSubClassPrevious = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(comment, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PL_UtilEditSubClass)));
    // The Tab key skips the comment field, which can still be reached by mouse.
    SetWindowLongPtrW(comment, GWL_STYLE, GetWindowLongPtrW(comment, GWL_STYLE) & ~WS_TABSTOP);
  }
  ShrDialogDefault(dialog, WM_INITDIALOG);
}

// Deletes the entry named in the edit field, with both the question and the error message switched
// on. Any nonzero result, whether an empty name, a No or a failure, leaves the dialog as it was.
void DeleteChosen(HWND dialog, EntryDialogRecord* record) {
  WCHAR name[kNameCapacity] = {};
  GetDlgItemTextW(dialog, kEntryNameEdit, name, kNameCapacity);
  std::u16string library = ApplicationLibrary(record->context);
  if (PL_DeleteObjectEntry(record->context, dialog, library.c_str(), name, 1, 1, record->objectType) != 0) return;
  SetDlgItemTextW(dialog, kCommentEdit, u"");
  HWND comment = GetDlgItem(dialog, kCommentEdit);
  HWND list = GetDlgItem(dialog, kEntryList);
  // Drawing is off while the list is emptied and refilled, which avoids flicker. Turning it on
  // again does not repaint by itself, so both controls are invalidated afterwards.
  SendMessageW(comment, WM_SETREDRAW, FALSE, 0);
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  // The null record asks for a refill only, using the record already attached to the dialog.
  qxlib::PL_DeleteObjectDlgInit(dialog, nullptr);
  SendMessageW(comment, WM_SETREDRAW, TRUE, 0);
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(comment, nullptr, TRUE);
  InvalidateRect(list, nullptr, TRUE);
}

}  // namespace

namespace qxlib {

// With a record, the first call: set up, then fill. Without one, the attached record is looked up
// and only the list is filled, so the comment field is not subclassed twice.
void PL_DeleteObjectDlgInit(HWND dialog, EntryDialogRecord* record) {
  if (record) SetUpDialog(dialog, record);
  else record = static_cast<EntryDialogRecord*>(ShrDialogGetContext(dialog));
  if (record) FillList(dialog, record);
}

}  // namespace qxlib

QX_ENTRY_EXPORT void PL_DeleteObjectDlg(IdeContext* context, LONG kindCode, HWND owner) {
  // The record lives on this stack frame and the dialog keeps a pointer to it, so the dialog must
  // end before this function returns.
  EntryDialogRecord record{};
  record.context = context;
  record.heap = context ? context->pool : nullptr;
  record.objectType = kindCode;
  PL_UtilRunDialog(reinterpret_cast<LPARAM>(&record), owner, qxlib::kDeleteObjectDialog, PL_DeleteObjectDlgBartProc);
}

QX_ENTRY_EXPORT INT_PTR PL_DeleteObjectDlgBartProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    qxlib::PL_DeleteObjectDlgInit(window, reinterpret_cast<EntryDialogRecord*>(lParam));
    return TRUE;
  }
  // Null until WM_INITDIALOG has attached the record; commands that arrive earlier get only the
  // default handling.
  auto* record = static_cast<EntryDialogRecord*>(ShrDialogGetContext(window));
  if (message == WM_COMMAND && record) {
    switch (LOWORD(wParam)) {
      case kEntryList:
        PL_UtilEntryListNotify(record, window, reinterpret_cast<HWND>(lParam), HIWORD(wParam), record->listSuffix, 0,
                               1, nullptr);
        break;
      // Does not end the dialog, so the user can go on to delete another entry.
      case IDOK:
        DeleteChosen(window, record);
        return TRUE;
      case IDCANCEL:
        EndDialog(window, IDCANCEL);
        // The frame is repainted at once, since UpdateWindow does not wait for the next WM_PAINT
        // in the queue.
        if (record->context && record->context->frameWindow) {
          InvalidateRect(record->context->frameWindow, nullptr, TRUE);
          UpdateWindow(record->context->frameWindow);
        }
        return TRUE;
      case qxlib::kDeleteHelpButton:
        SysShowDialogHelp(record->context, qxlib::kDeleteObjectHelpPage);
        break;
      default: break;
    }
  }
  return ShrDialogDefault(window, message);
}
