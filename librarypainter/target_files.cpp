// target_files.cpp - plain files into the folder of a target or a folder item: the chosen files copied in,
// the copy that never loses the file it replaces, the folder of a target, and whether a path lies in it.
#include <ide_services.h>
#include <ide_target_folders.h>
#include <qxsys190.h>
#include <win/files.h>
#include <win/shell.h>
#include <win/text.h>

#include <string>
#include <vector>

#include "framework/browser/browser.h"
#include "framework/module_instance.h"
#include "framework/url/item_url.h"
#include "framework/utilities/item_utilities.h"
#include "framework/utilities/path_policy.h"
#include "framework/utilities/service_query.h"
#include "librarypainter/last_file_folder.h"
#include "librarypainter/painter.h"
#include "librarypainter/painter_texts.h"
#include "librarypainter/view.h"
#include "librarypainter/view_support.h"

namespace {

constexpr UINT kImportFilesTitle = 30542;
constexpr UINT kOverwriteQuestion = 30543;
constexpr UINT kMoveFileCaption = 30620;
constexpr UINT kCopyFileCaption = 30621;
constexpr UINT kImageFilters = 30622;
constexpr size_t kFilterChars = 600;

using qxlib::ActingPath;

bool IsTargetFilesFolder(const std::u16string& path) {
  DWORD attributes = GetFileAttributesW(ActingPath(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A name beside the destination, so that the final rename stays within its folder.
std::u16string TargetFilesTemporaryName(const std::u16string& destination) {
  std::u16string folder = destination.substr(0, destination.rfind(u'\\'));
  WCHAR name[MAX_PATH] = {};
  if (GetTempFileNameW(folder.c_str(), u"qxi", 0, name)) {
    DeleteFileW(name);  // only the name is wanted: the copy or move makes the file
    return name;
  }
  // The temporary-name buffer cannot hold a name in a folder this deep: a free name is found here instead.
  if (folder.size() + 14 < MAX_PATH) return {};
  static UINT next = GetTickCount();
  for (int tries = 0; tries < 0x100; ++tries) {
    WCHAR unique[16] = {};
    wsprintfW(unique, u"qxi%04X.tmp", ++next & 0xFFFF);
    std::u16string candidate = folder + u"\\" + unique;
    if (GetFileAttributesW(ActingPath(candidate).c_str()) == INVALID_FILE_ATTRIBUTES) return candidate;
  }
  return {};
}

// The file goes in under a temporary name and then takes the destination's place, so a failed copy or
// move leaves the destination as it was.
BOOL ReplaceTargetFile(const std::u16string& source, const std::u16string& destination, LONG move) {
  std::u16string temporary = TargetFilesTemporaryName(destination);
  if (temporary.empty()) return FALSE;
  const std::u16string from = ActingPath(source), to = ActingPath(destination), held = ActingPath(temporary);
  BOOL placed = move ? MoveFileW(from.c_str(), held.c_str()) : CopyFileW(from.c_str(), held.c_str(), FALSE);
  if (!placed) {
    DeleteFileW(held.c_str());
    return FALSE;
  }
  if (MoveFileExW(held.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) return TRUE;
  if (move)
    MoveFileW(held.c_str(), from.c_str());
  else
    DeleteFileW(held.c_str());
  return FALSE;
}

// The folder's copy (move) by the shell, its only flag no confirmation and no owner. A file in the way was
// moved aside first and comes back when the operation fails.
int CopyTargetFolder(const std::u16string& source, const std::u16string& folder, const std::u16string& destination,
               LONG move) {
  std::u16string aside;
  if (GetFileAttributesW(ActingPath(destination).c_str()) != INVALID_FILE_ATTRIBUTES) {
    aside = TargetFilesTemporaryName(destination);
    if (aside.empty() || !MoveFileW(ActingPath(destination).c_str(), ActingPath(aside).c_str())) return 0;
  }
  std::u16string from = ActingPath(source) + u'\0';  // a list of one name, ended by two nulls
  std::u16string to = ActingPath(folder) + u'\0';
  SHFILEOPSTRUCTW operation{};
  operation.wFunc = move ? FO_MOVE : FO_COPY;
  operation.pFrom = from.c_str();
  operation.pTo = to.c_str();
  operation.fFlags = FOF_NOCONFIRMATION;
  const bool done = SHFileOperationW(&operation) == 0;
  if (!aside.empty()) {
    if (done)
      DeleteFileW(ActingPath(aside).c_str());
    else
      MoveFileW(ActingPath(aside).c_str(), ActingPath(destination).c_str());
  }
  return done ? 1 : 0;
}

// Whether the path is the folder or lies below it: whole components, so C:\app does not hold C:\apple\x.
// An empty folder holds nothing.
bool PathLiesInFolder(std::u16string_view path, std::u16string_view folder) {
  while (folder.size() > 1 && folder.back() == u'\\') folder.remove_suffix(1);
  if (folder.empty() || path.size() < folder.size() || !text::EqualNoCase(path.substr(0, folder.size()), folder))
    return false;
  return path.size() == folder.size() || path[folder.size()] == u'\\' || folder.back() == u'\\';
}

std::u16string TargetFolderText(IUnknown* target, REFIID folderInterface) {
  InterfacePtr<IQX_TargetFolder> bound;
  if (!target || FAILED(target->QueryInterface(folderInterface, reinterpret_cast<void**>(bound.Out()))) || !bound)
    return {};
  StringObjectPtr folder;
  if (bound->GetFolder(folder.Out()) != S_OK) return {};
  return std::u16string(text::View(folder.GetText()));
}

}  // namespace

void CPL_View::GetTargetFolder(IUnknown* item, StringObjectPtr& folder) const {
  folder.Reset();
  std::u16string path;
  InterfacePtr<IQX_Workspace> workspace = qxlib::WorkspaceOf(m_host.Get());
  if (!workspace || !qxlib::ReadItemUrlPart(item, u"path", path)) return;
  InterfacePtr<IQX_Target> target;
  if (FAILED(workspace->FindTarget(path.c_str(), target.Out())) || !target) return;
  std::u16string text = TargetFolderText(target.Get(), IID_IQX_TargetFolder);
  // A target deployed from a folder names the folder that counts.
  std::u16string deployed = TargetFolderText(target.Get(), IID_IQX_TargetDeployFolder);
  if (!deployed.empty()) text = deployed;
  if (!text.empty()) folder.Assign(text.c_str());
}

int CPL_View::IsPathInItemFolder(IUnknown* item, LPCWSTR path) const {
  if (!item || !path) return 0;
  InterfacePtr<IQX_Workspace> workspace = qxlib::WorkspaceOf(m_host.Get());
  if (!workspace || !m_painter) return 0;
  qxlib::ItemUtilities utilities(m_painter->Context(), m_host.Get());
  if (utilities.FindTargetItem(item)) {
    StringObjectPtr folder;
    GetTargetFolder(item, folder);
    return PathLiesInFolder(text::View(path), text::View(folder.GetText())) ? 1 : 0;
  }
  // Any other item: the targets whose file is the item's path.
  std::u16string itemPath;
  InterfacePtr<IEnumObjects> targets;
  if (!qxlib::ReadItemUrlPart(item, u"path", itemPath) || FAILED(workspace->EnumTargets(targets.Out())) || !targets)
    return 0;
  for (;;) {
    IUnknown* next = nullptr;
    if (targets->Next(1, &next, nullptr) != S_OK || !next) return 0;
    InterfacePtr<IUnknown> held = InterfacePtr<IUnknown>::Adopt(next);
    InterfacePtr<IQX_Target> target = qxlib::AsSettingsTarget(next);
    StringObjectPtr file;
    if (!target || FAILED(target->GetPath(file.Out())) || !text::EqualNoCase(text::View(file.GetText()), itemPath))
      continue;
    if (PathLiesInFolder(text::View(path), TargetFolderText(next, IID_IQX_TargetFolder))) return 1;
  }
}

int CPL_View::CopyFileToItemFolder(IUnknown* item, LPCWSTR source, std::u16string& destination, LONG move) {
  destination.clear();
  if (!item || !source) return 0;
  // The name is the source's last component whole: a component never exceeds a name buffer.
  WCHAR name[MAX_PATH] = {};
  if (ShrPathFileName(source, name, MAX_PATH) >= MAX_PATH - 1) return 0;
  std::u16string folder;
  if (IsExtendedTargetItem(item)) {
    StringObjectPtr text;
    GetTargetFolder(item, text);
    folder = text::View(text.GetText());
  } else {
    qxlib::ReadItemUrlPart(item, u"path", folder);
  }
  const std::u16string target = folder + u"\\" + name;
  destination = target;
  if (text::EqualNoCase(text::View(source), target)) return 0;

  const std::u16string from(text::View(source));
  const DWORD existing = GetFileAttributesW(ActingPath(target).c_str());
  if (existing != INVALID_FILE_ATTRIBUTES) {
    IdeContext* context = m_painter ? m_painter->Context() : SysGetContext();
    HWND owner = m_painter ? m_painter->Window() : nullptr;
    std::u16string caption = qxlib::LoadModuleText(move ? kMoveFileCaption : kCopyFileCaption, 121);
    if (SysMessageBoxRes(context, owner, caption.c_str(), MB_YESNO, m_instance, kOverwriteQuestion, target.c_str()) !=
        IDYES)
      return 0;
    // What could not be deleted as a file stays as it is.
    if (existing & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) return 0;
  }
  if (IsTargetFilesFolder(from)) return CopyTargetFolder(from, folder, target, move);
  if (existing != INVALID_FILE_ATTRIBUTES) return ReplaceTargetFile(from, target, move) ? 1 : 0;
  const std::u16string actingFrom = ActingPath(from), actingTarget = ActingPath(target);
  return (move ? MoveFileW(actingFrom.c_str(), actingTarget.c_str())
               : CopyFileW(actingFrom.c_str(), actingTarget.c_str(), FALSE))
             ? 1
             : 0;
}

void CPL_View::ImportFilesIntoTarget() {
  std::u16string title = qxlib::LoadModuleText(kImportFilesTitle, 121);
  IdeContext* environment = qxlib::IdeContextOf(m_host.Get());
  std::u16string files(SYS_FILEOPEN_MULTI_CHARS, u'\0');
  WCHAR folder[SYS_FILEOPEN_PATH_CHARS] = {};
  LONG chosen = 0;
  {
    qxlib::LastFileFolderScope lastFolder(environment);
    std::u16string filter;
    StringObjectPtr imports;
    if (SysGetImportFilter(environment ? environment->application : nullptr, imports.Out()) && imports)
      filter = std::u16string(text::View(imports.GetText())) + qxlib::LoadModuleText(kImageFilters, kFilterChars);
    if (filter.size() > kFilterChars - 1) filter.resize(kFilterChars - 1);
    chosen = SysFileOpenDialog(environment, Window(), title.c_str(), u"", filter.c_str(), files.data(), folder, 1);
  }
  if (chosen != 1) return;
  InterfacePtr<IUB_ProviderItem> item;
  if (FAILED(GetFirstSelectedItem(item.Out())) || !item) return;

  std::vector<std::u16string> sources;
  if (folder[0]) {
    sources.emplace_back(files.c_str());
  } else {
    const std::u16string base(files.c_str());
    for (size_t at = base.size() + 1; at < files.size() && files[at]; at += text::View(files.c_str() + at).size() + 1)
      sources.push_back(base + u"\\" + (files.c_str() + at));
  }
  bool copied = false;
  for (const std::u16string& source : sources) {
    std::u16string destination;
    if (CopyFileToItemFolder(item.Get(), source.c_str(), destination, 0)) copied = true;
  }
  if (!copied) return;
  ActivateTargetOfItem(item.Get());
  if (auto events = qxlib::QueryServiceAs<IQX_Publisher>(m_host.Get(), IID_IQX_IdeEventSource))
    events->Publish(nullptr, qxlib::kRefreshBroadcastEvent, 0, nullptr);
}

void CPL_View::OnImportFolder() {
  if (!IsActive()) return;
  InterfacePtr<IUB_ProviderItem> item;
  if (FAILED(GetFirstSelectedItem(item.Out())) || !(IsTargetsItem(item.Get()) || IsFoldersItem(item.Get()))) return;
  WCHAR folder[SYS_FILEOPEN_PATH_CHARS] = {};
  if (!SysFolderDialog(Window(), folder)) return;
  std::u16string destination;
  if (!CopyFileToItemFolder(item.Get(), folder, destination, 0)) return;
  ActivateTargetOfItem(item.Get());
  if (auto events = qxlib::QueryServiceAs<IQX_Publisher>(m_host.Get(), IID_IQX_IdeEventSource))
    events->Publish(nullptr, qxlib::kRefreshBroadcastEvent, 0, nullptr);
}

HRESULT CPL_View::MakeDropTargetUrl(IUnknown* source, LPCWSTR path, IUnknown* destination, IStringObject** url) {
  if (!url) return E_POINTER;
  if (*url) (*url)->Release();
  *url = nullptr;
  if (!source) {
    if (!path || !*path) return E_FAIL;
    const DWORD attributes = GetFileAttributesW(ActingPath(text::View(path)).c_str());
    const bool folder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    qxlib::ItemUrl made = qxlib::ItemUrl::Create();
    made.Set(u"service", u"file");
    made.Set(u"type", folder ? u"folders" : u"file");
    made.Set(u"path", path);
    return made.Format(url);
  }
  // The entry keeps its name and kind in the library it went to.
  std::u16string destinationUrl, sourceUrl;
  if (!qxlib::ReadItemText(destination, u"URL", destinationUrl) || !qxlib::ReadItemText(source, u"URL", sourceUrl))
    return E_FAIL;
  qxlib::ItemUrl made = qxlib::ItemUrl::Parse(destinationUrl.c_str());
  qxlib::ItemUrl dragged = qxlib::ItemUrl::Parse(sourceUrl.c_str());
  if (!made.IsValid() || !dragged.IsValid()) return E_FAIL;
  for (LPCWSTR part : {u"object", u"type"}) {
    if (LPCWSTR value = dragged.GetText(part))
      made.Set(part, value);
    else
      made.Remove(part);
  }
  made.Set(u"service", u"qxl");
  return made.Format(url);
}
