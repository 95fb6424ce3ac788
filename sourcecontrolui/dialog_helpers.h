// dialog_helpers.h - small pieces the source-control dialogs share: the grey hint of an empty edit field, a
// small image list of icons, root items of a tree, the stored user record of one system, formatting into a
// buffer, and where a control sits in its dialog.
#pragma once

#include <windows.h>

#include <string>

#include "sourcecontrol_interfaces.h"

namespace SourceControlNS {

// Shows a hint in an empty edit field, in an italic copy of the field's font and in grey, and withdraws it
// when the field gets the focus. What the user types is never kept here: a withdrawn hint leaves the field
// empty.
class CHintTextEdit {
 public:
  static constexpr COLORREF kHintColour = RGB(100, 100, 100);

  CHintTextEdit() = default;
  ~CHintTextEdit() { ReleaseResources(); }
  CHintTextEdit(const CHintTextEdit&) = delete;
  CHintTextEdit& operator=(const CHintTextEdit&) = delete;

  // 0 when a window is attached already; else takes the edit, shows the hint and answers 1.
  BOOL Attach(HWND edit, LPCWSTR hint);
  // 0 when the dialog has no such control or this object is attached already.
  BOOL AttachToItem(HWND dialog, int controlId, LPCWSTR hint);
  // 1 shows the hint, 0 withdraws it; any other state follows the focus (for EN_SETFOCUS and EN_KILLFOCUS).
  BOOL Update(int state);
  // For the dialog's WM_CTLCOLOREDIT answer of the attached edit.
  HBRUSH GetTextColour(HDC dc) const;
  // The field's text, empty while the hint shows.
  BOOL GetText(LPWSTR buffer, int capacity) const;
  void ReleaseResources();

  bool IsHintShown() const { return m_hintShown != 0; }
  HWND Window() const { return m_edit; }

 private:
  void Show(HFONT font, const std::u16string& text);

  HFONT m_normalFont = nullptr;
  COLORREF m_normalColour = 0;
  COLORREF m_hintColour = kHintColour;
  HFONT m_hintFont = nullptr;
  int m_hintShown = 0;
  std::u16string m_hintText;
  std::u16string m_savedText;
  HWND m_edit = nullptr;
};

// A 16 by 16 image list of a module's icons, released with the object.
class CIconImageList {
 public:
  CIconImageList() = default;
  ~CIconImageList();
  CIconImageList(const CIconImageList&) = delete;
  CIconImageList& operator=(const CIconImageList&) = delete;

  // false when a list exists already or cannot be made; else a list of the two icons.
  bool Create(HINSTANCE instance, UINT firstIcon, UINT secondIcon);
  // Appends the module's icon; false when it does not load.
  bool AddIcon(HINSTANCE instance, UINT iconId);
  // Appends an icon the caller loaded and destroys it; not counted.
  bool AddIcon(HICON icon);

  HIMAGELIST Handle() const { return m_list; }
  int Count() const { return m_count; }

 private:
  HIMAGELIST m_list = nullptr;
  int m_count = 0;
};

// Inserts text items with images at the root of a tree control, in order.
class CTreeItemInserter {
 public:
  explicit CTreeItemInserter(HWND tree);

  HTREEITEM Insert(LPCWSTR text, int image, int selectedImage);

 private:
  TVINSERTSTRUCTW m_record{};
  HWND m_tree;
};

// The first record of the list whose kind is `kind` (1 Subversion, 2 Git); null when none.
USER_INFO* FindUserInfoByKind(const USER_INFO_LIST* list, LONG kind);

// Formats into the buffer, cutting at its capacity; the length written.
int FormatText(LPWSTR buffer, int capacity, LPCWSTR format, ...);

// A child window's rectangle in its parent's client coordinates.
RECT ChildRectInParent(HWND parent, HWND child);

}  // namespace SourceControlNS
