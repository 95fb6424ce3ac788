// import_fakes.h - the import and rebuild of export files as the .NET code generator hands them over,
// recorded, with failures the test chooses.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <vector>

namespace fakes {

struct ImportedRecord {
  std::u16string entryName;
  std::u16string libraryPath;
  std::u16string filePath;
  INT_PTR status = 0;
  INT_PTR flags = 0;
  bool fileExisted = false;  // whether the file was there when handed over
  bool operator==(const ImportedRecord&) const = default;
};

struct ImportFakes {
  std::vector<std::vector<ImportedRecord>> calls;  // the records of each call
  std::vector<std::u16string> targetNames;
  std::vector<bool> hadTarget;  // whether a target record came with each call
  std::map<std::u16string, INT_PTR> failures;  // entry name -> message id set in its record
};

ImportFakes& Imports();
void ResetImportFakes();

}  // namespace fakes
