// library_options.h - the library painter's "General" and "Include" option pages and the toggle of one
// setting. Each setting is a word of the painter record and a "1"/"0" value of the profile, whose key is the
// module's string numbered as the setting's check box.
#pragma once

#include <windows.h>

#include "entrydialogs/messages/entry_messages.h"

struct PainterRecord;

// The page procedures; the page parameter is the painter record.
QX_ENTRY_EXPORT INT_PTR PL_OptGeneral(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
QX_ENTRY_EXPORT INT_PTR PL_DlgIncBoxProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
// Takes the new value of a setting from the dialog's box (fromDialog 1) or by flipping the check mark of the
// painter menu's item (fromDialog 0); when it differs from the field, writes the profile and stores it. 1 when
// the setting changed, else 0.
QX_ENTRY_EXPORT LONG PL_OptToggleSetting(PainterRecord* painter, HWND dialog, LONG* field, int controlId,
                                         LONG ignored, LONG fromDialog, UINT menuId);
// Draws the kind icons beside the boxes of the Include page.
QX_ENTRY_EXPORT void PL_IncDrawKindBitmaps(PainterRecord* painter, HWND dialog);
QX_ENTRY_EXPORT void PL_DlgCheckIf(HWND dialog, LONG flag, int controlId);

namespace qxlib {

inline constexpr UINT kGeneralOptionsPage = 8148;
inline constexpr UINT kGeneralOptionsPageReduced = 8151;
inline constexpr UINT kIncludePage = 8117;
inline constexpr UINT kIncludePageQueries = 8152;
inline constexpr UINT kIncludePagePipelines = 8153;
inline constexpr UINT kIncludePageGridlets = 8154;
inline constexpr int kIncludeNameFilter = 10056;
inline constexpr int kInformationMessagesBox = 10127;
inline constexpr int kObsoleteMessagesBox = 10128;
// The painter's commands after a change: the list shows other columns, or other entries.
inline constexpr UINT kDisplayChangedCommand = 20067;
inline constexpr UINT kIncludeChangedCommand = 20068;
// The first kind icon; the others follow in the order of the Include page's boxes.
inline constexpr UINT kFirstKindBitmap = 8040;

// Whether the context's edition is the full development environment.
bool FullEnvironment(const PainterRecord& painter);
// The window the painter's commands go to: the parent of its owner window.
HWND PainterWindow(const PainterRecord& painter);

}  // namespace qxlib
