// entry_records.cpp - library entry records made from items, and the source file of an entry.
#include <algorithm>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "framework/items/item_interfaces.h"
#include "framework/items/provider_services.h"
#include "framework/url/item_url.h"
#include "framework/url/url_parts.h"
#include "framework/utilities/entry_names.h"
#include "framework/utilities/entry_services.h"
#include "framework/utilities/item_utilities.h"

namespace qxlib {
namespace {

// Kinds by the item's "Type": the record's kind code and, for the entry kinds, the entry suffix with its
// kind letter.
struct ItemKind {
  std::u16string_view type;
  LONG code;
  std::u16string_view suffix;
  WCHAR letter;
};

constexpr ItemKind kItemKinds[] = {
    {u"Application", 6, u"apl", u'a'}, {u"Gridlet", 7, u"gto", u'd'},     {u"Function", 8, u"fun", u'f'},
    {u"Project", 12, u"jjj", u'j'},    {u"Menu", 9, u"men", u'm'},        {u"Pipeline", 11, u"pip", u'p'},
    {u"Query", 13, u"qry", u'q'},      {u"Structure", 14, u"str", u's'},  {u"User Object", 15, u"udo", u'u'},
    {u"Window", 16, u"win", u'w'},     {u"Proxy", 23, u"xxy", u'x'},      {u"Form", 1, {}, 0},
    {u"Drive", 24, {}, 0},             {u"Folder", 3, {}, 0},             {u"Library", 5, {}, 0},
};

const ItemKind* KindOfType(std::u16string_view type) {
  for (const ItemKind& kind : kItemKinds)
    if (kind.type == type) return &kind;
  return nullptr;
}

WCHAR LetterOfSuffix(std::u16string_view suffix) {
  for (const ItemKind& kind : kItemKinds)
    if (!kind.suffix.empty() && kind.suffix == suffix) return kind.letter;
  return 0;
}

// Copies at most capacity - 1 characters and terminates; nothing for a null buffer.
void CopyBounded(LPWSTR buffer, size_t capacity, std::u16string_view value) {
  if (!buffer || capacity == 0) return;
  size_t length = std::min(value.size(), capacity - 1);
  value.copy(buffer, length);
  buffer[length] = 0;
}

// The folder an entry's source file lies in: the folder of its library, without a closing backslash.
std::u16string SourceFolderOf(std::u16string_view libraryPath) {
  size_t slash = libraryPath.rfind(u'\\');
  return std::u16string(slash == std::u16string_view::npos ? std::u16string_view() : libraryPath.substr(0, slash));
}

// Calls the function for every child item of the item, in order, while it answers true.
template <typename Function>
void ForEachChild(IUB_ProviderItem* item, Function function) {
  InterfacePtr<IEnumObjects> children;
  if (!item || FAILED(item->GetChildren(children.Out())) || !children) return;
  for (;;) {
    InterfacePtr<IUnknown> child;
    if (children->Next(1, child.Out(), nullptr) != S_OK || !child) return;
    InterfacePtr<IUB_ProviderItem> childItem;
    if (FAILED(child->QueryInterface(IID_IUB_ProviderItem, reinterpret_cast<void**>(childItem.Out()))) || !childItem)
      continue;
    if (!function(childItem.Get())) return;
  }
}

}  // namespace

std::u16string EntryNameOfItem(IUnknown* item) {
  StringObjectPtr type;
  ItemUtilities::GetItemProperty(item, StringObjectPtr(u"Type"), type);
  return EntryNameOfItem(item, type.GetText());
}

std::u16string EntryNameOfItem(IUnknown* item, LPCWSTR type) {
  // The name's kept object serves every call: a walk asks it of every selected entry, and a name made for each
  // was an allocation, a copy and a free per entry. Only a name that cannot be kept is made for the call.
  static IStringObject* const labelName = StringObjectPtr::Kept(u"Label");
  StringObjectPtr label;
  ItemUtilities::GetItemProperty(item, labelName ? StringObjectPtr::Share(labelName) : StringObjectPtr(u"Label"),
                                 label);
  std::u16string name = TextOf(label);
  if (const ItemKind* kind = KindOfType(text::View(type)); kind && !kind->suffix.empty())
    name.append(u".").append(kind->suffix);
  return name;
}

LibEntryRecord* ItemUtilities::NewEntryRecord() {
  void* block = ShrHeapAlloc(Pool(), sizeof(LibEntryRecord), 0);
  if (!block) return nullptr;
  auto* record = new (block) LibEntryRecord{};
  record->kindCode = 1;
  return record;
}

void ItemUtilities::FreeEntryRecords(LibEntryRecord* record) {
  if (!PL_UtilEntryDelete) return;
  // Tail first, without recursion: a chain may be as long as the item's parents are deep.
  std::vector<LibEntryRecord*> chain;
  for (LibEntryRecord* link = record; link; link = link->link) chain.push_back(link);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) PL_UtilEntryDelete(m_context, *it, 0);
}

void ItemUtilities::ItemToEntryRecord(IUnknown* item, LibEntryRecord* record) {
  if (!record) return;
  StringObjectPtr label;
  StringObjectPtr type;
  GetItemProperty(item, StringObjectPtr(u"Label"), label);
  GetItemProperty(item, StringObjectPtr(u"Type"), type);

  std::u16string name = TextOf(label);
  if (const ItemKind* kind = KindOfType(text::View(type.GetText()))) {
    record->kindCode = kind->code;
    if (!kind->suffix.empty()) name.append(u".").append(kind->suffix);
  }
  // A record filled again gives up what it held, so that nothing of it is lost in the pool.
  ShrHeapFree(Pool(), record->name);
  record->name = HeapCopy(name.c_str());
  ShrHeapFree(Pool(), record->comment);
  record->comment = nullptr;
  StringObjectPtr comment;
  if (GetItemProperty(item, StringObjectPtr(u"Comment"), comment)) record->comment = HeapCopy(comment.GetText());

  FreeEntryRecords(record->link);
  record->link = NewEntryRecord();
  ShrHeapFree(Pool(), record->key);
  record->key = nullptr;

  StringObjectPtr urlText;
  if (!GetItemProperty(item, StringObjectPtr(u"URL"), urlText)) return;
  ItemUrl url = ItemUrl::Parse(urlText.Get());
  if (!url.IsValid()) return;
  if (LPCWSTR path = url.GetText(kUrlPath)) {
    record->key = HeapCopy(path);
    if (record->link) record->link->key = HeapCopy(path);
  }
  std::u16string entry;
  bool hasEntry = false;
  if (LPCWSTR object = url.GetText(kUrlObject)) {
    entry = object;
    hasEntry = true;
  }
  url.Remove(kUrlObject);
  url.Set(u"action", u"open");
  url.Remove(kUrlService);
  if (type) url.Set(kUrlService, type.Get());
  url.Remove(kUrlType);
  if (hasEntry) url.Set(u"entry", entry.c_str());
  StringObjectPtr request;
  if (FAILED(url.Format(request.Out()))) return;
  ShrHeapFree(Pool(), record->entryText);
  record->entryText = HeapCopy(request.GetText());
}

HRESULT ItemUtilities::BuildEntrySourcePath(IUnknown* item, LPWSTR path, LPWSTR libraryPath, LPWSTR objectName) {
  CopyBounded(path, kEntrySourcePathCapacity, {});
  CopyBounded(libraryPath, kEntryPartCapacity, {});
  CopyBounded(objectName, kEntryPartCapacity, {});
  if (!path) return E_POINTER;
  StringObjectPtr urlText;
  if (!GetItemProperty(item, StringObjectPtr(u"URL"), urlText)) return E_FAIL;
  ItemUrl url = ItemUrl::Parse(urlText.Get());
  if (!url.IsValid()) return E_FAIL;

  LPCWSTR object = url.GetText(kUrlObject);
  if (text::View(url.GetText(kUrlService)) != kLibraryService || !object) {
    LPCWSTR filePath = url.GetText(kUrlPath);
    if (!filePath) return E_FAIL;
    CopyBounded(path, kEntrySourcePathCapacity, filePath);
    return S_OK;
  }

  LibEntryRecord* record = NewEntryRecord();
  if (!record) return E_OUTOFMEMORY;
  ItemToEntryRecord(item, record);
  std::u16string library = record->link ? std::u16string(text::View(record->link->key)) : std::u16string();
  std::u16string_view recordName = text::View(record->name);
  std::u16string file = SourceFolderOf(library) + u"\\" + object;
  std::u16string objectFile = object;
  if (size_t dot = recordName.rfind(u'.'); dot != std::u16string_view::npos) {
    WCHAR suffix[8] = {};
    PL_SetName(suffix, 8, LetterOfSuffix(recordName.substr(dot + 1)), 3);
    file.append(u".").append(suffix);
    objectFile.append(u".").append(suffix);
  }
  FreeEntryRecords(record);
  CopyBounded(libraryPath, kEntryPartCapacity, library);
  CopyBounded(objectName, kEntryPartCapacity, objectFile);
  CopyBounded(path, kEntrySourcePathCapacity, file);
  return S_OK;
}

void ItemUtilities::CollectEntryRecords(ShrList* first, ShrList* second, std::vector<std::u16string>* problems) {
  if (!FP_CreateLibraryListExpansions) return;
  StringObjectPtr url(kComputerFactoryUrl);
  InterfacePtr<IUB_ProviderItem> libraries;
  if (FAILED(FP_CreateLibraryListExpansions(m_services.Get(), url.Get(), IID_IUB_ProviderItem,
                                            reinterpret_cast<void**>(libraries.Out()))) ||
      !libraries)
    return;
  StringObjectPtr urlName(u"URL");
  ForEachChild(libraries.Get(), [&](IUB_ProviderItem* library) {
    if (!m_currentLibrary.empty()) {
      StringObjectPtr libraryUrl;
      if (!GetItemProperty(library, urlName, libraryUrl)) return true;
      ItemUrl parts = ItemUrl::Parse(libraryUrl.Get());
      if (!text::EqualNoCase(text::View(parts.GetText(kUrlPath)), m_currentLibrary)) return true;
    }
    // The caller names what was wrong in its own message; the library's would say it again.
    InterfacePtr<IQX_PropertySet> properties;
    if (problems && SUCCEEDED(library->QueryInterface(IID_IQX_PropertySet, reinterpret_cast<void**>(properties.Out()))) &&
        properties)
      properties->SetLongProperty(StringObjectPtr(u"Quiet").Get(), 1);
    ForEachChild(library, [&](IUB_ProviderItem* kindFolder) {
      ForEachChild(kindFolder, [&](IUB_ProviderItem* entry) {
        if (!IsLibraryEntryType(entry)) return true;
        LibEntryRecord* record = NewEntryRecord();
        if (!record) return false;
        ItemToEntryRecord(entry, record);
        ShrListAppend(first, record);
        ShrListAppend(second, record);
        return true;
      });
      return true;
    });
    // The library looked at itself as it was entered: locked, damaged or listed in part, it says so.
    StringObjectPtr problem;
    if (problems && GetItemProperty(library, StringObjectPtr(u"Problem"), problem) && problem.GetText())
      problems->emplace_back(problem.GetText());
    return true;
  });
}

}  // namespace qxlib
