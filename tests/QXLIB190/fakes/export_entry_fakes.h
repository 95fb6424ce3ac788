// export_entry_fakes.h - the painter's export of its current entry, as the optimizer hands entries over:
// recorded, with the answer the test chooses.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace fakes {

struct ExportedEntry {
  std::u16string entryName;
  bool libraryHoldsIt = false;     // whether the handed library handle held the entry
  std::u16string exportDirectory;  // the start folder the export saw
};

struct ExportEntryFakes {
  std::vector<ExportedEntry> calls;
  LONG answer = 1;  // 1 written, 2 cancelled
  bool realExport = false;  // the painter's own export runs (its save dialog), after the call is recorded
};

ExportEntryFakes& ExportedEntries();
void ResetExportEntryFakes();

}  // namespace fakes
