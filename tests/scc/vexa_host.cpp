// vexa_host.cpp - the owner of open-library-API sessions and the file-map program's record, for the tests.
#include "vexa_host.h"

#include <ide_objects.h>
#include <qxvm190.h>
#include <win/text.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace scctest {

// Plays the owner of a session for the tests and keeps the record of the file-map program's runs.
// VexaOwner makes a pool and a machine session, and keeps registered objects in m_registered with
// one reference each; QueryInterface and QueryService both find them through Registered.
// Registrations are also noted as events, with ids written by IidText. BrevoltRecord passes its
// settings through environment variables, which a started program inherits, and reads the runs
// back from a file.
std::string IidText(REFIID id) {
  // The text takes 38 characters, 39 with the terminator.
  char text[40];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                static_cast<unsigned>(id.Data1), id.Data2, id.Data3, id.Data4[0], id.Data4[1], id.Data4[2],
                id.Data4[3], id.Data4[4], id.Data4[5], id.Data4[6], id.Data4[7]);
  return text;
}

VexaOwner* VexaOwner::Create(void* handleSlot) {
  auto* owner = new (std::nothrow) VexaOwner();
  if (!owner) return nullptr;
  IdeContext& context = owner->m_context;
  // Not referenced: the record is part of the owner.
  context.serviceProvider = owner;
  context.pool = ShrHeapCreate(0);
  context.compiler = handleSlot;
  LPCWSTR machine[] = {u"qxvm190.dll"};
  // The session is allocated from the pool, so it is tried only when the pool exists. Without a
  // pool vm stays null, and the one check below covers both failures.
  if (context.pool) context.vm = VmOpenSession(&context, 0, machine, 1, context.pool, 0, nullptr, nullptr);
  if (!context.vm) {
    // Drops the only reference, so the destructor also frees a pool already made.
    owner->Release();
    return nullptr;
  }
  return owner;
}

VexaOwner::~VexaOwner() {
  // Registered objects are released while the context and its pool still exist, since a release
  // may call back.
  Close();
  // The machine's session is a block of the pool.
  if (m_context.pool) ShrHeapDestroy(m_context.pool);
}

HRESULT VexaOwner::QueryInterface(REFIID id, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!IsSameIid(id, IID_IUnknown) && !IsSameIid(id, IID_IQX_ServiceContainer)) {
    // The API's session object answers for what registered with it: QX_GetSourceControl and the map files
    // find the session through the owner.
    IUnknown* object = Registered(id);
    return object ? object->QueryInterface(id, out) : E_NOINTERFACE;
  }
  *out = static_cast<IQX_ServiceContainer*>(this);
  AddRef();
  return S_OK;
}

ULONG VexaOwner::AddRef() { return ++m_references; }

ULONG VexaOwner::Release() {
  // Kept in a local, because after delete the member can no longer be read.
  ULONG left = --m_references;
  if (left == 0) delete this;
  return left;
}

HRESULT VexaOwner::QueryService(REFGUID service, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // A plain record, never released by the asker.
  if (IsSameIid(service, IID_IQX_IdeContext)) {
    *out = &m_context;
    return S_OK;
  }
  IUnknown* object = Registered(service);
  if (!object) return E_NOINTERFACE;
  // The object adds the caller's reference here, unlike the context record above.
  return object->QueryInterface(service, out);
}

HRESULT VexaOwner::RegisterService(REFGUID service, IUnknown* object) {
  if (!object) return E_INVALIDARG;
  // Taken before an older registration is released, so registering the same object again cannot
  // drop its last reference.
  object->AddRef();
  m_events.push_back("register " + IidText(service));
  for (auto& [id, registered] : m_registered)
    if (IsSameIid(id, service)) {
      registered->Release();
      registered = object;
      return S_OK;
    }
  m_registered.emplace_back(service, object);
  return S_OK;
}

HRESULT VexaOwner::RevokeService(REFGUID service) {
  // Noted even when nothing is registered under the id and the answer is S_FALSE.
  m_events.push_back("unregister " + IidText(service));
  for (auto it = m_registered.begin(); it != m_registered.end(); ++it)
    if (IsSameIid(it->first, service)) {
      IUnknown* object = it->second;
      // The entry leaves the list before the release, so a call back no longer finds it.
      m_registered.erase(it);
      object->Release();
      return S_OK;
    }
  return S_FALSE;
}

HRESULT VexaOwner::Close() {
  // Taken out first: a released object may call back.
  std::vector<std::pair<IID, IUnknown*>> registered;
  registered.swap(m_registered);
  for (auto& [id, object] : registered) object->Release();
  return S_OK;
}

std::vector<std::string> VexaOwner::TakeEvents() {
  std::vector<std::string> events;
  events.swap(m_events);
  return events;
}

IUnknown* VexaOwner::Registered(REFIID id) const {
  for (const auto& [registeredId, object] : m_registered)
    if (IsSameIid(registeredId, id)) return object;
  return nullptr;
}

BrevoltRecord::BrevoltRecord(const std::filesystem::path& folder, int exitCode) : m_file(folder / "brevolt-runs.txt") {
  // A record left from before would be counted as new runs, as m_seen starts at 0.
  std::filesystem::remove(m_file);
  SetEnvironmentVariableW(u"BREVOLT_RECORD", text::FromUtf8(m_file.string()).c_str());
  SetExitCode(exitCode);
}

BrevoltRecord::~BrevoltRecord() {
  SetEnvironmentVariableW(u"BREVOLT_RECORD", nullptr);
  SetEnvironmentVariableW(u"BREVOLT_EXIT_CODE", nullptr);
  // With an error code remove does not throw, which a destructor must not do.
  std::error_code ignored;
  std::filesystem::remove(m_file, ignored);
}

void BrevoltRecord::SetExitCode(int exitCode) {
  SetEnvironmentVariableW(u"BREVOLT_EXIT_CODE", text::FromUtf8(std::to_string(exitCode)).c_str());
}

std::vector<std::vector<std::string>> BrevoltRecord::TakeRuns() {
  std::vector<std::vector<std::string>> runs;
  std::ifstream in(m_file, std::ios::binary);
  std::string line;
  for (size_t number = 0; std::getline(in, line); ++number) {
    if (number < m_seen) continue;
    std::vector<std::string> arguments;
    std::stringstream fields(line);
    for (std::string field; std::getline(fields, field, '\t');) arguments.push_back(field);
    runs.push_back(arguments);
  }
  m_seen += runs.size();
  return runs;
}

}  // namespace scctest
