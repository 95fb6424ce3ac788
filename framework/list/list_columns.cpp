// list_columns.cpp - a list browser's columns: the default set, the layout, widths and sorting info texts
// the hosting view saves and restores, fitting a column to its contents, and sorting on a column.
#include <algorithm>
#include <functional>
#include <numeric>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/list/list_browser.h"
#include "framework/list/list_sort_key.h"
#include "framework/list/list_support.h"
#include "framework/framework_texts.h"

using namespace qxlib;
using namespace qxlib::list;
using qxlib::LoadText;

namespace qxlib {

bool ParseSortState(std::u16string_view word, LONG* state) {
  static constexpr std::pair<std::u16string_view, LONG> kStates[] = {{u"a", kSortAscending},
                                                                     {u"d", kSortDescending},
                                                                     {u"tna", kSortTypeThenAscending},
                                                                     {u"tnd", kSortTypeThenDescending}};
  for (auto [name, value] : kStates) {
    if (word == name) {
      *state = value;
      return true;
    }
  }
  return false;
}

LPCWSTR SortStateWord(LONG state) {
  switch (state) {
    case kSortAscending: return u"a";
    case kSortDescending: return u"d";
    case kSortTypeThenAscending: return u"tna";
    case kSortTypeThenDescending: return u"tnd";
    default: return nullptr;
  }
}

bool ParseSortType(std::u16string_view word, LONG* type) {
  static constexpr std::pair<std::u16string_view, LONG> kTypes[] = {
      {u"string", kSortString}, {u"numeric", kSortNumeric}, {u"date", kSortDate}};
  for (auto [name, value] : kTypes) {
    if (word == name) {
      *type = value;
      return true;
    }
  }
  return false;
}

LONG NextSortState(LONG state, LONG columnIndex) {
  switch (state) {
    case kSortAscending: return kSortDescending;
    case kSortDescending: return columnIndex == 0 ? kSortTypeThenAscending : kSortAscending;
    case kSortTypeThenAscending: return kSortTypeThenDescending;
    default: return kSortAscending;
  }
}

}  // namespace qxlib

namespace {

// A header item's padding around its title, and the room of the first column's images.
constexpr int kTitlePadding = 12;
constexpr int kFirstColumnImages = 16;
constexpr int kHeaderControlId = 1003;
constexpr WCHAR kDefaultWidths[] = u"250,100,150,150,100";

// The fields of a widths or sorting-info text: split at commas and line feeds, empty fields skipped.
std::vector<std::u16string_view> Tokens(LPCWSTR text) {
  std::vector<std::u16string_view> tokens;
  std::u16string_view rest = text::View(text);
  while (!rest.empty()) {
    size_t end = rest.find_first_of(u",\n");
    std::u16string_view token = rest.substr(0, end);
    if (!token.empty()) tokens.push_back(token);
    if (end == std::u16string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return tokens;
}

// The next comma-terminated field of a layout text, taken off it; false when no comma is left.
bool TakeField(std::u16string_view& rest, std::u16string& field) {
  size_t comma = rest.find(u',');
  if (comma == std::u16string_view::npos) return false;
  field.assign(rest.substr(0, comma));
  rest.remove_prefix(comma + 1);
  return true;
}

}  // namespace

CUB_ListBrowserColumn* CUB_ListBrowser::FindColumn(LONG index) const {
  for (CUB_ListBrowserColumn* column : m_columns)
    if (column->index == index) return column;
  return nullptr;
}

void CUB_ListBrowser::AddColumn(LONG index, IStringObject* title, LONG sortType, LONG sortState,
                                IStringObject* propertyName) {
  StringObjectPtr heading = StringObjectPtr::Share(title);
  LPCWSTR text = heading.GetText() ? heading.GetText() : u"";
  LVCOLUMNW header = {};
  header.mask = LVCF_TEXT | LVCF_WIDTH;
  if (heading && heading.Equals(LoadText(kTextSize))) {
    header.mask |= LVCF_FMT;
    header.fmt = LVCFMT_RIGHT;
  }
  header.cx = static_cast<int>(SendMessageW(m_list, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(text))) +
              kTitlePadding + (index == 0 ? kFirstColumnImages : 0);
  header.pszText = const_cast<LPWSTR>(text);
  if (SendMessageW(m_list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&header)) == -1)
    return;
  auto* column =
      new CUB_ListBrowserColumn(index, heading, sortType, sortState, StringObjectPtr::Share(propertyName));
  if (column) m_columns.push_back(column);
}

void CUB_ListBrowser::AddDefaultColumns() {
  static constexpr struct {
    LONG index;
    UINT title;
    LONG sortedOnce;
  } kDefaults[] = {{0, kTextName, 1},
                   {1, kTextSize, 0},
                   {2, kTextType, 1},
                   {3, kTextModificationDate, 0},
                   {4, kTextAttributes, 0}};
  for (const auto& entry : kDefaults) {
    StringObjectPtr title = LoadText(entry.title);
    AddColumn(entry.index, title.Get(), qxlib::kSortString, qxlib::kSortAscending, title.Get());
    if (CUB_ListBrowserColumn* column = FindColumn(entry.index)) column->sortedOnce = entry.sortedOnce;
  }
  ApplyColumnWidths(kDefaultWidths);
}

void CUB_ListBrowser::RemoveAllColumns() {
  if (m_list) {
    // The header keeps one empty column in front, so that the list always has a first column; columns
    // added later go in before it.
    LVCOLUMNW empty = {};
    empty.mask = LVCF_WIDTH;
    empty.cx = 0;
    SendMessageW(m_list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&empty));
    while (SendMessageW(m_list, LVM_DELETECOLUMN, 1, 0)) {
    }
  }
  for (CUB_ListBrowserColumn* column : m_columns) delete column;
  m_columns.clear();
}

BOOL CUB_ListBrowser::FormatColumnWidths(StringObjectPtr& text) {
  std::u16string widths;
  for (CUB_ListBrowserColumn* column : m_columns) {
    LVCOLUMNW read = {};
    read.mask = LVCF_WIDTH;
    if (!SendMessageW(m_list, LVM_GETCOLUMNW, static_cast<WPARAM>(column->index), reinterpret_cast<LPARAM>(&read)))
      return FALSE;
    widths += text::Format(u"%d,", read.cx);
  }
  text = StringObjectPtr(widths.c_str());
  return text ? TRUE : FALSE;
}

BOOL CUB_ListBrowser::ApplyColumnWidths(LPCWSTR text) {
  std::vector<std::u16string_view> tokens = Tokens(text);
  auto token = tokens.begin();
  for (auto column = m_columns.begin(); column != m_columns.end() && token != tokens.end(); ++column, ++token) {
    LONG width = qxlib::LeadingNumber(*token);
    if (!SendMessageW(m_list, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>((*column)->index),
                      MAKELPARAM(static_cast<WORD>(width), 0)))
      return FALSE;
  }
  return TRUE;
}

BOOL CUB_ListBrowser::FormatSortingInfo(StringObjectPtr& text) {
  CUB_ListBrowserColumn* column = FindColumn(m_sortColumn);
  LPCWSTR state = column ? qxlib::SortStateWord(column->sortState) : nullptr;
  if (!state) return FALSE;
  text = StringObjectPtr(text::Format(u"%d,%s,", column->index, state).c_str());
  return text ? TRUE : FALSE;
}

BOOL CUB_ListBrowser::ApplySortingInfo(LPCWSTR text) {
  std::vector<std::u16string_view> tokens = Tokens(text);
  if (tokens.size() < 2) return FALSE;
  CUB_ListBrowserColumn* column = FindColumn(qxlib::LeadingNumber(tokens[0]));
  LONG state = 0;
  if (!column || !qxlib::ParseSortState(tokens[1], &state)) return FALSE;
  column->sortState = state;
  column->sortedOnce = 1;
  m_sortColumn = column->index;
  SortByColumn(column->index, 0);
  return TRUE;
}

BOOL CUB_ListBrowser::ApplyColumnLayout(IStringObject* text) {
  m_layout = StringObjectPtr::Share(text);
  RemoveAllColumns();
  std::u16string_view rest = text::View(m_layout.GetText());
  LONG added = 0;
  std::u16string title, type, state, property;
  while (TakeField(rest, title) && TakeField(rest, type)) {
    LONG sortType = 0;
    if (!qxlib::ParseSortType(type, &sortType)) return FALSE;
    if (!TakeField(rest, state)) break;
    LONG sortState = 0;
    if (!qxlib::ParseSortState(state, &sortState)) return FALSE;
    if (!TakeField(rest, property)) break;
    size_t before = m_columns.size();
    AddColumn(added, StringObjectPtr(title.c_str()).Get(), sortType, sortState, StringObjectPtr(property.c_str()).Get());
    if (m_columns.size() > before) ++added;
  }
  if (added == 0) return FALSE;
  SortByColumn(0, 0);
  return TRUE;
}

BOOL CUB_ListBrowser::AutoFitColumn(LONG index) {
  if (!FindColumn(index)) return FALSE;
  // The list sizes a column to its contents as if its header divider had been double-clicked.
  NMHEADERW divider = {};
  divider.hdr.hwndFrom = Window();
  divider.hdr.idFrom = kHeaderControlId;
  divider.hdr.code = HDN_DIVIDERDBLCLICKW;
  divider.iItem = index;
  divider.iButton = 0;
  SendMessageW(m_list, WM_NOTIFY, kHeaderControlId, reinterpret_cast<LPARAM>(&divider));
  return TRUE;
}

namespace {

using RowRanks = std::vector<int>;

// LVM_SORTITEMSEX's callback over rows already ranked: a and b are the rows' indexes before the sort.
int CompareRowRanks(LPARAM a, LPARAM b, LPARAM ranksParam) {
  const RowRanks& ranks = *reinterpret_cast<const RowRanks*>(ranksParam);
  if (a < 0 || b < 0 || static_cast<size_t>(a) >= ranks.size() || static_cast<size_t>(b) >= ranks.size()) return 0;
  return ranks[static_cast<size_t>(a)] - ranks[static_cast<size_t>(b)];
}

// The rows' records with their rows, in the order of the records' addresses; rows without one first.
std::vector<std::pair<CUB_ListBrowserItem*, int>> InMemoryOrder(const std::vector<CUB_ListBrowserItem*>& rows) {
  std::vector<std::pair<CUB_ListBrowserItem*, int>> visit(rows.size());
  for (size_t row = 0; row < rows.size(); ++row) visit[row] = {rows[row], static_cast<int>(row)};
  std::sort(visit.begin(), visit.end(), [](const auto& a, const auto& b) {
    return std::less<>()(a.first, b.first) || (a.first == b.first && a.second < b.second);
  });
  return visit;
}

}  // namespace

void CUB_ListBrowser::SortByColumn(LONG index, LONG toggle, bool textsCurrent) {
  CUB_ListBrowserColumn* column = FindColumn(index);
  if (!column) return;
  LONG sortedBefore = column->sortedOnce;
  if (toggle && sortedBefore) column->sortState = qxlib::NextSortState(column->sortState, column->index);

  // Targets of a workspace are listed in the workspace's order, which no column may change.
  LONG savedState = column->sortState;
  if (m_listed && (ItemTypeIs(m_listed->Item(), kTextTargets) ||
                   (ItemTypeIs(m_listed->Item(), kTextWorkspaces) && IsWorkspaceObjectItem(m_listed->Item()))))
    column->sortState = qxlib::kSortKeepOrder;

  const std::vector<CUB_ListBrowserItem*> rows = RecordsInRowOrder();
  int count = static_cast<int>(rows.size());
  const bool everyRowHasRecord = std::find(rows.begin(), rows.end(), nullptr) == rows.end();
  // The rows are visited in the order their records lie in memory: a row's record, its item and the list's
  // own row were made one after the other as it was listed, so this walks the heap from one end to the other,
  // where the rows of a sorted list would jump to a new place for each row.
  const std::vector<std::pair<CUB_ListBrowserItem*, int>> visit = InMemoryOrder(rows);
  // Made one by one in place: a pass that only clears tens of thousands of keys first would write them twice,
  // the first time out of cache before the second. Their texts lie in a few blocks let go with them.
  qxlib::SortKeyTexts texts;
  std::vector<qxlib::RowSortKey> keys;
  keys.reserve(static_cast<size_t>(count));
  std::vector<int> rowOfKey;
  rowOfKey.reserve(static_cast<size_t>(count));
  qxlib::RowSortKeyContext shared;
  // One walk over the rows reads what the sort and the cells need while each row's item is at hand: a cell
  // moves with its row, so its text may be set before the rows move.
  for (auto [record, row] : visit) {
    qxlib::RowSortValues read;
    // Rows just filled give the type the fill read; a type kept from a fill is let go by any sort.
    StringObjectPtr filledType = record ? record->TakeFilledType() : StringObjectPtr();
    if (record && !textsCurrent) {
      UpdateRowTexts(row, record, column, &read);
    } else if (filledType) {
      read.haveType = true;
      read.type = std::move(filledType);
    }
    keys.push_back(qxlib::MakeRowSortKey(record, *column, texts, &shared, &read));
    rowOfKey.push_back(row);
    if (record) record->SetSortKey(&keys.back());
  }
  bool placed = false;
  RowRanks ranks;
  if (everyRowHasRecord) {
    // The keys are compared here, side by side in one array, in the one stable order the comparison gives
    // (it is a total one); the list then only places its rows by their ranks.
    std::vector<int> order = qxlib::SortedRowOrder(keys, rowOfKey, *column, &shared);
    ranks.resize(static_cast<size_t>(count));
    bool moves = false;
    for (int place = 0; place < count; ++place) {
      const int row = order[static_cast<size_t>(place)];
      ranks[static_cast<size_t>(row)] = place;
      moves = moves || row != place;
    }
    // Rows already in their order stay where they are: the list is not asked to sort them only to keep each.
    placed = !moves || SendMessageW(m_list, LVM_SORTITEMSEX, reinterpret_cast<WPARAM>(&ranks),
                                    reinterpret_cast<LPARAM>(&CompareRowRanks)) != 0;
  } else {
    // A row without a record compares equal to every row, which no order but the list's own sort can keep.
    SendMessageW(m_list, LVM_SORTITEMS, reinterpret_cast<WPARAM>(column),
                 reinterpret_cast<LPARAM>(&UBListViewCompareFunction));
  }

  column->sortState = savedState;
  if (toggle && !sortedBefore) column->sortedOnce = 1;
  if (placed && static_cast<int>(SendMessageW(m_list, LVM_GETITEMCOUNT, 0, 0)) == count) {
    // The list took the order worked out above: the row of each record is its rank, known without asking it.
    for (auto [record, row] : visit) {
      record->SetSortKey(nullptr);
      record->SetRowHint(ranks[static_cast<size_t>(row)]);
    }
  } else {
    for (auto [record, row] : visit)
      if (record) record->SetSortKey(nullptr);
    count = static_cast<int>(SendMessageW(m_list, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < count; ++row)
      if (CUB_ListBrowserItem* record = RecordAt(row)) record->SetRowHint(row);
  }
  if (toggle) m_sortColumn = index;
}
