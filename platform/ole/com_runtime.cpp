// com_runtime.cpp - apartments per thread and the class objects registered in this process.
#include <map>
#include <mutex>

#include "win/ole.h"

namespace {

// Keeps two kinds of state: a per-thread count of COM and OLE initialisations, and one
// process-wide table of class factories behind a mutex. A factory enters the table by
// registration, which yields a cookie, and leaves by revoking that cookie. Activation first needs
// the calling thread to be initialised, then picks a factory by class and context and asks it for
// an interface or a new object. Uninitialising a thread leaves the table as it is.
struct Apartment {
  int initialized = 0;  // CoInitialize calls not yet matched by CoUninitialize
  // Has meaning only while initialized is above zero; the first call after the count returns to
  // zero may pick another model.
  DWORD model = 0;
  int oleInitialized = 0;
};

thread_local Apartment t_apartment;

struct Registration {
  CLSID clsid;
  IUnknown* factory;
  DWORD context;
};

struct ClassTable {
  std::mutex mutex;
  std::map<DWORD, Registration> entries;
  DWORD nextCookie = 1;
};

ClassTable& Classes() {
  static auto* table = new ClassTable;
  return *table;
}

// A reference to the factory registered for a class in one of the contexts asked, or null.
IUnknown* FindFactory(REFCLSID clsid, DWORD context) {
  // The AddRef below happens under the lock, so a concurrent revoke cannot drop the last reference
  // before the caller holds its own. Entries are walked in cookie order, so of two matching
  // registrations the one with the lower cookie wins.
  auto& table = Classes();
  std::lock_guard lock(table.mutex);
  for (auto& [cookie, entry] : table.entries)
    if (IsEqualCLSID(entry.clsid, clsid) && (entry.context & context)) {
      entry.factory->AddRef();
      return entry.factory;
    }
  return nullptr;
}

}  // namespace

WINBASEAPI HRESULT WINAPI CoInitializeEx(LPVOID, DWORD flags) {
  DWORD model = flags & COINIT_APARTMENTTHREADED;
  if (t_apartment.initialized > 0 && t_apartment.model != model) return RPC_E_CHANGED_MODE;
  t_apartment.model = model;
  // S_FALSE still counts: two calls with the same model give S_OK then S_FALSE and need two
  // CoUninitialize calls. A refused model change returned earlier and adds nothing to undo.
  return t_apartment.initialized++ == 0 ? S_OK : S_FALSE;
}

WINBASEAPI HRESULT WINAPI CoInitialize(LPVOID reserved) { return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED); }

WINBASEAPI void WINAPI CoUninitialize() {
  if (t_apartment.initialized > 0) --t_apartment.initialized;
}

WINBASEAPI HRESULT WINAPI OleInitialize(LPVOID reserved) {
  HRESULT hr = CoInitializeEx(reserved, COINIT_APARTMENTTHREADED);
  if (FAILED(hr)) return hr;
  ++t_apartment.oleInitialized;
  return hr;
}

WINBASEAPI void WINAPI OleUninitialize() {
  // An unmatched call stops here, so it cannot use up a count that belongs to a plain
  // CoInitialize.
  if (t_apartment.oleInitialized == 0) return;
  --t_apartment.oleInitialized;
  CoUninitialize();
}

WINBASEAPI HRESULT WINAPI CoRegisterClassObject(REFCLSID clsid, LPUNKNOWN factory, DWORD context, DWORD,
                                                LPDWORD cookie) {
  if (!factory || !cookie) return E_INVALIDARG;
  auto& table = Classes();
  std::lock_guard lock(table.mutex);
  factory->AddRef();
  *cookie = table.nextCookie++;
  // A stored context of 0 would fail the mask test in FindFactory for whatever context is asked,
  // so 0 becomes in-process.
  table.entries[*cookie] = {clsid, factory, context ? context : CLSCTX_INPROC_SERVER};
  return S_OK;
}

WINBASEAPI HRESULT WINAPI CoRevokeClassObject(DWORD cookie) {
  IUnknown* factory = nullptr;
  {
    auto& table = Classes();
    std::lock_guard lock(table.mutex);
    auto it = table.entries.find(cookie);
    if (it == table.entries.end()) return CO_E_OBJNOTREG;
    factory = it->second.factory;
    table.entries.erase(it);
  }
  factory->Release();  // outside the lock: the factory may go now and call back
  return S_OK;
}

WINBASEAPI HRESULT WINAPI CoGetClassObject(REFCLSID clsid, DWORD context, LPVOID, REFIID riid, LPVOID* out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  if (t_apartment.initialized == 0) return CO_E_NOTINITIALIZED;
  platform::ComRef<IUnknown> factory(FindFactory(clsid, context));
  if (!factory) return REGDB_E_CLASSNOTREG;
  return factory->QueryInterface(riid, out);
}

WINBASEAPI HRESULT WINAPI CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD context, REFIID riid,
                                           LPVOID* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (t_apartment.initialized == 0) return CO_E_NOTINITIALIZED;
  platform::ComRef<IUnknown> unknown(FindFactory(clsid, context));
  if (!unknown) return REGDB_E_CLASSNOTREG;
  platform::ComRef<IClassFactory> factory;
  if (HRESULT hr = unknown->QueryInterface(IID_IClassFactory, reinterpret_cast<void**>(factory.Out())); FAILED(hr))
    return hr;
  return factory->CreateInstance(outer, riid, out);
}
