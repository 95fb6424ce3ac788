// extension_import.h - an extension module turned into library entries.
#pragma once

#include <qxcmp190.h>

namespace qxcmp {

// Loads the module, reads its description, writes one user object source per object described into the
// library and compiles each; one of the CMP_EXTENSION_* codes.
LONG ImportExtension(CmpCompiler* compiler, LPCWSTR library, LPCWSTR module);

}  // namespace qxcmp
