// property_pages.h - the property sheets of a library entry, a file and a directory: one "General" page each,
// showing the item's facts and letting the user change the entry's comment and source-control version, or
// the read-only attribute of the file or directory; and the box that picks a destination library.
#pragma once

#include <qxsys190.h>
#include <windows.h>

#include "entrydialogs/messages/entry_messages.h"

struct PainterRecord;

// Runs the sheet of an entry (page 8128) of the kind (a painter kind code) in the library; with readOnly
// set, the page only shows. 0 when the person cancelled the sheet, else 1.
QX_ENTRY_EXPORT LONG PL_DlgEntryProp(IdeContext* context, HWND owner, LPCWSTR objectName, LPCWSTR libraryPath,
                                     LONG kindCode, LONG readOnly);
QX_ENTRY_EXPORT INT_PTR PL_DlgEntryPropProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The procedure of the box 8137; its creation parameter is the painter record, whose destination library
// receives a pool copy of the library chosen (null when none was).
QX_ENTRY_EXPORT INT_PTR PL_DlgGetLibBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Runs the sheet of a file (page 8161) or of a directory (page 8162) in the location.
QX_ENTRY_EXPORT void PL_DlgFileProp(IdeContext* context, HWND owner, LPCWSTR location, LPCWSTR name,
                                    int imageNumber);
QX_ENTRY_EXPORT void PL_DlgDirProp(IdeContext* context, HWND owner, LPCWSTR location, LPCWSTR name,
                                   int imageNumber);
// The page procedure of both sheets.
QX_ENTRY_EXPORT INT_PTR PL_DlgFilePropProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

namespace qxlib {

inline constexpr UINT kEntryPropertyPage = 8128;
inline constexpr UINT kLibraryBox = 8137;
inline constexpr UINT kFilePropertyPage = 8161;
inline constexpr UINT kDirPropertyPage = 8162;
inline constexpr int kPropertyNameText = 10056;
inline constexpr int kPropertySizeText = 10161;
inline constexpr int kPropertyLocationText = 10162;
inline constexpr int kPropertyDateText = 10163;
inline constexpr int kPropertyReadOnlyCheck = 10164;
inline constexpr int kEntryLibraryText = 10055;
inline constexpr int kEntryModifiedText = 10019;
inline constexpr int kEntryCompiledText = 10034;
inline constexpr int kEntrySizeText = 10054;
inline constexpr int kEntryVersionEdit = 30675;
inline constexpr int kEntryCommentEdit = 10023;
inline constexpr int kLibraryBoxList = 10058;
inline constexpr int kLibraryBoxHelp = 10116;

// The record of one sheet, owned by the runner for the sheet's lifetime.
struct PropertyPageRecord {
  int editable;
  LPCWSTR libraryPath;  // the entry's library, or the location of a file or directory
  LPCWSTR objectName;   // the object name, or the file or directory name
  LONG kindCode;
  IdeContext* context;
  ShrPool* pool;
  int imageNumber;
};

// Runs a one-page sheet captioned "Properties" whose page (with a Help button) gets the record.
// What the sheet answers: at least 1 when it was closed with OK, 0 when cancelled, -1 on failure.
INT_PTR RunPropertySheet(PropertyPageRecord& record, HWND owner, UINT pageTemplate, DLGPROC pageProcedure);

// What one kind of page does with its record; the page's messages are handled alike otherwise.
struct PropertyPageHandlers {
  void (*show)(HWND page, const PropertyPageRecord& record);
  // False refuses the apply: the sheet stays open (the page has told the user why).
  bool (*apply)(HWND page, const PropertyPageRecord& record);
  UINT helpPage;
  void (*paint)(HWND page, const PropertyPageRecord& record);  // null: nothing of the page's own
};
INT_PTR HandlePropertyPage(const PropertyPageHandlers& handlers, HWND page, UINT message, WPARAM wParam,
                           LPARAM lParam);

}  // namespace qxlib
