// entry_items.h - the library-entry items of the eleven kinds: a type word, an image fetched once while
// items of the kind live, and the creators by which nodes, the provider and dialogs make them.
#pragma once

#include "providers/actions.h"
#include "providers/library_object_item.h"

namespace qxlib {

// (service container, URL, entry details or null, interface id, out).
using EntryItemCreator = HRESULT (*)(IQX_ServiceContainer* services, IStringObject* url, IStringObject* details,
                                     REFIID riid, void** out);

// The kinds of entry, in the order of the table the items are described by.
enum class EntryKind { Application, Gridlet, Function, Menu, PipeLine, Project, Proxy, Query, Structure, UserObject, Window };

// An item of the kind from what its node made once for all its entries (the same item the kind's creator
// makes from the URL the node lists).
HRESULT CreatePreparedEntryItem(EntryKind kind, IQX_ServiceContainer* services, const PreparedEntry& prepared,
                                IStringObject* details, REFIID riid, void** out);
// The resource number of the kind's type text.
UINT EntryTypeWord(EntryKind kind);

// Live items of a kind, and how many times its image was fetched (for the tests of that rule).
LONG EntryItemCount(EntryKind kind);
LONG EntryImageFetches(EntryKind kind);

}  // namespace qxlib

#define QX_DECLARE_ENTRY_ITEM_CREATOR(name)                                                                    \
  QX_PROVIDER_API HRESULT name(IQX_ServiceContainer* services, IStringObject* url, IStringObject* details, \
                               REFIID riid, void** out);
QX_DECLARE_ENTRY_ITEM_CREATOR(UB_CreateLibraryApplicationItem)
QX_DECLARE_ENTRY_ITEM_CREATOR(UB_CreateLibraryGridletItem)
QX_DECLARE_ENTRY_ITEM_CREATOR(UB_CreateLibraryFunctionItem)
QX_DECLARE_ENTRY_ITEM_CREATOR(UB_CreateLibraryMenuItem)
QX_DECLARE_ENTRY_ITEM_CREATOR(UB_CreateLibraryPipeLineItem)
QX_DECLARE_ENTRY_ITEM_CREATOR(UB_CreateLibraryProjectItem)
QX_DECLARE_ENTRY_ITEM_CREATOR(UB_CreateLibraryProxyItem)
QX_DECLARE_ENTRY_ITEM_CREATOR(UB_CreateLibraryQueryItem)
QX_DECLARE_ENTRY_ITEM_CREATOR(UB_CreateLibraryStructureItem)
QX_DECLARE_ENTRY_ITEM_CREATOR(UB_CreateLibraryUserObjectItem)
QX_DECLARE_ENTRY_ITEM_CREATOR(UB_CreateLibraryWindowItem)
#undef QX_DECLARE_ENTRY_ITEM_CREATOR
