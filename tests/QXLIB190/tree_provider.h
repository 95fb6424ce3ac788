// tree_provider.h - a provider of test items for the tree browser: an in-memory tree of nodes by path, whose
// items have groups of children, images, state images, extra properties and commands. Items are made anew
// on every listing, as real providers make them, and the model counts how often each node was listed.
#pragma once

#include <qxshr190.h>

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/holders/interface_ptr.h"
#include "framework/items/item_interfaces.h"

namespace treetest {

struct CommandSetup {
  std::u16string label;
  LONG commandId = 0;
  LONG enabled = 1;
  LONG separatorAfter = 0;
};

// One node of the model, known by its path.
struct NodeSetup {
  std::u16string label;              // empty: the item answers no "Label"
  std::u16string type = u"Folders";  // empty: the item answers no "Type"
  std::u16string group;              // the "Type" of the group it is listed in; empty: its own type
  LONG image = -1;
  LONG selectedImage = -1;
  LONG expandedImage = -1;
  LONG stateImage = -1;
  LONG hasChildren = -1;  // -1: whether the model lists children for it
  // The model's nodes, in listing order: a listing walks them as a provider walks its entries, with no
  // look-up by path.
  std::vector<std::pair<const std::u16string, NodeSetup>*> children;
  std::vector<CommandSetup> commands;
  std::map<std::u16string, std::u16string> extra;  // further string properties ("SortOn", ".NetDetail", ...)
  bool parentsGroup = false;  // its children also hold a "^Parents" group, which browsers skip
  std::u16string url;         // empty: "file://<path>?type=<type>"
};

class TreeModel {
 public:
  // A node's path with its setup, as the model keeps them.
  using Node = std::pair<const std::u16string, NodeSetup>;

  // Adds (or replaces) a node; the label defaults to the last part of the path.
  NodeSetup& Add(const std::u16string& path, NodeSetup setup = {});
  // Adds a node and lists it as the last child of its parent.
  NodeSetup& AddChild(const std::u16string& parent, const std::u16string& path, NodeSetup setup = {});
  void RemoveChild(const std::u16string& parent, const std::u16string& path);
  // Stays valid for the model's life: nodes are replaced in place, never removed.
  NodeSetup* Find(const std::u16string& path);
  Node* FindNode(const std::u16string& path);

  // How often the children of a node were asked for.
  int Listings(const std::u16string& path) const;
  void CountListing(const std::u16string& path) { ++m_listings[path]; }
  // Labels of the commands executed, in order.
  std::vector<std::u16string> executed;

 private:
  // Hashed, not ordered: a tree of tens of thousands of nodes is looked up once per listed item.
  std::unordered_map<std::u16string, NodeSetup> m_nodes;
  std::unordered_map<std::u16string, int> m_listings;
};

// The item of a node, with the creator's reference; null when the model has no such node.
InterfacePtr<IUB_ProviderItem> MakeTreeItem(IQX_ServiceContainer* services, std::shared_ptr<TreeModel> model,
                                            const std::u16string& path);
// The same for a node already found in the model.
InterfacePtr<IUB_ProviderItem> MakeTreeItem(IQX_ServiceContainer* services, const std::shared_ptr<TreeModel>& model,
                                            TreeModel::Node* node);

// The URL a node's item answers.
std::u16string NodeUrl(const std::u16string& path, const NodeSetup& setup);

}  // namespace treetest
