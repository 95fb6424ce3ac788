// project_entry.cpp - a project's source entry read from its library and checked.
#include "source/project_entry.h"

#include <qxshr190.h>

#include <string>

#include "source/compiled_entry.h"

namespace qxvm {

DWORD ReadProjectEntry(std::u16string_view library, std::u16string_view name, ProjectForm* form,
                       SourceError* error) {
  *form = {};
  // Takes the error when the caller gave no place for it, so the code below can write through the
  // pointer without asking.
  SourceError ignored;
  if (!error) error = &ignored;
  *error = {};
  if (library.empty() || name.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return ERROR_INVALID_PARAMETER;
  }
  HLIBRARY opened = ShrLibraryOpen(nullptr, std::u16string(library).c_str(), SHR_LIBRARY_READ, 0);
  if (!opened) {
    DWORD code = GetLastError();
    // A failed open must not return 0, which callers read as success.
    if (code == ERROR_SUCCESS) code = ERROR_FILE_NOT_FOUND;
    SetLastError(code);
    return code;
  }
  std::u16string entry = std::u16string(name) + u".srj";
  std::string bytes;
  // The read is tried only when the entry was found. Both outcomes meet at the close below, so the
  // library is closed on every path.
  bool read = ShrEntryFind(opened, entry.c_str()) == 0 && ReadLibraryEntry(opened, entry.c_str(), &bytes);
  ShrLibraryClose(opened);
  if (!read) {
    SetLastError(ERROR_NOT_FOUND);
    return ERROR_NOT_FOUND;
  }
  std::u16string text;
  // Whichever of the two steps fails, the caller gets the same code.
  if (!FormTextFromBytes(bytes.data(), bytes.size(), &text, error) || !ParseProjectForm(text, form, error)) {
    SetLastError(ERROR_BAD_FORMAT);
    return ERROR_BAD_FORMAT;
  }
  return ERROR_SUCCESS;
}

}  // namespace qxvm
