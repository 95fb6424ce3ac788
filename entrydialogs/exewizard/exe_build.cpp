// exe_build.cpp - Finish of the wizard: the compile check, the executable built by the virtual machine with
// the checked objects and the style's ancestors, the pipeline sources, the generated objects and the
// project entry. The session's library list is changed for the build and always given back.
#include <qxapl190.h>
#include <qxcmp190.h>
#include <qxdev190.h>
#include <ide_services.h>
#include <qxshr190.h>

#include <memory>

#include "entrydialogs/exewizard/exe_wizard.h"
#include "framework/holders/interface_ptr.h"
#include "framework/module_instance.h"

namespace qxlib::exe {
namespace {

constexpr std::u16string_view kTraditional = u"dxstyletradition190.qxl";
constexpr std::u16string_view kContemporary = u"dxstylecontemp190.qxl";
constexpr UINT kIdeStatusReset = 150;
constexpr LONG kWindowCode = 16522, kGridletCode = 16527, kMenuCode = 16564;
constexpr UINT kTextNoFolder = 30071;

// A name typed without a folder means the open workspace's folder, where the person works, not the folder the
// IDE happened to start in; empty when no workspace is open.
std::u16string WorkspaceFolder(IdeContext* ide) {
  InterfacePtr<IUnknown> workspace = InterfacePtr<IUnknown>::Adopt(SysGetWorkspace(ide));
  InterfacePtr<IQX_Workspace> ideWorkspace;
  if (!workspace ||
      FAILED(workspace->QueryInterface(IID_IQX_IdeWorkspace, reinterpret_cast<void**>(ideWorkspace.Out()))) ||
      !ideWorkspace)
    return {};
  IStringObject* file = nullptr;
  LPCWSTR path = nullptr;
  std::u16string folder;
  if (SUCCEEDED(ideWorkspace->GetFileObject(&file)) && file && SUCCEEDED(file->GetBuffer(&path)) && path) {
    folder = path;
    const size_t slash = folder.find_last_of(u"\\/");
    folder.resize(slash == std::u16string::npos ? 0 : slash + 1);
  }
  if (file) file->Release();
  return folder;
}

bool IsRelativeName(std::u16string_view name) {
  return !(name.size() > 1 && name[1] == u':') && !(!name.empty() && (name[0] == u'\\' || name[0] == u'/'));
}

}  // namespace

std::u16string PlaceExecutableName(IdeContext* ide, const std::u16string& name) {
  return IsRelativeName(name) ? WorkspaceFolder(ide) + name : name;
}

std::u16string MissingExecutableFolder(IdeContext* ide, const std::u16string& name) {
  ShrFileRecord record = {};
  const std::u16string placed = PlaceExecutableName(ide, name);
  if (ShrOpenFile(placed.c_str(), &record, OF_PARSE) == -1) return {};  // not a path: Finish stops on it
  std::u16string folder = text::FromAnsi(record.path);
  folder.resize(folder.find_last_of(u'\\') + 1);
  const DWORD attributes = GetFileAttributesW(folder.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return {};
  return folder;
}

bool ExecutableFolderExists(IdeContext* ide, HWND owner, const std::u16string& name) {
  const std::u16string folder = MissingExecutableFolder(ide, name);
  if (folder.empty()) return true;
  // The build cannot write where no folder is: say so, rather than a build failure without a reason.
  WCHAR caption[260] = {};
  GetWindowTextW(owner, caption, 260);
  SysMessageBoxRes(ide, owner, caption, MB_OK | MB_ICONEXCLAMATION, qxlib::ModuleInstance(), kTextNoFolder,
                   folder.c_str());
  return false;
}

namespace {

// Finds a file name in a path without regard to case.
size_t FindNoCase(std::u16string_view path, std::u16string_view name) {
  if (name.size() > path.size()) return std::u16string_view::npos;
  for (size_t at = path.size() - name.size() + 1; at-- > 0;)
    if (text::EqualNoCase(path.substr(at, name.size()), name)) return at;
  return std::u16string_view::npos;
}

// The library list the session had before the build, given back when the build ends whatever happened.
class KeptLibraryList {
 public:
  explicit KeptLibraryList(void* session) : m_session(session) { m_list = VmGetLibraryList(session, &m_count); }
  ~KeptLibraryList() {
    if (m_list) VmSetSessionLibraryList(m_session, const_cast<const LPCWSTR*>(m_list), m_count, 0);
    VmFree(m_session, m_list);
  }
  KeptLibraryList(const KeptLibraryList&) = delete;
  KeptLibraryList& operator=(const KeptLibraryList&) = delete;

 private:
  void* m_session;
  LPWSTR* m_list = nullptr;
  LONG m_count = 0;
};

struct BuildObjects {
  ShrList* list = nullptr;
  std::vector<std::unique_ptr<ExeBuildObject>> nodes;
  std::vector<std::u16string> texts;  // what the nodes point at; reserved up front so nothing moves

  void Add(std::u16string library, std::u16string name, LONG code) {
    texts.push_back(std::move(library));
    LPCWSTR libraryText = texts.back().c_str();
    texts.push_back(std::move(name));
    nodes.push_back(std::make_unique<ExeBuildObject>(ExeBuildObject{libraryText, texts.back().c_str(), 0, code, 0}));
    ShrListAppend(list, nodes.back().get());
  }
};

class WaitCursor {
 public:
  WaitCursor() : m_previous(SetCursor(LoadCursorW(nullptr, IDC_WAIT))) {}
  ~WaitCursor() { SetCursor(m_previous); }

 private:
  HCURSOR m_previous;
};

}  // namespace

std::u16string SelectStyleLibrary(std::vector<std::u16string>& libraries, bool contemporary) {
  std::u16string_view chosen = contemporary ? kContemporary : kTraditional;
  std::u16string_view other = contemporary ? kTraditional : kContemporary;
  std::u16string style;
  for (auto& library : libraries) {
    size_t at = FindNoCase(library, other);
    if (at == std::u16string::npos) at = FindNoCase(library, chosen);
    if (at == std::u16string::npos) continue;
    // Paths stay whole: the style's file name is put in place of the one found.
    library = library.substr(0, at) + std::u16string(chosen);
    style = library;
  }
  return style;
}


QX_EXE_API void PL_ExeSelectStyleLibrary(ExeWizardState* state, LONG contemporary, LPWSTR path) {
  if (!state || !state->ide || !path) return;
  void* session = state->ide->vm;
  LONG count = 0;
  LPWSTR* list = VmGetLibraryList(session, &count);
  if (!list || count <= 0) {
    VmFree(session, list);
    return;
  }
  std::vector<std::u16string> libraries(list, list + count);
  VmFree(session, list);
  std::u16string style = SelectStyleLibrary(libraries, contemporary != 0);
  if (!style.empty()) {
    size_t length = std::min<size_t>(style.size(), MAX_PATH - 1);
    std::copy_n(style.data(), length, path);
    path[length] = 0;
  }
  std::vector<LPCWSTR> table;
  for (const auto& library : libraries) table.push_back(library.c_str());
  VmSetSessionLibraryList(session, table.data(), count, 0);
}

QX_EXE_API BOOL PL_ExeWizardCompileCheck(IdeContext* ide, HWND sheet) {
  if (!ide) return FALSE;
  WaitCursor wait;
  SysSetBusy(ide, 1);
  CmpCheckWork work = {ide, sheet, 0};
  LONG result = 0;
  CmpCheckEntry(ide->vm, 0, &work, &result);
  SysSetBusy(ide, 0);
  bool ok = true;
  if (AplGetExecutableState() == 1) {
    ok = false;
  } else if (result != 0) {
    HWND focus = GetFocus();
    if (result == 2) {
      SysObjectBeginEdit(ide, sheet);
      ok = false;
    } else {
      SysObjectEndEdit(ide, sheet);
    }
    if (focus) SetFocus(focus);
    CmpCompileEntry(static_cast<CmpCompiler*>(ide->compiler));
  }
  // The status line is the IDE's: its own text resets it.
  SysShowStatus(ide, ide->statusModule, kIdeStatusReset, 0, nullptr);
  return ok ? TRUE : FALSE;
}

QX_EXE_API void PL_ExeWizardFinish(ExeWizardState* state, HWND owner) {
  if (!state || !state->ide) return;
  IdeContext* ide = state->ide;
  WCHAR pageCaption[260] = {};
  GetWindowTextW(state->launcherPage, pageCaption, 260);
  std::u16string name = ControlText(state->launcherPage, kIdExeName);
  if (name.find_first_of(u"*?") != std::u16string::npos) return;
  std::u16string extension = LoadModuleString(30011);
  std::u16string dotted = u"." + extension;
  if (name.size() < dotted.size() || !text::EqualNoCase(std::u16string_view(name).substr(name.size() - dotted.size()), dotted))
    name += dotted;

  if (!ExecutableFolderExists(ide, state->launcherPage, name)) return;
  name = PlaceExecutableName(ide, name);
  ShrFileRecord record = {};
  if (ShrOpenFile(name.c_str(), &record, OF_PARSE) == -1) return;
  std::u16string full = text::FromAnsi(record.path);
  if (full.size() > MAX_PATH - 1) full.resize(MAX_PATH - 1);
  if (ShrPathRecord* parts = ShrPathRecordCreate(state->pool, 0, full.c_str())) {
    name = parts->fileName;
    ShrPathRecordFree(parts);
  }
  if (ShrOpenFile(full.c_str(), &record, OF_EXIST) != -1) {
    int answer = SysMessageBoxRes(ide, owner, pageCaption, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, qxlib::ModuleInstance(),
                                  30072, full.c_str());
    if (owner) UpdateWindow(owner);
    if (answer != IDYES) return;
    // An earlier executable stays until the build's new one takes its place, so a failed build keeps it; a
    // file of another kind, which the build would not replace, goes now.
    if (ShrLibraryFileKind(full.c_str()) != SHR_FILE_LIBRARY) ShrOpenFile(full.c_str(), &record, OF_DELETE);
  }

  WaitCursor wait;
  AplReportStatus(ide, qxlib::ModuleInstance(), 30012, 0);
  BuildObjects objects;
  objects.list = ShrListCreate(state->pool, 0);
  std::vector<ExeItemRecord*> checked = CheckedRecords(state->list);
  objects.texts.reserve(2 * checked.size() + 6);
  for (ExeItemRecord* item : checked)
    if (item->kind != kExeItemQuery && item->kind != kExeItemPipeline)
      objects.Add(std::u16string(text::View(item->library)), std::u16string(text::View(item->name)),
                  item->kind == kExeItemForm ? kWindowCode : kGridletCode);
  bool contemporary = IsDlgButtonChecked(state->itemsPage, kIdContemporary) == BST_CHECKED;

  bool ok = false;
  {
    KeptLibraryList kept(ide->vm);
    WCHAR style[MAX_PATH] = {};
    DevGetStylePath(style, MAX_PATH);
    PL_ExeSelectStyleLibrary(state, contemporary ? 1 : 0, style);
    objects.Add(style, u"w_qxstyle_frame_ancestor", kWindowCode);
    objects.Add(style, u"m_qxstyle_menu_ancestor", kMenuCode);
    objects.Add(style, u"w_qxstyle_logon", kWindowCode);

    if (ide->applicationSettings) {
      std::u16string icon = ControlText(state->launcherPage, kIdIconPath);
      size_t length = std::min<size_t>(icon.size(), MAX_PATH - 1);
      std::copy_n(icon.data(), length, ide->applicationSettings->iconPath);
      ide->applicationSettings->iconPath[length] = 0;
    }
    std::u16string versions[4] = {ControlText(state->launcherPage, kIdProductVersionText),
                                  ControlText(state->launcherPage, kIdProductVersionNumber),
                                  ControlText(state->launcherPage, kIdFileVersionText),
                                  ControlText(state->launcherPage, kIdFileVersionNumber)};
    for (auto& version : versions)
      if (version.size() > 383) version.resize(383);
    ExeBuildRecord build = {};
    build.executablePath = full.c_str();
    build.iconPath = ide->applicationSettings ? ide->applicationSettings->iconPath : u"";
    build.ideObject = ide;
    build.frameWindow = ide->frameWindow;
    build.visualStyle = IsDlgButtonChecked(state->launcherPage, kIdVisualStyle) == BST_CHECKED ? 1 : 0;
    build.productVersionText = versions[0].c_str();
    build.productVersionNumber = versions[1].c_str();
    build.fileVersionText = versions[2].c_str();
    build.fileVersionNumber = versions[3].c_str();
    build.richTextSettings = ide->applicationSettings ? &ide->applicationSettings->richTextEditType : nullptr;
    ok = VmBuildExecutable(ide->vm, &build, objects.list) != 0;
    // A build the person cancelled did not fail: only the cancel's own status line is shown.
    if (!ok && AplGetExecutableState() != 1) SysBuildDynamicLibrary(ide, owner);
    VmEndBuild(ide->vm);

    if (ok) {
      for (ExeItemRecord* item : checked) {
        if (item->kind != kExeItemPipeline) continue;
        std::u16string entry = std::u16string(text::View(item->name)) + u".srp";
        if (ShrEntryCopy(state->pool, entry.c_str(), entry.c_str(), item->library, full.c_str()) != 0) {
          ok = false;
          break;
        }
      }
    }
  }
  if (ok && PL_GenerateExeObjects(state, owner, full.c_str(), name.c_str())) {
    std::u16string title = ControlText(state->launcherPage, kIdTitle);
    PL_WriteExeProject(state, title.c_str(), full.c_str());
  }
  ShrListDestroy(objects.list);
  SysShowStatus(ide, ide->statusModule, kIdeStatusReset, 0, nullptr);
}

}  // namespace qxlib::exe
