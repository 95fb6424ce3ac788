// error_texts.h - the texts of the error codes of the Git client, the Subversion client and the engine.
#pragma once

#include <windows.h>

#include <string>

namespace SourceControlNS {

enum ErrorKind : LONG { kGitError = 1, kSvnError = 2, kEngineError = 3 };

// The text of the code, or the code in decimal when the kind has no text for it.
std::u16string GetErrorText(LONG kind, LONG code);
// The label, one blank and the code's text, ended by one full stop whatever the label and the text end with.
std::u16string LabelledErrorText(const std::u16string& label, LONG kind, LONG code);

}  // namespace SourceControlNS
