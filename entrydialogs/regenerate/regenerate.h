// regenerate.h - regenerating one library entry with its progress in the output window, and the report box
// that shows the report file of the source-control provider.
#pragma once

#include <qxsys190/context.h>
#include <windows.h>

#include "entrydialogs/messages/entry_messages.h"
#include "entrydialogs/painter/painter_record.h"

// Regenerates the entry ("<object>.<suffix>", the object or its source): 0 on success, E_FAIL when it fails or
// the name has no suffix.
QX_ENTRY_EXPORT HRESULT PL_Regen(IdeContext* context, LPCWSTR libraryPath, LPCWSTR entryName);

// Shows the provider's last report (template 8139); help id 0 hides Help. Nothing is shown while the
// workspace has no connected provider.
QX_ENTRY_EXPORT void PL_DlgRptBox(PainterRecord* painter, HWND owner, LONG helpId);
QX_ENTRY_EXPORT INT_PTR PL_DlgRptBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

namespace qxlib {

inline constexpr UINT kReportBox = 8139;
inline constexpr int kReportLabel = 10056;
inline constexpr int kReportText = 10120;
inline constexpr int kReportPrint = 10086;
inline constexpr int kReportHelp = 10116;
// The most of a report file the box shows.
inline constexpr DWORD kReportBytes = 64000;

// Tells the IDE's browsers that entries changed.
void PublishEntriesChanged(IdeContext* context);

}  // namespace qxlib
