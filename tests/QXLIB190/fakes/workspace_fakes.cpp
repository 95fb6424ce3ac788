// workspace_fakes.cpp - the workspace and targets of the path-search tests.
#include "fakes/workspace_fakes.h"

#include <ide_target_folders.h>

#include "fakes/counted.h"

namespace fakes {
namespace {

// Builds a workspace from the setups a test supplies and offers it through a service container.
// The FakeWorkspace constructor makes one FolderTarget per setup, keeps a reference to it, passes
// the list to a Workspace and registers that. EnumTargets then hands out those same objects, so a
// test can compare them with Target(index). The setup decides which folder interface a target
// answers and what its library list holds. The registration lasts until the destructor revokes it,
// so the container must outlive the FakeWorkspace.
class FolderTarget final : public Counted<IQX_Target, IQX_TargetFolder> {
 public:
  explicit FolderTarget(FakeTargetSetup setup) : m_setup(std::move(setup)) {
    // The setup carries a plain pointer and copying the struct takes no reference, so the target
    // takes its own here and gives it back in the destructor.
    if (m_setup.libraryList) m_setup.libraryList->AddRef();
  }
  ~FolderTarget() override {
    if (m_setup.libraryList) m_setup.libraryList->Release();
  }
  HRESULT QueryInterface(REFIID riid, void** out) override {
    *out = nullptr;
    // The deploy flag alone is enough to count as bound, even with an empty folder text. A target
    // answers just one of the two folder interfaces: with deployFolder set, a request for
    // IID_IQX_TargetFolder ends in E_NOINTERFACE although a folder may be given.
    bool bound = !m_setup.folder.empty() || m_setup.deployFolder;
    // The class has two interface bases, so IUnknown is always answered through IQX_Target;
    // callers that compare identities then see one and the same pointer.
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IQX_Target))
      *out = static_cast<IQX_Target*>(this);
    else if (bound && IsEqualIID(riid, m_setup.deployFolder ? IID_IQX_TargetDeployFolder : IID_IQX_TargetFolder))
      *out = static_cast<IQX_TargetFolder*>(this);
    else
      return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  HRESULT GetLabel(IStringObject** out) override { return ShrStringCreate(m_setup.path.c_str(), out); }
  HRESULT GetPath(IStringObject** out) override { return ShrStringCreate(m_setup.path.c_str(), out); }
  HRESULT GetApplicationName(IStringObject**) override { return E_NOTIMPL; }
  HRESULT GetServices(IQX_ServiceContainer**) override { return E_NOTIMPL; }
  HRESULT GetLibraryList(ICollectionObject** out) override {
    if (FAILED(ShrCollectionCreate(out))) return E_FAIL;
    // The setup's string object goes in as it is, so a text such as "a.qxl;b.qxl" stays one
    // element. Without it the caller still gets S_OK and an empty collection.
    if (m_setup.libraryList) (*out)->Append(m_setup.libraryList);
    return S_OK;
  }
  HRESULT Reserved8() override { return E_NOTIMPL; }
  HRESULT SetValue(IStringObject*, IStringObject*) override { return E_NOTIMPL; }
  HRESULT GetValue(IStringObject*, IStringObject**) override { return E_NOTIMPL; }
  HRESULT Reserved11() override { return E_NOTIMPL; }
  HRESULT IncludeProject(LONG, LPCWSTR, LPCWSTR, LONG*) override { return E_NOTIMPL; }
  HRESULT GetKind(LONG* kind) override {
    *kind = 0;
    return S_OK;
  }
  HRESULT GetImageIndex(LONG* index) override {
    *index = -1;
    return S_OK;
  }
  // Returns the text of that single element, or an empty text when the setup has no library list.
  HRESULT GetLibraryListText(IStringObject** out) override {
    LPCWSTR list = nullptr;
    if (m_setup.libraryList) m_setup.libraryList->GetBuffer(&list);
    return ShrStringCreate(list ? list : u"", out);
  }
  // Uses the opposite of the bound test in QueryInterface: 1 for a target with neither folder nor
  // deploy flag, otherwise 0.
  HRESULT GetLibraryListFlag(LONG* offered) override {
    *offered = m_setup.folder.empty() && !m_setup.deployFolder ? 1 : 0;
    return S_OK;
  }
  HRESULT GetFolder(IStringObject** out) override { return ShrStringCreate(m_setup.folder.c_str(), out); }
  HRESULT EditLibraryList(HWND) override { return E_NOTIMPL; }
  // Builds, run and the folder's file operations are not offered.
  HRESULT IncrementalBuild() override { return E_NOTIMPL; }
  HRESULT FullBuild() override { return E_NOTIMPL; }
  HRESULT Refresh() override { return E_NOTIMPL; }
  HRESULT Run() override { return E_NOTIMPL; }
  HRESULT BuildFiles(IEnumObjects*) override { return E_NOTIMPL; }
  HRESULT DeployFiles(IEnumObjects*) override { return E_NOTIMPL; }
  HRESULT DeployFilesToEp(IEnumObjects*) override { return E_NOTIMPL; }
  HRESULT MigrateWeb(LONG) override { return E_NOTIMPL; }

 private:
  FakeTargetSetup m_setup;
};

class Workspace final : public Counted<IQX_Workspace> {
 public:
  explicit Workspace(std::vector<InterfacePtr<IUnknown>> targets) : m_targets(std::move(targets)) {}
  HRESULT QueryInterface(REFIID riid, void** out) override {
    *out = nullptr;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IQX_IdeWorkspace)) return E_NOINTERFACE;
    *out = this;
    AddRef();
    return S_OK;
  }
  // Makes a new collection on each call, in the order of the setups, so two enumerations do not
  // disturb each other's position.
  HRESULT EnumTargets(IEnumObjects** out) override {
    ICollectionObject* list = nullptr;
    if (FAILED(ShrCollectionCreate(&list))) return E_FAIL;
    for (const auto& target : m_targets) list->Append(target.Get());
    HRESULT result = list->Enumerate(out);
    // The local reference goes whether or not Enumerate worked; its result code is passed on to
    // the caller.
    list->Release();
    return result;
  }
  HRESULT QueryService(REFGUID, void**) override { return E_NOTIMPL; }
  HRESULT Reserved4() override { return E_NOTIMPL; }
  HRESULT GetFileObject(IStringObject**) override { return E_NOTIMPL; }
  HRESULT Reserved6() override { return E_NOTIMPL; }
  HRESULT Reserved7() override { return E_NOTIMPL; }
  HRESULT Reserved8() override { return E_NOTIMPL; }
  HRESULT FindTarget(LPCWSTR, IQX_Target**) override { return E_NOTIMPL; }
  HRESULT RereadTarget(IQX_Target*) override { return E_NOTIMPL; }
  HRESULT GetCurrentTarget(IQX_Target**) override { return E_NOTIMPL; }
  HRESULT Reserved13() override { return E_NOTIMPL; }
  HRESULT PrepareTarget(IQX_Target*) override { return E_NOTIMPL; }
  HRESULT GetCurrentTargetToo(IQX_Target**) override { return E_NOTIMPL; }
  HRESULT Reserved16() override { return E_NOTIMPL; }
  HRESULT Reserved17() override { return E_NOTIMPL; }
  HRESULT GetHostObject(IUnknown**) override { return E_NOTIMPL; }
  HRESULT DeployWorkspace() override { return E_NOTIMPL; }
  HRESULT Reserved20() override { return E_NOTIMPL; }
  HRESULT Reserved21() override { return E_NOTIMPL; }
  HRESULT GetSccClient(IUnknown**) override { return E_NOTIMPL; }
  // Target management, builds and the SCC client are not offered.
  HRESULT ActivateTarget(IQX_Target*) override { return E_NOTIMPL; }
  HRESULT DeployTarget(IQX_Target*) override { return E_NOTIMPL; }
  HRESULT RemoveTarget(IQX_Target*) override { return E_NOTIMPL; }
  HRESULT IncrementalBuildAll() override { return E_NOTIMPL; }
  HRESULT FullBuildAll() override { return E_NOTIMPL; }
  HRESULT DebugTarget(IQX_Target*) override { return E_NOTIMPL; }
  HRESULT Reserved29() override { return E_NOTIMPL; }
  HRESULT ReconnectSourceControl() override { return E_NOTIMPL; }
  HRESULT OpenSourceControlProject(LONG, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR) override { return E_NOTIMPL; }

 private:
  std::vector<InterfacePtr<IUnknown>> m_targets;
};

}  // namespace

FakeWorkspace::FakeWorkspace(IQX_ServiceContainer* services, const std::vector<FakeTargetSetup>& targets)
    : m_services(services) {
  for (const FakeTargetSetup& setup : targets)
    m_targets.push_back(InterfacePtr<IUnknown>::Adopt(static_cast<IQX_Target*>(new FolderTarget(setup))));
  // The workspace gets its own copy of the pointer list, so the targets stay alive as long as
  // either side holds them.
  auto* workspace = new Workspace(m_targets);
  m_services->RegisterService(IID_IQX_IdeWorkspace, static_cast<IQX_Workspace*>(workspace));
  // Gives back the reference the object was created with, which must come after the registration;
  // from here on its life depends on the container and its users.
  workspace->Release();
}

// The body runs before the members are destroyed, so the service is withdrawn while the targets
// still exist.
FakeWorkspace::~FakeWorkspace() { m_services->RevokeService(IID_IQX_IdeWorkspace); }

}  // namespace fakes
