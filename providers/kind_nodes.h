// kind_nodes.h - the folder nodes of a library's entry kinds ("Windows", "Menus", ...): each lists the
// library's entries of its kind, sorted by name, as entry items that carry their listing lines.
#pragma once

#include "providers/actions.h"

#define QX_DECLARE_KIND_NODE_CREATOR(name) \
  QX_PROVIDER_API HRESULT name(IQX_ServiceContainer* services, IStringObject* url, REFIID riid, void** out);
QX_DECLARE_KIND_NODE_CREATOR(UB_CreateLibraryApplicationExpansions)
QX_DECLARE_KIND_NODE_CREATOR(UB_CreateGridletExpansions)
QX_DECLARE_KIND_NODE_CREATOR(UB_CreateFunctionExpansions)
QX_DECLARE_KIND_NODE_CREATOR(UB_CreateMenuExpansions)
QX_DECLARE_KIND_NODE_CREATOR(UB_CreatePipeLineExpansions)
QX_DECLARE_KIND_NODE_CREATOR(UB_CreateProjectExpansions)
QX_DECLARE_KIND_NODE_CREATOR(UB_CreateProxyExpansions)
QX_DECLARE_KIND_NODE_CREATOR(UB_CreateQueryExpansions)
QX_DECLARE_KIND_NODE_CREATOR(UB_CreateStructureExpansions)
QX_DECLARE_KIND_NODE_CREATOR(UB_CreateLibraryUserObjectExpansions)
QX_DECLARE_KIND_NODE_CREATOR(UB_CreateWindowExpansions)
#undef QX_DECLARE_KIND_NODE_CREATOR
