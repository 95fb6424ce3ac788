// create_library_fakes.cpp - the create-library dialog, counted, with the test's answer.
#include "fakes/create_library_fakes.h"

struct LibrarySearchState;

namespace fakes {

CreateLibraryFakes& CreateLibrary() {
  static CreateLibraryFakes fakes;
  return fakes;
}

}  // namespace fakes

extern "C" LONG PL_SaveCreateLibrary(LibrarySearchState*) {
  ++fakes::CreateLibrary().calls;
  return fakes::CreateLibrary().answer;
}
