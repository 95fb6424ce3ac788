// dialog_template.h - dialog templates in the binary form of DLGTEMPLATE and DLGTEMPLATEEX.
#pragma once

#include <vector>

#include "win/dialogs.h"
#include "win/resources.h"

namespace platform::user {

// Writes a template in the extended binary form.
std::vector<BYTE> SerializeDialogTemplate(const DialogTemplate& dialog);
// Reads either binary form; false when the data is not a template.
bool ParseDialogTemplate(const void* data, DialogTemplate* out);

}  // namespace platform::user
