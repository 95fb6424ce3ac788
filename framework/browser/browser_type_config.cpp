// browser_type_config.cpp - which children and members a browser shows: its object-type configuration, the
// overrides of the context menu's display choices, the label rules and the file filter.
#include <string_view>
#include <vector>

#include "framework/browser/browser.h"
#include "framework/browser/browser_item.h"
#include "framework/browser/browser_support.h"
#include "framework/browser/file_filter.h"

namespace {

// Labels that name objects of workspaces only; without workspaces the IDE hides them.
constexpr std::u16string_view kWorkspaceOnlyMarks[] = {u"@1", u"@2"};

bool HasWorkspaceOnlyMark(const StringObjectPtr& label) {
  std::u16string_view text = text::View(label.GetText());
  for (std::u16string_view mark : kWorkspaceOnlyMarks) {
    if (text.find(mark) != std::u16string_view::npos) return true;
  }
  return false;
}

}  // namespace

HRESULT CUB_Browser::SetObjectTypeConfiguration(LPCWSTR configuration) {
  if (!configuration) return E_INVALIDARG;
  HRESULT result = m_typeMaps.SetConfiguration(configuration);
  if (result == S_OK) Rebuild(0, nullptr);
  return result;
}

BOOL CUB_Browser::IsChildTypeShown(IStringObject* parentType, IStringObject* childType) const {
  return m_typeMaps.IsChildTypeShown(parentType, childType);
}

BOOL CUB_Browser::IsLabelShown(IUB_ProviderItem* item, StringObjectPtr* labelRead, StringObjectPtr* typeRead) {
  // A fill asks every member: the names' kept objects are found once, and the item's property set is asked for
  // once for both, as CUB_BrowserItem::GetItemProperty would ask it for each.
  static IStringObject* const labelName = StringObjectPtr::Kept(u"Label");
  static IStringObject* const typeName = StringObjectPtr::Kept(u"Type");
  InterfacePtr<IQX_PropertySet> properties;
  const auto read = [&](IStringObject* kept, LPCWSTR name, StringObjectPtr& value) -> BOOL {
    if (!kept) return CUB_BrowserItem::GetItemProperty(item, name, value);
    if (!item) return 0;
    if (!properties &&
        (FAILED(item->QueryInterface(IID_IQX_PropertySet, reinterpret_cast<void**>(properties.Out()))) || !properties))
      return 0;
    StringObjectPtr got;
    if (FAILED(properties->GetProperty(kept, got.Out())) || !got) return 0;
    value = std::move(got);
    return 1;
  };
  StringObjectPtr label;
  if (!read(labelName, u"Label", label)) return 0;
  if (!(ContextFlags() & qxlib::kWorkspaceFlags) && HasWorkspaceOnlyMark(label)) return 0;
  StringObjectPtr type;
  if (!read(typeName, u"Type", type)) return 0;
  const BOOL shown = m_typeMaps.IsLabelShown(type.Get(), label.Get());
  // Handed over, not shared: the caller keeps them for the row.
  if (shown && labelRead) *labelRead = std::move(label);
  if (shown && typeRead) *typeRead = std::move(type);
  return shown;
}

void CUB_Browser::EnsureTypeOverride(CUB_BrowserItem* record) {
  StringObjectPtr type;
  if (!record || !record->GetItemProperty(u"Type", type)) return;
  // Looked at before the children are read: reading them may be slow (a library lists its entries).
  if (qxlib::TypeIs(type, u"Category") || m_typeMaps.FindOverride(type.Get())) return;
  std::vector<StringObjectPtr> childTypes;
  InterfacePtr<IEnumObjects> children;
  if (record->Item() && SUCCEEDED(record->Item()->GetChildren(children.Out())) && children) {
    for (InterfacePtr<IUB_ProviderItem> child; qxlib::NextItem(children.Get(), child);) {
      StringObjectPtr childType;
      if (!CUB_BrowserItem::GetItemProperty(child.Get(), u"Type", childType)) break;
      childTypes.push_back(childType);
    }
  }
  m_typeMaps.EnsureTypeOverride(type.Get(), childTypes);
}

HRESULT CUB_Browser::HasDisplayableChildren(IUB_ProviderItem* item, LONG* has) {
  if (!item || !has) return E_INVALIDARG;
  *has = 0;
  qxlib::WaitCursor wait;
  InterfacePtr<IEnumObjects> children;
  if (FAILED(item->GetChildren(children.Out())) || !children) return S_OK;
  StringObjectPtr parentType;
  CUB_BrowserItem::GetItemProperty(item, u"Type", parentType);
  for (InterfacePtr<IUB_ProviderItem> child; qxlib::NextItem(children.Get(), child);) {
    // The node that holds the item's parents is never shown as a child.
    LONG parents = 0;
    if (CUB_BrowserItem::GetItemLongProperty(child.Get(), u"IsDefaultParents", &parents) && parents) continue;
    StringObjectPtr childType;
    CUB_BrowserItem::GetItemProperty(child.Get(), u"Type", childType);
    if (IsChildTypeShown(parentType.Get(), childType.Get())) {
      *has = 1;
      break;
    }
  }
  return S_OK;
}

BOOL CUB_Browser::MatchesFileFilter(IStringObject* name) const {
  return qxlib::FileFilterMatches(m_fileFilter, StringObjectPtr::Share(name).GetText());
}
