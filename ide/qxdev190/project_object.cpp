// project_object.cpp - a target's project object. It holds the target's container, in which the context
// record lives, so the record stays valid for as long as the object.
#include "project_object.h"

#include <ide_services.h>

#include <new>
#include <string>

#include "guarded.h"
#include "source/project_entry.h"

namespace qxdev {
namespace {

// Implements a project object that opens a project entry of a library and then acts on it.
// CreateProjectObject gets the service container behind an application object, takes the context
// record from it and gives both to the new object. A successful OpenProject must come first: until
// then running, debugging and the publish question answer E_UNEXPECTED. Opening, running and
// debugging each record an IDE event with the context record and the project's name, and for
// running and debugging that event is the whole effect here.
std::u16string StringObjectText(IStringObject* text) {
  LPCWSTR buffer = nullptr;
  return text && SUCCEEDED(text->GetBuffer(&buffer)) && buffer ? std::u16string(buffer) : std::u16string();
}

class ProjectObject final : public platform::ComObject<ProjectObject, IQX_DevProject, IID_IQX_DevProject> {
 public:
  ProjectObject(platform::ComRef<IQX_ServiceContainer> container, IdeContext* record)
      : m_container(std::move(container)), m_record(record) {}

  HRESULT OpenProject(IStringObject* library, IStringObject* name, LONG, LONG, LONG, LONG* opened) override {
    // The out is optional; it is cleared first so that it reads 0 after any failure.
    if (opened) *opened = 0;
    return Guarded<HRESULT>(E_OUTOFMEMORY, [&]() -> HRESULT {
      // A failed open leaves no project open: running must not start the one opened before.
      m_open = false;
      std::u16string libraryPath = StringObjectText(library), projectName = StringObjectText(name);
      if (libraryPath.empty() || projectName.empty()) return E_INVALIDARG;
      // The form is read straight into the member, so a failed read may disturb it. That does no
      // harm because m_open is already false and the form is not consulted then.
      if (DWORD error = qxvm::ReadProjectEntry(libraryPath, projectName, &m_form); error != ERROR_SUCCESS)
        return HRESULT_FROM_WIN32(error);
      m_library = std::move(libraryPath);
      m_name = std::move(projectName);
      m_open = true;
      // Recorded after the names are stored, because Record builds its text from them.
      Record("Project.Open");
      if (opened) *opened = 1;
      return S_OK;
    });
  }
  // The reserved methods hold their places in the interface's order of methods, so they must stay
  // where they are.
  HRESULT Reserved4() override { return E_NOTIMPL; }
  HRESULT RunProject() override { return RunAs("Project.Run"); }
  HRESULT DebugProject() override { return RunAs("Project.Debug"); }
  HRESULT Reserved7() override { return E_NOTIMPL; }
  HRESULT GetPublishState(LONG* state) override {
    if (!state) return E_POINTER;
    *state = 0;
    if (!m_open) return E_UNEXPECTED;
    *state = m_form.publish == 1 ? 1 : 0;
    return S_OK;
  }

 private:
  HRESULT RunAs(const char* call) {
    if (!m_open) return E_UNEXPECTED;
    return Guarded<HRESULT>(E_OUTOFMEMORY, [&]() -> HRESULT {
      Record(call);
      return S_OK;
    });
  }
  void Record(const char* call) {
    // Library "c:\app.qxl" and project "p_app" give the text "c:\app.qxl(p_app)".
    qxsys::RecordIdeEvent({call, 0, 0, reinterpret_cast<LPARAM>(m_record), m_library + u"(" + m_name + u")"});
  }

  platform::ComRef<IQX_ServiceContainer> m_container;
  IdeContext* m_record;
  bool m_open = false;
  std::u16string m_library;
  std::u16string m_name;
  // Belongs to the open project and has meaning only while m_open is true.
  qxvm::ProjectForm m_form;
};

}  // namespace

// Both pointers must be non-null, as neither is checked here; DevQueryInterface tests them before
// it calls.
HRESULT CreateProjectObject(IUnknown* application, IQX_DevProject** out) {
  *out = nullptr;
  platform::ComRef<IQX_ServiceContainer> container;
  if (FAILED(application->QueryInterface(IID_IQX_ServiceContainer, reinterpret_cast<void**>(container.Out()))) ||
      !container)
    return E_NOINTERFACE;
  void* record = nullptr;
  if (FAILED(container->QueryService(IID_IQX_IdeContext, &record)) || !record) return E_NOINTERFACE;
  *out = new (std::nothrow) ProjectObject(std::move(container), static_cast<IdeContext*>(record));
  return *out ? S_OK : E_OUTOFMEMORY;
}

}  // namespace qxdev
