// signature_properties.h - the read-only sheet of a function's prototype and signature.
#pragma once

#include <qxsys190/context.h>

namespace qxlib {

inline constexpr UINT kSignaturePage = 8181;
inline constexpr int kSignaturePrototypeBox = 10201;
inline constexpr int kSignatureTextBox = 10202;

// Shows the sheet "Properties" with its one page "General" over the owner; it offers Close only.
void ShowSignatureProperties(IdeContext* context, HWND owner, LPCWSTR prototype, LPCWSTR signature);

// A .NET item as its sheet shows it: the detail kind (the item's ".NetDetail"), then its URL "path", its
// "Label", its "Paste" text, its URL "target" and "object"; absent texts are null.
struct DotNetItemRecord {
  LONG detail;
  LPCWSTR path;
  LPCWSTR label;
  LPCWSTR paste;
  LPCWSTR target;
  LPCWSTR object;
};
// The pages of the .NET item sheet, by what their two boxes hold.
inline constexpr UINT kDotNetFilePage = 30760;       // name and file name
inline constexpr UINT kDotNetNamePage = 30761;       // name and full name
inline constexpr UINT kDotNetTypePage = 30762;       // prototype and object
inline constexpr UINT kDotNetMemberPage = 30763;     // prototype and object

// The same sheet as the signature's, with the page and the two texts the item's detail kind chooses.
void ShowDotNetItemProperties(HWND owner, const DotNetItemRecord* item);

}  // namespace qxlib
