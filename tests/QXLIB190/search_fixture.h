// search_fixture.h - what the tests of the library search share: libraries of real sources on the test's
// drive, a search record over the test's context, and the selection the painter would hand the search.
#pragma once

#include <string>
#include <vector>

#include "entrydialogs/search/library_search.h"
#include "object_dialog_fixture.h"

namespace searchtest {

struct SourceEntry {
  std::u16string name;  // with its suffix
  std::u16string text;
};

// A window with controls, an event of each kind, instance variables, a prototype and its function.
extern const char16_t kOrdersWindow[];

// One row of a search's results: entry, owner, script, script kind and the lines kept ("<number>|<text>").
struct FoundScript {
  std::u16string object;
  std::u16string owner;
  std::u16string script;
  LONG scriptKind = 0;
  std::vector<std::u16string> lines;
  bool operator==(const FoundScript&) const = default;
};
void PrintTo(const FoundScript& found, std::ostream* out);

class SearchFixture : public objectdialogtest::ObjectDialogFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes a library of those entries (UTF-16 texts) and answers its path.
  std::u16string MakeSourceLibrary(std::u16string_view relative, const std::vector<SourceEntry>& entries);
  // The pattern as the painter's dialog hands it over, the shift table built.
  void SetPattern(std::u16string_view pattern, bool caseSensitive = false);
  // Adds an entry of the library to the selection; url is its browser URL.
  void Select(const std::u16string& library, std::u16string_view name, LONG kindCode, std::u16string_view url = {});
  std::vector<FoundScript> Found();
  // The URL of the first script match of the result of that object.
  std::u16string UrlOf(std::u16string_view object, size_t match = 0);

  LibrarySearchState m_state{};
  std::vector<LibEntryRecord*> m_records;  // the selection's records, freed at the end
};

}  // namespace searchtest
