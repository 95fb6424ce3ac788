// render.cpp - a text rendering of a window and everything in it, for snapshots and for the host.
#include <string>

#include "automation.h"
#include "automation/gestures.h"
#include "automation/render_controls.h"
#include "gdi/gdi_table.h"
#include "simd_text.h"
#include "user/dialog_manager.h"
#include "user/menu_model.h"
#include "user/popup_menu.h"
#include "user/window_manager.h"
#include "win/controls.h"
#include "win/text.h"

namespace automation {
namespace {

using platform::user::ClassNameOf;
using platform::user::StyleOf;

// Where the next character at or after `at` that is not written as it stands is; the text's size when there
// is none. A window's text may be a whole document.
size_t NextEscaped(std::u16string_view s, size_t at) {
  return simdtext::FindStop(s, at, {{u'\r', u'\n', u'\t', u'"'}});
}

// Appends s in quotes, its line ends and tabs written out: written once into room for the longest it can
// be, runs of plain characters copied whole.
void AppendQuoted(std::u16string& out, std::u16string_view s) {
  const size_t start = out.size();
  // Each character becomes two at worst, and the quotes add two: an "a" with a line feed gets room
  // for 6 and uses 5.
  out.resize(start + 2 * s.size() + 2);
  char16_t* to = out.data() + start;
  *to++ = u'"';
  size_t run = 0;
  // Each turn copies the plain run before the stop, then writes the stop itself. The end of the
  // text counts as a stop, so the last run is copied before the loop breaks; an empty text leaves
  // just the quotes.
  for (size_t at = NextEscaped(s, 0);; at = NextEscaped(s, at + 1)) {
    std::char_traits<char16_t>::copy(to, s.data() + run, at - run);
    to += at - run;
    if (at == s.size()) break;
    const char16_t c = s[at];
    // A carriage return is a stop only to be dropped: CR LF comes out as a single \n.
    if (c != u'\r') {
      *to++ = u'\\';
      *to++ = c == u'\n' ? u'n' : c == u'\t' ? u't' : u'"';
    }
    run = at + 1;
  }
  *to++ = u'"';
  out.resize(static_cast<size_t>(to - out.data()));
}

std::u16string Quoted(std::u16string_view s) {
  std::u16string out;
  AppendQuoted(out, s);
  return out;
}

// Names an image by the resource it came from, "#12" for a numeric one, so that the rendering does
// not depend on handle values, which change from run to run.
std::u16string ImageName(HANDLE image) {
  platform::ImageInfo info;
  if (!image || !platform::DescribeImage(image, &info)) return u"none";
  if (info.name.IsId()) return text::Format(u"#%u", static_cast<unsigned>(info.name.Id()));
  return info.name.Name();
}

void Flag(std::u16string& flags, const char16_t* flag) {
  if (!flags.empty()) flags += u" ";
  flags += flag;
}

std::u16string ButtonFlags(HWND w) {
  std::u16string flags;
  DWORD style = StyleOf(w);
  // The button type is one number in the low bits, not a set of flags, so it is masked and
  // compared whole. A plain push button gets no flag.
  switch (style & BS_TYPEMASK) {
    case BS_DEFPUSHBUTTON: Flag(flags, u"default"); break;
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX: Flag(flags, u"checkbox"); break;
    case BS_3STATE:
    case BS_AUTO3STATE: Flag(flags, u"3state"); break;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: Flag(flags, u"radio"); break;
    case BS_GROUPBOX: Flag(flags, u"group"); break;
    case BS_OWNERDRAW: Flag(flags, u"ownerdraw"); break;
    default: break;
  }
  LRESULT check = SendMessageW(w, BM_GETCHECK, 0, 0);
  if (check == BST_CHECKED) Flag(flags, u"checked");
  if (check == BST_INDETERMINATE) Flag(flags, u"indeterminate");
  return flags;
}

// The text is both input and output: for a password edit it is replaced by as many mask
// characters, so the rendering gives away the length but not the content. Without a mask character
// of its own the edit is shown with asterisks.
std::u16string EditFlags(HWND w, std::u16string* text) {
  std::u16string flags;
  DWORD style = StyleOf(w);
  if (style & ES_MULTILINE) Flag(flags, u"multiline");
  if (style & ES_READONLY) Flag(flags, u"readonly");
  if (style & ES_NUMBER) Flag(flags, u"number");
  if (style & ES_PASSWORD) {
    Flag(flags, u"password");
    auto mask = static_cast<char16_t>(SendMessageW(w, EM_GETPASSWORDCHAR, 0, 0));
    *text = std::u16string(text->size(), mask ? mask : u'*');
  }
  return flags;
}

// The messages that differ between list boxes and combo boxes, so that RenderRows serves both. A
// zero in selected means there is no message to ask row by row, and the row equal to current is
// the selected one.
struct ListMessages {
  UINT count, textLength, text, data, selected, current;
};
constexpr ListMessages kListBox{LB_GETCOUNT, LB_GETTEXTLEN, LB_GETTEXT, LB_GETITEMDATA, LB_GETSEL, LB_GETCURSEL};
constexpr ListMessages kComboBox{CB_GETCOUNT, CB_GETLBTEXTLEN, CB_GETLBTEXT, CB_GETITEMDATA, 0, CB_GETCURSEL};

void RenderRows(HWND w, const ListMessages& m, bool hasStrings, int depth, std::u16string& out) {
  // An error comes back as -1, and then the loop below does not run.
  auto count = static_cast<int>(SendMessageW(w, m.count, 0, 0));
  auto current = static_cast<int>(SendMessageW(w, m.current, 0, 0));
  for (int i = 0; i < count; ++i) {
    out.append(static_cast<size_t>(depth) * 2, u' ');
    out += u"- ";
    if (hasStrings) {
      auto length = static_cast<int>(SendMessageW(w, m.textLength, i, 0));
      // One character more for the terminator; a failed length of -1 is taken as 0. The row is cut
      // at its terminator afterwards.
      std::u16string row(static_cast<size_t>(std::max(length, 0)) + 1, u'\0');
      SendMessageW(w, m.text, i, reinterpret_cast<LPARAM>(row.data()));
      row.resize(text::Length(row.c_str()));
      out += Quoted(row);
    } else {
      out += text::Format(u"data=0x%IX", static_cast<uintptr_t>(SendMessageW(w, m.data, i, 0)));
    }
    // LB_GETSEL answers above zero for a selected row and -1 on error, so the sign matters: a
    // plain truth test would show errors as selected.
    bool selected = m.selected ? SendMessageW(w, m.selected, i, 0) > 0 : i == current;
    if (selected) out += u" [selected]";
    out += u"\n";
  }
}

void RenderMenu(HMENU menu, int depth, std::u16string& out) {
  std::vector<platform::user::MenuItem> items;
  {
    // The items are copied under the lock and written after it is released, so the lock is not
    // held through the recursion into submenus. A handle that is no menu leaves the list empty and
    // writes nothing.
    platform::user::Lock lock(platform::user::Mutex());
    if (auto* m = platform::user::FindMenu(menu)) items = m->items;
  }
  for (auto& item : items) {
    out.append(static_cast<size_t>(depth) * 2, u' ');
    if (item.IsSeparator()) {
      out += u"-----\n";
      continue;
    }
    out += Quoted(item.text);
    // An item that opens a submenu is told by the rows under it and gets no command number.
    if (!item.submenu) out += text::Format(u" #%u", item.id);
    std::u16string flags;
    if (!item.IsEnabled()) Flag(flags, u"disabled");
    if (item.state & MF_CHECKED) Flag(flags, u"checked");
    if (item.state & MFS_DEFAULT) Flag(flags, u"default");
    if (item.type & MFT_OWNERDRAW) Flag(flags, u"ownerdraw");
    if (!flags.empty()) out += u" [" + flags + u"]";
    out += u"\n";
    if (item.submenu) RenderMenu(item.submenu, depth + 1, out);
  }
}

// Writes one line such as Button #1 "OK" [default], indented two spaces a level, then the rows,
// menus and contents of the window, then its children one level deeper by calling itself.
void RenderWindow(HWND w, int depth, std::u16string& out) {
  std::u16string className = ClassNameOf(w);
  if (className == u"#32770") className = u"Dialog";
  if (className == u"#32768") className = u"Menu";
  DWORD style = StyleOf(w);
  // Read before the flags, since EditFlags and the picture cases of a static replace or clear it.
  std::u16string text = gestures::ShownText(w);
  std::u16string flags;
  // Window class names do not depend on case, so the comparisons below use upper case while the
  // line shows the name as registered.
  std::u16string upper = text::ToUpper(className);
  if (upper == u"BUTTON") flags = ButtonFlags(w);
  if (upper == u"EDIT") flags = EditFlags(w, &text);
  if (upper == u"STATIC") {
    if ((style & SS_TYPEMASK) == SS_ICON) {
      Flag(flags, (u"icon " + ImageName(reinterpret_cast<HANDLE>(SendMessageW(w, STM_GETICON, 0, 0)))).c_str());
      text.clear();
    }
    if ((style & SS_TYPEMASK) == SS_BITMAP) {
      Flag(flags, (u"bitmap " + ImageName(reinterpret_cast<HANDLE>(SendMessageW(w, STM_GETIMAGE, IMAGE_BITMAP, 0))))
                      .c_str());
      text.clear();
    }
  }
  if (upper == u"LISTBOX") {
    if (style & LBS_SORT) Flag(flags, u"sorted");
    if (style & LBS_MULTIPLESEL) Flag(flags, u"multiple");
    if (style & LBS_EXTENDEDSEL) Flag(flags, u"extended");
  }
  if (upper == u"COMBOBOX") {
    // The low two bits are a number: 1 simple, 2 dropdown, 3 dropdownlist.
    UINT kind = style & 3;
    Flag(flags, kind == CBS_SIMPLE ? u"simple" : kind == CBS_DROPDOWN ? u"dropdown" : u"dropdownlist");
    if (style & CBS_SORT) Flag(flags, u"sorted");
    if (SendMessageW(w, CB_GETDROPPEDSTATE, 0, 0)) Flag(flags, u"dropped");
  }
  if (std::u16string own = rendering::ControlFlags(w); !own.empty()) Flag(flags, own.c_str());
  // This is the window's own style bit: a child of a hidden parent is not marked unless it is
  // hidden itself.
  if (!(style & WS_VISIBLE)) Flag(flags, u"hidden");
  if (style & WS_DISABLED) Flag(flags, u"disabled");
  if (GetFocus() == w) Flag(flags, u"focused");

  out.append(static_cast<size_t>(depth) * 2, u' ');
  out += className;
  if (style & WS_CHILD) out += text::Format(u" #%d", GetDlgCtrlID(w));
  // A child without text shows none, while a top-level window shows its empty quotes.
  if (!text.empty() || !(style & WS_CHILD)) {
    out += u' ';
    AppendQuoted(out, text);
  }
  if (!flags.empty()) out += u" [" + flags + u"]";
  out += u"\n";

  // Owner-drawn rows hold strings only with LBS_HASSTRINGS; otherwise RenderRows shows their item
  // data. The combo box below follows the same rule.
  if (upper == u"LISTBOX")
    RenderRows(w, kListBox, (style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) == 0 || (style & LBS_HASSTRINGS),
               depth + 1, out);
  if (upper == u"COMBOBOX")
    RenderRows(w, kComboBox,
               (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) == 0 || (style & CBS_HASSTRINGS), depth + 1, out);
  // A child window keeps its control id where others keep their menu, so a child is not asked for
  // a menu bar.
  if (!(style & WS_CHILD))
    if (HMENU bar = GetMenu(w)) {
      out.append(static_cast<size_t>(depth + 1) * 2, u' ');
      out += u"MenuBar\n";
      RenderMenu(bar, depth + 2, out);
    }
  if (HMENU popup = platform::user::MenuOfPopupWindow(w)) RenderMenu(popup, depth + 1, out);
  rendering::RenderContents(w, depth + 1, out);
  if (upper == u"COMBOBOX") return;  // its edit is shown as the combo's text
  for (HWND child : platform::user::ChildrenOf(w))
    if (!rendering::IsRenderedByParent(child)) RenderWindow(child, depth + 1, out);
}

}  // namespace

bool ReadWindowCanvas(HWND window, WindowCanvas* out) {
  platform::gdi::WindowSurface surface;
  if (!out || !platform::gdi::WindowSurfaceOf(window, &surface)) return false;
  out->width = surface.width;
  out->height = surface.height;
  out->bgra = std::move(surface.bgra);
  out->paintTimes = std::move(surface.copyTimes);
  // FNV-1a over the colour bytes: equal pictures, equal digests.
  unsigned long long digest = 0xcbf29ce484222325ULL;
  for (size_t i = 0; i < out->bgra.size(); ++i) {
    // Every fourth byte is alpha and stays out of the digest, so two pictures that differ only
    // there compare equal.
    if (i % 4 == 3) continue;
    digest = (digest ^ out->bgra[i]) * 0x100000001b3ULL;
  }
  out->digest = digest;
  return true;
}

std::u16string WindowTheme(HWND window) {
  // The property holds an atom in place of a handle, and the name is looked up from it. A window
  // without the property gives an empty name.
  auto atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(GetPropW(window, u"platform.WindowTheme")));
  if (!atom) return {};
  WCHAR name[256] = {};
  UINT length = GlobalGetAtomNameW(atom, name, 256);
  return std::u16string(name, length);
}

std::u16string Render(HWND window) {
  if (!IsWindow(window)) return u"(no window)\n";
  std::u16string out;
  RenderWindow(window, 0, out);
  return out;
}

std::string RenderUtf8(HWND window) { return text::ToUtf8(Render(window)); }

}  // namespace automation
