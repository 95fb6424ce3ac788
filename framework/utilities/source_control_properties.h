// source_control_properties.h - the settings of a workspace's SCC client that the entry services read: the
// log file, the user, the configured log level and the unattended flag, and the rest of
// the client's settings.
#pragma once

#include <qxshr190.h>
#include <windows.h>

// {D1A20970-88A8-11D3-9D8F-00104BA05EBE}
inline constexpr IID IID_IQX_SourceControlProperties = {
    0xD1A20970, 0x88A8, 0x11D3, {0x9D, 0x8F, 0x00, 0x10, 0x4B, 0xA0, 0x5E, 0xBE}};

// Getters fail with E_FAIL for a null out pointer; strings go out with a reference for the caller.
struct IQX_SourceControlProperties : IUnknown {
  // 3: the log file, referenced for the caller; fails with null when none is set.
  virtual HRESULT GetLogFile(IStringObject** out) = 0;
  virtual HRESULT SetLogFile(IStringObject* file) = 0;
  // 5 to 14: the connection's texts.
  virtual HRESULT SetProvider(IStringObject* text) = 0;
  virtual HRESULT GetProvider(IStringObject** out) = 0;  // such as "Perforce SCM"
  virtual HRESULT SetUserId(IStringObject* text) = 0;
  // 8: the user id; its text is the user name.
  virtual HRESULT GetUserId(IStringObject** out) = 0;
  virtual HRESULT SetProject(IStringObject* text) = 0;
  virtual HRESULT GetProject(IStringObject** out) = 0;
  virtual HRESULT SetAuxProject(IStringObject* text) = 0;
  virtual HRESULT GetAuxProject(IStringObject** out) = 0;
  virtual HRESULT SetLocalRoot(IStringObject* text) = 0;
  virtual HRESULT GetLocalRoot(IStringObject** out) = 0;
  // 15: reads the workspace's option settings again.
  virtual HRESULT ReloadOptions() = 0;
  virtual HRESULT GetLogging(LONG* on) = 0;
  virtual HRESULT SetLogging(LONG on) = 0;
  virtual HRESULT GetLogAppend(LONG* append) = 0;
  virtual HRESULT SetLogAppend(LONG append) = 0;
  virtual HRESULT GetCheckinComments(LONG* comments) = 0;
  virtual HRESULT GetOffline(LONG* offline) = 0;
  // 22, 23: "DelGenFiles"; Show History deletes a reloaded local file when it is nonzero.
  virtual HRESULT SetDelGenFiles(LONG value) = 0;
  virtual HRESULT GetDelGenFiles(LONG* value) = 0;
  virtual HRESULT GetRefreshRate(LONG* minutes) = 0;
  virtual HRESULT SetDiffFiles(LONG value) = 0;
  virtual HRESULT GetDiffFiles(LONG* value) = 0;
  // 27: 0 while logging is off, else the level kept when it was switched on.
  virtual HRESULT GetLogLevel(LONG* level) = 0;
  virtual HRESULT SetUnattended(LONG unattended, LONG offline) = 0;
  // 29
  virtual HRESULT GetUnattended(LONG* unattended) = 0;
  virtual HRESULT GetUnattendedOffline(LONG* offline) = 0;
  // 31, 32: the diff strategy: 2 "VersionNumber", 4 "OutofdateFlag", 8 "TempVsLocalPP", 0x10 "SccDiff".
  virtual HRESULT SetDiffStrategy(LONG strategy) = 0;
  virtual HRESULT GetDiffStrategy(LONG* strategy) = 0;
  virtual HRESULT GetClobberFiles(LONG* clobber) = 0;
  virtual HRESULT GetMaxArraySize(LONG* size) = 0;
  virtual HRESULT GetCredentialText(IStringObject** out) = 0;
  virtual HRESULT SetConnectionChanged(LONG changed) = 0;
  virtual HRESULT GetConnectionChanged(LONG* changed) = 0;
  virtual HRESULT SetTextOutLevel(LONG level) = 0;
  virtual HRESULT GetTextOutLevel(LONG* level) = 0;
  virtual HRESULT GetMapRefresh(LONG* minutes) = 0;
};

// The properties of the workspace that the object (IDE object or service provider) leads to, referenced for
// the caller; a negative code or null when there are none. Weak, so that the module links without the SCC
// client; callers check the address.
extern "C" __attribute__((weak)) HRESULT QX_GetSourceControlProperties(IUnknown* object,
                                                                        IQX_SourceControlProperties** out);
