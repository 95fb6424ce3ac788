// ide_settings.h - the IDE's own settings as its editions offer them to painters: keys holding named values, a
// value either a text or a list of texts. The host keeps them in the profile: a key is a section, a value a
// key of that section, a list its elements joined by ";".
#pragma once

#include <ide_objects.h>
#include <qxshr190.h>

// {00E541C2-AF00-11D1-BB3E-000086095DDA}: the full IDE's settings; {00E541DB-...}: project mode's;
// {00E541BA-...}: the other editions'. The host answers the three with the same store.
inline constexpr IID IID_IQX_IdeSettings = {0x00E541C2, 0xAF00, 0x11D1, {0xBB, 0x3E, 0x00, 0x00, 0x86, 0x09, 0x5D, 0xDA}};
inline constexpr IID IID_IQX_ProjectSettings = {0x00E541DB, 0xAF00, 0x11D1, {0xBB, 0x3E, 0x00, 0x00, 0x86, 0x09, 0x5D, 0xDA}};
inline constexpr IID IID_IQX_EditionSettings = {0x00E541BA, 0xAF00, 0x11D1, {0xBB, 0x3E, 0x00, 0x00, 0x86, 0x09, 0x5D, 0xDA}};

struct IQX_SettingsValue : IUnknown {
  // 3: the whole value as text, referenced for the caller.
  virtual HRESULT GetText(IStringObject** out) = 0;
  // 4: of a list, count elements from index; the host gives one (count 1): that element's text, referenced for
  // the caller. S_FALSE and null past the end; E_INVALIDARG for another count.
  virtual HRESULT GetElements(LONG index, LONG count, IStringObject** out) = 0;
};

struct IQX_SettingsKey : IUnknown {
  virtual HRESULT Reserved3() = 0;
  virtual HRESULT Reserved4() = 0;
  virtual HRESULT Reserved5() = 0;
  virtual HRESULT Reserved6() = 0;
  virtual HRESULT Reserved7() = 0;
  virtual HRESULT Reserved8() = 0;
  virtual HRESULT Reserved9() = 0;
  virtual HRESULT Reserved10() = 0;
  virtual HRESULT Reserved11() = 0;
  // 12: the value of that name, referenced for the caller; E_FAIL and null when the key has none (or it is empty).
  virtual HRESULT GetValue(LPCWSTR name, IQX_SettingsValue** out) = 0;
};

struct IQX_SettingsService : IUnknown {
  // 3: the key of that name, referenced for the caller, with the rights asked for (the host reads only).
  virtual HRESULT OpenKey(LPCWSTR name, DWORD access, IQX_SettingsKey** out) = 0;
};
