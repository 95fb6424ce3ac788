// provider_fakes.h - what the tests know of the fake of the file provider's library-list node.
#pragma once

#include <string>
#include <vector>

#include "framework/holders/interface_ptr.h"
#include "framework/items/item_interfaces.h"

namespace fakes {

struct ProviderFakes {
  std::vector<std::u16string> libraryListUrls;
  InterfacePtr<IUB_ProviderItem> libraryList;  // what FP_CreateLibraryListExpansions hands out
};

ProviderFakes& Providers();
void ResetProviderFakes();

}  // namespace fakes
