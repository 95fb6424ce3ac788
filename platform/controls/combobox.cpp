// combobox.cpp - simple, drop-down and drop-down list combo boxes, owner-drawn or with strings.
#include <algorithm>

#include "controls/control_common.h"
#include "controls/list_model.h"
#include "controls/user_actions.h"
#include "user/metrics.h"
#include "win/text.h"

namespace platform::controls {
namespace {

// Runs the ComboBox class: a list model, a current row, a dropped flag and, for the kinds that
// allow typing, a child edit over the selection field. Keyboard, mouse and CB_ messages end in a
// few helpers: SetCurrent moves the selection, DropDown and RollUp open and close the list,
// GainFocus and LoseFocus treat combo and edit as one control. Selections made by CB_ messages are
// silent, while those made by the user are followed by CBN_SELCHANGE. The parent's handlers run in
// the middle of these helpers and may destroy the combo, so the state is fetched again after most
// notifications.
struct ComboState : user::WindowExtension {
  ListModel model;
  // Index of the selected row, or -1 when nothing is selected.
  int current = -1;
  int top = 0;
  bool dropped = false;
  bool focused = false;
  bool settingEdit = false;  // the combo itself is setting its edit's text
  HWND edit = nullptr;
  // Height of a list row. A row of a CBS_OWNERDRAWVARIABLE combo may carry its own height, and
  // this one then serves as its default.
  UINT itemHeight = user::kItemHeight;
  // Height of the selection field, which the height messages address as item -1.
  UINT fieldHeight = user::kItemHeight + 2;
  int horizontalExtent = 0;
  int droppedWidth = 0;
  bool extendedUi = false;
  // WM_SETREDRAW turns this off so that Refresh does not invalidate while a program fills the
  // list; turning it on repaints once.
  bool redraw = true;
  LCID locale = LOCALE_USER_DEFAULT;
  FontSlot font;
};

// The two low style bits hold the kind as a number, not as flags: simple is 1, drop-down 2 and
// drop-down list 3. Testing a single bit would therefore mix them up.
UINT KindOf(HWND combo) { return StyleOf(combo) & 3; }
bool HasEdit(HWND combo) { return KindOf(combo) != CBS_DROPDOWNLIST; }
bool Drops(HWND combo) { return KindOf(combo) != CBS_SIMPLE; }

ListOwner ComboOwnerFor(HWND combo) {
  return {OwnerOf(combo), combo, ODT_COMBOBOX, static_cast<UINT>(GetDlgCtrlID(combo))};
}

void Refresh(HWND combo, ComboState* st) {
  if (st->redraw) InvalidateRect(combo, nullptr, TRUE);
}

void SetEditText(HWND combo, ComboState* st, const std::u16string& value) {
  if (!st->edit) return;
  // The edit answers SetWindowTextW at once with EN_UPDATE and EN_CHANGE. The flag makes
  // EditCommand swallow them, so the parent does not take a list selection for typing.
  st->settingEdit = true;
  SetWindowTextW(st->edit, value.c_str());
  if (auto* again = ControlData<ComboState>(combo)) again->settingEdit = false;
}

// Makes a row current; the edit shows its text.
void SetCurrent(HWND combo, ComboState* st, int index) {
  st->current = st->model.Valid(index) ? index : -1;
  // Scrolls up just enough to show the row: with top at 5, selecting row 3 sets top to 3, while
  // selecting row 9 leaves it at 5.
  if (st->current >= 0 && st->current < st->top) st->top = st->current;
  SetEditText(combo, st, st->model.TextOf(st->current));
  if (auto* again = ControlData<ComboState>(combo)) Refresh(combo, again);
}

// The height goes both ways: the caller's value is offered as the default, and whatever the owner
// leaves in the structure comes back. Item -1 stands for the selection field and has no item data.
void Measure(HWND combo, ComboState* st, int index, UINT* height) {
  MEASUREITEMSTRUCT measure{ODT_COMBOBOX, static_cast<UINT>(GetDlgCtrlID(combo)), static_cast<UINT>(index), 0,
                            *height, st->model.Valid(index) ? st->model.Row(index).data : 0};
  SendMessageW(OwnerOf(combo), WM_MEASUREITEM, measure.CtlID, reinterpret_cast<LPARAM>(&measure));
  *height = measure.itemHeight;
}

void DropDown(HWND combo, ComboState* st) {
  if (!Drops(combo) || st->dropped) return;
  // The parent hears of the drop before it happens, so it can still fill the list in its handler.
  Notify(combo, CBN_DROPDOWN);
  if (auto* again = ControlData<ComboState>(combo)) {
    again->dropped = true;
    Refresh(combo, again);
  }
}

// Closing reports in a fixed order: CBN_SELENDOK or CBN_SELENDCANCEL first, then the state
// changes, then CBN_CLOSEUP. If the parent's first handler closes the list itself, the second
// check stops here and CBN_CLOSEUP is not sent twice.
void RollUp(HWND combo, ComboState* st, bool ok) {
  if (!Drops(combo) || !st->dropped) return;
  Notify(combo, ok ? CBN_SELENDOK : CBN_SELENDCANCEL);
  auto* again = ControlData<ComboState>(combo);
  if (!again || !again->dropped) return;
  again->dropped = false;
  Refresh(combo, again);
  Notify(combo, CBN_CLOSEUP);
}

void GainFocus(HWND combo, ComboState* st) {
  // Focus can be reported by the combo itself and by its edit; this test keeps CBN_SETFOCUS to one
  // per visit.
  if (st->focused) return;
  st->focused = true;
  Refresh(combo, st);
  Notify(combo, CBN_SETFOCUS);
}

void LoseFocus(HWND combo, ComboState* st) {
  HWND now = GetFocus();
  // Focus moving between the combo and its own edit stays inside the control and is not reported
  // as a loss.
  if (!st->focused || now == combo || (st->edit && now == st->edit)) return;
  // An open list is cancelled before the loss is reported, so CBN_SELENDCANCEL and CBN_CLOSEUP
  // come ahead of CBN_KILLFOCUS.
  RollUp(combo, st, false);
  st = ControlData<ComboState>(combo);
  if (!st) return;
  st->focused = false;
  Refresh(combo, st);
  Notify(combo, CBN_KILLFOCUS);
}

// A row chosen by the user: selection change, and for drop-down kinds the end of the drop-down.
void UserSelect(HWND combo, ComboState* st, int index) {
  SetCurrent(combo, st, index);
  // The new row is already current here, so a handler that asks for CB_GETCURSEL gets it. The list
  // closes after this notification.
  Notify(combo, CBN_SELCHANGE);
  if (auto* again = ControlData<ComboState>(combo)) RollUp(combo, again, true);
}

// CB_INSERTSTRING names the position itself, while CB_ADDSTRING leaves the place to the model. The
// returned index is where the row ended up.
LRESULT AddRow(HWND combo, ComboState* st, LPARAM value, int at, bool insert) {
  int index = insert ? st->model.Insert(at, value) : st->model.Add(ComboOwnerFor(combo), value);
  st = ControlData<ComboState>(combo);
  if (!st) return CB_ERR;
  // The selection follows its row when a new one goes in at or before it: with row 2 current, an
  // insertion at 1 makes it 3.
  if (st->current >= index) ++st->current;
  if (StyleOf(combo) & CBS_OWNERDRAWVARIABLE) {
    UINT height = st->itemHeight;
    Measure(combo, st, index, &height);
    // The owner may have changed the list while it was measuring, so both the state and the index
    // are checked before the height is stored.
    if ((st = ControlData<ComboState>(combo)) && st->model.Valid(index)) st->model.Row(index).height = height;
  }
  if (st) Refresh(combo, st);
  return index;
}

LRESULT DeleteRow(HWND combo, ComboState* st, int index) {
  if (!st->model.Valid(index)) return CB_ERR;
  // Has to be noted before the removal, because afterwards the index belongs to the following row.
  bool wasCurrent = st->current == index;
  st->model.Remove(ComboOwnerFor(combo), index);
  st = ControlData<ComboState>(combo);
  if (!st) return CB_ERR;
  // Deleting the current row clears the selection and the edit. Deleting one above it shifts the
  // index: with row 4 current, removing row 2 leaves 3.
  if (wasCurrent)
    SetCurrent(combo, st, -1);
  else if (st->current > index)
    --st->current;
  return st->model.Count();
}

// Sends the owner the selection field first and then, while the list is dropped, one WM_DRAWITEM
// per row. Combos that are not owner-drawn stop at the first test.
void PaintField(HWND combo, ComboState* st, HDC dc, const RECT& client) {
  if (!st->model.OwnerDraw()) return;
  HWND owner = OwnerOf(combo);
  UINT id = static_cast<UINT>(GetDlgCtrlID(combo));
  RECT field{0, 0, client.right, static_cast<LONG>(st->fieldHeight)};
  // While the list is open the highlight belongs to the current row there, so the field shows
  // focus just when it is closed.
  UINT focus = st->focused && !st->dropped ? ODS_FOCUS | ODS_SELECTED : 0;
  ULONG_PTR data = st->model.Valid(st->current) ? st->model.Row(st->current).data : 0;
  DrawItem(owner, {ODT_COMBOBOX, id, static_cast<UINT>(st->current), ODA_DRAWENTIRE,
                   ODS_COMBOBOXEDIT | focus | (IsWindowEnabled(combo) ? 0 : ODS_DISABLED), combo, dc, field, data});
  st = ControlData<ComboState>(combo);
  if (!st || !st->dropped) return;
  for (int i = 0; i < st->model.Count(); ++i) {
    // Rows are stacked below the field: with a field of 20 and rows of 16 pixels, row 2 starts at
    // 20 + 2 * 16 = 52.
    LONG y = static_cast<LONG>(st->fieldHeight + static_cast<UINT>(i) * st->itemHeight);
    DrawItem(owner, {ODT_COMBOBOX, id, static_cast<UINT>(i), ODA_DRAWENTIRE, i == st->current ? ODS_SELECTED : 0u,
                     combo, dc, {0, y, client.right, y + static_cast<LONG>(st->itemHeight)}, st->model.Row(i).data});
    if (!(st = ControlData<ComboState>(combo))) return;
  }
}

void Create(HWND combo, ComboState* st, const CREATESTRUCTW* cs) {
  DWORD style = StyleOf(combo);
  bool ownerDraw = (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0;
  // Strings are kept unless the combo is owner-drawn without CBS_HASSTRINGS; in that case the rows
  // hold just the caller's values.
  st->model.Configure((style & CBS_SORT) != 0, !ownerDraw || (style & CBS_HASSTRINGS), ownerDraw);
  if (ownerDraw) {
    // The selection field is measured as item -1, then the list's rows.
    Measure(combo, st, -1, &st->fieldHeight);
    // Fixed rows share the one height measured here. Variable rows are measured one by one in
    // AddRow, when they exist.
    if ((st = ControlData<ComboState>(combo)) && (style & CBS_OWNERDRAWFIXED)) Measure(combo, st, 0, &st->itemHeight);
  }
  if (!st || !HasEdit(combo)) return;
  DWORD editStyle = WS_CHILD | WS_VISIBLE | ES_LEFT | ((style & CBS_AUTOHSCROLL) ? ES_AUTOHSCROLL : 0) |
                    ((style & CBS_UPPERCASE) ? ES_UPPERCASE : 0) | ((style & CBS_LOWERCASE) ? ES_LOWERCASE : 0);
  RECT client;
  GetClientRect(combo, &client);
  // The edit covers the selection field, starts with the combo's own title and reports to the
  // combo as its parent.
  HWND edit = CreateWindowExW(0, u"Edit", cs->lpszName, editStyle, 0, 0, client.right,
                              static_cast<int>(st->fieldHeight), combo,
                              reinterpret_cast<HMENU>(static_cast<intptr_t>(IDC_COMBOEDIT)), cs->hInstance, nullptr);
  // Until the handle is stored, WM_COMMAND ignores the edit, so notifications sent during its
  // creation do not reach the parent.
  if (auto* again = ControlData<ComboState>(combo)) again->edit = edit;
}

// The edit reports to the combo, which speaks for it to the dialog.
void EditCommand(HWND combo, ComboState* st, WORD code) {
  switch (code) {
    case EN_SETFOCUS: GainFocus(combo, st); break;
    case EN_KILLFOCUS: LoseFocus(combo, st); break;
    case EN_CHANGE:
      if (!st->settingEdit) Notify(combo, CBN_EDITCHANGE);
      break;
    case EN_UPDATE:
      if (!st->settingEdit) Notify(combo, CBN_EDITUPDATE);
      break;
    default: break;
  }
}

void KeyDown(HWND combo, ComboState* st, WPARAM key) {
  switch (key) {
    case VK_F4:
      if (st->dropped)
        RollUp(combo, st, true);
      else
        DropDown(combo, st);
      return;
    case VK_UP:
    case VK_DOWN: {
      // Without a selection, either arrow picks row 0; on the last row Down stays put. The inner
      // max keeps the upper bound from dropping below 0 on an empty list, which std::clamp does
      // not allow, and Valid then rejects row 0.
      int next = std::clamp(st->current + (key == VK_DOWN ? 1 : -1), 0, std::max(st->model.Count() - 1, 0));
      if (st->model.Valid(next) && next != st->current) {
        SetCurrent(combo, st, next);
        Notify(combo, CBN_SELCHANGE);
      }
      return;
    }
    case VK_RETURN:
    case VK_ESCAPE:
      RollUp(combo, st, key == VK_RETURN);
      return;
    default:
      return;
  }
}

LRESULT CALLBACK ComboBoxProc(HWND combo, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* st = ControlData<ComboState>(combo);
  if (!st) return DefWindowProcW(combo, message, wParam, lParam);
  // Many CB_ messages pass a row in wParam; the signed cast turns an all-ones value back into -1.
  int index = static_cast<int>(wParam);
  switch (message) {
    case WM_CREATE:
      Create(combo, st, reinterpret_cast<const CREATESTRUCTW*>(lParam));
      return 0;
    case WM_DESTROY:
      st->model.Clear(ComboOwnerFor(combo));
      return 0;
    case WM_SETFONT:
      st->font.font = reinterpret_cast<HFONT>(wParam);
      if (st->edit) SendMessageW(st->edit, WM_SETFONT, wParam, lParam);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(st->font.font);
    case WM_GETDLGCODE: {
      auto* msg = reinterpret_cast<const MSG*>(lParam);
      // While the list is open, Enter and Escape are claimed from the dialog so that they close
      // the list instead of pressing its default or cancel button.
      if (msg && msg->message == WM_KEYDOWN && st->dropped && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE))
        return DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTMESSAGE;
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    }
    case WM_SETFOCUS:
      // With an edit, GainFocus is reached through the edit's EN_SETFOCUS rather than called here.
      if (st->edit)
        SetFocus(st->edit);
      else
        GainFocus(combo, st);
      return 0;
    case WM_KILLFOCUS:
      LoseFocus(combo, st);
      return 0;
    case WM_COMMAND:
      if (st->edit && reinterpret_cast<HWND>(lParam) == st->edit) EditCommand(combo, st, HIWORD(wParam));
      return 0;
    case WM_ENABLE:
      if (st->edit) EnableWindow(st->edit, static_cast<BOOL>(wParam));
      Refresh(combo, st);
      return 0;
    case WM_SETREDRAW:
      st->redraw = wParam != 0;
      if (st->redraw) InvalidateRect(combo, nullptr, TRUE);
      return 0;
    case WM_LBUTTONDOWN:
      // Taking the focus runs handlers of this and other windows, so the state is fetched again
      // before the list is toggled.
      SetFocus(st->edit ? st->edit : combo);
      if ((st = ControlData<ComboState>(combo)) && Drops(combo)) {
        if (st->dropped)
          RollUp(combo, st, true);
        else
          DropDown(combo, st);
      }
      return 0;
    case WM_KEYDOWN:
      KeyDown(combo, st, wParam);
      return 0;
    case WM_CHAR:
      if (!st->edit && st->model.HasStrings()) {
        std::u16string prefix(1, static_cast<char16_t>(wParam));
        // The typed character is searched as a one-letter prefix. CBN_SELCHANGE follows just when
        // a different row is found.
        int found = st->model.Find(st->current, reinterpret_cast<LPARAM>(prefix.c_str()), false);
        if (found >= 0 && found != st->current) {
          SetCurrent(combo, st, found);
          Notify(combo, CBN_SELCHANGE);
        }
      }
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      bool grey = !IsWindowEnabled(combo);
      Paint(combo, grey ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT,
            [&](HDC dc, const RECT& client) { PaintField(combo, st, dc, client); });
      return 0;
    }
    case WM_SETTEXT: {
      if (st->edit) {
        // The text goes both to the edit and to the combo window's own title through default
        // processing.
        SetEditText(combo, st, std::u16string(text::View(reinterpret_cast<LPCWSTR>(lParam))));
        return DefWindowProcW(combo, message, wParam, lParam);
      }
      // Without an edit, the text can be set just by selecting a row that matches it exactly;
      // otherwise the selection stays as it was.
      int found = st->model.Find(-1, lParam, true);
      if (found < 0) return CB_ERR;
      SetCurrent(combo, st, found);
      return TRUE;
    }
    case WM_GETTEXT: {
      if (st->edit) return SendMessageW(st->edit, WM_GETTEXT, wParam, lParam);
      auto* out = reinterpret_cast<WCHAR*>(lParam);
      if (!wParam || !out) return 0;
      std::u16string row = st->model.TextOf(st->current);
      // The size in wParam includes the terminator: a buffer of 4 receives "App" of "Apple" plus a
      // zero, and the answer is 3.
      size_t count = std::min<size_t>(row.size(), wParam - 1);
      std::copy_n(row.data(), count, out);
      out[count] = 0;
      return static_cast<LRESULT>(count);
    }
    case WM_GETTEXTLENGTH:
      if (st->edit) return SendMessageW(st->edit, WM_GETTEXTLENGTH, 0, 0);
      return static_cast<LRESULT>(st->model.TextOf(st->current).size());
    case CB_ADDSTRING:
      return AddRow(combo, st, lParam, -1, false);
    case CB_INSERTSTRING:
      return AddRow(combo, st, lParam, index, true);
    case CB_DELETESTRING:
      return DeleteRow(combo, st, index);
    case CB_RESETCONTENT:
      st->model.Clear(ComboOwnerFor(combo));
      if ((st = ControlData<ComboState>(combo))) {
        st->top = 0;
        SetCurrent(combo, st, -1);
      }
      return CB_OKAY;
    case CB_GETCOUNT:
      return st->model.Count();
    case CB_GETCURSEL:
      return st->current;
    case CB_SETCURSEL:
      // Index -1 is a valid request to clear the selection, yet it also returns CB_ERR, so that
      // answer alone does not mean failure.
      if (index != -1 && !st->model.Valid(index)) return CB_ERR;
      SetCurrent(combo, st, index);
      return index == -1 ? CB_ERR : index;
    case CB_GETLBTEXT:
      return st->model.CopyText(index, lParam);
    case CB_GETLBTEXTLEN:
      return st->model.CopyText(index, 0);
    case CB_GETITEMDATA:
      return st->model.Valid(index) ? static_cast<LRESULT>(st->model.Row(index).data) : CB_ERR;
    case CB_SETITEMDATA:
      if (!st->model.Valid(index)) return CB_ERR;
      st->model.SetData(index, static_cast<ULONG_PTR>(lParam));
      return TRUE;
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
      return st->model.Find(index, lParam, message == CB_FINDSTRINGEXACT);
    case CB_SELECTSTRING: {
      int found = st->model.Find(index, lParam, false);
      if (found < 0) return CB_ERR;
      SetCurrent(combo, st, found);
      return found;
    }
    case CB_GETDROPPEDSTATE:
      return st->dropped;
    case CB_SHOWDROPDOWN:
      if (wParam)
        DropDown(combo, st);
      else
        RollUp(combo, st, false);
      return TRUE;
    case CB_GETDROPPEDCONTROLRECT: {
      if (!lParam) return CB_ERR;
      RECT r;
      GetWindowRect(combo, &r);
      // An empty list still counts as one row: a field of 20 and rows of 16 give a height of 36,
      // and three rows give 68.
      r.bottom = r.top + static_cast<LONG>(st->fieldHeight + static_cast<UINT>(std::max(st->model.Count(), 1)) *
                                                                  st->itemHeight);
      *reinterpret_cast<RECT*>(lParam) = r;
      return TRUE;
    }
    case CB_GETITEMHEIGHT:
      if (index == -1) return st->fieldHeight;
      // A stored height of 0 means that the row has none of its own, and the common height is
      // returned.
      if ((StyleOf(combo) & CBS_OWNERDRAWVARIABLE) && st->model.Valid(index) && st->model.Row(index).height)
        return st->model.Row(index).height;
      return st->itemHeight;
    case CB_SETITEMHEIGHT:
      if (index == -1)
        st->fieldHeight = static_cast<UINT>(lParam);
      else if ((StyleOf(combo) & CBS_OWNERDRAWVARIABLE) && st->model.Valid(index))
        st->model.Row(index).height = static_cast<UINT>(lParam);
      else
        st->itemHeight = static_cast<UINT>(lParam);
      Refresh(combo, st);
      return CB_OKAY;
    case CB_LIMITTEXT:
      if (st->edit) SendMessageW(st->edit, EM_LIMITTEXT, wParam, 0);
      return TRUE;
    case CB_GETEDITSEL:
      return st->edit ? SendMessageW(st->edit, EM_GETSEL, wParam, lParam) : CB_ERR;
    case CB_SETEDITSEL:
      if (!st->edit) return CB_ERR;
      // Both positions are packed into lParam as 16-bit words. The signed casts turn 0xFFFF into
      // -1, which the edit reads as no selection for the start and as the end of the text for the
      // end.
      SendMessageW(st->edit, EM_SETSEL, static_cast<WPARAM>(static_cast<SHORT>(LOWORD(lParam))),
                   static_cast<SHORT>(HIWORD(lParam)));
      return TRUE;
    case CB_SETEXTENDEDUI:
      st->extendedUi = wParam != 0;
      return CB_OKAY;
    case CB_GETEXTENDEDUI:
      return st->extendedUi;
    case CB_GETTOPINDEX:
      return st->top;
    case CB_SETTOPINDEX:
      if (!st->model.Valid(index)) return CB_ERR;
      st->top = index;
      return CB_OKAY;
    case CB_GETHORIZONTALEXTENT:
      return st->horizontalExtent;
    case CB_SETHORIZONTALEXTENT:
      st->horizontalExtent = index;
      return 0;
    case CB_GETDROPPEDWIDTH: {
      RECT r;
      GetWindowRect(combo, &r);
      // The requested width acts as a minimum, so the list is not reported narrower than the combo
      // itself.
      return std::max<LONG>(st->droppedWidth, r.right - r.left);
    }
    case CB_SETDROPPEDWIDTH:
      st->droppedWidth = index;
      return index;
    case CB_INITSTORAGE:
      return st->model.Count() + index;
    case CB_GETLOCALE:
      return st->locale;
    case CB_SETLOCALE: {
      LCID old = st->locale;
      st->locale = static_cast<LCID>(wParam);
      return old;
    }
    case CB_DIR:
      return CB_ERR;
    default:
      return DefWindowProcW(combo, message, wParam, lParam);
  }
}

const user::SystemClassRegistrar kComboBoxClass({u"ComboBox", ComboBoxProc, CS_DBLCLKS | CS_PARENTDC, 0, IDC_ARROW,
                                                 0});

}  // namespace

// Plays a user's choice from start to finish, so the parent sees focus, CBN_DROPDOWN,
// CBN_SELCHANGE, CBN_SELENDOK and CBN_CLOSEUP in that order for a closed drop-down. Returns false
// if the row does not exist or a handler destroys the combo before the selection.
bool ChooseComboRow(HWND combo, int index) {
  auto* st = ControlData<ComboState>(combo);
  if (!st || !st->model.Valid(index)) return false;
  // A person clicks the combo first: it takes the focus and drops its list.
  HWND focus = GetFocus();
  if (focus != combo && (!st->edit || focus != st->edit)) SetFocus(st->edit ? st->edit : combo);
  if (!(st = ControlData<ComboState>(combo))) return false;
  DropDown(combo, st);
  if (!(st = ControlData<ComboState>(combo))) return false;
  UserSelect(combo, st, index);
  return true;
}

}  // namespace platform::controls
