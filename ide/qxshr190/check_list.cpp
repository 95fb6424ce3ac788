// check_list.cpp - the IDE's check list: a list box superclass that keeps one check mark per line.
#include "qxshr190/check_list.h"

#include <string>
#include <vector>

namespace {

constexpr char16_t kCheckMarksProperty[] = u"QXCheckList.Marks";

WNDPROC g_checkListBaseProc = nullptr;

// The marks follow the rows, so a sorted list keeps each mark with its line.
std::vector<bool>* CheckMarksOf(HWND list) { return static_cast<std::vector<bool>*>(GetPropW(list, kCheckMarksProperty)); }

// Only a line in view is repainted; its place is worked out here, since asking the list for it walks every
// line above it and filling a long list would grow with the square of its length.
void InvalidateCheckLine(HWND list, int line) {
  auto top = static_cast<int>(SendMessageW(list, LB_GETTOPINDEX, 0, 0));
  auto height = static_cast<LONG>(SendMessageW(list, LB_GETITEMHEIGHT, line, 0));
  RECT client;
  if (line < top || height <= 0 || !GetClientRect(list, &client)) return;
  LONG y = static_cast<LONG>(line - top) * height;
  if (y >= client.bottom) return;
  RECT row{0, y, client.right, y + height};
  InvalidateRect(list, &row, TRUE);
}

// A click or Space: the parent draws the line as selected and passes the drawing back, which toggles it.
void RequestCheckToggle(HWND list, int line) {
  auto* marks = CheckMarksOf(list);
  if (!marks || line < 0 || line >= static_cast<int>(marks->size())) return;
  DRAWITEMSTRUCT draw{};
  draw.CtlType = ODT_LISTBOX;
  draw.CtlID = static_cast<UINT>(GetDlgCtrlID(list));
  draw.itemID = static_cast<UINT>(line);
  draw.itemAction = ODA_SELECT;
  draw.itemState = ODS_SELECTED | (GetFocus() == list ? ODS_FOCUS : 0);
  draw.hwndItem = list;
  SendMessageW(list, LB_GETITEMRECT, line, reinterpret_cast<LPARAM>(&draw.rcItem));
  draw.itemData = static_cast<ULONG_PTR>(SendMessageW(list, LB_GETITEMDATA, line, 0));
  draw.hDC = GetDC(list);
  SendMessageW(GetParent(list), WM_DRAWITEM, draw.CtlID, reinterpret_cast<LPARAM>(&draw));
  if (IsWindow(list)) ReleaseDC(list, draw.hDC);
}

// Draws a line as a box, marked when checked, and the line's text beside it.
void DrawCheckLine(HWND list, const DRAWITEMSTRUCT* draw, bool checked) {
  if (!draw->hDC) return;
  RECT box = draw->rcItem;
  int side = box.bottom - box.top;
  box.right = box.left + side;
  InflateRect(&box, -2, -2);
  Rectangle(draw->hDC, box.left, box.top, box.right, box.bottom);
  if (checked) {
    MoveToEx(draw->hDC, box.left + 2, (box.top + box.bottom) / 2, nullptr);
    LineTo(draw->hDC, (box.left + box.right) / 2, box.bottom - 3);
    LineTo(draw->hDC, box.right - 2, box.top + 2);
  }
  auto length = SendMessageW(list, LB_GETTEXTLEN, draw->itemID, 0);
  if (length <= 0) return;
  std::u16string text(static_cast<size_t>(length), u'\0');
  SendMessageW(list, LB_GETTEXT, draw->itemID, reinterpret_cast<LPARAM>(text.data()));
  RECT label = draw->rcItem;
  label.left = box.right + 2;
  DrawTextW(draw->hDC, text.c_str(), static_cast<int>(text.size()), &label, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

LRESULT OnCheckListDrawItem(HWND list, DRAWITEMSTRUCT* draw) {
  auto* marks = CheckMarksOf(list);
  if (!draw || !marks || draw->itemID >= marks->size()) return FALSE;
  if ((draw->itemAction & ODA_SELECT) && (draw->itemState & ODS_SELECTED))
    (*marks)[draw->itemID] = !(*marks)[draw->itemID];
  DrawCheckLine(list, draw, (*marks)[draw->itemID]);
  return TRUE;
}

LRESULT CALLBACK CheckListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE:
      SetPropW(list, kCheckMarksProperty, new std::vector<bool>());
      break;
    case WM_NCDESTROY: {
      LRESULT result = CallWindowProcW(g_checkListBaseProc, list, message, wParam, lParam);
      delete static_cast<std::vector<bool>*>(RemovePropW(list, kCheckMarksProperty));
      return result;
    }
    case LB_ADDSTRING:
    case LB_INSERTSTRING: {
      LRESULT line = CallWindowProcW(g_checkListBaseProc, list, message, wParam, lParam);
      auto* marks = CheckMarksOf(list);
      if (marks && line >= 0 && line <= static_cast<LRESULT>(marks->size()))
        marks->insert(marks->begin() + line, false);
      return line;
    }
    case LB_DELETESTRING: {
      LRESULT left = CallWindowProcW(g_checkListBaseProc, list, message, wParam, lParam);
      auto* marks = CheckMarksOf(list);
      if (marks && left != LB_ERR && wParam < marks->size()) marks->erase(marks->begin() + static_cast<long>(wParam));
      return left;
    }
    case LB_RESETCONTENT:
      if (auto* marks = CheckMarksOf(list)) marks->clear();
      break;
    case CLM_SETCHECK: {
      auto* marks = CheckMarksOf(list);
      if (!marks || wParam >= marks->size()) return LB_ERR;
      (*marks)[wParam] = lParam != 0;
      InvalidateCheckLine(list, static_cast<int>(wParam));
      return 0;
    }
    case CLM_GETCHECK: {
      auto* marks = CheckMarksOf(list);
      return marks && wParam < marks->size() && (*marks)[wParam] ? 1 : 0;
    }
    case WM_DRAWITEM:
      return OnCheckListDrawItem(list, reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
    case WM_LBUTTONDOWN: {
      CallWindowProcW(g_checkListBaseProc, list, message, wParam, lParam);
      if (!IsWindow(list)) return 0;
      LRESULT hit = SendMessageW(list, LB_ITEMFROMPOINT, 0, lParam);
      if (HIWORD(hit) == 0) RequestCheckToggle(list, LOWORD(hit));
      return 0;
    }
    case WM_KEYDOWN:
      if (wParam == VK_SPACE) {
        RequestCheckToggle(list, static_cast<int>(SendMessageW(list, LB_GETCARETINDEX, 0, 0)));
        return 0;
      }
      break;
    default:
      break;
  }
  return CallWindowProcW(g_checkListBaseProc, list, message, wParam, lParam);
}

bool RegisterCheckList() {
  WNDCLASSEXW listBox{};
  listBox.cbSize = sizeof(listBox);
  if (!GetClassInfoExW(nullptr, u"ListBox", &listBox)) return false;
  g_checkListBaseProc = listBox.lpfnWndProc;
  listBox.lpfnWndProc = CheckListProc;
  listBox.lpszClassName = kShrCheckListClass;
  listBox.hInstance = platform::ModuleOf(reinterpret_cast<const void*>(&RegisterCheckList));
  listBox.style |= CS_GLOBALCLASS;
  return RegisterClassExW(&listBox) != 0;
}

// Registered as the library loads, so any dialog template may name the class.
const bool kCheckListRegistered = RegisterCheckList();

}  // namespace
