// object_in_object_dialog.cpp - the chooser of an object for use inside another: the open dialog's set-up,
// lists, drawing and layout without the kind list; OK takes the name as typed, Browse runs the library search.
#include "entrydialogs/objectdialogs/object_in_object_dialog.h"

#include <qxshr190.h>
#include <qxsys190.h>
#include <win/text.h>

#include <string>

#include "entrydialogs/objectdialogs/open_dialog.h"
#include "entrydialogs/objectdialogs/open_dialog_parts.h"

namespace {

// Runs the modal chooser of an object to be placed inside another. The entry point maps the
// caller's kind, fills a context on its own stack and starts the dialog; the dialog procedure
// hands set-up and common messages to the helpers shared with the open dialog and passes commands
// to InObjectCommand. The answer travels through the caller's result record, which starts as
// cancelled. OK and a successful Browse overwrite it and end the dialog.
constexpr int kChosenNameChars = 256;
constexpr UINT kObjectInObjectHelp = 359;

// The embedded record keeps the result as an untyped pointer; StartObjectDialog stored an
// OpenObjectResult there, so the cast holds for this dialog.
OpenObjectResult* InObjectResult(OpenObjectDialogContext* context) {
  return static_cast<OpenObjectResult*>(context->record.result);
}

// Whether the kind takes a name at all: the Gridlet kinds 19 and 20 may end without one.
bool InObjectNeedsName(const OpenObjectDialogContext* context) {
  return context->record.objectType != 19 && context->record.objectType != 20;
}

// Accepts the name without validation and without requiring that a library holds it. Both texts
// are copied into the result before the library's pool copy is freed.
void InObjectOk(OpenObjectDialogContext* context, HWND dialog) {
  OpenObjectResult* result = InObjectResult(context);
  // Keeps at most 255 characters, which also fits the result's name field.
  std::u16string name = EntryControlText(dialog, kEntryNameEdit).substr(0, kChosenNameChars - 1);
  LPWSTR library = PL_DlgGetChosenLibrary(context, dialog);
  result->outcome = kOutcomeOpen;
  qxlib::CopyResultText(result->name, name);
  // No library holds the name: the caller gets the name alone.
  qxlib::CopyResultText(result->library, library ? std::u16string_view(library) : std::u16string_view());
  ShrHeapFree(context->record.heap, library);
  EndDialog(dialog, 1);
}

void InObjectBrowse(OpenObjectDialogContext* context, HWND dialog) {
  // Without a library search to call, the button does nothing.
  if (!PL_RunOpenDialog) return;
  OpenObjectResult found{};
  // Preset so that a search that returns without filling the record is not taken for a choice; the
  // zeroed value would mean open.
  found.outcome = kOutcomeCancelled;
  if (!PL_RunOpenDialog(&found, &context->record, dialog) || found.outcome != kOutcomeOpen) return;
  OpenObjectResult* result = InObjectResult(context);
  result->outcome = kOutcomeOpen;
  qxlib::CopyResultText(result->name, text::View(found.name));
  qxlib::CopyResultText(result->library, text::View(found.library));
  // A found object ends the dialog at once, without passing through OK and its library lookup.
  EndDialog(dialog, 1);
  qxlib::RepaintWindow(GetParent(dialog));
}

// True tells the procedure that the command is dealt with, even if its notification code needed no
// action.
bool InObjectCommand(OpenObjectDialogContext* context, HWND dialog, int id, int code, HWND control) {
  switch (id) {
    case IDOK: InObjectOk(context, dialog); return true;
    case IDCANCEL:
      InObjectResult(context)->outcome = kOutcomeCancelled;
      EndDialog(dialog, 2);
      return true;
    case kBrowseButton: InObjectBrowse(context, dialog); return true;
    case kHelpButton: SysShowDialogHelp(context->record.context, kObjectInObjectHelp); return true;
    case kEntryNameEdit:
      // OK follows the edit: it is disabled while the name is empty. For kinds 19 and 20 its state
      // is left alone here.
      if (code == EN_CHANGE && InObjectNeedsName(context))
        EnableWindow(GetDlgItem(dialog, IDOK), GetWindowTextLengthW(GetDlgItem(dialog, kEntryNameEdit)) > 0);
      return true;
    case kEntryList:
      PL_UtilEntryListNotify(&context->record, dialog, control, code, context->record.listSuffix, 1, 0,
                             context->extra ? context->extra->list : nullptr);
      return true;
    case kLibraryList:
      // The entries listed depend on the selected libraries, so the list is refilled when the
      // selection changes.
      if (code == LBN_SELCHANGE) qxlib::FillEntryList(context, dialog, context->record.listSuffix, 1);
      return true;
    default: return false;
  }
}

}  // namespace

namespace qxlib {

// Kind 30 is mapped under either flag state: 27 when a bit of the mask is set, else 29. Kind 32
// changes only with such a bit and kind 31 only without one; otherwise the kind passes through.
LONG ObjectInObjectKind(LONG kind, DWORD contextFlags) {
  if (contextFlags & kContextFullMask) {
    if (kind == 30) return 27;
    if (kind == 32) return 22;
  } else {
    if (kind == 30) return 29;
    if (kind == 31) return 28;
  }
  return kind;
}

}  // namespace qxlib

extern "C" OpenObjectResult* PL_OpenObjectInObjectDlg(OpenObjectResult* result, IdeContext* context, LONG kind,
                                                      HWND owner, LPCWSTR presetName, LONG callerValue,
                                                      LONG callerData) {
  if (!result) return result;
  // The context lives on this stack frame, which is enough because the modal run ends before the
  // function returns. A null IDE context counts as no flags.
  OpenObjectDialogContext dialog = qxlib::StartObjectDialog(
      result, context, qxlib::ObjectInObjectKind(kind, context ? context->ContextFlags : 0));
  // Only the pointer is kept, so the preset text must outlive the dialog.
  dialog.record.name = presetName;
  dialog.callerValue = callerValue;
  dialog.callerData = callerData;
  PL_UtilRunDialog(reinterpret_cast<LPARAM>(&dialog), owner, kObjectInObjectTemplate, PL_OpenObjectInObjectDlgProc);
  qxlib::RepaintWindow(owner);
  return result;
}

// Initialisation is apart from the shared handler because the context arrives in lParam at that
// moment; later messages fetch it from the window. Returning 0 there keeps the system from setting
// the default focus.
extern "C" INT_PTR PL_OpenObjectInObjectDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    qxlib::OpenDialogSetUp(dialog, reinterpret_cast<OpenObjectDialogContext*>(lParam), 1);
    return 0;
  }
  bool handled = qxlib::ObjectDialogMessage(
      dialog, message, wParam, lParam,
      {qxlib::kObjectInObjectMinimumWidth, qxlib::kObjectInObjectMinimumHeight}, InObjectCommand);
  ShrDialogDefault(dialog, message);
  return handled ? 1 : 0;
}
