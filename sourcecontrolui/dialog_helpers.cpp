// dialog_helpers.cpp - hint text of empty edit fields, the icon list, root tree items, user records by kind.
#include "sourcecontrolui/dialog_helpers.h"

#include <qxshr190/image_lists.h>

#include <algorithm>
#include <cstdarg>

namespace SourceControlNS {
namespace {

// What the focus test reads of the field: enough to tell empty from not.
constexpr int kFieldReadCapacity = 1024;

// WM_GETFONT gives null for a control that uses the system font, hence the stock font as a
// substitute source. The caller owns the new font; null when it cannot be made.
HFONT ItalicCopyOf(HFONT font) {
  LOGFONTW logical{};
  HGDIOBJ source = font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT);
  if (!GetObjectW(source, sizeof(logical), &logical)) return nullptr;
  logical.lfItalic = TRUE;
  return CreateFontIndirectW(&logical);
}

}  // namespace

// One object serves one field for good: a second call is refused. The field's font must be read
// before the hint is shown, because afterwards WM_GETFONT would return the italic one.
BOOL CHintTextEdit::Attach(HWND edit, LPCWSTR hint) {
  if (m_edit) return 0;
  m_edit = edit;
  if (hint) m_hintText = hint;
  if (HDC dc = GetDC(edit)) {
    m_normalColour = GetTextColor(dc);
    ReleaseDC(edit, dc);
  }
  m_normalFont = reinterpret_cast<HFONT>(SendMessageW(edit, WM_GETFONT, 0, 0));
  m_hintFont = ItalicCopyOf(m_normalFont);
  Update(1);
  m_hintShown = 1;
  return 1;
}

BOOL CHintTextEdit::AttachToItem(HWND dialog, int controlId, LPCWSTR hint) {
  if (m_edit) return 0;
  HWND edit = GetDlgItem(dialog, controlId);
  return edit ? Attach(edit, hint) : 0;
}

void CHintTextEdit::Show(HFONT font, const std::u16string& text) {
  SendMessageW(m_edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  SetWindowTextW(m_edit, text.c_str());
}

// State 0 forces the normal text and 1 the hint, doing nothing when that is already shown; any
// other value decides by focus. A focused field loses its hint, and an unfocused one gets it only
// when empty, so typed text is kept.
BOOL CHintTextEdit::Update(int state) {
  if (!m_edit) return 0;
  if (state == 0 || state == 1) {
    if (m_hintShown == state) return 1;
    m_hintShown = state;
    if (state == 1)
      Show(m_hintFont, m_hintText);
    else
      Show(m_normalFont, m_savedText);
    return 1;
  }
  const bool focused = GetFocus() == m_edit;
  if (focused && m_hintShown) {
    Show(m_normalFont, m_savedText);
    m_hintShown = 0;
    return 1;
  }
  if (!focused && !m_hintShown) {
    WCHAR current[kFieldReadCapacity] = {};
    GetWindowTextW(m_edit, current, kFieldReadCapacity);
    if (!current[0]) {
      Show(m_hintFont, m_hintText);
      m_hintShown = 1;
    }
  }
  return 0;
}

HBRUSH CHintTextEdit::GetTextColour(HDC dc) const {
  SetTextColor(dc, m_hintShown ? m_hintColour : m_normalColour);
  // A stock brush, so the receiver need not delete it.
  return static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
}

BOOL CHintTextEdit::GetText(LPWSTR buffer, int capacity) const {
  if (!buffer || capacity <= 0) return 1;
  // Zeroes the whole buffer first, so while the hint is shown the caller gets an empty string and
  // not the hint text.
  std::fill(buffer, buffer + capacity, u'\0');
  if (!m_hintShown && m_edit) GetWindowTextW(m_edit, buffer, capacity);
  return 1;
}

void CHintTextEdit::ReleaseResources() {
  // Only the italic copy was created here; the normal font came from the control and is left
  // alone.
  if (m_hintFont) DeleteObject(m_hintFont);
  m_hintFont = nullptr;
  m_hintText.clear();
  m_savedText.clear();
}

CIconImageList::~CIconImageList() {
  ShrBitmapRelease(m_list);
  m_list = nullptr;
  m_count = 0;
}

// Works once per object. The first icon is added before the second, and that order sets their
// image indexes.
bool CIconImageList::Create(HINSTANCE instance, UINT firstIcon, UINT secondIcon) {
  if (m_list) return false;
  m_list = ShrImageListCreate(16, 16, ILC_COLOR32, 2, 2);
  if (!m_list) return false;
  AddIcon(instance, firstIcon);
  AddIcon(instance, secondIcon);
  return true;
}

bool CIconImageList::AddIcon(HINSTANCE instance, UINT iconId) {
  // Loaded without LR_SHARED, so this method owns the icon and must destroy it after adding it.
  auto icon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(iconId), IMAGE_ICON, 16, 16, 0));
  if (!icon) return false;
  ShrImageListAddIcon(m_list, -1, icon);
  DestroyIcon(icon);
  ++m_count;
  return true;
}

// Takes over the icon: it is destroyed even when adding fails, so the caller must not use it
// afterwards.
bool CIconImageList::AddIcon(HICON icon) {
  if (!icon) return false;
  bool added = ShrImageListAddIcon(m_list, -1, icon) >= 0;
  DestroyIcon(icon);
  return added;
}

CTreeItemInserter::CTreeItemInserter(HWND tree) : m_tree(tree) {
  m_record.hInsertAfter = TVI_LAST;
  m_record.item.mask = TVIF_TEXT;
}

HTREEITEM CTreeItemInserter::Insert(LPCWSTR text, int image, int selectedImage) {
  m_record.hParent = TVI_ROOT;
  m_record.hInsertAfter = TVI_ROOT;
  m_record.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  m_record.item.stateMask = 0x404;
  m_record.item.pszText = const_cast<LPWSTR>(text);
  m_record.item.iImage = image;
  m_record.item.iSelectedImage = selectedImage;
  return TreeView_InsertItem(m_tree, &m_record);
}

// The first match in list order wins and null records are skipped; null when the list is missing
// or holds no such kind.
USER_INFO* FindUserInfoByKind(const USER_INFO_LIST* list, LONG kind) {
  if (!list || !list->records) return nullptr;
  for (LONG i = 0; i < list->count; ++i)
    if (USER_INFO* record = list->records[i]; record && record->GetKind() == kind) return record;
  return nullptr;
}

int FormatText(LPWSTR buffer, int capacity, LPCWSTR format, ...) {
  if (!buffer || capacity <= 0 || !format) return 0;
  va_list args;
  va_start(args, format);
  std::u16string formatted = text::FormatV(format, args);
  va_end(args);
  // Keeps room for the terminator and returns the stored length, not the full one: 25 characters
  // into capacity 10 store and return 9.
  size_t length = std::min(formatted.size(), static_cast<size_t>(capacity - 1));
  formatted.copy(buffer, length);
  buffer[length] = u'\0';
  return static_cast<int>(length);
}

RECT ChildRectInParent(HWND parent, HWND child) {
  RECT rect{};
  GetWindowRect(child, &rect);
  // Two points make up the RECT, converted from screen coordinates (the null window) to the
  // parent's client area.
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

}  // namespace SourceControlNS
