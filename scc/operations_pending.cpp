// operations_pending.cpp - the client's operations that compare, query and refresh: not built yet, so they
// answer E_NOTIMPL (out values cleared) and callers take their plain paths. The extended status query
// answers "not available", which is what Connect reads.
#include "scc/source_control.h"

namespace {

HRESULT PendingNoAnswer(LONG* available) {
  if (available) *available = 0;
  return E_NOTIMPL;
}

}  // namespace

HRESULT CQX_SourceControl::Diff(LPCWSTR, LONG, LONG) { return E_NOTIMPL; }

HRESULT CQX_SourceControl::DiffEntries(LPCWSTR, LPCWSTR, LPCWSTR, LONG, LONG*, LPCWSTR) { return E_NOTIMPL; }

HRESULT CQX_SourceControl::History(LONG, LPCWSTR*, void*) { return E_NOTIMPL; }

HRESULT CQX_SourceControl::Properties(LPCWSTR) { return E_NOTIMPL; }

HRESULT CQX_SourceControl::QueryInfo(LONG, LPCWSTR*, LONG*) { return E_NOTIMPL; }

HRESULT CQX_SourceControl::IsQueryInfoExSupported(LONG* available) {
  if (!available) return E_FAIL;
  *available = 0;
  return S_OK;
}

HRESULT CQX_SourceControl::IsCheckoutExSupported(LONG* available) { return PendingNoAnswer(available); }

HRESULT CQX_SourceControl::IsCheckinExSupported(LONG* available) { return PendingNoAnswer(available); }

HRESULT CQX_SourceControl::IsUncheckoutExSupported(LONG* available) { return PendingNoAnswer(available); }

HRESULT CQX_SourceControl::QueryInfoEx(LONG, LPCWSTR*, LONG*, QueryInfoExCallbackRecord*) { return E_NOTIMPL; }

HRESULT CQX_SourceControl::CheckinEx(LONG, LPCWSTR*, LPCWSTR, void*, QueryInfoExCallbackRecord*) { return E_NOTIMPL; }

HRESULT CQX_SourceControl::CheckoutEx(LONG, LPCWSTR*, LPCWSTR, void*, QueryInfoExCallbackRecord*) {
  return E_NOTIMPL;
}

HRESULT CQX_SourceControl::UncheckoutEx(LONG, LPCWSTR*, void*, QueryInfoExCallbackRecord*) { return E_NOTIMPL; }

HRESULT CQX_SourceControl::RunScc() { return E_NOTIMPL; }

HRESULT CQX_SourceControl::CompareEntryWithFile(LPCWSTR, LPCWSTR, LPCWSTR, LONG*) { return E_NOTIMPL; }
