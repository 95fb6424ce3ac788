// list_model.h - the rows of a list box or combo box: strings, item data, selection, sorted placement.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "controls/indexed_list.h"
#include "kernel/collation.h"
#include "win/user.h"

namespace platform::controls {

struct ListRow {
  std::u16string_view text;   // kept by the model's TextStore
  kernel::LinguisticKey key;  // of the text, for placing rows of a sorted list; empty in an unsorted one
  ULONG_PTR data = 0;
  bool selected = false;
  UINT height = 0;  // owner-drawn rows of variable height
};

// Who hears about the rows: the owner gets WM_COMPAREITEM and WM_DELETEITEM about the control.
struct ListOwner {
  HWND owner = nullptr;
  HWND control = nullptr;
  UINT type = ODT_LISTBOX;  // or ODT_COMBOBOX
  UINT id = 0;
};

// The rows' texts, side by side in large blocks: a list filled row by row allocates once per block, not once per
// row. Texts stay where they are until the store is rebuilt.
class TextStore {
 public:
  std::u16string_view Keep(std::u16string_view text);
  // A row went: its text is dead space until the store is rebuilt.
  void Drop(std::u16string_view text) {
    m_live -= text.size();
    m_dead += text.size();
  }
  // Rebuilding pays off once the dead space outweighs the live texts.
  bool Wasteful() const { return m_dead > kBlockChars && m_dead > m_live; }
  void Clear();

 private:
  static constexpr size_t kBlockChars = 8192;
  std::vector<std::unique_ptr<char16_t[]>> m_blocks;  // of kBlockChars, the last one being filled
  std::vector<std::unique_ptr<char16_t[]>> m_long;    // a long text each
  std::vector<std::unique_ptr<char16_t[]>> m_spare;   // emptied by Clear, for the next texts
  size_t m_room = 0;  // what is left of the last block
  size_t m_live = 0, m_dead = 0;
};

class ListModel {
 public:
  void Configure(bool sorted, bool hasStrings, bool ownerDraw) {
    m_sorted = sorted;
    m_hasStrings = hasStrings;
    m_ownerDraw = ownerDraw;
  }
  bool HasStrings() const { return m_hasStrings; }
  bool OwnerDraw() const { return m_ownerDraw; }
  bool Sorted() const { return m_sorted; }

  int Count() const { return static_cast<int>(m_rows.size()); }
  bool Valid(int index) const { return index >= 0 && index < Count(); }
  ListRow& Row(int index) { return m_rows[static_cast<size_t>(index)]; }
  const ListRow& Row(int index) const { return m_rows[static_cast<size_t>(index)]; }
  // LB_SETITEMDATA, CB_SETITEMDATA: a row that has data is told to the owner when it goes.
  void SetData(int index, ULONG_PTR data) {
    Row(index).data = data;
    m_anyData = m_anyData || data != 0;
  }

  // Adds a row: at its sorted place (binary search) or at the end; returns its index.
  int Add(const ListOwner& owner, LPARAM value);
  // Inserts at an index (-1: the end) whatever the sort order.
  int Insert(int index, LPARAM value);
  // Removes a row, telling the owner (WM_DELETEITEM) when it is owner-drawn or has data.
  bool Remove(const ListOwner& owner, int index);
  void Clear(const ListOwner& owner);
  // Case-insensitive search from after start, wrapping, for a prefix or the whole text; a list without strings
  // compares item data instead. -1 when absent.
  // A sorted list with strings whose rows were all placed by Add is searched by binary search.
  int Find(int start, LPARAM value, bool exact) const;
  // The text of a row as WM_GETTEXT-style calls see it, or its data when the list keeps no strings.
  std::u16string TextOf(int index) const;
  // LB_GETTEXT/CB_GETLBTEXT: copies a row's text (or its data when the list keeps no strings) into buffer,
  // which may be null to ask the length; -1 (LB_ERR, CB_ERR) for a bad index.
  LRESULT CopyText(int index, LPARAM buffer) const;

 private:
  ListRow MakeRow(LPARAM value);
  // Takes a valid row out and tells the owner; with compact, rebuilds the texts once most are dead.
  void Take(const ListOwner& owner, int index, bool compact);
  void Rebuild();
  int FindSorted(int start, std::u16string_view wanted, bool exact) const;
  // Remembers where a text that a sorted find missed would go; answers -1.
  int Missed(std::u16string_view wanted, int at) const;
  int Compare(const ListOwner& owner, int index, const ListRow& existing, const ListRow& row) const;

  IndexedList<ListRow> m_rows;  // positions in O(log n), so that sorted insertion stays O(log n) too
  TextStore m_texts;
  bool m_anyData = false;  // some row may have data: a clearing walks the rows to tell the owner
  bool m_sorted = false;
  bool m_hasStrings = true;
  bool m_ownerDraw = false;
  bool m_inOrder = true;  // every row of a sorted list is at its sorted place
  // Where the text a sorted find last missed would be placed, while no row has come or gone since: lists that
  // add a text once look it up first, and the addition then needs no second search.
  mutable std::u16string m_missedText;
  mutable int m_missedAt = -1;
};

}  // namespace platform::controls
