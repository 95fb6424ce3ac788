// expansion_item.h - a grouping node whose children are made when it is expanded (the entry-kind folders
// of a library, the children of drives, folders, workspaces and targets).
#pragma once

#include "framework/items/provider_item.h"

class CUB_ExpansionItem : public CUB_ProviderItem {
 public:
  CUB_ExpansionItem(IQX_ServiceContainer* services, IStringObject* url) : CUB_ProviderItem(services, url) {}

  // Also "IsDefaultParents": 1 when the type holds a "^" (the "^Parents" node), else 0.
  HRESULT GetLongProperty(IStringObject* name, LONG* value) override;
};
