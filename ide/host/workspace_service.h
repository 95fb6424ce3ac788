// workspace_service.h - the open workspace, its targets and the service that adds targets to it.
#pragma once

#include <ide_services.h>
#include <ide_target_folders.h>
#include <ide_target_settings.h>
#include <qxhost/workspace_files.h>

#include <functional>
#include <mutex>
#include <vector>

#include "com_object.h"
#include "target_assemblies.h"
#include "target_environment.h"
#include "workspace_solution.h"

namespace qxhost {

// A target bound to a folder also answers the folder interfaces, whose one operation is GetFolder.
// It answers the target-file interface (IQX_TargetName) too, whose slot 6 runs its settings sheet, and the
// settings interface (kTargetSettingsService), whose slot 5 is its file as IQX_Target's GetPath gives it.
class TargetObject final : public ComObject<IQX_Target>, public IQX_TargetFolder, public IQX_TargetName,
                           public IQX_IdeTargetSettings, public IQX_TargetSettings {
 public:
  // The target's context record starts from the IDE's.
  TargetObject(std::u16string path, std::function<void(const std::u16string&)> report, const IdeContext& ide);
  // Reads the file again; an empty text when it was read, else the problem, also reported.
  std::u16string Reread();
  const TargetDefinition& Definition() const { return m_definition; }
  std::u16string Label() const;

  HRESULT QueryInterface(REFIID riid, void** out) override { return ComObject::QueryInterface(riid, out); }
  ULONG AddRef() override { return ComObject::AddRef(); }
  ULONG Release() override { return ComObject::Release(); }
  HRESULT GetLabel(IStringObject** out) override;
  HRESULT GetPath(IStringObject** out) override;
  HRESULT GetApplicationName(IStringObject** out) override;
  HRESULT GetServices(IQX_ServiceContainer** out) override;
  HRESULT GetLibraryList(ICollectionObject** out) override;
  HRESULT Reserved8() override { return E_NOTIMPL; }
  // The values are those of the target's settings (target_settings.cpp).
  HRESULT SetValue(IStringObject* name, IStringObject* value) override;
  HRESULT GetValue(IStringObject* name, IStringObject** value) override;
  HRESULT Reserved11() override { return E_NOTIMPL; }
  HRESULT IncludeProject(LONG reserved, LPCWSTR entry, LPCWSTR library, LONG* include) override;
  HRESULT GetKind(LONG* kind) override;
  HRESULT GetImageIndex(LONG* index) override;
  HRESULT GetLibraryListText(IStringObject** out) override;
  HRESULT GetLibraryListFlag(LONG* offered) override;
  HRESULT GetFolder(IStringObject** out) override;
  HRESULT EditLibraryList(HWND owner) override;
  // The target-file interface: its label, and its settings sheet (settings_sheet_runs.cpp).
  HRESULT GetName(IStringObject** out) override { return GetLabel(out); }
  HRESULT Reserved5() override { return E_NOTIMPL; }
  LONG RunSettingsSheet(HWND owner) override;
  // Builds, run and refresh (target_operations.cpp).
  HRESULT IncrementalBuild() override { return Build(0); }
  HRESULT FullBuild() override { return Build(1); }
  HRESULT Refresh() override;
  HRESULT Run() override;
  // The application compiled in the target's context through the IDE's development library.
  HRESULT Build(LONG full);
  IdeContext* ContextRecord() { return m_environment ? m_environment->Record() : nullptr; }
  Ref<TargetEnvironment> Environment() { return m_environment; }
  // The folder's files the IDE builds and deploys; recorded with the paths, one a line.
  HRESULT BuildFiles(IEnumObjects* paths) override { return RecordFiles("TargetFolder.BuildFiles", paths); }
  HRESULT DeployFiles(IEnumObjects* paths) override { return RecordFiles("TargetFolder.DeployFiles", paths); }
  HRESULT DeployFilesToEp(IEnumObjects* paths) override { return RecordFiles("TargetFolder.DeployFilesToEp", paths); }
  HRESULT MigrateWeb(LONG value) override;
  HRESULT RecordFiles(const char* call, IEnumObjects* paths);
  // The settings interface (IQX_IdeTargetSettings); 5 and 9 are IQX_Target's own.
  HRESULT Reserved3() override { return E_NOTIMPL; }
  HRESULT Reserved4() override { return E_NOTIMPL; }
  HRESULT Reserved6() override { return E_NOTIMPL; }
  // The projects are recorded with their names, one a line.
  HRESULT SetProjects(ShrList* projects) override;
  // The assemblies' dialog (operation 8 of the assemblies interface).
  HRESULT EditAssemblies(HWND owner);
  // One of the target's lists of files edited in the IDE's dialog; accepted, the file is written and read again.
  HRESULT EditPaths(HWND owner, LPCWSTR caption, std::vector<std::u16string> TargetDefinition::*paths);

 protected:
  void* Answer(REFIID riid) override;

 private:
  std::mutex m_lock;
  TargetDefinition m_definition;
  std::function<void(const std::u16string&)> m_report;
  Ref<TargetEnvironment> m_environment;
  TargetAssemblies m_assemblies{static_cast<IQX_Target*>(this), [this](HWND owner) { return EditAssemblies(owner); }};
};

class WorkspaceObject final : public ComObject<IQX_Workspace>, public IQX_WorkspaceInfo, public IQX_TargetListService {
 public:
  // Null with the problem when the workspace file cannot be read; problems of its targets and libraries
  // are reported and do not stop the opening.
  static Ref<WorkspaceObject> Open(const std::u16string& path, std::function<void(const std::u16string&)> report,
                                   const IdeContext& ide, std::u16string& problem);
  const WorkspaceDefinition& Definition() const { return m_definition; }
  // Called, outside the workspace's lock, each time another target becomes the current one.
  void SetCurrentTargetObserver(std::function<void()> observer) { m_currentTargetChanged = std::move(observer); }
  std::vector<Ref<TargetObject>> Targets();
  // Adds a target file and writes the workspace file; the problem when it cannot be added.
  std::u16string AddTarget(const std::u16string& path);

  HRESULT QueryInterface(REFIID riid, void** out) override { return ComObject::QueryInterface(riid, out); }
  ULONG AddRef() override { return ComObject::AddRef(); }
  ULONG Release() override { return ComObject::Release(); }

  // The IDE's services: the workspace belongs to the host that opened it.
  HRESULT QueryService(REFGUID service, void** out) override;
  HRESULT GetFileObject(IStringObject** out) override;
  HRESULT FindTarget(LPCWSTR labelOrPath, IQX_Target** out) override;
  HRESULT EnumTargets(IEnumObjects** out) override;
  HRESULT RereadTarget(IQX_Target* target) override;
  HRESULT GetCurrentTarget(IQX_Target** out) override;
  HRESULT GetCurrentTargetToo(IQX_Target** out) override { return GetCurrentTarget(out); }
  // Deploying a target builds its application in full (target_operations.cpp).
  HRESULT DeployTarget(IQX_Target* target) override;
  // Deploying the workspace builds its targets' applications in full, in turn (target_operations.cpp).
  HRESULT DeployWorkspace() override;
  HRESULT RemoveTarget(IQX_Target* target) override;
  HRESULT IncrementalBuildAll() override { return BuildAll(0); }
  HRESULT FullBuildAll() override { return BuildAll(1); }
  HRESULT DebugTarget(IQX_Target* target) override;
  HRESULT BuildAll(LONG full);
  // The workspace's own object for the target; empty when the target is not the workspace's.
  Ref<TargetObject> Known(IQX_Target* target);
  // Whoever lists the targets reads the list again; called outside the lock.
  void AnnounceTargetListChanged();
  HRESULT GetHostObject(IUnknown** out) override;
  HRESULT GetSccClient(IUnknown** out) override;
  HRESULT ActivateTarget(IQX_Target* target) override;
  HRESULT PrepareTarget(IQX_Target* target) override;
  HRESULT GetName(IStringObject** out) override;
  HRESULT GetImageIndex(LONG* index) override;
  // The current target chosen in the workspace's settings sheet (settings_sheet_runs.cpp).
  LONG RunSettingsSheet(HWND owner) override;
  // The target list.
  HRESULT FillCombo(HWND dialog, HWND combo, LONG flags) override;
  HRESULT MeasureItem(MEASUREITEMSTRUCT* measure) override;
  HRESULT DrawItem(const DRAWITEMSTRUCT* draw) override;
  HRESULT GetSelectedTarget(IQX_Target** out) override;

  // The SCC client of a configured workspace (workspace_scc_client.cpp): made and connected when the
  // workspace opens, disconnected and released when it closes.
  void OpenSccClient();
  void CloseSccClient();
  HRESULT ReconnectSourceControl() override;
  HRESULT OpenSourceControlProject(LONG closeFirst, LPCWSTR provider, LPCWSTR userId, LPCWSTR project,
                                   LPCWSTR auxProject, LPCWSTR localPath) override;

#define QXHOST_RESERVED(n) \
  HRESULT Reserved##n() override { return E_NOTIMPL; }
  QXHOST_RESERVED(3)  // the workspace information's
  QXHOST_RESERVED(4)
  QXHOST_RESERVED(6)
  QXHOST_RESERVED(7)
  QXHOST_RESERVED(8)
  QXHOST_RESERVED(13)
  QXHOST_RESERVED(16)
  QXHOST_RESERVED(17)
  QXHOST_RESERVED(20)
  QXHOST_RESERVED(21)
  QXHOST_RESERVED(29)
#undef QXHOST_RESERVED

 protected:
  void* Answer(REFIID riid) override;

 private:
  WorkspaceObject(WorkspaceDefinition definition, std::function<void(const std::u16string&)> report,
                  const IdeContext& ide);
  std::mutex m_lock;
  WorkspaceDefinition m_definition;
  std::vector<Ref<TargetObject>> m_targets;
  std::function<void(const std::u16string&)> m_report;
  std::function<void()> m_currentTargetChanged;
  const IdeContext& m_ide;  // the host's, which outlives its workspaces
  HWND m_targetCombo = nullptr;  // the combo box the target list filled last
  // The workspace's C# solution.
  WorkspaceSolution m_solution{static_cast<IQX_Workspace*>(this)};
  // The workspace's own SCC client; null when the workspace names no provider.
  IUnknown* m_sccClient = nullptr;
  std::mutex m_sccLock;
};

// Drains the SCC client's request queue that its queue thread posted to the frame (workspace_scc_client.cpp).
void LaunchSccQueue(void* queue);

// The open Gridlet project: its file and the libraries it lists.
class ProjectObject final : public ComObject<IQX_IdeProject>, public IQX_ProjectDeployment {
 public:
  explicit ProjectObject(ProjectDefinition definition) : m_definition(std::move(definition)) {}
  const ProjectDefinition& Definition() const { return m_definition; }

  HRESULT QueryInterface(REFIID riid, void** out) override { return ComObject::QueryInterface(riid, out); }
  ULONG AddRef() override { return ComObject::AddRef(); }
  ULONG Release() override { return ComObject::Release(); }
  HRESULT Reserved3() override { return E_NOTIMPL; }
  HRESULT Reserved4() override { return E_NOTIMPL; }
  HRESULT GetFilePath(IStringObject** out) override;
  HRESULT GetName(IStringObject** out) override;
  HRESULT GetImageIndex(LONG* index) override;
  LONG BuildDeployment() override;
  // The project's library list (settings_sheet_runs.cpp).
  LONG RunSettingsSheet(HWND owner) override;

 protected:
  void* Answer(REFIID riid) override;

 private:
  ProjectDefinition m_definition;
};

// The IDE's application object: it answers the open workspace and the open project, while they are open.
class ApplicationObject final : public ComObject<IQX_ValueStore> {
 public:
  void Set(Ref<WorkspaceObject> workspace, Ref<ProjectObject> project);
  // The workspace and project answer for themselves, each with a reference of its own.
  HRESULT QueryInterface(REFIID riid, void** out) override;
  // IQX_ValueStore.
  HRESULT GetValue(REFGUID id, IStringObject** out) override;
  HRESULT SetValue(REFGUID id, LPCWSTR value) override;

 protected:
  void* Answer(REFIID riid) override;

 private:
  std::mutex m_lock;
  Ref<WorkspaceObject> m_workspace;
  Ref<ProjectObject> m_project;
  std::vector<std::pair<GUID, std::u16string>> m_values;
};

// "sample (T:\demo)" for "T:\demo\sample.qxw".
std::u16string DisplayText(const std::u16string& path);

class AddTargetService final : public ComObject<IQX_AddTargetService> {
 public:
  explicit AddTargetService(std::function<std::u16string(const std::u16string&)> add) : m_add(std::move(add)) {}
  HRESULT AddTarget(LPCWSTR request, LONG* added) override;

 protected:
  void* Answer(REFIID riid) override;

 private:
  std::function<std::u16string(const std::u16string&)> m_add;
};

}  // namespace qxhost
