// ide_target_settings.h - the settings of a target as the IDE hands them out by identifier: from a target's own
// container (its context record's application object) the settings of that target, from the IDE's container
// those of the open workspace's current target, whichever it is when asked.
#pragma once

#include <ide_services.h>

// {4D291CC2-070B-11D3-810B-00104BA05E59}: the settings object, asked of a container (operation 3).
inline constexpr GUID kTargetSettingsService = {0x4D291CC2, 0x070B, 0x11D3, {0x81, 0x0B, 0x00, 0x10, 0x4B, 0xA0, 0x5E, 0x59}};
// {D590ACC1-00AE-442F-9507-85EC4991C1E5}: answered by a settings object that keeps values.
inline constexpr IID IID_IQX_TargetSettingsStore = {0xD590ACC1, 0x00AE, 0x442F, {0x95, 0x07, 0x85, 0xEC, 0x49, 0x91, 0xC1, 0xE5}};
// {4D291CC3-070B-11D3-810B-00104BA05E59}: the target-file interface, of the settings object and of a target.
inline constexpr IID IID_IQX_TargetName = {0x4D291CC3, 0x070B, 0x11D3, {0x81, 0x0B, 0x00, 0x10, 0x4B, 0xA0, 0x5E, 0x59}};

// What the settings object answers as itself (kTargetSettingsService and IID_IQX_TargetSettingsStore).
// Every operation fails with E_FAIL while the object stands for the current target and no workspace (or a
// workspace without targets) is open.
struct IQX_TargetSettings : IUnknown {
  virtual HRESULT Reserved3() = 0;
  virtual HRESULT Reserved4() = 0;
  // 5: the target's file, referenced for the caller.
  virtual HRESULT GetPath(IStringObject** out) = 0;
};

struct IQX_TargetName : IUnknown {
  // 3: the target's label (its file name without extension), referenced for the caller.
  virtual HRESULT GetName(IStringObject** out) = 0;
  virtual HRESULT Reserved4() = 0;
  virtual HRESULT Reserved5() = 0;
  // 6: the IDE's settings sheet of the target, owned by the window: non-zero when the user changed a setting
  // and accepted it (the target file is then written and read again), 0 when not. Only a target runs it.
  virtual LONG RunSettingsSheet(HWND) = 0;
};

// IID_IQX_Target asked of the settings object: the target's values, laid out at the slots the target
// interface gives them (9 and 10).
struct IQX_TargetValues : IUnknown {
  virtual HRESULT Reserved3() = 0;
  virtual HRESULT Reserved4() = 0;
  virtual HRESULT Reserved5() = 0;
  virtual HRESULT Reserved6() = 0;
  virtual HRESULT Reserved7() = 0;
  virtual HRESULT Reserved8() = 0;
  // 9: keeps the value under the name (without regard to case) while the target is open; a null value
  // removes it. E_INVALIDARG for a null or empty name.
  virtual HRESULT SetValue(IStringObject* name, IStringObject* value) = 0;
  // 10: the value, referenced for the caller; S_FALSE and null when none is kept.
  virtual HRESULT GetValue(IStringObject* name, IStringObject** value) = 0;
};
