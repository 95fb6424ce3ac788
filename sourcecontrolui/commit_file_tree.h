// commit_file_tree.h - the check-box file tree of the commit dialogs: shows the engine's list of changed
// files in a tree-view control and keeps the user's ticks in the nodes' `checked` fields.
#pragma once

#include <windows.h>

#include "sourcecontrol_interfaces.h"

using SourceControlNS::FileStatusNode;

// The tree model's record of one node, allocated with ShrAlloc and pointed to by the node's binding.
struct TreeItemBinding {
  LONG stateIndex;  // 1 unchecked, 2 partly checked, 3 checked
  HTREEITEM item;   // null until the node's item is inserted
};

class CCommitFileTree {
 public:
  // State images of the check boxes.
  enum : LONG { kUnchecked = 1, kPartlyChecked = 2, kChecked = 3 };
  // Link modes: a folder's tick goes to everything below it (linked) or to the folder alone.
  enum : LONG { kIndependent = 0, kLinked = 2 };

  CCommitFileTree();
  // Releases the image lists and frees the bindings still held.
  ~CCommitFileTree();
  CCommitFileTree(const CCommitFileTree&) = delete;
  CCommitFileTree& operator=(const CCommitFileTree&) = delete;

  // Stores the root (may be null) and the tree window, creates the image lists from the module's icons,
  // attaches them to the tree and fills it.
  void Attach(FileStatusNode* root, HWND tree, HINSTANCE module);
  // Gives the model its root, only when it has none yet.
  void SetRoot(FileStatusNode* root);
  void SetExpandAll(BOOL expandAll) { m_expandAll = expandAll ? 1 : 0; }

  // Builds the items once; later calls do nothing.
  void Fill();
  // TVN_ITEMEXPANDEDW: lazy children and the open-folder image on expand, the closed one on collapse.
  void OnExpanded(UINT action, HTREEITEM item);
  // A click on an item's state icon: flips the item's node (and, linked, its folder and contents).
  void Toggle(HTREEITEM item);
  // Sets the item's state image from its node's `checked`; an item without node is left alone.
  void ResyncItem(HTREEITEM item);
  void SetLinkMode(LONG mode);
  // Select/Deselect all: every node takes the value, whatever the link mode.
  void SetAll(LONG value);
  // Deletes every item, forgets the tree window and the root, and frees the bindings.
  void Clear();

  // State index of the root's binding; 0 without root or binding.
  LONG GetRootStateIndex() const;
  // True when at least one node is checked; false without root.
  bool IsAnyChecked() const;
  bool HasLocked() const { return m_hasLocked != 0; }
  // Searches the tree again and stores the answer.
  LONG RecomputeAnyChecked();

  FileStatusNode* GetRoot() const { return m_root; }
  HWND GetTreeWindow() const { return m_tree; }
  LONG GetLinkMode() const { return m_linkMode; }
  BOOL IsFilled() const { return m_filled; }

 private:
  HTREEITEM InsertNode(HTREEITEM parent, FileStatusNode* node);
  HTREEITEM InsertPlaceholder(HTREEITEM parent);
  void BuildItemText(const FileStatusNode* node, WCHAR* text, int capacity);
  void InsertChildren(HTREEITEM item);
  void FillSubtree(HTREEITEM item, BOOL expand);
  void EvaluateStates(FileStatusNode* node, LONG mode);
  void PropagateUp(HTREEITEM item);
  void SetSubtreeState(FileStatusNode* node, LONG state);
  static void FindAnyChecked(const FileStatusNode* node, LONG* found);
  static LONG CommonChildState(const FileStatusNode* node);

  static TreeItemBinding* BindingOf(const FileStatusNode* node);
  static TreeItemBinding* EnsureBinding(FileStatusNode* node);
  static LONG GetStateIndex(const FileStatusNode* node);
  static void SetStateIndex(FileStatusNode* node, LONG state);
  static LONG CheckedToIndex(LONG checked) { return checked ? kChecked : kUnchecked; }
  static LONG IndexToChecked(LONG state) { return state >= kPartlyChecked ? 1 : 0; }
  void SetItemImage(HTREEITEM item, int image);
  void SetItemState(HTREEITEM item, LONG state);
  void ShowNodeState(FileStatusNode* node);
  FileStatusNode* GetItemNode(HTREEITEM item);
  void CreateImageLists(HINSTANCE module);
  static void FreeBindings(FileStatusNode* node);

  FileStatusNode* m_root;
  HWND m_tree;
  BOOL m_filled;
  LONG m_linkMode;
  HIMAGELIST m_normalImages;
  LONG m_normalCount;
  HIMAGELIST m_stateImages;
  LONG m_stateCount;
  LONG m_anyChecked;
  BOOL m_expandAll;
  BOOL m_hasLocked;
};
