// save_object_bart.cpp - the reduced save dialog for callers with a template of their own: the object's own
// library, no library list, a short name.
#include <qxdev190.h>
#include <qxshr190.h>
#include <qxsys190.h>
#include <win/text.h>

#include <string>

#include "entrydialogs/entrylists/entry_lists.h"
#include "entrydialogs/names/name_checks.h"
#include "entrydialogs/objectdialogs/open_dialog.h"
#include "entrydialogs/objectdialogs/open_dialog_parts.h"
#include "entrydialogs/savedialogs/save_dialog_parts.h"

namespace {

// Serves callers that run a save dialog on a template of their own and pass an EntryDialogRecord.
// At the start the record is attached to the dialog, the size is restored and the entries of the
// object's own library are listed. OK checks the name, looks for an entry it would replace in that
// same library and fills the SaveObjectResult. The dialog ends with 1 after OK and with 2 after
// Cancel.
constexpr UINT kBartHelpTopic = 84;
// Limits what the user can type; a name preset by the caller is not cut by it.
constexpr int kBartNameChars = 32;

std::u16string ObjectLibraryOf(IdeContext* context) {
  // Zeroed first, so the result is an empty string if nothing is written into it.
  WCHAR library[MAX_PATH] = {};
  DevGetObjectLibrary(context, library);
  return library;
}

void InitBart(HWND dialog, EntryDialogRecord* record) {
  ShrDialogAttach(dialog, record);
  SysInitDialog(record->context, dialog);
  SendDlgItemMessageW(dialog, kEntryNameEdit, EM_LIMITTEXT, kBartNameChars, 0);
  SendDlgItemMessageW(dialog, kCommentEdit, EM_LIMITTEXT, 255, 0);
  // The client area and the list split are measured before RestoreDialogSize can change the
  // window, so they describe the layout of the template.
  GetClientRect(dialog, &record->client);
  qxlib::MeasureListSplit(*record, dialog);
  qxlib::RestoreDialogSize(*record, dialog);
  qxlib::SaveObjectKind kind = qxlib::SaveKindOf(record->objectType);
  // The 6 counts the terminator, so up to 5 characters are kept; the suffixes in the table have
  // three.
  lstrcpynW(record->sourceSuffix, kind.sourceSuffix, 6);
  lstrcpynW(record->listSuffix, kind.listSuffix, 6);
  SetWindowTextW(dialog, qxlib::SaveCaptionOf(kind).c_str());
  SetDlgItemTextW(dialog, kObjectPrompt, qxlib::LoadModuleText(kind.listLabel, 121).c_str());
  std::u16string library = ObjectLibraryOf(record->context);
  PL_UtilFillEntryList(record->context, dialog, library.c_str(), nullptr, record->listSuffix, 0, record->objectType,
                       nullptr, 1);
  qxlib::PresetSaveName(dialog, record->name);
}

// Each refusal in OnBartOk ends here: the dialog stays open with the name selected.
void StayOnName(HWND dialog) {
  qxlib::SelectSaveName(dialog, 256);
  qxlib::RepaintWindow(dialog);
}

void OnBartOk(EntryDialogRecord* record, HWND dialog) {
  IdeContext* context = record->context;
  std::u16string name = qxlib::DialogText(dialog, kEntryNameEdit, 256);
  ShrStrTrim(name.data(), 1);
  // Trimming changes the buffer but not the length the string knows, so the length is taken again
  // from the terminator. The same is needed after the validator, which also gets the buffer.
  name.resize(text::Length(name.c_str()));
  if (!PL_ValidateObjectName(context, name.data(), 0, 0)) {
    qxlib::SaveMessage(context, dialog, kTextInvalidName, name.c_str());
    StayOnName(dialog);
    return;
  }
  name.resize(text::Length(name.c_str()));
  std::u16string library = ObjectLibraryOf(context);
  // Reading is enough, since the library is only searched for an entry of that name. If it does
  // not open, the user is returned to the name edit without a message.
  HLIBRARY handle = ShrLibraryOpen(record->heap, library.c_str(), SHR_LIBRARY_READ, 0);
  if (!handle) {
    StayOnName(dialog);
    return;
  }
  // Looks for the entry under the list suffix, such as w_main.win for type 16. The false leaves
  // out the source control check, so only the replace question can refuse.
  bool accept =
      qxlib::MayReplace(context, dialog, handle, library.c_str(), name, record->listSuffix, record->objectType, false);
  // Closed before the answer is looked at, so that both outcomes release the library.
  ShrLibraryClose(handle);
  if (!accept) {
    StayOnName(dialog);
    return;
  }
  if (auto* result = static_cast<SaveObjectResult*>(record->result)) {
    result->cancelled = 0;
    // Reads at most 254 characters, which fill the comment field together with the terminator.
    qxlib::CopyFieldText(result->comment, qxlib::DialogText(dialog, kCommentEdit, kSaveCommentChars));
    qxlib::CopyFieldText(result->name, name);
    qxlib::CopyFieldText(result->library, library);
  }
  EndDialog(dialog, 1);
  qxlib::RepaintWindow(context ? context->frameWindow : nullptr);
}

}  // namespace

QX_ENTRY_EXPORT INT_PTR PL_SaveObjectDlgBartProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    if (auto* record = reinterpret_cast<EntryDialogRecord*>(lParam)) InitBart(dialog, record);
    ShrDialogDefault(dialog, message);
    // 0 tells Windows that the focus is not to be set to the default control.
    return 0;
  }
  auto* record = static_cast<EntryDialogRecord*>(ShrDialogGetContext(dialog));
  // This message can come before WM_INITDIALOG, so it is answered without the record.
  if (message == WM_GETMINMAXINFO) {
    if (auto* info = reinterpret_cast<MINMAXINFO*>(lParam))
      info->ptMinTrackSize = {qxlib::kMinimumTrackSize, qxlib::kMinimumTrackSize};
    return 1;
  }
  bool handled = false;
  if (record && message == WM_SIZE) {
    qxlib::ResizeEntryDialog(*record, dialog);
    handled = true;
  } else if (record && message == WM_DESTROY) {
    // The size has to be read here, while the window still exists.
    qxlib::SaveDialogSize(nullptr, dialog);
    if (record->sizeGrip) DestroyWindow(record->sizeGrip);
    // Cleared so that no later message uses the handle of the destroyed window.
    record->sizeGrip = nullptr;
    handled = true;
  } else if (record && message == WM_COMMAND) {
    handled = true;
    switch (LOWORD(wParam)) {
      case IDOK: OnBartOk(record, dialog); break;
      case IDCANCEL:
        if (auto* result = static_cast<SaveObjectResult*>(record->result)) result->cancelled = 1;
        EndDialog(dialog, 2);
        qxlib::RepaintWindow(record->context ? record->context->frameWindow : nullptr);
        break;
      case kHelpButton: SysShowDialogHelp(record->context, kBartHelpTopic); break;
      case kEntryList:
        PL_UtilEntryListNotify(record, dialog, reinterpret_cast<HWND>(lParam), HIWORD(wParam), record->sourceSuffix, 0,
                               1, nullptr);
        break;
      default: handled = false;
    }
  }
  ShrDialogDefault(dialog, message);
  return handled ? 1 : 0;
}
