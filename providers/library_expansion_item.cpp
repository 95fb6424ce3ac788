// library_expansion_item.cpp - the entry-kind node base: the listing record and the has-children probe.
#include "providers/library_expansion_item.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <utility>

#include "framework/module_instance.h"
#include "providers/ide_modules.h"
#include "providers/namespace_listing.h"
#include "providers/provider_support.h"

namespace {

constexpr int kFormatCharacters = 64;
constexpr UINT kTimeTemplate = 30120;
constexpr int kListWindowId = 10059;
constexpr WCHAR kAllEntries[] = u"^.*$";

ShrPool* PoolOf(IQX_ServiceContainer* services) {
  IdeContext* context = qxlib::IdeContextOf(services);
  return context ? context->pool : nullptr;
}

LPWSTR FormatBuffer(ShrPool* pool, LPCWSTR templateText, bool dropBlanks) {
  auto* buffer = static_cast<LPWSTR>(ShrHeapAlloc(pool, kFormatCharacters * sizeof(WCHAR), 0));
  if (!buffer) return nullptr;
  WCHAR formatted[kFormatCharacters] = {};
  ShrFormatDateTime(templateText, formatted, kFormatCharacters);
  int kept = 0;
  for (int i = 0; formatted[i] && kept < kFormatCharacters - 1; ++i)
    if (!dropBlanks || formatted[i] != u' ') buffer[kept++] = formatted[i];
  buffer[kept] = 0;
  return buffer;
}

// The lower case of a suffix's letter, without a call for plain letters.
char16_t LowerOf(char16_t c) {
  if (c < 0x80) return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
  return text::ToLower(c);
}

// The kind letter of a listing line, as the shared listing writes it: the eleven entry suffixes' own letters,
// "s" for an exported source ("sr" and a letter), else the suffix's first letter (the name's first character
// when it has no suffix).
char16_t ListingMarker(std::u16string_view name) {
  static constexpr std::pair<std::u16string_view, char16_t> kKinds[] = {
      {u"apl", u'a'}, {u"gto", u'd'}, {u"fun", u'f'}, {u"jjj", u'j'}, {u"men", u'm'}, {u"pip", u'p'},
      {u"qry", u'q'}, {u"str", u's'}, {u"udo", u'u'}, {u"win", u'w'}, {u"xxy", u'x'}};
  size_t dot = name.find_last_of(u'.');
  if (dot == std::u16string_view::npos || dot + 1 == name.size()) return name.empty() ? u' ' : name[0];
  const std::u16string_view suffix = name.substr(dot + 1);
  // Lower-cased character by character in place: only a suffix of three can name a kind.
  if (suffix.size() != 3) return LowerOf(suffix[0]);
  const char16_t lower[3] = {LowerOf(suffix[0]), LowerOf(suffix[1]), LowerOf(suffix[2])};
  const std::u16string_view lowered(lower, 3);
  if (lowered.compare(0, 2, u"sr") == 0) return u's';
  // The kinds' suffixes begin with eleven different letters: only the one the suffix begins with can match.
  for (auto [kind, letter] : kKinds)
    if (kind[0] == lower[0]) return lowered == kind ? letter : lower[0];
  return lower[0];
}

void AppendFormatted(std::u16string& out, const ShrTime& time, LPCWSTR pattern) {
  WCHAR buffer[128];
  const int length = ShrFormatFileTime(&time, pattern ? pattern : u"", buffer, 128);
  out.append(buffer, static_cast<size_t>(std::clamp(length, 0, 127)));
}

bool SortsBefore(std::u16string_view a, std::u16string_view b) { return text::CompareLinguistic(a, b, true) < 0; }

// The upper case the list's prefix search compares by, without a call for plain letters.
char16_t UpperOf(char16_t c) {
  if (c < 0x80) return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
  return text::ToUpper(c);
}

// Whether the line begins with the text, case ignored as the list's search ignores it (each character
// upper-cased), without a call per character for plain letters.
// Equal characters need no upper-casing: lines are mostly written as they are looked for.
bool BeginsWithNoCase(std::u16string_view line, std::u16string_view text) {
  if (line.size() < text.size()) return false;
  for (size_t i = 0; i < text.size(); ++i)
    if (line[i] != text[i] && UpperOf(line[i]) != UpperOf(text[i])) return false;
  return true;
}

// ASCII letters, digits, "." and "_".
constexpr std::array<bool, 0x80> kPlainChars = [] {
  std::array<bool, 0x80> plain{};
  for (char16_t c = 0; c < 0x80; ++c)
    plain[c] = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'.' || c == u'_';
  return plain;
}();

bool IsPlainChar(char16_t c) { return c < 0x80 && kPlainChars[c]; }

// Whether the text holds U+FFFF, read four characters a step: a character of all ones is a lane of zeros in
// the word's complement.
bool HoldsHighestCharacter(std::u16string_view text) {
  constexpr uint64_t kLows = 0x0001000100010001ull, kHighs = 0x8000800080008000ull;
  size_t at = 0;
  for (; at + 4 <= text.size(); at += 4) {
    uint64_t word;
    std::memcpy(&word, text.data() + at, sizeof(word));
    const uint64_t inverted = ~word;
    if ((inverted - kLows) & ~inverted & kHighs) return true;
  }
  for (; at < text.size(); ++at)
    if (text[at] == u'\uFFFF') return true;
  return false;
}

// Whether a line that begins with the text (case ignored) sorts before the text followed by U+FFFF, the end
// of the list's prefix search. The root order gives U+FFFF the highest primary weight, so when the text and
// the line's head are plain ASCII letters, digits, "." and "_" and no U+FFFF follows, the line is below that
// end whatever else follows; the collator is asked only about other lines.
bool SortsBeforePrefixEnd(std::u16string_view line, std::u16string_view wanted) {
  // Both heads: a letter outside ASCII may upper-case to one inside it.
  bool plain = line.size() >= wanted.size();
  for (size_t i = 0; plain && i < wanted.size(); ++i) plain = IsPlainChar(line[i]) && IsPlainChar(wanted[i]);
  if (plain && !HoldsHighestCharacter(line.substr(wanted.size()))) return true;
  std::u16string end(wanted);
  end += u'\uFFFF';
  return SortsBefore(line, end);
}

// Whether a line that begins with the text (case ignored) lies where the sorted search looks: not before
// the text, and before the text followed by U+FFFF. The root order compares plain ASCII letters, digits, "."
// and "_" one by one with case ignored, so when the text and the line's head are such characters, a line
// that goes on with one of them or a blank (or ends) is the text with more after it, never before it; the
// collator is asked only about other lines.
bool LiesInPrefixRange(std::u16string_view line, std::u16string_view wanted) {
  bool plain = line.size() >= wanted.size();
  for (size_t i = 0; plain && i < wanted.size(); ++i) plain = IsPlainChar(line[i]) && IsPlainChar(wanted[i]);
  if (plain && (line.size() == wanted.size() || line[wanted.size()] == u' ' || IsPlainChar(line[wanted.size()])) &&
      !HoldsHighestCharacter(line.substr(wanted.size())))
    return true;
  return !SortsBefore(line, wanted) && SortsBeforePrefixEnd(line, wanted);
}

// A free slot of the prefix table.
constexpr uint32_t kNoLine = ~uint32_t{0};

size_t NoCaseHash(std::u16string_view text) {
  size_t hash = 14695981039346656037ull;
  for (char16_t c : text) {
    hash ^= static_cast<size_t>(UpperOf(c));
    hash *= 1099511628211ull;
  }
  return hash;
}

}  // namespace

namespace qxlib {

int EntryListing::Collect(const ShrEntryListRecordEx* record, void* context) {
  auto* listing = static_cast<EntryListing*>(context);
  if (!record || !listing) return 0;
  try {
    listing->m_lines.push_back(listing->LineOf(*record, text::View(record->name)));
    listing->m_prefixesMade = false;
    return 1;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

int EntryListing::ListSuffixes(HLIBRARY library, std::u16string_view first, std::u16string_view second) {
  // Counted whole first: the handle then has the library's listing in hand (kept from an open before, or read
  // now), and each listing by suffix visits only the entries that end in it.
  // A library that stops listing part-way still gives what each listing reads before it stops.
  DWORD count = 0;
  bool failed = ShrLibraryMatchEntries(library, kAllEntries, &count) < 0;
  int listed = 0;
  for (std::u16string_view suffix : {first, second}) {
    const std::u16string pattern = u".*" + std::u16string(suffix) + u"$";
    const int answer = ShrLibraryListEntriesEx(library, pattern.c_str(), &EntryListing::Collect, this);
    failed = failed || answer < 0;
    listed += std::max(answer, 0);
  }
  return failed ? -1 : listed;
}

EntryListing::Span EntryListing::Describe(size_t offset) const {
  Span span{offset, static_cast<uint32_t>(m_text.size() - offset), 0, 0, false, false};
  if (span.length != 0) {
    span.firstUpper = UpperOf(m_text[offset]);
    if (span.firstUpper == u'S') DescribePrefix(span);
  }
  return span;
}

void EntryListing::DescribePrefix(Span& span) const {
  const std::u16string_view line = TextOf(span);
  const size_t dot = line.find(u'.');
  span.hasPrefix = dot != std::u16string_view::npos && dot + 4 <= line.size();
  if (span.hasPrefix) span.prefixHash = static_cast<uint32_t>(NoCaseHash(line.substr(0, dot + 4)));
  span.prefixKnown = true;
}

EntryListing::Span EntryListing::Keep(std::u16string_view line) {
  const size_t offset = m_text.size();
  m_text.append(line);
  return Describe(offset);
}

EntryListing::Span EntryListing::LineOf(const ShrEntryListRecordEx& record, std::u16string_view name) {
  const std::time_t seconds = record.modifiedTime > 0 ? record.modifiedTime : std::time(nullptr);
  std::tm local{};
  localtime_r(&seconds, &local);
  const ShrTime time{local.tm_year, local.tm_mon, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
  std::u16string dateTime;
  AppendFormatted(dateTime, time, m_dateFormat);
  dateTime += u' ';
  AppendFormatted(dateTime, time, m_timeFormat);
  const std::u16string_view comment = text::View(record.comment);
  WCHAR digits[16];
  WCHAR* first = std::end(digits);
  DWORD size = record.size;
  do {
    *--first = static_cast<WCHAR>(u'0' + size % 10);
    size /= 10;
  } while (size);
  const std::u16string_view number(first, static_cast<size_t>(std::end(digits) - first));
  const size_t offset = m_text.size();
  m_text += ListingMarker(name);
  m_text.append(name).append(u" (");
  m_text += record.mark ? record.mark : u' ';
  m_text.append(u") (").append(number).append(u") ").append(dateTime);
  m_text += u' ';
  m_text.append(comment);
  return Describe(offset);
}

void EntryListing::Sort() {
  m_prefixesMade = false;
  if (m_lines.size() < 2) return;
  const auto before = [this](const Span& a, const Span& b) { return SortsBefore(TextOf(a), TextOf(b)); };
  // Each pattern's listing arrives in name order: the lines are found to be one or two rising runs, and
  // the two are merged, the later run's line first where two tie. Anything else is placed line by line.
  size_t second = 0;
  bool runs = true;
  for (size_t i = 1; i < m_lines.size() && runs; ++i) {
    if (before(m_lines[i - 1], m_lines[i])) continue;
    if (second) runs = false;
    second = i;
  }
  if (runs && !second) return;
  if (runs) {
    const auto middle = m_lines.begin() + static_cast<std::ptrdiff_t>(second);
    if (before(m_lines.back(), m_lines.front())) {
      std::rotate(m_lines.begin(), middle, m_lines.end());
      return;
    }
    std::vector<Span> merged;
    merged.reserve(m_lines.size());
    std::merge(middle, m_lines.end(), m_lines.begin(), middle, std::back_inserter(merged), before);
    m_lines = std::move(merged);
    return;
  }
  // Placed one by one, a line goes before every line it ties with: the reverse of the arrival order, kept
  // among ties.
  std::reverse(m_lines.begin(), m_lines.end());
  std::stable_sort(m_lines.begin(), m_lines.end(), before);
}

size_t EntryListing::FindPrefix(std::u16string_view wanted) const {
  const size_t dot = wanted.find(u'.');
  if (dot == std::u16string_view::npos || dot + 4 != wanted.size() || m_lines.size() >= kNoLine)
    return FindPrefixInRun(wanted);
  // Only the lines that begin as the text does are kept for it: a node looks for its sources' lines only.
  const char16_t firstLetter = UpperOf(wanted[0]);
  if (!m_prefixesMade || firstLetter != m_prefixLetter) {
    m_prefixLetter = firstLetter;
    size_t count = 0;
    for (const Span& line : m_lines)
      if (line.firstUpper == firstLetter) ++count;
    size_t slots = 16;
    while (slots < 2 * count) slots *= 2;
    m_prefixes.assign(slots, {0, kNoLine});
    m_firstOfPrefix.assign(m_lines.size(), false);
    const size_t mask = slots - 1;
    for (size_t i = 0; i < m_lines.size(); ++i) {
      Span line = m_lines[i];
      if (line.firstUpper != firstLetter) continue;
      if (!line.prefixKnown) DescribePrefix(line);
      if (!line.hasPrefix) continue;
      const uint32_t hash = line.prefixHash;
      bool first = true;
      size_t at = hash & mask;
      for (; m_prefixes[at].second != kNoLine; at = (at + 1) & mask) {
        if (!first || m_prefixes[at].first != hash) continue;
        // The line's prefix, up to its first "." and four more characters: its text is read only when its hash
        // is met again, as the table of a long listing is made long after its lines were written.
        const std::u16string_view prefix = TextOf(line).substr(0, TextOf(line).find(u'.') + 4);
        const std::u16string_view earlier = Line(m_prefixes[at].second);
        first = !(earlier.find(u'.') + 4 == prefix.size() && BeginsWithNoCase(earlier, prefix));
      }
      m_prefixes[at] = {hash, static_cast<uint32_t>(i)};
      m_firstOfPrefix[i] = first;
    }
    m_prefixesMade = true;
    m_lastFound = std::u16string_view::npos;
  }
  // A line begins with the text exactly when its own first "." and four characters are the text: the line
  // after the one found last is the answer's candidate when it is the first of its prefix and has the text.
  size_t first = std::u16string_view::npos;
  if (const size_t next = m_lastFound + 1; next < m_lines.size() && m_firstOfPrefix[next] && BeginsWithNoCase(Line(next), wanted))
    first = next;
  if (first == std::u16string_view::npos) first = FindInPrefixTable(wanted);
  m_lastFound = first;
  if (first == std::u16string_view::npos) return first;
  // The sorted search looks from where the text sorts to where the text and the highest character would:
  // the first line that begins with the text is its answer when it lies there.
  const std::u16string_view line = Line(first);
  if (LiesInPrefixRange(line, wanted)) return first;
  return FindPrefixInRun(wanted);
}

size_t EntryListing::FindInPrefixTable(std::u16string_view wanted) const {
  // Of the lines with the text's hash, the first that begins with it.
  const auto hash = static_cast<uint32_t>(NoCaseHash(wanted));
  const size_t mask = m_prefixes.size() - 1;
  for (size_t at = hash & mask; m_prefixes[at].second != kNoLine; at = (at + 1) & mask) {
    if (m_prefixes[at].first != hash) continue;
    const size_t index = m_prefixes[at].second;
    if (BeginsWithNoCase(Line(index), wanted)) return index;
  }
  return std::u16string_view::npos;
}

size_t EntryListing::FindPrefixInRun(std::u16string_view wanted) const {
  if (m_lines.empty() || SortsBefore(TextOf(m_lines.back()), wanted)) return std::u16string_view::npos;
  std::u16string end(wanted);
  end += u'\uFFFF';
  const auto low = std::partition_point(m_lines.begin(), m_lines.end(),
                                        [this, wanted](const Span& line) { return SortsBefore(TextOf(line), wanted); });
  for (auto at = low; at != m_lines.end() && SortsBefore(TextOf(*at), end); ++at)
    if (BeginsWithNoCase(TextOf(*at), wanted))
      return static_cast<size_t>(at - m_lines.begin());
  return std::u16string_view::npos;
}

}  // namespace qxlib

CUB_LibraryExpansionItem::CUB_LibraryExpansionItem(IQX_ServiceContainer* services, IStringObject* url)
    : CUB_ExpansionItem(services, url), m_sourceSuffix(u""), m_entrySuffix(u"") {
  m_listContext = static_cast<EntryListContext*>(ShrAlloc(sizeof(EntryListContext)));
  if (!m_listContext) return;
  ShrPool* pool = PoolOf(services);
  m_listContext->dateFormat = FormatBuffer(pool, u"[GENERAL]", true);
  std::u16string time = qxlib::LoadTextString(kTimeTemplate, qxlib::kShortTextCapacity);
  m_listContext->timeFormat = FormatBuffer(pool, time.c_str(), false);
  m_listContext->listWindow = nullptr;
}

CUB_LibraryExpansionItem::~CUB_LibraryExpansionItem() {
  if (m_listContext) {
    ShrPool* pool = PoolOf(m_services.Get());
    ShrHeapFree(pool, m_listContext->dateFormat);
    ShrHeapFree(pool, m_listContext->timeFormat);
    DestroyListWindow();
    ShrFree(m_listContext);
  }
}

HWND CUB_LibraryExpansionItem::CreateListWindow() {
  if (!m_listContext) return nullptr;
  DestroyListWindow();
  m_listContext->listWindow =
      CreateWindowExW(0, u"listbox", nullptr, WS_CHILD | LBS_SORT, 0, 0, 0, 0, GetDesktopWindow(),
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(kListWindowId)), qxlib::ModuleInstance(), nullptr);
  return m_listContext->listWindow;
}

void CUB_LibraryExpansionItem::DestroyListWindow() {
  if (m_listContext && m_listContext->listWindow) {
    DestroyWindow(m_listContext->listWindow);
    m_listContext->listWindow = nullptr;
  }
}

LPWSTR CUB_LibraryExpansionItem::ReadLine(int index) {
  if (!m_listContext || !m_listContext->listWindow) return nullptr;
  LPWSTR buffer = nullptr;
  if (FAILED(AllocListBoxTextBuffer(m_listContext->listWindow, index, &buffer)) || !buffer) return nullptr;
  SendMessageW(m_listContext->listWindow, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer));
  return buffer;
}

bool CUB_LibraryExpansionItem::ReadLineInto(int index, std::u16string& line) {
  if (!m_listContext || !m_listContext->listWindow) return false;
  const LRESULT length = SendMessageW(m_listContext->listWindow, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length == LB_ERR || length < 0) return false;
  line.resize(static_cast<size_t>(length) + 1);
  const LRESULT copied = SendMessageW(m_listContext->listWindow, LB_GETTEXT, static_cast<WPARAM>(index),
                                      reinterpret_cast<LPARAM>(line.data()));
  line.resize(copied == LB_ERR || copied < 0 ? 0 : std::min(static_cast<size_t>(copied), static_cast<size_t>(length)));
  return true;
}

void CUB_LibraryExpansionItem::FreeLine(LPWSTR line) { ShrHeapFree(PoolOf(m_services.Get()), line); }

HRESULT CUB_LibraryExpansionItem::GetPath(StringObjectPtr& path, HLIBRARY* library) {
  if (library) *library = nullptr;
  qxlib::ItemUrl url = qxlib::ItemUrl::Parse(m_url.Get());
  path = url.IsValid() ? url.Get(qxlib::kUrlPath) : StringObjectPtr();
  if (!library || !path) return S_OK;
  // Shared: the library's check and every kind node list the same library one after the other.
  *library = ShrLibraryOpen(PoolOf(m_services.Get()), path.GetText(), SHR_LIBRARY_READ | SHR_LIBRARY_SHARED_LISTING, 0);
  return S_OK;
}

HRESULT CUB_LibraryExpansionItem::HasChildren(LONG* flag) {
  if (!flag) return E_INVALIDARG;
  return ListEntries(flag, u' ');
}

HRESULT CUB_LibraryExpansionItem::ListEntries(LONG* out, WCHAR test) {
  StringObjectPtr path;
  GetPath(path, nullptr);
  // The machine's listing when the IDE asks for it and the machine has it; the machine's library is freed
  // again before the answer goes out.
  std::optional<qxlib::IdeModule> machine;
  if (qxlib::HasService(m_services.Get(), IID_IQX_EntryListingService)) machine.emplace(qxlib::kVirtualMachineModule);
  if (machine && qxlib::HasListingFunctions(*machine)) {
    void* library = nullptr;
    if (path) OpenLibraryManager(path, &library, machine->Get());
    if (library && CreateListWindow()) {
      ListLibraryEntries(library, kAllEntries, nullptr, m_listContext, machine->Get());
      CloseLibraryManager(library, machine->Get());
      library = nullptr;
      const WCHAR kind = m_sourceSuffix.GetCharAt(2);
      const int count = static_cast<int>(SendMessageW(m_listContext->listWindow, LB_GETCOUNT, 0, 0));
      for (int i = 0; i < count; ++i) {
        LPWSTR line = ReadLine(i);
        if (!line) continue;
        bool match = false;
        if (line[0] == kind) {
          std::u16string_view text(line);
          size_t dot = text.find(u'.');
          match = test == u' ' || (dot != std::u16string_view::npos && dot + 2 < text.size() && text[dot + 2] == test);
        }
        FreeLine(line);
        if (match) {
          m_hasChildren = 1;
          break;
        }
      }
    }
    if (library) CloseLibraryManager(library, machine->Get());
    DestroyListWindow();
  } else {
    HLIBRARY library = nullptr;
    GetPath(path, &library);
    if (library) {
      std::u16string source = u".*" + std::u16string(text::View(m_sourceSuffix.GetText())) + u"$";
      std::u16string entry = u".*" + std::u16string(text::View(m_entrySuffix.GetText())) + u"$";
      int count = ShrLibraryMatchEntries(library, source.c_str(), nullptr);
      if (count <= 0) count = ShrLibraryMatchEntries(library, entry.c_str(), nullptr);
      ShrLibraryClose(library);
      m_hasChildren = count > 0 ? count : 0;
    }
  }
  if (out) *out = m_hasChildren;
  return S_OK;
}

namespace {

// The entry item of the kind a namespace folder's source suffix names; null for another suffix.
qxlib::EntryItemCreator NamespaceEntryCreator(std::u16string_view sourceSuffix) {
  if (sourceSuffix == u"srw") return UB_CreateLibraryWindowItem;
  if (sourceSuffix == u"srf") return UB_CreateLibraryFunctionItem;
  if (sourceSuffix == u"sru") return UB_CreateLibraryUserObjectItem;
  if (sourceSuffix == u"srm") return UB_CreateLibraryMenuItem;
  return nullptr;
}

constexpr int kNamespaceNameCapacity = 254;

}  // namespace

HRESULT CUB_LibraryExpansionItem::ListNamespaceItems(IEnumObjects** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  ListObjectPtr list;
  TargetListing how;
  how.create = NamespaceEntryCreator(text::View(m_sourceSuffix.GetText()));
  if (!how.create) return qxlib::HandOutEnumerator(list, out);
  const HRESULT result = ListTargetEntries(how, &list, nullptr);
  if (FAILED(result)) return result;
  return qxlib::HandOutEnumerator(list, out);
}

HRESULT CUB_LibraryExpansionItem::ListTargetEntries(const TargetListing& how, ListObjectPtr* list, bool* any) {
  if (any) *any = false;
  if (!m_listContext) return E_OUTOFMEMORY;
  qxlib::ItemUrl url = qxlib::ItemUrl::Parse(m_url.Get());
  if (!url.IsValid()) return E_FAIL;
  std::u16string prefix;
  if (how.namespaced) {
    const std::u16string name = qxlib::UrlText(url, qxlib::kUrlNamespaceName);
    const std::u16string none = qxlib::LoadTextString(qxlib::kTextNoNamespaceItems, kNamespaceNameCapacity);
    // The entries of no namespace are those whose names hold no "::", found with an empty prefix.
    if (!text::EqualNoCase(name, none)) prefix = name + u"::";
  }
  const std::u16string entrySuffix(text::View(m_entrySuffix.GetText()));
  const std::u16string sourceSuffix(text::View(m_sourceSuffix.GetText()));
  const std::u16string patterns[] = {u".*" + entrySuffix + u"$", u".*" + sourceSuffix + u"$"};
  const WCHAR kind = sourceSuffix.size() > 2 ? sourceSuffix[2] : u'\0';
  std::vector<std::u16string> libraries;
  if (FAILED(qxlib::FindTargetLibraries(url.GetText(qxlib::kUrlTarget), &libraries))) return E_FAIL;
  // The machine lists applications when the IDE asks for its listing; it stays loaded for all libraries.
  std::optional<qxlib::IdeModule> machine;
  if (how.ownPath && qxlib::HasService(m_services.Get(), IID_IQX_EntryListingService)) {
    machine.emplace(qxlib::kVirtualMachineModule);
    if (!qxlib::HasListingFunctions(*machine)) machine.reset();
  }
  ShrPool* pool = PoolOf(m_services.Get());
  for (const auto& path : libraries) {
    if (how.ownPath) {
      StringObjectPtr rewritten;
      if (SUCCEEDED(qxlib::RewriteUrlPart(m_url.Get(), qxlib::kUrlPath, path.c_str(), rewritten.Out())))
        m_url = rewritten;
    }
    if (machine) {
      void* library = nullptr;
      OpenLibraryManager(StringObjectPtr(path.c_str()), &library, machine->Get());
      if (!library) continue;
      if (CreateListWindow())
        for (const auto& pattern : patterns)
          ListLibraryEntries(library, pattern.c_str(), nullptr, m_listContext, machine->Get());
      CloseLibraryManager(library, machine->Get());
    } else {
      HLIBRARY library = nullptr;
      if (how.ownPath) {
        StringObjectPtr own;
        GetPath(own, &library);
      } else {
        library = ShrLibraryOpen(pool, path.c_str(), SHR_LIBRARY_READ, 0);
      }
      if (!library) continue;
      if (CreateListWindow())
        for (const auto& pattern : patterns)
          ShrLibraryListEntriesEx(library, pattern.c_str(), ShrCollectEntry, m_listContext);
      ShrLibraryClose(library);
    }
    HWND window = m_listContext->listWindow;
    if (!window) continue;
    const int count = static_cast<int>(SendMessageW(window, LB_GETCOUNT, 0, 0));
    if (count > 0) url.Replace(qxlib::kUrlPath, path.c_str());
    for (int i = 0; i < count; ++i) {
      LPWSTR read = ReadLine(i);
      if (!read) continue;
      std::u16string line(read);
      FreeLine(read);
      if (line.empty() || line[0] != kind) continue;
      const std::u16string_view name = qxlib::ListedEntryName(line);
      if (how.test != u' ') {
        const size_t dot = name.find(u'.');
        if (dot == std::u16string_view::npos || dot + 2 >= name.size() || name[dot + 2] != how.test) continue;
      }
      const std::u16string object(qxlib::ListedObjectName(line));
      if (how.namespaced && !qxlib::LiesDirectlyIn(object, prefix)) continue;
      if (!list) {
        DestroyListWindow();
        *any = true;
        return S_OK;
      }
      StringObjectPtr childUrl;
      if (FAILED(url.Replace(qxlib::kUrlObject, object.c_str())) || FAILED(url.Format(childUrl.Out()))) continue;
      if (how.sourceLine) {
        const std::u16string key = u"s" + object + u"." + sourceSuffix;
        const LRESULT found =
            SendMessageW(window, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(key.c_str()));
        if (found != LB_ERR)
          if (LPWSTR source = ReadLine(static_cast<int>(found))) {
            line += source;
            FreeLine(source);
          }
      }
      InterfacePtr<IUB_ProviderItem> child;
      if (FAILED(how.create(m_services.Get(), childUrl.Get(), StringObjectPtr(line.c_str()).Get(), IID_IUB_ProviderItem,
                            reinterpret_cast<void**>(child.Out()))) ||
          !child) {
        DestroyListWindow();
        return E_FAIL;
      }
      list->Append(child.Get());
    }
    DestroyListWindow();
  }
  return S_OK;
}
