// search_driver.cpp - the library search: reads the source of every selected entry and hands it to the
// matchers; keeps and frees the records of what was found.
#include "entrydialogs/search/library_search.h"

#include <qxsys190/ide_messages.h>
#include <win/text.h>

#include <chrono>
#include <string>

#include "entrydialogs/messages/entry_messages.h"
#include "entrydialogs/naming/entry_naming.h"

namespace {

constexpr UINT kSearchingStatus = 30109;

// Kinds whose entries have no scripts: Gridlets, pipelines, projects and queries.
bool IsSearchPlainTextKind(LONG kindCode) { return kindCode == 7 || (kindCode >= 11 && kindCode <= 13); }

void FillSearchShiftTable(LibrarySearchState* state) {
  const LONG m = state->patternLength;
  for (int i = 0; i < 256; ++i) state->shiftTable[i] = m + 1;
  for (LONG i = 0; i < m; ++i) state->shiftTable[state->pattern[i] & 0xFF] = m - i;
}

DWORD LastErrorOr(DWORD fallback) {
  DWORD error = GetLastError();
  return error ? error : fallback;
}

// The entry's source text, read whole and terminated; 0, or the error that kept it from being read.
DWORD ReadSearchedSource(HLIBRARY library, const std::u16string& sourceName, std::u16string& text, LONG& bytes) {
  ShrEntryHeader header{};
  if (ShrEntryOpen(library, sourceName.c_str(), SHR_ENTRY_READ, nullptr) != 0) return LastErrorOr(ERROR_READ_FAULT);
  DWORD error = 0;
  if (ShrEntryReadInfo(library, sourceName.c_str(), &header) == 0) {
    DWORD even = header.size & ~1u;
    text.assign(even / sizeof(char16_t), u'\0');
    if (even != 0 && ShrEntryRead(library, text.data(), even) < 0) error = LastErrorOr(ERROR_READ_FAULT);
    bytes = static_cast<LONG>(header.size);
  } else {
    error = LastErrorOr(ERROR_READ_FAULT);
  }
  ShrEntryClose(library);
  return error;
}

// "C:\apps\shared.qxl: The library file is damaged." or, for an entry, "C:\apps\shared.qxl(w_main.srw): ...".
void AddUnread(LibrarySearchState* state, LPCWSTR libraryPath, const std::u16string* entry, DWORD error) {
  WCHAR reason[256];
  if (!ShrLibraryErrorText(error, reason, 256)) reason[0] = 0;
  std::u16string named = libraryPath;
  if (entry) named += u"(" + *entry + u")";
  qxlib::AddUnreadText(state, text::Format(u"%s: %s", named.c_str(), reason));
}

// The library of the entries searched last: the entries of one library come one after the other, and opening
// it again for each would read its header and check its format each time.
//
// Its entries are read together in short reads: an entry read on its own takes the library's lock, looks for
// a journal, reads the file's change counter and lets the lock go again, more system calls than reading its
// pages takes. A read is ended and begun again after a short while, so that a writer waits for no more than
// that. Once one cannot begin (a writer kept the library past the wait), the library's other entries take
// the lock each for itself: a second wait for every entry would double a blocked search.
class SearchedLibrary {
 public:
  SearchedLibrary() = default;
  SearchedLibrary(const SearchedLibrary&) = delete;
  SearchedLibrary& operator=(const SearchedLibrary&) = delete;
  ~SearchedLibrary() { Close(); }

  // Null when the library cannot be opened, with *error set the first time: the library's next entries do
  // not try again, so that a locked library is waited for once and named once.
  HLIBRARY Open(ShrPool* pool, LPCWSTR path, DWORD* error) {
    *error = 0;
    if (m_handle && m_path == path) {
      if (m_reading && std::chrono::steady_clock::now() - m_readSince >= kReadSlice) {
        EndRead();
        BeginRead();
      }
      return m_handle;
    }
    if (!m_handle && !m_path.empty() && m_path == path) return nullptr;
    Close();
    m_path = path;
    m_handle = ShrLibraryOpen(pool, path, SHR_LIBRARY_READ, 0);
    if (m_handle)
      BeginRead();
    else
      *error = LastErrorOr(ERROR_GEN_FAILURE);
    return m_handle;
  }

 private:
  static constexpr std::chrono::milliseconds kReadSlice{50};

  void BeginRead() {
    m_reading = ShrLibraryBeginRead(m_handle) == 0;
    m_readSince = std::chrono::steady_clock::now();
  }
  void EndRead() {
    if (m_reading) ShrLibraryEndRead(m_handle);
    m_reading = false;
  }
  void Close() {
    if (m_handle) {
      EndRead();
      ShrLibraryClose(m_handle);
    }
    m_handle = nullptr;
    m_path.clear();
  }

  HLIBRARY m_handle = nullptr;
  std::u16string m_path;
  bool m_reading = false;
  std::chrono::steady_clock::time_point m_readSince;
};

void SearchSelectedEntry(LibrarySearchState* state, LibEntryRecord* entry, SearchedLibrary& libraries) {
  LPCWSTR libraryPath = entry->link ? entry->link->key : nullptr;
  if (!libraryPath || !entry->name) return;
  PL_UtilShowEntryStatus(state->context, entry, kSearchingStatus, libraryPath);
  DWORD error = 0;
  HLIBRARY library = libraries.Open(state->pool, libraryPath, &error);
  if (!library) {
    // What is not searched is named: a count without it would pass for the whole answer.
    if (error) AddUnread(state, libraryPath, nullptr, error);
    return;
  }
  std::u16string sourceName = qxlib::SourceEntryName(entry->name);
  std::u16string text;
  LONG bytes = 0;
  if (DWORD readError = ReadSearchedSource(library, sourceName, text, bytes)) {
    AddUnread(state, libraryPath, &sourceName, readError);
    return;
  }
  if (IsSearchPlainTextKind(entry->kindCode)) {
    std::u16string object = sourceName.substr(0, sourceName.rfind(u'.'));
    SearchPlainText(state, libraryPath, object.c_str(), text.c_str(), entry->kindCode, entry->entryText);
  } else {
    SearchEntrySource(state, libraryPath, entry->kindCode, entry->name, text.c_str(), bytes + 1, entry->entryText);
  }
}

}  // namespace

namespace qxlib {

std::u16string SourceEntryName(std::u16string_view entryName) {
  size_t dot = entryName.rfind(u'.');
  std::u16string_view object = entryName.substr(0, dot);
  std::u16string_view suffix = dot == std::u16string_view::npos ? std::u16string_view() : entryName.substr(dot + 1);
  WCHAR source[8] = {};
  if (FAILED(SetSourceSuffix(source, 8, suffix)) || !source[0]) {
    source[0] = u's';
    source[1] = u'r';
    source[2] = suffix.empty() ? 0 : suffix[0];
    source[3] = 0;
  }
  return std::u16string(object) + u"." + source;
}

void AddUnreadText(LibrarySearchState* state, std::u16string_view text) {
  if (!state->unread && !(state->unread = ShrListCreate(state->pool, 0))) return;
  std::u16string copy(text);
  if (LPWSTR kept = ShrHeapStrDup(state->pool, copy.c_str(), 0)) ShrListAppend(state->unread, kept);
}

void FreeUnreadTexts(LibrarySearchState* state) {
  if (!state || !state->unread) return;
  for (ShrListNode* node = state->unread->first; node; node = node->next) ShrHeapFree(state->pool, node->data);
  ShrListDestroy(state->unread);
  state->unread = nullptr;
}

UINT MatchCountHeadingOf(const LibrarySearchState* state) {
  const bool incomplete = state->unread && state->unread->first;
  if (state->matchCount == 1) return incomplete ? kIncompleteHeadingOne : kCompleteHeadingOne;
  return incomplete ? kIncompleteHeadingMany : kCompleteHeadingMany;
}

void SetDefaultSearchOptions(LibrarySearchState* state) {
  state->caseSensitive = 0;
  state->sourceOptions = state->showEntryNames = state->showControlNames = state->showEventNames = 1;
  state->showLineNumbers = state->showMatchingLines = 1;
  state->searchDeclarations = state->searchScripts = 1;
}

bool PrepareSearchPattern(LibrarySearchState* state) {
  state->patternLength = state->pattern ? static_cast<LONG>(std::char_traits<char16_t>::length(state->pattern)) : 0;
  // The table is built from the pattern as the matcher compares it: a table of the upper-case letters would
  // move the window past lower-case matches.
  if (!state->caseSensitive && state->pattern)
    for (LONG i = 0; i < state->patternLength; ++i) state->pattern[i] = text::ToLower(state->pattern[i]);
  ShrHeapFree(state->pool, state->shiftTable);
  state->shiftTable = static_cast<LONG*>(ShrHeapAlloc(state->pool, 256 * sizeof(LONG), 0));
  if (!state->shiftTable) return false;
  FillSearchShiftTable(state);
  return true;
}

}  // namespace qxlib

QX_SEARCH_EXPORT void PL_UtilSearchLibraries(LibrarySearchState* state) {
  if (!state || !qxlib::PrepareSearchPattern(state)) return;
  state->matchCount = 0;
  PL_UtilFreeSearchResults(state);
  qxlib::FreeUnreadTexts(state);
  state->results = ShrListCreate(state->pool, 0);
  state->stopFlag = 0;
  if (state->selection) {
    SearchedLibrary libraries;
    for (ShrListNode* node = state->selection->first; node && !state->stopFlag; node = node->next)
      SearchSelectedEntry(state, static_cast<LibEntryRecord*>(node->data), libraries);
  }
  if (state->stopFlag) {
    state->matchCount = 0;
    PL_UtilFreeSearchResults(state);
  }
  ShrHeapFree(state->pool, state->shiftTable);
  state->shiftTable = nullptr;
  ShrListDestroy(state->selection);
  state->selection = nullptr;
  if (state->context) SysShowStatus(state->context, state->context->statusModule, qxlib::kIdeStatusReady, 0, nullptr);
}

QX_SEARCH_EXPORT ResultListRecord* PL_UtilAddSearchResult(LibrarySearchState* state, LPCWSTR libraryPath,
                                                          LPCWSTR objectName, LONG kindCode) {
  if (!state) return nullptr;
  if (!state->results && !(state->results = ShrListCreate(state->pool, 0))) return nullptr;
  auto* result = static_cast<ResultListRecord*>(ShrHeapAlloc(state->pool, sizeof(ResultListRecord), 0));
  if (!result) return nullptr;
  result->libraryPath = ShrHeapStrDup(state->pool, libraryPath ? libraryPath : u"", 0);
  result->objectName = ShrHeapStrDup(state->pool, objectName ? objectName : u"", 0);
  result->kindCode = kindCode;
  result->matches = ShrListCreate(state->pool, 0);
  ShrListAppend(state->results, result);
  return result;
}

QX_SEARCH_EXPORT void PL_UtilAddMatchText(LibrarySearchState* state, ScriptMatchRecord* match, LPWSTR line,
                                          LONG lineNumber) {
  if (!state || !match || !line) return;
  auto* record = static_cast<MatchLineRecord*>(ShrHeapAlloc(state->pool, sizeof(MatchLineRecord), 0));
  if (!record) {
    state->stopFlag = 1;
    return;
  }
  for (LPWSTR at = line; *at; ++at)
    if (*at == u'\t') *at = u' ';
  record->text = ShrHeapStrDup(state->privateHeap ? state->privateHeap : state->pool, line, 0);
  if (!record->text) {
    state->stopFlag = 1;
    ShrHeapFree(state->pool, record);
    return;
  }
  record->lineNumber = lineNumber;
  ShrListAppend(match->lines, record);
}

QX_SEARCH_EXPORT void PL_UtilFreeMatchText(LibrarySearchState* state, MatchLineRecord* line) {
  if (!line) return;
  ShrPool* pool = state ? state->pool : nullptr;
  ShrHeapFree(state && state->privateHeap ? state->privateHeap : pool, line->text);
  ShrHeapFree(pool, line);
}

QX_SEARCH_EXPORT void PL_UtilFreeSearchResult(LibrarySearchState* state, ResultListRecord* result) {
  if (!result) return;
  ShrPool* pool = state ? state->pool : nullptr;
  ShrHeapFree(pool, result->libraryPath);
  ShrHeapFree(pool, result->objectName);
  if (result->matches) {
    for (ShrListNode* node = result->matches->first; node; node = node->next)
      FreeScriptMatch(state, static_cast<ScriptMatchRecord*>(node->data));
    ShrListDestroy(result->matches);
  }
  ShrHeapFree(pool, result);
}

QX_SEARCH_EXPORT void PL_UtilFreeSearchResults(LibrarySearchState* state) {
  if (!state || !state->results) return;
  for (ShrListNode* node = state->results->first; node; node = node->next)
    PL_UtilFreeSearchResult(state, static_cast<ResultListRecord*>(node->data));
  ShrListDestroy(state->results);
  state->results = nullptr;
}
