// vexa_exports.cpp - the four exports that make open-library-API sessions.
#include "scc/vexa_session.h"

extern "C" HRESULT QX_CreateVexaSourceControlUsingInfo(IQX_ServiceContainer*, VexaConnectInfo*,
                                                       IQX_VexaSourceControl** out) {
  if (out) *out = nullptr;
  return E_NOTIMPL;
}

extern "C" HRESULT QX_CreateVexaSourceControlUsingExtendedInfo(IQX_ServiceContainer*, VexaConnectInfo*,
                                                               IQX_VexaSourceControl** out, LPCWSTR, LONG) {
  if (out) *out = nullptr;
  return E_NOTIMPL;
}

extern "C" HRESULT QX_CreateVexaSourceControlExUsingInfo(IQX_ServiceContainer*, VexaConnectInfo*,
                                                         IQX_VexaSourceControl** out) {
  if (out) *out = nullptr;
  return E_NOTIMPL;
}

extern "C" HRESULT QX_CreateVexaSourceControlExUsingExtendedInfo(IQX_ServiceContainer*, VexaConnectInfo*,
                                                                 IQX_VexaSourceControl** out, LPCWSTR, LONG) {
  if (out) *out = nullptr;
  return E_NOTIMPL;
}
