// edit.cpp - single-line and multi-line edit controls.
#include <algorithm>

#include "controls/control_common.h"
#include "user/input_state.h"
#include "user/metrics.h"
#include "win/text.h"

namespace platform::controls {
namespace {

// Runs the Edit class on one UTF-16 string with a selection between anchor and caret. Typing,
// deleting and EM_REPLACESEL meet in ReplaceSelection, which applies case, limit and undo, passes
// the text to user::StoreText and notifies the parent; WM_SETTEXT and undo write the string
// themselves. Line numbers are worked out anew from the CR LF pairs on each request, so no line
// table has to be kept in step. Painting just asks the parent for colours, and positions come from
// fixed character and line sizes.
constexpr UINT kDefaultLimit = 32767;

struct EditState : user::WindowExtension {
  std::u16string text;
  UINT anchor = 0;  // the selection runs from anchor to caret
  UINT caret = 0;
  // Counted in UTF-16 units and enforced in ReplaceSelection. WM_SETTEXT may store a longer text.
  UINT limit = kDefaultLimit;
  bool modified = false;
  char16_t password = 0;
  // One full copy of the text, so there is a single level of undo.
  std::u16string undoText;
  bool canUndo = false;
  bool inDialog = false;  // WM_GETDLGCODE came with a message: keys reach it through a dialog
  // An empty rectangle means that none was set, and EM_GETRECT then answers with the client area.
  RECT format{};
  WORD leftMargin = 0;
  WORD rightMargin = 0;
  FontSlot font;

  UINT Start() const { return std::min(anchor, caret); }
  UINT End() const { return std::max(anchor, caret); }
};

bool IsMultiline(HWND edit) { return (StyleOf(edit) & ES_MULTILINE) != 0; }

// Lines are separated by CR LF.
std::vector<std::pair<UINT, UINT>> Lines(const std::u16string& text) {
  std::vector<std::pair<UINT, UINT>> lines;  // start, length
  UINT start = 0;
  // The loop runs one step past the end to close the last line, so even an empty text has one
  // line. "ab\r\ncd" gives (0, 2) and (4, 2), and "ab\r\n" gives (0, 2) and an empty line at 4.
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')) {
      lines.emplace_back(start, static_cast<UINT>(i) - start);
      start = static_cast<UINT>(i) + 2;
      if (i < text.size()) ++i;
    }
  }
  return lines;
}

UINT LineOf(const std::u16string& text, UINT index) {
  auto lines = Lines(text);
  for (UINT i = 0; i < lines.size(); ++i)
    if (index <= lines[i].first + lines[i].second) return i;
  return static_cast<UINT>(lines.size() - 1);
}

std::u16string Cased(HWND edit, std::u16string_view s) {
  DWORD style = StyleOf(edit);
  if (style & ES_UPPERCASE) return text::ToUpper(s);
  if (style & ES_LOWERCASE) return text::ToLower(s);
  return std::u16string(s);
}

// Both ends are clamped to the text, so callers may pass a position beyond it. The anchor may lie
// after the caret; Start and End put them in order.
void Select(EditState* st, UINT anchor, UINT caret) {
  UINT length = static_cast<UINT>(st->text.size());
  st->anchor = std::min(anchor, length);
  st->caret = std::min(caret, length);
}

void Changed(HWND edit) {
  InvalidateRect(edit, nullptr, TRUE);
  Notify(edit, EN_UPDATE);
  // The EN_UPDATE handler may have destroyed the edit.
  if (IsWindow(edit)) Notify(edit, EN_CHANGE);
}

// Puts text in place of the selection. Typing respects the limit; a cut-off insertion tells the parent.
void ReplaceSelection(HWND edit, std::u16string_view insert, bool undoable) {
  auto* st = ControlData<EditState>(edit);
  std::u16string piece = Cased(edit, insert);
  UINT start = st->Start(), end = st->End();
  // Length of the text that survives the replacement; the selected part makes room for the new
  // one.
  size_t kept = st->text.size() - (end - start);
  bool cut = false;
  if (kept + piece.size() > st->limit) {
    // With a limit of 10, a text of 8 and 2 units selected, 6 are kept and a piece of 6 is cut to
    // 4. If the text already exceeds the limit, the subtraction would wrap around, so the piece
    // becomes empty.
    piece.resize(st->limit > kept ? st->limit - kept : 0);
    cut = true;
  }
  // Nothing fits and nothing is selected, so the text, the undo copy and the modified flag stay as
  // they are.
  if (cut && piece.empty() && start == end) {
    Notify(edit, EN_MAXTEXT);
    return;
  }
  if (undoable) {
    st->undoText = st->text;
    st->canUndo = true;
  }
  st->text.replace(start, end - start, piece);
  Select(st, start + static_cast<UINT>(piece.size()), start + static_cast<UINT>(piece.size()));
  st->modified = true;
  user::StoreText(edit, st->text);
  Changed(edit);
  if (cut && IsWindow(edit)) Notify(edit, EN_MAXTEXT);
}

// Without a selection, it first selects the neighbouring character and then removes it like any
// selection, so undo and notifications work the same way. At the start or end of the text it does
// nothing.
void DeleteAround(HWND edit, bool forward) {
  auto* st = ControlData<EditState>(edit);
  if (st->Start() == st->End()) {
    UINT at = st->caret;
    if (forward) {
      if (at >= st->text.size()) return;
      UINT next = at + ((st->text.compare(at, 2, u"\r\n") == 0) ? 2 : 1);
      Select(st, at, next);
    } else {
      if (at == 0) return;
      // A line break goes as a pair: in "ab\r\ncd" with the caret at 4, Backspace selects 2 to 4
      // and joins the lines.
      UINT previous = at - ((at >= 2 && st->text.compare(at - 2, 2, u"\r\n") == 0) ? 2 : 1);
      Select(st, previous, at);
    }
  }
  ReplaceSelection(edit, u"", true);
}

void TypeCharacter(HWND edit, char16_t c) {
  auto* st = ControlData<EditState>(edit);
  DWORD style = StyleOf(edit);
  bool control = user::IsKeyDown(VK_CONTROL);
  // Ctrl+A arrives as character 1. It is handled before the read-only test because selecting does
  // not change the text.
  if (c == 1 && control) {  // Ctrl+A
    Select(st, 0, static_cast<UINT>(st->text.size()));
    return;
  }
  if (style & ES_READONLY) {
    MessageBeep(0);
    return;
  }
  switch (c) {
    case 8:
      DeleteAround(edit, false);
      return;
    case u'\r':
      // In a dialog, Enter belongs to the default button unless the edit wants it.
      if ((style & ES_MULTILINE) && (!st->inDialog || (style & ES_WANTRETURN))) ReplaceSelection(edit, u"\r\n", true);
      return;
    case u'\t':
      if ((style & ES_MULTILINE) && !st->inDialog) ReplaceSelection(edit, u"\t", true);
      return;
    default:
      break;
  }
  // Drops the remaining control characters, such as the 3 that Ctrl+C produces, so they do not end
  // up in the text.
  if (c < 0x20) return;
  // The digit rule covers typed characters; text from EM_REPLACESEL does not pass through here.
  if ((style & ES_NUMBER) && (c < u'0' || c > u'9')) {
    MessageBeep(0);
    return;
  }
  std::u16string one(1, c);
  ReplaceSelection(edit, one, true);
}

void MoveCaret(HWND edit, UINT to) {
  auto* st = ControlData<EditState>(edit);
  bool extend = user::IsKeyDown(VK_SHIFT);
  // With Shift the anchor stays and the selection grows or shrinks; without it both ends move and
  // the selection collapses.
  Select(st, extend ? st->anchor : to, to);
  InvalidateRect(edit, nullptr, FALSE);
}

void KeyDown(HWND edit, WPARAM key) {
  auto* st = ControlData<EditState>(edit);
  bool multiline = IsMultiline(edit);
  HWND parent = OwnerOf(edit);
  switch (key) {
    case VK_DELETE:
      if (!(StyleOf(edit) & ES_READONLY)) DeleteAround(edit, true);
      return;
    case VK_LEFT:
      // The positions are unsigned, so stepping left from 0 has to be caught here. Stepping right
      // past the end is left to the clamp in Select.
      MoveCaret(edit, st->caret ? st->caret - 1 : 0);
      return;
    case VK_RIGHT:
      MoveCaret(edit, st->caret + 1);
      return;
    case VK_HOME: {
      auto line = Lines(st->text)[LineOf(st->text, st->caret)];
      MoveCaret(edit, multiline ? line.first : 0);
      return;
    }
    case VK_END: {
      auto line = Lines(st->text)[LineOf(st->text, st->caret)];
      MoveCaret(edit, multiline ? line.first + line.second : static_cast<UINT>(st->text.size()));
      return;
    }
    case VK_RETURN:
      // A multi-line edit in a dialog that does not want Enter passes it to the default button.
      if (multiline && st->inDialog && !(StyleOf(edit) & ES_WANTRETURN) && parent) {
        DWORD answer = static_cast<DWORD>(SendMessageW(parent, DM_GETDEFID, 0, 0));
        // The answer carries a marker in its high word and the button's id in the low word;
        // without the marker there is no default button.
        if (HIWORD(answer) == DC_HASDEFID)
          if (HWND button = GetDlgItem(parent, LOWORD(answer))) {
            SendMessageW(parent, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(button), TRUE);
            // The key is posted, so the button gets it after this message is done and the focus
            // has moved.
            PostMessageW(button, WM_KEYDOWN, VK_RETURN, 0);
          }
      }
      return;
    case VK_ESCAPE:
      // A multi-line edit claims all keys through DLGC_WANTALLKEYS, so it has to pass on Escape,
      // and Tab below, on the dialog's behalf.
      if (multiline && st->inDialog && parent) PostMessageW(parent, WM_CLOSE, 0, 0);
      return;
    case VK_TAB:
      if (multiline && st->inDialog && parent)
        SendMessageW(parent, WM_NEXTDLGCTL, (GetKeyState(VK_SHIFT) & 0x8000) ? 1 : 0, 0);
      return;
    default:
      return;
  }
}

LRESULT GetLine(EditState* st, WPARAM line, LPARAM buffer) {
  auto lines = Lines(st->text);
  auto* out = reinterpret_cast<WCHAR*>(buffer);
  if (!out || line >= lines.size()) return 0;
  // The caller puts the buffer's capacity into its first WORD, which must be read before the copy
  // overwrites it.
  WORD room = *reinterpret_cast<WORD*>(out);
  UINT count = std::min<UINT>(room, lines[line].second);
  std::copy_n(st->text.data() + lines[line].first, count, out);
  // The terminator is written just when there is room: a capacity of 4 takes "abcd" without a
  // zero, so callers must rely on the returned count.
  if (count < room) out[count] = 0;
  return count;
}

LRESULT SetText(HWND edit, LPCWSTR value) {
  auto* st = ControlData<EditState>(edit);
  st->text = Cased(edit, text::View(value));
  Select(st, 0, 0);
  // A text set by the program starts fresh: it is unmodified, cannot be undone and has the caret
  // at 0.
  st->modified = false;
  st->canUndo = false;
  user::StoreText(edit, st->text);
  InvalidateRect(edit, nullptr, TRUE);
  // Setting the text of a multi-line edit does not report a change.
  if (!IsMultiline(edit)) {
    Notify(edit, EN_UPDATE);
    if (IsWindow(edit)) Notify(edit, EN_CHANGE);
  }
  return TRUE;
}

LRESULT DialogCode(HWND edit, EditState* st, LPARAM lParam) {
  LRESULT code = DLGC_HASSETSEL | DLGC_WANTCHARS | DLGC_WANTARROWS;
  if (IsMultiline(edit)) code |= DLGC_WANTALLKEYS;
  // A message in lParam shows that a dialog is routing keys. The flag then stays set for the life
  // of the edit and changes how Enter, Tab and Escape behave.
  if (lParam) st->inDialog = true;
  return code;
}

LRESULT CALLBACK EditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* st = ControlData<EditState>(edit);
  if (!st) return DefWindowProcW(edit, message, wParam, lParam);
  LRESULT result;
  if (st->font.Handle(edit, message, wParam, lParam, &result)) return result;
  switch (message) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      if (cs->style & ES_PASSWORD) st->password = u'*';
      st->text = Cased(edit, text::View(cs->lpszName));
      DefWindowProcW(edit, message, wParam, lParam);
      // Stored after default processing so that the upper- or lower-cased text replaces the title
      // as it was passed in.
      user::StoreText(edit, st->text);
      return TRUE;
    }
    case WM_GETDLGCODE:
      return DialogCode(edit, st, lParam);
    case WM_SETTEXT:
      return SetText(edit, reinterpret_cast<LPCWSTR>(lParam));
    case WM_GETTEXT: {
      auto* out = reinterpret_cast<WCHAR*>(lParam);
      if (!wParam || !out) return 0;
      size_t count = std::min<size_t>(st->text.size(), wParam - 1);
      std::copy_n(st->text.data(), count, out);
      out[count] = 0;
      return static_cast<LRESULT>(count);
    }
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(st->text.size());
    case WM_CHAR:
      TypeCharacter(edit, static_cast<char16_t>(wParam));
      return 0;
    case WM_KEYDOWN:
      KeyDown(edit, wParam);
      return 0;
    case WM_LBUTTONDOWN:
      SetFocus(edit);
      return 0;
    case WM_SETFOCUS:
      InvalidateRect(edit, nullptr, FALSE);
      Notify(edit, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      InvalidateRect(edit, nullptr, FALSE);
      Notify(edit, EN_KILLFOCUS);
      return 0;
    case WM_ENABLE:
      InvalidateRect(edit, nullptr, TRUE);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      bool grey = (StyleOf(edit) & ES_READONLY) || !IsWindowEnabled(edit);
      Paint(edit, grey ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
      return 0;
    }
    case WM_CLEAR:
      if (!(StyleOf(edit) & ES_READONLY) && st->Start() != st->End()) ReplaceSelection(edit, u"", true);
      return 0;
    case WM_UNDO:
    case EM_UNDO: {
      if (!st->canUndo) return FALSE;
      std::u16string previous = st->undoText;
      // Undo swaps the text with its copy and leaves canUndo set, so a second undo brings the
      // change back.
      st->undoText = st->text;
      st->text = previous;
      Select(st, static_cast<UINT>(st->text.size()), static_cast<UINT>(st->text.size()));
      user::StoreText(edit, st->text);
      Changed(edit);
      return TRUE;
    }
    case EM_CANUNDO:
      return st->canUndo;
    case EM_EMPTYUNDOBUFFER:
      st->canUndo = false;
      st->undoText.clear();
      return 0;
    case EM_GETSEL:
      if (wParam) *reinterpret_cast<DWORD*>(wParam) = st->Start();
      if (lParam) *reinterpret_cast<DWORD*>(lParam) = st->End();
      // Each half of the result holds 16 bits, so positions above 65535 are capped there; the
      // pointers above receive the full values.
      return MAKELRESULT(std::min<UINT>(st->Start(), 0xFFFF), std::min<UINT>(st->End(), 0xFFFF));
    case EM_SETSEL: {
      auto start = static_cast<int>(wParam), end = static_cast<int>(lParam);
      UINT length = static_cast<UINT>(st->text.size());
      if (start == -1) {
        Select(st, st->caret, st->caret);  // -1 removes the selection
      } else {
        // A negative end means the end of the text, so 0 and -1 select everything. Select clamps
        // positions beyond it.
        UINT s = static_cast<UINT>(start), e = end < 0 ? length : static_cast<UINT>(end);
        Select(st, s, e);
      }
      InvalidateRect(edit, nullptr, FALSE);
      return 0;
    }
    case EM_REPLACESEL:
      ReplaceSelection(edit, text::View(reinterpret_cast<LPCWSTR>(lParam)), wParam != 0);
      return 0;
    case EM_GETMODIFY:
      return st->modified;
    case EM_SETMODIFY:
      st->modified = wParam != 0;
      return 0;
    case EM_LIMITTEXT:
      // A limit of 0 asks for the largest one, which differs between multi-line and single-line
      // edits.
      st->limit = wParam ? static_cast<UINT>(wParam) : (IsMultiline(edit) ? 0xFFFFFFFFu : 0x7FFFFFFEu);
      return 0;
    case EM_GETLIMITTEXT:
      return st->limit;
    case EM_SETREADONLY:
      user::ChangeStyle(edit, wParam ? ES_READONLY : 0, wParam ? 0 : ES_READONLY);
      InvalidateRect(edit, nullptr, TRUE);
      return TRUE;
    case EM_SETPASSWORDCHAR:
      if (IsMultiline(edit)) return FALSE;
      st->password = static_cast<char16_t>(wParam);
      user::ChangeStyle(edit, wParam ? ES_PASSWORD : 0, wParam ? 0 : ES_PASSWORD);
      InvalidateRect(edit, nullptr, TRUE);
      return TRUE;
    case EM_GETPASSWORDCHAR:
      return st->password;
    case EM_GETLINECOUNT:
      return IsMultiline(edit) ? static_cast<LRESULT>(Lines(st->text).size()) : 1;
    case EM_LINEINDEX: {
      auto lines = Lines(st->text);
      // A negative number asks for the line of the caret; a line beyond the last gives -1.
      UINT line = static_cast<int>(wParam) < 0 ? LineOf(st->text, st->caret) : static_cast<UINT>(wParam);
      return line < lines.size() ? static_cast<LRESULT>(lines[line].first) : -1;
    }
    case EM_LINELENGTH: {
      if (static_cast<int>(wParam) < 0) return static_cast<LRESULT>(st->text.size() - (st->End() - st->Start()));
      auto lines = Lines(st->text);
      // Here wParam is a character index, not a line number; the answer is the length of the line
      // that contains it.
      return lines[LineOf(st->text, static_cast<UINT>(wParam))].second;
    }
    case EM_LINEFROMCHAR:
      return LineOf(st->text, static_cast<int>(wParam) < 0 ? st->Start() : static_cast<UINT>(wParam));
    case EM_GETLINE:
      return GetLine(st, wParam, lParam);
    case EM_GETFIRSTVISIBLELINE:
    case EM_GETTHUMB:
      return 0;
    // The edit keeps no scroll position, so these requests are accepted without effect and the
    // first visible line stays 0.
    case EM_SCROLLCARET:
    case EM_SETTABSTOPS:
    case EM_LINESCROLL:
      return TRUE;
    case EM_SCROLL:
      return MAKELRESULT(0, TRUE);
    case EM_SETRECT:
    case EM_SETRECTNP:
      if (lParam) st->format = *reinterpret_cast<const RECT*>(lParam);
      return 0;
    case EM_GETRECT:
      if (lParam) {
        RECT client;
        GetClientRect(edit, &client);
        *reinterpret_cast<RECT*>(lParam) = IsRectEmpty(&st->format) ? client : st->format;
      }
      return 0;
    case EM_SETMARGINS:
      // EC_USEFONTINFO is answered with a margin of 2 pixels, whatever the font. The flags in
      // wParam let one side change while the other stays.
      if (wParam & EC_LEFTMARGIN) st->leftMargin = LOWORD(lParam) == EC_USEFONTINFO ? 2 : LOWORD(lParam);
      if (wParam & EC_RIGHTMARGIN) st->rightMargin = HIWORD(lParam) == EC_USEFONTINFO ? 2 : HIWORD(lParam);
      return 0;
    case EM_GETMARGINS:
      return MAKELRESULT(st->leftMargin, st->rightMargin);
    case EM_POSFROMCHAR: {
      UINT index = std::min<UINT>(static_cast<UINT>(wParam), static_cast<UINT>(st->text.size()));
      UINT line = LineOf(st->text, index);
      UINT column = index - Lines(st->text)[line].first;
      return MAKELRESULT(st->leftMargin + column * user::kCharWidth, line * user::kItemHeight);
    }
    case EM_CHARFROMPOS: {
      auto lines = Lines(st->text);
      // The reverse of EM_POSFROMCHAR: negative coordinates count as 0, and points below the text
      // or right of a line snap to the last line or the line's end. The character index comes back
      // in the low word and the line in the high word.
      UINT line = std::min<UINT>(static_cast<UINT>(std::max(0, GET_Y_LPARAM(lParam))) / user::kItemHeight,
                                 static_cast<UINT>(lines.size() - 1));
      UINT column = std::min<UINT>(static_cast<UINT>(std::max(0, GET_X_LPARAM(lParam) - st->leftMargin)) /
                                       user::kCharWidth,
                                   lines[line].second);
      return MAKELRESULT(lines[line].first + column, line);
    }
    default:
      return DefWindowProcW(edit, message, wParam, lParam);
  }
}

const user::SystemClassRegistrar kEditClass({u"Edit", EditProc, CS_DBLCLKS, 0, IDC_IBEAM, 0});

}  // namespace
}  // namespace platform::controls
