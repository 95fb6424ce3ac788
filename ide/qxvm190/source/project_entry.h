// project_entry.h - a project as the IDE's libraries hold it: the checked form of "<name>.srj" in a library
// file. The application library and the development library read projects through this, the machine's own
// form, so a project means the same to every module.
#pragma once

#include <windows.h>

#include <string_view>

#include "source/form_model.h"

namespace qxvm {

// Reads the project name's source entry from the library. 0 with the form; else the reason, also in last
// error: ERROR_INVALID_PARAMETER for an empty library path or name, the library's own code when it does not
// open, ERROR_NOT_FOUND when it holds no such entry (or the entry cannot be read), ERROR_BAD_FORMAT when the
// entry is not a project form (its first error then in error, when given).
DWORD ReadProjectEntry(std::u16string_view library, std::u16string_view name, ProjectForm* form,
                       SourceError* error = nullptr);

}  // namespace qxvm
