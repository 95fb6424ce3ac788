// output_pane.cpp - the log's calls on the output window "Default", always on the UI thread.
#include <ide_services.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <new>
#include <utility>

#include "entrydialogs/log/log_lock.h"
#include "entrydialogs/log/sms_log.h"
#include "framework/holders/interface_ptr.h"
#include "framework/utilities/service_query.h"

namespace qxlib {
namespace {

constexpr char16_t kDefaultWindow[] = u"Default";
constexpr char16_t kRelayClass[] = u"_QXLogPaneRelay_";
constexpr UINT kRunPendingMessage = WM_USER + 1;
constexpr LONG kPaneStart = 0;
constexpr LONG kPaneFinish = 2;

// Set when the log added its tab to the output window; cleared when a finish call closes it.
LONG g_logTabFlag = 0;

// The context is kept by value: a caller on another thread may hand over a copy of its own that is gone by
// the time the UI thread runs the call.
struct PendingCall {
  IdeContext context;
  std::u16string tab;
  PaneRequest request;
  std::function<void(IdeContext*)> run;  // another UI call, in place of the pane request
};

struct Relay {
  std::mutex lock;
  std::deque<PendingCall> pending;
  HWND window = nullptr;  // on the UI thread; posted to when other threads queue calls
  DWORD thread = 0;
};

Relay& TheRelay() {
  static Relay* relay = new Relay;  // never destroyed: worker threads may still hand over calls at exit
  return *relay;
}

HRESULT RunRequest(IdeContext* context, const std::u16string& tab, const PaneRequest& request) {
  IStringObject* window = nullptr;
  IStringObject* tabName = nullptr;
  IStringObject* line = nullptr;
  HRESULT result = E_FAIL;
  if (SUCCEEDED(ShrStringCreate(kDefaultWindow, &window)) && SUCCEEDED(ShrStringCreate(tab.c_str(), &tabName)) &&
      (!request.hasLine || SUCCEEDED(ShrStringCreate(request.line.c_str(), &line))))
    result = PL_UtilOutputPane(context, window, tabName, line, request.mode);
  if (line) line->Release();
  if (tabName) tabName->Release();
  if (window) window->Release();
  return result;
}

LRESULT CALLBACK RelayProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kRunPendingMessage) {
    RunPendingPaneCalls();
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// Named after this copy of the code: a process may hold two (a program linking the code and the module).
std::u16string RelayClassName() {
  return kRelayClass + text::FromUtf8(std::to_string(reinterpret_cast<uintptr_t>(&TheRelay)));
}

// The relay lives on the UI thread; it is made the first time the log runs there.
void EnsureRelay() {
  Relay& relay = TheRelay();
  DWORD self = GetCurrentThreadId();
  {
    std::lock_guard guard(relay.lock);
    if (relay.window && relay.thread == self && IsWindow(relay.window)) return;
  }
  static const std::u16string className = RelayClassName();
  static const ATOM registered = [] {
    WNDCLASSW relayClass = {};
    relayClass.lpfnWndProc = RelayProcedure;
    relayClass.hInstance = nullptr;  // no resources: the relay is made before the module's are registered
    relayClass.lpszClassName = className.c_str();
    return RegisterClassW(&relayClass);
  }();
  if (!registered) return;
  HWND window =
      CreateWindowExW(0, className.c_str(), u"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  if (!window) return;
  std::lock_guard guard(relay.lock);
  relay.window = window;
  relay.thread = self;
}

DWORD UiThreadOf(IdeContext* context) {
  if (!context || !context->frameWindow || !IsWindow(context->frameWindow)) return 0;
  return GetWindowThreadProcessId(context->frameWindow, nullptr);
}

// The module is loaded on the IDE's UI thread: the relay is made there at once, so that the engine's threads
// can hand their pane calls over before the UI thread has written to the log itself.
[[maybe_unused]] const bool kRelayMadeAtLoad = (EnsureRelay(), true);

// A copy of the code that is unloaded (the module freed) takes its relay and class along: loaded again, it
// may sit at the same address, and its class of the same name must register anew.
struct RelayRelease {
  ~RelayRelease() {
    Relay& relay = TheRelay();
    HWND window = nullptr;
    {
      std::lock_guard guard(relay.lock);
      if (relay.thread == GetCurrentThreadId()) std::swap(window, relay.window);
    }
    if (window) DestroyWindow(window);
    UnregisterClassW(RelayClassName().c_str(), nullptr);
  }
} g_relayRelease;

}  // namespace

std::mutex& LogLock() {
  static std::mutex* lock = new std::mutex;
  return *lock;
}

void RunPendingPaneCalls() {
  Relay& relay = TheRelay();
  for (;;) {
    PendingCall call;
    {
      std::lock_guard guard(relay.lock);
      if (relay.pending.empty()) return;
      call = std::move(relay.pending.front());
      relay.pending.pop_front();
    }
    if (call.run)
      call.run(&call.context);
    else
      RunRequest(&call.context, call.tab, call.request);
  }
}

void RunOnUiThread(IdeContext* context, std::function<void(IdeContext*)> call) {
  DWORD ui = UiThreadOf(context);
  if (ui == 0 || ui == GetCurrentThreadId()) {
    if (ui != 0) EnsureRelay();
    RunPendingPaneCalls();
    call(context);
    return;
  }
  Relay& relay = TheRelay();
  HWND post = nullptr;
  {
    std::lock_guard guard(relay.lock);
    relay.pending.push_back({*context, {}, {}, std::move(call)});
    if (relay.thread == ui) post = relay.window;
  }
  if (post) PostMessageW(post, kRunPendingMessage, 0, 0);
}

void DeliverPaneRequests(IdeContext* context, const std::u16string& tab, std::vector<PaneRequest> requests) {
  DWORD ui = UiThreadOf(context);
  if (ui == 0 || ui == GetCurrentThreadId()) {
    if (ui != 0) EnsureRelay();
    // What other threads handed over came first.
    RunPendingPaneCalls();
    for (const PaneRequest& request : requests) RunRequest(context, tab, request);
    return;
  }
  Relay& relay = TheRelay();
  HWND post = nullptr;
  {
    std::lock_guard guard(relay.lock);
    for (PaneRequest& request : requests) relay.pending.push_back({*context, tab, std::move(request), {}});
    if (relay.thread == ui) post = relay.window;
  }
  // A relay on another thread than the frame's (the module was loaded off the UI thread) cannot be posted
  // to; the calls then wait for the UI thread's next report, which runs them first.
  if (post) PostMessageW(post, kRunPendingMessage, 0, 0);
}

}  // namespace qxlib

extern "C" HRESULT PL_UtilOutputPane(IdeContext* context, IStringObject* window, IStringObject* tab, IStringObject* line,
                                     LONG mode) {
  if (!context || !(context->ContextFlags & kContextFullMask)) return E_FAIL;
  InterfacePtr<IQX_OutputService> service =
      qxlib::QueryServiceAs<IQX_OutputService>(context->serviceProvider, IID_IQX_OutputService);
  if (!service) return E_FAIL;
  LPCWSTR windowName = nullptr;
  LPCWSTR tabName = nullptr;
  LPCWSTR lineText = nullptr;
  if (window) window->GetBuffer(&windowName);
  if (tab) tab->GetBuffer(&tabName);
  if (line) line->GetBuffer(&lineText);
  IQX_OutputWindow* found = nullptr;
  if (FAILED(service->GetWindow(windowName, 0, &found)) || !found) return E_FAIL;
  InterfacePtr<IQX_OutputWindow> output = InterfacePtr<IQX_OutputWindow>::Adopt(found);
  HRESULT result = E_FAIL;
  LONG value = 0;
  output->CurrentTabValue(&value);
  if (mode == qxlib::kPaneFinish) {
    if (value != 0 && lineText) {
      output->WriteLine(lineText);
      result = S_OK;
    }
    output->EndOutput();
    std::lock_guard guard(qxlib::LogLock());
    if (qxlib::g_logTabFlag) {
      output->CloseAddedTab();
      qxlib::g_logTabFlag = 0;
    }
    return result;
  }
  if (value == 0) {
    output->AddTab(tabName, 0);
    {
      std::lock_guard guard(qxlib::LogLock());
      qxlib::g_logTabFlag = 1;
    }
    output->CurrentTabValue(&value);
    if (value == 0) return E_FAIL;
  }
  if (mode == qxlib::kPaneStart) output->StartTab(tabName, tabName);
  if (lineText) {
    output->WriteLine(lineText);
    result = S_OK;
  }
  return result;
}
