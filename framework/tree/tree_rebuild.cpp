// tree_rebuild.cpp - rebuilding the tree from its root (or refreshing a branch) so that the nodes that were
// open are open again, the selection comes back and, when asked, the scroll position too; the control stays
// hidden and undrawn meanwhile.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <numeric>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "framework/tree/tree_browser.h"
#include "framework/tree/tree_browser_item.h"

namespace {

std::u16string UrlOf(CUB_BrowserItem* record) {
  StringObjectPtr url;
  if (!record || !record->GetItemProperty(u"URL", url) || !url) return {};
  return url.GetText();
}

// Looked up by the URL object's own text, so that checking a node makes no copy of its URL.
struct UrlHash {
  using is_transparent = void;
  size_t operator()(std::u16string_view url) const { return std::hash<std::u16string_view>{}(url); }
};
using UrlSet = std::unordered_set<std::u16string, UrlHash, std::equal_to<>>;

bool IsOpen(CUB_BrowserItem* record, const UrlSet& open) {
  StringObjectPtr url;
  return record && record->GetItemProperty(u"URL", url) && url && open.contains(text::View(url.GetText()));
}

// The URLs of open nodes that have children, below and beside the first node, depth first.
void CollectOpen(HWND tree, HTREEITEM first, bool siblings, UrlSet& open) {
  for (HTREEITEM node = first; node; node = siblings ? TreeView_GetNextSibling(tree, node) : nullptr) {
    HTREEITEM child = TreeView_GetChild(tree, node);
    if (!child) continue;
    if (TreeView_GetItemState(tree, node, TVIS_EXPANDED) & TVIS_EXPANDED) {
      std::u16string url = UrlOf(CUB_TreeBrowserItem::FromNode(tree, node));
      if (!url.empty()) open.insert(std::move(url));
    }
    CollectOpen(tree, child, true, open);
  }
}

// Fills every node that was open again; children made by a fill are visited in turn. Whether siblings were
// open is read first for all of them, record by record in the order of their memory (the order they were made
// in), rather than in sibling order, which visits a large fill's records and items at random. An answer is
// used only while its node comes where it was and no record went meanwhile; otherwise the node is asked then.
void Reopen(CUB_TreeBrowser& browser, HWND tree, HTREEITEM first, bool siblings, LONG refreshOnly, const UrlSet& open) {
  struct Sibling {
    HTREEITEM node;
    CUB_TreeBrowserItem* record;
    bool open;
  };
  std::vector<Sibling> known;
  if (siblings) {
    for (HTREEITEM node = first; node; node = TreeView_GetNextSibling(tree, node))
      known.push_back({node, CUB_TreeBrowserItem::FromNode(tree, node), false});
    std::vector<uint32_t> byAddress(known.size());
    std::iota(byAddress.begin(), byAddress.end(), 0u);
    std::sort(byAddress.begin(), byAddress.end(), [&](uint32_t a, uint32_t b) {
      return std::less<CUB_TreeBrowserItem*>()(known[a].record, known[b].record);
    });
    for (uint32_t at : byAddress) known[at].open = IsOpen(known[at].record, open);
  }
  const uint64_t gone = browser.RecordsGone();
  size_t next = 0;
  for (HTREEITEM node = first; node; node = siblings ? TreeView_GetNextSibling(tree, node) : nullptr) {
    CUB_TreeBrowserItem* record = CUB_TreeBrowserItem::FromNode(tree, node);
    bool isOpen;
    if (next < known.size() && known[next].node == node && known[next].record == record &&
        browser.RecordsGone() == gone) {
      isOpen = known[next++].open;
    } else {
      next = known.size();
      isOpen = IsOpen(record, open);
    }
    if (isOpen) record->Expand(0, refreshOnly);
    if (HTREEITEM child = TreeView_GetChild(tree, node)) Reopen(browser, tree, child, true, refreshOnly, open);
  }
}

}  // namespace

HRESULT CUB_TreeBrowser::Rebuild(LONG refreshOnly, IUB_ProviderItem* start) {
  if (!m_tree || !TreeView_GetRoot(m_tree)) return S_OK;
  if (GetCapture() == m_tree) ReleaseCapture();
  std::u16string selected = UrlOf(SelectedRecord());
  if (KeepScroll()) {
    m_scrollX = GetScrollPos(m_tree, SB_HORZ);
    m_scrollY = GetScrollPos(m_tree, SB_VERT);
  }
  m_rebuilding = TRUE;
  SendMessageW(m_tree, WM_SETREDRAW, FALSE, 0);
  ShowWindow(m_tree, SW_HIDE);

  CUB_TreeBrowserItem* startRecord = RootTreeRecord();
  if (start) {
    StringObjectPtr url;
    startRecord = CUB_BrowserItem::GetItemProperty(start, u"URL", url)
                      ? static_cast<CUB_TreeBrowserItem*>(GetRecordFromURL(url.Get()))
                      : nullptr;
  }
  UrlSet open;
  if (refreshOnly) {
    if (startRecord) CollectOpen(m_tree, startRecord->TreeNode(), true, open);
  } else {
    // Everything goes, so everything that was open is remembered, whatever the start.
    CollectOpen(m_tree, TreeView_GetRoot(m_tree), true, open);
    InterfacePtr<IUB_ProviderItem> root(RootItem());
    Clear();
    if (root) OpenRootImpl(root.Get(), 1, 0, 0);
    startRecord = RootTreeRecord();
  }

  if (startRecord) Reopen(*this, m_tree, startRecord->TreeNode(), !refreshOnly, refreshOnly, open);

  if (!refreshOnly) {
    if (startRecord && startRecord->IsExpanded()) AddExtraFolderNode();
    if (!selected.empty()) SelectURL(StringObjectPtr(selected.c_str()).Get(), 0);
  }
  if (KeepScroll()) {
    SendMessageW(m_tree, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, m_scrollX), 0);
    SendMessageW(m_tree, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, m_scrollY), 0);
  }
  m_rebuilding = FALSE;
  ShowWindow(m_tree, SW_SHOW);
  SendMessageW(m_tree, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(m_tree, nullptr, TRUE);
  UpdateWindow(m_tree);
  return S_OK;
}
