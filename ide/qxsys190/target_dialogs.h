// target_dialogs.h - the dialog in which the user chooses one of several targets for an operation.
#pragma once

#include <ide_services.h>
#include <qxsys190/targets.h>

namespace qxsys {

// Shows the candidates (targets) by label under the title, the operation's name above them; S_OK and the chosen
// target, referenced for the caller, or a failure and null when the user cancelled or none is a target.
HRESULT ChooseTarget(HWND owner, LPCWSTR operation, LPCWSTR title, ICollectionObject* candidates, IQX_Target** out);

}  // namespace qxsys
