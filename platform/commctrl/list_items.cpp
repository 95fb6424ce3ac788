// list_items.cpp - list view items: insertion (sorted by style or by position), deletion, fields and sub-items,
// state changes with their notifications, searching and sorting.
#include "commctrl/list_view.h"

#include <algorithm>
#include <numeric>

#include "commctrl/merge_sort.h"
#include "win/list_view_params.h"
#include "win/text.h"

namespace platform::commctrl::list {
namespace {

uint64_t NextId() {
  static uint64_t next = 1;
  return next++;
}

using user::StyleOf;

int CompareLabels(std::u16string_view a, std::u16string_view b) { return text::CompareLinguistic(a, b, true); }

// Where a new item goes in a list sorted by its style: after every item that does not sort after it.
int SortedPlace(ListState& st, std::u16string_view label, bool descending) {
  int low = 0, high = Count(st);
  while (low < high) {
    int middle = low + (high - low) / 2;
    int order = CompareLabels(At(st, middle)->label.text.View(), label);
    bool before = descending ? order >= 0 : order <= 0;
    if (before)
      low = middle + 1;
    else
      high = middle;
  }
  return low;
}

// The state bits an LVM_GETNEXTITEM search's flags ask for.
UINT StatesOf(UINT flags) {
  UINT wanted = 0;
  if (flags & LVNI_SELECTED) wanted |= LVIS_SELECTED;
  if (flags & LVNI_FOCUSED) wanted |= LVIS_FOCUSED;
  if (flags & LVNI_CUT) wanted |= LVIS_CUT;
  if (flags & LVNI_DROPHILITED) wanted |= LVIS_DROPHILITED;
  return wanted;
}

bool Matches(const ListItem* item, UINT flags) {
  const UINT wanted = StatesOf(flags);
  return (item->state & wanted) == wanted;
}

// The item next to index in a direction, as the view lays items out.
int Neighbour(ListState& st, int index, UINT direction) {
  DWORD view = View(st.window);
  int step = 1;
  if (view == LVS_LIST) {
    step = RowsPerPage(st);
    if (direction == LVNI_ABOVE) return index - 1;
    if (direction == LVNI_BELOW) return index + 1;
    return direction == LVNI_TOLEFT ? index - step : index + step;
  }
  if (view == LVS_REPORT) {
    if (direction == LVNI_ABOVE) return index - 1;
    if (direction == LVNI_BELOW) return index + 1;
    return -1;
  }
  RECT client;
  GetClientRect(st.window, &client);
  step = std::max(1, static_cast<int>(client.right / std::max<LONG>(1, IconCell(st, view == LVS_SMALLICON).cx)));
  if (direction == LVNI_TOLEFT) return index % step ? index - 1 : -1;
  if (direction == LVNI_TORIGHT) return (index + 1) % step ? index + 1 : -1;
  return direction == LVNI_ABOVE ? index - step : index + step;
}

// A sub-item's cell (iSubItem from 1) of the item, as LVM_SETITEMW sets it: no notification goes out.
void SetCell(ListState& st, ListItem* item, const LVITEMW* in) {
  // A row's first cell makes room for one per column after the first: rows mostly get them all.
  if (item->cells.empty() && st.columns.size() > 1) item->cells.reserve(st.columns.size() - 1);
  ListCell& cell = item->cells[in->iSubItem];
  if (in->mask & LVIF_TEXT) {
    // In place: a text set again, as every row's cells are after a sort, keeps its buffer, and the same text
    // is not written again (nor its flag), so that its memory stays as it was.
    if (const bool callback = in->pszText == LPSTR_TEXTCALLBACKW; callback != cell.textCallback)
      cell.textCallback = callback;
    if (cell.textCallback)
      cell.text.clear();
    else if (std::u16string_view given = text::View(in->pszText); given != cell.text.View())
      cell.text.assign(given);
  }
  if (in->mask & LVIF_IMAGE) cell.image = in->iImage;
  Refresh(st);
}

LRESULT AskDisplayInfo(ListState& st, int index, int subItem, UINT mask, LVITEMW* out) {
  ListItem* item = At(st, index);
  NMLVDISPINFOW info{};
  info.item = *out;
  info.item.mask = mask;
  info.item.iItem = index;
  info.item.iSubItem = subItem;
  info.item.state = item->state;
  info.item.lParam = item->param;
  LRESULT result = SendNotify(st.window, LVN_GETDISPINFOW, info);
  *out = info.item;
  return result;
}

}  // namespace

int InsertItem(const std::shared_ptr<ListState>& st, const LVITEMW* in) {
  if (!in || in->iSubItem != 0 || in->iItem < 0 || st->sorting || st->deletingAll) return -1;
  auto item = std::make_unique<ListItem>();
  item->id = NextId();
  if (in->mask & LVIF_TEXT) {
    item->label.textCallback = in->pszText == LPSTR_TEXTCALLBACKW;
    if (!item->label.textCallback) item->label.text = text::View(in->pszText);
  }
  if (in->mask & LVIF_IMAGE) item->image = in->iImage;
  if (in->mask & LVIF_PARAM) item->param = in->lParam;
  if (in->mask & LVIF_INDENT) item->indent = in->iIndent;
  if (in->mask & LVIF_STATE) item->state = in->state & in->stateMask;
  if ((st->extendedStyle & LVS_EX_CHECKBOXES) && !(item->state & LVIS_STATEIMAGEMASK))
    item->state |= INDEXTOSTATEIMAGEMASK(1);
  st->heldStates |= item->state;
  DWORD style = StyleOf(st->window);
  int index = std::min(in->iItem, Count(*st));
  if ((style & (LVS_SORTASCENDING | LVS_SORTDESCENDING)) && !item->label.textCallback)
    index = SortedPlace(*st, item->label.text.View(), (style & LVS_SORTDESCENDING) != 0);
  // One item holds the focus; a single-selection list has one selected item.
  bool single = (style & LVS_SINGLESEL) != 0;
  if (item->state & (LVIS_FOCUSED | LVIS_SELECTED)) {
    st->items.ForEach([&](size_t, ListItem* other) {
      if (item->state & LVIS_FOCUSED) other->state &= ~LVIS_FOCUSED;
      if (single && (item->state & LVIS_SELECTED)) other->state &= ~LVIS_SELECTED;
    });
  }
  // The new item's data goes into the notice as it is known here: the list need not find the item again.
  NMLISTVIEW inserted{};
  inserted.iItem = index;
  inserted.lParam = item->param;
  st->items.insert(static_cast<size_t>(index), std::move(item));
  if (st->selectionMark >= index) ++st->selectionMark;
  SendNotify(st->window, LVN_INSERTITEM, inserted);
  Refresh(*st);
  return index;
}

BOOL DeleteItem(const std::shared_ptr<ListState>& st, int index) {
  if (!Valid(*st, index) || st->sorting || st->deletingAll) return FALSE;
  uint64_t id = At(*st, index)->id;
  if (st->editing == id) EndEdit(st, true);
  if (!Valid(*st, index) || At(*st, index)->id != id) index = IndexOf(*st, id);
  if (index < 0) return FALSE;
  NMLISTVIEW record{};
  record.iItem = index;
  record.lParam = At(*st, index)->param;
  SendNotify(st->window, LVN_DELETEITEM, record);
  index = IndexOf(*st, id, index);  // the parent may have changed the list meanwhile
  if (index < 0) return TRUE;
  st->items.erase(static_cast<size_t>(index));
  if (Count(*st) == 0) st->heldStates = 0;
  if (st->selectionMark == index)
    st->selectionMark = -1;
  else if (st->selectionMark > index)
    --st->selectionMark;
  Refresh(*st);
  return TRUE;
}

BOOL DeleteAllItems(const std::shared_ptr<ListState>& st, bool destroying) {
  if (st->sorting || st->deletingAll) return FALSE;
  if (st->edit) EndEdit(st, true);
  // A parent that answers LVN_DELETEALLITEMS with TRUE hears nothing of each item.
  bool quiet = NotifyList(*st, LVN_DELETEALLITEMS, -1) != 0;
  st->deletingAll = true;
  // Told nothing of each item, the list lets them all go at once.
  if (quiet) st->items.clear();
  while (Count(*st) > 0) {
    int index = Count(*st) - 1;  // from the last, so that every index told is still right
    if (!quiet) {
      NMLISTVIEW record{};
      record.iItem = index;
      record.lParam = At(*st, index)->param;
      SendNotify(st->window, LVN_DELETEITEM, record);
    }
    if (Count(*st) > index) st->items.erase(static_cast<size_t>(index));
  }
  st->deletingAll = false;
  st->heldStates = 0;
  st->selectionMark = -1;
  st->top = 0;
  if (!destroying) Refresh(*st);
  return TRUE;
}

std::u16string CellText(const std::shared_ptr<ListState>& st, int index, int subItem) {
  ListItem* item = At(*st, index);
  if (!item) return {};
  const ListCell* cell = &item->label;
  if (subItem > 0) {
    auto it = item->cells.find(subItem);
    if (it == item->cells.end()) return {};
    cell = &it->second;
  }
  if (!cell->textCallback) return std::u16string(cell->text.View());
  WCHAR buffer[kTextBuffer] = {};
  LVITEMW ask{};
  ask.pszText = buffer;
  ask.cchTextMax = kTextBuffer;
  uint64_t id = item->id;
  AskDisplayInfo(*st, index, subItem, LVIF_TEXT, &ask);
  std::u16string answer = ask.pszText && ask.pszText != LPSTR_TEXTCALLBACKW ? std::u16string(text::View(ask.pszText))
                                                                            : std::u16string();
  if ((ask.mask & LVIF_DI_SETITEM) && (index = IndexOf(*st, id)) >= 0) {
    ListCell& kept = subItem > 0 ? At(*st, index)->cells[subItem] : At(*st, index)->label;
    kept.text = answer;
    kept.textCallback = false;
  }
  return answer;
}

BOOL GetItem(const std::shared_ptr<ListState>& st, LVITEMW* out) {
  if (!out || !Valid(*st, out->iItem) || out->iSubItem < 0) return FALSE;
  int index = out->iItem;
  if (out->mask & LVIF_TEXT) CopyText(CellText(st, index, out->iSubItem), out->pszText, out->cchTextMax);
  ListItem* item = At(*st, index);
  if (!item) return FALSE;
  if (out->mask & LVIF_IMAGE) {
    int image = item->image;
    if (out->iSubItem > 0) {
      auto it = item->cells.find(out->iSubItem);
      image = it == item->cells.end() ? I_IMAGENONE : it->second.image;
    }
    if (image == I_IMAGECALLBACK) {
      LVITEMW ask{};
      AskDisplayInfo(*st, index, out->iSubItem, LVIF_IMAGE, &ask);
      image = ask.iImage;
    }
    out->iImage = image;
  }
  if (!(item = At(*st, index))) return FALSE;
  if (out->mask & LVIF_PARAM) out->lParam = item->param;
  if (out->mask & LVIF_STATE) out->state = item->state & out->stateMask;
  if (out->mask & LVIF_INDENT) out->iIndent = item->indent;
  return TRUE;
}

BOOL SetItem(const std::shared_ptr<ListState>& st, const LVITEMW* in) {
  if (!in || !Valid(*st, in->iItem) || in->iSubItem < 0) return FALSE;
  int index = in->iItem;
  ListItem* item = At(*st, index);
  if (in->iSubItem > 0) {
    SetCell(*st, item, in);
    return TRUE;
  }
  // Text, image and data changes are announced as state changes are.
  UINT changed = 0;
  bool callback = (in->mask & LVIF_TEXT) && in->pszText == LPSTR_TEXTCALLBACKW;
  std::u16string newText = (in->mask & LVIF_TEXT) && !callback ? std::u16string(text::View(in->pszText))
                                                               : std::u16string(item->label.text.View());
  if ((in->mask & LVIF_TEXT) && (callback != item->label.textCallback || newText != item->label.text.View()))
    changed |= LVIF_TEXT;
  if ((in->mask & LVIF_IMAGE) && in->iImage != item->image) changed |= LVIF_IMAGE;
  if ((in->mask & LVIF_PARAM) && in->lParam != item->param) changed |= LVIF_PARAM;
  if ((in->mask & LVIF_INDENT) && in->iIndent != item->indent) changed |= LVIF_INDENT;
  uint64_t id = item->id;
  if (changed) {
    if (NotifyList(*st, LVN_ITEMCHANGING, index, 0, changed)) return FALSE;
    if ((index = IndexOf(*st, id)) < 0) return FALSE;
    item = At(*st, index);
    if (changed & LVIF_TEXT) {
      item->label.text = newText;
      item->label.textCallback = callback;
    }
    if (changed & LVIF_IMAGE) item->image = in->iImage;
    if (changed & LVIF_PARAM) item->param = in->lParam;
    if (changed & LVIF_INDENT) item->indent = in->iIndent;
    NotifyList(*st, LVN_ITEMCHANGED, index, 0, changed);
    if ((index = IndexOf(*st, id)) < 0) return TRUE;
  }
  if (in->mask & LVIF_STATE) ChangeState(st, index, in->state, in->stateMask);
  Refresh(*st);
  return TRUE;
}

int GetItemText(const std::shared_ptr<ListState>& st, int index, LVITEMW* out) {
  if (!out || !Valid(*st, index)) return 0;
  std::u16string cellText = CellText(st, index, out->iSubItem);
  CopyText(cellText, out->pszText, out->cchTextMax);
  return out->pszText && out->cchTextMax > 0 ? lstrlenW(out->pszText) : 0;
}

BOOL SetItemText(const std::shared_ptr<ListState>& st, int index, const LVITEMW* in) {
  if (!in) return FALSE;
  LVITEMW item = *in;
  item.mask = LVIF_TEXT;
  item.iItem = index;
  return SetItem(st, &item);
}

BOOL ChangeState(const std::shared_ptr<ListState>& st, int index, UINT state, UINT mask) {
  if (index == -1) {
    // Every item at once: one pair of notifications, for item -1.
    if (NotifyList(*st, LVN_ITEMCHANGING, -1, 0, LVIF_STATE, state & mask, 0)) return FALSE;
    bool single = StyleOf(st->window) & LVS_SINGLESEL;
    st->items.ForEach([&](size_t, ListItem* item) {
      UINT apply = mask & ~LVIS_FOCUSED;
      if (single) apply &= ~LVIS_SELECTED;
      item->state = (item->state & ~apply) | (state & apply);
    });
    st->heldStates |= state & mask;
    NotifyList(*st, LVN_ITEMCHANGED, -1, 0, LVIF_STATE, state & mask, 0);
    Refresh(*st);
    return TRUE;
  }
  if (!Valid(*st, index)) return FALSE;
  ListItem* item = At(*st, index);
  uint64_t id = item->id;
  UINT oldState = item->state, newState = (oldState & ~mask) | (state & mask);
  if (newState == oldState) return TRUE;
  // The focus and a single selection leave their old item first.
  if ((newState & LVIS_FOCUSED) && !(oldState & LVIS_FOCUSED)) {
    int focused = NextItem(st, -1, LVNI_FOCUSED);
    if (focused >= 0 && focused != index) ChangeState(st, focused, 0, LVIS_FOCUSED);
  }
  if ((newState & LVIS_SELECTED) && !(oldState & LVIS_SELECTED) && (StyleOf(st->window) & LVS_SINGLESEL)) {
    for (int other = NextItem(st, -1, LVNI_SELECTED); other >= 0; other = NextItem(st, other, LVNI_SELECTED))
      if (other != IndexOf(*st, id, index)) ChangeState(st, other, 0, LVIS_SELECTED);
  }
  if ((index = IndexOf(*st, id, index)) < 0) return FALSE;
  item = At(*st, index);
  oldState = item->state;
  newState = (oldState & ~mask) | (state & mask);
  if (newState == oldState) return TRUE;
  if (NotifyList(*st, LVN_ITEMCHANGING, index, 0, LVIF_STATE, newState, oldState)) return FALSE;
  if ((index = IndexOf(*st, id, index)) < 0) return FALSE;
  At(*st, index)->state = newState;
  st->heldStates |= newState;
  Refresh(*st);
  NotifyList(*st, LVN_ITEMCHANGED, index, 0, LVIF_STATE, newState, oldState);
  return TRUE;
}

void SelectOnly(const std::shared_ptr<ListState>& st, int index) {
  if (!Valid(*st, index)) return;
  uint64_t id = At(*st, index)->id;
  for (int other = NextItem(st, -1, LVNI_SELECTED); other >= 0; other = NextItem(st, other, LVNI_SELECTED))
    if (At(*st, other)->id != id) ChangeState(st, other, 0, LVIS_SELECTED);
  if ((index = IndexOf(*st, id, index)) < 0) return;
  ChangeState(st, index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  st->selectionMark = IndexOf(*st, id, index);
}

int NextItem(const std::shared_ptr<ListState>& st, int start, UINT flags) {
  if (const UINT wanted = StatesOf(flags); (wanted & st->heldStates) != wanted) return -1;
  int count = Count(*st);
  if (UINT direction = flags & LVNI_DIRECTIONMASK) {
    if (!Valid(*st, start)) return -1;
    for (int at = Neighbour(*st, start, direction); at >= 0 && at < count; at = Neighbour(*st, at, direction))
      if (Matches(At(*st, at), flags)) return at;
    return -1;
  }
  if (flags & LVNI_PREVIOUS) {
    for (int at = std::min(start, count) - 1; at >= 0; --at)
      if (Matches(At(*st, at), flags)) return at;
    return -1;
  }
  // Stops at the first match: a walk over the selected rows asks once per row. Rows read in order cost the
  // list one step each.
  for (int at = start < -1 ? 0 : start + 1; at < count; ++at)
    if (Matches(At(*st, at), flags)) return at;
  return -1;
}

int FindItem(const std::shared_ptr<ListState>& st, int start, const LVFINDINFOW* find) {
  if (!find) return -1;
  int count = Count(*st);
  if (count == 0) return -1;
  std::u16string wanted = (find->flags & (LVFI_STRING | LVFI_PARTIAL | LVFI_SUBSTRING)) ? std::u16string(text::View(find->psz))
                                                                                         : std::u16string();
  bool partial = (find->flags & (LVFI_PARTIAL | LVFI_SUBSTRING)) != 0;
  auto matches = [&](int index) {
    ListItem* item = At(*st, index);
    if (find->flags & LVFI_PARAM) return item->param == find->lParam;
    std::u16string label = CellText(st, index, 0);
    if (partial) return label.size() >= wanted.size() && text::EqualNoCase(label.substr(0, wanted.size()), wanted);
    return text::EqualNoCase(label, wanted);
  };
  int first = start < 0 ? 0 : start + 1;
  for (int at = first; at < Count(*st); ++at)
    if (matches(at)) return at;
  if (find->flags & LVFI_WRAP)
    for (int at = 0; at < std::min(first, Count(*st)); ++at)
      if (matches(at)) return at;
  return -1;
}

int SelectedCount(ListState& st) {
  if (!(st.heldStates & LVIS_SELECTED)) return 0;
  int selected = 0;
  st.items.ForEach([&](size_t, ListItem* item) {
    if (item->state & LVIS_SELECTED) ++selected;
  });
  return selected;
}

BOOL SortItems(const std::shared_ptr<ListState>& st, PFNLVCOMPARE compare, LPARAM sort, bool byIndex) {
  if (!compare || st->sorting || st->deletingAll) return FALSE;
  int count = Count(*st);
  std::vector<int> order(static_cast<size_t>(count));
  std::iota(order.begin(), order.end(), 0);
  // By index the callback needs no item data: the items are left alone until they move.
  std::vector<LPARAM> params(byIndex ? 0 : static_cast<size_t>(count));
  if (!byIndex) st->items.ForEach([&](size_t at, ListItem* item) { params[at] = item->param; });
  int mark = Valid(*st, st->selectionMark) ? st->selectionMark : -1;
  // The items stay where they are while the callback runs, so the indexes it is given (LVM_SORTITEMSEX) name the
  // items it is asked about; they move once every comparison is done.
  ++st->sorting;
  StableMergeSort(order, [&](int a, int b) {
    return byIndex ? compare(a, b, sort) : compare(params[static_cast<size_t>(a)], params[static_cast<size_t>(b)], sort);
  });
  --st->sorting;
  if (Count(*st) != count) return FALSE;
  st->items.Reorder(order);
  if (mark >= 0) {
    // The marked item went to the place whose entry names its old index.
    for (int place = 0; place < count; ++place)
      if (order[static_cast<size_t>(place)] == mark) st->selectionMark = place;
  }
  Refresh(*st);
  return TRUE;
}

void MakeCheckBoxImages(ListState& st) {
  if (!st.stateImages) {
    // Unchecked and checked: state images 1 and 2.
    st.stateImages = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 2, 1);
    ImageList_SetImageCount(st.stateImages, 2);
    st.ownsStateImages = true;
  }
  st.items.ForEach([](size_t, ListItem* item) {
    if (!(item->state & LVIS_STATEIMAGEMASK)) item->state |= INDEXTOSTATEIMAGEMASK(1);
  });
  st.heldStates |= INDEXTOSTATEIMAGEMASK(1);
}

}  // namespace platform::commctrl::list

namespace platform {
namespace {

// The list's state, read in place: only on the thread that handles the list's messages. Null otherwise.
std::shared_ptr<commctrl::ListState> ListInPlace(HWND list) {
  if (GetWindowThreadProcessId(list, nullptr) != GetCurrentThreadId()) return nullptr;
  return commctrl::ListOf(list);
}

// The data of the items keep takes, in the list's order.
template <typename Keep>
bool ReadParams(HWND list, std::vector<LPARAM>* params, Keep keep) {
  if (!params) return false;
  params->clear();
  const std::shared_ptr<commctrl::ListState> st = ListInPlace(list);
  if (!st) return false;
  params->reserve(st->items.size());  // room for every item: one allocation however many are taken
  st->items.ForEach([params, &keep](size_t, commctrl::ListItem* item) {
    if (keep(*item)) params->push_back(item->param);
  });
  return true;
}

}  // namespace

bool ReadListItemParams(HWND list, std::vector<LPARAM>* params) {
  return ReadParams(list, params, [](const commctrl::ListItem&) { return true; });
}

bool ReadListItemParamsInState(HWND list, UINT mask, std::vector<LPARAM>* params) {
  return ReadParams(list, params, [mask](const commctrl::ListItem& item) { return (item.state & mask) != 0; });
}

bool SetListItemTexts(HWND list, int row, const LVITEMW* cells, size_t count) {
  if (!cells && count) return false;
  const std::shared_ptr<commctrl::ListState> st = ListInPlace(list);
  if (!st || !commctrl::list::Valid(*st, row)) return false;
  // Sub-items' cells tell nobody of their change, so the row stays where it is while they are set: it is
  // found once. A label's change is announced, and the list looked at again after it.
  const bool subItemsOnly = std::all_of(cells, cells + count, [](const LVITEMW& cell) { return cell.iSubItem > 0; });
  commctrl::ListItem* item = subItemsOnly ? commctrl::list::At(*st, row) : nullptr;
  for (size_t i = 0; i < count; ++i) {
    LVITEMW cell = cells[i];
    cell.mask = LVIF_TEXT;
    cell.iItem = row;
    if (item)
      commctrl::list::SetCell(*st, item, &cell);
    else
      commctrl::list::SetItem(st, &cell);
  }
  return true;
}

}  // namespace platform
