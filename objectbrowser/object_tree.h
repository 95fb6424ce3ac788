// object_tree.h - the Uses tab: a tree of the objects the application uses, each line with its library, date,
// size and comment, whose branches are read from the machine when they open.
#pragma once

#include <qxvm190.h>

#include "objectbrowser/browser_types.h"

namespace qxlib::browser {

inline constexpr LONG kObjectTreeLimit = 200;

struct ObjectKindInfo {
  LONG image;
  const char16_t* entrySuffix;
  const char16_t* exportSuffix;
  UINT painter;  // 0: none
};
ObjectKindInfo ObjectKindOf(LONG kind);

// A new tree record in the pool, for the pane, with the context's application.
BrowserObjectTree* ObjectTreeCreate(HWND tree, HWND notify, ShrPool* pool, IdeContext* context);
void ObjectTreeRefill(BrowserObjectTree* tree);
void ObjectTreeFocus(BrowserObjectTree* tree);
LONG ObjectTreeCommand(BrowserObjectTree* tree, LONG command, HTREEITEM item);
HTREEITEM ObjectTreeInsertNode(BrowserObjectTree* tree, LONG parentDepth, HTREEITEM parent, const VmReference& ref);
void ObjectTreeExpand(BrowserObjectTree* tree, BrowserObjectNode* node, HTREEITEM item, bool allLevels);
void ObjectTreeCollapse(BrowserObjectTree* tree, HTREEITEM item);
LONG ObjectTreeOpenNode(IdeContext* context, const BrowserObjectNode* node, LONG edit);
LONG ObjectTreeHasReferences(IdeContext* context, LPCWSTR library, LPCWSTR name, LONG kind);

}  // namespace qxlib::browser
