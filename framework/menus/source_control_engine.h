// source_control_engine.h - the Git/Subversion engine's objects as the painter library reaches them: through
// the engine module that the IDE context holds and its export CreateSourceControlInterface, looked up on
// every use, so an engine loaded or unloaded by the IDE in between is seen. Without an engine module or
// export nothing is made and the caller skips its use.
#pragma once

#include <windows.h>

#include "sourcecontrol_interfaces.h"

namespace qxlib {

// An engine object held for one use and given back through its own last operation.
template <typename T>
class EngineObject {
 public:
  EngineObject() = default;
  explicit EngineObject(T* object) : m_object(object) {}
  EngineObject(EngineObject&& other) noexcept : m_object(other.m_object) { other.m_object = nullptr; }
  EngineObject& operator=(EngineObject&& other) noexcept {
    if (this != &other) {
      Reset();
      m_object = other.m_object;
      other.m_object = nullptr;
    }
    return *this;
  }
  EngineObject(const EngineObject&) = delete;
  EngineObject& operator=(const EngineObject&) = delete;
  ~EngineObject() { Reset(); }

  T* Get() const { return m_object; }
  T* operator->() const { return m_object; }
  explicit operator bool() const { return m_object != nullptr; }

 private:
  void Reset() {
    if (m_object) m_object->Release();
    m_object = nullptr;
  }

  T* m_object = nullptr;
};

// The kinds of object the engine's factory makes.
enum class EngineObjectType : SHORT { kSourceControl = 0, kState = 1, kConfig = 2, kHelper = 3, kCompiler = 4 };

// The engine's factory, or null when the IDE context has no engine module or the module lacks the export.
CreateSourceControlInterfaceFunc EngineFactory();

// The engine's state and helper; empty when there is no engine or it makes none.
EngineObject<SourceControlNS::IState> EngineState();
EngineObject<SourceControlNS::IHelper> EngineHelper();

// The source-control system of the open workspace by the engine's state: 1 Subversion, 2 Git, 0 none (also
// when there is no engine).
LONG EngineSystemType();

}  // namespace qxlib
