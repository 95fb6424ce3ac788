// library_nodes.cpp - entry lines by the painter's list flags, and library nodes expanded and refreshed in the
// owner-drawn node list.
#include "entrydialogs/entrylists/library_nodes.h"

#include <qxshr190/image_lists.h>
#include <win/text.h>

#include <ctime>
#include <vector>

#include "entrydialogs/records/entry_records.h"

namespace {

// Expands a library into child records and rows of the owner-drawn node list, and re-reads
// expanded libraries without losing selection or caret. Expanding lets the listing write text
// lines into a hidden-purpose scratch list box, parses them back, filters them by the painter's
// flags and adds a record and a row per accepted line. Refreshing detaches a node's old children,
// expands it again, carries the selection over by name and then frees the old ones. The scratch
// list is shared by expansions, so its lines count only until the next one, and rows are found
// again by record pointer because their numbers shift.
struct KindRow {
  WCHAR letter;
  LONG recordKind;
};
// Read in both directions, so letters and kinds must each stay unique. Kind 10 is missing on
// purpose of the lookup: RecordKindOfLetter answers it for a letter not in this table.
constexpr KindRow kKindRows[] = {{u'a', 6},  {u'd', 7},  {u'f', 8},  {u'm', 9},  {u'p', 11}, {u'j', 12},
                                 {u'q', 13}, {u's', 14}, {u'u', 15}, {u'w', 16}, {u'x', 23}};
// The order of the painter's include flags.
constexpr std::u16string_view kIncludeOrder = u"adfmpjqsuwx";
constexpr LONG kOtherRecordKind = 10;
constexpr int kEntryLineDateCapacity = 121;

// Without strings the list box keeps the record pointer as item data. An invalid row answers
// LB_ERR, which must not be taken for a pointer.
LibEntryRecord* RowRecord(HWND list, LRESULT row) {
  LRESULT data = SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(row), 0);
  return data == LB_ERR ? nullptr : reinterpret_cast<LibEntryRecord*>(data);
}

// Compares pointers, not names, since equal names can occur under different libraries. LB_ERR
// means that the record has no row.
LRESULT RowOfRecord(HWND list, const LibEntryRecord* record) {
  LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
  for (LRESULT row = 0; row < count; ++row)
    if (RowRecord(list, row) == record) return row;
  return LB_ERR;
}

// The node list is owner-drawn without strings: a row is its record.
void InsertRow(HWND list, LRESULT row, LibEntryRecord* record) {
  SendMessageW(list, LB_INSERTSTRING, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(record));
}

// The buffer has one character more for the terminator, which the resize then drops.
std::u16string ScratchLine(HWND scratch, LRESULT row) {
  LRESULT length = SendMessageW(scratch, LB_GETTEXTLEN, static_cast<WPARAM>(row), 0);
  if (length == LB_ERR) return {};
  std::u16string line(static_cast<size_t>(length) + 1, u'\0');
  SendMessageW(scratch, LB_GETTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(line.data()));
  line.resize(static_cast<size_t>(length));
  return line;
}

// The parts of a listing line "<letter><name> (<mark>) (<size>) <date> <time> <comment>".
struct ListingLine {
  WCHAR letter = 0;
  std::u16string name, size, date, time, comment;
};

// "ww_main.win (x) (1234) 2024-01-02 10:11 Main window" gives the letter w, the name w_main.win,
// the size 1234, the date, the time and the comment "Main window". A line that stops early still
// succeeds with the later parts empty. The columns are cut at blanks, so date and time must not
// contain one; only the comment may.
bool ParseListingLine(std::u16string_view line, ListingLine* out) {
  size_t nameEnd = line.find(u" (");
  if (line.size() < 2 || nameEnd == std::u16string_view::npos) return false;
  out->letter = line[0];
  out->name = line.substr(1, nameEnd - 1);
  size_t sizeStart = line.find(u") (", nameEnd);
  if (sizeStart == std::u16string_view::npos) return true;
  sizeStart += 3;
  size_t sizeEnd = line.find(u')', sizeStart);
  if (sizeEnd == std::u16string_view::npos) return true;
  out->size = line.substr(sizeStart, sizeEnd - sizeStart);
  // Skips the closing bracket and the blank after it; min keeps the start inside the line when it
  // ends at the bracket, as substr would throw beyond the end.
  std::u16string_view rest = line.substr(std::min(sizeEnd + 2, line.size()));
  size_t dateEnd = rest.find(u' ');
  out->date = rest.substr(0, dateEnd);
  if (dateEnd == std::u16string_view::npos) return true;
  rest = rest.substr(dateEnd + 1);
  size_t timeEnd = rest.find(u' ');
  out->time = rest.substr(0, timeEnd);
  if (timeEnd != std::u16string_view::npos) out->comment = rest.substr(timeEnd + 1);
  return true;
}

std::u16string_view SuffixOf(std::u16string_view name) {
  size_t dot = name.rfind(u'.');
  return dot == std::u16string_view::npos ? std::u16string_view{} : name.substr(dot + 1);
}

// The position of the letter is the index of its flag: f is third in the order, so it reads
// includeFlags[2]. A letter outside the order counts as switched off.
bool IncludeFlagOn(const PainterRecord& painter, WCHAR letter) {
  size_t at = kIncludeOrder.find(letter);
  return at != std::u16string_view::npos && painter.includeFlags[at] != 0;
}

// Whether a listing line of that letter becomes a child, and of which kind.
bool TakeListingLine(const PainterRecord& painter, const ListingLine& line, LONG* kind) {
  if (line.letter == u'b' || line.letter == u'g') return false;
  *kind = qxlib::RecordKindOfLetter(line.letter);
  // Letters outside the table are taken whatever the include flags say, since no flag belongs to
  // them.
  if (*kind == kOtherRecordKind) return true;
  std::u16string_view suffix = SuffixOf(line.name);
  if (*kind == 11 && !text::EqualNoCase(suffix, u"pip")) return false;
  // Source entries such as w_main.srw also come with the letter s. They are refused as children
  // here, but stay in the scratch list, where PL_LibExpandNode looks up their date and comment.
  if (*kind == 14 && !text::EqualNoCase(suffix, u"str")) return false;
  return IncludeFlagOn(painter, line.letter);
}

// The name with its suffix cut after the third character behind its dot, for matching an entry again.
std::u16string_view NameKey(std::u16string_view name) {
  // w_main.winx gives w_main.win. min covers suffixes shorter than three characters, and a name
  // without a dot is its own key.
  size_t dot = name.rfind(u'.');
  return dot == std::u16string_view::npos ? name : name.substr(0, std::min(name.size(), dot + 4));
}

bool InSelection(ShrList* selection, const LibEntryRecord* record) {
  if (!selection) return false;
  for (ShrListNode* node = selection->first; node; node = node->next)
    if (node->data == record) return true;
  return false;
}

std::u16string LowerPath(LPCWSTR path) {
  std::u16string lower(text::View(path));
  CharLowerBuffW(lower.data(), static_cast<DWORD>(lower.size()));
  return lower;
}

}  // namespace

namespace qxlib {

// 0 stands for a kind without a letter; PL_AppendSourceSuffix then leaves the name as it is.
WCHAR KindLetterOfRecordKind(LONG kind) {
  for (const KindRow& row : kKindRows)
    if (row.recordKind == kind) return row.letter;
  return 0;
}

LONG RecordKindOfLetter(WCHAR letter) {
  for (const KindRow& row : kKindRows)
    if (row.letter == letter) return row.recordKind;
  return kOtherRecordKind;
}

// The anchors make the filter cover the whole name instead of a part of it. "*" becomes "^.*$",
// the same as an empty filter, and "?" becomes "^.$", a name of one character.
std::u16string NameFilterPattern(std::u16string_view filter) {
  if (filter.empty()) return u"^.*$";
  std::u16string pattern = u"^";
  for (char16_t c : filter) {
    if (c == u'*') {
      pattern += u".*";
    } else if (c == u'?') {
      pattern += u'.';
    } else {
      // Every other character is itself, "." and "[" too.
      pattern += u'\\';
      pattern += c;
    }
  }
  return pattern + u'$';
}

}  // namespace qxlib

// w_main with kind 16 becomes w_main.srw, written in place, so the buffer must hold MAX_PATH
// characters.
QX_ENTRY_EXPORT void PL_AppendSourceSuffix(LPWSTR name, LONG kind) {
  WCHAR letter = qxlib::KindLetterOfRecordKind(kind);
  if (!name || !letter) return;
  size_t length = text::Length(name);
  // length + 4 is the index of the new terminator. 255 characters still fit, as 259 is the last
  // index; a longer name is left unchanged.
  if (length + 4 >= MAX_PATH) return;
  name[length] = u'.';
  name[length + 1] = u's';
  name[length + 2] = u'r';
  name[length + 3] = letter;
  name[length + 4] = 0;
}

QX_ENTRY_EXPORT void PL_LibEntryList(const ShrEntryListRecord* entry, PainterRecord* painter) {
  if (!entry || !painter || !entry->name) return;
  try {
    // The line grows in a fixed order: kind letter, name, size, date and time. With all three
    // flags w_main.win of 1234 bytes starts as "ww_main.win (1234) ".
    std::u16string line(text::View(entry->name).substr(0, MAX_PATH));
    if (painter->listKindPrefix) {
      std::u16string_view suffix = SuffixOf(line);
      // The letter is the first character of the suffix; a name without one gets a blank, which
      // keeps the name in the second position.
      line.insert(line.begin(), suffix.empty() ? u' ' : suffix[0]);
    }
    if (painter->listSizes) line = text::Format(u"%s (%lu)", line.c_str(), static_cast<unsigned long>(entry->size));
    if (painter->listDates) {
      std::time_t seconds = entry->modifiedTime;
      std::tm local{};
      localtime_r(&seconds, &local);
      // The fields are passed on in the C library's counting: years since 1900 and months from 0.
      ShrTime time{local.tm_year, local.tm_mon, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
      WCHAR date[kEntryLineDateCapacity] = {};
      WCHAR clock[kEntryLineDateCapacity] = {};
      ShrFormatFileTime(&time, painter->dateFormat ? painter->dateFormat : u"", date, kEntryLineDateCapacity);
      ShrFormatFileTime(&time, painter->timeFormat ? painter->timeFormat : u"", clock, kEntryLineDateCapacity);
      line += u' ';
      line += date;
      line += u' ';
      line += clock;
    }
    SendMessageW(painter->scratchList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
  } catch (const std::bad_alloc&) {
    // The exception is stopped here and left as the last error, so it does not travel into the
    // lister that calls this function.
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  }
}

// Answers 1 as soon as the library could be opened, even if it has no entries to show, and 0 when
// it could not. Children already in the node are kept and added to, so a caller reading a node
// again must detach them first, as PL_LibRefreshNode does.
QX_ENTRY_EXPORT LONG PL_LibExpandNode(PainterRecord* painter, LibEntryRecord* node) {
  if (!painter || !node || !node->name) return 0;
  HCURSOR cursor = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  HWND list = painter->nodeList;
  HDC dc = GetDC(list);
  // Text is measured in the list's own font, as the device context would otherwise use its default
  // one; the old font is put back before the context is released.
  HGDIOBJ oldFont = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(list, WM_GETFONT, 0, 0)));
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  node->widestChild = 0;
  LONG listed = 0;
  try {
    HLIBRARY library = ShrLibraryOpen(painter->pool, node->name, SHR_LIBRARY_READ, 0);
    if (library) {
      // The scratch list still holds the lines of the node expanded before.
      SendMessageW(painter->scratchList, LB_RESETCONTENT, 0, 0);
      std::u16string pattern = qxlib::NameFilterPattern(text::View(painter->nameFilter));
      EntryListContext listing{painter->dateFormat, painter->timeFormat, painter->scratchList};
      ShrLibraryListEntriesEx(library, pattern.c_str(), PL_UtilLibEntryListExt, &listing);
      ShrLibraryClose(library);
      node->kindCode = kNodeExpanded;
      listed = 1;
      LRESULT lines = SendMessageW(painter->scratchList, LB_GETCOUNT, 0, 0);
      if (lines > 0) {
        if (!node->children) node->children = ShrListCreate(painter->pool, 0);
        // Looked up once: new rows go in below the node, so its own row does not move. A node
        // without a row still gets its children, just no rows for them.
        LRESULT row = RowOfRecord(list, node);
        for (LRESULT at = 0; at < lines && node->children; ++at) {
          ListingLine line;
          LONG kind = 0;
          if (!ParseListingLine(ScratchLine(painter->scratchList, at), &line) || !TakeListingLine(*painter, line, &kind))
            continue;
          // Starts as the object's own line; date, time and comment are replaced when a source
          // line is found, while the size stays the object's.
          ListingLine columns = line;
          if (kind != 11 && kind != 12 && kind != 13) {
            WCHAR sourceName[MAX_PATH] = {};
            std::u16string_view objectName = std::u16string_view(line.name).substr(0, line.name.rfind(u'.'));
            // At most 255 characters are copied, which leaves room for the dot, three letters and
            // the terminator; the cleared array ends the text.
            objectName.substr(0, MAX_PATH - 5).copy(sourceName, MAX_PATH - 5);
            PL_AppendSourceSuffix(sourceName, kind);
            // For w_main.win of kind 16 this is "sw_main.srw (". LB_FINDSTRING compares
            // beginnings, so the blank and bracket keep a longer name from matching.
            std::u16string prefix = u"s" + std::u16string(sourceName) + u" (";
            LRESULT source = SendMessageW(painter->scratchList, LB_FINDSTRING, static_cast<WPARAM>(-1),
                                          reinterpret_cast<LPARAM>(prefix.c_str()));
            ListingLine sourceLine;
            if (source != LB_ERR && ParseListingLine(ScratchLine(painter->scratchList, source), &sourceLine)) {
              columns.date = sourceLine.date;
              columns.time = sourceLine.time;
              columns.comment = sourceLine.comment;
            }
          }
          LibEntryRecord* record =
              PL_UtilEntryAdd(painter->context, node, kind, line.name.c_str(), line.name.c_str(), columns.date.c_str(),
                              columns.time.c_str(), columns.comment.c_str(), node->depth + 1, columns.size.c_str());
          // Ends the loop but keeps the children added so far.
          if (!record) break;
          node->markedChildren = 1;
          if (kind != 23) record->markCharacter = line.letter;
          // Read before the append, so it is the new child's position. With the node in row 4, the
          // third child has index 2 and goes to row 4 + 1 + 2 = 7.
          ULONG index = node->children->count;
          ShrListAppend(node->children, record);
          if (row != LB_ERR) InsertRow(list, row + 1 + static_cast<LRESULT>(index), record);
          std::u16string_view shown = line.name;
          shown = shown.substr(0, shown.rfind(u'.'));
          SIZE extent{};
          GetTextExtentPoint32W(dc, shown.data(), static_cast<int>(shown.size()), &extent);
          // The name is measured without its suffix, and two average characters are added as
          // margin.
          node->widestChild = std::max(node->widestChild, extent.cx + 2 * metrics.tmAveCharWidth);
        }
      }
    }
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  }
  SelectObject(dc, oldFont);
  ReleaseDC(list, dc);
  SetCursor(cursor);
  return listed;
}

QX_ENTRY_EXPORT void PL_UtilFreeNodeChildren(PainterRecord* painter, IdeContext* context, LibEntryRecord* node,
                                             LONG removeRows) {
  if (!painter || !node) return;
  PL_UtilFreeEntryChildren(painter->nodeList, context, node, removeRows);
}

QX_ENTRY_EXPORT LONG PL_LibRefreshNode(PainterRecord* painter, ShrTable* filter, LibEntryRecord* node,
                                       LibEntryRecord* current, LibEntryRecord** newCurrent, LONG changed,
                                       ShrList* selection) {
  if (!painter || !node) return changed;
  // Without a filter every node qualifies. The filter decides only about re-reading this node; its
  // children are visited either way.
  bool inFilter = !filter || (node->name && ShrTableFind(filter, LowerPath(node->name).c_str()));
  if (node->kindCode == kNodeExpanded && inFilter) {
    // A temporary parent that holds the old children, so they outlive the new expansion long
    // enough to be compared and can then be freed like those of a real node.
    LibEntryRecord old{};
    old.children = node->children;
    // Must be cleared before expanding, or the new records would be appended to the old list.
    node->children = nullptr;
    if (!PL_LibExpandNode(painter, node)) {
      // The old children are still freed below, so a library that can no longer be opened ends up
      // without any.
      node->kindCode = kNodeUnreadable;
    } else if (old.children) {
      for (ShrListNode* was = old.children->first; was; was = was->next) {
        auto* oldChild = static_cast<LibEntryRecord*>(was->data);
        // Only a child that was selected or held the caret has something to hand on, which spares
        // the search for the others.
        if (!InSelection(selection, oldChild) && oldChild != current) continue;
        for (ShrListNode* now = node->children ? node->children->first : nullptr; now; now = now->next) {
          auto* newChild = static_cast<LibEntryRecord*>(now->data);
          if (!text::EqualNoCase(NameKey(text::View(newChild->name)), NameKey(text::View(oldChild->name)))) continue;
          LRESULT row = RowOfRecord(painter->nodeList, newChild);
          if (InSelection(selection, oldChild) && row != LB_ERR)
            SendMessageW(painter->nodeList, LB_SETSEL, TRUE, row);
          if (oldChild == current && newCurrent) *newCurrent = newChild;
          break;
        }
      }
    }
    // Comes after the matching, which still reads the old records. It also removes their rows,
    // which the new ones had pushed down.
    PL_UtilFreeNodeChildren(painter, painter->context, &old, 1);
    changed = 1;
  }
  // Goes on into the children just created as well as those of nodes left alone, passing changed
  // along so that one re-read anywhere is reported.
  if (node->children)
    for (ShrListNode* child = node->children->first; child; child = child->next)
      changed = PL_LibRefreshNode(painter, filter, static_cast<LibEntryRecord*>(child->data), current, newCurrent,
                                  changed, selection);
  return changed;
}

QX_ENTRY_EXPORT void PL_LibRefresh(PainterRecord* painter, ShrTable* filter, LONG keepScroll) {
  if (!painter || !painter->rootNode) return;
  HWND list = painter->nodeList;
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  // The selection is remembered as records, since row numbers change while nodes are read again.
  // If the list cannot be created, the refresh runs without restoring the selection.
  ShrList* selection = ShrListCreate(painter->pool, 0);
  LRESULT selected = SendMessageW(list, LB_GETSELCOUNT, 0, 0);
  // A single selection list answers LB_ERR, which is negative, so the test covers that too.
  if (selected > 0 && selection) {
    std::vector<int> rows(static_cast<size_t>(selected));
    LRESULT got = SendMessageW(list, LB_GETSELITEMS, rows.size(), reinterpret_cast<LPARAM>(rows.data()));
    for (LRESULT i = 0; i < got; ++i) ShrListAppend(selection, RowRecord(list, rows[static_cast<size_t>(i)]));
  }
  LRESULT top = SendMessageW(list, LB_GETTOPINDEX, 0, 0);
  LRESULT caret = SendMessageW(list, LB_GETCARETINDEX, 0, 0);
  LibEntryRecord* current = caret == LB_ERR ? nullptr : RowRecord(list, caret);
  LibEntryRecord* newCurrent = nullptr;
  LONG changed = PL_LibRefreshNode(painter, filter, painter->rootNode, current, &newCurrent, 0, selection);
  // After the refresh these pointers, like current, may refer to freed records, so from here on
  // only newCurrent is used.
  ShrListDestroy(selection);
  if (keepScroll) SendMessageW(list, LB_SETTOPINDEX, static_cast<WPARAM>(std::max<LRESULT>(top, 0)), 0);
  // Stays null when the caret was not on a child that was read again and found by name; the caret
  // is then not set. Setting it after the top index lets it scroll its row into view.
  if (newCurrent) {
    LRESULT row = RowOfRecord(list, newCurrent);
    if (row != LB_ERR) SendMessageW(list, LB_SETCARETINDEX, static_cast<WPARAM>(row), FALSE);
  }
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  if (changed) InvalidateRect(list, nullptr, TRUE);
}

// The two leading pointers are not read. The colour passed on is magenta, full red and blue
// without green, the same for every bitmap drawn through here.
QX_ENTRY_EXPORT BOOL PL_LibDrawBitmap(void*, void*, HBITMAP bitmap, HDC dc, int x, int y) {
  return ShrDrawBitmap(dc, bitmap, x, y, RGB(0xFF, 0x00, 0xFF));
}
