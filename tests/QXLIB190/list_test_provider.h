// list_test_provider.h - items for list browsers: an item whose properties, groups of members and commands
// the test sets, and a group of members. Used by the list browser tests and the list benchmark.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "framework/browser/action_interface.h"
#include "framework/holders/interface_ptr.h"
#include "framework/items/expansion_item.h"
#include "framework/items/object_item.h"

namespace listtest {

// The text a string object holds; empty for none.
inline std::u16string TextOf(IStringObject* text) {
  LPCWSTR buffer = nullptr;
  return text && SUCCEEDED(text->GetBuffer(&buffer)) && buffer ? std::u16string(buffer) : std::u16string();
}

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
  // A property the test named: its text, its number, or that it was dropped. Kept side by side in one vector
  // with the texts in one buffer, so that a list of thousands of rows reads each row's properties from two
  // places instead of a tree of nodes.
  struct Property {
    static constexpr uint32_t kNoText = UINT32_MAX;
    const std::u16string* name;  // shared by every item: each name is kept once
    uint32_t text = kNoText;     // where its text starts in m_values
    bool hasNumber = false;
    bool dropped = false;
    LONG number = 0;
  };
  Property& Slot(const std::u16string& name);
  const Property* Find(IStringObject* name) const;

  std::vector<Property> m_properties;
  std::u16string m_values;  // the texts one after the other, each ending in a NUL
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

// A context-menu command of a row: its label and menu command number, and how often it ran.
class Command final : public IQX_Action, public IQX_PropertySet {
 public:
  Command(std::u16string label, LONG menuCommandId) : m_label(std::move(label)), m_id(menuCommandId) {}

  HRESULT QueryInterface(REFIID riid, void** out) override;
  ULONG AddRef() override { return ++m_references; }
  ULONG Release() override;
  HRESULT Execute() override {
    ++m_executed;
    return S_OK;
  }
  HRESULT CanExecute(LONG* can) override;
  HRESULT GetProperty(IStringObject* name, IStringObject** value) override;
  HRESULT SetProperty(IStringObject*, IStringObject*) override { return E_FAIL; }
  HRESULT Reserved5(void*) override { return E_NOTIMPL; }
  HRESULT Reserved6(void*) override { return E_NOTIMPL; }
  // "MenuCommandID", "IsEnabled" (1) and "InsertSeparatorAfter" (0).
  HRESULT GetLongProperty(IStringObject* name, LONG* value) override;
  HRESULT SetLongProperty(IStringObject*, LONG) override { return E_FAIL; }
  HRESULT Reserved9(void*, void*) override { return E_NOTIMPL; }
  HRESULT Reserved10(void*, void*) override { return E_NOTIMPL; }

  int Executed() const { return m_executed; }

 private:
  std::u16string m_label;
  LONG m_id;
  int m_executed = 0;
  ULONG m_references = 1;
};

InterfacePtr<Command> MakeCommand(const std::u16string& label, LONG menuCommandId);

// An item for the URL with its label, type and URL "type"; the caller holds the only reference.
InterfacePtr<Item> MakeItem(IQX_ServiceContainer* services, const std::u16string& url, const std::u16string& label,
                            const std::u16string& type);
InterfacePtr<Group> MakeGroup(IQX_ServiceContainer* services, const std::u16string& url, const std::u16string& type);
// A file item below a folder path: URL "file://<folder>\<name>?type=File", label name, type "File".
InterfacePtr<Item> MakeFile(IQX_ServiceContainer* services, const std::u16string& folder, const std::u16string& name);

}  // namespace listtest
