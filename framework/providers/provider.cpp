// provider.cpp - references and the interface of the provider base.
#include "framework/providers/provider.h"

HRESULT CUB_Provider::QueryInterface(REFIID riid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!IsEqualIID(riid, IID_IUB_Provider)) return E_NOINTERFACE;
  *out = static_cast<IUB_Provider*>(this);
  AddRef();
  return S_OK;
}

ULONG CUB_Provider::AddRef() { return static_cast<ULONG>(m_references.fetch_add(1) + 1); }

ULONG CUB_Provider::Release() {
  LONG left = m_references.fetch_sub(1) - 1;
  if (left == 0) {
    DeletingDestructor(1);
    return 0;
  }
  return static_cast<ULONG>(left);
}

HRESULT CUB_Provider::Reserved3(void*, void*) { return E_NOTIMPL; }

void CUB_Provider::DeletingDestructor(UINT flags) {
  if (flags & 1)
    delete this;
  else
    this->~CUB_Provider();
}
