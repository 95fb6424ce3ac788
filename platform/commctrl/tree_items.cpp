// tree_items.cpp - inserting, reading, changing, expanding, selecting, sorting and deleting tree items.
#include "commctrl/tree_view.h"

#include <algorithm>
#include <utility>

#include "commctrl/merge_sort.h"
#include "win/tree_view_lines.h"
#include "win/text.h"

namespace platform::commctrl::tree {

// ---- Selection ------------------------------------------------------------------------------------------

namespace {

void SetStateBit(TreeState& st, HTREEITEM handle, UINT bit, bool on) {
  if (TreeItem* item = st.model.Find(handle)) st.model.SetState(item, on ? (item->state | bit) : (item->state & ~bit));
}

}  // namespace

// Moves the caret to an item, or clears it for a null handle. The parent can veto through
// TVN_SELCHANGING and hears TVN_SELCHANGED once the state is in place. FALSE means an unknown
// item, a veto or an item deleted during the question.
BOOL Select(const std::shared_ptr<TreeState>& st, HTREEITEM handle, UINT cause) {
  TreeItem* item = handle ? st->model.Find(handle) : nullptr;
  if (handle && !item) return FALSE;
  HTREEITEM previous = st->caret;
  if (previous == handle) return TRUE;  // already there: Windows says nothing
  if (NotifyTree(*st, TVN_SELCHANGINGW, cause, st->model.Find(previous), item)) return FALSE;
  if (handle && !st->model.Find(handle)) return FALSE;  // deleted while the parent decided
  // Clears the bit on the current caret rather than on previous, since the parent may have moved
  // the selection while it was asked.
  SetStateBit(*st, st->caret, TVIS_SELECTED, false);
  st->caret = handle;
  SetStateBit(*st, handle, TVIS_SELECTED, true);
  if (handle) EnsureVisible(st, handle);
  Refresh(*st);
  // Both items are looked up again, as expanding ancestors in EnsureVisible may have let the
  // parent delete either of them.
  NotifyTree(*st, TVN_SELCHANGEDW, cause, st->model.Find(previous), st->model.Find(st->caret));
  return TRUE;
}

void SetDropHilite(TreeState& st, HTREEITEM handle) {
  SetStateBit(st, st.dropHilite, TVIS_DROPHILITED, false);
  // The old mark is removed before the handle changes, so at most one item carries it through this
  // function; an unknown handle just clears it.
  st.dropHilite = st.model.Find(handle) ? handle : nullptr;
  SetStateBit(st, st.dropHilite, TVIS_DROPHILITED, true);
  Refresh(st);
}

// ---- Deletion -------------------------------------------------------------------------------------------

// Deletes an item and everything below it, telling the parent about each (children first). The selection
// moves to the next sibling, else the parent, else the previous sibling, as on Windows.
BOOL DeleteItem(const std::shared_ptr<TreeState>& st, HTREEITEM handle) {
  // SortByCallback holds raw item pointers while its callback runs, so nothing may be destroyed
  // then.
  if (st->sorting) return FALSE;
  TreeItem* top = st->model.Find(handle, true);
  // The lookup here also accepts the root, which means the whole tree. An item already being
  // deleted is refused, which stops a parent that deletes it again from within its notification.
  if (!top || top->dying) return FALSE;
  bool all = top == st->model.Root();
  if (st->editing && st->model.IsAncestor(top, st->model.Find(st->editing))) EndEdit(st, true);
  // Ending the edit can call the parent, so the earlier pointer may be stale.
  top = st->model.Find(handle, true);
  if (!top || top->dying) return FALSE;
  HTREEITEM newSelection = nullptr;
  TreeItem* caret = st->model.Find(st->caret);
  bool caretGoes = caret && st->model.IsAncestor(top, caret);
  // The successor is picked while the links are still whole and is kept as a handle, since
  // notifications may yet delete it.
  if (caretGoes && !all) {
    if (top->next)
      newSelection = top->next->handle;
    else if (top->parent != st->model.Root())
      newSelection = top->parent->handle;
    else if (top->prev)
      newSelection = top->prev->handle;
  }
  TreeItem* first = st->model.Find(st->firstVisible);
  HTREEITEM firstFallback = nullptr;
  if (first && st->model.IsAncestor(top, first) && !all) {
    // The top row falls to whatever follows the deleted branch: the next sibling, or else that of
    // the nearest ancestor having one. If nothing follows, the visible row before the branch is
    // used.
    TreeItem* after = top->next;
    for (TreeItem* at = top->parent; !after && at && at != st->model.Root(); at = at->parent) after = at->next;
    TreeItem* fallback = after ? after : st->model.PrevVisible(top);
    firstFallback = fallback ? fallback->handle : nullptr;
  }
  auto order = st->model.MarkDying(top);
  // The caret is dropped before the first notification, so the parent cannot read a selection that
  // is on its way out.
  if (caretGoes) st->caret = nullptr;
  // Items go only through Destroy: while the parent destroys none of them as it hears of one, the items listed
  // are still there and need no look-up by handle.
  bool listedHold = true;
  for (auto [item, h] : order) {
    if (!listedHold && !(item = st->model.Find(h))) continue;
    NMTREEVIEWW record{};
    record.itemOld.mask = TVIF_HANDLE | TVIF_PARAM;
    record.itemOld.hItem = h;
    record.itemOld.lParam = item->param;
    // The count is taken just before the notification and compared just after it, so the Destroy
    // call below does not disturb it. Once it differs, listedHold stays false and each remaining
    // item is looked up by its handle; those already gone are skipped.
    uint64_t destroyed = st->model.Destroyed();
    SendNotify(st->window, TVN_DELETEITEMW, record);
    listedHold = listedHold && st->model.Destroyed() == destroyed;
    if (listedHold || (item = st->model.Find(h))) st->model.Destroy(item);
  }
  if (!st->model.Find(st->dropHilite)) st->dropHilite = nullptr;
  if (!st->model.Find(st->insertMark)) st->insertMark = nullptr;
  if (!st->model.Find(st->firstVisible)) st->firstVisible = firstFallback;
  KeepFirstVisibleValid(*st);
  Refresh(*st);
  // Comes last, when the tree is consistent again, because Select notifies the parent, who may
  // change the tree or refuse.
  if (newSelection && st->model.Find(newSelection)) Select(st, newSelection, TVC_UNKNOWN);
  return TRUE;
}

// ---- Expansion ------------------------------------------------------------------------------------------

// TVM_EXPAND tells the parent only until the item has once been expanded; a person's expansion always does.
bool Expand(const std::shared_ptr<TreeState>& st, HTREEITEM handle, UINT code, bool byUser) {
  TreeItem* item = st->model.Find(handle);
  if (!item || item->dying) return false;
  // TVE_TOGGLE is both action bits together, so the mask strips modifiers: TVE_COLLAPSE with
  // TVE_COLLAPSERESET, 0x8001, leaves 1. A toggle then becomes the opposite of the present state.
  UINT action = code & TVE_TOGGLE;
  if (action == TVE_TOGGLE) action = item->Expanded() ? TVE_COLLAPSE : TVE_EXPAND;
  bool notify = byUser || !(item->state & TVIS_EXPANDEDONCE);
  if (action == TVE_COLLAPSE) {
    bool reset = (code & TVE_COLLAPSERESET) != 0;
    // A reset goes on even for a closed item, because its children still have to be removed.
    if (!item->Expanded() && !reset) return false;
    if (notify && NotifyTree(*st, TVN_ITEMEXPANDINGW, TVE_COLLAPSE, nullptr, item)) return false;
    if (!(item = st->model.Find(handle))) return false;
    // A reset also clears the expanded-once bit, so the next TVM_EXPAND notifies again and the
    // parent can supply the children anew.
    st->model.SetState(item, item->state & ~(reset ? TVIS_EXPANDED | TVIS_EXPANDEDONCE : TVIS_EXPANDED));
    if (reset) {
      // The handles are copied first, because DeleteItem unlinks the children and notifies the
      // parent while this loop runs.
      std::vector<HTREEITEM> children;
      for (TreeItem* child = item->first; child; child = child->next) children.push_back(child->handle);
      for (HTREEITEM child : children) DeleteItem(st, child);
    }
    // The top row may have been inside the branch that has just closed.
    KeepFirstVisibleValid(*st);
    // A selection inside the collapsed branch moves up to the item.
    TreeItem* caret = st->model.Find(st->caret);
    if ((item = st->model.Find(handle)) && caret && caret != item && st->model.IsAncestor(item, caret))
      Select(st, handle, TVC_UNKNOWN);
    Refresh(*st);
    if (notify && (item = st->model.Find(handle))) NotifyTree(*st, TVN_ITEMEXPANDEDW, TVE_COLLAPSE, nullptr, item);
    return true;
  }
  if (action != TVE_EXPAND) return false;
  if (item->Expanded()) return true;
  if (!HasChildren(*st, item)) return false;
  // Each step that may reach the parent is followed by a new lookup, since the item can be gone
  // when control comes back.
  if (!(item = st->model.Find(handle))) return false;
  if (notify && NotifyTree(*st, TVN_ITEMEXPANDINGW, TVE_EXPAND, nullptr, item)) return false;
  if (!(item = st->model.Find(handle))) return false;
  if (item->Expanded()) return true;  // the parent expanded it while it was asked
  // Tested after the notification, not before, so that a parent can add children in answer to
  // TVN_ITEMEXPANDING. If it adds none, the expanded-once bit stays unset and it is asked again
  // next time.
  if (!item->first) return false;     // nothing to show
  st->model.SetState(item, item->state | TVIS_EXPANDED | TVIS_EXPANDEDONCE);
  Refresh(*st);
  if (notify) NotifyTree(*st, TVN_ITEMEXPANDEDW, TVE_EXPAND, nullptr, item);
  return true;
}

// ---- Items ----------------------------------------------------------------------------------------------

HTREEITEM InsertItem(const std::shared_ptr<TreeState>& st, const TVINSERTSTRUCTW* insert) {
  // Refused during a callback sort, whose list of children would otherwise lack the new item.
  if (!insert || st->sorting) return nullptr;
  TreeItem* parent = st->model.Find(insert->hParent, true);
  if (!parent || parent->dying) return nullptr;
  const TVITEMEXW& from = insert->itemex;
  TreeItem item;
  if (from.mask & TVIF_TEXT) {
    item.textCallback = from.pszText == LPSTR_TEXTCALLBACKW;
    if (!item.textCallback) item.text = text::View(from.pszText);
  }
  if (from.mask & TVIF_IMAGE) item.image = from.iImage;
  if (from.mask & TVIF_SELECTEDIMAGE) item.selectedImage = from.iSelectedImage;
  if (from.mask & TVIF_PARAM) item.param = from.lParam;
  if (from.mask & TVIF_CHILDREN) item.children = from.cChildren;
  // Selection and drop highlight are left out: those bits go with st->caret and st->dropHilite,
  // which are set through Select and SetDropHilite.
  if (from.mask & TVIF_STATE) item.state = from.state & from.stateMask & ~(TVIS_SELECTED | TVIS_DROPHILITED);
  if (from.mask & TVIF_INTEGRAL) item.integral = std::max(1, from.iIntegral);
  if (from.mask & TVIF_EXPANDEDIMAGE) item.expandedImage = from.iExpandedImage;
  if ((StyleOf(st->window) & TVS_CHECKBOXES) && !(item.state & TVIS_STATEIMAGEMASK))
    item.state |= INDEXTOSTATEIMAGEMASK(1);  // unchecked
  // The display text is passed as a function, so the model can ask for the texts of other items,
  // callback texts included, where the insertion needs them.
  TreeItem* added = st->model.Insert(parent, insert->hInsertAfter, std::move(item),
                                     [&](TreeItem* i) { return DisplayText(*st, i); });
  // The first item of an empty tree becomes the top row; later insertions leave the top row as it
  // is.
  if (!st->firstVisible) st->firstVisible = st->model.FirstVisibleRow()->handle;
  Refresh(*st);
  return added->handle;
}

BOOL GetItem(const std::shared_ptr<TreeState>& st, TVITEMEXW* out) {
  if (!out) return FALSE;
  TreeItem* item = st->model.Find(out->hItem);
  if (!item) return FALSE;
  HTREEITEM handle = item->handle;
  // Collects the fields that the caller wants and the item leaves to the parent, so that one
  // request covers them all.
  UINT ask = 0;
  if ((out->mask & TVIF_TEXT) && item->textCallback) ask |= TVIF_TEXT;
  if ((out->mask & TVIF_IMAGE) && item->image == I_IMAGECALLBACK) ask |= TVIF_IMAGE;
  if ((out->mask & TVIF_SELECTEDIMAGE) && item->selectedImage == I_IMAGECALLBACK) ask |= TVIF_SELECTEDIMAGE;
  if ((out->mask & TVIF_CHILDREN) && item->children == I_CHILDRENCALLBACK) ask |= TVIF_CHILDREN;
  TVITEMW told{};
  if (ask) {
    // The caller's own buffer is offered to the parent. If the parent writes into it, told.pszText
    // still equals out->pszText and no copy is needed below; another pointer means the text must
    // be copied over.
    told = AskDisplayInfo(*st, handle, ask, (ask & TVIF_TEXT) ? out->pszText : nullptr, out->cchTextMax);
    if (!(item = st->model.Find(handle))) return FALSE;
  }
  if (out->mask & TVIF_TEXT) {
    if (!(ask & TVIF_TEXT))
      CopyText(item->text, out->pszText, out->cchTextMax);
    else if (told.pszText && told.pszText != out->pszText && told.pszText != LPSTR_TEXTCALLBACKW)
      CopyText(text::View(told.pszText), out->pszText, out->cchTextMax);  // the parent pointed to its own text
  }
  if (out->mask & TVIF_IMAGE) out->iImage = (ask & TVIF_IMAGE) ? told.iImage : item->image;
  if (out->mask & TVIF_SELECTEDIMAGE)
    out->iSelectedImage = (ask & TVIF_SELECTEDIMAGE) ? told.iSelectedImage : item->selectedImage;
  if (out->mask & TVIF_CHILDREN) {
    if (ask & TVIF_CHILDREN)
      out->cChildren = told.cChildren;
    else
      out->cChildren = item->children == I_CHILDRENAUTO ? (item->first ? 1 : 0) : item->children;
  }
  if (out->mask & TVIF_STATE) out->state = item->state & out->stateMask;
  if (out->mask & TVIF_PARAM) out->lParam = item->param;
  if (out->mask & TVIF_INTEGRAL) out->iIntegral = item->integral;
  if (out->mask & TVIF_EXPANDEDIMAGE) out->iExpandedImage = item->expandedImage;
  return TRUE;
}

BOOL SetItem(const std::shared_ptr<TreeState>& st, const TVITEMEXW* in) {
  if (!in) return FALSE;
  TreeItem* item = st->model.Find(in->hItem);
  if (!item) return FALSE;
  if (in->mask & TVIF_TEXT) {
    bool callback = in->pszText == LPSTR_TEXTCALLBACKW;
    st->model.SetText(item, callback ? std::u16string() : std::u16string(text::View(in->pszText)), callback);
  }
  if (in->mask & TVIF_IMAGE) item->image = in->iImage;
  if (in->mask & TVIF_SELECTEDIMAGE) item->selectedImage = in->iSelectedImage;
  if (in->mask & TVIF_CHILDREN) item->children = in->cChildren;
  if (in->mask & TVIF_PARAM) item->param = in->lParam;
  // Bits outside the mask keep their value: a state of 0x2020 set with mask 0xF000 and value
  // 0x1000 becomes 0x1020, so the item stays expanded while its state image changes.
  if (in->mask & TVIF_STATE) st->model.SetState(item, (item->state & ~in->stateMask) | (in->state & in->stateMask));
  if (in->mask & TVIF_INTEGRAL) item->integral = std::max(1, in->iIntegral);
  if (in->mask & TVIF_EXPANDEDIMAGE) item->expandedImage = in->iExpandedImage;
  // The new state may have closed a branch that held the top row.
  KeepFirstVisibleValid(*st);
  Refresh(*st);
  return TRUE;
}

HTREEITEM NextItem(TreeState& st, UINT relation, HTREEITEM handle) {
  auto handleOf = [](TreeItem* item) { return item ? item->handle : nullptr; };
  // These relations need no item, or accept the root as TVGN_CHILD does; those of the second
  // switch need a real item and give null without one.
  switch (relation) {
    case TVGN_ROOT: return handleOf(st.model.Root()->first);
    case TVGN_CARET: return st.caret;
    case TVGN_DROPHILITE: return st.dropHilite;
    case TVGN_FIRSTVISIBLE: return st.firstVisible;
    case TVGN_LASTVISIBLE: return handleOf(st.model.LastVisible());
    case TVGN_CHILD: {
      TreeItem* item = st.model.Find(handle, true);
      return item ? handleOf(item->first) : nullptr;
    }
    default: break;
  }
  TreeItem* item = st.model.Find(handle);
  if (!item) return nullptr;
  switch (relation) {
    case TVGN_NEXT: return handleOf(item->next);
    case TVGN_PREVIOUS: return handleOf(item->prev);
    // The root is internal, so a top-level item reports no parent.
    case TVGN_PARENT: return item->parent == st.model.Root() ? nullptr : item->parent->handle;
    case TVGN_NEXTVISIBLE: return st.model.IsVisible(item) ? handleOf(st.model.NextVisible(item)) : nullptr;
    case TVGN_PREVIOUSVISIBLE: return st.model.IsVisible(item) ? handleOf(st.model.PrevVisible(item)) : nullptr;
    case TVGN_NEXTSELECTED:
      // Searches forward only, starting after the given item and over visible rows.
      for (TreeItem* at = st.model.NextVisible(item); at; at = st.model.NextVisible(at))
        if (at->state & TVIS_SELECTED) return at->handle;
      return nullptr;
    default: return nullptr;
  }
}

// ---- Sorting --------------------------------------------------------------------------------------------

namespace {

std::vector<TreeItem*> ChildrenOf(TreeItem* parent) {
  std::vector<TreeItem*> children;
  for (TreeItem* child = parent->first; child; child = child->next) children.push_back(child);
  return children;
}

}  // namespace

BOOL SortByText(const std::shared_ptr<TreeState>& st, HTREEITEM handle, bool recurse) {
  if (st->sorting) return FALSE;
  TreeItem* parent = st->model.Find(handle, true);
  if (!parent) return FALSE;
  // Callback texts are asked for first; the sort itself then calls nobody.
  std::vector<std::pair<std::u16string, HTREEITEM>> keyed;
  // Handles rather than pointers are kept beside the texts, because asking for a callback text can
  // let the parent change the tree.
  for (TreeItem* child : ChildrenOf(parent)) keyed.emplace_back(DisplayText(*st, child), child->handle);
  if (!(parent = st->model.Find(handle, true))) return FALSE;
  StableMergeSort(keyed, [](const auto& a, const auto& b) { return text::CompareLinguistic(a.first, b.first, true); });
  std::vector<TreeItem*> order;
  for (auto& [key, child] : keyed)
    if (TreeItem* item = st->model.Find(child); item && item->parent == parent) order.push_back(item);
  // If a child was added, removed or moved during the questions, the order no longer covers the
  // present children; the sort then gives up and leaves them as they are.
  if (order.size() != ChildrenOf(parent).size()) return FALSE;  // the tree changed meanwhile
  st->model.Reorder(parent, order);
  st->model.RebuildIndex(parent);
  Refresh(*st);
  // Each level is sorted before its children, and leaves are passed over.
  if (recurse)
    for (TreeItem* child : order)
      if (child->first) SortByText(st, child->handle, true);
  return TRUE;
}

BOOL SortByCallback(const std::shared_ptr<TreeState>& st, const TVSORTCB* sort) {
  if (!sort || !sort->lpfnCompare || st->sorting) return FALSE;
  TreeItem* parent = st->model.Find(sort->hParent, true);
  if (!parent) return FALSE;
  std::vector<TreeItem*> order = ChildrenOf(parent);
  // The parameters sit beside their items, so that a comparison reads no item.
  std::vector<std::pair<LPARAM, TreeItem*>> entries;
  entries.reserve(order.size());
  for (TreeItem* item : order) entries.emplace_back(item->param, item);
  ++st->sorting;  // while the callback runs, nothing may be inserted or deleted
  // Each comparison hands the callback the two items' parameters and the caller's own lParam. The
  // sort is stable, so items that compare equal keep their order.
  StableMergeSort(entries, [sort](const std::pair<LPARAM, TreeItem*>& a, const std::pair<LPARAM, TreeItem*>& b) {
    return sort->lpfnCompare(a.first, b.first, sort->lParam);
  });
  --st->sorting;
  // The list from ChildrenOf is reused: it has one entry per child and is overwritten in sorted
  // order.
  for (size_t at = 0; at < entries.size(); ++at) order[at] = entries[at].second;
  st->model.Reorder(parent, order);
  st->model.DropIndex(parent);
  Refresh(*st);
  return TRUE;
}

}  // namespace platform::commctrl::tree

namespace platform {

// Lists the rows of the tree from top to bottom with their levels, following the links and sending
// no message. The list is emptied first, so a refusal for another thread or a window that is no
// tree leaves it empty.
bool ReadVisibleTreeLines(HWND tree, std::vector<TreeLine>* lines) {
  if (!lines) return false;
  lines->clear();
  // The model is read in place: only on the thread that handles the tree's messages.
  if (GetWindowThreadProcessId(tree, nullptr) != GetCurrentThreadId()) return false;
  const std::shared_ptr<commctrl::TreeState> st = commctrl::TreeOf(tree);
  if (!st) return false;
  // The count of all items is an upper bound, since children of closed items are left out.
  lines->reserve(st->model.Count());
  commctrl::TreeItem* root = st->model.Root();
  int level = 0;
  // Walks without recursion: down into open items, then across to the next sibling, climbing where
  // there is none. An open A with children B and C, followed by D, gives the levels 0, 1, 1, 0.
  for (commctrl::TreeItem* item = root->first; item;) {
    // A text that the parent supplies on demand is not asked for; the line carries an empty text
    // and the callback flag instead.
    lines->push_back({item->handle, level, item->image, item->state,
                      item->textCallback ? std::u16string_view() : std::u16string_view(item->text), item->textCallback});
    if (item->Expanded() && item->first) {
      item = item->first;
      ++level;
      continue;
    }
    // Climbs until an ancestor has a next sibling. Reaching the root means the last row has been
    // listed and ends the walk.
    while (item != root && !item->next) {
      item = item->parent;
      --level;
    }
    item = item == root ? nullptr : item->next;
  }
  return true;
}

}  // namespace platform
