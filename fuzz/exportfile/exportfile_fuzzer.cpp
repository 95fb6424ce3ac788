// Export files written by anyone: the header is read as the import dialog reads it, and a file whose header
// names an entry is read into a scratch library. A file that cannot be read whole leaves the library's entries
// as they were; one that can gives its source entry.
#include <qxshr190.h>
#include <windows.h>

#include <string>

#include "entrydialogs/exportfile/export_file.h"
#include "fuzz_support.h"

namespace {

[[noreturn]] void Fail(const char* what) { fuzz::Fail("exportfile", what); }

constexpr char16_t kScratch[] = u"T:\\scratch.qxl";
constexpr char kBefore[] = "entry as it was";

void WriteEntry(HLIBRARY library, LPCWSTR name) {
  if (ShrEntryOpen(library, name, SHR_ENTRY_WRITE, u"before") != 0 ||
      ShrEntryWrite(library, kBefore, sizeof kBefore) != static_cast<int>(sizeof kBefore) || ShrEntryClose(library) != 0)
    Fail("cannot write the scratch entry");
}

bool HoldsBefore(HLIBRARY library, LPCWSTR name) {
  char buffer[sizeof kBefore + 1] = {};
  if (ShrEntryOpen(library, name, SHR_ENTRY_READ, nullptr) != 0) return false;
  int read = ShrEntryRead(library, buffer, sizeof buffer);
  ShrEntryClose(library);
  return read == static_cast<int>(sizeof kBefore) && std::string(buffer) == kBefore;
}

// The import of one file whose header named the entry: the one place where the whole import is called.
void ImportIntoScratch(HANDLE file, const std::u16string& sourceName) {
  std::u16string binaryName = sourceName.substr(0, sourceName.rfind(u'.')) + u".bin";
  HLIBRARY library = ShrLibraryOpen(nullptr, kScratch, SHR_LIBRARY_READWRITE, 0);
  if (!library) Fail("cannot open the scratch library");
  // A header may name an entry longer than the library takes: the read must then fail and store nothing.
  if (sourceName.size() > SHR_ENTRY_NAME_MAX) {
    if (qxlib::ReadExportFileIntoLibrary(library, file, sourceName.c_str(), binaryName.c_str()))
      Fail("a file read under a name no entry can have");
    ShrLibraryClose(library);
    return;
  }
  WriteEntry(library, sourceName.c_str());
  WriteEntry(library, binaryName.c_str());
  BOOL read = qxlib::ReadExportFileIntoLibrary(library, file, sourceName.c_str(), binaryName.c_str());
  if (!read && (!HoldsBefore(library, sourceName.c_str()) || !HoldsBefore(library, binaryName.c_str())))
    Fail("a file that was not read changed the library's entries");
  if (read && ShrEntryFind(library, sourceName.c_str()) != 0) Fail("a file read leaves no source entry");
  ShrEntryDelete(library, sourceName.c_str());
  ShrEntryDelete(library, binaryName.c_str());
  ShrLibraryClose(library);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Prepare();
  if (ShrLibraryCreate(nullptr, kScratch, u"scratch") != 0) Fail("cannot create the scratch library");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!fuzz::WriteHostFile(fuzz::Prepare().drive + "/input.sru", data, size)) Fail("cannot write the file");
  HANDLE file = CreateFileW(u"T:\\input.sru", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) Fail("cannot open the file");
  WCHAR name[MAX_PATH + 1] = {};
  WCHAR bare[MAX_PATH + 1] = {};
  int named = qxlib::ReadExportHeader(nullptr, file, TRUE, name);
  if (qxlib::ReadExportHeader(nullptr, file, FALSE, bare) != named) Fail("the header reads differently without extension");
  if (named && name[0] == 0) Fail("a header names an empty entry");
  if (name[MAX_PATH] != 0) Fail("the name overran its buffer");
  if (named) ImportIntoScratch(file, name);
  CloseHandle(file);
  return 0;
}
