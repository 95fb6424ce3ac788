// list_view.h - the state of a list view window and what its message handlers share.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "commctrl/notify.h"
#include "controls/indexed_list.h"
#include "commctrl/shared_state.h"
#include "user/window_manager.h"

namespace platform::commctrl {

// The text of a cell. Most are short (names, numbers, dates) and live in the cell itself, so that a row's
// cells lie side by side in one block and a list of thousands of rows does not spread a block per text over
// the heap; a longer text gets a block of its own.
class CellText {
 public:
  CellText() = default;
  CellText(const CellText& other) { assign(other.View()); }
  CellText(CellText&& other) noexcept { Take(other); }
  CellText& operator=(const CellText& other) {
    if (this != &other) assign(other.View());
    return *this;
  }
  CellText& operator=(CellText&& other) noexcept {
    if (this != &other) {
      Release();
      Take(other);
    }
    return *this;
  }
  CellText& operator=(std::u16string_view text) {
    assign(text);
    return *this;
  }
  ~CellText() { Release(); }

  std::u16string_view View() const { return {Data(), m_size}; }
  bool empty() const { return m_size == 0; }
  void clear() { m_size = 0; }
  // Keeps the block it has when the text fits, as when every row's cells are set again after a sort.
  void assign(std::u16string_view text) {
    if (text.size() > m_capacity) {
      // A text that already lies in this cell cannot be longer than the room it has.
      auto* grown = new char16_t[text.size()];
      Release();
      m_heap = grown;
      m_capacity = static_cast<uint32_t>(text.size());
    }
    // Moved rather than copied: the text may be part of this one.
    if (!text.empty()) std::char_traits<char16_t>::move(Data(), text.data(), text.size());
    m_size = static_cast<uint32_t>(text.size());
  }

 private:
  // Room for a file name or a date and time; a cell and its sub-item number then fill 64 bytes.
  static constexpr uint32_t kInline = 20;

  bool OnHeap() const { return m_capacity > kInline; }
  char16_t* Data() { return OnHeap() ? m_heap : m_inline; }
  const char16_t* Data() const { return OnHeap() ? m_heap : m_inline; }
  void Release() {
    if (OnHeap()) delete[] m_heap;
    m_capacity = kInline;
    m_size = 0;
  }
  // From a text that is left empty; this one holds nothing.
  void Take(CellText& other) {
    m_size = other.m_size;
    m_capacity = other.m_capacity;
    if (other.OnHeap())
      m_heap = other.m_heap;
    else
      std::copy_n(other.m_inline, other.m_size, m_inline);
    other.m_capacity = kInline;
    other.m_size = 0;
  }

  uint32_t m_size = 0;
  uint32_t m_capacity = kInline;
  union {
    char16_t m_inline[kInline];
    char16_t* m_heap = nullptr;
  };
};

struct ListCell {
  CellText text;
  bool textCallback = false;
  int image = I_IMAGENONE;
};
static_assert(sizeof(std::pair<int, ListCell>) <= 64);

// An item's sub-items by number, in order. Items hold a handful, so a sorted array beats a tree; the first few
// lie in the item itself, so that a row and its cells are one block, made and freed once, and no second block
// is chased when every row's cells are set or read.
class ListCells {
 public:
  using Entry = std::pair<int, ListCell>;
  using iterator = Entry*;
  using const_iterator = const Entry*;

  ListCells() = default;
  ListCells(ListCells&& other) noexcept { Take(other); }
  ListCells& operator=(ListCells&& other) noexcept {
    if (this != &other) {
      Destroy();
      Take(other);
    }
    return *this;
  }
  ListCells(const ListCells&) = delete;
  ListCells& operator=(const ListCells&) = delete;
  ~ListCells() { Destroy(); }

  iterator begin() { return m_data; }
  iterator end() { return m_data + m_size; }
  const_iterator begin() const { return m_data; }
  const_iterator end() const { return m_data + m_size; }
  bool empty() const { return m_size == 0; }
  size_t size() const { return m_size; }

  iterator find(int subItem) {
    auto at = LowerBound(subItem);
    return at != end() && at->first == subItem ? at : end();
  }
  const_iterator find(int subItem) const { return const_cast<ListCells*>(this)->find(subItem); }
  // Room for the cells of a row of the given columns, so that setting them one by one grows no block.
  void reserve(size_t count) {
    if (count > m_capacity) Grow(count);
  }
  // The cell of a sub-item, made empty when it has none yet.
  ListCell& operator[](int subItem) {
    auto at = LowerBound(subItem);
    if (at == end() || at->first != subItem) at = Insert(at, subItem);
    return at->second;
  }

 private:
  // A list browser's rows have four cells after the label.
  static constexpr uint32_t kInline = 4;

  iterator LowerBound(int subItem) {
    // A row mostly has a cell for each column after the first, numbered from 1: its place is checked first,
    // so that setting a row's cells again reads them one after the other and no other.
    if (const auto place = static_cast<size_t>(subItem) - 1;
        subItem > 0 && place < m_size && m_data[place].first == subItem)
      return m_data + place;
    // Cells are mostly set in column order: the last one is checked next.
    if (m_size == 0 || m_data[m_size - 1].first < subItem) return end();
    return std::lower_bound(begin(), end(), subItem, [](const Entry& entry, int wanted) { return entry.first < wanted; });
  }
  Entry* Inline() { return reinterpret_cast<Entry*>(m_inline); }
  bool OnHeap() const { return m_data != reinterpret_cast<const Entry*>(m_inline); }
  iterator Insert(iterator at, int subItem) {
    const size_t place = static_cast<size_t>(at - m_data);
    if (m_size == m_capacity) Grow(std::max<size_t>(2 * m_capacity, m_size + 1));
    if (place == m_size) {
      new (m_data + m_size) Entry(subItem, ListCell{});
    } else {
      new (m_data + m_size) Entry(std::move(m_data[m_size - 1]));
      for (size_t i = m_size - 1; i > place; --i) m_data[i] = std::move(m_data[i - 1]);
      m_data[place] = Entry(subItem, ListCell{});
    }
    ++m_size;
    return m_data + place;
  }
  void Grow(size_t capacity) {
    auto* grown = static_cast<Entry*>(::operator new(capacity * sizeof(Entry)));
    MoveInto(grown);
    if (OnHeap()) ::operator delete(m_data);
    m_data = grown;
    m_capacity = static_cast<uint32_t>(capacity);
  }
  // The cells moved to the room given, their old places ended.
  void MoveInto(Entry* to) {
    for (size_t i = 0; i < m_size; ++i) {
      new (to + i) Entry(std::move(m_data[i]));
      m_data[i].~Entry();
    }
  }
  void Destroy() {
    for (size_t i = 0; i < m_size; ++i) m_data[i].~Entry();
    if (OnHeap()) ::operator delete(m_data);
    m_data = Inline();
    m_size = 0;
    m_capacity = kInline;
  }
  // From cells that are left empty; these hold nothing.
  void Take(ListCells& other) {
    if (other.OnHeap()) {
      m_data = other.m_data;
    } else {
      m_data = Inline();
      other.MoveInto(m_data);
    }
    m_size = other.m_size;
    m_capacity = other.m_capacity;
    other.m_data = other.Inline();
    other.m_size = 0;
    other.m_capacity = kInline;
  }

  Entry* m_data = reinterpret_cast<Entry*>(m_inline);
  uint32_t m_size = 0;
  uint32_t m_capacity = kInline;
  alignas(Entry) unsigned char m_inline[kInline * sizeof(Entry)];
};

struct ListItem {
  uint64_t id = 0;  // never reused: tells an item apart from one that took its place
  ListCell label;   // sub-item 0
  int image = 0;
  UINT state = 0;
  LPARAM param = 0;
  int indent = 0;
  ListCells cells;  // sub-items 1 and up, by sub-item number
  POINT position{};
  bool placed = false;  // moved by LVM_SETITEMPOSITION; otherwise arranged by index
};

// The items in row order. A caller may name rows in an order of its own (a browser setting each row's cells
// after a sort, walking its records in the order they lie in memory): the tree would read a node of its own
// for every such row, apart from the item, which on a long list is a cache miss per row. Once rows are asked
// for out of order often enough, or as the rows are sorted, a table of the items by row answers instead,
// until a row is inserted or removed.
class ListItems {
 public:
  size_t size() const { return m_tree.size(); }
  // The item at a row that exists.
  ListItem* At(size_t row) {
    if (m_tableMade) return m_byRow[row];
    if (++m_lookups > m_tree.size() / 4 + kLookupsBeforeTable) {
      MakeTable();
      return m_byRow[row];
    }
    return m_tree[row].get();
  }
  void insert(size_t row, std::unique_ptr<ListItem> item) {
    Forget();
    m_tree.insert(row, std::move(item));
  }
  void erase(size_t row) {
    Forget();
    m_tree.erase(row);
  }
  void clear() {
    Forget();
    m_tree.clear();
  }
  // Row i takes the item that was at order[i]; the table follows at once, as a sort's rows are read next.
  void Reorder(const std::vector<int>& order) {
    m_tree.Reorder(order);
    MakeTable();
  }
  // Calls f(row, item) for every row in order.
  template <typename F>
  void ForEach(F&& f) const {
    if (!m_tableMade) {
      m_tree.ForEach([&f](size_t row, const std::unique_ptr<ListItem>& item) { f(row, item.get()); });
      return;
    }
    for (size_t row = 0; row < m_byRow.size(); ++row) f(row, m_byRow[row]);
  }

 private:
  static constexpr size_t kLookupsBeforeTable = 16;

  void MakeTable() {
    m_byRow.resize(m_tree.size());
    m_tree.ForEach([this](size_t row, const std::unique_ptr<ListItem>& item) { m_byRow[row] = item.get(); });
    m_tableMade = true;
  }
  void Forget() {
    m_tableMade = false;
    m_lookups = 0;
  }

  controls::IndexedList<std::unique_ptr<ListItem>> m_tree;
  std::vector<ListItem*> m_byRow;  // while m_tableMade: the item of each row
  bool m_tableMade = false;
  size_t m_lookups = 0;  // rows asked for since the rows last changed
};

struct ListColumn {
  int format = LVCFMT_LEFT;
  int width = 0;
  std::u16string text;
  int subItem = 0;
  int image = 0;
  int minWidth = 0;
};

struct ListState {
  HWND window = nullptr;
  HWND header = nullptr;
  ListItems items;
  std::vector<ListColumn> columns;  // by column index; the header keeps the display order
  HIMAGELIST normalImages = nullptr;
  HIMAGELIST smallImages = nullptr;
  HIMAGELIST stateImages = nullptr;
  bool ownsStateImages = false;  // the check boxes of LVS_EX_CHECKBOXES
  DWORD extendedStyle = 0;
  HFONT font = nullptr;
  COLORREF background = CLR_NONE;
  COLORREF textColor = 0;
  COLORREF textBackground = CLR_NONE;
  UINT callbackMask = 0;
  int top = 0;      // first row shown in report and list views
  int scrollX = 0;  // pixels scrolled to the right
  int listColumnWidth = 100;
  int selectionMark = -1;
  // Every state bit an item may hold: or-ed in wherever an item's state is set, dropped when the list
  // empties. A search for a state no item can hold (the focus of a list just filled) walks no row.
  UINT heldStates = 0;
  int hot = -1;
  HWND edit = nullptr;
  uint64_t editing = 0;  // the item whose label is edited
  int sorting = 0;       // structure changes are refused while a sort calls back
  bool deletingAll = false;
  bool redraw = true;
  // A button pressed in the list: a click when it comes up, a drag when the mouse moves away first.
  struct Press {
    int item = -1;
    POINT at{};
    UINT button = 0;
    bool selectOnRelease = false;  // a click on a selected item keeps the selection for a drag
  } press;
};

// The state of a list view window (a shared reference keeps it alive while a handler runs), or null.
inline std::shared_ptr<ListState> ListOf(HWND window) { return SharedStateOf<ListState>(window); }

namespace list {

constexpr int kTextBuffer = MAX_PATH;
constexpr int kLabelPadding = 2;

DWORD View(HWND window);  // LVS_ICON, LVS_REPORT, LVS_SMALLICON or LVS_LIST
int Count(const ListState& st);
bool Valid(const ListState& st, int index);
ListItem* At(ListState& st, int index);
int IndexOf(ListState& st, uint64_t id);  // O(n); -1 when the item is gone
// The same, looking first at the row where the item was: rows only move when the list changes.
int IndexOf(ListState& st, uint64_t id, int hint);
void Refresh(ListState& st);

// Text of an item's cell as shown, asking the parent for callback texts.
std::u16string CellText(const std::shared_ptr<ListState>& st, int index, int subItem);
// Notifications.
LRESULT NotifyList(ListState& st, UINT code, int index, int subItem = 0, UINT changed = 0, UINT newState = 0,
                   UINT oldState = 0, POINT at = {});
LRESULT NotifyActivate(ListState& st, UINT code, int index, int subItem, POINT at);

// Items.
int InsertItem(const std::shared_ptr<ListState>& st, const LVITEMW* item);
BOOL DeleteItem(const std::shared_ptr<ListState>& st, int index);
BOOL DeleteAllItems(const std::shared_ptr<ListState>& st, bool destroying);
BOOL GetItem(const std::shared_ptr<ListState>& st, LVITEMW* item);
BOOL SetItem(const std::shared_ptr<ListState>& st, const LVITEMW* item);
int GetItemText(const std::shared_ptr<ListState>& st, int index, LVITEMW* item);
BOOL SetItemText(const std::shared_ptr<ListState>& st, int index, const LVITEMW* item);
// Changes state bits of one item (index -1: every item), with LVN_ITEMCHANGING and LVN_ITEMCHANGED.
BOOL ChangeState(const std::shared_ptr<ListState>& st, int index, UINT state, UINT mask);
// Only this item selected (and focused, and the selection mark), as a plain click does.
void SelectOnly(const std::shared_ptr<ListState>& st, int index);
int NextItem(const std::shared_ptr<ListState>& st, int start, UINT flags);
int FindItem(const std::shared_ptr<ListState>& st, int start, const LVFINDINFOW* find);
int SelectedCount(ListState& st);
BOOL SortItems(const std::shared_ptr<ListState>& st, PFNLVCOMPARE compare, LPARAM sort, bool byIndex);
void MakeCheckBoxImages(ListState& st);

// Columns.
int InsertColumn(const std::shared_ptr<ListState>& st, int index, const LVCOLUMNW* column);
BOOL DeleteColumn(const std::shared_ptr<ListState>& st, int index);
BOOL GetColumn(ListState& st, int index, LVCOLUMNW* column);
BOOL SetColumn(const std::shared_ptr<ListState>& st, int index, const LVCOLUMNW* column);
BOOL SetColumnWidth(const std::shared_ptr<ListState>& st, int index, int width);
int ColumnWidth(ListState& st, int index);
std::vector<int> ColumnOrder(ListState& st);  // column indexes in display order
// A notification from the header (or one that claims to be): forwarded and acted on.
LRESULT HeaderNotification(const std::shared_ptr<ListState>& st, NMHDR* header);
void LayoutHeader(ListState& st);
int HeaderHeight(ListState& st);

// Geometry.
int RowHeight(ListState& st);
int RowsPerPage(ListState& st);
SIZE IconCell(ListState& st, bool small);
// LVIR_BOUNDS, LVIR_ICON, LVIR_LABEL or LVIR_SELECTBOUNDS of an item; false for a bad index.
bool ItemRect(ListState& st, int index, int code, RECT* rect);
bool SubItemRect(ListState& st, int index, int subItem, int code, RECT* rect);
int HitTest(ListState& st, LVHITTESTINFO* hit, bool subItems);
BOOL EnsureVisible(ListState& st, int index, bool partialOk);
void ScrollRows(ListState& st, int top);
void UpdateScrollBars(ListState& st);
int StringWidth(ListState& st, std::u16string_view text);

// Label editing.
HWND EditLabel(const std::shared_ptr<ListState>& st, int index);
BOOL EndEdit(const std::shared_ptr<ListState>& st, bool cancel);

// Input.
void ButtonDown(const std::shared_ptr<ListState>& st, POINT at, UINT button, WPARAM keys);
void ButtonUp(const std::shared_ptr<ListState>& st, POINT at, UINT button);
void MouseMove(const std::shared_ptr<ListState>& st, POINT at, WPARAM keys);
void DoubleClick(const std::shared_ptr<ListState>& st, POINT at, UINT button);
void KeyDown(const std::shared_ptr<ListState>& st, WPARAM key);
void Scroll(const std::shared_ptr<ListState>& st, bool vertical, WPARAM request);

}  // namespace list
}  // namespace platform::commctrl
