// library_selection.h - the libraries last selected in the entry dialogs, kept in the profile per
// application library.
#pragma once

#include <qxsys190.h>

#include <string>

namespace qxdev {

std::u16string ReadLibrarySelection(IdeContext* context);
// An empty selection removes the key. False when the profile cannot be written.
bool WriteLibrarySelection(IdeContext* context, const std::u16string& selection);

}  // namespace qxdev
