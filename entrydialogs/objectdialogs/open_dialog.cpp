// open_dialog.cpp - the open-object dialog's run and its commands: OK with its checks in order, Cancel,
// Browse, Inherit, Help; and the application library chooser of kind 0.
#include "entrydialogs/objectdialogs/open_dialog.h"

#include <qxdev190.h>
#include <qxshr190.h>
#include <qxsys190.h>
#include <qxvm190.h>
#include <win/commdlg.h>
#include <win/text.h>

#include <string>

#include "entrydialogs/names/name_checks.h"
#include "entrydialogs/itemdialogs/item_dialogs.h"
#include "entrydialogs/objectdialogs/open_dialog_parts.h"
#include "entrydialogs/opening/open_entry.h"
#include "entrydialogs/prototypes/file_dialog_hook.h"
#include "framework/module_instance.h"

namespace {

// Runs the open-object dialog and answers through the caller's result record, which starts as
// cancelled. The dialog procedure binds the context at initialisation and then sends messages to a
// handler shared with the object-in-object chooser, with OnCommand as this dialog's own part. OK
// finds the library, checks name, library and source control in that order, and only then fills
// the result and ends the dialog. Browse leads back into OK by a posted click, while Inherit fills
// the result from a second dialog. The file chooser for an application's library and its hook are
// here too.
constexpr int kNameChars = 256;
constexpr UINT kChooserHelpTopic = 515;
constexpr UINT kInvalidName = 30272;
constexpr UINT kInvalidLibrary = 31209;
constexpr UINT kNoLibrary = 31210;
constexpr UINT kOpenFailed = 31211;
constexpr UINT kApplicationText = 31212;
constexpr UINT kNewerVersion = 31213;
constexpr UINT kCreateApplication = 31214;
constexpr UINT kNotALibrary = 31215;

// True only while the inherit dialog runs on behalf of this one; that dialog can ask through
// InheritFromOpenDialog. It is one flag for the whole module, not one per dialog.
bool g_inheritFromOpenDialog = false;

// The capacity includes the terminator, so 256 yields at most 255 characters. A null window gives
// an empty text.
std::u16string WindowText(HWND window, int capacity) {
  std::u16string text(static_cast<size_t>(capacity), u'\0');
  int length = window ? GetWindowTextW(window, text.data(), capacity) : 0;
  text.resize(static_cast<size_t>(std::max(length, 0)));
  return text;
}

template <typename... Inserts>
int ShowMessage(OpenObjectDialogContext* context, HWND dialog, UINT style, UINT id, Inserts... inserts) {
  // A check may fail before the dialog has appeared; it is shown first so that the message has a
  // visible owner.
  if (!IsWindowVisible(dialog)) ShowWindow(dialog, SW_SHOW);
  std::u16string caption = WindowText(dialog, kNameChars);
  return SysMessageBoxRes(context->record.context, dialog, caption.c_str(), style, qxlib::ModuleInstance(), id,
                          inserts...);
}

void Repaint(IdeContext* ide) { qxlib::RepaintWindow(ide ? ide->frameWindow : nullptr); }

// With selectText the range 0 to -1 selects the edit's whole text, so that typing replaces the
// refused name.
void FocusControl(HWND dialog, int id, bool selectText) {
  HWND control = GetDlgItem(dialog, id);
  SetFocus(control);
  if (selectText) SendMessageW(control, EM_SETSEL, 0, -1);
}

// How the application entry affects the outcome of OK: usable leaves it as open, migrate changes
// it to kOutcomeMigrate, and newer changes it to cancelled after a message.
enum class ApplicationState { kUsable, kMigrate, kNewer };

// Decides by the flag and the return value together. Flag 1 with answer 0 means migrate, flag 0
// with a nonzero answer means newer, and the two other pairings count as usable.
ApplicationState CheckApplicationEntry(OpenObjectDialogContext* context, HWND dialog, const std::u16string& library,
                                       const std::u16string& name) {
  IdeContext* ide = context->record.context;
  std::u16string entry = text::Format(u"%s.%s", name.c_str(), u"apl");
  LONG flag = 0;
  LONG answer = VmGetEntryInfo(ide ? ide->vm : nullptr, library.c_str(), entry.c_str(), &flag);
  if (flag == 1 && answer == 0) return ApplicationState::kMigrate;
  if (flag == 0 && answer != 0) {
    std::u16string application = qxlib::LoadModuleText(kApplicationText, kNameChars);
    std::u16string newer = qxlib::LoadModuleText(kNewerVersion, kNameChars);
    ShowMessage(context, dialog, MB_OK | MB_ICONEXCLAMATION, kOpenFailed, application.c_str(), name.c_str(),
                newer.c_str());
    return ApplicationState::kNewer;
  }
  return ApplicationState::kUsable;
}

// Libraries selected in the list; the first of them when several are and none holds the object.
LPWSTR ChosenOrFirstSelected(OpenObjectDialogContext* context, HWND dialog) {
  if (LPWSTR library = PL_DlgGetChosenLibrary(context, dialog)) return library;
  HWND list = GetDlgItem(dialog, kLibraryList);
  // A single selected library has already been returned above. The comparison also covers a
  // single-selection list, which answers LB_ERR.
  if (SendMessageW(list, LB_GETSELCOUNT, 0, 0) < 2) return nullptr;
  int first = LB_ERR;
  // Room for one index is enough, since only the first selected row is wanted.
  if (SendMessageW(list, LB_GETSELITEMS, 1, reinterpret_cast<LPARAM>(&first)) != 1) return nullptr;
  return ShrHeapStrDup(context->record.heap, qxlib::ListBoxText(list, first).c_str(), 0);
}

// The checks of OK in their order; true when the dialog may end with the name and library.
bool CheckChoice(OpenObjectDialogContext* context, HWND dialog, const std::u16string& name, LPCWSTR library) {
  IdeContext* ide = context->record.context;
  constexpr UINT kWarn = MB_OK | MB_ICONEXCLAMATION;
  // Validation trims its buffer in place, so it gets a copy and the message can show the name as
  // typed.
  std::u16string checked = name;
  if (!PL_ValidateObjectName(ide, checked.data(), 1, 1)) {
    ShowMessage(context, dialog, kWarn, kInvalidName, name.c_str());
    FocusControl(dialog, kEntryNameEdit, true);
    return false;
  }
  // Opening the library is the test that it is usable. A null path and a failed open both end
  // without a handle, and the path tells which message fits.
  HLIBRARY handle = library ? ShrLibraryOpen(context->record.heap, library, SHR_LIBRARY_READ, 0) : nullptr;
  if (!handle) {
    if (library)
      ShowMessage(context, dialog, kWarn, kInvalidLibrary, library);
    else
      ShowMessage(context, dialog, kWarn, kNoLibrary);
    FocusControl(dialog, kLibraryList, false);
    return false;
  }
  WCHAR state = 0;
  // The check needs the open library handle, so it runs before the close.
  LONG allowed = PL_SccCheckBeforeOpen(ide, dialog, handle, library, name.c_str(), context->record.sourceSuffix, 1,
                                       &state);
  // Closed before the answer is looked at, so that refusal and success both release it.
  ShrLibraryClose(handle);
  if (!allowed) {
    FocusControl(dialog, kEntryNameEdit, false);
    return false;
  }
  return true;
}

// Nothing is written to the result until the checks pass; a failed check leaves the dialog open
// with the focus on the control to correct.
void OnOk(OpenObjectDialogContext* context, HWND dialog) {
  EntryDialogRecord& record = context->record;
  auto* result = static_cast<OpenObjectResult*>(record.result);
  LPWSTR library = ChosenOrFirstSelected(context, dialog);
  std::u16string name = WindowText(GetDlgItem(dialog, kEntryNameEdit), kNameChars);
  if (result && CheckChoice(context, dialog, name, library)) {
    result->outcome = kOutcomeOpen;
    result->kind = record.objectType;
    // Only kind 0, the application, can turn the outcome into migrate or cancelled. The name and
    // library are filled in and the dialog ends in those cases too.
    if (record.objectType == 0) {
      ApplicationState state = CheckApplicationEntry(context, dialog, library, name);
      if (state == ApplicationState::kMigrate) result->outcome = kOutcomeMigrate;
      if (state == ApplicationState::kNewer) result->outcome = kOutcomeCancelled;
    }
    qxlib::CopyResultText(result->name, name);
    qxlib::CopyResultText(result->library, library);
    // In query mode the caller only wants the answer, so the IDE's current object library stays as
    // it was.
    if (!qxlib::OpenDialogQueryMode()) DevSetObjectLibrary(record.context, library);
    EndDialog(dialog, 1);
    Repaint(record.context);
  }
  // Runs whether or not the checks passed. EndDialog only marks the dialog for closing, so its
  // controls can still be read here.
  PL_UtilSaveLibrarySelection(&record, dialog);
  // Must come last: the result and DevSetObjectLibrary both read this block.
  ShrHeapFree(record.heap, library);
}

// Ends with 2 where OK ends with 1; the outcome in the result record tells the caller the same.
void OnCancel(OpenObjectDialogContext* context, HWND dialog) {
  if (auto* result = static_cast<OpenObjectResult*>(context->record.result)) result->outcome = kOutcomeCancelled;
  EndDialog(dialog, 2);
  Repaint(context->record.context);
}

// Puts the found object into the controls and lets OK judge it, so a browsed choice passes the
// same checks as a typed one.
void OnBrowse(OpenObjectDialogContext* context, HWND dialog) {
  if (!PL_RunOpenDialog) return;
  OpenObjectResult found{};
  // Preset to cancelled, because a zeroed outcome would read as open.
  found.outcome = kOutcomeCancelled;
  if (!PL_RunOpenDialog(&found, &context->record, dialog) || found.outcome != kOutcomeOpen) return;
  HWND list = GetDlgItem(dialog, kLibraryList);
  LRESULT index =
      SendMessageW(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(found.library));
  if (index != LB_ERR) qxlib::SelectOnlyLibrary(list, index, false);
  // Sent, not posted, so the entry list is refilled for the new selection before the name is
  // written.
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kLibraryList, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
  SetDlgItemTextW(dialog, kEntryNameEdit, found.name);
  // Posted, so OK runs after this handler has returned.
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

void OnInherit(OpenObjectDialogContext* context, HWND dialog) {
  // The zeroed outcome equals kOutcomeOpen, which is harmless here because only kOutcomeInherited
  // is accepted below.
  OpenObjectResult chosen{};
  g_inheritFromOpenDialog = true;
  PL_InheritObjectDlg(&chosen, context->record.context, context->record.objectType, dialog);
  // Cleared before the outcome is examined, so the early return cannot leave the flag set.
  g_inheritFromOpenDialog = false;
  auto* result = static_cast<OpenObjectResult*>(context->record.result);
  if (chosen.outcome != kOutcomeInherited || !result) return;
  result->outcome = kOutcomeInherited;
  // The kind comes from this dialog's record, not from the one the inherit dialog filled.
  result->kind = context->record.objectType;
  qxlib::CopyResultText(result->name, chosen.name);
  qxlib::CopyResultText(result->library, chosen.library);
  // The button's id serves as the dialog's end code, apart from the 1 of OK and the 2 of Cancel.
  EndDialog(dialog, kInheritButton);
  Repaint(context->record.context);
}

// Returns true for the ids it knows, even when the notification code calls for no action; other
// ids are reported as unhandled.
bool OnCommand(OpenObjectDialogContext* context, HWND dialog, int id, int code, HWND control) {
  switch (id) {
    case IDOK: OnOk(context, dialog); return true;
    case IDCANCEL: OnCancel(context, dialog); return true;
    case kBrowseButton: OnBrowse(context, dialog); return true;
    case kInheritButton: OnInherit(context, dialog); return true;
    case kHelpButton:
      SysShowDialogHelp(context->record.context, context->record.helpTopic == 40 ? 358 : 80);
      return true;
    case kEntryList:
      // The last argument is null because this dialog passes no import list; the object-in-object
      // chooser passes its own when it has one.
      PL_UtilEntryListNotify(&context->record, dialog, control, code, context->record.listSuffix, 1, 0, nullptr);
      return true;
    case kLibraryList:
      if (code == LBN_SELCHANGE) qxlib::FillEntryList(context, dialog, context->record.listSuffix, 1);
      return true;
    case kKindList:
      if (code == CBN_SELCHANGE) qxlib::KindChanged(context, dialog);
      return true;
    default: return false;
  }
}

}  // namespace

namespace qxlib {

bool InheritFromOpenDialog() { return g_inheritFromOpenDialog; }

// Cuts at 259 characters and always terminates: a text of 300 loses its last 41. The array
// reference makes the compiler check that the target has the expected size.
void CopyResultText(WCHAR (&target)[kResultTextChars], std::u16string_view text) {
  size_t length = std::min(text.size(), static_cast<size_t>(kResultTextChars - 1));
  text.copy(target, length);
  target[length] = 0;
}

// Invalidating only marks the area; UpdateWindow paints it at once. A null or already destroyed
// window is skipped.
void RepaintWindow(HWND window) {
  if (!window || !IsWindow(window)) return;
  InvalidateRect(window, nullptr, TRUE);
  UpdateWindow(window);
}

// Called on WM_DESTROY. The size is saved first, while the window and its context are intact; the
// drawing resources go last.
void CloseObjectDialog(OpenObjectDialogContext* context, HWND dialog) {
  SaveDialogSize(context, dialog);
  if (context->record.sizeGrip) DestroyWindow(context->record.sizeGrip);
  context->record.sizeGrip = nullptr;
  PL_DlgFreeDrawing(context);
}

// Lets the user pick a library file and sorts the pick into none, an existing library or a new
// one. The out text is written only for the last two.
ApplicationChoice ChooseApplicationLibrary(OpenObjectDialogContext* context, HWND dialog, std::u16string& library) {
  IdeContext* ide = context->record.context;
  std::u16string filter = LoadChooserFilter(30196);
  std::u16string title = LoadModuleText(31216, kNameChars);
  std::u16string extension = LoadModuleText(30150, kNameChars);
  WCHAR file[MAX_PATH] = {};
  // The hook gets this record's address through lCustData. A local is enough, since the chooser is
  // modal and ends before the function does.
  FileDialogHookRecord hook{ide, context->record.heap, kChooserHelpTopic, nullptr};
  OPENFILENAMEW chooser = {};
  chooser.lStructSize = sizeof(chooser);
  chooser.hwndOwner = dialog;
  chooser.hInstance = ModuleInstance();
  chooser.lpstrFilter = filter.c_str();
  chooser.nFilterIndex = 1;
  chooser.lpstrFile = file;
  chooser.nMaxFile = MAX_PATH;
  chooser.lpstrTitle = title.c_str();
  // No flag demands an existing file, so the user may type a new name; the code below then asks
  // whether to create it.
  chooser.Flags = OFN_ENABLEHOOK | OFN_SHOWHELP | OFN_HIDEREADONLY;
  chooser.lpstrDefExt = extension.c_str();
  chooser.lCustData = reinterpret_cast<LPARAM>(&hook);
  chooser.lpfnHook = PL_OpenDlgGetOtherLibProc;
  if (ShrBrowseForFile(&chooser) != 1 || !file[0]) return ApplicationChoice::kNone;

  ShrFileRecord record{};
  if (ShrOpenFile(file, &record, 0x4000) == -1) {
    if (ShowMessage(context, dialog, MB_YESNO | MB_ICONQUESTION, kCreateApplication, file) != IDYES)
      return ApplicationChoice::kNone;
    // Only the path is handed back; the new library itself is not created here.
    library = file;
    return ApplicationChoice::kNewLibrary;
  }
  // Opened only to find out whether the file is a library, and closed again at once.
  HLIBRARY handle = ShrLibraryOpen(context->record.heap, file, SHR_LIBRARY_READ, 0);
  if (!handle) {
    ShowMessage(context, dialog, MB_OK | MB_ICONSTOP, kNotALibrary, file);
    return ApplicationChoice::kNone;
  }
  ShrLibraryClose(handle);
  library = file;
  return ApplicationChoice::kLibrary;
}

}  // namespace qxlib

namespace qxlib {

// Returns the context by value for the caller to keep on its stack during the modal run. Fields
// not set here are zero, and without an IDE context the heap is null.
OpenObjectDialogContext StartObjectDialog(OpenObjectResult* result, IdeContext* context, LONG kind) {
  *result = {};
  // Whatever keeps the dialog from showing leaves the run cancelled, never a choice of an empty name.
  result->outcome = kOutcomeCancelled;
  OpenObjectDialogContext dialog{};
  dialog.record.result = result;
  dialog.record.context = context;
  dialog.record.heap = context ? context->pool : nullptr;
  dialog.record.objectType = kind;
  return dialog;
}

// The part common to both dialogs; they differ in their minimum size and command function. A null
// context is expected, since some messages arrive before initialisation has bound one, so each
// case that needs it tests for it.
bool ObjectDialogMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, SIZE minimum,
                         ObjectDialogCommand command) {
  auto* context = static_cast<OpenObjectDialogContext*>(ShrDialogGetContext(dialog));
  switch (message) {
    // Owner-drawn controls can ask for their item size before WM_INITDIALOG, so this call goes by
    // the window alone and not by the context.
    case WM_MEASUREITEM: MeasureObjectDialogItem(dialog, reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)); return true;
    case WM_GETMINMAXINFO:
      if (auto* info = reinterpret_cast<MINMAXINFO*>(lParam)) {
        info->ptMinTrackSize.x = minimum.cx;
        info->ptMinTrackSize.y = minimum.cy;
      }
      return true;
    case WM_DRAWITEM:
      if (auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam); item && context) {
        // The kind list has its own drawing; items of other owner-drawn controls are drawn as
        // library rows.
        if (item->CtlID == static_cast<UINT>(kKindList))
          DrawKindItem(context, item);
        else
          DrawLibraryItem(context, item);
      }
      return true;
    case WM_SIZE:
      if (context) ResizeOpenDialog(context, dialog);
      return true;
    case WM_COMMAND:
      // Without a context the command is reported as unhandled.
      return context && command(context, dialog, LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
    case WM_DESTROY:
      // The context still lies on the runner's stack at this point, so its resources can be
      // released through it.
      if (context) CloseObjectDialog(context, dialog);
      return true;
    default: return false;
  }
}

}  // namespace qxlib

// With a null result nothing is shown. The outcome is read from the result record; the value
// returned by the dialog run is not used.
extern "C" OpenObjectResult* PL_OpenObjectDlg(OpenObjectResult* result, IdeContext* context, LONG kind, HWND owner) {
  if (!result) return result;
  OpenObjectDialogContext dialog = qxlib::StartObjectDialog(result, context, kind);
  PL_UtilRunDialog(reinterpret_cast<LPARAM>(&dialog), owner, kOpenObjectTemplate, PL_OpenObjectDlgHomerProc);
  return result;
}

extern "C" INT_PTR PL_OpenObjectDlgHomerProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    qxlib::OpenDialogSetUp(dialog, reinterpret_cast<OpenObjectDialogContext*>(lParam), 0);
    // Zero keeps the system from moving the focus to its default control after the set-up.
    return 0;
  }
  bool handled = qxlib::ObjectDialogMessage(dialog, message, wParam, lParam,
                                            {qxlib::kMinimumTrackSize, qxlib::kMinimumTrackSize}, OnCommand);
  // Runs after the shared handler for handled and unhandled messages alike; the return value still
  // reports only what the handler said.
  ShrDialogDefault(dialog, message);
  return handled ? 1 : 0;
}

// Hook of the file chooser: it attaches the record passed through lCustData at initialisation and
// answers the Help button with the chooser's topic.
extern "C" UINT_PTR PL_OpenDlgGetOtherLibProc(HWND hook, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    bool child = false;
    // The dialog is prepared only when attaching succeeded and the hook window is not a child.
    if (AttachFileDialogHook(hook, lParam, kChooserHelpTopic, &child) && !child) ShrDialogPrepare(hook);
  } else if (message == WM_COMMAND && LOWORD(wParam) == kChooserHelpButton) {
    // The record is missing if attaching did not succeed; Help then does nothing.
    if (auto* record = static_cast<FileDialogHookRecord*>(ShrDialogGetContext(hook)))
      SysShowDialogHelp(record->context, kChooserHelpTopic);
  }
  return static_cast<UINT_PTR>(ShrDialogDefault(hook, message));
}
