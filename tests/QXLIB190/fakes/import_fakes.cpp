// import_fakes.cpp - the recorded import; the module's reference to it is weak.
#include "fakes/import_fakes.h"

#include <qxshr190.h>

#include "entrydialogs/dotnet/dotnet_generator.h"

namespace fakes {

// One static record serves the whole test program, so what one test set or recorded stays until
// ResetImportFakes assigns a fresh one.
ImportFakes& Imports() {
  static ImportFakes fakes;
  return fakes;
}

void ResetImportFakes() { Imports() = ImportFakes(); }

}  // namespace fakes

extern "C" LONG PL_UtilImportAndRebuild(ShrList* records, void*, IdeContext* target, IdeContext*, LPCWSTR targetName,
                                        LONG) {
  auto& fakes = fakes::Imports();
  std::vector<fakes::ImportedRecord> seen;
  bool failed = false;
  // Clears the cursor first, so the walk does not depend on where an earlier one stopped.
  records->cursor = nullptr;
  while (auto* record = static_cast<DotNetImportRecord*>(ShrListNext(records))) {
    seen.push_back({record->entryName, record->libraryPath, record->filePath, record->status, record->flags,
                    GetFileAttributesW(record->filePath) != INVALID_FILE_ATTRIBUTES});
    // The lookup goes by entry name, so two records of the same name both get the message id. The
    // walk goes on after a failure: later records are still recorded, and one hit is enough for
    // the answer 0.
    auto failure = fakes.failures.find(record->entryName);
    if (failure != fakes.failures.end()) {
      record->messageId = failure->second;
      failed = true;
    }
  }
  fakes.calls.push_back(std::move(seen));
  // A null name is kept as text, so that index i means the same call in all three vectors.
  fakes.targetNames.push_back(targetName ? targetName : u"<null>");
  fakes.hadTarget.push_back(target != nullptr);
  return failed ? 0 : 1;
}
