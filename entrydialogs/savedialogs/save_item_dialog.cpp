// save_item_dialog.cpp - "Save Function in Window" and its kin: the name of a function or structure saved
// inside an object, picked from those the object has or typed, and checked.
#include <qxshr190.h>
#include <qxsys190.h>
#include <qxvm190.h>
#include <win/text.h>

#include <string>

#include "entrydialogs/entrylists/entry_lists.h"
#include "entrydialogs/names/name_checks.h"
#include "entrydialogs/objectdialogs/object_dialogs.h"
#include "entrydialogs/objectdialogs/open_dialog.h"
#include "entrydialogs/prototypes/prototypes.h"
#include "entrydialogs/savedialogs/save_dialog_parts.h"
#include "framework/module_instance.h"

namespace {

// Asks for the name of a function or structure to be saved inside an object. PL_SaveObjectItemDlg
// marks the result as cancelled, builds a local SaveItemRun and hands it to the dialog, whose
// procedure attaches it at WM_INITDIALOG and fetches it again for later messages. The list shows
// prototypes or structure names, and a picked line puts its name into the edit. OK reads that
// edit, and only a name that passes IsAcceptedItemName clears the cancelled mark and ends the
// dialog.
constexpr UINT kTextIn = 30141;
constexpr UINT kSaveItemHelpTopic = 88;
constexpr int kItemCaptionChars = 121;
constexpr int kItemPrototypeChars = 4000;
constexpr LONG kStructureClassKind = 0x407E;
// Containers whose own class name no function may take.
constexpr LONG kNamedContainerKinds[] = {0x408A, 0x4085, 0x407F};

// The texts for one itemKind: item and container go into the caption, listLabel above the list.
// Kind 6, for example, takes 30126, 30134 and 30127.
struct SaveItemKind {
  LONG itemKind;
  UINT item;
  UINT listLabel;
  UINT container;
};

constexpr SaveItemKind kSaveItemKinds[] = {
    {3, 30126, 30127, 30122},  {4, 30126, 30127, 30128},  {5, 30126, 30127, 30132},  {6, 30126, 30127, 30134},
    {24, 30126, 30127, 30178}, {10, 30130, 30131, 30122}, {11, 30130, 30131, 30126}, {12, 30130, 30131, 30128},
    {13, 30130, 30131, 30132}, {14, 30130, 30131, 30134},
};

// The dialog's run: the entry dialogs' record and what this one adds.
struct SaveItemRun {
  EntryDialogRecord record;
  // 1 fills the list with functions, 0 with structures; PL_SaveObjectItemDlg derives it from
  // itemKind.
  LONG functionMode;
  // The class that holds the item, as the Vm calls take it; 0 when the caller passed no class.
  DWORD classId;
  LONG itemKind;
};

// Returns null for a kind without a row; InitSaveItem then leaves the caption and list label of
// the template as they are.
const SaveItemKind* FindItemKind(LONG itemKind) {
  for (const SaveItemKind& kind : kSaveItemKinds)
    if (kind.itemKind == itemKind) return &kind;
  return nullptr;
}

// Adds one formatted prototype for each named member and measures it on the way, so that the list
// can scroll to the end of the widest line.
void FillFunctions(SaveItemRun& run, HWND dialog, HWND list) {
  IdeContext* context = run.record.context;
  void* vm = context->vm;
  LONG count = 0;
  WORD* indexes = VmEnumClasses(vm, run.classId, 0, 0, &count);
  auto* buffer = static_cast<LPWSTR>(ShrHeapAlloc(run.record.heap, kItemPrototypeChars * sizeof(WCHAR), 0));
  // Without the buffer the list stays empty, but the index array is already held and has to be
  // released here.
  if (!buffer) {
    VmFree(vm, indexes);
    return;
  }
  HDC dc = GetDC(dialog);
  HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageW(dialog, WM_GETFONT, 0, 0));
  // Text is measured in the dialog's own font, as the widths would otherwise be those of the
  // default font of the device context. The old font goes back before the context is released.
  HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
  int widest = 0;
  for (LONG i = 0; indexes && i < count; ++i) {
    LONG argCount = 0;
    LPCWSTR name = nullptr;
    LPCWSTR returnType = nullptr;
    VmArgumentRecord* arguments = VmGetClassMember(vm, run.classId, indexes[i], &argCount, &name, &returnType, nullptr,
                                                   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    // A member without a name gets no line, yet its argument records still have to be freed.
    if (!name) {
      VmFree(vm, arguments);
      continue;
    }
    // Emptied for each member, so that the previous prototype cannot show up again if nothing is
    // written.
    buffer[0] = 0;
    PL_UtilFormatFunction(context, buffer, name, argCount, arguments, returnType);
    VmFree(vm, arguments);
    SIZE size{};
    GetTextExtentPoint32W(dc, buffer, static_cast<int>(text::Length(buffer)), &size);
    widest = std::max<int>(widest, size.cx);
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(buffer));
  }
  if (oldFont) SelectObject(dc, oldFont);
  ReleaseDC(dialog, dc);
  ShrHeapFree(run.record.heap, buffer);
  VmFree(vm, indexes);
  // A list box does not work out this width itself; without the message long prototypes could not
  // be scrolled into view.
  SendMessageW(list, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(widest), 0);
}

void FillStructures(SaveItemRun& run, HWND list) {
  void* vm = run.record.context->vm;
  LONG count = 0;
  VmClassPair* pairs = VmFindClass(vm, static_cast<WORD>(run.classId), kStructureClassKind, &count);
  // Both a null array and a count of 0 leave the list empty, and pairs without a name are passed
  // over.
  for (LONG i = 0; pairs && i < count; ++i)
    if (pairs[i].name) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(pairs[i].name));
  VmFree(vm, pairs);
}

void InitSaveItem(HWND dialog, SaveItemRun* run) {
  // Attached before the controls are set up, so that notifications raised by the steps below
  // already find the run.
  ShrDialogAttach(dialog, run);
  SysInitDialog(run->record.context, dialog);
  // 255 characters and the terminator just fill the 256 units that OnSaveItemOk reads.
  SendDlgItemMessageW(dialog, kEntryNameEdit, EM_LIMITTEXT, 255, 0);
  if (const SaveItemKind* kind = FindItemKind(run->itemKind)) {
    // The four texts are joined with nothing between them, so any blanks have to be part of the
    // strings themselves.
    std::u16string caption = qxlib::LoadModuleText(kTextSavePrefix, kItemCaptionChars) +
                             qxlib::LoadModuleText(kind->item, kItemCaptionChars) +
                             qxlib::LoadModuleText(kTextIn, kItemCaptionChars) +
                             qxlib::LoadModuleText(kind->container, kItemCaptionChars);
    SetWindowTextW(dialog, caption.c_str());
    SetDlgItemTextW(dialog, kObjectPrompt, qxlib::LoadModuleText(kind->listLabel, kItemCaptionChars).c_str());
  }
  HWND list = GetDlgItem(dialog, kEntryList);
  if (run->functionMode)
    FillFunctions(*run, dialog, list);
  else
    FillStructures(*run, list);
}

// Tells whether the name may be used; on success name may come back changed by the validator, on
// refusal it stays as typed.
bool IsAcceptedItemName(const SaveItemRun& run, std::u16string& name) {
  IdeContext* context = run.record.context;
  // The validator gets a writable buffer, so it works on a copy; the message about a refused name
  // can then show what the user typed.
  std::u16string checked = name;
  bool valid = PL_ValidateObjectName(context, checked.data(), 0, 0) != 0;
  // Taking c_str() ends the name at the first terminator, so a text shortened in the buffer does
  // not keep its old length.
  if (valid) name = checked.c_str();
  // A function of an application, menu, user object or window may be called "update" all the same.
  if (!valid && run.itemKind >= 3 && run.itemKind <= 6 && text::EqualNoCase(name, u"update")) valid = true;
  if (!valid) return false;
  // Only containers of the three listed kinds are compared with their own class name. The
  // comparison ignores case, so "W_Main" is refused inside w_main.
  LONG containerKind = VmGetClassByIndex(context->vm, run.classId);
  for (LONG kind : kNamedContainerKinds) {
    if (containerKind != kind) continue;
    LPCWSTR own = VmOpenClassGroup(context->vm, static_cast<WORD>(run.classId));
    if (own && text::EqualNoCase(name, own)) return false;
  }
  return true;
}

// A refused name keeps the dialog open with the text selected for correction; the result is
// written only after the checks.
void OnSaveItemOk(SaveItemRun* run, HWND dialog) {
  std::u16string name = qxlib::DialogText(dialog, kEntryNameEdit, 256);
  if (!IsAcceptedItemName(*run, name)) {
    qxlib::SaveMessage(run->record.context, dialog, kTextInvalidName, name.c_str());
    qxlib::SelectSaveName(dialog, 256);
    return;
  }
  if (auto* result = static_cast<SaveItemResult*>(run->record.result)) {
    result->cancelled = 0;
    qxlib::CopyFieldText(result->name, name);
  }
  EndDialog(dialog, 1);
}

// The picked line up to its first blank: a prototype gives its function's name.
void TakePickedName(HWND dialog, HWND list) {
  LRESULT index = SendMessageW(list, LB_GETCURSEL, 0, 0);
  // No line is selected, so the name edit keeps its text.
  if (index == LB_ERR) return;
  std::u16string line = qxlib::ListBoxText(list, index);
  // "total (long a)" gives "total". A line without a blank, such as a structure name, is taken
  // whole, because substr accepts npos as its length.
  SetDlgItemTextW(dialog, kEntryNameEdit, line.substr(0, line.find(u' ')).c_str());
}

}  // namespace

QX_ENTRY_EXPORT SaveItemResult* PL_SaveObjectItemDlg(SaveItemResult* result, IdeContext* context, LONG itemKind,
                                                     HWND owner, void*, const LONG* classId) {
  if (!result) return result;
  *result = SaveItemResult{};
  // Set before anything can fail, so a null context, a dialog that does not run and Cancel all
  // tell the caller to save nothing.
  result->cancelled = 1;
  if (!context) return result;
  SaveItemRun run{};
  run.record.result = result;
  run.record.context = context;
  run.record.heap = context->pool;
  // Kinds 3 to 6 and 24 list functions; any other value, with a row in the table or not, lists
  // structures.
  run.functionMode = (itemKind >= 3 && itemKind <= 6) || itemKind == 24 ? 1 : 0;
  run.classId = classId ? static_cast<DWORD>(*classId) : 0;
  run.itemKind = itemKind;
  // run is a local variable whose address the dialog keeps, so the dialog has to be over when this
  // call returns.
  PL_UtilRunDialog(reinterpret_cast<LPARAM>(&run), owner, kSaveItemTemplate, PL_SaveObjectItemDlgProc);
  return result;
}

QX_ENTRY_EXPORT INT_PTR PL_SaveObjectItemDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    if (auto* run = reinterpret_cast<SaveItemRun*>(lParam)) InitSaveItem(dialog, run);
    ShrDialogDefault(dialog, message);
    return 1;
  }
  // Messages can arrive before WM_INITDIALOG has attached the run, which is why the branches below
  // test it.
  auto* run = static_cast<SaveItemRun*>(ShrDialogGetContext(dialog));
  bool handled = false;
  if (run && message == WM_COMMAND) {
    handled = true;
    WORD id = LOWORD(wParam);
    WORD code = HIWORD(wParam);
    if (id == kEntryNameEdit && code == EN_CHANGE) {
      // OK can be pressed only while the edit holds at least one character.
      EnableWindow(GetDlgItem(dialog, IDOK), GetWindowTextLengthW(GetDlgItem(dialog, kEntryNameEdit)) > 0);
    } else if (id == kEntryList && code == LBN_SELCHANGE) {
      TakePickedName(dialog, reinterpret_cast<HWND>(lParam));
    } else if (id == kEntryList && code == LBN_DBLCLK) {
      // Goes through the IDOK branch below, which reads the name edit and not the list, so the
      // same checks apply as for a typed name.
      SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    } else if (id == IDOK) {
      OnSaveItemOk(run, dialog);
    } else if (id == IDCANCEL) {
      if (auto* result = static_cast<SaveItemResult*>(run->record.result)) result->cancelled = 1;
      EndDialog(dialog, 2);
    } else if (id == kHelpButton) {
      SysShowDialogHelp(run->record.context, kSaveItemHelpTopic);
    } else {
      // Commands not listed above are reported as not handled.
      handled = false;
    }
  } else if (run && message == WM_DESTROY) {
    handled = true;
  }
  ShrDialogDefault(dialog, message);
  return handled ? 1 : 0;
}
