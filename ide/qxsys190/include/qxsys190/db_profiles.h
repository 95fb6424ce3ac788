// db_profiles.h - the IDE's database profiles: named sets of "key=value" connection settings, one of them
// current. They are kept in "dbprofiles.ini" in the platform's data folder, one section per profile, the
// current profile's name under "[Current]" as "Profile". A profile exported into an initialisation file is
// its section there, under the profile's name.
#pragma once

#include "qxsys190/context.h"

// {6A1E2F30-4B7C-4D2E-9C51-3F0A8B7D2E61}: the service, asked of the IDE's service container.
inline constexpr IID IID_IQX_DBProfileService = {0x6A1E2F30, 0x4B7C, 0x4D2E, {0x9C, 0x51, 0x3F, 0x0A, 0x8B, 0x7D, 0x2E, 0x61}};

// Operations in slot order (0 to 2 are query, add reference and release).
struct IQX_DBProfiles : IUnknown {
  // 3: sets one key of a profile, making the profile when it is new; a null value removes the key.
  virtual HRESULT SetValue(LPCWSTR profile, LPCWSTR key, LPCWSTR value) = 0;
  // 4: makes the profile current (null or empty: none is).
  virtual HRESULT SetCurrent(LPCWSTR profile) = 0;
  // 5: the current profile's name, cut to capacity - 1; empty when none is current.
  virtual HRESULT GetCurrent(LPWSTR name, LONG capacity) = 0;
  // 6: one key of a profile, cut to capacity - 1; S_FALSE and empty when it has none.
  virtual HRESULT GetValue(LPCWSTR profile, LPCWSTR key, LPWSTR value, LONG capacity) = 0;
  virtual HRESULT Reserved7() = 0;
  virtual HRESULT Reserved8() = 0;
  virtual HRESULT Reserved9() = 0;
  virtual HRESULT Reserved10() = 0;
  virtual HRESULT Reserved11() = 0;
  virtual HRESULT Reserved12() = 0;
  virtual HRESULT Reserved13() = 0;
  // 14: writes the profile as its section of the file; with overwrite 0 a section already there is kept.
  // E_INVALIDARG for an unknown profile, E_FAIL when the file cannot be written.
  virtual HRESULT Export(LPCWSTR profile, LPCWSTR file, LONG overwrite, LONG reserved) = 0;
  virtual HRESULT Reserved15() = 0;
  // 16: a run of exports begins (1) or ends (0); runs nest.
  virtual HRESULT Batch(LONG begin) = 0;
};

struct IQX_DBProfileService : IUnknown {
  virtual HRESULT Reserved3() = 0;
  virtual HRESULT Reserved4() = 0;
  virtual HRESULT Reserved5() = 0;
  virtual HRESULT Reserved6() = 0;
  virtual HRESULT Reserved7() = 0;
  // 8: the profiles, referenced for the caller.
  virtual HRESULT GetProfiles(IQX_DBProfiles** out) = 0;
};

// A new service object, referenced for the caller, for the host to offer in its container.
SYSAPI HRESULT SysCreateDBProfileService(IQX_DBProfileService** out);
