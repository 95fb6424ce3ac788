// tree_provider.cpp - items, groups and commands of the tree browser's test provider.
#include "tree_provider.h"

#include <algorithm>
#include <atomic>

#include "framework/browser/action_interface.h"
#include "framework/items/expansion_item.h"
#include "framework/items/object_item.h"
#include "framework/url/item_url.h"
#include "framework/url/url_parts.h"

namespace treetest {
namespace {

// Turns the nodes of an in-memory model into provider items that a tree browser can list.
// MakeTreeItem makes an item for a node; the item's GetChildren sorts the node's children into
// groups, and each group makes fresh items for its members when listed in turn. Items and groups
// point straight at the model's nodes and share ownership of the model, so nodes must keep their
// addresses. Listings and executed commands are written back to the model, where tests read them.
std::u16string NameOf(IStringObject* name) {
  LPCWSTR text = nullptr;
  if (!name || FAILED(name->GetBuffer(&text)) || !text) return {};
  return text;
}

InterfacePtr<IStringObject> MakeText(const std::u16string& text) {
  IStringObject* made = nullptr;
  if (FAILED(ShrStringCreate(text.c_str(), &made))) made = nullptr;
  return InterfacePtr<IStringObject>::Adopt(made);
}

HRESULT EnumerateAll(const std::vector<InterfacePtr<IUnknown>>& objects, IEnumObjects** out) {
  ICollectionObject* list = nullptr;
  if (FAILED(ShrCollectionCreate(&list))) return E_OUTOFMEMORY;
  // Empty input is no special case: the caller gets whatever the collection enumerates when
  // nothing was appended.
  for (const auto& object : objects) list->Append(object.Get());
  HRESULT result = list->Enumerate(out);
  list->Release();
  return result;
}

// A command of an item's context menu; executing it is recorded in the model.
class TestAction final : public IQX_Action, public IQX_PropertySet {
 public:
  TestAction(CommandSetup setup, std::shared_ptr<TreeModel> model) : m_setup(std::move(setup)), m_model(std::move(model)) {}

  HRESULT QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // Both bases derive from IUnknown, so IUnknown is answered through IQX_Action each time; COM
    // compares that pointer to tell whether two interfaces belong to one object.
    if (IsSameIid(riid, IID_IUnknown) || IsSameIid(riid, IID_IQX_Action))
      *out = static_cast<IQX_Action*>(this);
    else if (IsSameIid(riid, IID_IQX_PropertySet))
      *out = static_cast<IQX_PropertySet*>(this);
    else
      return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return static_cast<ULONG>(++m_references); }
  ULONG Release() override {
    // The new count is kept in a local because the members are gone after the delete.
    LONG left = --m_references;
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }
  HRESULT Execute() override {
    // Records the label, not the command id, and does so whatever the enabled flag says.
    m_model->executed.push_back(m_setup.label);
    return S_OK;
  }
  HRESULT CanExecute(LONG* can) override {
    if (!can) return E_POINTER;
    *can = m_setup.enabled;
    return S_OK;
  }
  HRESULT GetProperty(IStringObject* name, IStringObject** value) override {
    if (!value) return E_POINTER;
    *value = nullptr;
    if (NameOf(name) != u"Label") return E_FAIL;
    return ShrStringCreate(m_setup.label.c_str(), value);
  }
  HRESULT SetProperty(IStringObject*, IStringObject*) override { return E_NOTIMPL; }
  HRESULT Reserved5(void*) override { return E_NOTIMPL; }
  HRESULT Reserved6(void*) override { return E_NOTIMPL; }
  HRESULT GetLongProperty(IStringObject* name, LONG* value) override {
    if (!value) return E_POINTER;
    // Names must match exactly. A null or unreadable name becomes an empty string and ends in
    // E_FAIL, with value left untouched.
    std::u16string wanted = NameOf(name);
    if (wanted == u"MenuCommandID") *value = m_setup.commandId;
    else if (wanted == u"IsEnabled") *value = m_setup.enabled;
    else if (wanted == u"InsertSeparatorAfter") *value = m_setup.separatorAfter;
    else return E_FAIL;
    return S_OK;
  }
  HRESULT SetLongProperty(IStringObject*, LONG) override { return E_NOTIMPL; }
  HRESULT Reserved9(void*, void*) override { return E_NOTIMPL; }
  HRESULT Reserved10(void*, void*) override { return E_NOTIMPL; }

 private:
  // Private, so the object can only be destroyed through Release.
  ~TestAction() = default;
  CommandSetup m_setup;
  std::shared_ptr<TreeModel> m_model;
  std::atomic<LONG> m_references{1};
};

// A group of children: its members are the model's nodes, made anew for each listing.
class TestGroup final : public CUB_ExpansionItem {
 public:
  // The members' nodes, found once when the group was made.
  using Members = std::vector<TreeModel::Node*>;

  TestGroup(IQX_ServiceContainer* services, IStringObject* url, const std::u16string& type, Members members,
            std::shared_ptr<TreeModel> model)
      : CUB_ExpansionItem(services, url), m_members(std::move(members)), m_model(std::move(model)) {
    m_type.Assign(type.c_str());
    m_label.Assign(type.c_str());
    // Reads the member, not the parameter, which was moved from in the initializer list.
    m_hasChildren = m_members.empty() ? 0 : 1;
  }
  HRESULT GetChildren(IEnumObjects** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    std::vector<InterfacePtr<IUnknown>> items;
    items.reserve(m_members.size());
    // Each call makes new items from the stored node pointers, with no look-up by path. These
    // listings are not counted in the model.
    for (TreeModel::Node* node : m_members) {
      InterfacePtr<IUB_ProviderItem> item = MakeTreeItem(m_services.Get(), m_model, node);
      if (item) items.emplace_back(static_cast<IUnknown*>(item.Get()));
    }
    return EnumerateAll(items, out);
  }

 private:
  Members m_members;
  std::shared_ptr<TreeModel> m_model;
};

class TestItem final : public CUB_ObjectItem {
 public:
  TestItem(IQX_ServiceContainer* services, IStringObject* url, TreeModel::Node& node, std::shared_ptr<TreeModel> model)
      : CUB_ObjectItem(services, url), m_node(&node), m_model(std::move(model)) {
    // Label, type, images and extra properties are copied now, so later changes to the node do not
    // reach this item. Children and commands are read from the node when asked for.
    const NodeSetup& setup = node.second;
    if (setup.label.empty()) m_label.Reset(); else m_label.Assign(setup.label.c_str());
    if (setup.type.empty()) m_type.Reset(); else m_type.Assign(setup.type.c_str());
    m_imageIndex = setup.image;
    m_selectedImageIndex = setup.selectedImage;
    m_expandedImageIndex = setup.expandedImage;
    m_stateImageIndex = setup.stateImage;
    // A value of 0 or more wins over the real list: -1 with two children gives 1, while 0 with two
    // children gives 0.
    m_hasChildren = setup.hasChildren >= 0 ? setup.hasChildren : (setup.children.empty() ? 0 : 1);
    m_extra = setup.extra;
  }

  HRESULT GetChildren(IEnumObjects** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // Counted before any work, so Listings tells how often children were asked for, even if the
    // answer fails.
    m_model->CountListing(m_node->first);
    NodeSetup* setup = &m_node->second;
    // Children go into one group per group type, in the order the types first appear.
    std::vector<std::pair<std::u16string, TestGroup::Members>> groups;
    // This group comes first and holds the node itself as its only member, unless a child names
    // the same group.
    if (setup->parentsGroup) groups.push_back({u"^Parents", {m_node}});
    for (TreeModel::Node* childNode : setup->children) {
      const NodeSetup* childSetup = &childNode->second;
      // Children of types Window, Menu, Window give two groups: Window with two members, then Menu
      // with one. A child's group name, when set, replaces its type here.
      std::u16string type = childSetup->group.empty() ? childSetup->type : childSetup->group;
      auto found = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == type; });
      if (found == groups.end()) {
        groups.push_back({type, {}});
        // push_back may move the vector's storage, so the iterator is taken again.
        found = groups.end() - 1;
      }
      found->second.push_back(childNode);
    }
    std::vector<InterfacePtr<IUnknown>> made;
    for (auto& [type, members] : groups) {
      InterfacePtr<IStringObject> url = MakeText(u"file://" + m_node->first + u"?type=" + type);
      auto* group = new TestGroup(m_services.Get(), url.Get(), type, std::move(members), m_model);
      made.push_back(InterfacePtr<IUnknown>::Adopt(static_cast<IUB_ProviderItem*>(group)));
    }
    return EnumerateAll(made, out);
  }

  HRESULT GetCommands(IEnumObjects** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    NodeSetup* setup = &m_node->second;
    // An item without commands answers a failure, not an empty enumerator.
    if (setup->commands.empty()) return E_FAIL;
    std::vector<InterfacePtr<IUnknown>> actions;
    for (const auto& command : setup->commands)
      actions.push_back(InterfacePtr<IUnknown>::Adopt(static_cast<IQX_Action*>(new TestAction(command, m_model))));
    return EnumerateAll(actions, out);
  }

  HRESULT GetProperty(IStringObject* name, IStringObject** value) override {
    if (!value) return E_POINTER;
    // Extra properties come first, so an entry named "Label" here hides the item's own label.
    auto found = m_extra.find(NameOf(name));
    if (found == m_extra.end()) return CUB_ObjectItem::GetProperty(name, value);
    return ShrStringCreate(found->second.c_str(), value);
  }

 private:
  // The model's node, which outlives the item through m_model.
  TreeModel::Node* m_node;
  std::shared_ptr<TreeModel> m_model;
  std::map<std::u16string, std::u16string> m_extra;
};

}  // namespace

NodeSetup& TreeModel::Add(const std::u16string& path, NodeSetup setup) {
  // T:\root\w_main gets the label "w_main"; a path without a backslash is used whole. Because an
  // empty label is filled in, a test that wants an item without one must clear it through the
  // returned reference.
  if (setup.label.empty()) {
    size_t slash = path.find_last_of(u'\\');
    setup.label = slash == std::u16string::npos ? path : path.substr(slash + 1);
  }
  // Replacing a node keeps its address, so parents and live items still point at it, but its
  // former children and commands are lost unless the new setup holds them.
  return m_nodes[path] = std::move(setup);
}

NodeSetup& TreeModel::AddChild(const std::u16string& parent, const std::u16string& path, NodeSetup setup) {
  NodeSetup& added = Add(path, std::move(setup));
  // The stored pointer stays good as the map grows, since unordered_map never moves its elements.
  // With an unknown parent the node is added but listed nowhere, and adding the same path twice
  // lists it twice.
  if (NodeSetup* above = Find(parent)) above->children.push_back(FindNode(path));
  return added;
}

void TreeModel::RemoveChild(const std::u16string& parent, const std::u16string& path) {
  // Only the listing goes. The node stays in the model, so Find still returns it and items made
  // from it keep a valid pointer.
  if (NodeSetup* above = Find(parent))
    std::erase_if(above->children, [&](const Node* child) { return child->first == path; });
}

NodeSetup* TreeModel::Find(const std::u16string& path) {
  Node* node = FindNode(path);
  return node ? &node->second : nullptr;
}

TreeModel::Node* TreeModel::FindNode(const std::u16string& path) {
  auto found = m_nodes.find(path);
  return found == m_nodes.end() ? nullptr : &*found;
}

int TreeModel::Listings(const std::u16string& path) const {
  auto found = m_listings.find(path);
  // A node that was never listed gives 0, and asking creates no entry.
  return found == m_listings.end() ? 0 : found->second;
}

std::u16string NodeUrl(const std::u16string& path, const NodeSetup& setup) {
  // A URL set by the test is used exactly as given, with path and type ignored.
  if (!setup.url.empty()) return setup.url;
  qxlib::ItemUrl url = qxlib::ItemUrl::Create();
  url.Set(qxlib::kUrlService, qxlib::kFileService);
  url.Set(qxlib::kUrlPath, path.c_str());
  if (!setup.type.empty()) url.Set(qxlib::kUrlType, setup.type.c_str());
  IStringObject* text = nullptr;
  if (FAILED(url.Format(&text)) || !text) return {};
  std::u16string result = NameOf(text);
  text->Release();
  return result;
}

InterfacePtr<IUB_ProviderItem> MakeTreeItem(IQX_ServiceContainer* services, std::shared_ptr<TreeModel> model,
                                            const std::u16string& path) {
  // A null model and an unknown path both become a null node, for which the other overload returns
  // an empty pointer.
  return MakeTreeItem(services, model, model ? model->FindNode(path) : nullptr);
}

InterfacePtr<IUB_ProviderItem> MakeTreeItem(IQX_ServiceContainer* services, const std::shared_ptr<TreeModel>& model,
                                            TreeModel::Node* node) {
  if (!node) return {};
  InterfacePtr<IStringObject> url = MakeText(NodeUrl(node->first, node->second));
  auto* item = new TestItem(services, url.Get(), *node, model);
  return InterfacePtr<IUB_ProviderItem>::Adopt(static_cast<IUB_ProviderItem*>(item));
}

}  // namespace treetest
