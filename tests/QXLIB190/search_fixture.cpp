// search_fixture.cpp - libraries, search record and selection of the library search's tests.
#include "search_fixture.h"

#include <win/text.h>

#include "entrydialogs/records/entry_records.h"

namespace searchtest {

// Builds libraries on the test's drive, fills a search record and flattens its results into values
// a test can compare. SetUp turns the display and search options on; Select and SetPattern add the
// selection and the pattern, the test runs a search, and Found or UrlOf reads what it left. Entry
// records belong to m_records, while the selection list only points at them and is gone after a
// library search. The window source below feeds both test files: their expected rows count on
// il_count in a declaration and three scripts, and on of_count returning in its second line.
const char16_t kOrdersWindow[] =
    u"global type w_orders from window\r\n"
    u"string title = \"Orders\"\r\n"
    u"cb_ok cb_ok\r\n"
    u"event ue_refresh (long al_row)\r\n"
    u"end type\r\n"
    u"type cb_ok from pushbutton within w_orders\r\n"
    u"string text = \"OK\"\r\n"
    u"end type\r\n"
    u"type variables\r\n"
    u"protected long il_count = 0\r\n"
    u"end variables\r\n"
    u"forward prototypes\r\n"
    u"public function long of_count (long al_rows)\r\n"
    u"end prototypes\r\n"
    u"on w_orders.open\r\n"
    u"il_count = 0\r\n"
    u"end on\r\n"
    u"on cb_ok.clicked\r\n"
    u"\til_count = il_count + 1\r\n"
    u"close(parent)\r\n"
    u"end on\r\n"
    u"public function long of_count (long al_rows)\r\n"
    u"// count the rows\r\n"
    u"return il_count\r\n"
    u"end function\r\n";

// GoogleTest finds this by the argument's namespace and prints a failed comparison as
// object/owner/script/kind {line;line;} instead of raw bytes.
void PrintTo(const FoundScript& found, std::ostream* out) {
  *out << text::ToUtf8(found.object) << "/" << text::ToUtf8(found.owner) << "/" << text::ToUtf8(found.script) << "/"
       << found.scriptKind << " {";
  for (const auto& line : found.lines) *out << text::ToUtf8(line) << ";";
  *out << "}";
}

void SearchFixture::SetUp() {
  ObjectDialogFixture::SetUp();
  m_state.context = &m_context;
  m_state.pool = m_context.pool;
  m_state.showEntryNames = m_state.showControlNames = m_state.showEventNames = 1;
  m_state.showLineNumbers = m_state.showMatchingLines = 1;
  m_state.searchDeclarations = m_state.searchScripts = 1;
  m_state.selection = ShrListCreate(m_state.pool, 0);
}

// Everything here came from the context's pool, so the base class ends last. After a library
// search the selection and the shift table are already null.
void SearchFixture::TearDown() {
  PL_UtilFreeSearchResults(&m_state);
  ShrListDestroy(m_state.selection);
  ShrHeapFree(m_state.pool, m_state.shiftTable);
  ShrHeapFree(m_state.pool, m_state.pattern);
  for (LibEntryRecord* record : m_records) PL_UtilFreeEntryTree(nullptr, &m_context, record, 0);
  ObjectDialogFixture::TearDown();
}

// The checks are EXPECT because GoogleTest's ASSERT macros need a function that returns void.
std::u16string SearchFixture::MakeSourceLibrary(std::u16string_view relative, const std::vector<SourceEntry>& entries) {
  std::u16string path = Path(relative);
  EXPECT_EQ(0, ShrLibraryCreate(m_context.pool, path.c_str(), u"search library"));
  HLIBRARY library = ShrLibraryOpen(m_context.pool, path.c_str(), SHR_LIBRARY_READWRITE, 0);
  EXPECT_NE(nullptr, library);
  for (const SourceEntry& entry : entries) {
    EXPECT_EQ(0, ShrEntryOpen(library, entry.name.c_str(), SHR_ENTRY_WRITE, u""));
    if (!entry.text.empty()) {
      // The size is in bytes and leaves out the final NUL: "compiled" is written as 16 bytes.
      EXPECT_GT(ShrEntryWrite(library, entry.text.data(), static_cast<DWORD>(entry.text.size() * sizeof(char16_t))), 0);
    }
    EXPECT_EQ(0, ShrEntryClose(library));
  }
  ShrLibraryClose(library);
  return path;
}

// The case flag is set before the pattern is prepared, since preparing lower-cases a pattern that
// ignores case. A failed ASSERT leaves only this helper; the test itself goes on.
void SearchFixture::SetPattern(std::u16string_view pattern, bool caseSensitive) {
  ShrHeapFree(m_state.pool, m_state.pattern);
  m_state.pattern = ShrHeapStrDup(m_state.pool, std::u16string(pattern).c_str(), 0);
  m_state.caseSensitive = caseSensitive ? 1 : 0;
  ASSERT_TRUE(qxlib::PrepareSearchPattern(&m_state));
}

void SearchFixture::Select(const std::u16string& library, std::u16string_view name, LONG kindCode,
                           std::u16string_view url) {
  LibEntryRecord* libraryRecord = nullptr;
  // A record without a link is a library. Entries of one library share its record, even when
  // another library was selected in between.
  for (LibEntryRecord* record : m_records)
    if (!record->link && text::View(record->key) == library) libraryRecord = record;
  if (!libraryRecord) {
    libraryRecord = PL_UtilEntryAdd(&m_context, nullptr, 0, u"", library.c_str(), nullptr, nullptr, nullptr, 0, nullptr);
    // copy writes no final NUL, so the key must already hold a string of the same length.
    library.copy(libraryRecord->key, library.size());  // the painter's selection keeps the path as listed
    m_records.push_back(libraryRecord);
  }
  LibEntryRecord* entry = PL_UtilEntryAdd(&m_context, libraryRecord, kindCode, std::u16string(name).c_str(), u"",
                                          nullptr, nullptr, nullptr, 0, nullptr);
  ASSERT_NE(nullptr, entry);
  if (!url.empty()) entry->entryText = ShrHeapStrDup(m_context.pool, std::u16string(url).c_str(), 0);
  m_records.push_back(entry);
  // A search ends the list it was given, so a second Select and search in one test needs a new
  // one.
  if (!m_state.selection) m_state.selection = ShrListCreate(m_state.pool, 0);
  ShrListAppend(m_state.selection, entry);
}

std::vector<FoundScript> SearchFixture::Found() {
  std::vector<FoundScript> found;
  if (!m_state.results) return found;
  for (ShrListNode* node = m_state.results->first; node; node = node->next) {
    auto* result = static_cast<ResultListRecord*>(node->data);
    for (ShrListNode* at = result->matches->first; at; at = at->next) {
      auto* match = static_cast<ScriptMatchRecord*>(at->data);
      // The names are copied, so the rows outlive the results they were read from. An entry with
      // matches in four scripts gives four rows with the same object.
      FoundScript script{result->objectName, match->ownerName, match->scriptName, match->scriptKind, {}};
      for (ShrListNode* line = match->lines->first; line; line = line->next) {
        auto* kept = static_cast<MatchLineRecord*>(line->data);
        script.lines.push_back(text::Format(u"%d|%s", static_cast<int>(kept->lineNumber), kept->text));
      }
      found.push_back(script);
    }
  }
  return found;
}

std::u16string SearchFixture::UrlOf(std::u16string_view object, size_t match) {
  if (!m_state.results) return u"<no results>";
  for (ShrListNode* node = m_state.results->first; node; node = node->next) {
    auto* result = static_cast<ResultListRecord*>(node->data);
    if (text::View(result->objectName) != object) continue;
    ShrListNode* at = result->matches->first;
    // match counts from 0; an index past the end leaves at null and gives "<no match>", distinct
    // from an object without a result.
    for (size_t i = 0; at && i < match; ++i) at = at->next;
    return at ? std::u16string(text::View(static_cast<ScriptMatchRecord*>(at->data)->url)) : u"<no match>";
  }
  return u"<no result>";
}

}  // namespace searchtest
