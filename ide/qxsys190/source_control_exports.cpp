// source_control_exports.cpp - what the source-control engine asks of the IDE by export name: reopening
// the workspace, the output window's automatic clearing and the list of open painters.
#include <qxsys190/ide_messages.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <new>

namespace {

// Answers the source-control engine's exported calls from module-wide state: two atomics for the
// clearing flag and the engine's parameter, and a mutex-guarded list of open painter paths. IDE
// code adds and removes paths through the qxsys functions, while the engine takes a snapshot,
// reads paths from its entries and hands the snapshot back to be freed. Opening and closing a
// workspace go through callbacks of the current IDE context, and answer 0 when the context or its
// callback is absent.
std::atomic<bool> g_autoClear{true};
std::atomic<LONG> g_sourceControlParam{0};

std::mutex& OpenPainterPathsLock() {
  static std::mutex lock;
  return lock;
}
std::vector<std::u16string>& OpenPainterPaths() {
  static auto* painters = new std::vector<std::u16string>;
  return *painters;
}

}  // namespace

namespace qxsys {
void AddOpenPainter(std::u16string path) {
  std::lock_guard guard(OpenPainterPathsLock());
  OpenPainterPaths().push_back(std::move(path));
}
// Erases the first match only, so a path added twice needs two removals; an unknown path changes
// nothing.
void RemoveOpenPainter(const std::u16string& path) {
  std::lock_guard guard(OpenPainterPathsLock());
  auto& painters = OpenPainterPaths();
  auto found = std::find(painters.begin(), painters.end(), path);
  if (found != painters.end()) painters.erase(found);
}
bool AutoClearOutput() { return g_autoClear.load(); }
LONG SourceControlParam() { return g_sourceControlParam.load(); }
}  // namespace qxsys

SYSAPI LONG QX_SetSourceControlParam(LONG value, void* hostRecord) {
  g_sourceControlParam.store(value);
  qxsys::RecordIdeEvent({"QX_SetSourceControlParam", static_cast<UINT>(value), 0, reinterpret_cast<LPARAM>(hostRecord), {}});
  return 0;
}

// The result reports the setting before the call: E_FAIL if clearing was on, S_OK if it was off.
SYSAPI LONG QX_SourceControl_SetAutoClearOutput(LONG on) {
  bool was = g_autoClear.exchange(on != 0);
  return was ? E_FAIL : S_OK;
}

// The event is recorded before the checks, so refused calls show up in the record too.
SYSAPI LONG QX_OpenWorkspace_SrcCtrl(IUnknown*, LPCWSTR path) {
  qxsys::RecordIdeEvent({"QX_OpenWorkspace_SrcCtrl", 0, 0, 0, std::u16string(text::View(path))});
  IdeContext* context = SysGetContext();
  if (!context || !context->openFile || !path || !*path) return 0;
  return context->openFile(context, path) ? 1 : 0;
}

SYSAPI LONG QX_CloseWorkspace_SrcCtrl(IUnknown*) {
  qxsys::RecordIdeEvent({"QX_CloseWorkspace_SrcCtrl", 0, 0, 0, {}});
  IdeContext* context = SysGetContext();
  if (!context || !context->closeWorkspace) return 0;
  return context->closeWorkspace(context) ? 1 : 0;
}

SYSAPI LONG QX_Refresh_Painter_SrcCtrl(IUnknown* workspace, void* painter) {
  qxsys::RecordIdeEvent({"QX_Refresh_Painter_SrcCtrl", 0, reinterpret_cast<WPARAM>(workspace),
                         reinterpret_cast<LPARAM>(painter), {}});
  return 0;
}

// Each painter of the array is a copy of its path, so that the list stays valid while painters close.
SYSAPI void** QX_GetPainters_SrcCtrl(IUnknown*, LONG* count) {
  // Zeroed first, so every null return below leaves the caller with a count of 0.
  if (count) *count = 0;
  std::lock_guard guard(OpenPainterPathsLock());
  const auto& painters = OpenPainterPaths();
  if (painters.empty() || !count) return nullptr;
  auto** list = new (std::nothrow) void*[painters.size()];
  if (!list) return nullptr;
  // A copy that can't be allocated leaves a null entry, which the path reader answers with 0 and
  // the freeing loop deletes harmlessly.
  for (size_t i = 0; i < painters.size(); ++i) list[i] = new (std::nothrow) std::u16string(painters[i]);
  *count = static_cast<LONG>(painters.size());
  return list;
}

SYSAPI LONG QX_GetPainterFullPath_SrcCtrl(void* painter, LPWSTR buffer, LONG size) {
  if (!painter || !buffer || size <= 0) return 0;
  const auto& path = *static_cast<std::u16string*>(painter);
  // The size counts the terminator: a path of 5 characters needs a buffer of 6, and with 5 the
  // caller gets an empty string and 0.
  if (path.size() >= static_cast<size_t>(size)) {
    buffer[0] = 0;
    return 0;
  }
  path.copy(buffer, path.size());
  buffer[path.size()] = 0;
  return 1;
}

// Needs the count that came with the array, since each copy is deleted singly before the array.
SYSAPI void QX_FreePainters_SrcCtrl(void** painters, LONG count) {
  if (!painters) return;
  for (LONG i = 0; i < count; ++i) delete static_cast<std::u16string*>(painters[i]);
  delete[] painters;
}
