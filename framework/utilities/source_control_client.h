// source_control_client.h - the SCC client of a workspace, as the item utilities ask it for the status of
// a workspace, target or entry file. Slots named Reserved are the client's other operations.
#pragma once

#include <windows.h>

// {6F7E5E30-990A-11D3-9DA2-00104BA05EBE}
inline constexpr IID IID_IQX_SourceControlOperations = {
    0x6F7E5E30, 0x990A, 0x11D3, {0x9D, 0xA2, 0x00, 0x10, 0x4B, 0xA0, 0x5E, 0xBE}};

// What the provider offers: bit 0x1 history, 0x200 differences, 0x1000 properties (and further bits).
struct QX_SccProviderRecord {
  DWORD features;
  HWND ownerWindow;      // where the provider's own windows go
  BYTE state;            // bit 0x80: the owner window may not change now
  LPCWSTR reportTitle;   // the provider's last report: title, label and file, borrowed; null when none
  LPCWSTR reportLabel;
  LPCWSTR reportFile;
  // What the library painter gives the provider while it shows the connection in its title, and that text.
  HINSTANCE painterModule;
  void* painterRecord;
  WCHAR displayText[40];  // "SCC - " and the provider's name
};
inline constexpr BYTE kSccProviderOwnerFixed = 0x80;

// The client's connection to its provider, owned by the client.
struct QX_SccConnection {
  LONG connected;  // the state: 1 and 4 offer source-control commands, 2 and 3 do not
  void* provider;  // the provider record (QX_SccProviderRecord)
};

struct IQX_SourceControl : IUnknown {
  virtual HRESULT Reserved3() = 0;
  virtual HRESULT Reserved4() = 0;
  // 5: nonzero while the client is connected to a provider.
  virtual HRESULT IsConnected(LONG* connected) = 0;
  virtual HRESULT Reserved6() = 0;
  // 7: the connection record, borrowed.
  virtual HRESULT GetConnection(QX_SccConnection** connection) = 0;
  // 8: the status word of a file from the client's status cache (reserved 0); negative on failure.
  virtual HRESULT GetStatus(LPCWSTR path, LONG* status, LONG reserved) = 0;
  // 9: the status the client last read for a path.
  virtual HRESULT GetCachedStatus(LPCWSTR path, LONG* first, LONG* second) = 0;
  // 10: stores a file's status and, when given, its version text in the client's status cache.
  virtual HRESULT SetRefreshStatus(LPCWSTR path, LONG status, LPCWSTR version) = 0;
  virtual HRESULT Reserved11() = 0;
  virtual HRESULT Reserved12() = 0;
  virtual HRESULT Reserved13() = 0;
  virtual HRESULT Reserved14() = 0;
  virtual HRESULT Reserved15() = 0;
  virtual HRESULT Reserved16() = 0;
  virtual HRESULT Reserved17() = 0;
  // 18: the browsers call it with 3 when they first list the children of a library or folder.
  virtual HRESULT QueueControl(LONG request) = 0;
  virtual HRESULT Reserved19() = 0;
  virtual HRESULT Reserved20() = 0;
  virtual HRESULT Reserved21() = 0;
  virtual HRESULT Reserved22() = 0;
  virtual HRESULT Reserved23() = 0;
  virtual HRESULT Reserved24() = 0;
  virtual HRESULT Reserved25() = 0;
  virtual HRESULT Reserved26() = 0;
  virtual HRESULT Reserved27() = 0;
  virtual HRESULT Reserved28() = 0;
  // 29: whether several users may check out one entry.
  virtual HRESULT GetMultipleCheckout(LONG* multiple) = 0;
  virtual HRESULT Reserved30() = 0;
  virtual HRESULT Reserved31() = 0;
  virtual HRESULT Reserved32() = 0;
  // 33: nonzero while requests of the client are pending.
  virtual HRESULT GetPendingFlag(LONG* pending) = 0;
};

// Status words: bits of the client (0x1 controlled, 0x4 checked out by another user, ...); -1 unknown.
struct IQX_SourceControlOperations : IUnknown {
  virtual HRESULT Reserved3() = 0;
  virtual HRESULT Reserved4() = 0;
  virtual HRESULT Reserved5() = 0;
  virtual HRESULT Reserved6() = 0;
  virtual HRESULT Reserved7() = 0;
  virtual HRESULT Reserved8() = 0;
  virtual HRESULT Reserved9() = 0;
  virtual HRESULT Reserved10() = 0;
  virtual HRESULT Reserved11() = 0;
  virtual HRESULT Reserved12() = 0;
  virtual HRESULT Reserved13() = 0;
  // 14: refreshes the status of count files (workspace, target or entry source files; for entries also
  // their libraries and object names) with the mode; the status of the first and its text (at most 260
  // characters with the terminator) go out.
  virtual HRESULT RefreshStatusList(LONG count, LPCWSTR* paths, LPCWSTR* libraryPaths, LPCWSTR* objectNames,
                                    LONG mode, LONG flag, LONG* status, LPWSTR text) = 0;
  virtual HRESULT Reserved15() = 0;
  // 16: whether the provider has the extended status query, which answers version numbers too.
  virtual HRESULT ProbeQueryInfoEx(LONG* available) = 0;
};

// The SCC client of the workspace that the object (IDE object, workspace or service container) leads to,
// referenced for the caller; E_INVALIDARG for a null object, E_FAIL when there is none. Weak, so that the
// module links without the SCC client; callers check the address.
extern "C" __attribute__((weak)) HRESULT QX_GetSourceControl(IUnknown* object, IQX_SourceControl** out);

// Turns count status words into state letters: "x" not controlled, deleted or unknown, "d" checked out by
// another user, "r" controlled, 0 checked out by the current user. Answers 1. Weak, as QX_GetSourceControl.
extern "C" __attribute__((weak)) LONG SMS_StatusToChars(LONG count, const LONG* statuses, WCHAR* letters);
