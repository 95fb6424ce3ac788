// workspace_service.cpp - the workspace and target objects over their files.
#include "workspace_service.h"

#include "target_settings.h"

#include <qxhost/host.h>
#include <qxsys190/targets.h>
#include <win/text.h>

#include <algorithm>
#include <new>

namespace qxhost {
namespace {

// Getters that only forward a text leave the null check of their out pointer to this function, so
// the check must stay ahead of the string's creation.
HRESULT MakeText(const std::u16string& value, IStringObject** out) {
  if (!out) return E_POINTER;
  return ShrStringCreate(value.c_str(), out);
}

}  // namespace

// The extension goes first, then everything up to the last slash of either kind:
// "T:\demo\sample.qxw" becomes "T:\demo\sample" and then "sample". A path without a slash gives
// just its name.
std::u16string FileLabel(const std::u16string& path) {
  std::u16string name = WithoutExtension(path);
  size_t slash = name.find_last_of(u"\\/");
  return slash == std::u16string::npos ? name : name.substr(slash + 1);
}

// Nothing is read here: apart from its path the definition stays at its defaults until Reread
// runs, which is why Open and AddTarget call it right after construction. The environment can come
// out null, so its users test it.
TargetObject::TargetObject(std::u16string path, std::function<void(const std::u16string&)> report,
                           const IdeContext& ide)
    : m_report(std::move(report)), m_environment(TargetEnvironment::Create(ide)) {
  m_definition.path = std::move(path);
}

// The result leaves as a void pointer, so each case must first cast to the exact base the
// interface id stands for; the bases of this object lie at different addresses.
void* TargetObject::Answer(REFIID riid) {
  if (IsSameIid(riid, IID_IQX_DotNetAssemblies)) return m_assemblies.Answer();
  // The folder interfaces are answered only while the definition names a folder, so a Reread can
  // change this answer. The lock keeps the folder text from being replaced during the test.
  if (IsSameIid(riid, IID_IQX_TargetFolder) || IsSameIid(riid, IID_IQX_TargetDeployFolder)) {
    std::lock_guard guard(m_lock);
    return m_definition.folder.empty() ? nullptr : static_cast<IQX_TargetFolder*>(this);
  }
  if (IsSameIid(riid, IID_IQX_IdeTargetSettings)) return static_cast<IQX_IdeTargetSettings*>(this);
  if (IsSameIid(riid, IID_IQX_TargetName)) return static_cast<IQX_TargetName*>(this);
  if (IsSameIid(riid, kTargetSettingsService)) return static_cast<IQX_TargetSettings*>(this);
  return IsSameIid(riid, IID_IQX_Target) ? static_cast<IQX_Target*>(this) : nullptr;
}

// The file is read into a local definition, and only a successful read replaces the one in use;
// after a failure the target keeps its earlier values. Missing libraries are reported but do not
// make the reread fail.
std::u16string TargetObject::Reread() {
  TargetDefinition read;
  std::u16string problem = ReadTargetFile(m_definition.path, read);
  if (!problem.empty()) {
    m_report(problem);
    return problem;
  }
  // The application library is appended to a copy, so one loop checks both and the definition's
  // own list stays as the file gave it.
  std::vector<std::u16string> all = read.libraries;
  all.push_back(read.applicationLibrary);
  for (size_t i = 0; i < all.size(); ++i) {
    // With the libraries a.lib and b.lib and the application library B.LIB, the entry at index 2
    // matches the one at index 1 and is passed over.
    const std::u16string& library = all[i];
    // The application library is usually in the list as well: one report each.
    if (std::any_of(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(i),
                    [&](const std::u16string& before) { return text::EqualNoCase(before, library); }))
      continue;
    const DWORD attributes = GetFileAttributesW(library.c_str());
    // This value has all its bits set, the directory bit included, so it must be tested first;
    // otherwise a missing library would be reported as a folder.
    if (attributes == INVALID_FILE_ATTRIBUTES)
      m_report(u"The library " + ShownPath(library) + u" of the target " + ShownPath(read.path) + u" does not exist.");
    else if (attributes & FILE_ATTRIBUTE_DIRECTORY)
      m_report(u"The library " + ShownPath(library) + u" of the target " + ShownPath(read.path) +
               u" is a folder, not a library.");
  }
  // The lock is taken only after the disk access and the reports. The assemblies and the
  // environment are updated under it too, and from m_definition, because the local one has been
  // moved from.
  std::lock_guard guard(m_lock);
  m_definition = std::move(read);
  m_assemblies.Update(m_definition.assemblies);
  if (m_environment) m_environment->Update(m_definition);
  return {};
}

std::u16string TargetObject::Label() const { return FileLabel(m_definition.path); }

HRESULT TargetObject::GetLabel(IStringObject** out) { return MakeText(Label(), out); }

HRESULT TargetObject::GetPath(IStringObject** out) { return MakeText(m_definition.path, out); }

HRESULT TargetObject::GetApplicationName(IStringObject** out) {
  std::lock_guard guard(m_lock);
  return MakeText(m_definition.applicationName, out);
}

// The container handed out carries a reference for the caller. E_OUTOFMEMORY tells that the
// constructor got no environment.
HRESULT TargetObject::GetServices(IQX_ServiceContainer** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!m_environment) return E_OUTOFMEMORY;
  *out = Ref<TargetEnvironment>::Share(m_environment.Get()).Detach();
  return S_OK;
}

HRESULT TargetObject::GetLibraryList(ICollectionObject** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // The list is filled before the caller sees it: on an early return the Ref drops the partial
  // list and the out pointer stays null.
  Ref<ICollectionObject> list;
  if (HRESULT result = ShrCollectionCreate(list.Out()); FAILED(result)) return result;
  std::lock_guard guard(m_lock);
  for (const auto& library : m_definition.libraries) {
    Ref<IStringObject> item;
    if (HRESULT result = ShrStringCreate(library.c_str(), item.Out()); FAILED(result)) return result;
    list->Append(item.Get());
  }
  *out = list.Detach();
  return S_OK;
}

// A project belongs to the target when its library is one of the target's: the flag is answered, never
// passed back as the caller set it.
HRESULT TargetObject::IncludeProject(LONG, LPCWSTR entry, LPCWSTR library, LONG* include) {
  if (!include) return E_POINTER;
  *include = 0;
  // A missing entry or library is no error, the answer is simply 0. The entry only has to be
  // present; the library alone decides membership.
  if (!entry || !*entry || !library) return S_OK;
  std::lock_guard guard(m_lock);
  const auto& listed = m_definition.libraries;
  // The application library is compared on its own because the file need not have it in the
  // library list.
  bool found = std::any_of(listed.begin(), listed.end(),
                           [&](const std::u16string& path) { return text::EqualNoCase(path, library); }) ||
               text::EqualNoCase(m_definition.applicationLibrary, library);
  *include = found ? 1 : 0;
  return S_OK;
}

HRESULT TargetObject::GetKind(LONG* kind) {
  if (!kind) return E_POINTER;
  std::lock_guard guard(m_lock);
  *kind = static_cast<LONG>(m_definition.kind);
  return S_OK;
}

// The host keeps no image of a target's own: the browsers use theirs.
HRESULT TargetObject::GetImageIndex(LONG* index) {
  if (!index) return E_POINTER;
  *index = -1;
  return S_OK;
}

HRESULT TargetObject::GetLibraryListText(IStringObject** out) {
  std::u16string list;
  {
    std::lock_guard guard(m_lock);
    // The separator is chosen while the list is still without the new item, so it goes before the
    // second and later ones: a.lib and b.lib give "a.lib;b.lib", and no libraries give an empty
    // text.
    for (const auto& library : m_definition.libraries) list += (list.empty() ? u"" : u";") + library;
  }
  return MakeText(list, out);
}

// The member pointer picks which list is edited. The dialog works on a copy, so the lock is not
// held while the user decides, and cancelling leaves the target untouched.
HRESULT TargetObject::EditPaths(HWND owner, LPCWSTR caption, std::vector<std::u16string> TargetDefinition::*paths) {
  TargetDefinition definition;
  {
    std::lock_guard guard(m_lock);
    // A target bound to a folder has no library list.
    if (paths == &TargetDefinition::libraries && !m_definition.folder.empty()) return E_NOTIMPL;
    definition = m_definition;
  }
  if (!qxsys::EditTargetPaths(owner, caption, definition.*paths)) return HRESULT_FROM_WIN32(ERROR_CANCELLED);
  // The edited copy is never stored directly: the target takes its new values by reading the
  // written file again, and only if the write succeeded. Reread takes m_lock itself, so the lock
  // must be free here.
  return WriteTargetFile(definition) && Reread().empty() ? S_OK : E_FAIL;
}

HRESULT TargetObject::EditLibraryList(HWND owner) {
  return EditPaths(owner, qxsys::kLibraryListCaption, &TargetDefinition::libraries);
}

HRESULT TargetObject::EditAssemblies(HWND owner) {
  return EditPaths(owner, qxsys::kAssembliesCaption, &TargetDefinition::assemblies);
}

// 1 for a target with a library list, 0 for one bound to a folder, the same condition under which
// EditPaths refuses the list with E_NOTIMPL.
HRESULT TargetObject::GetLibraryListFlag(LONG* offered) {
  if (!offered) return E_POINTER;
  std::lock_guard guard(m_lock);
  *offered = m_definition.folder.empty() ? 1 : 0;
  return S_OK;
}

// Without a folder the answer is S_FALSE and null, which still counts as success for callers that
// test with SUCCEEDED.
HRESULT TargetObject::GetFolder(IStringObject** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  std::u16string folder;
  {
    std::lock_guard guard(m_lock);
    folder = m_definition.folder;
  }
  return folder.empty() ? S_FALSE : MakeText(folder, out);
}

WorkspaceObject::WorkspaceObject(WorkspaceDefinition definition, std::function<void(const std::u16string&)> report,
                                 const IdeContext& ide)
    : m_definition(std::move(definition)), m_report(std::move(report)), m_ide(ide) {}

// The problem text is empty whenever a workspace is returned and filled whenever the result is
// null. The targets are added without the lock because nobody else has the workspace yet.
Ref<WorkspaceObject> WorkspaceObject::Open(const std::u16string& path,
                                           std::function<void(const std::u16string&)> report,
                                           const IdeContext& ide, std::u16string& problem) {
  WorkspaceDefinition definition;
  problem = ReadWorkspaceFile(path, definition);
  if (!problem.empty()) return {};
  // The report function is copied, not moved, because each target made below needs it as well.
  Ref<WorkspaceObject> workspace(new (std::nothrow) WorkspaceObject(std::move(definition), report, ide));
  if (!workspace) {
    problem = u"Out of memory.";
    return {};
  }
  for (const auto& targetPath : workspace->m_definition.targets) {
    Ref<TargetObject> target(new (std::nothrow) TargetObject(targetPath, report, ide));
    if (!target) continue;
    target->Reread();  // a target that cannot be read stays listed, with its problem reported
    workspace->m_targets.push_back(target);
  }
  return workspace;
}

// The folder interface is answered by the solution member, not by this object, so the pointer is
// valid only as long as the workspace lives.
void* WorkspaceObject::Answer(REFIID riid) {
  if (IsSameIid(riid, IID_IQX_IdeWorkspace)) return static_cast<IQX_Workspace*>(this);
  if (IsSameIid(riid, IID_IQX_WorkspaceInfo)) return static_cast<IQX_WorkspaceInfo*>(this);
  if (IsSameIid(riid, IID_IQX_TargetListService)) return static_cast<IQX_TargetListService*>(this);
  if (IsSameIid(riid, IID_IQX_WorkspaceFolder)) return static_cast<IQX_WorkspaceFolder*>(&m_solution);
  return nullptr;
}

// Callers get a copy whose references keep the targets alive, so they can walk it and do slow
// work, such as rereading files, without holding the workspace's lock.
std::vector<Ref<TargetObject>> WorkspaceObject::Targets() {
  std::lock_guard guard(m_lock);
  return m_targets;
}

// Returns the problem, or an empty text once the target is added. The path is made full first so
// that the duplicate check and the workspace file both use one form of it.
std::u16string WorkspaceObject::AddTarget(const std::u16string& path) {
  std::u16string full;
  if (!platform::FullPath(path, full)) return u"The path " + ShownPath(path) + u" is not valid.";
  Ref<TargetObject> target(new (std::nothrow) TargetObject(full, m_report, m_ide));
  if (!target) return u"Out of memory.";
  // Here an unreadable target is refused, whereas Open keeps it in the list.
  if (std::u16string problem = target->Reread(); !problem.empty()) return problem;
  {
    // The duplicate check, the write and the append share one lock, so two simultaneous requests
    // for the same path cannot both pass the check.
    std::lock_guard guard(m_lock);
    for (const auto& existing : m_targets)
      if (text::EqualNoCase(existing->Definition().path, full))
        return u"The workspace has the target " + ShownPath(full) + u" already.";
    // The new path goes into a copy that is written first; if the write fails, the definition and
    // the target list are as they were.
    WorkspaceDefinition changed = m_definition;
    changed.targets.push_back(full);
    if (!WriteWorkspaceFile(changed)) return u"The workspace " + ShownPath(m_definition.path) + u" cannot be written.";
    m_definition = std::move(changed);
    m_targets.push_back(target);
  }
  // Whoever lists the targets hears of the new one, outside the lock: the list is read again.
  AnnounceTargetListChanged();
  return {};
}

// Without a service provider or an event publisher this does nothing. The count of listeners
// reached is taken because the call wants it, and is not used.
void WorkspaceObject::AnnounceTargetListChanged() {
  Ref<IQX_Publisher> publisher;
  if (m_ide.serviceProvider &&
      SUCCEEDED(m_ide.serviceProvider->QueryService(IID_IQX_IdeEventSource, reinterpret_cast<void**>(publisher.Out()))) &&
      publisher) {
    LONG reached = 0;
    publisher->Publish(nullptr, kEventTargetListChanged, 0, &reached);
  }
}

HRESULT WorkspaceObject::FillCombo(HWND, HWND combo, LONG) {
  if (!combo) return E_INVALIDARG;
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  std::lock_guard guard(m_lock);
  // Remembered so that GetSelectedTarget can later ask this combo box what is chosen.
  m_targetCombo = combo;
  // Index 0 is selected when no target's path matches the current one.
  LRESULT current = 0;
  for (const auto& target : m_targets) {
    LRESULT index = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(target->Label().c_str()));
    // The combo box reports its errors as negative values; such an entry is left out and the rest
    // are still added.
    if (index < 0) continue;
    // The entry keeps a bare pointer without a reference, so it may be used only after it has been
    // found in m_targets again.
    SendMessageW(combo, CB_SETITEMDATA, index, reinterpret_cast<LPARAM>(target.Get()));
    if (text::EqualNoCase(target->Definition().path, m_definition.currentTarget)) current = index;
  }
  SendMessageW(combo, CB_SETCURSEL, current, 0);
  return S_OK;
}

HRESULT WorkspaceObject::MeasureItem(MEASUREITEMSTRUCT* measure) {
  if (!measure) return E_POINTER;
  measure->itemHeight = 16;
  return S_OK;
}

HRESULT WorkspaceObject::DrawItem(const DRAWITEMSTRUCT* draw) {
  if (!draw) return E_POINTER;
  // An item number of -1 means the combo box has no item to draw, so there is no text to ask for.
  if (draw->itemID == static_cast<UINT>(-1)) return S_OK;
  WCHAR label[MAX_PATH] = {};
  SendMessageW(draw->hwndItem, CB_GETLBTEXT, draw->itemID, reinterpret_cast<LPARAM>(label));
  // DrawTextW wants a rectangle it may write to, and the caller's structure is const.
  RECT place = draw->rcItem;
  DrawTextW(draw->hDC, label, -1, &place, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  return S_OK;
}

HRESULT WorkspaceObject::GetSelectedTarget(IQX_Target** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  std::lock_guard guard(m_lock);
  // The dialog may have closed since FillCombo ran, so the remembered handle is tested before it
  // is used.
  if (!m_targetCombo || !IsWindow(m_targetCombo)) return S_FALSE;
  LRESULT index = SendMessageW(m_targetCombo, CB_GETCURSEL, 0, 0);
  if (index < 0) return S_FALSE;
  // The pointer is only compared until it matches a listed target; a value that matches none,
  // including the combo box's error value, is never followed.
  auto* chosen = reinterpret_cast<TargetObject*>(SendMessageW(m_targetCombo, CB_GETITEMDATA, index, 0));
  for (const auto& target : m_targets)
    if (target.Get() == chosen) {
      *out = Ref<TargetObject>::Share(chosen).Detach();
      return S_OK;
    }
  return S_FALSE;
}

HRESULT WorkspaceObject::QueryService(REFGUID service, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return m_ide.serviceProvider ? m_ide.serviceProvider->QueryService(service, out) : E_NOINTERFACE;
}

HRESULT WorkspaceObject::GetFileObject(IStringObject** out) { return MakeText(m_definition.path, out); }

// Only backslashes are looked for here, unlike in FileLabel. A path without one gives the name
// alone, with no folder in brackets.
std::u16string DisplayText(const std::u16string& path) {
  std::u16string name = WithoutExtension(path);
  size_t slash = name.find_last_of(u'\\');
  if (slash == std::u16string::npos) return name;
  std::u16string folder = name.substr(0, slash);
  // For "T:\sample.qxw" the folder is cut to "T:", which on Windows means the drive's current
  // directory, so the backslash is put back and the text reads "sample (T:\)".
  if (folder.size() == 2 && folder[1] == u':') folder += u'\\';
  return name.substr(slash + 1) + u" (" + folder + u")";
}

HRESULT WorkspaceObject::GetName(IStringObject** out) { return MakeText(DisplayText(m_definition.path), out); }

HRESULT WorkspaceObject::GetImageIndex(LONG* index) {
  if (!index) return E_POINTER;
  *index = -1;
  return S_OK;
}

void* ProjectObject::Answer(REFIID riid) {
  if (IsSameIid(riid, IID_IQX_IdeProject)) return static_cast<IQX_IdeProject*>(this);
  if (IsSameIid(riid, IID_IQX_ProjectInfo)) return static_cast<IQX_ProjectDeployment*>(this);
  return nullptr;
}

HRESULT ProjectObject::GetFilePath(IStringObject** out) { return MakeText(m_definition.path, out); }

HRESULT ProjectObject::GetName(IStringObject** out) { return MakeText(DisplayText(m_definition.path), out); }

HRESULT ProjectObject::GetImageIndex(LONG* index) {
  if (!index) return E_POINTER;
  *index = -1;
  return S_OK;
}

// Both are replaced under one lock, so a query never sees the workspace of one call with the
// project of another. Empty references mean that nothing is open.
void ApplicationObject::Set(Ref<WorkspaceObject> workspace, Ref<ProjectObject> project) {
  std::lock_guard guard(m_lock);
  m_workspace = std::move(workspace);
  m_project = std::move(project);
}

// The references are copied under the lock and queried outside it; the copies keep both objects
// alive even if Set replaces them meanwhile. While nothing is open, the two interfaces are
// answered with E_NOINTERFACE.
HRESULT ApplicationObject::QueryInterface(REFIID riid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  Ref<WorkspaceObject> workspace;
  Ref<ProjectObject> project;
  {
    std::lock_guard guard(m_lock);
    workspace = m_workspace;
    project = m_project;
  }
  if (IsSameIid(riid, IID_IQX_IdeWorkspace)) return workspace ? workspace->QueryInterface(riid, out) : E_NOINTERFACE;
  if (IsSameIid(riid, IID_IQX_IdeProject)) return project ? project->QueryInterface(riid, out) : E_NOINTERFACE;
  return ComObject::QueryInterface(riid, out);
}

void* ApplicationObject::Answer(REFIID riid) {
  return IsSameIid(riid, IID_IQX_ValueStore) ? static_cast<IQX_ValueStore*>(this) : nullptr;
}

// S_FALSE and null for an id that has no value. The text is copied under the lock and the string
// object made after it is released.
HRESULT ApplicationObject::GetValue(REFGUID id, IStringObject** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  std::u16string value;
  {
    std::lock_guard guard(m_lock);
    auto found = std::find_if(m_values.begin(), m_values.end(), [&](const auto& kept) { return IsSameIid(kept.first, id); });
    if (found == m_values.end()) return S_FALSE;
    value = found->second;
  }
  return MakeText(value, out);
}

// A null value removes the entry, and removing an absent one also succeeds; an empty text is kept
// as a value. Each id has at most one entry, since an existing one is overwritten.
HRESULT ApplicationObject::SetValue(REFGUID id, LPCWSTR value) {
  std::lock_guard guard(m_lock);
  auto found = std::find_if(m_values.begin(), m_values.end(), [&](const auto& kept) { return IsSameIid(kept.first, id); });
  if (!value) {
    if (found != m_values.end()) m_values.erase(found);
  } else if (found != m_values.end()) {
    found->second = value;
  } else {
    m_values.emplace_back(id, value);
  }
  return S_OK;
}

HRESULT WorkspaceObject::FindTarget(LPCWSTR labelOrPath, IQX_Target** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!labelOrPath || !*labelOrPath) return E_INVALIDARG;
  std::u16string full;
  // A text that cannot be made a full path is compared as it stands, so a label still has its
  // chance.
  if (!platform::FullPath(labelOrPath, full)) full = labelOrPath;
  std::lock_guard guard(m_lock);
  for (const auto& target : m_targets) {
    // The first match in list order wins, so of two targets with the same label in different
    // folders only the path can reach the later one.
    if (text::EqualNoCase(target->Label(), labelOrPath) || text::EqualNoCase(target->Definition().path, full)) {
      target->AddRef();
      *out = target.Get();
      return S_OK;
    }
  }
  return E_FAIL;
}

HRESULT WorkspaceObject::EnumTargets(IEnumObjects** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  Ref<ICollectionObject> list;
  if (HRESULT result = ShrCollectionCreate(list.Out()); FAILED(result)) return result;
  // The collection is filled from a copy of the list, so targets added later do not appear in an
  // enumeration already handed out.
  for (const auto& target : Targets()) list->Append(static_cast<IQX_Target*>(target.Get()));
  return list->Enumerate(out);
}

// Only the workspace's own targets are accepted, recognised by pointer; another one gives
// E_INVALIDARG. E_FAIL means the file could not be read and the target keeps its old definition.
HRESULT WorkspaceObject::RereadTarget(IQX_Target* target) {
  if (!target) return E_POINTER;
  for (const auto& known : Targets())
    if (static_cast<IQX_Target*>(known.Get()) == target) return known->Reread().empty() ? S_OK : E_FAIL;
  return E_INVALIDARG;
}

HRESULT WorkspaceObject::GetCurrentTarget(IQX_Target** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  std::lock_guard guard(m_lock);
  if (m_targets.empty()) return E_FAIL;
  // The first target stands in when the recorded path is empty or matches none, so only a
  // workspace without targets fails.
  Ref<TargetObject> current = m_targets.front();
  for (const auto& target : m_targets)
    if (text::EqualNoCase(target->Definition().path, m_definition.currentTarget)) current = target;
  *out = current.Detach();
  return S_OK;
}

HRESULT WorkspaceObject::ActivateTarget(IQX_Target* target) {
  if (!target) return E_POINTER;
  {
    std::lock_guard guard(m_lock);
    auto known = std::find_if(m_targets.begin(), m_targets.end(),
                              [&](const Ref<TargetObject>& one) { return static_cast<IQX_Target*>(one.Get()) == target; });
    if (known == m_targets.end()) return E_INVALIDARG;
    // The path is taken from the listed object. The change is kept in memory only; the workspace
    // file is not written here.
    m_definition.currentTarget = (*known)->Definition().path;
  }
  // Called after the lock is released, because an observer that asks for the current target takes
  // the same lock.
  if (m_currentTargetChanged) m_currentTargetChanged();
  return S_OK;
}

// Every target's context is ready from the opening on.
HRESULT WorkspaceObject::PrepareTarget(IQX_Target* target) {
  if (!target) return E_POINTER;
  // Nothing is prepared here; the call only checks that the target belongs to the workspace.
  for (const auto& known : Targets())
    if (static_cast<IQX_Target*>(known.Get()) == target) return S_OK;
  return E_INVALIDARG;
}

HRESULT WorkspaceObject::GetHostObject(IUnknown** out) {
  if (!out) return E_POINTER;
  *out = m_ide.serviceProvider;
  if (!*out) return E_FAIL;
  (*out)->AddRef();
  return S_OK;
}

namespace {
std::mutex g_sccClientLock;
// Shared by all workspaces of the process, and holds one reference to the client while it is
// bound.
IUnknown* g_sccClient = nullptr;
}  // namespace

// Null unbinds. The new client is referenced before the old one is released, so binding the same
// client again cannot destroy it, and the release runs outside the lock because it may execute the
// client's own code.
void BindSccClient(IUnknown* client) {
  if (client) client->AddRef();
  IUnknown* old = nullptr;
  {
    std::lock_guard<std::mutex> hold(g_sccClientLock);
    old = g_sccClient;
    g_sccClient = client;
  }
  if (old) old->Release();
}

// S_FALSE and null while no client is bound.
HRESULT WorkspaceObject::GetSccClient(IUnknown** out) {
  if (!out) return E_POINTER;
  // A configured workspace's own client comes first.
  {
    // The reference is added under the lock: CloseSccClient clears the pointer under the same lock
    // before it releases the client, so it cannot vanish in between. The block ends before the
    // next lock is taken, so the two are never held together.
    std::lock_guard hold(m_sccLock);
    if (m_sccClient) {
      *out = m_sccClient;
      m_sccClient->AddRef();
      return S_OK;
    }
  }
  std::lock_guard<std::mutex> hold(g_sccClientLock);
  *out = g_sccClient;
  if (!g_sccClient) return S_FALSE;
  g_sccClient->AddRef();
  return S_OK;
}

void* AddTargetService::Answer(REFIID riid) {
  return IsSameIid(riid, IID_IQX_AddTargetService) ? static_cast<IQX_AddTargetService*>(this) : nullptr;
}

// An empty text from the add function means success. For a refused target the caller sees S_FALSE
// and 0; the problem's text is not passed on.
HRESULT AddTargetService::AddTarget(LPCWSTR request, LONG* added) {
  if (!added) return E_POINTER;
  *added = 0;
  if (!request || !*request) return E_INVALIDARG;
  if (!m_add(request).empty()) return S_FALSE;
  *added = 1;
  return S_OK;
}

}  // namespace qxhost
