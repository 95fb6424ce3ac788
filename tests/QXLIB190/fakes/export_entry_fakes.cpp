// export_entry_fakes.cpp - the recorded export of an entry; the module's reference to it is weak.
#include "fakes/export_entry_fakes.h"

#include <qxshr190.h>
#include <win/text.h>

#include "entrydialogs/painter/painter_record.h"

// The painter's own export, declared here alone: its header declares this file's function weak.
extern "C" LONG ExportEntryWithDialog(PainterRecord* painter);

namespace fakes {

ExportEntryFakes& ExportedEntries() {
  static ExportEntryFakes fakes;
  return fakes;
}

void ResetExportEntryFakes() { ExportedEntries() = ExportEntryFakes(); }

}  // namespace fakes

extern "C" LONG PL_LibExportEntries(PainterRecord* painter) {
  auto& fakes = fakes::ExportedEntries();
  fakes::ExportedEntry seen;
  seen.entryName = text::View(painter->entryName);
  seen.libraryHoldsIt = painter->library && ShrEntryFind(painter->library, painter->entryName) == 0;
  seen.exportDirectory = text::View(painter->exportDialogDirectory);
  fakes.calls.push_back(seen);
  if (fakes.realExport) return ExportEntryWithDialog(painter);
  // The export moves the start folder on, as the real one does after a save.
  ShrHeapFree(painter->pool, painter->exportDialogDirectory);
  painter->exportDialogDirectory = ShrHeapStrDup(painter->pool, u"T:\\elsewhere", 0);
  return fakes.answer;
}
