// targetkind.h - the kinds of target the machine runs, each known by a 16-byte id, and the tests that
// compare such ids.
//
// The registry describes each kind of the machine by a descriptor; a descriptor answers
// IID_IVmTargetKindId, whose operation gives the kind's id. Callers check a kind they hold (from a
// project's source, say) against the registry's with VmGuidMatch or VmGuidEqual.
#pragma once

#include <qxvm190.h>

// The ten kinds, in the order the machine lists them.
inline constexpr GUID VM_TARGET_KIND_TA = {0x70E5D400, 0x94BA, 0x11D0, {0x98, 0xA8, 0x00, 0x80, 0x5F, 0x8A, 0x0D, 0xA5}};
inline constexpr GUID VM_TARGET_KIND_TB = {0xB2862E0E, 0x86F1, 0x493E, {0x85, 0xA0, 0x17, 0x3B, 0x0D, 0xE2, 0x2A, 0x37}};
inline constexpr GUID VM_TARGET_KIND_TC = {0xBC707035, 0x5C76, 0x4FF9, {0xA7, 0xCF, 0xA3, 0x0D, 0x60, 0x0F, 0xED, 0x21}};
inline constexpr GUID VM_TARGET_KIND_TD = {0x8008E5F2, 0x833D, 0x4D59, {0x8B, 0x89, 0x92, 0x3A, 0xDF, 0x14, 0xD4, 0xCE}};
inline constexpr GUID VM_TARGET_KIND_TE = {0x3DB3D5BD, 0x3352, 0x4EE9, {0xBD, 0x0A, 0x1C, 0x51, 0x0A, 0xB3, 0xF4, 0x31}};
inline constexpr GUID VM_TARGET_KIND_TF = {0xDF93F2A2, 0xE504, 0x11D1, {0xB3, 0x0A, 0x00, 0x60, 0x08, 0x92, 0x5B, 0xD4}};
inline constexpr GUID VM_TARGET_KIND_TG = {0x2AB2376B, 0xD545, 0x43D5, {0x83, 0x73, 0x0F, 0x9B, 0x4D, 0x90, 0xC7, 0x71}};
inline constexpr GUID VM_TARGET_KIND_TH = {0x93E9FD66, 0x138B, 0x11D3, {0xBF, 0x8D, 0x00, 0xC0, 0x4F, 0x79, 0x47, 0xC2}};
inline constexpr GUID VM_TARGET_KIND_TI = {0x3D326055, 0x5AB3, 0x11D1, {0x92, 0x81, 0x00, 0xA0, 0x24, 0x77, 0x12, 0xF1}};
inline constexpr GUID VM_TARGET_KIND_TJ = {0xCA82AC28, 0x36A9, 0x11D2, {0xB3, 0x0B, 0x00, 0x60, 0x08, 0x92, 0x5B, 0xD4}};

// {08851B46-9A48-11D0-98B6-00805F8A0DA5}: the id of a kind's descriptor.
inline constexpr IID IID_IVmTargetKindId = {0x08851B46, 0x9A48, 0x11D0, {0x98, 0xB6, 0x00, 0x80, 0x5F, 0x8A, 0x0D, 0xA5}};

struct IVmTargetKindId : IUnknown {
  // 3: the kind's id; E_POINTER for a null out.
  virtual HRESULT GetId(GUID* id) = 0;
};

struct IVmTargetKindRegistry : IUnknown {
  virtual HRESULT Reserved3() = 0;
  virtual HRESULT Reserved4() = 0;
  virtual HRESULT Reserved5() = 0;
  // 6: the descriptor of the kind, referenced for the caller; E_FAIL (out null) for a kind the machine does
  // not run, E_POINTER for a null out.
  virtual HRESULT GetKind(REFGUID kind, IUnknown** descriptor) = 0;
};

// The machine's registry of target kinds, referenced for the caller; it lives as long as the module.
QXVMAPI IVmTargetKindRegistry* VmGetTargetTypeId();
// 1 when both ids are given and equal, else 0.
QXVMAPI LONG VmGuidEqual(const GUID* first, const GUID* second);
QXVMAPI LONG VmGuidMatch(const GUID* first, const GUID* second);
