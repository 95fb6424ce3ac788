// provider.cpp - the interface of the provider base.
#include "framework/providers/provider.h"

// Hands itself out, with a new reference, for IID_IUB_Provider alone; any other identifier nulls
// *out and gives E_NOINTERFACE.
HRESULT CUB_Provider::QueryInterface(REFIID riid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!IsEqualIID(riid, IID_IUB_Provider)) return E_NOINTERFACE;
  *out = static_cast<IUB_Provider*>(this);
  AddRef();
  return S_OK;
}

HRESULT CUB_Provider::Reserved3(void*, void*) { return E_NOTIMPL; }
