// source_conversion.cpp - reading, checking and narrowing source entries.
#include "source_conversion.h"

#include <qxshr190.h>

#include "context_target.h"

namespace qxdev {
namespace {

// Lists the source entries of a session's libraries, checks whether an entry is well-formed
// UTF-16, and rewrites an entry without the characters the ANSI code page lacks. Checking and
// narrowing share one path: open the library, read the entry whole as bytes, then join byte pairs
// into characters. Narrowing stays UTF-16 in the library; only the choice of characters shrinks.
// This struct carries the current library's path and the result list through the listing callback,
// borrowing both for the length of that call.
struct Listing {
  const std::u16string* library;
  std::vector<SourceEntry>* sources;
};

int CollectSource(const ShrEntryListRecord* record, void* context) {
  auto* listing = static_cast<Listing*>(context);
  listing->sources->push_back({*listing->library, record->name});
  return 1;
}

// The whole entry; false when it is missing or a read fails.
bool ReadEntry(HLIBRARY library, const std::u16string& name, std::string* bytes) {
  ShrEntryHeader header{};
  if (ShrEntryReadInfo(library, name.c_str(), &header) != 0 ||
      ShrEntryOpen(library, name.c_str(), SHR_ENTRY_READ, nullptr) != 0)
    return false;
  bytes->assign(header.size, '\0');
  DWORD at = 0;
  // A read may return fewer bytes than asked for, so reading goes on until the size from the
  // header is reached. An early end leaves at below the size and fails the entry, while an entry
  // of size 0 succeeds with no bytes.
  while (at < header.size) {
    int read = ShrEntryRead(library, bytes->data() + at, header.size - at);
    if (read <= 0) break;
    at += static_cast<DWORD>(read);
  }
  ShrEntryClose(library);
  return at == header.size;
}

// Joins pairs with the low byte first: E9 00 becomes 0x00E9. The casts to unsigned char keep a
// byte such as E9 from being sign-extended into the high half. An odd last byte is dropped, so
// callers check for an even size beforehand.
std::u16string TextOf(const std::string& bytes) {
  std::u16string text(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < text.size(); ++i)
    text[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                    static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
  return text;
}

// The inverse of TextOf: 0x20AC becomes AC 20.
std::string BytesOf(const std::u16string& text) {
  std::string bytes(text.size() * 2, '\0');
  for (size_t i = 0; i < text.size(); ++i) {
    bytes[2 * i] = static_cast<char>(text[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<char>(text[i] >> 8);
  }
  return bytes;
}

}  // namespace

// The result is cleared first, but after a false return it may still hold entries of the libraries
// listed before the failing one.
bool ListSessionSources(void* session, std::vector<SourceEntry>* sources) {
  sources->clear();
  for (const auto& path : SessionLibraries(session)) {
    HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READ, 0);
    if (!library) return false;
    Listing listing{&path, sources};
    int listed = ShrLibraryListEntries(library, u"^.*\\.sr[a-z]$", CollectSource, &listing);
    ShrLibraryClose(library);
    if (listed < 0) return false;
  }
  return true;
}

bool IsWideSource(const SourceEntry& source) {
  HLIBRARY library = ShrLibraryOpen(nullptr, source.library.c_str(), SHR_LIBRARY_READ, 0);
  if (!library) return false;
  std::string bytes;
  bool read = ReadEntry(library, source.name, &bytes);
  ShrLibraryClose(library);
  if (!read || bytes.size() % 2 != 0) return false;
  std::u16string text = TextOf(bytes);
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF) {
      // D83D DE00 is a pair and passes; D83D at the end of the text or before 0041 is a lone half
      // and fails.
      if (i + 1 == text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return false;
      // Steps over the low half, which the next pass would otherwise reject as lone.
      ++i;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return false;
    }
  }
  return true;
}

bool NarrowSource(const SourceEntry& source, bool* changed) {
  *changed = false;
  HLIBRARY library = ShrLibraryOpen(nullptr, source.library.c_str(), SHR_LIBRARY_READWRITE, 0);
  if (!library) return false;
  std::string bytes;
  // Half a character would be lost in the rewrite: such an entry is no source to convert.
  bool ok = ReadEntry(library, source.name, &bytes) && bytes.size() % 2 == 0;
  if (ok) {
    std::u16string text = TextOf(bytes);
    bool lossy = false;
    // Going to ANSI and back shows the text as the code page can hold it; comparing that with the
    // original tells whether a rewrite is needed.
    std::u16string narrowed = text::FromAnsi(text::ToAnsi(text, &lossy));
    if (lossy && narrowed != text) {
      std::string written = BytesOf(narrowed);
      // A null comment keeps the entry's comment; the write is committed whole when the entry closes.
      ok = ShrEntryOpen(library, source.name.c_str(), SHR_ENTRY_WRITE, nullptr) == 0 &&
           ShrEntryWrite(library, written.data(), static_cast<DWORD>(written.size())) ==
               static_cast<int>(written.size()) &&
           ShrEntryClose(library) == 0;
      *changed = ok;
    }
  }
  ShrLibraryClose(library);
  return ok;
}

}  // namespace qxdev
