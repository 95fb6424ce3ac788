// vexa_session.h - sessions of the open library API: a target set and refreshed from source control without
// the painter. Two kinds share one interface, one connection record and one body (CQX_VexaSession): the
// provider-driven session fetches the target, the application source and the entries from the provider; the
// file-map session works from the local project folder and the libraries' map files only.
#pragma once

#include <ide_objects.h>
#include <qxshr190.h>
#include <qxsys190/context.h>
#include <windows.h>

#include <atomic>
#include <cstddef>

#include "framework/holders/shared_allocation.h"
#include "framework/utilities/source_control_client.h"

class CQX_SourceControl;

// {10605061-A381-43F2-97DF-69782F6A00EA}: an open-library-API session, which owns a client of its own.
inline constexpr IID IID_IQX_VexaSourceControl = {
    0x10605061, 0xA381, 0x43F2, {0x97, 0xDF, 0x69, 0x78, 0x2F, 0x6A, 0x00, 0xEA}};

// What the owner of a session hands out under {00E541B0-AF00-11D1-BB3E-000086095DDA}: the IDE context record,
// of which the session uses the pool, the handle slot (`compiler`, filled from the virtual-machine session
// before an import when empty) and the virtual-machine session (`vm`); the import service takes it whole.
using VexaSessionContext = IdeContext;

// The caller's connection record; the session keeps a pointer, reads it throughout and rewrites two paths in
// place. Texts are zero-terminated UTF-16.
struct VexaConnectInfo {
  LONG reserved0;
  WCHAR providerName[32];       // "CM Synergy": case-sensitive paths; "DU Dovezi": the project is a folder
  LONG capabilities;            // written by Connect (provider-driven, online)
  WCHAR userId[32];
  WCHAR project[301];
  WCHAR localProjectPath[301];  // made absolute at creation
  WCHAR auxProjectPath[301];
  WCHAR logFile[301];           // empty: the client gets no log settings
  LONG reserved1[2];
  LONG commentLength;           // written by Connect (provider-driven, online)
  LONG logAppend;
  LONG reserved2;
  LONG deleteGeneratedFiles;    // non-zero: imported source files are deleted (not with IMPORT ONLY)
};
static_assert(offsetof(VexaConnectInfo, providerName) == 4);
static_assert(offsetof(VexaConnectInfo, capabilities) == 68);
static_assert(offsetof(VexaConnectInfo, userId) == 72);
static_assert(offsetof(VexaConnectInfo, project) == 136);
static_assert(offsetof(VexaConnectInfo, localProjectPath) == 738);
static_assert(offsetof(VexaConnectInfo, auxProjectPath) == 1340);
static_assert(offsetof(VexaConnectInfo, logFile) == 1942);
static_assert(offsetof(VexaConnectInfo, commentLength) == 2552);
static_assert(offsetof(VexaConnectInfo, logAppend) == 2556);
static_assert(offsetof(VexaConnectInfo, deleteGeneratedFiles) == 2564);
static_assert(sizeof(VexaConnectInfo) == 2568);
inline constexpr size_t kVexaPathCapacity = 301;

// Target mode flags of SetTarget.
inline constexpr LONG kVexaRefreshAll = 0x1;
inline constexpr LONG kVexaRefreshOutOfDate = 0x2;
inline constexpr LONG kVexaImportOnly = 0x4;
inline constexpr LONG kVexaExcludeCheckout = 0x8;

// Result codes of the session's operations.
inline constexpr HRESULT kVexaNoNames = -1;
inline constexpr HRESULT kVexaNoApplicationLibrary = -5;
inline constexpr HRESULT kVexaNotInRefreshList = -6;
inline constexpr HRESULT kVexaLibraryFailed = -7;
inline constexpr HRESULT kVexaNoApplication = -13;
inline constexpr HRESULT kVexaListFailed = -22;
inline constexpr HRESULT kVexaProviderRegistry = -23;
inline constexpr HRESULT kVexaProviderLibrary = -24;
inline constexpr HRESULT kVexaConnectFailed = -25;
inline constexpr HRESULT kVexaProjectNotOpen = -26;
inline constexpr HRESULT kVexaTargetMissing = -27;
inline constexpr HRESULT kVexaTargetUnreadable = -28;
inline constexpr HRESULT kVexaNoClient = -29;
inline constexpr HRESULT kVexaOfflineNeedsImportOnly = -30;
inline constexpr HRESULT kVexaOfflineNoCacheFile = -31;
inline constexpr HRESULT kVexaOfflineCacheUnreadable = -32;

struct IQX_VexaSourceControl : IUnknown {
  // 3: connects the session's client.
  virtual HRESULT Connect() = 0;
  // 4: reads the target file, makes its libraries and application current; *out enumerates the library list.
  virtual HRESULT SetTarget(IStringObject* target, LONG flags, IEnumObjects** out) = 0;
  // 5: takes the named libraries off the refresh list.
  virtual HRESULT ExcludeLibraryList(LPCWSTR* names, LONG count) = 0;
  // 6: imports and rebuilds the refresh libraries' objects (kind 0 full, 1 incremental, 2 migrate).
  virtual HRESULT RefreshTarget(LONG kind) = 0;
  // 7: the session's client, referenced for the caller; E_NOINTERFACE without one.
  virtual HRESULT GetSourceControl(IQX_SourceControl** out) = 0;
  // 8: whether map files are used as they lie on disk; E_FAIL without an out argument.
  virtual HRESULT GetImportOnly(LONG* importOnly) = 0;
  // 9: disconnects and drops the client, unregisters from the owner.
  virtual HRESULT Close() = 0;
  // 10: the latest version of files named relative to the current directory.
  virtual HRESULT GetLatestVersion(LONG count, LPCWSTR* names) = 0;
  // 11: E_FAIL without an out argument.
  virtual HRESULT GetOffline(LONG* offline) = 0;
  // 12: the status-cache file for offline EXCLUDE CHECKOUT (the name with its extension made "qxc").
  virtual HRESULT SetStatusCacheFile(LPCWSTR name) = 0;
  // 13: destroys the object; flags 1 also frees its block.
  virtual void DeletingDestructor(UINT flags) = 0;
};

extern "C" {
// Provider-driven sessions; the extended form names the client's log file and connects offline when asked.
// The caller holds the only reference; E_OUTOFMEMORY when the object cannot be made.
__attribute__((visibility("default"))) HRESULT QX_CreateVexaSourceControlUsingInfo(IQX_ServiceContainer* host,
                                                                                  VexaConnectInfo* info,
                                                                                  IQX_VexaSourceControl** out);
__attribute__((visibility("default"))) HRESULT QX_CreateVexaSourceControlUsingExtendedInfo(
    IQX_ServiceContainer* host, VexaConnectInfo* info, IQX_VexaSourceControl** out, LPCWSTR logFile, LONG offline);
// File-map sessions; the extended form passes a password to the client and connects offline when asked.
__attribute__((visibility("default"))) HRESULT QX_CreateVexaSourceControlExUsingInfo(IQX_ServiceContainer* owner,
                                                                                    VexaConnectInfo* info,
                                                                                    IQX_VexaSourceControl** out);
__attribute__((visibility("default"))) HRESULT QX_CreateVexaSourceControlExUsingExtendedInfo(
    IQX_ServiceContainer* owner, VexaConnectInfo* info, IQX_VexaSourceControl** out, LPCWSTR password, LONG offline);
}
