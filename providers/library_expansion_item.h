// library_expansion_item.h - the base of the entry-kind nodes of a library: its kind's two suffixes, the
// record through which a library's entry list is collected into a hidden sorted list window, and the
// has-children probe.
#pragma once

#include <qxshr190.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "framework/items/expansion_item.h"
#include "framework/holders/list_object_ptr.h"
#include "providers/entry_items.h"

namespace qxlib {

// A library's listing lines kept in memory, in the order and with the prefix search of the hidden sorted
// list window, without a window message per line.
class EntryListing {
 public:
  EntryListing(LPCWSTR dateFormat, LPCWSTR timeFormat) : m_dateFormat(dateFormat), m_timeFormat(timeFormat) {}

  // A ShrLibraryListEntriesEx callback (context: an EntryListing) that keeps the line ShrCollectEntry
  // writes into its list window.
  static int Collect(const ShrEntryListRecordEx* record, void* context);
  // The lines of the library's entries whose names end in the first suffix, then those ending in the second
  // (case ignored), each in listing order: listing ".*<first>$" and then ".*<second>$". The count of lines
  // listed (negative on failure).
  int ListSuffixes(HLIBRARY library, std::u16string_view first, std::u16string_view second);
  // A line read from elsewhere (a list window the machine filled), in arrival order.
  void Add(std::u16string_view line) {
    m_lines.push_back(Keep(line));
    m_prefixesMade = false;
  }
  // Orders the lines as the sorted list window places them one by one: a line goes before those it ties with.
  void Sort();

  size_t Count() const { return m_lines.size(); }
  // A view into the listing's text, valid until more lines come.
  std::u16string_view Line(size_t index) const { return TextOf(m_lines[index]); }
  // As LB_FINDSTRING from the top of the sorted list: the first line that begins with the text, case
  // ignored; npos when none. The text holds no "." before its last four characters (".<suffix>").
  size_t FindPrefix(std::u16string_view wanted) const;

 private:
  // Where a line's text lies in the listing's text, with what the prefix search reads of it: worked out as
  // the line is written for the lines of exported sources, which nodes look for, so that the search's table
  // is made without reading them again; any other line's prefix is worked out when a search asks for it.
  struct Span {
    size_t offset;
    uint32_t length;
    uint32_t prefixHash;  // of the text up to its first "." and four more characters, case ignored
    char16_t firstUpper;  // the first character, upper-cased; 0 for an empty line
    bool hasPrefix;       // whether the line has a "." with four characters from it
    bool prefixKnown;     // whether the two fields before were worked out
  };
  std::u16string_view TextOf(const Span& span) const { return {m_text.data() + span.offset, span.length}; }
  Span Keep(std::u16string_view line);
  // The span of the text from the offset to the end of the listing's text.
  Span Describe(size_t offset) const;
  // The prefix fields of the line's span.
  void DescribePrefix(Span& span) const;
  // The record's line; name: the record's name, measured by the caller already.
  Span LineOf(const ShrEntryListRecordEx& record, std::u16string_view name);
  size_t FindPrefixInRun(std::u16string_view wanted) const;
  // The first line whose prefix is the text's, by the prefix table; npos when none.
  size_t FindInPrefixTable(std::u16string_view wanted) const;

  LPCWSTR m_dateFormat;
  LPCWSTR m_timeFormat;
  // The lines' texts one after the other, and the lines in order.
  std::u16string m_text;
  std::vector<Span> m_lines;
  // Each line's first characters up to its first "." and four more, to the first line that has them, for
  // the lines that begin with one letter: (hash without regard to case, line) pairs in a table of open
  // addressing, put in line by line, so that the lines of one hash are met in order and a search reads a
  // slot or two instead of halving its way down a sorted table.
  // Both halves of a slot are 32 bits wide, so that the table of a large listing stays small.
  // The table, m_firstOfPrefix and m_lastFound hold line numbers of m_lines as it was when they were made: so
  // whatever changes m_lines (Collect, Add, Sort) clears m_prefixesMade, and the next search makes them again.
  mutable std::vector<std::pair<uint32_t, uint32_t>> m_prefixes;
  mutable char16_t m_prefixLetter = 0;
  mutable bool m_prefixesMade = false;
  // The line the last search found: a node asks for its entries' sources in order, and their lines follow
  // one another, so the line after it is looked at before the table.
  mutable size_t m_lastFound = std::u16string_view::npos;
  // Per line, made with the table: whether the line is in it and no line before it has the same prefix.
  mutable std::vector<bool> m_firstOfPrefix;
};

}  // namespace qxlib

class CUB_LibraryExpansionItem : public CUB_ExpansionItem {
 public:
  CUB_LibraryExpansionItem(IQX_ServiceContainer* services, IStringObject* url);

  // Whether the library holds an entry of the node's kind (any line of the kind).
  HRESULT HasChildren(LONG* flag) override;

  // The children of a namespace's windows, user objects, functions or menus folder: the entries of the
  // kind that lie directly in the URL's "nsName" (or in no namespace), in every library of its "target".
  HRESULT ListNamespaceItems(IEnumObjects** out);

 protected:
  ~CUB_LibraryExpansionItem() override;

  // Stores the answer in the has-children field and in out; a test character other than " " also needs
  // that character two places after a line's first ".".
  HRESULT ListEntries(LONG* out, WCHAR test);
  // The node's "path" into the holder and the library opened read-only, sharing its listings, into out (null
  // when it does not open).
  HRESULT GetPath(StringObjectPtr& path, HLIBRARY* library);

  // The hidden sorted list window into which the collector writes one line per entry.
  HWND CreateListWindow();
  void DestroyListWindow();
  // A list line from the context's pool; null when it cannot be read. Freed with FreeLine.
  LPWSTR ReadLine(int index);
  void FreeLine(LPWSTR line);
  // The same line into a buffer the caller keeps from line to line; false when it cannot be read.
  bool ReadLineInto(int index, std::u16string& line);

  // How a namespace's kind folder lists the entries of its target's libraries.
  struct TargetListing {
    WCHAR test = u' ';             // needed two places after a line's first "."; " ": nothing more
    bool namespaced = true;        // only the entries that lie directly in the URL's namespace
    bool sourceLine = true;        // the exported source's line is handed on with the entry's
    bool ownPath = false;          // each library is written into the folder's own URL and opened from there
    qxlib::EntryItemCreator create = nullptr;
  };
  // Lists the entries into list, or, with a null list, only tells through *any whether there is one.
  // E_FAIL without an open workspace, for an unreadable URL or a target the workspace does not know, or
  // when an item cannot be made.
  HRESULT ListTargetEntries(const TargetListing& how, ListObjectPtr* list, bool* any);

  EntryListContext* m_listContext = nullptr;
  StringObjectPtr m_sourceSuffix;
  StringObjectPtr m_entrySuffix;
};
