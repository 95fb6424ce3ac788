// list_test_provider.cpp - items for list browsers whose properties, members and commands the test sets.
#include "list_test_provider.h"

#include <mutex>
#include <unordered_set>

namespace listtest {
namespace {

// Gives list browsers items, groups and commands that answer with what a test has put into them.
// An item's setters write into one slot per property name, and its getters look there first and
// fall back on the base item for names or kinds of value not set. Children and commands are handed
// out as a newly built collection on each request, so a later addition shows the next time they
// are asked for. Commands count how often they are executed, for the test to read afterwards. The
// Make functions return objects whose first reference belongs to the caller.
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

// The one copy of a property name; it lives as long as the process, as the items that point to it may.
const std::u16string* Intern(const std::u16string& name) {
  static std::mutex lock;
  static auto* names = new std::unordered_set<std::u16string>();
  std::lock_guard<std::mutex> guard(lock);
  // Inserting a name already there returns the existing one. Elements of an unordered_set stay
  // where they are when it grows, so the pointers given out remain good.
  return &*names->insert(name).first;
}

}  // namespace

// Finds the entry for a name or adds an empty one. The reference points into a vector, so it holds
// only until the next new name is added.
Item::Property& Item::Slot(const std::u16string& name) {
  for (Property& property : m_properties)
    if (*property.name == name) return property;
  return m_properties.emplace_back(Property{Intern(name)});
}

const Item::Property* Item::Find(IStringObject* name) const {
  LPCWSTR buffer = nullptr;
  std::u16string_view wanted;
  if (name && SUCCEEDED(name->GetBuffer(&buffer)) && buffer) wanted = buffer;
  for (const Property& property : m_properties)
    if (*property.name == wanted) return &property;
  return nullptr;
}

Item& Item::Set(const std::u16string& name, const std::u16string& value) {
  Property& property = Slot(name);
  // Setting a value takes back an earlier Drop.
  property.dropped = false;
  // A text set again goes at the end; the old one stays unused in the buffer.
  property.text = static_cast<uint32_t>(m_values.size());
  // The place is kept as an offset because growing the buffer may move it. On a new item, "a.txt"
  // set as Label starts at 0 and takes 6 units with its NUL, so the next text starts at 6.
  m_values.append(value.c_str()).push_back(u'\0');
  return *this;
}

Item& Item::SetNumber(const std::u16string& name, LONG value) {
  Property& property = Slot(name);
  property.dropped = false;
  // A flag of its own, so that 0 can be a number the test has set.
  property.hasNumber = true;
  property.number = value;
  return *this;
}

Item& Item::Drop(const std::u16string& name) {
  // The entry stays in the list, marked as dropped; without it the getters would fall back on the
  // base item instead of failing.
  Property& property = Slot(name);
  property.text = Property::kNoText;
  property.hasNumber = false;
  property.dropped = true;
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
  // Counted before anything else, so a request that fails is counted too.
  ++m_childrenAsked;
  return Enumerate(m_groups, out);
}

HRESULT Item::GetCommands(IEnumObjects** out) { return Enumerate(m_commands, out); }

HRESULT Item::GetProperty(IStringObject* name, IStringObject** value) {
  if (!value) return E_POINTER;
  *value = nullptr;
  const Property* found = Find(name);
  if (found && found->dropped) return E_FAIL;
  // The NUL that Set puts after each text ends the string here, before the next property's text
  // begins.
  if (found && found->text != Property::kNoText) return ShrStringCreate(m_values.c_str() + found->text, value);
  return CUB_ObjectItem::GetProperty(name, value);
}

HRESULT Item::GetLongProperty(IStringObject* name, LONG* value) {
  const Property* found = Find(name);
  if (found && found->dropped) return E_FAIL;
  // A property set only as text has no number here, so the base item is asked; the text is not
  // converted.
  if (found && found->hasNumber) {
    if (!value) return E_POINTER;
    *value = found->number;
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
  // Both requests get the action side of the object, since COM expects one and the same pointer
  // whenever IUnknown is asked for.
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
  // The count is copied first, as the member is gone once the object has deleted itself.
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
  // A new command already counts one reference; Adopt takes that one over instead of adding
  // another, which would keep the command from ever being deleted.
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
