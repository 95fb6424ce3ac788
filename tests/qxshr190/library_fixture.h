// library_fixture.h - libraries on drive T: and small helpers that make each case one line.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drive_fixture.h"

namespace shrtest {

// Gives the library tests a create, write, read and list vocabulary on top of the drive fixture.
// Write and Read each come in two forms: one works on a handle the caller keeps open, the other
// opens the library by path, hands over to the first and closes it again. Failures come back as
// false or as marker strings, so a test can compare results directly.
class LibraryFixture : public DriveFixture {
 protected:
  // Creates T:\<name> and returns its Windows path.
  std::u16string NewLibrary(const std::string& name, const char16_t* comment = u"") {
    std::u16string path = Win(name);
    EXPECT_EQ(0, ShrLibraryCreate(nullptr, path.c_str(), comment)) << name;
    return path;
  }

  static bool Write(HLIBRARY library, const char16_t* name, const std::string& data,
                    const char16_t* comment = nullptr) {
    if (ShrEntryOpen(library, name, SHR_ENTRY_WRITE, comment) != 0) return false;
    // In pieces, as the callers write.
    for (size_t at = 0; at < data.size(); at += 1000) {
      // The last piece is whatever remains: 2500 bytes go as 1000, 1000 and 500. Empty data skips
      // the loop, leaving just the open and the close.
      DWORD piece = static_cast<DWORD>(std::min<size_t>(1000, data.size() - at));
      if (ShrEntryWrite(library, data.data() + at, piece) != static_cast<int>(piece)) return false;
    }
    // The close can fail after every piece was accepted, for instance with ERROR_BUSY while
    // another process holds the write lock, so its result decides.
    return ShrEntryClose(library) == 0;
  }

  static bool Write(const std::u16string& path, const char16_t* name, const std::string& data,
                    const char16_t* comment = nullptr) {
    HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READWRITE, 0);
    if (!library) return false;
    bool ok = Write(library, name, data, comment);
    ShrLibraryClose(library);
    return ok;
  }

  // The whole entry, or "<missing>".
  static std::string Read(HLIBRARY library, const char16_t* name) {
    if (ShrEntryOpen(library, name, SHR_ENTRY_READ, nullptr) != 0) return "<missing>";
    std::string data;
    char buffer[777];
    // An error ends the loop just as the end of data does, so a read failing midway gives shorter
    // data.
    for (int n; (n = ShrEntryRead(library, buffer, sizeof(buffer))) > 0;) data.append(buffer, static_cast<size_t>(n));
    EXPECT_EQ(0, ShrEntryClose(library));
    return data;
  }

  static std::string Read(const std::u16string& path, const char16_t* name) {
    HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READ, 0);
    if (!library) return "<no library>";
    std::string data = Read(library, name);
    ShrLibraryClose(library);
    return data;
  }

  static std::vector<std::u16string> Names(const std::u16string& path, const char16_t* pattern = u"^.*$") {
    std::vector<std::u16string> names;
    HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READ, 0);
    // The marker keeps a library that did not open from passing for an empty one.
    if (!library) return {u"<no library>"};
    ShrLibraryListEntries(
        library, pattern,
        [](const ShrEntryListRecord* record, void* context) {
          static_cast<std::vector<std::u16string>*>(context)->push_back(record->name);
          return 0;
        },
        &names);
    ShrLibraryClose(library);
    return names;
  }
};

}  // namespace shrtest
