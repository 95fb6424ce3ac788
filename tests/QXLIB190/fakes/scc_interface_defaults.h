// scc_interface_defaults.h - the SCC client's interfaces with every operation answering E_NOTIMPL, so that a
// fake overrides only what its tests reach.
#pragma once

#include "framework/utilities/source_control_client.h"

namespace fakes {

// Supplies failing bodies for the source-control client and properties interfaces, so that a
// derived fake can be instantiated after overriding just the calls its tests reach. Neither class
// implements QueryInterface, AddRef or Release; the derived class has to bring reference counting
// and decide which interfaces it admits to. Apart from GetTargetMap and GetConnection, the bodies
// leave output arguments as they were, so a caller must look at the HRESULT before it reads a
// result. Nothing is recorded or stored here: a setter that fails has no effect on the getter
// beside it.
class SccClientDefaults : public IQX_SourceControl, public IQX_SourceControlOperations {
 public:
  // IQX_SourceControl
  HRESULT Connect() override { return E_NOTIMPL; }
  HRESULT Disconnect() override { return E_NOTIMPL; }
  HRESULT IsConnected(LONG*) override { return E_NOTIMPL; }
  // Clears the result when there is a place for it, so a caller that tests the pointer instead of
  // the HRESULT also finds no map.
  HRESULT GetTargetMap(IUnknown*, IStringObject*, LONG, IQX_SourceControlMap** out) override {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }
  // Answers E_FAIL, not E_NOTIMPL: the same code the recording client gives when its test has set
  // hasConnection to false.
  HRESULT GetConnection(QX_SccConnection** out) override {
    if (out) *out = nullptr;
    return E_FAIL;
  }
  // Neither the status nor the version buffer is written, so the caller's initial values survive
  // the call.
  HRESULT GetStatus(LPCWSTR, LONG*, LPWSTR) override { return E_NOTIMPL; }
  HRESULT GetCachedStatus(LPCWSTR, LONG*, LPWSTR) override { return E_NOTIMPL; }
  HRESULT SetRefreshStatus(LPCWSTR, LONG, LPCWSTR) override { return E_NOTIMPL; }
  HRESULT FormatStatusText(LONG, LPWSTR, LONG) override { return E_NOTIMPL; }
  HRESULT MarkStatusStale(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT OpenProject(LONG, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR) override { return E_NOTIMPL; }
  HRESULT MapLookupForItem(IUnknown*, IEnumObjects*, LONG) override { return E_NOTIMPL; }
  HRESULT MapLookup(LONG) override { return E_NOTIMPL; }
  // The list is not walked and the count is not set; a fake that reports differences has to write
  // both its result and the LONG.
  HRESULT DiffEntryList(ShrList*, IUnknown*, LONG*) override { return E_NOTIMPL; }
  HRESULT WriteLocalFile(LPCWSTR, const void*, LONG, LONG) override { return E_NOTIMPL; }
  // The request is dropped, so a test that checks queue requests needs an override that stores
  // them.
  HRESULT QueueControl(LONG) override { return E_NOTIMPL; }
  HRESULT UpdateOfflineStatusCache(LONG, LONG) override { return E_NOTIMPL; }
  // The block is neither read nor freed here. An override that accepts it has to settle who
  // releases it; ScriptedSccClient frees the request itself.
  HRESULT ProcessQueue(void*) override { return E_NOTIMPL; }
  HRESULT SetProgress(SHORT) override { return E_NOTIMPL; }
  HRESULT GetProgress(SHORT*) override { return E_NOTIMPL; }
  // The handle is not kept or closed, so it stays the caller's.
  HRESULT SetRefreshThread(HANDLE) override { return E_NOTIMPL; }
  HRESULT GetRefreshThread(HANDLE*) override { return E_NOTIMPL; }
  HRESULT IsMultiThreaded(LONG*) override { return E_NOTIMPL; }
  HRESULT IsCaseSensitive(LONG*) override { return E_NOTIMPL; }
  HRESULT GetCaseSensitiveFileName(LPCWSTR, LPWSTR) override { return E_NOTIMPL; }
  HRESULT RefreshEntryListStatus(ShrList*, LONG) override { return E_NOTIMPL; }
  // Fails instead of answering 0: code that ignores the HRESULT would go on with whatever its own
  // variable held.
  HRESULT IsMultiCheckout(LONG*) override { return E_NOTIMPL; }
  HRESULT IsCheckoutNoLock(LONG*) override { return E_NOTIMPL; }
  HRESULT QueryStatus(LPCWSTR, LONG*, LPWSTR, LONG) override { return E_NOTIMPL; }
  HRESULT GetIdeWindow(HWND*) override { return E_NOTIMPL; }
  HRESULT GetTag(LONG*) override { return E_NOTIMPL; }
  HRESULT SetTag(LONG) override { return E_NOTIMPL; }
  // A fake is deleted by its last Release.
  void DeletingDestructor(UINT) override {}
  // IQX_SourceControlOperations
  HRESULT Get(LONG, LPCWSTR*, void*) override { return E_NOTIMPL; }
  // The operations below touch no file and look at no path, so null arrays and a count of zero
  // give the same failure as real input.
  HRESULT Checkout(LONG, LPCWSTR*, LPCWSTR, void*) override { return E_NOTIMPL; }
  HRESULT Checkin(LONG, LPCWSTR*, LPCWSTR, void*) override { return E_NOTIMPL; }
  HRESULT Uncheckout(LONG, LPCWSTR*, void*) override { return E_NOTIMPL; }
  HRESULT Add(LONG, LPCWSTR*, LPCWSTR, void*, LONG*) override { return E_NOTIMPL; }
  HRESULT Remove(LONG, LPCWSTR*, LPCWSTR, void*) override { return E_NOTIMPL; }
  HRESULT Diff(LPCWSTR, LONG, LONG) override { return E_NOTIMPL; }
  HRESULT DiffEntries(LPCWSTR, LPCWSTR, LPCWSTR, LONG, LONG*, LPCWSTR) override { return E_NOTIMPL; }
  HRESULT History(LONG, LPCWSTR*, void*) override { return E_NOTIMPL; }
  HRESULT Properties(LPCWSTR) override { return E_NOTIMPL; }
  // The status array stays unwritten. An override has to fill one entry for each path counted by
  // the first argument.
  HRESULT RefreshStatus(LONG, LPCWSTR*, LONG, LONG*, LPWSTR*, LPWSTR*) override { return E_NOTIMPL; }
  HRESULT RefreshStatusList(LONG, LPCWSTR*, LPCWSTR*, LPCWSTR*, LONG, LONG, LONG*, LPWSTR*) override {
    return E_NOTIMPL;
  }
  HRESULT QueryInfo(LONG, LPCWSTR*, LONG*) override { return E_NOTIMPL; }
  // The four support probes fail as well, which is not the same as answering "not supported" with
  // S_OK and 0. A fake whose caller branches on the flag should override the probe.
  HRESULT IsQueryInfoExSupported(LONG*) override { return E_NOTIMPL; }
  HRESULT IsCheckoutExSupported(LONG*) override { return E_NOTIMPL; }
  HRESULT IsCheckinExSupported(LONG*) override { return E_NOTIMPL; }
  HRESULT IsUncheckoutExSupported(LONG*) override { return E_NOTIMPL; }
  // The callback record is ignored, so its version texts and answered marks keep what the caller
  // put there.
  HRESULT QueryInfoEx(LONG, LPCWSTR*, LONG*, QueryInfoExCallbackRecord*) override { return E_NOTIMPL; }
  HRESULT CheckinEx(LONG, LPCWSTR*, LPCWSTR, void*, QueryInfoExCallbackRecord*) override { return E_NOTIMPL; }
  HRESULT CheckoutEx(LONG, LPCWSTR*, LPCWSTR, void*, QueryInfoExCallbackRecord*) override { return E_NOTIMPL; }
  HRESULT UncheckoutEx(LONG, LPCWSTR*, void*, QueryInfoExCallbackRecord*) override { return E_NOTIMPL; }
  HRESULT RunScc() override { return E_NOTIMPL; }
  HRESULT CompareEntryWithFile(LPCWSTR, LPCWSTR, LPCWSTR, LONG*) override { return E_NOTIMPL; }
  // Allocates nothing and leaves the array pointer alone, so there is nothing to hand to
  // FreeFileArray after this failure.
  HRESULT BuildFileArray(LONG, LPCWSTR*, char***) override { return E_NOTIMPL; }
  HRESULT FreeFileArray(LONG, char**) override { return E_NOTIMPL; }
};

// The same scheme for the properties interface. With a single interface base, a derived object
// converts to IUnknown without ambiguity.
class SccPropertiesDefaults : public IQX_SourceControlProperties {
 public:
  // Getters that give out a string object do not clear the pointer, so callers should start with
  // null if they release it afterwards.
  HRESULT GetLogFile(IStringObject**) override { return E_NOTIMPL; }
  HRESULT SetLogFile(IStringObject*) override { return E_NOTIMPL; }
  HRESULT SetProvider(IStringObject*) override { return E_NOTIMPL; }
  HRESULT GetProvider(IStringObject**) override { return E_NOTIMPL; }
  HRESULT SetUserId(IStringObject*) override { return E_NOTIMPL; }
  HRESULT GetUserId(IStringObject**) override { return E_NOTIMPL; }
  HRESULT SetProject(IStringObject*) override { return E_NOTIMPL; }
  HRESULT GetProject(IStringObject**) override { return E_NOTIMPL; }
  HRESULT SetAuxProject(IStringObject*) override { return E_NOTIMPL; }
  HRESULT GetAuxProject(IStringObject**) override { return E_NOTIMPL; }
  HRESULT SetLocalRoot(IStringObject*) override { return E_NOTIMPL; }
  HRESULT GetLocalRoot(IStringObject**) override { return E_NOTIMPL; }
  // Reloads nothing; values that a derived fake keeps are not refreshed through this call.
  HRESULT ReloadOptions() override { return E_NOTIMPL; }
  HRESULT GetLogging(LONG*) override { return E_NOTIMPL; }
  HRESULT SetLogging(LONG) override { return E_NOTIMPL; }
  HRESULT GetLogAppend(LONG*) override { return E_NOTIMPL; }
  HRESULT SetLogAppend(LONG) override { return E_NOTIMPL; }
  HRESULT GetCheckinComments(LONG*) override { return E_NOTIMPL; }
  HRESULT GetOffline(LONG*) override { return E_NOTIMPL; }
  HRESULT SetDelGenFiles(LONG) override { return E_NOTIMPL; }
  HRESULT GetDelGenFiles(LONG*) override { return E_NOTIMPL; }
  HRESULT GetRefreshRate(LONG*) override { return E_NOTIMPL; }
  HRESULT SetDiffFiles(LONG) override { return E_NOTIMPL; }
  HRESULT GetDiffFiles(LONG*) override { return E_NOTIMPL; }
  HRESULT GetLogLevel(LONG*) override { return E_NOTIMPL; }
  // Neither argument is remembered, so GetUnattended does not reflect it unless a fake overrides
  // both.
  HRESULT SetUnattended(LONG, LONG) override { return E_NOTIMPL; }
  HRESULT GetUnattended(LONG*) override { return E_NOTIMPL; }
  HRESULT GetUnattendedOffline(LONG*) override { return E_NOTIMPL; }
  HRESULT SetDiffStrategy(LONG) override { return E_NOTIMPL; }
  HRESULT GetDiffStrategy(LONG*) override { return E_NOTIMPL; }
  HRESULT GetClobberFiles(LONG*) override { return E_NOTIMPL; }
  HRESULT GetMaxArraySize(LONG*) override { return E_NOTIMPL; }
  HRESULT GetCredentialText(IStringObject**) override { return E_NOTIMPL; }
  HRESULT SetConnectionChanged(LONG) override { return E_NOTIMPL; }
  // Leaves the flag unwritten; a fake that reports a changed connection must write it and return
  // success.
  HRESULT GetConnectionChanged(LONG*) override { return E_NOTIMPL; }
  HRESULT SetTextOutLevel(LONG) override { return E_NOTIMPL; }
  HRESULT GetTextOutLevel(LONG*) override { return E_NOTIMPL; }
  HRESULT GetMapRefresh(LONG*) override { return E_NOTIMPL; }
};

}  // namespace fakes
