// library_expansion_item.h - the base of the entry-kind nodes of a library: its kind's two suffixes, the
// record through which a library's entry list is collected into a hidden sorted list window, and the
// has-children probe.
#pragma once

#include <qxshr190.h>

#include <string>

#include "framework/items/expansion_item.h"
#include "framework/holders/list_object_ptr.h"
#include "providers/entry_items.h"

class CUB_LibraryExpansionItem : public CUB_ExpansionItem {
 public:
  CUB_LibraryExpansionItem(IQX_ServiceContainer* services, IStringObject* url);

  // Whether the library holds an entry of the node's kind (any line of the kind).
  HRESULT HasChildren(LONG* flag) override;

  // The children of a namespace's windows, user objects, functions or menus folder: the entries of the
  // kind that lie directly in the URL's "nsName" (or in no namespace), in every library of its "target".
  HRESULT ListNamespaceItems(IEnumObjects** out);

 protected:
  ~CUB_LibraryExpansionItem() override;

  // Stores the answer in the has-children field and in out; a test character other than " " also needs
  // that character two places after a line's first ".".
  HRESULT ListEntries(LONG* out, WCHAR test);
  // The node's "path" into the holder and the library opened read-only into out (null when it does not open).
  HRESULT GetPath(StringObjectPtr& path, HLIBRARY* library);

  // The hidden sorted list window into which the collector writes one line per entry.
  HWND CreateListWindow();
  void DestroyListWindow();
  // A list line from the context's pool; null when it cannot be read. Freed with FreeLine.
  LPWSTR ReadLine(int index);
  void FreeLine(LPWSTR line);
  // The same line into a buffer the caller keeps from line to line; false when it cannot be read.
  bool ReadLineInto(int index, std::u16string& line);

  // How a namespace's kind folder lists the entries of its target's libraries.
  struct TargetListing {
    WCHAR test = u' ';             // needed two places after a line's first "."; " ": nothing more
    bool namespaced = true;        // only the entries that lie directly in the URL's namespace
    bool sourceLine = true;        // the exported source's line is handed on with the entry's
    bool ownPath = false;          // each library is written into the folder's own URL and opened from there
    qxlib::EntryItemCreator create = nullptr;
  };
  // Lists the entries into list, or, with a null list, only tells through *any whether there is one.
  // E_FAIL without an open workspace, for an unreadable URL or a target the workspace does not know, or
  // when an item cannot be made.
  HRESULT ListTargetEntries(const TargetListing& how, ListObjectPtr* list, bool* any);

  EntryListContext* m_listContext = nullptr;
  StringObjectPtr m_sourceSuffix;
  StringObjectPtr m_entrySuffix;
};
