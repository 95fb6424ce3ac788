// tree_view_changes.h - what a tree view tells its parent after an item's state changed by the user's hand
// (a click on its state image, or Space): TVN_ITEMCHANGEDW with the old and the new state.
#pragma once

#include "win/tree_view.h"

#define TVN_ITEMCHANGINGW (TVN_FIRST - 17)
#define TVN_ITEMCHANGEDW (TVN_FIRST - 19)
#define TVN_ITEMCHANGING TVN_ITEMCHANGINGW
#define TVN_ITEMCHANGED TVN_ITEMCHANGEDW

typedef struct tagNMTVITEMCHANGE {
  NMHDR hdr;
  UINT uChanged;
  HTREEITEM hItem;
  UINT uStateNew;
  UINT uStateOld;
  LPARAM lParam;
} NMTVITEMCHANGE;
