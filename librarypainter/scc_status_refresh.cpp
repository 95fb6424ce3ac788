// scc_status_refresh.cpp - the status refresh on worker threads and its progress timer on the IDE frame. The
// platform sets timers only for windows of the calling thread, so the timer is the user-interface thread's:
// the first worker's start sets it, and the last worker's end has the timer procedure kill it.
#include <qxshr190.h>
#include <qxsys190.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "entrydialogs/records/entry_records.h"
#include "framework/holders/interface_ptr.h"
#include "librarypainter/scc_commands.h"
#include "librarypainter/scc_frame.h"

namespace {

constexpr UINT_PTR kSccStatusTimer = 60;
constexpr UINT kSccStatusPeriod = 2000;
constexpr DWORD kSccRefreshWaitMs = 9000;

std::mutex g_sccRefreshLock;
std::vector<HANDLE> g_sccRefreshThreads;
std::atomic<LONG> g_sccRefreshRunning{0};
bool g_sccTimerSet = false;  // user-interface thread only
HWND g_sccTimerWindow = nullptr;

InterfacePtr<IQX_SourceControl> SccWorkspaceClient(IdeContext* context) {
  InterfacePtr<IQX_SourceControl> client;
  InterfacePtr<IUnknown> workspace = InterfacePtr<IUnknown>::Adopt(SysGetWorkspace(context));
  if (!QX_GetSourceControl || !workspace || FAILED(QX_GetSourceControl(workspace.Get(), client.Out()))) client.Reset();
  return client;
}

void SccFreeStatusBlock(IdeContext* context, SccStatusRequest* block) {
  if (!block) return;
  ShrPool* pool = context ? context->pool : nullptr;
  PL_UtilFreeRecordList(pool, block->records);
  ShrTableDestroy(block->keys);
  ShrHeapFree(pool, block);
}

// Handles of workers that have ended are closed; the caller holds the lock.
void SccCloseEndedThreads() {
  for (auto it = g_sccRefreshThreads.begin(); it != g_sccRefreshThreads.end();) {
    if (WaitForSingleObject(*it, 0) == WAIT_OBJECT_0) {
      CloseHandle(*it);
      it = g_sccRefreshThreads.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace

bool StartSccStatusRefresh(IdeContext* context, SccStatusRequest* block) {
  if (!context || !block) {
    SccFreeStatusBlock(context, block);
    return false;
  }
  std::lock_guard hold(g_sccRefreshLock);
  SccCloseEndedThreads();
  ++g_sccRefreshRunning;
  HANDLE thread = CreateThread(nullptr, 0, RunSourceControlWithStatusTimer, block, 0, nullptr);
  if (!thread) {
    --g_sccRefreshRunning;
    SccFreeStatusBlock(context, block);
    return false;
  }
  g_sccRefreshThreads.push_back(thread);
  if (!g_sccTimerSet && context->frameWindow) {
    g_sccTimerWindow = context->frameWindow;
    g_sccTimerSet = SetTimer(g_sccTimerWindow, kSccStatusTimer, kSccStatusPeriod, SccStatusPollTimerProc) != 0;
  }
  return true;
}

void WaitForSccStatusRefreshes() {
  std::vector<HANDLE> threads;
  {
    std::lock_guard hold(g_sccRefreshLock);
    threads.swap(g_sccRefreshThreads);
  }
  // A worker held up in a provider call that does not return is left to end on its own: it holds the client.
  const DWORD started = GetTickCount();
  std::vector<HANDLE> running;
  for (HANDLE thread : threads) {
    const DWORD spent = GetTickCount() - started;
    if (WaitForSingleObject(thread, spent < kSccRefreshWaitMs ? kSccRefreshWaitMs - spent : 0) != WAIT_OBJECT_0) {
      running.push_back(thread);
      continue;
    }
    CloseHandle(thread);
  }
  if (!running.empty()) {
    std::lock_guard hold(g_sccRefreshLock);
    g_sccRefreshThreads.insert(g_sccRefreshThreads.end(), running.begin(), running.end());
  }
  if (g_sccTimerSet) {
    KillTimer(g_sccTimerWindow, kSccStatusTimer);
    g_sccTimerSet = false;
  }
}

DWORD WINAPI RunSourceControlWithStatusTimer(LPVOID parameter) {
  auto* block = static_cast<SccStatusRequest*>(parameter);
  IdeContext* context = SysGetContext();
  InterfacePtr<IQX_SourceControl> client = SccWorkspaceClient(context);
  if (client)
    client->ProcessQueue(block);
  else
    SccFreeStatusBlock(context, block);
  client.Reset();
  HWND frame = context ? context->frameWindow : nullptr;
  if (--g_sccRefreshRunning == 0 && frame)
    // The timer procedure, on the user-interface thread, ends the timer now rather than at its next tick.
    PostMessageW(frame, WM_TIMER, kSccStatusTimer, reinterpret_cast<LPARAM>(SccStatusPollTimerProc));
  return 0;
}

void CALLBACK SccStatusPollTimerProc(HWND, UINT, UINT_PTR, DWORD) {
  IdeContext* context = SysGetContext();
  if (!context) return;
  if (g_sccRefreshRunning.load() == 0) {
    if (!g_sccTimerSet) return;
    KillTimer(g_sccTimerWindow, kSccStatusTimer);
    g_sccTimerSet = false;
    SysShowStatus(context, context->statusModule, qxlib::kSccTextIdle, 0, nullptr);
    return;
  }
  InterfacePtr<IQX_SourceControl> client = SccWorkspaceClient(context);
  SHORT queued = 0;
  if (!client || FAILED(client->GetProgress(&queued))) return;
  std::u16string count;
  for (char c : std::to_string(static_cast<LONG>(queued))) count += static_cast<char16_t>(c);
  SysShowStatus(context, context->statusModule, qxlib::kSccTextQueued, 0, count.c_str());
}
