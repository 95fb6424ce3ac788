// commit_dialog_reading.h - reading the commit dialogs' file tree as a person sees it, and waiting for the
// dialog with the IDE's messages answered.
#pragma once

#include <automation.h>
#include <windows.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace committest {

// Answers window messages until the condition holds; false when the time ran out first.
inline bool WaitUntil(const std::function<bool()>& done, int milliseconds = 3000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    automation::PumpMessages();
    Sleep(5);
  }
  return true;
}

inline std::u16string ItemText(HWND tree, HTREEITEM item) {
  WCHAR text[300] = {};
  TVITEMW data{};
  data.mask = TVIF_TEXT;
  data.hItem = item;
  data.pszText = text;
  data.cchTextMax = 300;
  TreeView_GetItem(tree, &data);
  return text;
}

// The check box an item shows: 1 unchecked, 2 partly checked, 3 checked; 0 none.
inline LONG StateImage(HWND tree, HTREEITEM item) {
  return static_cast<LONG>((TreeView_GetItemState(tree, item, TVIS_STATEIMAGEMASK) & TVIS_STATEIMAGEMASK) >> 12);
}

// Every item from this one on, depth first, indented by level, with its check box:
// "    T:\ws\a.srw (modified) [3]".
inline void CollectRows(HWND tree, HTREEITEM item, int depth, std::vector<std::u16string>& rows) {
  for (; item; item = TreeView_GetNextSibling(tree, item)) {
    std::u16string state(1, static_cast<char16_t>(u'0' + StateImage(tree, item)));
    rows.push_back(std::u16string(static_cast<size_t>(depth) * 2, u' ') + ItemText(tree, item) + u" [" + state + u"]");
    CollectRows(tree, TreeView_GetChild(tree, item), depth + 1, rows);
  }
}

inline std::vector<std::u16string> Rows(HWND tree) {
  std::vector<std::u16string> rows;
  CollectRows(tree, TreeView_GetRoot(tree), 0, rows);
  return rows;
}

// The first item, depth first, whose text ends with the text; null when none.
inline HTREEITEM FindEndingWith(HWND tree, HTREEITEM item, const std::u16string& ending) {
  for (; item; item = TreeView_GetNextSibling(tree, item)) {
    std::u16string text = ItemText(tree, item);
    if (text.size() >= ending.size() && text.compare(text.size() - ending.size(), ending.size(), ending) == 0)
      return item;
    if (HTREEITEM found = FindEndingWith(tree, TreeView_GetChild(tree, item), ending)) return found;
  }
  return nullptr;
}

}  // namespace committest
