// task_common.cpp - what several tasks share.
#include "ISourceControl/Workflow/task_common.h"

#include <vector>

#include "bridges/com_ref.h"
#include "bridges/ide_queries.h"
#include "bridges/library_binding.h"
#include "clients/client_interfaces.h"
#include "helper.h"
#include "ide_objects.h"
#include "output/error_texts.h"
#include "paths/object_sources.h"
#include "paths/paths.h"
#include "state.h"

#include <qxsys190/context.h>

namespace SourceControlNS {
namespace {

constexpr ResourceText kGitErrorCode{118, u"Git client error code: "};
constexpr ResourceText kSvnErrorCode{119, u"SVN client error code: "};
constexpr ResourceText kCloseOpenPainters{124, u"Please close all the open painters."};
constexpr ResourceText kSourceControlCaption{162, u"Source Control"};
constexpr size_t kMaxPath = 260;

using SysGetContextFunc = IdeContext* (*)();

// The window of the IDE that the host's context names: where its dialogs sit, else its frame. None when the
// host answers no context.
HWND IdeWindowOf(IUnknown* host) {
  if (!QueryIdeItemInterface(host)) return nullptr;
  ScopedLibrary system(SystemLibraryName());
  auto get = system.Find<SysGetContextFunc>("SysGetContext");
  IdeContext* context = get ? get() : nullptr;
  if (!context) return nullptr;
  return context->dialogParent ? context->dialogParent : context->frameWindow;
}

}  // namespace

void WriteGitErrorLine(IGitClient& client) {
  TaskLine(kGitErrorCode, GetErrorText(kGitError, client.GetLastResult()));
}

void WriteSvnErrorLine(ISvnClient& client) {
  TaskLine(kSvnErrorCode, GetErrorText(kSvnError, client.GetLastResult()));
}

LONG TaskFileStatus(const std::u16string& path) {
  CState* state = CState::GetInstance();
  return state ? state->GetFileStatus(path.substr(0, kMaxPath - 1).c_str()) : 0;
}

bool StopForOpenPainters(IUnknown* host) {
  std::vector<std::u16string> painters;
  ListOpenPainterPaths(painters, host);
  if (painters.empty()) return false;
  const std::u16string text = TaskText(kCloseOpenPainters);
  WriteOutputMessage(text, kOutputProgress);
  MessageBoxW(IdeWindowOf(host), text.c_str(), TaskText(kSourceControlCaption).c_str(), MB_OK | MB_ICONEXCLAMATION);
  return true;
}

std::u16string HostWorkspaceFile(IUnknown* host) {
  std::u16string path;
  if (!host || !QueryIdeItem(host, path)) path.clear();
  return path;
}

void ReportSvnNotification(const char16_t* path, uint32_t action, int32_t kind, bool skipLibraries) {
  if (!path) return;
  if (skipLibraries && IsLibraryFile(path)) return;
  ReportClientMessage(action, path, kind);
}

}  // namespace SourceControlNS
