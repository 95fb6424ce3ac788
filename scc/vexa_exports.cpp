// vexa_exports.cpp - the four exports that make open-library-API sessions: the caller gets the only
// reference besides the owner's registration.
#include "scc/vexa_session_object.h"

namespace {

// Makes a reference-counted session and hands it out as IQX_VexaSourceControl. The exports below
// differ in the session class and in whether they pass on a text and an offline value or leave
// them null and 0. The session's constructor does the rest: it builds the client from info and
// registers the session with the owner.
template <typename Session>
HRESULT CreateSession(IQX_ServiceContainer* owner, VexaConnectInfo* info, IQX_VexaSourceControl** out,
                      LPCWSTR credentialText, LONG offline) {
  if (!out) return E_POINTER;
  *out = nullptr;
  auto* session = new Session(owner, info, credentialText, offline);
  if (!session) return E_OUTOFMEMORY;
  const HRESULT result = session->QueryInterface(IID_IQX_VexaSourceControl, reinterpret_cast<void**>(out));
  // QueryInterface has taken the caller's reference by now, so the one held since creation is
  // given back. The other order could destroy the session before the caller had it.
  session->Release();
  return result;
}

}  // namespace

extern "C" HRESULT QX_CreateVexaSourceControlUsingInfo(IQX_ServiceContainer* host, VexaConnectInfo* info,
                                                       IQX_VexaSourceControl** out) {
  return CreateSession<CQX_VexaSourceControl>(host, info, out, nullptr, 0);
}

extern "C" HRESULT QX_CreateVexaSourceControlUsingExtendedInfo(IQX_ServiceContainer* host, VexaConnectInfo* info,
                                                               IQX_VexaSourceControl** out, LPCWSTR logFile,
                                                               LONG offline) {
  // The text reaches the constructor as credentialText; the client's log file is set from
  // info->logFile.
  return CreateSession<CQX_VexaSourceControl>(host, info, out, logFile, offline);
}

extern "C" HRESULT QX_CreateVexaSourceControlExUsingInfo(IQX_ServiceContainer* owner, VexaConnectInfo* info,
                                                         IQX_VexaSourceControl** out) {
  return CreateSession<CQX_VexaSourceControlEx>(owner, info, out, nullptr, 0);
}

extern "C" HRESULT QX_CreateVexaSourceControlExUsingExtendedInfo(IQX_ServiceContainer* owner, VexaConnectInfo* info,
                                                                 IQX_VexaSourceControl** out, LPCWSTR password,
                                                                 LONG offline) {
  return CreateSession<CQX_VexaSourceControlEx>(owner, info, out, password, offline);
}
