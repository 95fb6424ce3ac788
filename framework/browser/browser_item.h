// browser_item.h - CUB_BrowserItem: a browser's record of one item it shows (a tree node or a list row).
// Records register themselves with their browser, so that the browser can go from an item to its record and
// from a URL to its item.
#pragma once

#include <windows.h>

#include "framework/browser/record_table.h"
#include "framework/holders/interface_ptr.h"
#include "framework/holders/shared_allocation.h"
#include "framework/holders/string_object_ptr.h"
#include "framework/items/item_interfaces.h"

class CUB_Browser;

// Each kind derives its record and answers the six operations for its control. The kind that owns a node
// or row deletes its record when the node or row goes.
class CUB_BrowserItem : public qxlib::SharedAllocation {
 public:
  // Keeps the browser (not referenced: it outlives its records) and a reference to the item, and
  // registers the record with the browser.
  CUB_BrowserItem(CUB_Browser* browser, IUB_ProviderItem* item);
  CUB_BrowserItem(const CUB_BrowserItem&) = delete;
  CUB_BrowserItem& operator=(const CUB_BrowserItem&) = delete;

  // Makes the record selected and, unless told not to, scrolls it into view; nonzero on success.
  virtual LONG Select(LONG noScroll) = 0;
  // Clears the record's selected state; 1.
  virtual LONG Deselect() = 0;
  virtual LONG IsSelected() = 0;
  // Shows the record's children (the kinds give the two words their meaning); nonzero when it did.
  virtual LONG Expand(LONG first, LONG second) = 0;
  virtual LONG IsExpanded() = 0;
  // The record of the node above, or null.
  virtual CUB_BrowserItem* GetParentRecord() = 0;
  // Unregisters the record and drops its reference to the item.
  virtual ~CUB_BrowserItem();

  // The tree node of the record, for label editing; null for kinds without tree nodes.
  virtual HTREEITEM TreeNode() const { return nullptr; }

  // The first member of the item's "^Parents" child (the child whose "IsDefaultParents" is 1), with a
  // reference for the caller; E_FAIL when the item has no such child or it has no member.
  HRESULT GetDefaultParentItem(IUB_ProviderItem** parent);
  // Whether both records' items have the same "URL" text.
  BOOL IsSameURL(CUB_BrowserItem* other);
  BOOL HasDisplayableChildren();
  // The record item's properties: 1 with the value when its property set answers the name, else 0.
  BOOL GetItemProperty(LPCWSTR name, StringObjectPtr& value) const;
  BOOL GetItemLongProperty(LPCWSTR name, LONG* value) const;
  // The same for any item.
  static BOOL GetItemProperty(IUnknown* item, LPCWSTR name, StringObjectPtr& value);
  static BOOL GetItemLongProperty(IUnknown* item, LPCWSTR name, LONG* value);

  CUB_Browser* Browser() const { return m_browser; }
  IUB_ProviderItem* Item() const { return m_item.Get(); }

  // The keys under which the browser registered the item.
  qxlib::RegisteredKeys& Keys() { return m_keys; }

  // Records alive in the process.
  static LONG LiveCount();

 private:
  CUB_Browser* m_browser;
  InterfacePtr<IUB_ProviderItem> m_item;
  qxlib::RegisteredKeys m_keys;
};

namespace qxlib {

// The next element of an enumerator seen as an item (collections of items hold their primary interface);
// false at the end.
bool NextItem(IEnumObjects* items, InterfacePtr<IUB_ProviderItem>& item);

}  // namespace qxlib
