// tree_browser_item.h - CUB_TreeBrowserItem: the tree browser's record of one node. It is the node's
// parameter value, reads its item's children on the node's first expansion and settles the node's expand
// button at idle time.
#pragma once

#include <ide_services.h>
#include <windows.h>

#include <cstdint>
#include <string>

#include "framework/browser/browser_item.h"
#include "framework/holders/interface_ptr.h"
#include "framework/tree/tree_sort.h"

class CUB_TreeBrowser;

namespace qxlib {
class TreeIdleRequest;
}

class CUB_TreeBrowserItem final : public CUB_BrowserItem {
 public:
  // Registers the record with the browser under its item. The record belongs to its node once inserted and
  // is deleted when the control deletes the node.
  CUB_TreeBrowserItem(CUB_TreeBrowser* browser, IUB_ProviderItem* item);
  ~CUB_TreeBrowserItem() override;

  // The caret node; scrolled into view unless noScroll. 1.
  LONG Select(LONG noScroll) override;
  // The tree keeps its caret: 1, nothing changes.
  LONG Deselect() override;
  LONG IsSelected() override;
  // First expansion (or refresh): reads the item's children into child nodes and expands the node; later
  // ones toggle it when asked. Nonzero when the node was expanded or filled.
  LONG Expand(LONG toggle, LONG refresh) override;
  LONG IsExpanded() override;
  CUB_BrowserItem* GetParentRecord() override;
  HTREEITEM TreeNode() const override { return m_node; }

  // Inserts the node as the last child of the parent's node (top level without one); false on failure.
  bool Insert(CUB_TreeBrowserItem* parent);

  // What inserting a node reads of its item. A fill reads it for each child while the item is at hand, in
  // the provider's order, and inserts the children in sibling order without going back to their items.
  struct NodeFacts {
    bool hasLabel = false;
    bool target = false;  // of type "Targets": a workspace's target may rename it and make it bold
    bool drive = false;
    LONG image = -1;
    LONG selectedImage = -1;
    LONG stateImage = 0;
    LONG hasChildren = 0;
    uint32_t labelStart = 0;  // the label's characters in the labels' buffer
    uint32_t labelLength = 0;
    // Drives would be slow to look into; they keep their button.
    bool LookedIntoWhenIdle() const { return hasChildren && !drive; }
  };
  // The facts of the item, its "Type" and "Label" given when already read (null: read here); the label goes
  // at the end of labels.
  static NodeFacts ReadFacts(IUB_ProviderItem* item, const StringObjectPtr* type, const StringObjectPtr* label,
                             std::u16string& labels);
  // Insert with the item's facts read before; labels holds their label.
  bool Insert(CUB_TreeBrowserItem* parent, const NodeFacts& facts, const std::u16string& labels);
  // 1 gives the node an expand button before its children are read, 0 takes it away.
  void SetChildrenCount(int count);
  bool HasChildNode() const;
  // Normal, selected or expanded image, after the node opened, closed or its selection changed.
  void UpdateImage();
  void SetBold(bool bold);
  // The node's text again from its item: reading an item's children may change its label (a library that
  // turned out damaged or locked says so).
  void UpdateLabel();

  // The record whose node this is, or null.
  static CUB_TreeBrowserItem* FromNode(HWND tree, HTREEITEM node);

  // Sort order of siblings: the record's place among them, given before the control orders them.
  int SortRank() const { return m_sortRank; }
  void SetSortRank(int rank) { m_sortRank = rank; }

  // At idle time: the expand button stays only when some allowed group has members. Then the record leaves
  // the idle service.
  void OnIdle();

 private:
  HWND Tree() const;
  // Inserts the record's node from its facts as the last child of the parent's node (top level without one)
  // and gives the node back, or null; reads nothing of the record but its browser when it has no parent.
  static HTREEITEM InsertNode(CUB_TreeBrowserItem* record, CUB_TreeBrowserItem* parent, const NodeFacts& facts,
                              const std::u16string& labels);
  void RegisterForIdle();
  void UnregisterFromIdle();
  // Children of the item's allowed groups go under the node; the number that went or stayed.
  struct FillResult {
    bool completed = true;
    LONG count = 0;
    bool inOrder = false;  // every child went in at its sorted place
  };
  FillResult FillChildren(LONG refresh);
  // Whether a member of a "Files" group goes under a node of the parent type; its type is known.
  bool IsFileMemberShown(const StringObjectPtr& parentType, const StringObjectPtr& memberType) const;
  bool KeepsInsertionOrder();

  CUB_TreeBrowser* m_tree;
  HTREEITEM m_node = nullptr;
  // The idle service holds the request, not the record: a request that outlives its record does nothing.
  InterfacePtr<qxlib::TreeIdleRequest> m_idle;
  int m_sortRank = 0;
};
