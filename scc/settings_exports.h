// settings_exports.h - the source-control settings functions that Orvalang calls, and what their tests reach
// below the call frame.
#pragma once

#include <qxvm190/callframe.h>
#include <windows.h>

#include "sourcecontrol_interfaces.h"

namespace qxlib {

// The Git/Subversion settings dialog for the system named ("SVN" Subversion, "Git" Git, letter case
// counting), shown through the user-interface object with its caption; 0 when the name picks no system.
LONG ShowAdvancedOptions(SourceControlNS::ISourceControlUserUI& ui, LPCWSTR systemName);

}  // namespace qxlib

#include "scc/orvalang_call.h"

// The SCC settings of the current workspace; the Git and Subversion settings through the engine; the
// Git/Subversion settings dialog.
QX_ORVALANG_EXPORT(pl_setsourcecontrolinfo);
QX_ORVALANG_EXPORT(pl_getsourcecontrolinfo);
QX_ORVALANG_EXPORT(pl_setsvnsourcecontrolinfo);
QX_ORVALANG_EXPORT(pl_getsvnsourcecontrolinfo);
QX_ORVALANG_EXPORT(pl_setgitsourcecontrolinfo);
QX_ORVALANG_EXPORT(pl_getgitsourcecontrolinfo);
QX_ORVALANG_EXPORT(pl_sourcecontroladvancedoptions);
