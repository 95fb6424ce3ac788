// ide_objects.h - the IDE's objects as the painter library and the source-control engine reach them.
//
// Both deliverables call these objects by slot, so the order of the virtual functions is fixed: slot 0
// QueryInterface, 1 AddRef, 2 Release, then the numbered operations. Slots named Reserved belong to the
// IDE; nothing here calls them.
#pragma once

#include <windows.h>  // IUnknown and IID_IUnknown come from the platform's COM basics

#include <cstring>

inline bool IsSameIid(REFIID a, REFIID b) { return std::memcmp(&a, &b, sizeof(IID)) == 0; }

// {4D291CC0-070B-11D3-810B-00104BA05E59}: the IDE's workspace object.
inline constexpr IID IID_IQX_IdeWorkspace = {0x4D291CC0, 0x070B, 0x11D3, {0x81, 0x0B, 0x00, 0x10, 0x4B, 0xA0, 0x5E, 0x59}};
// {00E541B0-AF00-11D1-BB3E-000086095DDA}: the context record of an IDE object.
inline constexpr IID IID_IQX_IdeContext = {0x00E541B0, 0xAF00, 0x11D1, {0xBB, 0x3E, 0x00, 0x00, 0x86, 0x09, 0x5D, 0xDA}};

// A text held by the IDE, laid out as the shared library's string object: slot 5 gives the characters.
struct IQX_TextObject : IUnknown {
  virtual HRESULT Reserved3() = 0;
  virtual HRESULT Reserved4() = 0;
  // 5: the characters, null-terminated, valid while the object lives.
  virtual HRESULT GetBuffer(LPCWSTR* text) = 0;
};

// Hands out objects one at a time, each with a reference for the caller (selections of browser items).
struct IQX_EnumObjects : IUnknown {
  // 3: up to count objects; S_OK when all were given, S_FALSE when fewer (none at the end).
  virtual HRESULT Next(ULONG count, IUnknown** out, ULONG* fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;
  // 5: back to the first object.
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IQX_EnumObjects** out) = 0;
};

// The IDE's workspace object. Operation 5 hands out the workspace file's full path as a text object;
// operation 22 the client of the SCC API provider the workspace is bound to, if any. Operation 3 hands out the
// IDE's services by identifier, as a service container's operation 3 does.
struct IQX_IdeWorkspace : IUnknown {
  virtual HRESULT QueryService(REFGUID service, void** out) = 0;
  virtual HRESULT Reserved4() = 0;
  // 5: the workspace file; the text object carries a reference for the caller.
  virtual HRESULT GetFileObject(IQX_TextObject** out) = 0;
  virtual HRESULT Reserved6() = 0;
  virtual HRESULT Reserved7() = 0;
  virtual HRESULT Reserved8() = 0;
  virtual HRESULT Reserved9() = 0;
  virtual HRESULT Reserved10() = 0;
  virtual HRESULT Reserved11() = 0;
  virtual HRESULT Reserved12() = 0;
  virtual HRESULT Reserved13() = 0;
  virtual HRESULT Reserved14() = 0;
  virtual HRESULT Reserved15() = 0;
  virtual HRESULT Reserved16() = 0;
  virtual HRESULT Reserved17() = 0;
  virtual HRESULT Reserved18() = 0;
  virtual HRESULT Reserved19() = 0;
  virtual HRESULT Reserved20() = 0;
  virtual HRESULT Reserved21() = 0;
  // 22: the SCC client of the workspace (referenced for the caller), or null when it has none.
  virtual HRESULT GetSccClient(IUnknown** out) = 0;
};
