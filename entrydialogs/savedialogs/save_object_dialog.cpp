// save_object_dialog.cpp - "Save <type>": the name, comment and library an object is saved under, checked
// before the painter writes; the silent mode's checks; the notice that tells the IDE what was saved.
#include <qxdev190.h>
#include <qxshr190.h>
#include <qxsys190.h>
#include <qxvm190.h>
#include <win/commdlg.h>
#include <win/text.h>

#include <iterator>
#include <string>

#include "entrydialogs/entrylists/entry_lists.h"
#include "entrydialogs/guards/library_guards.h"
#include "entrydialogs/names/name_checks.h"
#include "entrydialogs/objectdialogs/open_dialog.h"
#include "entrydialogs/objectdialogs/open_dialog_parts.h"
#include "entrydialogs/prototypes/file_dialog_hook.h"
#include "entrydialogs/savedialogs/save_dialog_parts.h"
#include "entrydialogs/sccchecks/entry_scc_checks.h"
#include "framework/module_instance.h"

namespace {

// Settles the name, comment and library for saving an object, in a dialog or silently, and tells
// the IDE about the outcome. PL_SaveObjectDlg starts with the result marked as cancelled; OnSaveOk
// or CheckSilently fills it and clears the mark, and only then does SendSavedNotice run. In the
// dialog, InitSaveDialog attaches the run and fills the lists, and later messages go through
// ObjectDialogMessage, which is given OnSaveCommand for the commands. g_savedEntryNotice outlives
// the runs and is overwritten by each accepted one.
constexpr UINT kTextLibraryLabel = 30499;
constexpr UINT kTextNotInList = 30308;
constexpr UINT kTextNewApplicationTitle = 30200;
constexpr UINT kTextLibraryFilter = 30196;
constexpr UINT kTextLibraryExtension = 30150;
constexpr UINT kSaveHelpTopic = 85;
constexpr UINT kIdeSavedMessage = 0x409;
constexpr WPARAM kIdeSavedParameter = 2;
constexpr DWORD kReducedModes = 0x0E;
// Holds bits 0x02 and 0x04 of the 0x0E above. With only 0x08 set, the library label still changes,
// but a type 23 object is not refused for having no library.
constexpr DWORD kFormRefusalModes = 0x06;
constexpr LONG kApplicationType = 0;
constexpr LONG kProxyType = 36;
constexpr LONG kFormType = 23;
constexpr std::u16string_view kStyleLibraries[] = {u"dxstyletradition190.qxl", u"dxstylecontemp190.qxl"};
// Object types whose name must not be taken by an object of the library list already.
constexpr LONG kUniqueNameTypes[] = {0, 2, 7, 9, 15, 16, 23, 36};

// Static because the context keeps its address after the call has returned; the next accepted save
// overwrites it.
SavedEntryNotice g_savedEntryNotice;

// "c:\app\main.qxl" gives "main.qxl"; a path without a separator is returned whole.
std::u16string FileNameOf(std::u16string_view path) {
  size_t slash = path.find_last_of(u"\\/");
  return std::u16string(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
}

bool HasLibraryExtension(std::u16string_view path) {
  // The dot is searched in the file name only, so a folder such as "c:\old.qxl\main" does not
  // count as a library.
  std::u16string name = FileNameOf(path);
  size_t dot = name.rfind(u'.');
  return dot != std::u16string::npos && text::EqualNoCase(std::u16string_view(name).substr(dot), u".qxl");
}

// In the reduced modes the style libraries and the application library are not places to save into.
bool HiddenInReducedModes(std::u16string_view path, std::u16string_view applicationLibrary) {
  std::u16string name = FileNameOf(path);
  for (std::u16string_view style : kStyleLibraries)
    if (std::u16string_view(name).starts_with(style)) return true;
  // The empty test is needed because every path starts with an empty text, and then the whole list
  // would be hidden.
  return !applicationLibrary.empty() && path.starts_with(applicationLibrary);
}

int TextWidth(HDC dc, std::u16string_view text) {
  SIZE size{};
  GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
  return size.cx;
}

// The new application's library, chosen in the file dialog: lower-cased, or empty when cancelled.
std::u16string ChooseNewApplicationLibrary(EntryDialogRecord& record, HWND dialog) {
  WCHAR file[MAX_PATH] = {};
  WCHAR fileTitle[121] = {};
  // The hook procedure gets this record by address, so it has to live until RunFileChooser
  // returns.
  FileDialogHookRecord hook{record.context, record.heap, kSaveHelpTopic, nullptr};
  bool chosen = RunFileChooser({dialog, kTextLibraryFilter, kTextNewApplicationTitle, kTextLibraryExtension, file,
                                MAX_PATH, fileTitle, 121, u"", 0, PL_SaveDlgGetOtherLibProc, &hook});
  qxlib::RepaintWindow(dialog);
  if (!chosen || !file[0]) return {};
  std::u16string path = file;
  CharLowerBuffW(path.data(), static_cast<DWORD>(path.size()));
  // Leaves 259 characters, so that the path and its terminator fit the library field of the
  // result.
  if (path.size() > kSaveTextChars - 1) path.resize(kSaveTextChars - 1);
  return path;
}

// Puts the comment of the existing object into the comment edit.
void ShowExistingComment(const EntryDialogRecord& record, HWND dialog) {
  // The caller makes sure that library and name are not null. If the library does not open or has
  // no such entry, the comment edit is left alone.
  HLIBRARY library = ShrLibraryOpen(record.heap, record.library, SHR_LIBRARY_READ, 0);
  if (!library) return;
  // The entry is looked up under the source suffix, for example w_main.srw, while the replace
  // question later uses the list suffix.
  std::u16string entry = std::u16string(record.name) + u'.' + record.sourceSuffix;
  ShrEntryInfo info{};
  if (ShrEntryGetInfo(library, entry.c_str(), &info) == 0) SetDlgItemTextW(dialog, kCommentEdit, info.comment);
  ShrLibraryClose(library);
}

// Fills the library list and the object list of the starting library.
void FillLibraries(EntryDialogRecord& record, HWND dialog, const std::u16string& application) {
  HWND list = GetDlgItem(dialog, kLibraryList);
  // A template without a library list gets no object list from here either.
  if (!list) return;
  IdeContext* context = record.context;
  HDC dc = GetDC(dialog);
  HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageW(dialog, WM_GETFONT, 0, 0));
  HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
  int widest = 0;
  std::u16string start;
  // A new application has one possible target, the file just chosen, so that path is the only row
  // and the session's libraries are not read.
  if (record.objectType == kApplicationType) {
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(application.c_str()));
    SendMessageW(list, LB_SETCURSEL, 0, 0);
    widest = TextWidth(dc, application) + 4;
    start = application;
  } else {
    if (record.library) {
      // The library passed by the caller decides the first selection; without one the object's own
      // library does.
      start = std::u16string(text::View(record.library)).substr(0, kSaveTextChars - 1);
    } else {
      WCHAR own[MAX_PATH] = {};
      DevGetObjectLibrary(context, own);
      start = own;
    }
    WCHAR applicationLibrary[MAX_PATH] = {};
    // Here reduced means that no bit of kContextFullMask is set, which is a different test from
    // the kReducedModes one in InitSaveDialog.
    bool reduced = !(context->ContextFlags & kContextFullMask);
    if (reduced) DevGetApplicationLibrary(context, applicationLibrary);
    // The list is left in the record and not freed here, unlike the separate one
    // IsSameObjectListed fetches for itself.
    record.libraryList = VmGetLibraryList(context->vm, &record.libraryCount);
    for (LONG i = 0; record.libraryList && i < record.libraryCount; ++i) {
      std::u16string_view path = text::View(record.libraryList[i]);
      if (reduced && HiddenInReducedModes(path, text::View(applicationLibrary))) continue;
      if (!HasLibraryExtension(path)) continue;
      std::u16string entry(path);
      // The search starts at the top because of the -1 and ignores case, so a path that differs
      // from an earlier row only in case is not added again.
      if (SendMessageW(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(entry.c_str())) !=
          LB_ERR)
        continue;
      SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
      widest = std::max(widest, TextWidth(dc, entry) + 4);
    }
    LRESULT found = LB_ERR;
    if (!start.empty() && PL_UtilIsLibraryInList(context, start.c_str()))
      found = SendMessageW(list, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(start.c_str()));
    // The starting library is not in the session's list or has no row, perhaps because it was
    // filtered out above. The first row takes its place, and start follows it so that the objects
    // shown belong to the selected library.
    if (found == LB_ERR) {
      found = 0;
      start = qxlib::ListBoxText(list, 0);
    }
    SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(found), 0);
  }
  if (oldFont) SelectObject(dc, oldFont);
  ReleaseDC(dialog, dc);
  RECT client{};
  GetClientRect(list, &client);
  // The extent is set only when a path is wider than the list; otherwise the horizontal scroll bar
  // is hidden.
  if (widest > client.right - client.left)
    SendMessageW(list, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(widest), 0);
  else
    ShowScrollBar(list, SB_HORZ, FALSE);
  // With no rows there is no library whose objects could be listed.
  if (SendMessageW(list, LB_GETCOUNT, 0, 0) > 0)
    PL_UtilFillEntryList(context, dialog, start.c_str(), nullptr, record.listSuffix, 0, record.objectType, nullptr, 1);
}

void InitSaveDialog(HWND dialog, OpenObjectDialogContext* run) {
  EntryDialogRecord& record = run->record;
  // Has to come first: the file chooser below runs its own message loop, and commands handled
  // meanwhile need the run.
  ShrDialogAttach(dialog, run);
  SysInitDialog(nullptr, dialog);
  IdeContext* context = record.context;
  if (context->ContextFlags & kReducedModes)
    SetDlgItemTextW(dialog, kLibraryLabel, qxlib::LoadModuleText(kTextLibraryLabel, kSaveTextChars).c_str());
  SendDlgItemMessageW(dialog, kEntryNameEdit, EM_LIMITTEXT, 255, 0);
  SendDlgItemMessageW(dialog, kCommentEdit, EM_LIMITTEXT, 255, 0);
  // Client area and list split are taken at the template's size, before RestoreDialogSize may
  // change it.
  GetClientRect(dialog, &record.client);
  qxlib::MeasureListSplit(record, dialog);
  qxlib::RestoreDialogSize(record, dialog);

  qxlib::SaveObjectKind kind = qxlib::SaveKindOf(record.objectType);
  lstrcpynW(record.sourceSuffix, kind.sourceSuffix, 6);
  lstrcpynW(record.listSuffix, kind.listSuffix, 6);
  // Type 36 runs on its own template and skips the library list.
  bool listLibraries = record.objectType != kProxyType;
  std::u16string application;
  if (record.objectType == kApplicationType) {
    // For a new application the library file is chosen first, while the dialog is still being set
    // up; the path then becomes the only row of the list.
    application = ChooseNewApplicationLibrary(record, dialog);
    if (application.empty()) {
      // Posted and not sent, so the rest of the setup finishes first. The command then takes the
      // normal Cancel path in OnSaveCommand.
      PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
      listLibraries = false;
    }
  }
  SetWindowTextW(dialog, qxlib::SaveCaptionOf(kind).c_str());
  SetDlgItemTextW(dialog, kObjectPrompt, qxlib::LoadModuleText(kind.listLabel, 121).c_str());
  if (record.objectType == kProxyType) qxlib::PresetSaveName(dialog, record.name);
  // Both are needed, because the existing entry is found by its name inside that library.
  if (record.library && record.name) ShowExistingComment(record, dialog);
  if (listLibraries) FillLibraries(record, dialog, application);
  // Comes after the lists are filled, so the edit ends up with the caller's name selected whatever
  // the filling did to it.
  if (record.objectType != kProxyType) qxlib::PresetSaveName(dialog, record.name);
}

// Whether a library of the session's list holds the object's own source: saving it again replaces it, which
// the replace question decides, so its name does not clash with itself.
bool IsSameObjectListed(const EntryDialogRecord& record, const std::u16string& name) {
  std::u16string entry = name + u'.' + record.sourceSuffix;
  LONG count = 0;
  LPWSTR* libraries = VmGetLibraryList(record.context->vm, &count);
  bool found = false;
  // Stops at the first library that holds the entry. One that cannot be opened is skipped, and
  // each opened one is closed before the next.
  for (LONG i = 0; libraries && i < count && !found; ++i) {
    if (HLIBRARY library = ShrLibraryOpen(record.heap, libraries[i], SHR_LIBRARY_READ, 0)) {
      found = ShrEntryFind(library, entry.c_str()) == 0;
      ShrLibraryClose(library);
    }
  }
  VmFree(record.context->vm, libraries);
  return found;
}

// Whether the name may be taken; trims the text in place.
bool IsValidSaveName(const EntryDialogRecord& record, std::u16string& name) {
  if (!PL_ValidateObjectName(record.context, name.data(), 0, 0)) return false;
  // The validator works in the buffer, so the string's length has to be brought back in line with
  // its terminator.
  name.resize(text::Length(name.c_str()));
  bool unique = std::find(std::begin(kUniqueNameTypes), std::end(kUniqueNameTypes), record.objectType) !=
                std::end(kUniqueNameTypes);
  // A type outside the list, such as 1, passes without a lookup. For a listed type a name already
  // in use passes only when IsSameObjectListed finds an entry with this name and the type's source
  // suffix.
  return !unique || VmIsEntryInList(record.context->vm, name.c_str()) == 0 || IsSameObjectListed(record, name);
}

// The OK steps: true when the dialog ended with the result filled.
void OnSaveOk(OpenObjectDialogContext* run, HWND dialog) {
  EntryDialogRecord& record = run->record;
  IdeContext* context = record.context;
  auto* result = static_cast<SaveObjectResult*>(record.result);
  // Null when the template has no library list or none was chosen. The text belongs to this method
  // and is freed in its last line, so no branch may return early.
  LPWSTR library = GetDlgItem(dialog, kLibraryList) ? PL_DlgGetChosenLibrary(run, dialog) : nullptr;
  std::u16string name = qxlib::DialogText(dialog, kEntryNameEdit, 256);
  bool valid = IsValidSaveName(record, name);
  bool accept = false;
  // A bad name is refused before the library is opened, so the user gets one message at a time.
  if (!valid && library) {
    qxlib::SaveMessage(context, dialog, kTextInvalidName, name.c_str());
    qxlib::SelectSaveName(dialog, 260);
  } else if (!library) {
    // Without a library an invalid name is refused too, as with one; a Form in the reduced modes is refused
    // for the library whatever its name.
    if (record.objectType == kFormType && (context->ContextFlags & kFormRefusalModes)) {
      qxlib::SaveMessage(context, dialog, kTextInvalidLibrary, u" ");
    } else if (!valid) {
      qxlib::SaveMessage(context, dialog, kTextInvalidName, name.c_str());
      qxlib::SelectSaveName(dialog, 260);
    } else {
      // There is no library to search, so the replace question is left out and the result's
      // library stays empty.
      accept = true;
    }
  } else if (HLIBRARY handle = ShrLibraryOpen(record.heap, library, SHR_LIBRARY_WRITE, 0)) {
    // The library was opened for writing although nothing is written here, so one that cannot be
    // written is refused now and not when the painter stores the object. The true adds the source
    // control check before the replace question.
    accept = qxlib::MayReplace(context, dialog, handle, library, name, record.listSuffix, record.objectType, true);
    if (!accept) qxlib::SelectSaveName(dialog, 256);
    ShrLibraryClose(handle);
  } else {
    // The library did not open. For a new application that is no obstacle, as the file need not
    // exist yet: OF_PARSE only has the path parsed, and anything but -1 accepts it. For other
    // types it is an error.
    ShrFileRecord parsed{};
    parsed.size = sizeof(ShrFileRecord);
    if (record.objectType == kApplicationType && ShrOpenFile(library, &parsed, OF_PARSE) != -1)
      accept = true;
    else
      qxlib::SaveMessage(context, dialog, kTextInvalidLibrary, library);
  }
  // Every refusal above skips this block, so the dialog stays open and the result stays cancelled.
  if (accept && result) {
    result->cancelled = 0;
    qxlib::CopyFieldText(result->comment, qxlib::DialogText(dialog, kCommentEdit, kSaveCommentChars));
    qxlib::CopyFieldText(result->name, name);
    if (library) {
      qxlib::CopyFieldText(result->library, text::View(library));
      DevGetObjectName(context, result->library);
    }
    EndDialog(dialog, 1);
    qxlib::RepaintWindow(context->frameWindow);
  }
  // Reached by all branches, also after EndDialog, which only marks the dialog to be closed and
  // returns.
  ShrHeapFree(record.heap, library);
}

// Returns whether the command was handled; PL_SaveObjectDlgHomerProc gives this method to
// ObjectDialogMessage as its command handler.
bool OnSaveCommand(OpenObjectDialogContext* run, HWND dialog, int id, int code, HWND control) {
  EntryDialogRecord& record = run->record;
  switch (id) {
    case IDOK: OnSaveOk(run, dialog); return true;
    case IDCANCEL:
      if (auto* result = static_cast<SaveObjectResult*>(record.result)) result->cancelled = 1;
      EndDialog(dialog, 2);
      return true;
    case kHelpButton: SysShowDialogHelp(record.context, kSaveHelpTopic); return true;
    case kEntryList:
      PL_UtilEntryListNotify(&record, dialog, control, code, record.sourceSuffix, 1, 0, nullptr);
      return true;
    case kLibraryList:
      // Only a new selection reloads the objects; other notifications of the list count as handled
      // without doing anything.
      if (code == LBN_SELCHANGE) qxlib::FillEntryList(run, dialog, record.listSuffix, 0);
      return true;
    default: return false;
  }
}

// Silent mode: the checks without a dialog. True when the caller may save.
bool CheckSilently(SaveObjectResult* result, IdeContext* context, LONG objectType, HWND owner, LPCWSTR name,
                   LPCWSTR library) {
  // Messages here carry the caption the dialog would have had, since there is no window to read it
  // from as SaveMessage does.
  std::u16string caption = qxlib::SaveCaptionOf(qxlib::SaveKindOf(objectType));
  result->cancelled = 1;
  // Declared outside the block below because library may point into it until the result is filled.
  WCHAR own[MAX_PATH] = {};
  if (!library) {
    DevGetObjectLibrary(context, own);
    library = own;
  }
  // The library has to be in the session's list, except for type 0 and for contexts that carry
  // kContextNoLibraryListTest.
  if (objectType != kApplicationType && !(context->ContextFlags & kContextNoLibraryListTest) &&
      !PL_UtilIsLibraryInList(context, library)) {
    SysMessageBoxRes(context, owner, caption.c_str(), MB_OK | MB_ICONEXCLAMATION, qxlib::ModuleInstance(),
                     kTextNotInList);
    return false;
  }
  LONG status = 0;
  PL_IsEntryCheckedOut(context, owner, library, name, objectType, &status, nullptr);
  // Source control can refuse here as in the dialog, but an existing entry brings no replace
  // question.
  if (status == kEntryNotCheckedOut || status == kEntryCheckedOutByOther) {
    SysMessageBoxRes(context, owner, caption.c_str(), MB_OK | MB_ICONEXCLAMATION, qxlib::ModuleInstance(),
                     status == kEntryNotCheckedOut ? kTextNotCheckedOut : kTextCheckedOutByOther, name);
    return false;
  }
  result->cancelled = 0;
  // Only name and library are filled; the comment stays empty from the clearing in
  // PL_SaveObjectDlg.
  qxlib::CopyFieldText(result->name, text::View(name));
  qxlib::CopyFieldText(result->library, text::View(library));
  DevGetObjectName(context, result->library);
  return true;
}

void SendSavedNotice(IdeContext* context, const SaveObjectResult& result, LONG objectType) {
  // Cleared first, so nothing of an earlier save remains in the record.
  g_savedEntryNotice = SavedEntryNotice{};
  qxlib::CopyFieldText(g_savedEntryNotice.name, text::View(result.name));
  qxlib::CopyFieldText(g_savedEntryNotice.library, text::View(result.library));
  g_savedEntryNotice.kind = qxlib::SaveKindOf(objectType).noticeKind;
  // Type 36 and types without a row have notice kind 0. For them the method stops here, before the
  // context is pointed at the record and before the IDE is told.
  if (g_savedEntryNotice.kind == 0 || qxlib::SaveKindOf(objectType).objectType != objectType) {
    g_savedEntryNotice.kind = 0;
    return;
  }
  // Set before the two calls below, so that whoever handles them finds the new record through the
  // context.
  context->savedEntryNotice = &g_savedEntryNotice;
  SysNotifyIde(context, kIdeSavedMessage, kIdeSavedParameter);
  SendMessageW(context->frameWindow, kIdeSavedMessage, kIdeSavedParameter, 0);
}

}  // namespace

QX_ENTRY_EXPORT SaveObjectResult* PL_SaveObjectDlg(SaveObjectResult* result, IdeContext* context, LONG objectType,
                                                   HWND owner, LPCWSTR name, LPCWSTR library, LONG silent) {
  if (!result) return result;
  *result = SaveObjectResult{};
  if (!context) {
    result->cancelled = 1;
    return result;
  }
  if (silent) {
    result->cancelled = 1;
    // Silent mode needs a name, while a null library is replaced by the object's own. A failed
    // check returns at once, so no notice is sent.
    if (!name || !CheckSilently(result, context, objectType, owner, name, library)) return result;
  } else {
    // Whatever keeps the dialog from ending with OK leaves nothing to save.
    result->cancelled = 1;
    // The dialog works on this local run by address and writes straight into the caller's result,
    // so it has to be over before the block ends.
    OpenObjectDialogContext run{};
    run.record.result = result;
    run.record.library = library;
    run.record.name = name;
    run.record.objectType = objectType;
    run.record.context = context;
    run.record.heap = context->pool;
    PL_UtilRunDialog(reinterpret_cast<LPARAM>(&run), owner,
                     objectType == kProxyType ? kSaveProxyTemplate : kSaveObjectTemplate, PL_SaveObjectDlgHomerProc);
  }
  // Both ways meet here, so the IDE is told in the same manner after a silent check and after OK.
  if (result->cancelled == 0) SendSavedNotice(context, *result, objectType);
  return result;
}

QX_ENTRY_EXPORT INT_PTR PL_SaveObjectDlgHomerProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // Without a run nothing is attached or filled.
    if (auto* run = reinterpret_cast<OpenObjectDialogContext*>(lParam)) InitSaveDialog(dialog, run);
    ShrDialogDefault(dialog, message);
    return 0;
  }
  // Answered before anything else because Windows can send it ahead of WM_INITDIALOG, when no run
  // is attached yet.
  if (message == WM_GETMINMAXINFO) {
    if (auto* info = reinterpret_cast<MINMAXINFO*>(lParam)) info->ptMinTrackSize = {qxlib::kMinimumTrackSize,
                                                                                   qxlib::kMinimumTrackSize};
    return 1;
  }
  // Everything else goes to the message handling shared with the other object dialogs; the pair is
  // the minimum size, and OnSaveCommand gets the commands.
  bool handled = qxlib::ObjectDialogMessage(dialog, message, wParam, lParam,
                                            {qxlib::kMinimumTrackSize, qxlib::kMinimumTrackSize}, OnSaveCommand);
  ShrDialogDefault(dialog, message);
  return handled ? 1 : 0;
}

QX_ENTRY_EXPORT UINT_PTR PL_SaveDlgGetOtherLibProc(HWND hook, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    bool child = false;
    // The window is prepared only when the hook record was attached and the hook is not reported
    // as a child.
    if (AttachFileDialogHook(hook, lParam, kSaveHelpTopic, &child) && !child) ShrDialogPrepare(hook);
  } else if (message == WM_COMMAND && LOWORD(wParam) == kChooserHelpButton) {
    // Help needs the context from the attached record; without a record the button does nothing.
    if (auto* record = static_cast<FileDialogHookRecord*>(ShrDialogGetContext(hook)))
      SysShowDialogHelp(record->context, kSaveHelpTopic);
  }
  ShrDialogDefault(hook, message);
  // 0 leaves the message to the file dialog's own handling.
  return 0;
}
