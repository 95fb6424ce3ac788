// source_control_context.h - the engine's long-lived service objects, kept by name.
#pragma once

#include <map>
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

// Owns every object stored in it. Worker threads look objects up while the user-interface thread stores
// them, so the map is locked; objects are destroyed outside the lock, since a destructor may call back.
class CSourceControlContext final : public ISourceControlContext {
 public:
  CSourceControlContext() = default;
  ~CSourceControlContext() override;
  CSourceControlContext(const CSourceControlContext&) = delete;
  CSourceControlContext& operator=(const CSourceControlContext&) = delete;

  // Replaces what the name held and destroys it, unless it is the very object stored again.
  void SetObject(std::u16string name, INamedObject* object) override;
  INamedObject* GetObject(std::u16string name) override;
  void ClearObjects() override;

 private:
  std::mutex m_lock;
  std::map<std::u16string, INamedObject*> m_objects;
};

}  // namespace SourceControlNS
