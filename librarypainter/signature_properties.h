// signature_properties.h - the read-only sheet of a function's prototype and signature.
#pragma once

#include <qxsys190/context.h>

namespace qxlib {

inline constexpr UINT kSignaturePage = 8181;
inline constexpr int kSignaturePrototypeBox = 10201;
inline constexpr int kSignatureTextBox = 10202;

// Shows the sheet "Properties" with its one page "General" over the owner; it offers Close only.
void ShowSignatureProperties(IdeContext* context, HWND owner, LPCWSTR prototype, LPCWSTR signature);

}  // namespace qxlib
