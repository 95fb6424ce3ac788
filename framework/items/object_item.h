// object_item.h - a leaf or object item (computer, drive, folder, file, workspace, target, library, entry).
#pragma once

#include "framework/items/provider_item.h"

class CUB_ObjectItem : public CUB_ProviderItem {
 public:
  CUB_ObjectItem(IQX_ServiceContainer* services, IStringObject* url) : CUB_ProviderItem(services, url) {}

  // The IDE object the item stands for, if any (a target item's target); 0 here.
  virtual LONG_PTR GetObjectData();
};
