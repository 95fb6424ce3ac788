// key_store.h - a settings file (a target file, a source-control map) as keys holding string values.
//
// The file is text: one value per line, `name "data";` (`name;` holds a value without data), and sub-keys
// as `@begin Name` ... `@end;` blocks. A name is quoted when it must be (empty, blanks, quotes, ";", a
// leading "@"); inside quotes "~" escapes a quote, a tilde and line breaks. Lines of any other form are
// kept as they stand. Names compare without regard to letter case; values keep their order in the file.
// Every change rewrites the whole file (a temporary file, then a rename), so readers never see half of it.
#pragma once

#include <windows.h>

#include "qxshr190/objects.h"

// {5B0E7C12-8D4A-4F61-A3B9-71C2E8F04D25}
inline constexpr IID IID_IShrKeyStore = {0x5B0E7C12, 0x8D4A, 0x4F61, {0xA3, 0xB9, 0x71, 0xC2, 0xE8, 0xF0, 0x4D, 0x25}};

// One key of an open settings file. The access mask of each key decides what it may do: KEY_QUERY_VALUE to
// read values, KEY_SET_VALUE to set and delete them, KEY_CREATE_SUB_KEY to make a missing sub-key.
struct IShrKeyStore : IUnknown {
  // 3: the sub-key, made and written to the file when it is missing.
  virtual HRESULT CreateSubKey(LPCWSTR name, REGSAM access, IShrKeyStore** out) = 0;
  // 4: the sub-key; HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) and null when it is missing.
  virtual HRESULT OpenSubKey(LPCWSTR name, REGSAM access, IShrKeyStore** out) = 0;
  // 5: sets the value of that name, adding it last when missing. The key is unchanged when the file cannot
  // be written (E_ACCESSDENIED for a read-only file).
  virtual HRESULT SetValue(LPCWSTR name, LPCWSTR data) = 0;
  // 6: the value's data, referenced for the caller, null for a value without data;
  // HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) when there is no such value.
  virtual HRESULT QueryValue(LPCWSTR name, IStringObject** data) = 0;
  // 7: HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) when there is no such value.
  virtual HRESULT DeleteValue(LPCWSTR name) = 0;
  // 8: the value at the index, in file order: its name and its data (null without data), each referenced;
  // HRESULT_FROM_WIN32(ERROR_NO_MORE_ITEMS) past the last one.
  virtual HRESULT EnumValue(DWORD index, IStringObject** name, IStringObject** data) = 0;
};

// Opens the file as its root key with the access asked for. A file that does not exist opens empty when the
// access may write (it is made by the first change) and fails with HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)
// otherwise.
SHRAPI HRESULT ShrKeyStoreOpen(LPCWSTR path, REGSAM access, IShrKeyStore** out);
