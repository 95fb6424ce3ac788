// provider_fakes.h - what the tests know of the fakes of the library and file providers: the parent nodes
// they were asked for, the actions they made, and the library-list node they hand out.
#pragma once

#include <string>
#include <vector>

#include "framework/holders/interface_ptr.h"
#include "framework/items/item_interfaces.h"

namespace fakes {

// An action as the painter's action factory would make it, as far as the tests look at it.
struct ActionRecord {
  std::u16string itemUrl;
  std::u16string label;
  LONG commandId = 0;
  LONG separatorAfter = 0;
};

struct ProviderFakes {
  std::vector<std::u16string> parentUrls;  // URLs given to PL_CreateParentExpansions
  std::vector<ActionRecord> actions;        // in the order made; updated by SetLongProperty
  int actionsBeforeFailure = -1;            // -1: never fail
  std::vector<std::u16string> libraryListUrls;
  InterfacePtr<IUB_ProviderItem> libraryList;  // what FP_CreateLibraryListExpansions hands out
};

ProviderFakes& Providers();
void ResetProviderFakes();

}  // namespace fakes
