// dotnet_commands.h - the record the .NET items' property sheet shows.
#pragma once

#include <windows.h>

// A .NET item as its sheet shows it: the detail kind, then texts that are null when the item lacks them.
struct DotNetItemRecord {
  LONG detail;
  LPCWSTR path;
  LPCWSTR label;
  LPCWSTR paste;
  LPCWSTR target;
  LPCWSTR object;
};

namespace qxlib {

// The read-only sheet of a .NET item over the owner; weak until the sheet is part of the module.
__attribute__((weak)) void ShowDotNetItemProperties(HWND owner, const DotNetItemRecord* record);

}  // namespace qxlib
