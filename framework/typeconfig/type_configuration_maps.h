// type_configuration_maps.h - a browser's two sets of object-type rules: the configuration its host hands
// it as text, and the overrides the context menu's display choices make, consulted first.
#pragma once

#include <windows.h>

#include <span>

#include <qxshr190.h>

#include "framework/holders/interface_ptr.h"
#include "framework/holders/string_object_ptr.h"
#include "framework/typeconfig/object_type_configuration.h"

namespace qxlib {

class TypeConfigurationMaps {
 public:
  // Makes both maps; a map that cannot be made stays missing and is treated as empty.
  TypeConfigurationMaps();

  // Empties both maps, then takes the entries of the text one ";"-terminated segment at a time; the first
  // rejected segment ends the text (text after the last ";" is never read). S_OK when at least one entry
  // was taken, E_FAIL when none, E_INVALIDARG for a null text.
  HRESULT SetConfiguration(LPCWSTR text);
  void Clear();

  // The rule for a type: the override first, then the configuration; empty when neither has one.
  [[nodiscard]] InterfacePtr<CUB_ObjectTypeConfiguration> Find(IStringObject* type) const;
  [[nodiscard]] InterfacePtr<CUB_ObjectTypeConfiguration> FindOverride(IStringObject* type) const;
  [[nodiscard]] InterfacePtr<CUB_ObjectTypeConfiguration> FindConfiguration(IStringObject* type) const;

  // Whether items of the child type are shown under an item of the parent type; a type without a rule
  // shows every child type.
  [[nodiscard]] BOOL IsChildTypeShown(IStringObject* parentType, IStringObject* childType) const;
  // Whether a member with this label passes the rule of its type; a type without a rule admits every label.
  [[nodiscard]] BOOL IsLabelShown(IStringObject* type, IStringObject* label) const;

  // Gives an item's type an override when it has none yet: the configured pattern (else "*") and, as child
  // types, the types of the item's children in order followed by the fixed additions of some types.
  // Categories get no override.
  HRESULT EnsureTypeOverride(IStringObject* type, std::span<const StringObjectPtr> childTypes);
  // A display choice: a marked (shown) child type is taken out of the parent type's override, an unmarked
  // one is added. S_FALSE when the parent type has no override.
  HRESULT ApplyTypeChoice(IStringObject* parentType, IStringObject* childType, BOOL marked);

  // For reading: the maps change only through the members above.
  IPropertySetObject* ConfigurationMap() const { return m_configuration.Get(); }
  IPropertySetObject* OverrideMap() const { return m_overrides.Get(); }

 private:
  // Forgets the rule found last, when an entry comes or goes.
  void ForgetFound() const;

  InterfacePtr<IPropertySetObject> m_configuration;
  InterfacePtr<IPropertySetObject> m_overrides;
  // The type object Find was asked about last and what it found (an entry's own changes show through it): a
  // fill asks about every member, and the members of one node share their type object. The type is held, so
  // that no other object takes its place; the entry is the maps' own, forgotten before they let it go.
  mutable StringObjectPtr m_foundFor;
  mutable CUB_ObjectTypeConfiguration* m_found = nullptr;
};

}  // namespace qxlib
