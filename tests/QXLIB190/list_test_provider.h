// list_test_provider.h - items for list browsers: an item whose properties, groups of members and commands
// the test sets, and a group of members. Used by the list browser tests and the list benchmark.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "framework/holders/interface_ptr.h"
#include "framework/items/expansion_item.h"
#include "framework/items/object_item.h"

namespace listtest {

// An item with the properties the test gives it. Properties it was not given are the item base's; a
// property that was dropped answers E_FAIL.
class Item : public CUB_ObjectItem {
 public:
  Item(IQX_ServiceContainer* services, IStringObject* url) : CUB_ObjectItem(services, url) {}

  Item& Set(const std::u16string& name, const std::u16string& value);
  Item& SetNumber(const std::u16string& name, LONG value);
  Item& Drop(const std::u16string& name);
  // Children of an item are its groups, in the order added.
  Item& AddGroup(IUB_ProviderItem* group);
  Item& AddCommand(IUnknown* command);
  // How often GetChildren was asked.
  int ChildrenAsked() const { return m_childrenAsked; }

  HRESULT GetChildren(IEnumObjects** out) override;
  HRESULT GetCommands(IEnumObjects** out) override;
  HRESULT GetProperty(IStringObject* name, IStringObject** value) override;
  HRESULT GetLongProperty(IStringObject* name, LONG* value) override;

 private:
  std::map<std::u16string, std::u16string> m_texts;
  std::map<std::u16string, LONG> m_numbers;
  std::set<std::u16string> m_dropped;
  std::vector<InterfacePtr<IUnknown>> m_groups;
  std::vector<InterfacePtr<IUnknown>> m_commands;
  int m_childrenAsked = 0;
};

// A group of members of one type; a group whose type holds "^" is the item's parents.
class Group : public CUB_ExpansionItem {
 public:
  Group(IQX_ServiceContainer* services, IStringObject* url, LPCWSTR type);
  Group& Add(IUB_ProviderItem* member);
  HRESULT GetChildren(IEnumObjects** out) override;

 private:
  std::vector<InterfacePtr<IUnknown>> m_members;
};

// An item for the URL with its label, type and URL "type"; the caller holds the only reference.
InterfacePtr<Item> MakeItem(IQX_ServiceContainer* services, const std::u16string& url, const std::u16string& label,
                            const std::u16string& type);
InterfacePtr<Group> MakeGroup(IQX_ServiceContainer* services, const std::u16string& url, const std::u16string& type);
// A file item below a folder path: URL "file://<folder>\<name>?type=File", label name, type "File".
InterfacePtr<Item> MakeFile(IQX_ServiceContainer* services, const std::u16string& folder, const std::u16string& name);

}  // namespace listtest
