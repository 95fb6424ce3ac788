// library_expansion_item.h - the base of the entry-kind nodes of a library: its kind's two suffixes, the
// record through which a library's entry list is collected into a hidden sorted list window, and the
// has-children probe.
#pragma once

#include <qxshr190.h>

#include "framework/items/expansion_item.h"

class CUB_LibraryExpansionItem : public CUB_ExpansionItem {
 public:
  CUB_LibraryExpansionItem(IQX_ServiceContainer* services, IStringObject* url);

  // Whether the library holds an entry of the node's kind (any line of the kind).
  HRESULT HasChildren(LONG* flag) override;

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

  EntryListContext* m_listContext = nullptr;
  StringObjectPtr m_sourceSuffix;
  StringObjectPtr m_entrySuffix;
};
