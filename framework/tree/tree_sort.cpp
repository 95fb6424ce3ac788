// tree_sort.cpp - sort keys of tree items and their order.
#include "framework/tree/tree_sort.h"

#include <algorithm>
#include <numeric>

#include "framework/browser/browser_item.h"
#include "framework/browser/browser_support.h"
#include "framework/tree/tree_browser_item.h"

namespace qxlib {
namespace {

int RankOf(const StringObjectPtr& type) {
  if (TypeIs(type, u"Folders")) return 0;
  if (TypeIs(type, u"Workspaces")) return 1;
  if (TypeIs(type, u"Targets")) return 2;
  if (TypeIs(type, u"Library")) return 3;
  return 4;
}

}  // namespace

// Room for keys of about this many characters: one block for a whole folder's keys in the common case.
constexpr size_t kKeyRoom = 24;

void TreeSortKeys::Reserve(size_t count) {
  m_entries.reserve(count);
  m_keys.reserve(count * kKeyRoom);
}

void TreeSortKeys::Add(IUB_ProviderItem* item) { Add(item, nullptr, nullptr); }

void TreeSortKeys::Add(IUB_ProviderItem* item, const StringObjectPtr& type, const StringObjectPtr& label) {
  Add(item, &type, &label);
}

void TreeSortKeys::Add(IUB_ProviderItem* item, const StringObjectPtr* typeRead, const StringObjectPtr* labelRead) {
  Entry entry = {};
  entry.place = static_cast<uint32_t>(m_entries.size());
  entry.imageIndex = -1;
  StringObjectPtr type;
  if (typeRead)
    type = *typeRead;
  else
    CUB_BrowserItem::GetItemProperty(item, u"Type", type);
  entry.rank = static_cast<uint8_t>(RankOf(type));
  entry.category = TypeIs(type, u"Category");
  entry.textItem = TypeIs(type, u"TextItem");
  std::u16string folded = type ? text::ToUpper(text::View(type.GetText())) : std::u16string();
  auto [number, added] = m_typeNumbers.try_emplace(folded, static_cast<uint32_t>(m_types.size()));
  if (added) m_types.push_back(std::move(folded));
  entry.type = number->second;
  if (entry.textItem && !CUB_BrowserItem::GetItemLongProperty(item, u"ImageIndex", &entry.imageIndex))
    entry.imageIndex = -1;
  StringObjectPtr text;
  if (TypeIs(type, u"Drive")) {
    entry.hasKey = CUB_BrowserItem::GetItemProperty(item, u"SortOn", text);
  } else if (labelRead) {
    text = *labelRead;
    entry.hasKey = true;
  } else {
    entry.hasKey = CUB_BrowserItem::GetItemProperty(item, u"Label", text);
  }
  entry.hasKey = entry.hasKey && text;
  if (entry.hasKey) {
    // Upper-cased straight into the keys' buffer, character by character as text::ToUpper does.
    std::u16string_view label = text::View(text.GetText());
    size_t start = m_keys.size();
    m_keys.resize(start + label.size());
    std::transform(label.begin(), label.end(), m_keys.begin() + static_cast<std::ptrdiff_t>(start),
                   [](char16_t c) { return text::ToUpper(c); });
    entry.keyStart = static_cast<uint32_t>(start);
    entry.keyLength = static_cast<uint32_t>(label.size());
    entry.head = TextHead::Of(std::u16string_view(m_keys).substr(start));
  }
  m_entries.push_back(entry);
}

bool TreeSortKeys::Before(const Entry& a, const Entry& b, const std::u16string& keys) {
  if (a.rank != b.rank) return a.rank < b.rank;
  // Categories come first among the other types and keep their order.
  if (a.category != b.category) return a.category;
  if (a.category) return false;
  // Different types of the same rank are grouped by type, so that the order stays one order.
  if (a.type != b.type) return a.type < b.type;
  if (a.textItem && a.imageIndex != b.imageIndex) return a.imageIndex < b.imageIndex;
  // Items without a key come first.
  if (a.hasKey != b.hasKey) return b.hasKey;
  if (!a.hasKey) return false;
  // Upper-cased keys compare character by character as CompareNoCase compares the keys.
  if (int order = a.head.Compare(b.head)) return order < 0;
  size_t skipA = std::min<size_t>(a.keyLength, TextHead::kCharacters);
  size_t skipB = std::min<size_t>(b.keyLength, TextHead::kCharacters);
  std::u16string_view restA(keys.data() + a.keyStart + skipA, a.keyLength - skipA);
  std::u16string_view restB(keys.data() + b.keyStart + skipB, b.keyLength - skipB);
  return restA.compare(restB) < 0;
}

std::vector<uint32_t> TreeSortKeys::Order() {
  // Types are numbered by their text order now that all of them are known.
  std::vector<uint32_t> byText(m_types.size());
  std::iota(byText.begin(), byText.end(), 0u);
  std::sort(byText.begin(), byText.end(), [this](uint32_t a, uint32_t b) { return m_types[a] < m_types[b]; });
  std::vector<uint32_t> renumbered(m_types.size());
  for (size_t rank = 0; rank < byText.size(); ++rank) renumbered[byText[rank]] = static_cast<uint32_t>(rank);
  for (Entry& entry : m_entries) entry.type = renumbered[entry.type];

  std::stable_sort(m_entries.begin(), m_entries.end(),
                   [this](const Entry& a, const Entry& b) { return Before(a, b, m_keys); });
  std::vector<uint32_t> order;
  order.reserve(m_entries.size());
  for (const Entry& entry : m_entries) order.push_back(entry.place);
  return order;
}

int CALLBACK CompareTreeRecords(LPARAM first, LPARAM second, LPARAM) {
  auto* a = reinterpret_cast<CUB_TreeBrowserItem*>(first);
  auto* b = reinterpret_cast<CUB_TreeBrowserItem*>(second);
  if (!a || !b) return 0;
  return a->SortRank() < b->SortRank() ? -1 : (a->SortRank() > b->SortRank() ? 1 : 0);
}

}  // namespace qxlib
