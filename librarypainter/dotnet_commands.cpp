// dotnet_commands.cpp - the commands that reach beyond the libraries: the workspace's C# solution, C# models
// through the IDE's menu extender, a file shown in its folder, and the .NET items' property sheet.
#include <ide_services.h>
#include <qxshr190.h>
#include <qxsys190.h>
#include <win/shell.h>
#include <win/text.h>

#include <string>

#include "framework/module_instance.h"
#include "framework/tree/workspace_folder.h"
#include "framework/url/item_url.h"
#include "framework/utilities/item_utilities.h"
#include "framework/utilities/service_query.h"
#include "librarypainter/signature_properties.h"
#include "librarypainter/painter.h"
#include "librarypainter/view.h"
#include "librarypainter/view_support.h"

namespace {

// Connects the tree's selection with tools outside the libraries: solution files, Explorer, the
// IDE's menu extender and a property sheet. The handlers act in the active view only and read what
// they need from the first selected item, mostly out of the parts of its URL. The URL helpers
// reduce those parts to bare names, which OnCommand6009 joins into one description for the
// extender. Adding or removing a solution goes through the workspace first, and the extender is
// told afterwards. Texts handed out as raw pointers come from SharedCopy and must be released with
// ShrFree.
constexpr UINT kTextImportSolution = 30788;
constexpr UINT kTextSolutionFilter = 30791;
constexpr LONG kGenerateModels = 200;
constexpr LONG kShowInExplorerCapacity = 1024;

IQX_MenuExtender* MenuExtenderOf(IdeContext* context) {
  return reinterpret_cast<IQX_MenuExtender*>(SysGetMenuExtender(context));
}

// The workspace's solution interface, asked of the host's workspace; empty when either does not answer.
InterfacePtr<IQX_WorkspaceFolder> SolutionOf(IQX_ServiceContainer* host) {
  InterfacePtr<IQX_Workspace> workspace = qxlib::WorkspaceOf(host);
  InterfacePtr<IQX_WorkspaceFolder> solution;
  if (!workspace ||
      FAILED(workspace->QueryInterface(IID_IQX_WorkspaceFolder, reinterpret_cast<void**>(solution.Out()))))
    solution.Reset();
  return solution;
}

// Explorer, started at the path with the path selected.
void ShowPathInExplorer(HWND owner, const std::u16string& parameters) {
  ShellExecuteW(owner, u"open", u"Explorer.exe", parameters.c_str(), nullptr, SW_SHOWDEFAULT);
}

// Removes the last dot and what follows: "main.v2.lib" becomes "main.v2". A text without a dot
// comes back unchanged.
std::u16string CutAtLastDot(std::u16string text) {
  size_t dot = text.rfind(u'.');
  if (dot != std::u16string::npos) text.resize(dot);
  return text;
}

// The caller owns the copy and releases it with ShrFree; the result is null without memory. The
// count given to lstrcpynW includes the terminator, hence the size plus one in both calls.
LPWSTR SharedCopy(const std::u16string& text) {
  auto* copy = static_cast<LPWSTR>(ShrAlloc((text.size() + 1) * sizeof(WCHAR)));
  if (copy) lstrcpynW(copy, text.c_str(), static_cast<int>(text.size() + 1));
  return copy;
}

}  // namespace

// Every view receives the painter's commands: each of these acts in the active view only, so that it runs once.
void CPL_View::OnImportSolution() {
  if (!IsActive()) return;
  std::u16string title = qxlib::LoadModuleText(kTextImportSolution, 121);
  // The filter is a pair, the description from the resources and the pattern after the comma.
  std::u16string filter = qxlib::LoadModuleText(kTextSolutionFilter, 201) + u",*.sln";
  WCHAR path[SYS_FILEOPEN_PATH_CHARS] = {};
  WCHAR name[SYS_FILEOPEN_PATH_CHARS] = {};
  // Any result but 1 ends the command before the workspace is touched.
  if (SysFileOpenDialog(SysGetContext(), Window(), title.c_str(), u"", filter.c_str(), path, name, 0) != 1) return;
  InterfacePtr<IQX_WorkspaceFolder> solution = SolutionOf(m_host.Get());
  if (!solution) return;
  // The solution is added first, so that the refreshed tree and the extender find it in the
  // workspace. The 0 in SolutionChanged goes with an added solution; OnRemoveSolution passes a
  // null path and 1.
  solution->AddSolution(path);
  if (m_browser) m_browser->Refresh(0);
  if (IQX_MenuExtender* extender = MenuExtenderOf(m_painter ? m_painter->Context() : nullptr))
    extender->SolutionChanged(path, 0);
}

void CPL_View::OnRemoveSolution() {
  if (!IsActive()) return;
  IQX_MenuExtender* extender = MenuExtenderOf(m_painter ? m_painter->Context() : nullptr);
  InterfacePtr<IQX_Workspace> workspace = qxlib::WorkspaceOf(m_host.Get());
  InterfacePtr<IQX_WorkspaceFolder> solution = SolutionOf(m_host.Get());
  if (workspace && solution) {
    // The solution goes before the workspace's own step and before the extender hears of it.
    // Without an extender the removal still takes place in full.
    solution->RemoveSolution();
    // The workspace's own step after a removal.
    workspace->Reserved4();
    if (extender) {
      extender->SolutionChanged(nullptr, 1);
      extender->Refresh();
    }
  }
  // The tree is refreshed even when there was no workspace or solution to act on.
  if (m_browser) m_browser->Refresh(1);
}

// Null when nothing is selected, when the item's URL has no path or when memory runs out.
// Otherwise the caller frees the text with ShrFree.
LPWSTR CPL_View::GetSelectedItemPath() {
  InterfacePtr<IUB_ProviderItem> item;
  std::u16string path;
  if (FAILED(GetFirstSelectedItem(item.Out())) || !qxlib::ReadItemUrlPart(item.Get(), u"path", path)) return nullptr;
  return SharedCopy(path);
}

void CPL_View::OnOpenSolutionFolder() {
  if (!IsActive()) return;
  LPWSTR path = GetSelectedItemPath();
  if (!path) return;
  // The parameters fit the path and "/select, " with its terminator.
  std::u16string parameters(static_cast<size_t>(lstrlenW(path)) + 10, u'\0');
  wsprintfW(parameters.data(), u"/select, %s", path);
  // Cuts the string back to the text written. A path of 8 characters gives a buffer of 18, of
  // which 9 + 8 = 17 are text and one is the terminator.
  parameters.resize(static_cast<size_t>(lstrlenW(parameters.c_str())));
  ShrFree(path);
  ShowPathInExplorer(Window(), parameters);
}

void CPL_View::OnOpenContainingFolder() {
  if (!IsActive() || !m_painter) return;
  InterfacePtr<IUB_ProviderItem> item;
  if (FAILED(GetFirstSelectedItem(item.Out()))) return;
  qxlib::ItemUtilities utilities(m_painter->Context(), m_host.Get());
  LibEntryRecord* record = utilities.NewEntryRecord();
  if (!record) return;
  // Fills the record, whose key serves below as the path of a target, a library or a workspace
  // that FindWorkspaceItem does not find.
  UpdateEntryState(item.Get(), record);
  std::u16string path;
  // A workspace item that is found takes the path of the current workspace instead of the record's
  // key. Other kinds of item leave the path empty, and Explorer is not started for them.
  if (IsWorkspacesItem(item.Get()) && utilities.FindWorkspaceItem(item.Get())) {
    path = CurrentWorkspacePath();
  } else if (IsWorkspacesItem(item.Get()) || IsTargetsItem(item.Get()) || IsLibraryItem(item.Get())) {
    path = std::u16string(text::View(record->key));
  }
  // The path is already a string of its own here; a view of the key would dangle once the records
  // are freed.
  utilities.FreeEntryRecords(record);
  if (path.empty()) return;
  WCHAR parameters[kShowInExplorerCapacity] = {};
  // "/select, " takes 9 characters and the terminator one, so at most 1024 - 10 = 1014 characters
  // of the path fit. That also keeps within the 1024 characters wsprintfW writes at most.
  std::u16string cut = path.substr(0, kShowInExplorerCapacity - 10);
  wsprintfW(parameters, u"/select, %s", cut.c_str());
  ShowPathInExplorer(Window(), parameters);
}

void CPL_View::GetWorkspaceName(StringObjectPtr& name, StringObjectPtr& file) const {
  // Both results are set before anything can fail: without a workspace or a file object the name
  // is an empty string object and the file is null.
  name = StringObjectPtr(u"");
  file.Reset();
  IdeContext* ide = m_painter ? m_painter->Context() : nullptr;
  auto workspace = qxlib::QueryServiceAs<IQX_Workspace>(ide ? ide->serviceProvider : nullptr, IID_IQX_IdeWorkspace);
  if (!workspace || FAILED(workspace->GetFileObject(file.Out())) || !file) return;
  std::u16string path(text::View(file.GetText()));
  size_t slash = path.rfind(u'\\');
  // Only the part after the last backslash counts, then the extension goes: "C:\work\shop.wsp"
  // gives "shop".
  std::u16string base = slash == std::u16string::npos ? path : path.substr(slash + 1);
  name = StringObjectPtr(CutAtLastDot(base).c_str());
}

// A target's own URL names it under "path", while the URL of an item below it carries it under
// "target"; the type part decides which one is read. A null URL is treated as an empty one. The
// folders stay in the result and only the extension is cut.
StringObjectPtr CPL_View::GetTargetOfUrl(LPCWSTR url) {
  std::u16string type, target;
  qxlib::ReadUrlPart(url ? url : u"", u"type", type);
  // The type is compared with case: "targets" is no target item.
  qxlib::ReadUrlPart(url ? url : u"", type == qxlib::PainterString(30507) ? u"path" : u"target", target);
  return StringObjectPtr(CutAtLastDot(target).c_str());
}

// Keeps the folders of the library's path and drops its extension, unlike GetObjectOfUrl, which
// drops both.
StringObjectPtr CPL_View::GetLibraryOfUrl(LPCWSTR url) {
  std::u16string path;
  qxlib::ReadUrlPart(url ? url : u"", u"path", path);
  return StringObjectPtr(CutAtLastDot(path).c_str());
}

// Reduces the object part to its bare name: "sub\w_main.win" gives "w_main".
StringObjectPtr CPL_View::GetObjectOfUrl(LPCWSTR url) {
  std::u16string object;
  qxlib::ReadUrlPart(url ? url : u"", u"object", object);
  size_t slash = object.rfind(u'\\');
  if (slash != std::u16string::npos) object = object.substr(slash + 1);
  return StringObjectPtr(CutAtLastDot(object).c_str());
}

void CPL_View::DescribeGridletItem(LPCWSTR url, StringObjectPtr& workspace, StringObjectPtr& target,
                                   StringObjectPtr& library, StringObjectPtr& object) const {
  StringObjectPtr file;
  GetWorkspaceName(workspace, file);
  target = GetTargetOfUrl(url);
  library = GetLibraryOfUrl(url);
  object = GetObjectOfUrl(url);
}

// Describes the selected item by its place in the tree, outermost name first, and passes that to
// the extender with the workspace's file.
void CPL_View::OnCommand6009() {
  if (!IsActive()) return;
  StringObjectPtr workspaceName, workspaceFile;
  GetWorkspaceName(workspaceName, workspaceFile);
  InterfacePtr<IUB_ProviderItem> item;
  std::u16string url;
  if (SUCCEEDED(GetFirstSelectedItem(item.Out()))) qxlib::ReadItemText(item.Get(), u"URL", url);
  auto textOf = [](const StringObjectPtr& value) { return std::u16string(text::View(value.GetText())); };
  // Gains one part for each level, joined by "|": a workspace gives "shop", a library
  // "shop|C:\app\main|C:\app\tools", and a gridlet adds its object's name. With no selection or
  // another kind of item it stays empty, and the request is sent all the same.
  std::u16string description;
  if (item && IsWorkspacesItem(item.Get())) {
    description = textOf(workspaceName);
  } else if (item && IsTargetsItem(item.Get())) {
    description = textOf(workspaceName) + u"|" + textOf(GetTargetOfUrl(url.c_str()));
  } else if (item && IsLibraryItem(item.Get())) {
    description = textOf(workspaceName) + u"|" + textOf(GetTargetOfUrl(url.c_str())) + u"|" +
                  textOf(GetLibraryOfUrl(url.c_str()));
  } else if (item && IsGridletItem(item.Get())) {
    StringObjectPtr workspace, target, library, object;
    DescribeGridletItem(url.c_str(), workspace, target, library, object);
    description = textOf(workspace) + u"|" + textOf(target) + u"|" + textOf(library) + u"|" + textOf(object);
  }
  IQX_MenuExtender* extender = MenuExtenderOf(m_painter ? m_painter->Context() : nullptr);
  if (!extender) return;
  IQX_ModelRequest request = {kGenerateModels, SharedCopy(textOf(workspaceFile)), SharedCopy(description)};
  // The request lives on the stack and its texts are freed right after the call, so they are good
  // only until Notify returns.
  extender->Notify(kGenerateModels, &request);
  ShrFree(request.workspacePath);
  ShrFree(request.description);
}

void CPL_View::OnCommand20307() {
  if (!IsActive()) return;
  InterfacePtr<IUB_ProviderItem> item;
  if (FAILED(GetFirstSelectedItem(item.Out()))) return;
  std::u16string url, detail, paste, label, path, target, object;
  // The results of the reads are kept because the record tells a missing text, null, from one that
  // is present but empty. The URL's parts are read only when there is a URL.
  const bool hasUrl = qxlib::ReadItemText(item.Get(), u"URL", url);
  const bool hasDetail = qxlib::ReadItemText(item.Get(), u".NetDetail", detail);
  const bool hasPaste = qxlib::ReadItemText(item.Get(), u"Paste", paste);
  const bool hasLabel = qxlib::ReadItemText(item.Get(), u"Label", label);
  const bool hasPath = hasUrl && qxlib::ReadUrlPart(url, u"path", path);
  const bool hasTarget = hasUrl && qxlib::ReadUrlPart(url, u"target", target);
  const bool hasObject = hasUrl && qxlib::ReadUrlPart(url, u"object", object);
  qxlib::DotNetItemRecord record = {};
  record.detail = hasDetail ? qxlib::DecimalValue(detail) : 0;
  // The record only points into the local strings, so these must neither change nor go out of
  // scope while the sheet uses it.
  record.path = hasPath ? path.c_str() : nullptr;
  record.label = hasLabel ? label.c_str() : nullptr;
  record.paste = hasPaste ? paste.c_str() : nullptr;
  record.target = hasTarget ? target.c_str() : nullptr;
  record.object = hasObject ? object.c_str() : nullptr;
  IdeContext* ide = PainterContextRecord();
  qxlib::ShowDotNetItemProperties(ide ? ide->frameWindow : nullptr, &record);
  ActivateTargetOfItem(nullptr);
}
