// target_environment.h - what a target of the open workspace gives its callers through its operation 6: a
// service container that answers the target's own context record, with a VM session over the target's
// libraries, and passes every other service to the IDE's container.
//
// The machine (qxvm190) is loaded by name, not linked: a linked module's exports would stand in for those of
// any module loaded later under the same names.
#pragma once

#include <qxhost/workspace_files.h>
#include <qxsys190.h>
#include <qxvm190.h>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "com_object.h"

namespace qxhost {

class TargetEnvironment final : public ComObject<IQX_ServiceContainer> {
 public:
  // The record starts as a copy of the IDE's, with a pool of its own and a session over the machine's own
  // library only (no session when the machine does not load); its application object is this container, which
  // looks services up by id (operation 3). Null when the pool cannot be made.
  static Ref<TargetEnvironment> Create(const IdeContext& ide);
  // The session takes the target's libraries in list order, then the machine's own, and the target's
  // application when its library holds it.
  void Update(const TargetDefinition& target);
  IdeContext* Record() { return &m_record; }

  // The target's settings (target_settings.cpp): its file and label as last updated, and the values the IDE
  // keeps for it by name (without regard to case) while it is open.
  std::u16string Path();
  std::u16string Label();
  void SetValue(const std::u16string& name, const std::u16string* value);
  bool GetValue(const std::u16string& name, std::u16string& value);

  HRESULT QueryService(REFGUID service, void** out) override;
  HRESULT RegisterService(REFGUID service, IUnknown* object) override;
  HRESULT RevokeService(REFGUID service) override;
  // The IDE's services are the IDE's to close.
  HRESULT Close() override { return E_NOTIMPL; }

 protected:
  void* Answer(REFIID riid) override;

 private:
  TargetEnvironment() = default;
  ~TargetEnvironment() override;

  bool LoadMachine();

  std::mutex m_lock;
  IdeContext m_record = {};
  IdeTargetRecord m_target = {};
  // The target's application settings: its application library, and the executable's icon kept between builds.
  IdeApplicationSettings m_application = {};
  Ref<IQX_ServiceContainer> m_ide;
  HMODULE m_machine = nullptr;
  HMODULE m_compilerModule = nullptr;
  std::u16string m_machineLibrary;  // the folder the machine was loaded from, and the name it knows itself by
  decltype(&VmOpenSession) m_openSession = nullptr;
  decltype(&VmPutLibraryList) m_putLibraryList = nullptr;
  decltype(&VmSetApplication) m_setApplication = nullptr;
  // The target's settings.
  std::u16string m_path;
  std::vector<std::pair<std::u16string, std::u16string>> m_values;
};

}  // namespace qxhost
