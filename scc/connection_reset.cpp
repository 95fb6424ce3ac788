// connection_reset.cpp - when a workspace moves to another provider or project, the local data of the old
// one (the status backup, the libraries' recorded versions and their map files) is obsolete: after asking,
// it is deleted and each deletion logged.
#include <ide_objects.h>
#include <ide_services.h>
#include <qxshr190.h>
#include <win/text.h>

#include <functional>
#include <string>

#include "entrydialogs/log/sms_log.h"
#include "framework/holders/interface_ptr.h"
#include "framework/module_instance.h"
#include "scc/source_control.h"

namespace {

constexpr UINT kTextResetQuestion = 7207;
constexpr int kResetMessageCapacity = 512;
constexpr size_t kResetLibraryCapacity = 260;

void ResetLog(const char16_t* what, const std::u16string& path) { PL_UtilWriteSmsLog((what + path).c_str(), 0, 3); }

// Deletes a local file; a missing file is neither deleted nor reported.
void ResetDeleteFile(const std::u16string& path) {
  if (DeleteFileW(path.c_str()))
    ResetLog(u"   Deleted ", path);
  else if (const DWORD error = GetLastError(); error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND)
    ResetLog(u"   Unable to delete ", path);
}

void ResetLibrary(const std::u16string& library) {
  if (library.empty() || library.size() >= kResetLibraryCapacity) return;
  ResetLog(ShrLibraryDeleteSccData(library.c_str()) == 0 ? u"   Deleted SCC metadata in "
                                                          : u"   Unable to delete SCC metadata in ",
           library);
  const size_t dot = library.rfind(u'.');
  if (dot == std::u16string::npos || library.size() - dot - 1 != 3 ||
      !text::EqualNoCase(std::u16string_view(library).substr(dot + 1), u"qxl"))
    return;
  ResetDeleteFile(library.substr(0, dot + 1) + u"qxg");
}

}  // namespace

void CQX_SourceControl::ResetForNewConnection() {
  // The workspace file is the backup's name with its last letter made "w"; without a backup path, the
  // workspace's own name.
  std::u16string workspaceFile = WorkspaceFile();
  if (m_backupPath && *m_backupPath) {
    workspaceFile = m_backupPath;
    workspaceFile.back() = u'w';
  }
  WCHAR question[kResetMessageCapacity] = {};
  LoadStringW(qxlib::ModuleInstance(), kTextResetQuestion, question, kResetMessageCapacity);
  const std::u16string caption = u"New SCC Connection: " + workspaceFile;
  if (MessageBoxW(GetActiveWindow(), question, caption.c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  PL_UtilWriteSmsLog(u"------  New SCC provider or New SCC project ------", 0, 3);
  if (m_backupPath && *m_backupPath) ResetDeleteFile(m_backupPath);

  ForEachWorkspaceLibrary([](const std::u16string& library) { ResetLibrary(library); });
}

void CQX_SourceControl::ForEachWorkspaceLibrary(const std::function<void(const std::u16string&)>& visit) {
  InterfacePtr<IQX_Workspace> workspace;
  InterfacePtr<IEnumObjects> targets;
  if (!m_workspace ||
      FAILED(m_workspace->QueryInterface(IID_IQX_IdeWorkspace, reinterpret_cast<void**>(workspace.Out()))) ||
      !workspace || FAILED(workspace->EnumTargets(targets.Out())) || !targets)
    return;
  for (;;) {
    InterfacePtr<IUnknown> item;
    ULONG fetched = 0;
    if (targets->Next(1, item.Out(), &fetched) != S_OK || !fetched || !item) break;
    InterfacePtr<IQX_Target> target;
    InterfacePtr<IStringObject> list;
    LPCWSTR text = nullptr;
    if (FAILED(item->QueryInterface(IID_IQX_Target, reinterpret_cast<void**>(target.Out()))) || !target ||
        FAILED(target->GetLibraryListText(list.Out())) || !list || FAILED(list->GetBuffer(&text)) || !text)
      continue;
    const std::u16string_view libraries(text);
    for (size_t start = 0; start <= libraries.size();) {
      size_t end = libraries.find(u';', start);
      if (end == std::u16string_view::npos) end = libraries.size();
      visit(std::u16string(libraries.substr(start, end - start)));
      start = end + 1;
    }
  }
}
