// vexa_host.h - the open library API's side of a session, as the tests play it: the owner that hands out
// the session context and takes the session's registration, and the record of the file-map program's runs.
#pragma once

#include <qxshr190.h>
#include <qxsys190/context.h>
#include <windows.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace scctest {

// The owner a session is created with. Operation 3 answers the IDE context id with the session context: a
// pool of its own, the handle slot (empty unless given) and a virtual-machine session over the machine's own
// library; registered objects are answered under their ids, by operation 3 and by QueryInterface alike.
// Operations 4 and 5 register and unregister, holding a reference as a service container does, and are
// recorded.
class VexaOwner final : public IQX_ServiceContainer {
 public:
  // One reference for the caller; null when the pool or the machine's session cannot be made.
  static VexaOwner* Create(void* handleSlot = nullptr);

  HRESULT QueryInterface(REFIID id, void** out) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT QueryService(REFGUID service, void** out) override;
  HRESULT RegisterService(REFGUID service, IUnknown* object) override;
  HRESULT RevokeService(REFGUID service) override;
  HRESULT Close() override;

  IdeContext* Context() { return &m_context; }
  // "register {id}" and "unregister {id}" (ids in registry form), oldest first, since the last look.
  std::vector<std::string> TakeEvents();
  // What is registered under the id now, not referenced for the caller; null for nothing.
  IUnknown* Registered(REFIID id) const;
  // The references others hold on the owner (the caller's own creation reference included).
  ULONG References() const { return m_references.load(); }

 private:
  VexaOwner() = default;
  ~VexaOwner();

  std::atomic<ULONG> m_references{1};
  IdeContext m_context{};
  std::vector<std::pair<IID, IUnknown*>> m_registered;
  std::vector<std::string> m_events;
};

// An id in registry form, "{10605061-A381-43F2-97DF-69782F6A00EA}".
std::string IidText(REFIID id);

// Points the file-map program of the tests at a record file in the folder and chooses its exit code, for as
// long as it lives (the environment variables are removed after).
class BrevoltRecord {
 public:
  explicit BrevoltRecord(const std::filesystem::path& folder, int exitCode = 0);
  ~BrevoltRecord();
  BrevoltRecord(const BrevoltRecord&) = delete;
  BrevoltRecord& operator=(const BrevoltRecord&) = delete;

  void SetExitCode(int exitCode);
  // The runs since the last look, each as its arguments in order.
  std::vector<std::vector<std::string>> TakeRuns();

 private:
  std::filesystem::path m_file;
  size_t m_seen = 0;
};

}  // namespace scctest
