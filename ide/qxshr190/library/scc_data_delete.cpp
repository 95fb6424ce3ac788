// scc_data_delete.cpp - forgetting a library's source-control data when the workspace moves to another
// provider or project: every entry's recorded version goes, in one transaction.
#include <string>
#include <vector>

#include "library/library_file.h"
#include "qxshr190/library.h"
#include "regex_program.h"

// Lists the library once to collect the names of entries that record a version, then clears those
// versions in one batch. Returns 0, also when there was nothing to clear, or -1 with the last
// error set.
SHRAPI int ShrLibraryDeleteSccData(LPCWSTR libraryPath) {
  if (!libraryPath || !*libraryPath) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  try {
    shr::OpenFailure failure;
    DWORD error = 0;
    auto file = shr::LibraryFile::Open(libraryPath, true, failure, error);
    auto everything = shr::CompiledPattern(u"^.*$");
    if (file && everything) {
      std::vector<std::u16string> versioned;
      error = file->ListEntries(
          false, *everything,
          [](const shr::EntryRow& row, void* names) {
            // Names are only gathered here; the changes wait until the listing is over.
            if (row.hasVersion) static_cast<std::vector<std::u16string>*>(names)->push_back(row.name);
          },
          &versioned);
      if (!error && !versioned.empty() && !(error = file->BeginBatch())) {
        for (const auto& name : versioned)
          if ((error = file->SetVersion(name, nullptr)) != 0) break;
        // The batch is ended after a failure too, with false, and the first error is the one
        // reported.
        const DWORD ended = file->EndBatch(error == 0);
        if (!error) error = ended;
      }
    } else if (!error) {
      // Reached without an error code when the pattern did not compile, for instance; an error
      // from opening is kept.
      error = ERROR_GEN_FAILURE;
    }
    SetLastError(error);
    return error ? -1 : 0;
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return -1;
  }
}
