// entry_fakes.h - what the tests know of the fakes of the library entry services: the records freed, the
// library list answered, and the paths asked about.
#pragma once

#include <string>
#include <vector>

namespace fakes {

struct EntryFakes {
  std::vector<std::u16string> deletedNames;  // names of the records freed, in order ("<null>" for none)
  std::vector<std::u16string> deletedKeys;
  std::vector<std::u16string> libraryList;   // the IDE's current library list
  std::vector<std::u16string> listQueries;   // paths asked of it
};

EntryFakes& Entries();
void ResetEntryFakes();

}  // namespace fakes
