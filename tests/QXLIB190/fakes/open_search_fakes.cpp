// open_search_fakes.cpp - the library search of the object dialogs, until the module has its own.
#include "fakes/open_search_fakes.h"

#include <algorithm>

#include "entrydialogs/objectdialogs/object_dialogs.h"

namespace fakes {

OpenSearchFake& OpenSearch() {
  static OpenSearchFake fake;
  return fake;
}

}  // namespace fakes

extern "C" OpenObjectResult* PL_RunOpenDialog(OpenObjectResult* room, EntryDialogRecord* record, HWND owner) {
  fakes::OpenSearchFake& fake = fakes::OpenSearch();
  ++fake.runs;
  fake.owner = owner;
  fake.askedSuffix = record ? record->listSuffix : u"";
  // Without a result to fill, the run has already been counted and its owner and suffix kept.
  if (!room) return room;
  room->outcome = fake.outcome;
  if (fake.outcome == 0) {
    // One place is held back for the closing zero, which copy_n does not write: in an array of 10,
    // a 12-character name keeps its first 9. Other outcomes leave name and library untouched.
    size_t name = std::min(fake.name.size(), std::size(room->name) - 1);
    size_t library = std::min(fake.library.size(), std::size(room->library) - 1);
    std::copy_n(fake.name.begin(), name, room->name);
    room->name[name] = 0;
    std::copy_n(fake.library.begin(), library, room->library);
    room->library[library] = 0;
  }
  return room;
}
