// create_library_fakes.h - the create-library dialog of the entry dialogs, answered as the test says.
#pragma once

#include <windows.h>

namespace fakes {

struct CreateLibraryFakes {
  int calls = 0;
  LONG answer = 0;  // 0: the user cancelled
};
CreateLibraryFakes& CreateLibrary();

}  // namespace fakes
