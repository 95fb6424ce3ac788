// type_configuration_maps.cpp - reading a configuration text and answering which child types and members a
// browser shows.
#include "framework/typeconfig/type_configuration_maps.h"

#include <new>
#include <string_view>

namespace qxlib {
namespace {

// Keeps two property sets keyed by type name and answers from them whether a child type or a label
// is shown. Queries go through Find, which lets an override hide the configured entry completely
// and remembers its last answer. The remembered entry is a bare pointer, so ForgetFound has to run
// before a map lets go of an entry or takes a new one. ApplyTypeChoice edits only an override that
// exists, so EnsureTypeOverride comes before it.
constexpr WCHAR kCategoryType[] = u"Category";
constexpr WCHAR kAnyMember[] = u"*";

struct FixedChildTypes {
  LPCWSTR type;
  std::initializer_list<LPCWSTR> children;
};

// Child types offered under some types whatever their present children are.
const FixedChildTypes kFixedChildTypes[] = {
    {u"Targets", {u"Workspaces", u"Libraries", u"Targets", u".NET Assemblies"}},
    {u"Workspaces", {u"Targets"}},
    {u"Gridlet Project", {u"Libraries", u"Gridlet Project"}},
};

// A missing map, a null name and a failed Get all end as an empty pointer, which callers read as
// "no rule".
InterfacePtr<CUB_ObjectTypeConfiguration> Lookup(IPropertySetObject* map, IStringObject* type) {
  InterfacePtr<CUB_ObjectTypeConfiguration> entry;
  LPCWSTR name = StringObjectPtr::Share(type).GetText();
  if (!map || !name) return entry;
  InterfacePtr<IUnknown> value;
  if (FAILED(map->Get(name, value.Out())) || !value) return entry;
  // Only these maps' own entries are ever stored in them.
  entry.AssignRaw(static_cast<CUB_ObjectTypeConfiguration*>(value.Get()));
  return entry;
}

// The key is the entry's own type name, so a later entry for the same type takes the earlier one's
// place.
HRESULT Store(IPropertySetObject* map, CUB_ObjectTypeConfiguration* entry) {
  LPCWSTR name = entry->TypeName().GetText();
  if (!map) return E_POINTER;
  if (!name) return E_INVALIDARG;
  return map->Set(name, entry);
}

}  // namespace

TypeConfigurationMaps::TypeConfigurationMaps() {
  if (FAILED(ShrPropertySetCreate(m_configuration.Out()))) m_configuration.Reset();
  if (FAILED(ShrPropertySetCreate(m_overrides.Out()))) m_overrides.Reset();
}

void TypeConfigurationMaps::Clear() {
  // Comes first because emptying the maps can destroy the entry m_found points to.
  ForgetFound();
  if (m_configuration) m_configuration->Clear();
  if (m_overrides) m_overrides->Clear();
}

void TypeConfigurationMaps::ForgetFound() const {
  m_foundFor.Reset();
  m_found = nullptr;
}

HRESULT TypeConfigurationMaps::SetConfiguration(LPCWSTR text) {
  if (!text) return E_INVALIDARG;
  Clear();
  int accepted = 0;
  std::u16string_view rest(text);
  for (size_t end = rest.find(u';'); end != std::u16string_view::npos; end = rest.find(u';')) {
    std::u16string_view segment = rest.substr(0, end);
    rest.remove_prefix(end + 1);
    // No memory for an entry ends the text like a rejected one.
    auto* entry = new CUB_ObjectTypeConfiguration();
    if (!entry) break;
    if (!entry->Parse(segment)) {
      delete entry;  // never held, so its count is 0
      break;
    }
    // Raises the count from 0 to 1, so an entry that Store refuses is destroyed when this holder
    // leaves scope.
    InterfacePtr<CUB_ObjectTypeConfiguration> held(entry);
    // A segment may name a type already taken, and storing it then releases the entry it replaces.
    ForgetFound();
    if (FAILED(Store(m_configuration.Get(), entry))) break;
    ++accepted;
  }
  // Entries taken before a rejected segment stay: if the second of three segments is rejected,
  // accepted is 1, the result is S_OK and the third is not looked at.
  return accepted > 0 ? S_OK : E_FAIL;
}

InterfacePtr<CUB_ObjectTypeConfiguration> TypeConfigurationMaps::FindOverride(IStringObject* type) const {
  return Lookup(m_overrides.Get(), type);
}

InterfacePtr<CUB_ObjectTypeConfiguration> TypeConfigurationMaps::FindConfiguration(IStringObject* type) const {
  return Lookup(m_configuration.Get(), type);
}

InterfacePtr<CUB_ObjectTypeConfiguration> TypeConfigurationMaps::Find(IStringObject* type) const {
  // Compares the object, not its text, so an equal name in another string object just takes the
  // full lookup. A null m_found is an answer too: the type is known to have no rule.
  if (type && m_foundFor.Get() == type) return InterfacePtr<CUB_ObjectTypeConfiguration>(m_found);
  InterfacePtr<CUB_ObjectTypeConfiguration> entry = FindOverride(type);
  if (!entry) entry = FindConfiguration(type);
  if (type) {
    m_foundFor = StringObjectPtr::Share(type);
    m_found = entry.Get();
  }
  return entry;
}

BOOL TypeConfigurationMaps::IsChildTypeShown(IStringObject* parentType, IStringObject* childType) const {
  InterfacePtr<CUB_ObjectTypeConfiguration> entry = Find(parentType);
  return entry ? entry->ShowsChildType(childType) : TRUE;
}

BOOL TypeConfigurationMaps::IsLabelShown(IStringObject* type, IStringObject* label) const {
  InterfacePtr<CUB_ObjectTypeConfiguration> entry = Find(type);
  return entry ? entry->MatchesPattern(label) : TRUE;
}

HRESULT TypeConfigurationMaps::EnsureTypeOverride(IStringObject* type, std::span<const StringObjectPtr> childTypes) {
  LPCWSTR name = StringObjectPtr::Share(type).GetText();
  if (!name) return E_INVALIDARG;
  // An override already there is left alone, so display choices made in it survive a repeated
  // call.
  if (text::EqualNoCase(name, kCategoryType) || FindOverride(type)) return S_FALSE;

  InterfacePtr<CUB_ObjectTypeConfiguration> configured = FindConfiguration(type);
  // Once stored, the override hides the configured entry from Find, so its pattern is carried
  // over; otherwise labels it filters out would be admitted.
  StringObjectPtr pattern =
      configured && configured->SourcePattern() ? configured->SourcePattern() : StringObjectPtr(kAnyMember);
  auto* entry = new CUB_ObjectTypeConfiguration(type, kObjectTypeResponseNone, pattern.Get());
  if (!entry) return E_OUTOFMEMORY;
  InterfacePtr<CUB_ObjectTypeConfiguration> held(entry);
  for (const StringObjectPtr& childType : childTypes) {
    // The item's children are listed up to the first one without a type.
    if (!childType) break;
    entry->AppendChildType(childType.Get());
  }
  for (const FixedChildTypes& fixed : kFixedChildTypes) {
    if (!text::EqualNoCase(name, fixed.type)) continue;
    for (LPCWSTR child : fixed.children) entry->AppendChildType(StringObjectPtr(child).Get());
  }
  // Find may have remembered the configured entry, or none, for this type and would keep giving
  // that answer instead of the new override.
  ForgetFound();
  return Store(m_overrides.Get(), entry);
}

HRESULT TypeConfigurationMaps::ApplyTypeChoice(IStringObject* parentType, IStringObject* childType, BOOL marked) {
  if (!childType) return E_INVALIDARG;
  // The entry is changed in place and stays in its map, so what Find remembers remains valid.
  InterfacePtr<CUB_ObjectTypeConfiguration> entry = FindOverride(parentType);
  if (!entry) return S_FALSE;
  if (marked) {
    entry->RemoveChildType(childType);
    return S_OK;
  }
  return entry->AppendChildType(childType);
}

}  // namespace qxlib
