// property_pages.h - the property sheets of a file and of a directory: one "General" page each, showing the
// item's facts and letting the user set or clear its read-only attribute.
#pragma once

#include <qxsys190.h>
#include <windows.h>

#include "entrydialogs/messages/entry_messages.h"

// Runs the sheet of a file (page 8161) or of a directory (page 8162) in the location.
QX_ENTRY_EXPORT void PL_DlgFileProp(IdeContext* context, HWND owner, LPCWSTR location, LPCWSTR name,
                                    int imageNumber);
QX_ENTRY_EXPORT void PL_DlgDirProp(IdeContext* context, HWND owner, LPCWSTR location, LPCWSTR name,
                                   int imageNumber);
// The page procedure of both sheets.
QX_ENTRY_EXPORT INT_PTR PL_DlgFilePropProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

namespace qxlib {

inline constexpr UINT kFilePropertyPage = 8161;
inline constexpr UINT kDirPropertyPage = 8162;
inline constexpr int kPropertyNameText = 10056;
inline constexpr int kPropertySizeText = 10161;
inline constexpr int kPropertyLocationText = 10162;
inline constexpr int kPropertyDateText = 10163;
inline constexpr int kPropertyReadOnlyCheck = 10164;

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

}  // namespace qxlib
