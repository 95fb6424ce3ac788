// inherit_dialog.cpp - "Inherit From ...": the ancestor of a new menu, user object or window, picked from
// the application's libraries or through the class browser.
#include <qxdev190.h>
#include <qxshr190.h>
#include <qxsys190.h>

#include <algorithm>
#include <string>

#include "entrydialogs/entrylists/entry_lists.h"
#include "entrydialogs/guards/library_guards.h"
#include "entrydialogs/itemdialogs/item_dialogs.h"
#include "entrydialogs/messages/entry_messages.h"
#include "entrydialogs/prototypes/prototypes.h"
#include <win/text.h>
#include "framework/module_instance.h"
#include "objectbrowser/class_browser.h"


namespace {

// Runs the dialog that picks an ancestor object and hands the choice back through the caller's
// OpenObjectResult. PL_InheritObjectDlg presets that result to cancelled and builds an
// InheritDialogContext on its stack; the dialog procedure attaches it at WM_INITDIALOG and works
// on it afterwards. The selected kind row sets the kind and suffixes in the context, and these
// together with the selected library decide what the entry list shows. OK and a successful class
// browse both end in FinishInherit. The browse flag is shared by all runs of the dialog, which use
// it to hide or show their parent window.
constexpr UINT kInheritHelpPage = 67;
constexpr size_t kInheritNameCapacity = 256;

// Whether a class browse runs on top of an inherit dialog.
bool g_classBrowseInProgress = false;

struct InheritKind {
  LONG kind;
  UINT kindText;
  UINT labelText;
};

// Kind 16 is missing on purpose of the lookup: it is the fallback row below, which FindInheritKind
// returns when nothing here matches.
constexpr InheritKind kInheritKinds[] = {
    {7, qxlib::kTextInheritMenu, qxlib::kTextInheritMenus},
    {15, qxlib::kTextInheritUserObject, qxlib::kTextInheritUserObjects},
    {38, qxlib::kTextInheritObject, qxlib::kTextInheritObjectLabel},
};
constexpr InheritKind kInheritWindow = {16, qxlib::kTextInheritWindow, qxlib::kTextInheritWindows};

// The reference points at static data and is valid for any input: 15 gives the user object row,
// while 16 and an unlisted number such as 99 give the window row.
const InheritKind& FindInheritKind(LONG kind) {
  for (const InheritKind& row : kInheritKinds)
    if (row.kind == kind) return row;
  return kInheritWindow;
}

// The rows of the kind list: kind, label, and the source suffix the entry list then shows.
struct InheritKindRow {
  LONG kind;
  const char16_t* label;
  const char16_t* suffix;
};
// The position in this table is also the combo box row and the number stored in the profile as
// InheritSelection, so a new order would change what a stored value means.
constexpr InheritKindRow kInheritRows[] = {{7, u"Menus", u"srm"}, {15, u"User Objects", u"sru"}, {16, u"Windows", u"srw"}};

// Cuts the text to what fits and terminates it; with a capacity of 4, "srm" fits whole. The
// capacity must be at least 1, because capacity - 1 would wrap around at 0.
void CopyInheritText(WCHAR* target, size_t capacity, std::u16string_view text) {
  size_t kept = std::min(text.size(), capacity - 1);
  std::copy_n(text.begin(), kept, target);
  target[kept] = u'\0';
}

std::u16string InheritNameText(HWND dialog, size_t capacity) {
  std::u16string text(capacity, u'\0');
  int length = GetDlgItemTextW(dialog, kEntryNameEdit, text.data(), static_cast<int>(capacity));
  // The call returns the length without the terminator, so this drops the unused rest of the
  // buffer; a failed read returns 0 and leaves an empty string.
  text.resize(static_cast<size_t>(std::max(length, 0)));
  return text;
}

std::u16string SelectedLibrary(HWND dialog) {
  HWND list = GetDlgItem(dialog, kLibraryList);
  LRESULT selected = SendMessageW(list, LB_GETCURSEL, 0, 0);
  // No selection becomes an empty string, which FillInheritEntries takes as "leave the entry list
  // empty".
  return selected == LB_ERR ? std::u16string() : EntryListText(list, selected);
}

void FillInheritEntries(HWND dialog, InheritDialogContext& inherit) {
  SendDlgItemMessageW(dialog, kEntryList, LB_RESETCONTENT, 0, 0);
  std::u16string library = SelectedLibrary(dialog);
  if (!library.empty())
    PL_UtilFillEntryList(inherit.record.context, dialog, library.c_str(), nullptr, inherit.record.listSuffix, 1,
                         inherit.kind, nullptr, 1);
  // A selection set by code raises no LBN_SELCHANGE, so the notification is sent by hand and takes
  // the same path as a click. With no entries, the comment is cleared so that the last entry's
  // text does not linger.
  if (SendDlgItemMessageW(dialog, kEntryList, LB_GETCOUNT, 0, 0) > 0)
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kEntryList, LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, kEntryList)));
  else
    SetDlgItemTextW(dialog, kCommentEdit, u"");
}

// Carries the combo box row over into the context. This replaces the free-choice kind 38 with 7,
// 15 or 16, so code that needs to know about 38 must run before it.
void ApplyKindRow(HWND dialog, InheritDialogContext& inherit, bool remember) {
  HWND combo = GetDlgItem(dialog, qxlib::kInheritKindList);
  LRESULT row = SendMessageW(combo, CB_GETCURSEL, 0, 0);
  // CB_ERR is -1, so a combo box without a selection leaves here with the context unchanged.
  if (row < 0 || row >= static_cast<LRESULT>(std::size(kInheritRows))) return;
  if (remember)
    SysWriteProfileString(inherit.record.context, u"qx", u"InheritSelection",
                          text::Format(u"%d", static_cast<int>(row)).c_str());
  const InheritKindRow& kindRow = kInheritRows[row];
  inherit.kind = kindRow.kind;
  CopyInheritText(inherit.record.sourceSuffix, std::size(inherit.record.sourceSuffix), kindRow.suffix);
  CopyInheritText(inherit.record.listSuffix, std::size(inherit.record.listSuffix), kindRow.suffix);
  // Comes last because it reads the kind and list suffix that were just set.
  FillInheritEntries(dialog, inherit);
}

// The row a run starts on: a fixed kind shows its own objects; the free choice starts where the user left it.
LRESULT InheritStartRow(const InheritDialogContext& inherit) {
  if (inherit.kind != 38) {
    // Kind 15 starts on row 1. An unlisted kind such as 99 resolves to the window row, kind 16,
    // and so starts on row 2.
    for (size_t row = 0; row < std::size(kInheritRows); ++row)
      if (kInheritRows[row].kind == FindInheritKind(inherit.kind).kind) return static_cast<LRESULT>(row);
    return 2;
  }
  int row = SysReadProfileInt(inherit.record.context, u"qx", u"InheritSelection", -1);
  // The default of -1 for a missing value and an outdated number such as 3 both start on row 0.
  return row < 0 || row >= static_cast<int>(std::size(kInheritRows)) ? 0 : row;
}

void FinishInherit(HWND dialog, InheritDialogContext& inherit, std::u16string_view name, std::u16string_view library) {
  OpenObjectResult* result = inherit.result;
  result->outcome = kOpenOutcomeInherit;
  result->kind = inherit.kind;
  CopyInheritText(result->name, std::size(result->name), name);
  CopyInheritText(result->library, std::size(result->library), library);
  // EndDialog just marks the dialog as finished; the window exists until the procedure returns, so
  // the repaint request below still runs.
  EndDialog(dialog, 1);
  if (inherit.record.context && inherit.record.context->frameWindow)
    InvalidateRect(inherit.record.context->frameWindow, nullptr, TRUE);
}

void BrowseClasses(HWND dialog, InheritDialogContext& inherit) {
  // The old value is put back rather than false, so that a browse started inside another one does
  // not clear the flag for the outer one.
  bool wasBrowsing = g_classBrowseInProgress;
  g_classBrowseInProgress = true;
  ClassBrowserResult answer = {};
  PL_BrowseClassDialog(&answer, inherit.record.context, inherit.kind, dialog);
  g_classBrowseInProgress = wasBrowsing;
  // Any other end code leaves this dialog open for another choice. The kind reported is the one in
  // the context, not one from the browser.
  if (answer.endCode == 0) FinishInherit(dialog, inherit, text::View(answer.name), text::View(answer.library));
}

INT_PTR InitInheritDialog(HWND dialog, InheritDialogContext* inherit) {
  // Attached before anything is filled: FillInheritEntries sends WM_COMMAND to this dialog during
  // initialization, and the procedure must find the context by then.
  ShrDialogAttach(dialog, inherit);
  IdeContext* context = inherit ? inherit->record.context : nullptr;
  SysInitDialog(context, dialog);
  if (!inherit) return TRUE;
  PL_InheritDlgInit(inherit, dialog);
  return TRUE;
}

}  // namespace

// The order matters: the caption needs the kind as the caller gave it, and the library list must
// have a selection before ApplyKindRow fills the entries from it.
QX_ITEM_EXPORT void PL_InheritDlgInit(InheritDialogContext* inherit, HWND dialog) {
  IdeContext* context = inherit->record.context;
  const InheritKind& row = FindInheritKind(inherit->kind);
  std::u16string caption = qxlib::LoadModuleText(qxlib::kTextInheritFrom, 64) + qxlib::LoadModuleText(row.kindText, 64);
  SetWindowTextW(dialog, caption.c_str());
  SetDlgItemTextW(dialog, qxlib::kInheritPrompt, qxlib::LoadModuleText(row.labelText, 64).c_str());
  // 255 characters and the terminator fill kInheritNameCapacity exactly.
  SendDlgItemMessageW(dialog, kEntryNameEdit, EM_LIMITTEXT, 255, 0);

  PL_UtilFillLibraryList(context, dialog, kLibraryList);
  PL_UtilRestoreLibrarySelection(&inherit->record, dialog);
  HWND libraries = GetDlgItem(dialog, kLibraryList);
  // Falls back to the first library when no earlier selection could be restored; in an empty list
  // this fails and the entry list stays empty too.
  if (SendMessageW(libraries, LB_GETCURSEL, 0, 0) == LB_ERR) SendMessageW(libraries, LB_SETCURSEL, 0, 0);

  HWND comment = GetDlgItem(dialog, kCommentEdit);
  g_editSubClassPrevious = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(comment, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PL_UtilEditSubClass)));
  // Without this style the Tab key passes over the comment box.
  SetWindowLongPtrW(comment, GWL_STYLE, GetWindowLongPtrW(comment, GWL_STYLE) & ~static_cast<LONG_PTR>(WS_TABSTOP));

  HWND combo = GetDlgItem(dialog, qxlib::kInheritKindList);
  // ApplyKindRow reads the selected row as an index into this table, not the item data, so rows
  // must appear in table order. The labels are alphabetical, so a sorting combo box would keep
  // them in place.
  for (const InheritKindRow& kindRow : kInheritRows) {
    LRESULT added = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kindRow.label));
    SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(added), kindRow.kind);
  }
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(InheritStartRow(*inherit)), 0);
  // A fixed kind locks the list. The test has to come before ApplyKindRow, which overwrites 38.
  EnableWindow(combo, inherit->kind == 38);
  // CB_SETCURSEL raises no CBN_SELCHANGE, so the start row is applied here; false keeps it from
  // being stored as the user's choice.
  ApplyKindRow(dialog, *inherit, false);
}

QX_ITEM_EXPORT INT_PTR PL_InheritDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) return InitInheritDialog(dialog, reinterpret_cast<InheritDialogContext*>(lParam));
  auto* inherit = static_cast<InheritDialogContext*>(ShrDialogGetContext(dialog));
  // Messages that arrive before WM_INITDIALOG, such as WM_SETFONT, have no context yet.
  if (!inherit) return ShrDialogDefault(dialog, message);
  IdeContext* context = inherit->record.context;
  // During a browse, the parent of the dialog being activated is hidden; the IDCANCEL branch shows
  // it again. The message itself still gets the default handling.
  if (message == WM_ACTIVATE && g_classBrowseInProgress) {
    HWND parent = GetParent(dialog);
    if (parent && IsWindowVisible(parent)) ShowWindow(parent, SW_HIDE);
    if (context && context->frameWindow) InvalidateRect(context->frameWindow, nullptr, TRUE);
  }
  if (message != WM_COMMAND) return ShrDialogDefault(dialog, message);
  WORD code = HIWORD(wParam);
  switch (LOWORD(wParam)) {
    case IDOK: {
      // The name goes out as it stands in the edit field, without being looked up in the entry
      // list here.
      std::u16string name = InheritNameText(dialog, kInheritNameCapacity);
      std::u16string library = SelectedLibrary(dialog);
      PL_UtilSaveLibrarySelection(&inherit->record, dialog);
      FinishInherit(dialog, *inherit, name, library);
      return TRUE;
    }
    case IDCANCEL:
      inherit->result->outcome = kOpenOutcomeCancelled;
      EndDialog(dialog, 2);
      if (g_classBrowseInProgress && GetParent(dialog)) {
        ShowWindow(GetParent(dialog), SW_SHOW);
        InvalidateRect(GetParent(dialog), nullptr, TRUE);
      }
      return TRUE;
    case qxlib::kInheritBrowse:
      BrowseClasses(dialog, *inherit);
      return TRUE;
    case qxlib::kItemHelp:
      SysShowDialogHelp(context, kInheritHelpPage);
      return TRUE;
    case kEntryList:
      PL_UtilEntryListNotify(&inherit->record, dialog, reinterpret_cast<HWND>(lParam), code,
                             inherit->record.listSuffix, 1, 0, nullptr);
      return TRUE;
    case kEntryNameEdit:
      if (code == EN_CHANGE)
        EnableWindow(GetDlgItem(dialog, IDOK), GetWindowTextLengthW(GetDlgItem(dialog, kEntryNameEdit)) > 0);
      return TRUE;
    case kLibraryList:
      // The kind stays as it is; the same suffix is listed from the newly selected library.
      if (code == LBN_SELCHANGE) FillInheritEntries(dialog, *inherit);
      return TRUE;
    case qxlib::kInheritKindList:
      if (code == CBN_SELCHANGE) ApplyKindRow(dialog, *inherit, true);
      return TRUE;
    default: break;
  }
  return ShrDialogDefault(dialog, message);
}

QX_ITEM_EXPORT void PL_InheritObjectDlg(OpenObjectResult* result, IdeContext* context, LONG kind, HWND owner) {
  if (!result) return;
  *result = OpenObjectResult{};
  // Anything but a choice is a cancel, also a dialog that never showed.
  result->outcome = kOpenOutcomeCancelled;
  if (!context) return;
  // The window holds a pointer to this local, so the dialog must have ended before the function
  // returns.
  InheritDialogContext inherit = {};
  inherit.record.context = context;
  inherit.record.heap = context->pool;
  inherit.record.result = result;
  inherit.result = result;
  inherit.kind = kind;
  PL_UtilRunDialog(reinterpret_cast<LPARAM>(&inherit), owner, qxlib::kInheritDialog, PL_InheritDlgProc);
}
