// context.cpp - the context record of the IDE in this process and the services it knows by class id.
#include <qxsys190/context.h>
#include <qxsys190/targets.h>
#include <ide_objects.h>
#include <qxsys190/ide_messages.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Holds the process-wide current context and a table of services keyed by class id, and answers
// IDE queries from them. The context is an atomic pointer, set by SysSetContext and used as the
// default where a caller passes null. The service table is guarded by one lock and owns a
// reference to each registered object. Calls into those objects are made after the lock is
// released, so they may use the table themselves.
constexpr HRESULT kClassNotRegistered = static_cast<HRESULT>(0x80040154);

std::atomic<IdeContext*> g_context{nullptr};

struct RegisteredService {
  CLSID id;
  IUnknown* object;
};

std::mutex& ServicesLock() {
  static std::mutex lock;
  return lock;
}
std::vector<RegisteredService>& Services() {
  // Allocated once and not destroyed, so the table is still usable by code that runs during
  // process exit.
  static auto* services = new std::vector<RegisteredService>;
  return *services;
}

bool SameId(REFGUID a, REFGUID b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }

}  // namespace

SYSAPI IdeContext* SysGetContext() { return g_context.load(); }

SYSAPI IUnknown* SysGetWorkspace(IdeContext* context) {
  if (!context) context = SysGetContext();
  if (!context || !context->serviceProvider) return nullptr;
  IUnknown* workspace = nullptr;
  if (FAILED(context->serviceProvider->QueryService(IID_IQX_IdeWorkspace, reinterpret_cast<void**>(&workspace))))
    return nullptr;
  return workspace;
}

SYSAPI void SysSetContext(IdeContext* context) {
  // A target record describes the context it was made for; it goes when that context does.
  if (g_context.exchange(context) != context) qxsys::FreeTargetRecords(context);
}

SYSAPI HRESULT SysRegisterService(REFCLSID service, IUnknown* object) {
  if (!object) return E_POINTER;
  // The new reference must come before the revoke: when the same object is registered again, the
  // table's reference may be its last one, and revoking first would destroy it.
  object->AddRef();
  // SysRevokeService takes the same non-recursive lock, so it has to run before the guard below.
  SysRevokeService(service);
  std::lock_guard guard(ServicesLock());
  Services().push_back({service, object});
  return S_OK;
}

SYSAPI HRESULT SysRevokeService(REFCLSID service) {
  IUnknown* revoked = nullptr;
  {
    std::lock_guard guard(ServicesLock());
    auto& services = Services();
    for (auto it = services.begin(); it != services.end(); ++it) {
      if (!SameId(it->id, service)) continue;
      revoked = it->object;
      services.erase(it);
      break;
    }
  }
  if (!revoked) return S_FALSE;
  // Released outside the lock because the last release can run the object's destructor, which may
  // call back into this table and would deadlock.
  revoked->Release();
  return S_OK;
}

SYSAPI HRESULT SysGetRegisteredService(IUnknown*, REFCLSID service, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  IUnknown* found = nullptr;
  {
    std::lock_guard guard(ServicesLock());
    for (const auto& entry : Services())
      if (SameId(entry.id, service)) found = entry.object;
    if (!found) return kClassNotRegistered;
    // Taken while still locked: otherwise another thread could revoke the service and free the
    // object before QueryInterface runs.
    found->AddRef();
  }
  HRESULT result = found->QueryInterface(iid, out);
  found->Release();
  return result;
}

SYSAPI IUnknown* SysGetMenuExtender(IdeContext* context) {
  if (!context) context = SysGetContext();
  return context ? context->menuExtender : nullptr;
}

SYSAPI LONG SysMenuExtenderGate() { return SysGetMenuExtender(nullptr) ? 1 : 0; }

SYSAPI LONG SysOpenFile(LPCWSTR path, LONG open) {
  IdeContext* context = SysGetContext();
  if (!context || !context->openFile || !path || !*path) return 0;
  // With open zero the call is a question: 1 says that a path could be passed to the context's
  // handler, and nothing is opened.
  if (!open) return 1;
  return context->openFile(context, path);
}

SYSAPI HRESULT SysGetGlobalService(IUnknown* ideObject, REFIID service, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!ideObject) return E_INVALIDARG;
  // The IDE object is its service container.
  IQX_ServiceContainer* services = nullptr;
  if (FAILED(ideObject->QueryInterface(IID_IQX_ServiceContainer, reinterpret_cast<void**>(&services))) || !services)
    return E_NOINTERFACE;
  HRESULT result = services->QueryService(service, out);
  services->Release();
  return result;
}

SYSAPI HRESULT SysQueryService(IdeContext*, const void* request, IStringObject** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!request) return E_INVALIDARG;
  // The painter request: the object's name and library (260 characters each), 6 bytes, the painter code.
  const auto* bytes = static_cast<const BYTE*>(request);
  // One element longer than the 260 copied and zero-filled, so a field that uses its full length
  // still ends in a null.
  WCHAR name[261] = {}, library[261] = {};
  std::memcpy(name, bytes, 260 * sizeof(WCHAR));
  std::memcpy(library, bytes + 520, 260 * sizeof(WCHAR));
  WORD painter = 0;
  // Two fields of 520 bytes and the 6 bytes between put the code at 520 + 520 + 6 = 1046, so the
  // request must be at least 1048 bytes long.
  std::memcpy(&painter, bytes + 1046, sizeof(painter));
  std::u16string url = u"qxl://" + std::u16string(library) + u"?type=Painter&object=" + name +
                       u"&painter=" + text::Format(u"%d", painter);
  return ShrStringCreate(url.c_str(), out);
}

SYSAPI HRESULT SysGetActiveObject(IdeContext*, LPCWSTR url) {
  if (!url) return E_INVALIDARG;
  qxsys::RecordIdeEvent({"SysGetActiveObject", 0, 0, 0, url});
  return S_OK;
}

SYSAPI void SysGetHelpContext(IdeContext*, LONG command, LONG topic) {
  qxsys::RecordIdeEvent({"SysGetHelpContext", static_cast<UINT>(topic), static_cast<WPARAM>(command), 0, {}});
}

SYSAPI LONG SysGetHelpId(LPCWSTR text) {
  LONG topic = 0;
  // Reads leading decimal digits and stops at the first other character: "12ab" gives 12, and null
  // or "ab" gives 0. The bound is tested before each step, so the largest result is 99999999 * 10
  // + 9 = 999999999, which fits a LONG.
  for (LPCWSTR at = text; at && *at >= u'0' && *at <= u'9' && topic < 100000000; ++at) topic = topic * 10 + (*at - u'0');
  return topic;
}

SYSAPI LONG SysCompareObjects(LPCWSTR path, IUnknown* object) {
  if (!object || !path || !*path) return 1;
  DWORD attributes = GetFileAttributesW(path);
  // The result is 0 for an existing file and 1 for a folder or a path that can't be found; the
  // object is tested for null and not looked into.
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY) ? 0 : 1;
}
