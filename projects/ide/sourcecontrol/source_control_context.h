// source_control_context.h - the engine's long-lived service objects, kept by name.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "sourcecontrol_interfaces.h"

namespace SourceControlNS {

// The names the engine keeps its service objects under.
inline constexpr char16_t kSvnClientName[] = u"ISVNSourceControlClient";
inline constexpr char16_t kGitClientName[] = u"IGitSourceControlClient";
inline constexpr char16_t kRegInfoName[] = u"ISourceControlRegInfo";
inline constexpr char16_t kStatusConverterName[] = u"IFileStatusConvertInterface";
inline constexpr char16_t kTreeviewObserverName[] = u"TreeviewStatusObserver";

class ISourceControlContext {
 public:
  virtual ~ISourceControlContext() = default;
  virtual void SetObject(std::u16string name, INamedObject* object) = 0;
  virtual INamedObject* GetObject(std::u16string name) = 0;
  virtual void ClearObjects() = 0;
};

// Worker threads look objects up while the user-interface thread stores them, so the map is locked; and an
// object is shared by the map and by whoever holds it for a call, so replacing or clearing it never frees
// it under a worker: the last holder does. Objects are let go outside the lock, since a destructor may call
// back.
class CSourceControlContext final : public ISourceControlContext {
 public:
  CSourceControlContext() = default;
  ~CSourceControlContext() override;
  CSourceControlContext(const CSourceControlContext&) = delete;
  CSourceControlContext& operator=(const CSourceControlContext&) = delete;

  // Adopts the object and lets go what the name held, unless it is the very object stored again.
  void SetObject(std::u16string name, INamedObject* object) override;
  // Borrowed: valid while the name keeps it; a thread that may race with a replacement holds it instead.
  INamedObject* GetObject(std::u16string name) override;
  void ClearObjects() override;

  void StoreObject(std::u16string name, std::shared_ptr<INamedObject> object);
  std::shared_ptr<INamedObject> HoldObject(const std::u16string& name);
  // Removes the object from the map and hands the map's share to the caller.
  std::shared_ptr<INamedObject> TakeObject(const std::u16string& name);

 private:
  std::mutex m_lock;
  std::map<std::u16string, std::shared_ptr<INamedObject>> m_objects;
};

}  // namespace SourceControlNS
