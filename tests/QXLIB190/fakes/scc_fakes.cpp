// scc_fakes.cpp - the SCC client and status view of the item utility tests; QX_GetSourceControl is weak, as
// the module's declaration is.
#include "fakes/scc_fakes.h"

#include "fakes/counted.h"
#include <ide_objects.h>
#include <ide_services.h>
#include <qxshr190.h>

#include "fakes/scc_interface_defaults.h"
#include "fakes/scc_properties_fakes.h"
#include "framework/utilities/source_control_client.h"
#include "framework/utilities/source_control_properties.h"

namespace fakes {
namespace {

// Serves source-control requests from the shared state in Scc(): most getters copy their answers
// out of it, and accepted calls with paths or queue requests are appended to its lists. A test
// therefore sets the fields before the code under test runs and reads the lists afterwards.
// QX_GetSourceControl tries the client that the workspace gives first and makes a recording Client
// only when workspaceHasClient is set. The clients and status views share this one state, so
// ResetSccFakes starts afresh for them all.
std::u16string TextOr(LPCWSTR text) { return text ? text : u"<null>"; }
// The pointer borrows the string's buffer, so it holds only until that string is changed or reset.
LPCWSTR TextOrNull(const std::u16string& text) { return text.empty() ? nullptr : text.c_str(); }

class Client final : public Counted<SccClientDefaults> {
 public:
  explicit Client(bool withOperations) : m_withOperations(withOperations) {}
  HRESULT QueryInterface(REFIID riid, void** out) override {
    *out = nullptr;
    // Two bases lead to IUnknown, so it is answered through one fixed base to keep the object's
    // COM identity the same.
    if (IsEqualIID(riid, IID_IUnknown))
      *out = static_cast<IQX_SourceControl*>(this);
    else if (m_withOperations && IsEqualIID(riid, IID_IQX_SourceControlOperations))
      *out = static_cast<IQX_SourceControlOperations*>(this);
    // The menu rules: the client's properties, asked by interface id.
    else if (IsEqualIID(riid, IID_IQX_SourceControlProperties))
      return (*out = NewSccPropertiesObject()) ? S_OK : E_OUTOFMEMORY;
    else
      return E_NOINTERFACE;
    // Counts only the client itself. The properties object returned above already carries its
    // first reference.
    AddRef();
    return S_OK;
  }
  HRESULT IsConnected(LONG* connected) override {
    *connected = Scc().isConnected;
    return S_OK;
  }
  // The version buffer is left untouched; the status is the same for each path.
  HRESULT GetStatus(LPCWSTR path, LONG* status, LPWSTR) override {
    Scc().statusPaths.push_back(TextOr(path));
    *status = Scc().cachedStatus;
    return S_OK;
  }
  HRESULT SetRefreshStatus(LPCWSTR path, LONG status, LPCWSTR version) override {
    Scc().statusUpdates.push_back({TextOr(path), status, TextOr(version)});
    return S_OK;
  }
  HRESULT IsQueryInfoExSupported(LONG* available) override {
    *available = Scc().queryInfoEx;
    return S_OK;
  }
  // The records are members, refilled from Scc() on each call, so a caller sees later changes only
  // after asking again and must not free what it gets.
  HRESULT GetConnection(QX_SccConnection** connection) override {
    if (!Scc().hasConnection) return E_FAIL;
    m_connection.connected = Scc().connected;
    m_provider.features = Scc().providerFeatures;
    m_provider.state = Scc().providerState;
    m_provider.reportTitle = TextOrNull(Scc().reportTitle);
    m_provider.reportLabel = TextOrNull(Scc().reportLabel);
    m_provider.reportFile = TextOrNull(Scc().reportFile);
    m_connection.provider = &m_provider;
    *connection = &m_connection;
    return S_OK;
  }
  HRESULT QueueControl(LONG request) override {
    Scc().queueRequests.push_back(request);
    return S_OK;
  }
  HRESULT IsMultiCheckout(LONG* multiple) override {
    *multiple = Scc().multipleCheckout;
    return S_OK;
  }
  HRESULT GetTag(LONG* pending) override {
    *pending = Scc().pending;
    return S_OK;
  }
  // Answers status 3 and version "4" whatever Scc() holds, unlike GetStatus, which follows
  // cachedStatus.
  HRESULT GetCachedStatus(LPCWSTR path, LONG* status, LPWSTR version) override {
    Scc().cachedPaths.push_back(TextOr(path));
    *status = 3;
    // The caller's buffer needs room for 260 characters, the terminator included.
    if (version) lstrcpynW(version, u"4", 260);
    return S_OK;
  }
  HRESULT RefreshStatusList(LONG count, LPCWSTR* paths, LPCWSTR* libraryPaths, LPCWSTR* objectNames, LONG mode,
                            LONG flag, LONG* status, LPWSTR* versions) override {
    // One file per call; another count is refused before anything is recorded.
    if (count != 1) return E_INVALIDARG;
    Scc().refreshes.push_back({TextOr(paths[0]), libraryPaths ? TextOr(libraryPaths[0]) : u"<null>",
                               objectNames ? TextOr(objectNames[0]) : u"<null>", mode, flag});
    // The call is already recorded here, so a test also sees a refresh that fails; status and
    // version stay unwritten.
    if (FAILED(Scc().refreshResult)) return Scc().refreshResult;
    // The menu rules: a status per file where the test gave one.
    auto own = Scc().fileStatus.find(TextOr(paths[0]));
    *status = own != Scc().fileStatus.end() ? own->second : Scc().status;
    if (versions && versions[0]) lstrcpynW(versions[0], Scc().versionText.c_str(), 260);
    return S_OK;
  }

 private:
  bool m_withOperations;
  QX_SccConnection m_connection = {};
  QX_SccProviderRecord m_provider = {};
};

class StatusView final : public Counted<IPL_StatusView> {
 public:
  HRESULT QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT StatusRefreshed(LPCWSTR path, LONG, LONG*) override {
    Scc().statusViewPaths.push_back(TextOr(path));
    return S_OK;
  }
};

}  // namespace

void PrintTo(const RefreshCall& call, std::ostream* os) {
  *os << text::ToUtf8(call.path) << " | " << text::ToUtf8(call.libraryPath) << " | " << text::ToUtf8(call.objectName)
      << " | mode " << call.mode << " | flag " << call.flag;
}

SccFakes& Scc() {
  static SccFakes fakes;
  return fakes;
}

// Assigning a fresh object empties the lists and brings back the defaults, such as status 0x1001
// and version "1.4".
void ResetSccFakes() { Scc() = SccFakes(); }

InterfacePtr<IUnknown> NewSccClient(bool withOperations) {
  return InterfacePtr<IUnknown>::Adopt(static_cast<IQX_SourceControl*>(new Client(withOperations)));
}

InterfacePtr<IPL_StatusView> NewStatusView() { return InterfacePtr<IPL_StatusView>::Adopt(new StatusView()); }

}  // namespace fakes

// As the client's entry point: the workspace service's slot 22 first (the scripted client, when a test bound
// one to the host), then the recording client when the test asks for it.
extern "C" HRESULT QX_GetSourceControl(IUnknown* object, IQX_SourceControl** out) {
  *out = nullptr;
  if (!object) return E_INVALIDARG;
  InterfacePtr<IQX_ServiceContainer> services;
  // The host's own workspace interface: the object the service gives is of that type.
  InterfacePtr<IQX_Workspace> workspace;
  // The object may be a service container or the workspace itself; without a container it is asked
  // directly.
  if (SUCCEEDED(object->QueryInterface(IID_IQX_ServiceContainer, reinterpret_cast<void**>(services.Out()))) &&
      services)
    services->QueryService(IID_IQX_IdeWorkspace, reinterpret_cast<void**>(workspace.Out()));
  else
    object->QueryInterface(IID_IQX_IdeWorkspace, reinterpret_cast<void**>(workspace.Out()));
  InterfacePtr<IUnknown> bound;
  // Only S_OK counts, so a success code such as S_FALSE falls through to the recording client, as
  // does a bound object without the interface.
  if (workspace && workspace->GetSccClient(bound.Out()) == S_OK && bound &&
      SUCCEEDED(bound->QueryInterface(IID_IQX_SourceControl, reinterpret_cast<void**>(out))) && *out)
    return S_OK;
  // False by default, so a test without a bound client gets E_FAIL until it asks for one.
  if (!fakes::Scc().workspaceHasClient) return E_FAIL;
  *out = new fakes::Client(true);
  return S_OK;
}
