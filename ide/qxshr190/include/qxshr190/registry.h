// registry.h - a registry key as an object: its string values by name and its value names by index.
#pragma once

#include <windows.h>

#include "qxshr190/objects.h"

// {3C1E9A41-6F2B-4D0E-9B57-2A8E0C4D71F3}
inline constexpr IID IID_IShrRegKey = {0x3C1E9A41, 0x6F2B, 0x4D0E, {0x9B, 0x57, 0x2A, 0x8E, 0x0C, 0x4D, 0x71, 0xF3}};

struct IShrRegKey : IUnknown {
  virtual HRESULT Unused3() = 0;
  virtual HRESULT Unused4() = 0;
  virtual HRESULT Unused5() = 0;
  virtual HRESULT Unused6() = 0;
  // 7: the name of the value at the index, referenced for the caller; S_FALSE and null past the last.
  virtual HRESULT EnumValueName(DWORD index, IStringObject** out) = 0;
  virtual HRESULT Unused8() = 0;
  virtual HRESULT Unused9() = 0;
  virtual HRESULT Unused10() = 0;
  virtual HRESULT Unused11() = 0;
  // 12: the string value of that name, referenced for the caller; E_FAIL and null when there is none.
  virtual HRESULT GetString(LPCWSTR name, IStringObject** out) = 0;
};

// Opens the key below the root with the access asked for; E_FAIL and null when it does not exist.
SHRAPI HRESULT ShrRegOpenKey(HKEY root, LPCWSTR path, REGSAM access, IShrRegKey** out);
