// exe_items.cpp - the items the wizard offers: records made from the application library's entry items, and
// the Select Items list as the pages and the build read it.
#include <qxshr190.h>

#include "entrydialogs/exewizard/exe_wizard.h"
#include "framework/holders/interface_ptr.h"
#include "framework/items/item_interfaces.h"
#include "framework/module_instance.h"
#include "framework/url/item_url.h"
#include "framework/utilities/item_utilities.h"

namespace qxlib::exe {
namespace {

// Turns the entries beneath a library item into rows of a checkable list view, each row holding a
// pool-allocated record in its lParam. Collecting walks two levels of provider items, filters the
// entries and inserts them unchecked; the helpers further down read check marks and records back
// from the rows. The list is the only holder of the records, so they live until they are freed
// through it. The dialog procedure shared by the pages and small text helpers are here too.
constexpr UINT kNoLabel = 30076;
// State image 2 shifted into bits 12 to 15, the checked box of a list view; image 1, the unchecked
// box, is 0x1000.
constexpr UINT kCheckedState = 0x2000;

struct KindOfType {
  const char16_t* type;
  WORD kind;
};
// The entry kinds the library provider names; anything else is an application's code.
constexpr KindOfType kKinds[] = {{u"Application", 16518}, {u"Window", kExeItemForm},  {u"Form", kExeItemForm},
                                 {u"Gridlet", kExeItemReport}, {u"Report", kExeItemReport}, {u"Function", 16509},
                                 {u"Menu", 16564},         {u"Pipeline", kExeItemPipeline}, {u"Query", kExeItemQuery},
                                 {u"Structure", 16510},    {u"User Object", 16517}};
constexpr WORD kOtherKind = 16518;

// Compares without regard to case, so "window" and "Form" both give kExeItemForm.
WORD KindFromType(std::u16string_view type) {
  for (const auto& entry : kKinds)
    if (text::EqualNoCase(type, entry.type)) return entry.kind;
  return kOtherKind;
}

// The found flag tells an absent property from one that is present but empty, since both return
// empty text.
std::u16string StringProperty(IUnknown* item, LPCWSTR name, bool* found = nullptr) {
  StringObjectPtr value;
  BOOL ok = ItemUtilities::GetItemProperty(item, StringObjectPtr(name), value);
  if (found) *found = ok;
  return ok ? TextOf(value) : std::u16string();
}

// Gives 0 when the item has no property set, so callers cannot tell that from a stored 0.
LONG LongProperty(IUnknown* item, LPCWSTR name) {
  InterfacePtr<IQX_PropertySet> properties;
  LONG value = 0;
  if (SUCCEEDED(item->QueryInterface(IID_IQX_PropertySet, reinterpret_cast<void**>(properties.Out()))))
    properties->GetLongProperty(StringObjectPtr(name).Get(), &value);
  return value;
}

// Allocates one character more than the text: "abc" takes 8 bytes. The result is null when the
// pool gives no memory, and otherwise belongs to the caller.
LPWSTR PoolText(ShrPool* pool, std::u16string_view value) {
  auto* copy = static_cast<LPWSTR>(ShrHeapAlloc(pool, (value.size() + 1) * sizeof(WCHAR), 0));
  if (copy) std::copy(value.begin(), value.end(), copy);
  return copy;
}

ExeItemRecord* MakeRecord(ExeWizardState* state, IUnknown* item) {
  auto* record = static_cast<ExeItemRecord*>(ShrHeapAlloc(state->pool, sizeof(ExeItemRecord), 0));
  if (!record) return nullptr;
  std::u16string url = StringProperty(item, u"URL");
  ItemUrl parsed = ItemUrl::Parse(url.c_str());
  record->name = PoolText(state->pool, StringProperty(item, u"Label"));
  record->empty = PoolText(state->pool, u"");
  record->library = PoolText(state->pool, text::View(parsed.IsValid() ? parsed.GetText(u"path") : nullptr));
  record->comment = PoolText(state->pool, StringProperty(item, u"Comment"));
  record->kind = KindFromType(StringProperty(item, u"Type"));
  // These kinds are not looked up in the virtual machine; they get the reference 0xC0000000, whose
  // high word is the same 0xC000 that marks a reference without a value below.
  if (record->kind != kExeItemQuery && record->kind != kExeItemReport && record->kind != kExeItemPipeline &&
      record->kind != 16527) {
    WORD id = 0;
    DWORD reference = VmResolveObject(state->ide ? state->ide->vm : nullptr, record->name, record->library, &id,
                                      record->kind);
    record->objectReference = reference;
    if (HIWORD(reference) != 0xC000) record->objectValue = VmGetObjectValue(state->ide->vm, reference);
  } else {
    record->objectReference = 0xC0000000u;
  }
  return record;
}

// The texts go before the record because their pointers are read from it.
void FreeRecord(ShrPool* pool, ExeItemRecord* record) {
  if (!record) return;
  for (LPWSTR text : {record->name, record->empty, record->library, record->comment, record->picture,
                      record->toolbarText, record->microhelp})
    ShrHeapFree(pool, text);
  ShrHeapFree(pool, record);
}

// Appends the entry item unchecked; false when the list refused it.
bool InsertItem(ExeWizardState* state, IUnknown* item) {
  bool hasLabel = false;
  std::u16string label = StringProperty(item, u"Label", &hasLabel);
  // The substitute is for a missing label only; a label that is present but empty is shown empty.
  // The record's name does not take the substitute.
  if (!hasLabel) label = LoadModuleString(kNoLabel);
  ExeItemRecord* record = MakeRecord(state, item);
  if (!record) return false;
  LVITEMW entry = {};
  entry.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_STATE;
  // The current row count as the index puts the new row at the end, so rows keep the provider's
  // order.
  entry.iItem = ItemCount(state->list);
  entry.pszText = label.data();
  entry.iImage = LongProperty(item, u"ImageIndex");
  // From a successful insert on, the row holds the only pointer to the record.
  entry.lParam = reinterpret_cast<LPARAM>(record);
  entry.state = INDEXTOSTATEIMAGEMASK(1);
  entry.stateMask = LVIS_STATEIMAGEMASK;
  int index = static_cast<int>(SendMessageW(state->list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&entry)));
  if (index < 0) {
    // No row took the record, so it has to be freed here or it would be lost.
    FreeRecord(state->pool, record);
    return false;
  }
  ListView_SetItemText(state->list, index, 1, record->comment);
  return true;
}

// Only what the generated menu can open: forms and windows, Gridlets and reports, pipelines.
bool IsOffered(std::u16string_view type, std::u16string_view label) {
  // The marks count anywhere in the label, so "w_main@1" is left out whatever its type.
  if (label.find(u"@1") != std::u16string_view::npos || label.find(u"@2") != std::u16string_view::npos) return false;
  WORD kind = KindFromType(type);
  return kind == kExeItemForm || kind == kExeItemReport || kind == kExeItemPipeline;
}

// Returns an empty vector both when the item has no children and when it is no provider or its
// enumerator cannot be had. Each element holds its own reference.
std::vector<InterfacePtr<IUnknown>> Children(IUnknown* item) {
  std::vector<InterfacePtr<IUnknown>> children;
  InterfacePtr<IUB_ProviderItem> provider;
  if (FAILED(item->QueryInterface(IID_IUB_ProviderItem, reinterpret_cast<void**>(provider.Out())))) return children;
  InterfacePtr<IEnumObjects> enumerator;
  if (FAILED(provider->GetChildren(enumerator.Out())) || !enumerator) return children;
  // Asking for a single child lets the fetched count be null, by the convention of COM
  // enumerators; any result other than S_OK ends the walk.
  for (InterfacePtr<IUnknown> child; enumerator->Next(1, child.Out(), nullptr) == S_OK;) children.push_back(child);
  return children;
}

}  // namespace

std::u16string LoadModuleString(UINT id) {
  LPCWSTR resource = nullptr;
  // With a buffer size of 0, LoadStringW stores a pointer to the resource text itself and returns
  // its length. That text is read-only and need not end in a null, hence the copy by length.
  int length = LoadStringW(ModuleInstance(), id, reinterpret_cast<LPWSTR>(&resource), 0);
  return length > 0 && resource ? std::u16string(resource, static_cast<size_t>(length)) : std::u16string();
}

// Messages that arrive before WM_INITDIALOG, such as WM_SETFONT, find no state attached and skip
// the page's handler.
INT_PTR RunPage(HWND page, UINT message, WPARAM wParam, LPARAM lParam, PageInit onInit, PageMessage onMessage) {
  if (message == WM_INITDIALOG) {
    auto* state = reinterpret_cast<ExeWizardState*>(reinterpret_cast<PROPSHEETPAGEW*>(lParam)->lParam);
    // Attached before onInit runs, because filling controls can send messages that come back
    // through this procedure and need the state.
    ShrDialogAttach(page, state);
    onInit(state, page);
    return ShrDialogDefault(page, message) | TRUE;
  }
  auto* state = static_cast<ExeWizardState*>(ShrDialogGetContext(page));
  INT_PTR handled = state ? onMessage(state, page, message, wParam, lParam) : 0;
  return ShrDialogDefault(page, message) | handled;
}

std::u16string ControlText(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  int length = control ? GetWindowTextLengthW(control) : 0;
  std::u16string value(static_cast<size_t>(length) + 1, u'\0');
  // The length is an upper estimate that can exceed the text, so the string is cut to the count
  // actually copied.
  if (length > 0) value.resize(static_cast<size_t>(GetWindowTextW(control, value.data(), length + 1)));
  else value.clear();
  return value;
}

// The old text is freed before the new one is copied, so the value must not point into the slot's
// own text. With emptyAsNull, an empty value leaves null in the slot instead of an empty string.
void ReplacePoolText(ShrPool* pool, LPWSTR* slot, std::u16string_view value, bool emptyAsNull) {
  ShrHeapFree(pool, *slot);
  *slot = emptyAsNull && value.empty() ? nullptr : PoolText(pool, value);
}

int ItemCount(HWND list) { return list ? static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)) : 0; }

bool IsItemChecked(HWND list, int index) {
  // The mask keeps only the state image bits: 0x2000 is checked, 0x1000 is not.
  return (SendMessageW(list, LVM_GETITEMSTATE, static_cast<WPARAM>(index), LVIS_STATEIMAGEMASK) & 0xF000) ==
         kCheckedState;
}

// Null when the row cannot be read; the record stays the list's, so callers must not free it.
ExeItemRecord* ItemRecord(HWND list, int index) {
  LVITEMW item = {};
  item.mask = LVIF_PARAM;
  item.iItem = index;
  if (!SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item))) return nullptr;
  return reinterpret_cast<ExeItemRecord*>(item.lParam);
}

int CheckedCount(HWND list) {
  int count = 0;
  for (int i = 0, n = ItemCount(list); i < n; ++i) count += IsItemChecked(list, i);
  return count;
}

int FirstChecked(HWND list) {
  for (int i = 0, n = ItemCount(list); i < n; ++i)
    if (IsItemChecked(list, i)) return i;
  return -1;
}

// Records come in row order and are borrowed from the list, valid only until FreeItemRecords runs.
std::vector<ExeItemRecord*> CheckedRecords(HWND list) {
  std::vector<ExeItemRecord*> records;
  for (int i = 0, n = ItemCount(list); i < n; ++i)
    if (IsItemChecked(list, i))
      if (ExeItemRecord* record = ItemRecord(list, i)) records.push_back(record);
  return records;
}

// Takes the checked records except queries and those marked hide. The texts are copied, so the
// result does not depend on the records afterwards.
std::vector<GeneratedItem> EligibleItems(HWND list) {
  std::vector<GeneratedItem> items;
  for (ExeItemRecord* record : CheckedRecords(list)) {
    if (record->kind == kExeItemQuery || record->hide) continue;
    items.push_back({std::u16string(text::View(record->name)), record->kind, std::u16string(text::View(record->comment)),
                     std::u16string(text::View(record->toolbarText)), std::u16string(text::View(record->microhelp)),
                     std::u16string(text::View(record->picture))});
  }
  return items;
}

// The rows stay and keep their old pointers, so call this once, when nothing will read the records
// again.
void FreeItemRecords(ShrPool* pool, HWND list) {
  for (int i = 0, n = ItemCount(list); i < n; ++i) FreeRecord(pool, ItemRecord(list, i));
}

// The first level holds nodes and the second the entries themselves. The result is 1 only when at
// least one entry was added and no insertion failed.
QX_EXE_API LONG PL_CollectExeItems(ExeWizardState* state, IUnknown* libraryItem) {
  if (!state || !libraryItem) return 0;
  bool inserted = false;
  for (const auto& node : Children(libraryItem)) {
    if (LongProperty(node.Get(), u"IsDefaultParents")) continue;
    for (const auto& entry : Children(node.Get())) {
      if (!IsOffered(StringProperty(entry.Get(), u"Type"), StringProperty(entry.Get(), u"Label"))) continue;
      // The first failed insertion ends the collection with 0; rows added before it stay in the
      // list with their records.
      if (!InsertItem(state, entry.Get())) return 0;
      inserted = true;
    }
  }
  return inserted ? 1 : 0;
}

}  // namespace qxlib::exe
