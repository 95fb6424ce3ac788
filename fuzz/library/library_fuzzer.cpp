// Libraries copied from elsewhere: bytes that began as a library the product wrote, then mutated. Opening either
// fails or gives a library whose info, listing and every entry read as the container promises: a listed entry
// that opens reads exactly its listed size, and nothing read changes the file.
//
// SQLite itself is not instrumented; this checks how the container handles what SQLite answers.
#include <qxshr190.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_support.h"

namespace {

[[noreturn]] void Fail(const char* what) { fuzz::Fail("library", what); }

struct Listed {
  std::u16string name;
  DWORD size;
};

int Collect(const ShrEntryListRecord* record, void* context) {
  static_cast<std::vector<Listed>*>(context)->push_back({record->name, record->size});
  return 0;
}

void ReadEntries(HLIBRARY library) {
  ShrLibraryInfo info{};
  ShrLibraryGetInfo(library, &info);
  std::vector<Listed> entries;
  int count = ShrLibraryListEntries(library, u"^.*$", Collect, &entries);
  // A damaged library may fail to list; what it does list must be what it counts.
  if (count >= 0 && static_cast<size_t>(count) != entries.size()) Fail("the listing's count is not what it listed");
  std::vector<BYTE> buffer(4096);
  for (const Listed& entry : entries) {
    ShrEntryInfo details{};
    ShrEntryGetInfo(library, entry.name.c_str(), &details);
    if (ShrEntryOpen(library, entry.name.c_str(), SHR_ENTRY_READ, nullptr) != 0) continue;
    size_t total = 0;
    int read = 0;
    while ((read = ShrEntryRead(library, buffer.data(), static_cast<DWORD>(buffer.size()))) > 0) {
      total += static_cast<size_t>(read);
      if (total > entry.size) Fail("an entry reads past its listed size");
    }
    if (read == 0 && total != entry.size) Fail("an entry reads short of its listed size");
    ShrEntryClose(library);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Prepare();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string host = fuzz::Prepare().drive + "/input.qxl";
  // What SQLite keeps beside a database belongs to the input before: each input starts alone.
  for (const char* companion : {"-journal", "-wal", "-shm"}) std::filesystem::remove(host + companion);
  if (!fuzz::WriteHostFile(host, data, size)) Fail("cannot write the library");
  HLIBRARY library = ShrLibraryOpen(nullptr, u"T:\\input.qxl", SHR_LIBRARY_READ, 0);
  if (library) {
    ReadEntries(library);
    ShrLibraryClose(library);
  }
  ShrLibraryListable(nullptr, u"T:\\input.qxl");
  ShrObjectKind(nullptr, u"T:\\input.qxl");
  std::string after = fuzz::ReadHostFile(host);
  if (after.size() != size || (size && after.compare(0, size, reinterpret_cast<const char*>(data), size) != 0))
    Fail("reading the library changed its file");
  return 0;
}
