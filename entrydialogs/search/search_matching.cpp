// search_matching.cpp - finding the search text in the lines of an entry: the line matcher, the scan of a
// plain text, the scan of a source script by script, and the match records that say where a match lies.
#include "entrydialogs/search/library_search.h"

#include <qxvm190.h>
#include <win/text.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "framework/url/item_url.h"

namespace {

// Section kinds of the virtual machine's source table.
constexpr LONG kScanBody = 1;
constexpr LONG kScanTypeHeader = 3;
constexpr LONG kScanEvent = 4;
constexpr LONG kScanFunction = 5;
constexpr LONG kScanSubroutine = 6;
constexpr LONG kScanShared = 7;
constexpr LONG kScanInstance = 8;
constexpr LONG kScanGlobal = 9;

constexpr LONG kSearchStructureKind = 14;

// Sources are nearly all ASCII: those letters are lowered here, the rest as the platform lowers them.
void LowerSearchCopy(char16_t* text, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    char16_t c = text[i];
    if (c >= 0x80)
      text[i] = text::ToLower(c);
    else if (c >= u'A' && c <= u'Z')
      text[i] = static_cast<char16_t>(c + 32);
  }
}

bool IsSearchBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// The words of a line, separated by blanks and TABs.
std::vector<std::u16string_view> SearchLineWords(std::u16string_view line) {
  std::vector<std::u16string_view> words;
  size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && IsSearchBlank(line[at])) ++at;
    size_t start = at;
    while (at < line.size() && !IsSearchBlank(line[at])) ++at;
    if (at > start) words.push_back(line.substr(start, at - start));
  }
  return words;
}

bool SearchWordIs(std::u16string_view word, std::u16string_view keyword) {
  if (word.size() != keyword.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (text::ToLower(word[i]) != keyword[i]) return false;
  return true;
}

// How far the window may move when the character follows it, without passing a place where a match could
// start. A TAB may stand for a blank of the pattern, so it moves no further than a blank would; a doubled
// first character lets a match take one text character more than the pattern has, so it moves one less.
size_t SearchShift(const LibrarySearchState* state, char16_t next) {
  if (!state->shiftTable) return 1;
  LONG shift = state->shiftTable[next & 0xFF];
  if (next == u'\t') shift = std::min(shift, state->shiftTable[u' ']);
  --shift;
  return static_cast<size_t>(shift > 0 ? shift : 1);
}

// The matcher works on a copy: the caller's line stays as it is for the result list.
bool MatchSearchCopy(LibrarySearchState* state, char16_t* text, size_t n) {
  const LONG m = state->patternLength;
  LPWSTR pattern = state->pattern;
  if (m <= 0 || !pattern) return true;
  if (!state->caseSensitive) {
    LowerSearchCopy(text, n);
    LowerSearchCopy(pattern, static_cast<size_t>(m));
  }
  const size_t length = static_cast<size_t>(m);
  // The whole pattern at a place, with the TAB tolerance of the comparison below: a pattern whose first matched
  // character comes after a blank that a TAB took must still be found where it stands.
  auto whole = [&](size_t at) {
    if (at + length > n) return false;
    for (size_t i = 0; i < length; ++i)
      if (pattern[i] != text[at + i] && !(pattern[i] == u' ' && text[at + i] == u'\t')) return false;
    return true;
  };
  size_t pos = 0;
  while (pos + length <= n) {
    size_t t = pos;
    size_t p = 0;
    bool matched = false;
    while (p < length && t < n) {
      char16_t c = pattern[p];
      char16_t ch = text[t];
      if (c == ch) {
        if (!matched && t + 1 < n && text[t + 1] == ch) {
          if (whole(pos)) return true;
          t += 2;
          p += 1;
        } else {
          ++t;
          ++p;
        }
        matched = true;
      } else if (ch == u'\t' && c == u' ') {
        ++t;
        ++p;
      } else {
        break;
      }
    }
    if (p == length) return true;
    if (matched && whole(t)) return true;
    // The window moves by the character just after it, wherever the comparison stopped.
    if (pos + length >= n) break;
    pos += SearchShift(state, text[pos + length]);
  }
  return false;
}

thread_local std::u16string t_searchLine;

ResultListRecord* SearchResultFor(LibrarySearchState* state, ResultListRecord*& result, LPCWSTR libraryPath,
                            LPCWSTR objectName, LONG kindCode) {
  if (!result) result = PL_UtilAddSearchResult(state, libraryPath, objectName, kindCode);
  return result;
}

// Adds the line to the match record; false when the result list could not keep it.
bool KeepSearchLine(LibrarySearchState* state, ScriptMatchRecord* match, std::u16string_view line, LONG lineNumber) {
  std::u16string copy(line);
  PL_UtilAddMatchText(state, match, copy.data(), lineNumber);
  return !state->stopFlag;
}

// What the walk of a source knows at each line.
struct ScriptPlace {
  std::u16string owner;
  std::u16string script;
  std::u16string function;
  std::u16string prototype;
  LONG scriptKind = kScriptEvent;
  LONG sectionKind = 0;
};

class SourceScan {
 public:
  SourceScan(LibrarySearchState* state, LPCWSTR libraryPath, LONG kindCode, std::u16string objectName,
             LPCWSTR entryUrl)
      : m_state(state), m_libraryPath(libraryPath), m_kindCode(kindCode), m_objectName(std::move(objectName)),
        m_entryUrl(entryUrl) {
    m_place.owner = m_objectName;
    m_place.script = m_objectName;
  }

  // line: where the section begins in the source, the number its header lines are kept with.
  void Section(LONG kind, LONG line, std::u16string_view text) {
    m_headerLine = line;
    switch (kind) {
      case kScanShared:
      case kScanInstance:
        Enter(kind, kScriptProperties);
        break;
      case kScanGlobal:
        Enter(kind, kScriptFunctions);
        m_place.script = m_place.owner;
        break;
      case kScanFunction:
      case kScanSubroutine:
        Prototype(kind, text);
        if (m_state->searchDeclarations) ScanLines(text, false);
        break;
      case kScanEvent:
        Event(text);
        if (m_state->searchDeclarations) ScanLines(text, false);
        break;
      case kScanTypeHeader:
        if (TypeHeader(text)) ScanLines(text, false);
        break;
      case kScanBody:
        if (m_state->searchScripts) ScanLines(text, true);
        break;
      default:
        break;
    }
  }

 private:
  void Enter(LONG sectionKind, LONG scriptKind) {
    m_place.sectionKind = sectionKind;
    m_place.scriptKind = scriptKind;
    m_place.function.clear();
    m_place.prototype.clear();
    // Variables and functions belong to the object, whichever control's type came before them.
    if (sectionKind != kScanTypeHeader && sectionKind != kScanEvent) {
      m_place.owner = m_objectName;
      m_place.script.clear();
    }
  }

  // "public function long of_a (long x);": the words before the name are skipped; the name ends at "(" or a
  // blank.
  void Prototype(LONG kind, std::u16string_view text) {
    Enter(kind, kScriptPrototype);
    std::u16string_view declaration = text.substr(0, text.find(u';'));
    size_t skip = kind == kScanFunction ? 3 : 2;
    size_t at = 0;
    for (size_t word = 0; word < skip; ++word) {
      while (at < declaration.size() && IsSearchBlank(declaration[at])) ++at;
      while (at < declaration.size() && !IsSearchBlank(declaration[at])) ++at;
    }
    while (at < declaration.size() && IsSearchBlank(declaration[at])) ++at;
    m_place.prototype = std::u16string(declaration.substr(at));
    size_t end = m_place.prototype.find_first_of(u"( \t");
    m_place.function = m_place.prototype.substr(0, end);
    m_place.script = m_place.function;
  }

  // "on cb_ok.clicked" is a control's event, "on ue_go;" and "on w_main.open" the object's.
  void Event(std::u16string_view text) {
    Enter(kScanEvent, kScriptEvent);
    std::vector<std::u16string_view> words = SearchLineWords(text.substr(0, text.find_first_of(u";\r\n")));
    std::u16string_view name = words.size() > 1 ? words[1] : std::u16string_view();
    size_t dot = name.find(u'.');
    if (dot == std::u16string_view::npos) {
      m_place.owner = m_objectName;
      m_place.script = std::u16string(name);
    } else {
      m_place.owner = std::u16string(name.substr(0, dot));
      m_place.script = std::u16string(name.substr(dot + 1));
    }
  }

  // "[global] type <name> from <ancestor> [within <parent>]": the type becomes the owner, except in a
  // structure entry; a global structure's header is not searched. Whether the line is searched.
  bool TypeHeader(std::u16string_view text) {
    Enter(kScanTypeHeader, kScriptProperties);
    std::vector<std::u16string_view> words = SearchLineWords(text.substr(0, text.find_first_of(u"\r\n")));
    bool global = !words.empty() && SearchWordIs(words[0], u"global");
    for (size_t i = 0; i + 1 < words.size(); ++i) {
      if (SearchWordIs(words[i], u"type") && m_kindCode != kSearchStructureKind) m_place.owner = std::u16string(words[i + 1]);
      if (SearchWordIs(words[i], u"from") && global && text::ToLower(words[i + 1]).find(u"structure") != std::u16string::npos)
        m_place.scriptKind = kScriptStructure;
    }
    m_place.script.clear();
    return m_place.scriptKind != kScriptStructure;
  }

  // Lines of a section; a body ends at its closing line, which is not searched.
  void ScanLines(std::u16string_view text, bool body) {
    LONG number = 0;
    size_t at = 0;
    while (at < text.size()) {
      size_t end = text.find_first_of(u"\r\n", at);
      if (end == std::u16string_view::npos) end = text.size();
      std::u16string_view line = text.substr(at, end - at);
      at = end;
      if (at < text.size() && text[at] == u'\r') ++at;
      if (at < text.size() && text[at] == u'\n') ++at;
      ++number;
      if (body && IsClosingLine(line)) break;
      t_searchLine.assign(line);
      if (!MatchSearchCopy(m_state, t_searchLine.data(), t_searchLine.size())) continue;
      Keep(line, body ? number : m_headerLine + number - 1);
    }
  }

  // Asked of every line of a body: its words are looked at in place, not collected.
  static bool IsClosingLine(std::u16string_view line) {
    size_t at = 0;
    auto nextWord = [&] {
      while (at < line.size() && IsSearchBlank(line[at])) ++at;
      size_t start = at;
      while (at < line.size() && !IsSearchBlank(line[at])) ++at;
      return line.substr(start, at - start);
    };
    if (!SearchWordIs(nextWord(), u"end")) return false;
    std::u16string_view what = nextWord();
    if (what.empty() || !nextWord().empty()) return false;
    for (std::u16string_view closing : {u"function", u"on", u"subroutine", u"type", u"variables", u"prototypes"})
      if (SearchWordIs(what, closing)) return true;
    return false;
  }

  void Keep(std::u16string_view line, LONG number) {
    if (!SearchResultFor(m_state, m_result, m_libraryPath, m_objectName.c_str(), m_kindCode)) return;
    const ScriptPlace& p = m_place;
    if (!m_match || m_matchPlace.owner != p.owner || m_matchPlace.script != p.script ||
        m_matchPlace.scriptKind != p.scriptKind || m_matchPlace.function != p.function) {
      m_match = AddScriptMatch(m_state, m_result, p.owner.c_str(), p.script.empty() ? nullptr : p.script.c_str(),
                               p.scriptKind, p.function.empty() ? nullptr : p.function.c_str(),
                               p.prototype.empty() ? nullptr : p.prototype.c_str(), m_entryUrl, p.sectionKind, number);
      m_matchPlace = p;
    }
    if (!m_match) return;
    KeepSearchLine(m_state, m_match, line, p.scriptKind == kScriptPrototype ? number : 0);
    ++m_state->matchCount;
  }

  LibrarySearchState* m_state;
  LPCWSTR m_libraryPath;
  LONG m_kindCode;
  std::u16string m_objectName;
  LPCWSTR m_entryUrl;
  ScriptPlace m_place;
  ScriptPlace m_matchPlace;
  ResultListRecord* m_result = nullptr;
  ScriptMatchRecord* m_match = nullptr;
  LONG m_headerLine = 0;
};

}  // namespace

LONG SearchMatchLine(LibrarySearchState* state, LPCWSTR line) {
  if (!state || !line) return 0;
  t_searchLine.assign(line);
  return MatchSearchCopy(state, t_searchLine.data(), t_searchLine.size()) ? 1 : 0;
}

void SearchPlainText(LibrarySearchState* state, LPCWSTR libraryPath, LPCWSTR objectName, LPCWSTR text,
                     LONG kindCode, LPCWSTR entryUrl) {
  if (!state || !text) return;
  // Lines are compared lower-cased one by one, and kept as the entry has them.
  std::u16string_view copy(text);
  ResultListRecord* result = nullptr;
  ScriptMatchRecord* match = nullptr;
  LONG number = 0;
  size_t at = 0;
  while (at < copy.size() && !state->stopFlag) {
    while (at < copy.size() && (copy[at] == u'\r' || copy[at] == u'\n')) ++at;
    if (at >= copy.size()) break;
    size_t end = copy.find_first_of(u"\r\n", at);
    if (end == std::u16string_view::npos) end = copy.size();
    ++number;
    std::u16string_view line = copy.substr(at, end - at);
    at = end;
    t_searchLine.assign(line);
    if (!MatchSearchCopy(state, t_searchLine.data(), t_searchLine.size())) continue;
    if (!match) {
      if (!SearchResultFor(state, result, libraryPath, objectName, kindCode)) return;
      match = AddScriptMatch(state, result, objectName, nullptr, kScriptText, nullptr, nullptr, entryUrl, 0, number);
      if (!match) return;
    }
    if (!KeepSearchLine(state, match, line, number)) return;
    ++state->matchCount;
  }
}

void SearchEntrySource(LibrarySearchState* state, LPCWSTR libraryPath, LONG kindCode, LPCWSTR entryName,
                       LPCWSTR source, LONG sourceBytes, LPCWSTR entryUrl) {
  if (!state || !source || !entryName) return;
  std::u16string owner(std::u16string_view(entryName).substr(0, 259));
  if (size_t dot = owner.rfind(u'.'); dot != std::u16string::npos) owner.resize(dot);
  LONG characters = sourceBytes / static_cast<LONG>(sizeof(WCHAR));
  // A stored source ends in a NUL; one inside a string literal is a character of it like any other.
  LONG length = std::max<LONG>(characters, 0);
  while (length > 0 && source[length - 1] == 0) --length;
  VmSourceSection* sections = nullptr;
  LONG count = 0;
  LPWSTR parsed = VmParseSourceSections(state->context ? state->context->vm : nullptr, source, length, &sections,
                                        &count, 0);
  if (!parsed) return;
  SourceScan scan(state, libraryPath, kindCode, owner, entryUrl);
  for (LONG i = 0; i < count; ++i) {
    const VmSourceSection& section = sections[i];
    std::u16string_view text;
    if (section.text && section.length > 0) text = std::u16string_view(section.text, static_cast<size_t>(section.length));
    scan.Section(section.kind, section.line, text);
  }
  ShrFree(sections);
  ShrFree(parsed);
}

ScriptMatchRecord* AddScriptMatch(LibrarySearchState* state, ResultListRecord* result, LPCWSTR ownerName,
                                  LPCWSTR scriptName, LONG scriptKind, LPCWSTR functionName,
                                  LPCWSTR functionPrototype, LPCWSTR entryUrl, LONG sectionKind, LONG lineNumber) {
  if (!state || !result) return nullptr;
  auto* match = static_cast<ScriptMatchRecord*>(ShrHeapAlloc(state->pool, sizeof(ScriptMatchRecord), 0));
  if (!match) return nullptr;
  match->ownerName = ShrHeapStrDup(state->pool, ownerName ? ownerName : u"", 0);
  match->scriptName = ShrHeapStrDup(state->pool, scriptName ? scriptName : u"", 0);
  match->lines = ShrListCreate(state->pool, 0);
  match->scriptKind = scriptKind;
  std::u16string url;
  if (entryUrl && *entryUrl) {
    qxlib::ItemUrl parts = qxlib::ItemUrl::Parse(entryUrl);
    if (parts.IsValid()) {
      bool hasScript = scriptName && *scriptName;
      if (text::View(ownerName) == text::View(result->objectName)) {
        if (!functionName || !*functionName) {
          if (hasScript)
            parts.Set(u"event", scriptName);
          else if (sectionKind == kScanInstance)
            parts.Set(u"view", u"INSTANCE");
          else if (sectionKind == kScanShared)
            parts.Set(u"view", u"SHARED");
        } else {
          ShrHeapFree(state->pool, match->ownerName);
          match->ownerName = ShrHeapStrDup(state->pool, functionName, 0);
          parts.Set(u"function", functionName);
          parts.Set(u"functionproto", functionPrototype ? functionPrototype : u"");
        }
      } else if (sectionKind == kScanTypeHeader &&
                 (result->kindCode == kSearchStructureKind || scriptKind == kScriptStructure)) {
        if (ownerName && *ownerName) parts.Set(u"structure", ownerName);
      } else {
        parts.Set(u"control", ownerName ? ownerName : u"");
        if (hasScript) parts.Set(u"event", scriptName);
      }
      LPCWSTR service = parts.GetText(u"service");
      if (!service || text::ToLower(text::View(service)) != u"user object") parts.Set(u"service", u"userobject");
      parts.Set(u"line", text::Format(u"%d", static_cast<int>(lineNumber)).c_str());
      StringObjectPtr formatted;
      if (SUCCEEDED(parts.Format(formatted.Out())) && formatted) url = text::View(formatted.GetText());
    }
  }
  match->url = ShrHeapStrDup(state->pool, url.c_str(), 0);
  ShrListAppend(result->matches, match);
  return match;
}

void FreeScriptMatch(LibrarySearchState* state, ScriptMatchRecord* match) {
  if (!match) return;
  ShrPool* pool = state ? state->pool : nullptr;
  ShrHeapFree(pool, match->ownerName);
  ShrHeapFree(pool, match->scriptName);
  ShrHeapFree(pool, match->url);
  if (match->lines) {
    for (ShrListNode* node = match->lines->first; node; node = node->next)
      PL_UtilFreeMatchText(state, static_cast<MatchLineRecord*>(node->data));
    ShrListDestroy(match->lines);
  }
  ShrHeapFree(pool, match);
}
