// operations_pending.cpp - the client's operations that refresh statuses: not built yet, so they answer
// E_NOTIMPL and callers take their plain paths.
#include "scc/source_control.h"

HRESULT CQX_SourceControl::RefreshStatus(LONG, LPCWSTR*, LONG, LONG*, LPWSTR*, LPWSTR*) { return E_NOTIMPL; }

HRESULT CQX_SourceControl::RefreshStatusList(LONG, LPCWSTR*, LPCWSTR*, LPCWSTR*, LONG, LONG, LONG*, LPWSTR*) {
  return E_NOTIMPL;
}
