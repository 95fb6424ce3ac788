// entry_fakes.h - what the item utilities' tests see of the entry services: the texts of the record blocks
// the services free, in order.
#pragma once

#include <string>
#include <vector>

namespace fakes {

struct EntryFakes {
  std::vector<std::u16string> freedTexts;  // every non-empty text block freed by the entry services, in order
};

EntryFakes& Entries();
// Clears what was seen and watches the entry services' frees from now on.
void ResetEntryFakes();
// Stops watching.
void StopEntryFakes();

}  // namespace fakes
