// list_model.cpp - rows of list and combo boxes; sorted lists place each row by binary search.
#include "controls/list_model.h"

#include "win/text.h"

namespace platform::controls {

std::u16string_view TextStore::Keep(std::u16string_view text) {
  if (text.empty()) return {};
  char16_t* at;
  if (text.size() > kBlockChars / 4) {
    // A long text has a block of its own, so that the shared block's rest is not wasted.
    m_long.push_back(std::make_unique_for_overwrite<char16_t[]>(text.size()));
    at = m_long.back().get();
  } else {
    if (m_room < text.size()) {
      if (m_spare.empty()) {
        m_blocks.push_back(std::make_unique_for_overwrite<char16_t[]>(kBlockChars));
      } else {
        m_blocks.push_back(std::move(m_spare.back()));
        m_spare.pop_back();
      }
      m_room = kBlockChars;
    }
    at = m_blocks.back().get() + (kBlockChars - m_room);
    m_room -= text.size();
  }
  std::copy(text.begin(), text.end(), at);
  m_live += text.size();
  return {at, text.size()};
}

void TextStore::Clear() {
  for (auto& block : m_blocks) m_spare.push_back(std::move(block));
  m_blocks.clear();
  m_long.clear();
  m_room = 0;
  m_live = m_dead = 0;
}

ListRow ListModel::MakeRow(LPARAM value) {
  ListRow row;
  if (m_hasStrings) {
    row.text = m_texts.Keep(text::View(reinterpret_cast<LPCWSTR>(value)));
    // Only a sorted list compares its rows; the key would cost an unsorted one the collator's start-up.
    if (m_sorted) row.key = kernel::LinguisticKeyOf(row.text);
  } else {
    row.data = static_cast<ULONG_PTR>(value);
    m_anyData = m_anyData || row.data != 0;
  }
  return row;
}

// Copies the live texts into a fresh store, leaving out those of rows that went.
void ListModel::Rebuild() {
  TextStore fresh;
  m_rows.ForEach([&](size_t, ListRow& row) { row.text = fresh.Keep(row.text); });
  m_texts = std::move(fresh);
}

// Like lstrcmpi of an existing row against the new one; the owner compares rows that have no strings.
int ListModel::Compare(const ListOwner& owner, int index, const ListRow& existing, const ListRow& row) const {
  if (m_hasStrings) return kernel::CompareLinguisticNoCase(existing.key, existing.text, row.key, row.text);
  COMPAREITEMSTRUCT compare{owner.type, owner.id, owner.control, static_cast<UINT>(index), existing.data,
                            static_cast<UINT>(-1), row.data, LOCALE_USER_DEFAULT};
  return static_cast<int>(SendMessageW(owner.owner, WM_COMPAREITEM, owner.id, reinterpret_cast<LPARAM>(&compare)));
}

int ListModel::Add(const ListOwner& owner, LPARAM value) {
  ListRow row = MakeRow(value);
  int at = Count();
  if (m_missedAt >= 0 && m_hasStrings && row.text == m_missedText) {
    at = m_missedAt;
  } else if (m_sorted && (m_hasStrings || owner.owner)) {
    // The first row that does not sort before the new one. Strings are compared in one descent of the rows;
    // the owner is asked by binary search, which sends the fewest messages.
    auto before = [&](size_t index, const ListRow& existing) {
      return Compare(owner, static_cast<int>(index), existing, row) < 0;
    };
    if (m_hasStrings) {
      // Listings arrive in their order: a row that sorts after the last one is placed with one comparison.
      bool afterLast = m_inOrder && at > 0 && before(static_cast<size_t>(at - 1), m_rows.back());
      if (!afterLast) at = static_cast<int>(m_rows.PartitionPoint(before));
    } else {
      int low = 0, high = Count();
      while (low < high) {
        int middle = low + (high - low) / 2;
        if (before(static_cast<size_t>(middle), Row(middle)))
          low = middle + 1;
        else
          high = middle;
      }
      at = low;
    }
  }
  m_rows.insert(static_cast<size_t>(at), std::move(row));
  m_missedAt = -1;
  return at;
}

int ListModel::Insert(int index, LPARAM value) {
  m_missedAt = -1;
  if (index < 0 || index > Count()) index = Count();
  // A row placed by hand may break the order that the sorted search relies on.
  if (m_sorted && Count() > 0) m_inOrder = false;
  m_rows.insert(static_cast<size_t>(index), MakeRow(value));
  return index;
}

bool ListModel::Remove(const ListOwner& owner, int index) {
  if (!Valid(index)) return false;
  Take(owner, index, true);
  return true;
}

void ListModel::Take(const ListOwner& owner, int index, bool compact) {
  m_missedAt = -1;
  ListRow row = m_rows.take(static_cast<size_t>(index));
  m_texts.Drop(row.text);
  if (compact && m_texts.Wasteful()) Rebuild();
  if ((m_ownerDraw || row.data) && owner.owner) {
    DELETEITEMSTRUCT gone{owner.type, owner.id, static_cast<UINT>(index), owner.control, row.data};
    SendMessageW(owner.owner, WM_DELETEITEM, owner.id, reinterpret_cast<LPARAM>(&gone));
  }
}

void ListModel::Clear(const ListOwner& owner) {
  m_missedAt = -1;
  bool told = false;  // whether any row is told to the owner as it goes
  if (owner.owner) {
    if (m_ownerDraw)
      told = Count() > 0;
    else if (m_anyData)
      m_rows.ForEach([&](size_t, const ListRow& row) { told = told || row.data != 0; });
  }
  // Rows go from the last so that each WM_DELETEITEM names a row that is still numbered as before. The texts
  // all go at the end: compacting them for the rows still left would copy what is about to go.
  if (told)
    while (Count() > 0) Take(owner, Count() - 1, false);
  m_rows.clear();
  m_texts.Clear();
  m_anyData = false;
  m_inOrder = true;
}

int ListModel::FindSorted(int start, std::u16string_view wanted, bool exact) const {
  // Every row sorts before the text: none begins with it. A listing that checks each new name before adding it
  // meets this for every name.
  const kernel::LinguisticKey key = kernel::LinguisticKeyOf(wanted);
  auto before = [&](const ListRow& row) { return kernel::CompareLinguisticNoCase(row.key, row.text, key, wanted) < 0; };
  if (before(Row(Count() - 1))) return Missed(wanted, Count());
  // Rows that begin with the text sort from the text itself up to the text followed by the highest
  // character, so only that run is looked at. Its end is met walking it: most runs hold a row or two.
  std::u16string end(wanted);
  end += u'\uFFFF';
  int low = static_cast<int>(m_rows.PartitionPoint([&](size_t, const ListRow& row) { return before(row); }));
  int first = -1;
  for (int i = low; i < Count(); ++i) {
    std::u16string_view row = Row(i).text;
    if (text::CompareLinguistic(row, end, true) >= 0) break;
    bool match = exact ? text::EqualNoCase(row, wanted)
                       : row.size() >= wanted.size() && text::EqualNoCase(row.substr(0, wanted.size()), wanted);
    if (!match) continue;
    if (i > start) return i;  // the first match after start
    if (first < 0) first = i;  // else the search wraps to the first match
  }
  return first >= 0 ? first : Missed(wanted, low);
}

int ListModel::Missed(std::u16string_view wanted, int at) const {
  m_missedText.assign(wanted);
  m_missedAt = at;
  return -1;
}

int ListModel::Find(int start, LPARAM value, bool exact) const {
  int n = Count();
  if (n == 0) return -1;
  if (start < -1 || start >= n) start = -1;
  if (m_sorted && m_hasStrings && m_inOrder) return FindSorted(start, text::View(reinterpret_cast<LPCWSTR>(value)), exact);
  std::u16string_view wanted = m_hasStrings ? text::View(reinterpret_cast<LPCWSTR>(value)) : std::u16string_view();
  for (int step = 1; step <= n; ++step) {
    int i = (start + step) % n;
    if (!m_hasStrings) {
      if (Row(i).data == static_cast<ULONG_PTR>(value)) return i;
      continue;
    }
    std::u16string_view row = Row(i).text;
    if (exact ? text::EqualNoCase(row, wanted)
              : (row.size() >= wanted.size() && text::EqualNoCase(row.substr(0, wanted.size()), wanted)))
      return i;
  }
  return -1;
}

std::u16string ListModel::TextOf(int index) const { return Valid(index) ? std::u16string(Row(index).text) : std::u16string(); }

LRESULT ListModel::CopyText(int index, LPARAM buffer) const {
  if (!Valid(index)) return -1;
  if (!HasStrings()) {
    if (buffer) *reinterpret_cast<ULONG_PTR*>(buffer) = Row(index).data;
    return sizeof(ULONG_PTR);
  }
  const auto& row = Row(index).text;
  if (buffer) {
    auto* out = reinterpret_cast<WCHAR*>(buffer);
    std::copy(row.begin(), row.end(), out);
    out[row.size()] = 0;
  }
  return static_cast<LRESULT>(row.size());
}

}  // namespace platform::controls
