// tree_sort.cpp - sort keys of tree items and their order.
#include "framework/tree/tree_sort.h"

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

template <typename T>
int Order(const T& a, const T& b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace

TreeSortKey TreeSortKey::Of(IUB_ProviderItem* item) {
  TreeSortKey key;
  StringObjectPtr type;
  CUB_BrowserItem::GetItemProperty(item, u"Type", type);
  key.rank = RankOf(type);
  key.category = TypeIs(type, u"Category");
  key.textItem = TypeIs(type, u"TextItem");
  if (type) key.type = text::ToUpper(text::View(type.GetText()));
  if (key.textItem && !CUB_BrowserItem::GetItemLongProperty(item, u"ImageIndex", &key.imageIndex)) key.imageIndex = -1;
  StringObjectPtr text;
  key.hasKey = TypeIs(type, u"Drive") ? CUB_BrowserItem::GetItemProperty(item, u"SortOn", text)
                                      : CUB_BrowserItem::GetItemProperty(item, u"Label", text);
  key.hasKey = key.hasKey && text;
  if (key.hasKey) {
    key.key = text.GetText();
    key.foldedKey = text::ToUpper(key.key);
  }
  return key;
}

int CompareTreeSortKeys(const TreeSortKey& a, const TreeSortKey& b) {
  if (int rank = Order(a.rank, b.rank)) return rank;
  // Categories come first among the other types and keep their order.
  if (a.category != b.category) return a.category ? -1 : 1;
  if (a.category) return 0;
  // Different types of the same rank are grouped by type, so that the order stays one order.
  if (int type = a.type.compare(b.type)) return type < 0 ? -1 : 1;
  if (a.textItem) {
    if (int image = Order(a.imageIndex, b.imageIndex)) return image;
  }
  // Items without a key come first.
  if (a.hasKey != b.hasKey) return a.hasKey ? 1 : -1;
  if (!a.hasKey) return 0;
  // Upper-cased keys compare character by character as CompareNoCase compares the keys.
  int byKey = a.foldedKey.compare(b.foldedKey);
  return byKey < 0 ? -1 : (byKey > 0 ? 1 : 0);
}

int CALLBACK CompareTreeRecords(LPARAM first, LPARAM second, LPARAM) {
  auto* a = reinterpret_cast<CUB_TreeBrowserItem*>(first);
  auto* b = reinterpret_cast<CUB_TreeBrowserItem*>(second);
  if (!a || !b) return 0;
  return a->SortRank() < b->SortRank() ? -1 : (a->SortRank() > b->SortRank() ? 1 : 0);
}

}  // namespace qxlib
