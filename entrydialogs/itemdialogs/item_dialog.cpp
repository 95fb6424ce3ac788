// item_dialog.cpp - "Select Function in ..." and "Select Structure in ...": the functions or structures one
// object declares, as the virtual machine knows them; one is chosen, or deleted at once.
#include <qxshr190.h>
#include <qxsys190.h>
#include <qxvm190.h>
#include <qxvm190/entries.h>
#include <win/text.h>

#include <algorithm>
#include <string>
#include <vector>

#include "entrydialogs/entrylists/entry_lists.h"
#include "entrydialogs/itemdialogs/item_dialogs.h"
#include "entrydialogs/messages/entry_messages.h"
#include "entrydialogs/prototypes/prototypes.h"
#include "framework/module_instance.h"

namespace {

// Lists the functions or structures of one class group in the virtual machine, so that one can be
// chosen or several deleted in turn. PL_OpenObjectItemDlg turns a mode number into a template and
// a function flag and runs the dialog over an ItemDialogContext on its stack. OK and Delete share
// ChooseOrDelete, which fetches the members again and finds the chosen text among them; ChooseItem
// then fills the result and closes, while DeleteItem keeps the dialog open. A deletion can
// renumber the group, so the context's copy and the caller's are both refreshed after it.
constexpr UINT kItemHelpPage = 86;
// Counts the terminator: a typed name is cut to 255 characters, the same limit the edit field
// gets.
constexpr size_t kChosenCapacity = 256;

struct ItemMode {
  LONG mode;
  UINT dialog;
  const char16_t* caption;
};

// The template column also decides what is listed: mode 24 has the function template and shows
// functions, mode 12 the structure template and shows structures.
constexpr ItemMode kItemModes[] = {
    {3, qxlib::kFunctionItemDialog, u"Select Function in Application"},
    {24, qxlib::kFunctionItemDialog, u"Select Function in Form"},
    {4, qxlib::kFunctionItemDialog, u"Select Function in Menu"},
    {5, qxlib::kFunctionItemDialog, u"Select Function in User Object"},
    {6, qxlib::kFunctionItemDialog, u"Select Function in Window"},
    {10, qxlib::kStructureItemDialog, u"Select Structure in Application"},
    {11, qxlib::kStructureItemDialog, u"Select Structure in Function"},
    {12, qxlib::kStructureItemDialog, u"Select Structure in Menu"},
    {13, qxlib::kStructureItemDialog, u"Select Structure in User Object"},
    {14, qxlib::kStructureItemDialog, u"Select Structure in Window"},
};

// Null means an unknown mode; both callers test for it and then show no members.
const ItemMode* FindMode(LONG mode) {
  for (const ItemMode& row : kItemModes)
    if (row.mode == mode) return &row;
  return nullptr;
}

// One member as the list shows it: a structure's name, or a function's prototype.
struct ItemMember {
  // The line in the list and the key ChooseOrDelete compares with. For a function it is the whole
  // prototype, so overloads with different arguments stay distinct.
  std::u16string text;
  std::u16string name;
  DWORD handle = 0;  // structure mode: the structure's class handle
  WORD index = 0;    // function mode: the member index
};

// The object's structures or functions, asked of the machine each time: a deletion changes them.
std::vector<ItemMember> FetchMembers(const ItemDialogContext& dialog) {
  IdeContext* context = dialog.record.context;
  void* vm = context ? context->vm : nullptr;
  std::vector<ItemMember> members;
  LONG count = 0;
  if (!dialog.functionMode) {
    VmClassPair* pairs = VmFindClass(vm, dialog.group, VM_KIND_STRUCTURE, &count);
    // Entries without a name are skipped. The strings are copied into the members, so the array
    // can be released right after the loop.
    for (LONG i = 0; pairs && i < count; ++i)
      if (pairs[i].name) members.push_back({pairs[i].name, pairs[i].name, pairs[i].handle, 0});
    VmFree(vm, pairs);
    return members;
  }
  WORD* indexes = VmEnumClasses(vm, dialog.group, 0, 0, &count);
  // One buffer serves every function; push_back copies the text out before the next round
  // overwrites it.
  std::vector<WCHAR> prototype(kPrototypeCapacity, u'\0');
  for (LONG i = 0; indexes && i < count; ++i) {
    LONG argCount = 0;
    LPCWSTR name = nullptr;
    LPCWSTR returnType = nullptr;
    LONG access = 0;
    VmArgumentRecord* arguments = VmGetClassMember(vm, dialog.group, indexes[i], &argCount, &name, &returnType,
                                                   &access, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                   nullptr);
    if (name) {
      // Cleared each round so that the previous function's prototype cannot show up under this
      // name if nothing is written.
      prototype[0] = u'\0';
      PL_UtilFormatFunction(context, prototype.data(), name, argCount, arguments, returnType);
      members.push_back({prototype.data(), name, 0, indexes[i]});
    }
    // Outside the name test, so the arguments of a skipped member are released as well.
    VmFree(vm, arguments);
  }
  VmFree(vm, indexes);
  return members;
}

void EnableChoice(HWND dialog, bool enable) {
  EnableWindow(GetDlgItem(dialog, IDOK), enable);
  EnableWindow(GetDlgItem(dialog, qxlib::kItemDelete), enable);
}

void SetButtonDefault(HWND dialog, int id, bool isDefault) {
  HWND button = GetDlgItem(dialog, id);
  // BS_PUSHBUTTON is 0 and BS_DEFPUSHBUTTON is 1, so the mask clears the lowest bit alone, and the
  // next line sets it again for the default button.
  LONG_PTR style = GetWindowLongPtrW(button, GWL_STYLE) & ~static_cast<LONG_PTR>(BS_DEFPUSHBUTTON | BS_PUSHBUTTON);
  SendMessageW(button, BM_SETSTYLE, static_cast<WPARAM>(style | (isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON)), TRUE);
}

// Function prototypes are wider than the list: its horizontal extent follows the wide lines.
void WidenForLine(HDC dc, const TEXTMETRICW& metrics, const std::u16string& line, int& width) {
  SIZE extent = {};
  GetTextExtentPoint32W(dc, line.c_str(), static_cast<int>(line.size()), &extent);
  if (width < extent.cx + 2 * metrics.tmAveCharWidth) width = extent.cx;
}

void FillMembers(HWND dialog, ItemDialogContext& item) {
  HWND list = GetDlgItem(dialog, kEntryList);
  std::vector<ItemMember> members = FetchMembers(item);
  // With nothing to choose, Enter and the focus move to Cancel, since OK and the list are
  // disabled. The name field exists for structures and is disabled with them.
  if (members.empty()) {
    SetButtonDefault(dialog, IDOK, false);
    SetButtonDefault(dialog, IDCANCEL, true);
    if (!item.functionMode) EnableWindow(GetDlgItem(dialog, kEntryNameEdit), FALSE);
    EnableWindow(list, FALSE);
    EnableChoice(dialog, false);
    SetFocus(GetDlgItem(dialog, IDCANCEL));
    return;
  }
  HDC dc = GetDC(list);
  TEXTMETRICW metrics = {};
  GetTextMetricsW(dc, &metrics);
  int width = 0;
  for (const ItemMember& member : members) {
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(member.text.c_str()));
    if (item.functionMode) WidenForLine(dc, metrics, member.text, width);
  }
  ReleaseDC(list, dc);
  // The list box does not work out its horizontal scroll range from its lines; it has to be told
  // the width.
  if (item.functionMode) SendMessageW(list, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(width), 0);
  SendMessageW(list, LB_SETCURSEL, 0, 0);
  SetFocus(list);
  if (!item.functionMode) {
    // Read back from the list instead of taken from members, because a sorting list box may have
    // put another line first. LB_SETCURSEL raises no notification, so the name field is filled by
    // hand.
    std::u16string first = EntryListText(list, 0);
    SetDlgItemTextW(dialog, kEntryNameEdit, first.c_str());
  }
}


// The message box takes the dialog's current title as its caption, so it names the same kind of
// object. The pressed button is stored when the caller passes a place for it.
void ShowItemMessage(HWND dialog, const ItemDialogContext& item, UINT id, UINT style, const std::u16string& text,
                     int* answer = nullptr) {
  WCHAR caption[260] = {};
  GetWindowTextW(dialog, caption, static_cast<int>(std::size(caption)));
  int pressed = SysMessageBoxRes(item.record.context, dialog, caption, style, qxlib::ModuleInstance(), id,
                                 text.c_str());
  if (answer) *answer = pressed;
}

// The text the user chose: the typed name, or the list's current line.
std::u16string ChosenText(HWND dialog, const ItemDialogContext& item) {
  // Structures are chosen by the typed name, which need not be the line selected in the list;
  // functions by the selected line alone.
  if (!item.functionMode) return EntryControlText(dialog, kEntryNameEdit).substr(0, kChosenCapacity - 1);
  HWND list = GetDlgItem(dialog, kEntryList);
  LRESULT current = SendMessageW(list, LB_GETCURSEL, 0, 0);
  return current == LB_ERR ? std::u16string() : EntryListText(list, current);
}

void SelectNameEdit(HWND dialog) {
  HWND edit = GetDlgItem(dialog, kEntryNameEdit);
  // Selects the whole name, so that the next typing replaces it.
  SendMessageW(edit, EM_SETSEL, 0, -1);
  SetFocus(edit);
}

// If the machine knows "S_Item" and the user typed "s_item", the result carries the name "s_item"
// with the handle of S_Item.
void ChooseItem(HWND dialog, ItemDialogContext& item, const ItemMember& member, const std::u16string& chosen) {
  OpenItemResult* result = item.result;
  // A typed structure name keeps the letter case the user gave it.
  const std::u16string& name = item.functionMode ? member.name : chosen;
  // Leaves room for the terminator; a longer name is cut.
  size_t kept = std::min(name.size(), std::size(result->name) - 1);
  std::copy_n(name.begin(), kept, result->name);
  result->name[kept] = u'\0';
  if (item.functionMode) {
    // Both index fields get the same number; for a structure they keep the zero-initialized state
    // of the result.
    result->memberIndex = member.index;
    result->memberIndex16 = member.index;
  }
  // What the chosen member belongs to: the structure's class, or the object's group for a function.
  result->value = static_cast<LONG>(item.functionMode ? item.group : member.handle);
  result->outcome = kItemOutcomeChosen;
  EndDialog(dialog, 1);
}

// The member belongs to the list ChooseOrDelete fetched, which holds its own copies, so its text
// can still be used after the machine has deleted the original.
void DeleteItem(HWND dialog, ItemDialogContext& item, const ItemMember& member) {
  int answer = 0;
  // No is the default button, so a stray Enter deletes nothing.
  ShowItemMessage(dialog, item, item.functionMode ? qxlib::kTextDeleteFunction : qxlib::kTextDeleteStructure,
                  MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, member.text, &answer);
  if (answer != IDYES) return;
  void* vm = item.record.context ? item.record.context->vm : nullptr;
  // The machine numbers its classes afresh after a change: the object is found again by name.
  std::u16string object(text::View(VmOpenClassGroup(vm, item.group)));
  // Both names are copied before the deletion; asked for afterwards, the old group number might
  // stand for another class.
  std::u16string library(text::View(VmGetClassLibrary(vm, item.group)));
  // A function is addressed by its group and member index, a structure by its own class handle.
  LONG deleted = item.functionMode ? VmDeleteFunction(vm, item.group, member.index)
                                   : VmDeleteStructure(vm, member.handle);
  // A member the object still needs stays: say so rather than pretend it went.
  if (!deleted) {
    ShowItemMessage(dialog, item, qxlib::kTextDeleteFailed, MB_OK | MB_ICONEXCLAMATION, member.text);
    return;
  }
  // Stays set however the dialog ends: a later Cancel changes the outcome alone, so the caller can
  // still tell that the object was changed.
  item.result->deleted = 1;
  WORD group = object.empty() ? VM_NO_CLASS : VmFindClassByName(vm, library.c_str(), object.c_str(), 0);
  // If the object is not found by name, the context and the caller both keep the old number.
  if (group != VM_NO_CLASS) {
    item.group = group;
    if (item.callerGroup) *item.callerGroup = group;
  }
  // The deletion is already done and cancelling does not take it back, so the button now reads as
  // closing the dialog.
  SetDlgItemTextW(dialog, IDCANCEL, qxlib::LoadModuleText(qxlib::kTextClose, 32).c_str());
  if (!item.functionMode) SetDlgItemTextW(dialog, kEntryNameEdit, u"");
  HWND list = GetDlgItem(dialog, kEntryList);
  // The search starts at the top and wants the whole line, ignoring case. Removing this one line
  // spares a refill of the list.
  LRESULT line = SendMessageW(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                              reinterpret_cast<LPARAM>(member.text.c_str()));
  if (line != LB_ERR) SendMessageW(list, LB_DELETESTRING, static_cast<WPARAM>(line), 0);
  // After the last member is gone, neither OK nor Delete has anything left to act on.
  if (SendMessageW(list, LB_GETCOUNT, 0, 0) <= 0)
    EnableChoice(dialog, false);
  else
    SendMessageW(list, LB_SETCURSEL, 0, 0);
}

// OK and Delete: the chosen text must name a member the machine still has.
void ChooseOrDelete(HWND dialog, ItemDialogContext& item, bool remove) {
  std::u16string chosen = ChosenText(dialog, item);
  // Fetched anew for each press, because an earlier deletion may have changed the indexes and
  // handles.
  std::vector<ItemMember> members = FetchMembers(item);
  // Case is ignored, so a structure name typed in other letter case still finds its member.
  auto hit = std::find_if(members.begin(), members.end(),
                          [&](const ItemMember& member) { return text::EqualNoCase(member.text, chosen); });
  if (hit == members.end()) {
    ShowItemMessage(dialog, item, item.functionMode ? qxlib::kTextFunctionNotFound : qxlib::kTextStructureNotFound,
                    MB_OK | MB_ICONEXCLAMATION, chosen);
    if (!item.functionMode) SelectNameEdit(dialog);
    return;
  }
  if (remove)
    DeleteItem(dialog, item, *hit);
  else
    ChooseItem(dialog, item, *hit, chosen);
}

INT_PTR InitItemDialog(HWND dialog, ItemDialogContext* item) {
  // Comes before the filling, because setting the name field can send EN_CHANGE to the dialog, and
  // the procedure needs the context to handle it.
  ShrDialogAttach(dialog, item);
  IdeContext* context = item ? item->record.context : nullptr;
  SysInitDialog(context, dialog);
  const ItemMode* mode = item ? FindMode(item->mode) : nullptr;
  // Without a context or a known mode nothing is filled and no focus is set here, so TRUE leaves
  // the focus to the system.
  if (!mode) return TRUE;
  SetWindowTextW(dialog, mode->caption);
  SetDlgItemTextW(dialog, qxlib::kItemPrompt, item->functionMode ? u"&Functions:" : u"&Structures:");
  if (!item->functionMode) SendDlgItemMessageW(dialog, kEntryNameEdit, EM_LIMITTEXT, 255, 0);
  FillMembers(dialog, *item);
  // The focus is placed.
  return FALSE;
}

}  // namespace

QX_ITEM_EXPORT INT_PTR PL_OpenObjectItemDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) return InitItemDialog(dialog, reinterpret_cast<ItemDialogContext*>(lParam));
  auto* item = static_cast<ItemDialogContext*>(ShrDialogGetContext(dialog));
  if (message == WM_COMMAND && item) {
    WORD id = LOWORD(wParam);
    WORD code = HIWORD(wParam);
    switch (id) {
      case IDOK:
      case qxlib::kItemDelete:
        ChooseOrDelete(dialog, *item, id == qxlib::kItemDelete);
        return TRUE;
      case IDCANCEL:
        // The deleted mark is left alone, so deletions made before closing are still reported.
        item->result->outcome = kItemOutcomeCancelled;
        EndDialog(dialog, 2);
        return TRUE;
      case qxlib::kItemHelp:
        SysShowDialogHelp(item->record.context, kItemHelpPage);
        return TRUE;
      case kEntryNameEdit:
        // OK and Delete follow the name field: an empty field turns both off.
        if (code == EN_CHANGE) EnableChoice(dialog, GetWindowTextLengthW(GetDlgItem(dialog, kEntryNameEdit)) > 0);
        return TRUE;
      case kEntryList:
        PL_UtilEntryListNotify(&item->record, dialog, reinterpret_cast<HWND>(lParam), code, nullptr, 0, 0, nullptr);
        return TRUE;
      default: break;
    }
  }
  return ShrDialogDefault(dialog, message);
}

// Returns the pointer it was given, so null comes back just for a null result. The group is read
// on entry and written after a deletion; with a null pointer the run uses group 0 and a new number
// is not handed back.
QX_ITEM_EXPORT OpenItemResult* PL_OpenObjectItemDlg(OpenItemResult* result, IdeContext* context, LONG mode,
                                                    HWND owner, WORD* group) {
  if (!result) return nullptr;
  *result = OpenItemResult{};
  // Anything but a choice is a cancel: also a mode without a template and a dialog that never showed.
  result->outcome = kItemOutcomeCancelled;
  const ItemMode* row = FindMode(mode);
  if (!row || !context) return result;
  // Lives on this stack frame while the window points to it, so the run must be over before the
  // return.
  ItemDialogContext item = {};
  item.record.context = context;
  item.record.heap = context->pool;
  item.record.result = result;
  item.result = result;
  item.mode = mode;
  // Derived from the template, not from the number: mode 3 gives 1, mode 13 gives 0.
  item.functionMode = row->dialog == qxlib::kFunctionItemDialog ? 1 : 0;
  item.group = group ? *group : 0;
  item.callerGroup = group;
  PL_UtilRunDialog(reinterpret_cast<LPARAM>(&item), owner, row->dialog, PL_OpenObjectItemDlgProc);
  return result;
}
