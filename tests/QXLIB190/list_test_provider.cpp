// list_test_provider.cpp - items for list browsers whose properties, members and commands the test sets.
#include "list_test_provider.h"

namespace listtest {
namespace {

HRESULT Enumerate(const std::vector<InterfacePtr<IUnknown>>& elements, IEnumObjects** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  InterfacePtr<ICollectionObject> list;
  if (FAILED(ShrCollectionCreate(list.Out()))) return E_FAIL;
  for (const auto& element : elements) list->Append(element.Get());
  return list->Enumerate(out);
}

InterfacePtr<IStringObject> MakeText(const std::u16string& text) {
  InterfacePtr<IStringObject> made;
  ShrStringCreate(text.c_str(), made.Out());
  return made;
}

}  // namespace

Item& Item::Set(const std::u16string& name, const std::u16string& value) {
  m_dropped.erase(name);
  m_texts[name] = value;
  return *this;
}

Item& Item::SetNumber(const std::u16string& name, LONG value) {
  m_dropped.erase(name);
  m_numbers[name] = value;
  return *this;
}

Item& Item::Drop(const std::u16string& name) {
  m_texts.erase(name);
  m_numbers.erase(name);
  m_dropped.insert(name);
  return *this;
}

Item& Item::AddGroup(IUB_ProviderItem* group) {
  m_groups.emplace_back(group);
  return *this;
}

Item& Item::AddCommand(IUnknown* command) {
  m_commands.emplace_back(command);
  return *this;
}

HRESULT Item::GetChildren(IEnumObjects** out) {
  ++m_childrenAsked;
  return Enumerate(m_groups, out);
}

HRESULT Item::GetCommands(IEnumObjects** out) { return Enumerate(m_commands, out); }

HRESULT Item::GetProperty(IStringObject* name, IStringObject** value) {
  if (!value) return E_POINTER;
  *value = nullptr;
  std::u16string wanted = TextOf(name);
  if (m_dropped.count(wanted)) return E_FAIL;
  if (auto found = m_texts.find(wanted); found != m_texts.end()) return ShrStringCreate(found->second.c_str(), value);
  return CUB_ObjectItem::GetProperty(name, value);
}

HRESULT Item::GetLongProperty(IStringObject* name, LONG* value) {
  std::u16string wanted = TextOf(name);
  if (m_dropped.count(wanted)) return E_FAIL;
  if (auto found = m_numbers.find(wanted); found != m_numbers.end()) {
    if (!value) return E_POINTER;
    *value = found->second;
    return S_OK;
  }
  return CUB_ObjectItem::GetLongProperty(name, value);
}

Group::Group(IQX_ServiceContainer* services, IStringObject* url, LPCWSTR type) : CUB_ExpansionItem(services, url) {
  m_type.Assign(type);
}

Group& Group::Add(IUB_ProviderItem* member) {
  m_members.emplace_back(member);
  return *this;
}

HRESULT Group::GetChildren(IEnumObjects** out) { return Enumerate(m_members, out); }

HRESULT Command::QueryInterface(REFIID riid, void** out) {
  *out = nullptr;
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IQX_Action))
    *out = static_cast<IQX_Action*>(this);
  else if (IsEqualIID(riid, IID_IQX_PropertySet))
    *out = static_cast<IQX_PropertySet*>(this);
  else
    return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

ULONG Command::Release() {
  ULONG left = --m_references;
  if (left == 0) delete this;
  return left;
}

HRESULT Command::CanExecute(LONG* can) {
  *can = 1;
  return S_OK;
}

HRESULT Command::GetProperty(IStringObject* name, IStringObject** value) {
  *value = nullptr;
  if (TextOf(name) != u"Label") return E_FAIL;
  return ShrStringCreate(m_label.c_str(), value);
}

HRESULT Command::GetLongProperty(IStringObject* name, LONG* value) {
  std::u16string wanted = TextOf(name);
  if (wanted == u"MenuCommandID")
    *value = m_id;
  else if (wanted == u"IsEnabled")
    *value = 1;
  else if (wanted == u"InsertSeparatorAfter")
    *value = 0;
  else
    return E_FAIL;
  return S_OK;
}

InterfacePtr<Command> MakeCommand(const std::u16string& label, LONG menuCommandId) {
  return InterfacePtr<Command>::Adopt(new Command(label, menuCommandId));
}

InterfacePtr<Item> MakeItem(IQX_ServiceContainer* services, const std::u16string& url, const std::u16string& label,
                            const std::u16string& type) {
  auto item = InterfacePtr<Item>::Adopt(new Item(services, MakeText(url).Get()));
  // The default first column sorts on "Name".
  item->Set(u"Label", label).Set(u"Name", label).Set(u"Type", type);
  return item;
}

InterfacePtr<Group> MakeGroup(IQX_ServiceContainer* services, const std::u16string& url, const std::u16string& type) {
  return InterfacePtr<Group>::Adopt(new Group(services, MakeText(url).Get(), type.c_str()));
}

InterfacePtr<Item> MakeFile(IQX_ServiceContainer* services, const std::u16string& folder, const std::u16string& name) {
  return MakeItem(services, u"file://" + folder + u"\\" + name + u"?type=File", name, u"File");
}

}  // namespace listtest
