// host.cpp - the IDE host object: context record, service container, frame window and the workspace.
#include <module_export.h>
#include <qxhost/host.h>

#include <qxcmp190.h>
#include <qxsys190/ide_messages.h>
#include <qxsys190/last_names.h>
#include <win/text.h>

#include <algorithm>
#include <mutex>
#include <new>

#include "config_registry.h"
#include "control_classes.h"
#include "deleted_objects.h"
#include "drag_drop_service.h"
#include "idle_service.h"
#include "image_services.h"
#include "layout_manager.h"
#include "output_window.h"
#include "painter_sites.h"
#include "publisher.h"
#include "settings_service.h"
#include "system_tree.h"
#include "target_settings.h"
#include "workspace_service.h"

namespace qxhost {
namespace {

// Builds and runs the host that painters work inside. IdeHost::Create fills one context record,
// registers the services and makes the record current. The frame's window procedure turns incoming
// requests into lists, which the Take methods hand out and empty under the state's lock. Opening a
// workspace or project loads the new one first, then closes the old one, publishes the new object
// and repoints the record at its session. The record holds plain pointers to things the state
// owns, so fields are moved off an object before its reference goes.
constexpr char16_t kFrameClass[] = u"OrvantaFrame";
constexpr char16_t kClientClass[] = u"OrvantaClient";
constexpr char16_t kDefaultOutput[] = u"Default";

// The container of the context record: the context itself answers by identifier as a plain record,
// never released by the caller; everything else is a registered service.
class HostServices final : public ComObject<IQX_ServiceContainer> {
 public:
  // The context is held as a plain pointer; the state owns both it and this container.
  HostServices(IdeContext* context, Ref<IQX_ServiceContainer> inner) : m_context(context), m_inner(std::move(inner)) {}
  HRESULT QueryService(REFGUID service, void** out) override {
    if (!out) return E_POINTER;
    if (IsSameIid(service, IID_IQX_IdeContext)) {
      *out = m_context;
      return S_OK;
    }
    return m_inner->QueryService(service, out);
  }
  HRESULT RegisterService(REFGUID service, IUnknown* object) override {
    // QueryService answers this identifier before it asks the inner container, so a service
    // registered under it could never be reached.
    if (IsSameIid(service, IID_IQX_IdeContext)) return E_INVALIDARG;
    return m_inner->RegisterService(service, object);
  }
  HRESULT RevokeService(REFGUID service) override { return m_inner->RevokeService(service); }
  HRESULT Close() override { return m_inner->Close(); }

 protected:
  void* Answer(REFIID riid) override {
    return IsSameIid(riid, IID_IQX_ServiceContainer) ? static_cast<IQX_ServiceContainer*>(this) : nullptr;
  }

 private:
  IdeContext* m_context;
  Ref<IQX_ServiceContainer> m_inner;
};

// The browsers' providers the host configures: the service name, the provider's service identifier, the
// module that holds its creation function and that function's name.
struct BrowserProvider {
  LPCWSTR service;
  GUID id;
  LPCWSTR module;
  LPCSTR createFunction;
};

// {1A2A6035-D948-11D1-988E-0060B01AC697}: the library provider of "qxl" URLs.
constexpr BrowserProvider kLibraryProvider = {
    u"qxl", {0x1A2A6035, 0xD948, 0x11D1, {0x98, 0x8E, 0x00, 0x60, 0xB0, 0x1A, 0xC6, 0x97}}, u"QXLIB190.dll",
    "PL_CreateLibraryProvider"};

// The file provider of "file" URLs.
constexpr BrowserProvider kFileProvider = {u"file", kFileProviderService, u"QXLIB190.dll", "PL_CreateFileProvider"};

// A provider's creation function as the configuration holds it: the module is loaded by name on the first
// creation and stays loaded for the process, as the IDE keeps its painter library.
template <const BrowserProvider& provider>
HRESULT CreateProvider(IQX_ServiceContainer* services, REFIID riid, void** out) {
  // Each provider gets its own instantiation and so its own static. The lookup runs once, and a
  // null result is remembered too: later calls give E_FAIL without trying again.
  static const QX_ProviderCreateFunc create = [] {
    HMODULE module = LoadLibraryW(provider.module);
    // Named by the configuration: every provider's creation function has the configured type.
    return qx::ModuleExport<std::remove_pointer_t<QX_ProviderCreateFunc>>(module, provider.createFunction);
  }();
  if (out) *out = nullptr;
  return create ? create(services, riid, out) : E_FAIL;
}

void ConfigureBrowserProviders(IQX_ServiceContainer* services) {
  Ref<IQX_ConfigurationRegistry> registry;
  // Without a configuration registry nothing is configured, so the registry service has to be
  // registered before this runs.
  if (FAILED(services->QueryService(IID_IQX_ConfigurationRegistry, reinterpret_cast<void**>(registry.Out()))) ||
      !registry)
    return;
  // The lookup takes two steps: "Browser" and the service name lead to an identifier, and that
  // identifier with "CreateFunc" leads to the creation function.
  registry->SetIdentifierValue(u"Browser", kLibraryProvider.service, kLibraryProvider.id);
  // The registry stores a generic function pointer, so whoever reads it must cast it back to the
  // provider creation type before calling it.
  registry->SetFunctionValue(kLibraryProvider.id, u"CreateFunc",
                             reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&CreateProvider<kLibraryProvider>)));
  registry->SetIdentifierValue(u"Browser", kFileProvider.service, kFileProvider.id);
  registry->SetFunctionValue(kFileProvider.id, u"CreateFunc",
                             reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&CreateProvider<kFileProvider>)));
}

// Present only to be asked for.
class EntryListingMarker final : public ComObject<IUnknown> {
 protected:
  void* Answer(REFIID riid) override { return IsSameIid(riid, IID_IQX_EntryListingService) ? this : nullptr; }
};

// What the IDE's menu extender is asked, recorded for the host; it opens no outside program.
class MenuExtender final : public IQX_MenuExtender {
 public:
  LONG Reserved0() override { return 0; }
  LONG Request(LONG number, void*) override { return Record("Request", number); }
  LONG Notify(LONG code, void* request) override {
    // Generate models: the workspace file and the selection's description, one line each.
    if (code == 200 && request) {
      // The request's strings are copied into the event, so the record does not depend on the
      // request afterwards.
      auto* models = static_cast<IQX_ModelRequest*>(request);
      qxsys::RecordIdeEvent({"MenuExtender.Notify", static_cast<UINT>(code), static_cast<WPARAM>(models->code), 0,
                             std::u16string(text::View(models->workspacePath)) + u"\n" +
                                 std::u16string(text::View(models->description))});
      return 1;
    }
    return Record("Notify", code);
  }
  LONG Refresh() override { return Record("Refresh", 0); }
  LONG Reserved4() override { return 0; }
  LONG SolutionChanged(LPCWSTR path, LONG removed) override {
    qxsys::RecordIdeEvent({"MenuExtender.SolutionChanged", static_cast<UINT>(removed), 0, 0,
                           std::u16string(text::View(path))});
    return 1;
  }
  LPCWSTR Text() override { return u""; }

 private:
  // Each recorded request answers 1, whatever its number.
  static LONG Record(const char* what, LONG number) {
    qxsys::RecordIdeEvent({std::string("MenuExtender.") + what, static_cast<UINT>(number), 0, 0, {}});
    return 1;
  }
};

}  // namespace

// Holds what the host owns. The lock guards the workspace and project references when they are
// swapped, and the lists of problems, messages, entries and deleted objects. The context's fields
// are written without it.
struct IdeHost::State {
  IdeContext context = {};
  Ref<HostServices> services;
  std::shared_ptr<OutputStore> output = std::make_shared<OutputStore>();
  std::shared_ptr<ImageStore> images = std::make_shared<ImageStore>();
  Ref<IdleService> idle;

  // The application object stands in the context while a workspace or a project is open.
  void UpdateApplication() {
    // The application object is allocated without throwing and may be null; the context's field
    // then stays as it was.
    if (!application) return;
    application->Set(workspace, project);
    context.application = workspace || project ? static_cast<IUnknown*>(application.Get()) : nullptr;
  }
  Ref<WorkspaceObject> workspace;
  Ref<ProjectObject> project;
  // Project mode: while a project is open the IDE's own record runs a session over the project's libraries,
  // with that session's compiler and target record; without one it has none (and its own compiler again).
  Ref<TargetEnvironment> projectSession;
  void* ownCompiler = nullptr;
  void UpdateProjectSession(const ProjectObject* opened) {
    // The record leaves the old session before that session is released, so no field points into
    // freed memory. If no new session can be made, the record is left with the host's own compiler
    // and no session.
    context.vm = nullptr;
    context.targetRecord = nullptr;
    context.compiler = ownCompiler;
    projectSession = {};
    if (!opened) return;
    projectSession = TargetEnvironment::Create(context);
    if (!projectSession) return;
    // The session is given a definition that holds nothing but the project's library list.
    TargetDefinition libraries;
    libraries.libraries = opened->Definition().libraries;
    projectSession->Update(libraries);
    IdeContext* record = projectSession->Record();
    context.vm = record->vm;
    context.compiler = record->compiler;
    context.targetRecord = record->targetRecord;
  }
  // With a workspace open, the IDE's own record works on the current target, as its painters expect: the
  // target's session with its compiler (which takes that session's messages), target record and application
  // settings (the Create Executable wizard reads them). The target's environment is held while the record points
  // into it.
  Ref<TargetEnvironment> currentTarget;
  void FollowCurrentTarget() {
    // An open project's session has the record to itself, so a change of the workspace's current
    // target does not touch it.
    if (project) return;
    Ref<WorkspaceObject> open;
    {
      // The workspace is copied under the lock and asked outside it. Its calls can come back to
      // Report, which takes the same non-recursive lock.
      std::lock_guard guard(lock);
      open = workspace;
    }
    Ref<TargetEnvironment> environment;
    Ref<IQX_Target> current;
    // When there is no workspace, no current target or no environment, the record below falls back
    // to the host's own compiler and null session fields.
    if (open && SUCCEEDED(open->GetCurrentTarget(current.Out())) && current)
      if (Ref<TargetObject> known = open->Known(current.Get())) environment = known->Environment();
    IdeContext* record = environment ? environment->Record() : nullptr;
    context.vm = record ? record->vm : nullptr;
    context.compiler = record ? record->compiler : ownCompiler;
    context.targetRecord = record ? record->targetRecord : nullptr;
    context.applicationSettings = record ? record->applicationSettings : nullptr;
    // Assigned last, so the previous environment is released only after every field has moved off
    // it.
    currentTarget = environment;
  }
  Ref<ApplicationObject> application = Ref<ApplicationObject>(new (std::nothrow) ApplicationObject());
  MenuExtender menuExtender;
  HWND frame = nullptr;
  HWND client = nullptr;
  HMODULE compilerModule = nullptr;
  mutable std::mutex lock;
  std::vector<std::u16string> problems;
  std::vector<FrameMessage> frameMessages;
  std::vector<OpenedEntry> openedEntries;
  std::vector<DeletedObject> deletedObjects;
  IdeWindowRecord windows = {};
  SystemTree systemTree;

  void Report(const std::u16string& problem) {
    {
      // The lock covers just the list and is gone before the output window is written to.
      std::lock_guard guard(lock);
      problems.push_back(problem);
    }
    Ref<IQX_OutputWindow> window;
    // The temporary service works over the shared output store, so the line lands in the same
    // window that the registered service shows.
    if (SUCCEEDED(OutputService(output).GetWindow(kDefaultOutput, 0, window.Out()))) window->WriteLine(problem.c_str());
  }
};

namespace {

// 1085: how many painters of objects are open.
constexpr UINT kPaintersOpenMessage = 1085;
// The SCC client's posts to the frame.
constexpr UINT kSccProcessQueueMessage = 0x45F;
constexpr UINT kSccStatusRefreshedMessage = 0x44D;
// WM_USER+7 with a painter number: open the object of the request in that painter.
constexpr UINT kOpenPainterMessage = WM_USER + 7;

// Several painter numbers share one suffix, as 1002 and 1030 both give "win". Null for other
// numbers tells the caller not to list an open painter.
const char16_t* PainterSuffix(WPARAM painter) {
  switch (painter) {
    case 1000: return u"apl";
    case 1002: case 1030: return u"win";
    case 1004: return u"men";
    case 1006: case 1034: return u"gto";
    case 1008: return u"str";
    case 1018: return u"fun";
    case 1022: return u"udo";
    case 1032: return u"qry";
    case 1064: return u"pip";
    default: return nullptr;
  }
}

// The script window: it can paste while the clipboard holds text (0x432), and pastes on 0x433.
constexpr UINT kCanPasteMessage = 0x432;
constexpr UINT kPasteMessage = 0x433;
WNDPROC g_editProcedure = nullptr;

// Stands in front of the standard edit control: the two paste messages are answered here, and the
// rest goes to the control's original procedure.
LRESULT CALLBACK ScriptEditorProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kCanPasteMessage) return IsClipboardFormatAvailable(CF_UNICODETEXT) ? 1 : 0;
  if (message == kPasteMessage) {
    std::u16string pasted;
    if (OpenClipboard(window)) {
      // The clipboard keeps ownership of this handle, so the text is copied out before the unlock
      // and the close, and the handle is not freed.
      if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (auto* chars = static_cast<const WCHAR*>(GlobalLock(data))) {
          pasted = chars;
          GlobalUnlock(data);
        }
      }
      CloseClipboard();
    }
    // TRUE makes the paste undoable in the edit control.
    return CallWindowProcW(g_editProcedure, window, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(pasted.c_str()));
  }
  return CallWindowProcW(g_editProcedure, window, message, wParam, lParam);
}

// Commands the frame runs itself; every other one is the active painter's.
bool IsFrameCommand(WORD id) {
  static constexpr WORD kOwn[] = {112, 114, 173, 1024, 1026, 1108};
  return std::find(std::begin(kOwn), std::end(kOwn), id) != std::end(kOwn);
}

LRESULT CALLBACK FrameProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The pointer is null until CreateFrame stores it after the window exists, so messages sent
  // during creation take the default path at the end.
  auto* state = reinterpret_cast<IdeHost::State*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (state && message == WM_COMMAND) {
    {
      // The command is recorded first and the lock dropped before the painter is called, because
      // the painter's handler may send the frame another message that needs the lock.
      std::lock_guard guard(state->lock);
      state->frameMessages.push_back({message, wParam, lParam});
    }
    HWND painter = SysGetActivePainter(&state->context);
    // For example, 1024 stays with the frame and returns 0, while 1025 goes to the active painter
    // and returns its answer. With no active painter, 1025 is recorded and returns 0 as well.
    if (!IsFrameCommand(LOWORD(wParam)) && painter) return SendMessageW(painter, message, wParam, lParam);
    return 0;
  }
  if (state && message == WM_INITMENU) {
    if (HWND painter = SysGetActivePainter(&state->context)) return SendMessageW(painter, message, wParam, lParam);
    return 0;
  }
  if (state && message == WM_SIZE && state->client) {
    // Keeps the client as large as the frame's inner area; the message then goes on to default
    // handling.
    MoveWindow(state->client, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
  }
  if (state && SysIsOpenEntryMessage(message, wParam) && lParam) {
    // The sender's request is ours now: read it, then give it back to the pool it came from.
    auto* request = reinterpret_cast<SysOpenEntryRequest*>(lParam);
    // The strings are copied here because the frees below end the life of both blocks they sit in.
    IdeHost::OpenedEntry opened{message,
                                wParam,
                                std::u16string(text::View(request->entryName)),
                                std::u16string(text::View(request->libraryPath)),
                                request->value,
                                std::u16string(text::View(request->extraText)),
                                0};
    qxsys::SetLastOpenedName(static_cast<LONG>(message), opened.entryName);
    // The extra text goes first, since its pointer is read from the request.
    ShrHeapFree(state->context.pool, request->extraText);
    ShrHeapFree(state->context.pool, request);
    // The lock is taken only for the append. These requests are kept as opened entries and are not
    // added to the frame messages.
    std::lock_guard guard(state->lock);
    state->openedEntries.push_back(std::move(opened));
    return 0;
  }
  if (state && message == kPaintersOpenMessage) {
    // Whether painters of objects are open: children of the client without an owner or a painter word.
    LRESULT open = 0;
    // Walks the client's direct children in sibling order; without a client the count stays 0.
    for (HWND child = state->client ? GetWindow(state->client, GW_CHILD) : nullptr; child;
         child = GetWindow(child, GW_HWNDNEXT))
      if (!GetWindow(child, GW_OWNER) && GetWindowLongW(child, 4) == 0) ++open;
    return open;
  }
  if (state && SysIsRunRequestMessage(message, wParam) && lParam) {
    // Previews, publishing and deploying are the IDE's: the request is read and given back.
    auto* request = reinterpret_cast<SysRunRequest*>(lParam);
    // The last field carries the request's own message number, where the other kinds of opened
    // entry store 0.
    IdeHost::OpenedEntry opened{message,
                                wParam,
                                std::u16string(text::View(request->objectName)),
                                std::u16string(text::View(request->libraryPath)),
                                request->kind,
                                std::u16string(text::View(request->text)),
                                request->message};
    ShrHeapFree(state->context.pool, request->text);
    ShrHeapFree(state->context.pool, request);
    std::lock_guard guard(state->lock);
    state->openedEntries.push_back(std::move(opened));
    // The request is already freed, so the recorded lParam is only a number; its content is in the
    // opened entry.
    state->frameMessages.push_back({message, wParam, lParam});
    return 0;
  }
  if (state && message == kOpenPainterMessage && lParam) {
    // A painter opens on the object: it joins the open painters, and the request is given back.
    auto* request = reinterpret_cast<SysOpenEntryRequest*>(lParam);
    // Unlike the open-entry case, no extra text is read or freed here, and the field stays empty.
    IdeHost::OpenedEntry opened{message,
                                wParam,
                                std::u16string(text::View(request->entryName)),
                                std::u16string(text::View(request->libraryPath)),
                                request->value,
                                {},
                                0};
    // Painter 1002 for w_main in T:\demo\app.qxl adds "T:\demo\app.qxl\w_main.win". A number
    // without a suffix adds no open painter, but the request is still recorded.
    if (const char16_t* suffix = PainterSuffix(wParam))
      qxsys::AddOpenPainter(opened.libraryPath + u"\\" + opened.entryName + u"." + suffix);
    ShrHeapFree(state->context.pool, request);
    std::lock_guard guard(state->lock);
    state->openedEntries.push_back(std::move(opened));
    state->frameMessages.push_back({message, wParam, lParam});
    return 0;
  }
  if (state && message == kObjectDeletedMessage && wParam == kObjectDeletedNotice) {
    IdeHost::DeletedObject deleted;
    // Read before the lock is taken, as the read may also free the sender's record.
    const bool read = ReadDeletedObjectRecord(state->context, lParam, deleted);
    std::lock_guard guard(state->lock);
    // A notice without a record adds no deleted object, yet the message itself is still recorded.
    if (read) state->deletedObjects.push_back(std::move(deleted));
    state->frameMessages.push_back({message, wParam, lParam});
    return 0;
  }
  // The SCC client's request queue, handed over by its queue thread (a reference to the client goes with
  // it); and a status refresh that ended: the painters redraw their status images, and the reference the
  // post held goes.
  if (state && message == kSccProcessQueueMessage) LaunchSccQueue(reinterpret_cast<void*>(lParam));
  if (state && message == kSccStatusRefreshedMessage) {
    // Repainting goes over the client's direct children. This branch does not return, so the
    // message is also recorded below.
    for (HWND child = state->client ? GetWindow(state->client, GW_CHILD) : nullptr; child;
         child = GetWindow(child, GW_HWNDNEXT))
      InvalidateRect(child, nullptr, TRUE);
    if (auto* client = reinterpret_cast<IUnknown*>(wParam)) client->Release();
  }
  // Takes the private messages that no branch above returned for, which includes the two source
  // control messages.
  if (state && message >= WM_USER) {
    std::lock_guard guard(state->lock);
    state->frameMessages.push_back({message, wParam, lParam});
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

HWND CreateFrame(IdeHost::State* state) {
  static const HINSTANCE instance = platform::ModuleOf(reinterpret_cast<const void*>(&FrameProcedure));
  // The class is registered once for the process, so a second host creates its frame from the same
  // class.
  static const ATOM registered = [] {
    WNDCLASSW frameClass = {};
    frameClass.lpfnWndProc = FrameProcedure;
    frameClass.hInstance = instance;
    frameClass.lpszClassName = kFrameClass;
    return RegisterClassW(&frameClass);
  }();
  if (!registered) return nullptr;
  HWND frame = CreateWindowExW(0, kFrameClass, u"Orvanta", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 800, 600,
                               nullptr, nullptr, instance, nullptr);
  // From here on the procedure can see the state, so the state has to outlive the window.
  if (frame) SetWindowLongPtrW(frame, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
  return frame;
}

// The frame's client area, where the painters' windows live.
HWND CreateClient(HWND frame) {
  static const HINSTANCE instance = platform::ModuleOf(reinterpret_cast<const void*>(&FrameProcedure));
  static const ATOM registered = [] {
    WNDCLASSW clientClass = {};
    clientClass.lpfnWndProc = DefWindowProcW;
    clientClass.hInstance = instance;
    clientClass.lpszClassName = kClientClass;
    return RegisterClassW(&clientClass);
  }();
  // A host without a frame has no client either.
  if (!registered || !frame) return nullptr;
  // The client starts at the frame's current inner size; later sizes reach it through the frame's
  // WM_SIZE.
  RECT area = {};
  GetClientRect(frame, &area);
  return CreateWindowExW(0, kClientClass, u"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, area.right, area.bottom,
                         frame, nullptr, instance, nullptr);
}

}  // namespace

IdeHost::IdeHost() : m_state(std::make_unique<State>()) {}

// Order matters here: the pool comes before the compiler made in it, the registry before the
// browser providers, and the context is made current last.
std::unique_ptr<IdeHost> IdeHost::Create(const HostOptions& options) {
  std::unique_ptr<IdeHost> host(new (std::nothrow) IdeHost());
  if (!host) return nullptr;
  State& state = *host->m_state;
  Ref<IQX_ServiceContainer> inner;
  if (FAILED(ShrCreateServiceContainer(inner.Out()))) return nullptr;
  state.services = Ref<HostServices>(new (std::nothrow) HostServices(&state.context, inner));
  state.idle = Ref<IdleService>(new (std::nothrow) IdleService());
  if (!state.services || !state.idle) return nullptr;
  state.output->echo = options.echoOutput;

  IdeContext& context = state.context;
  // The record stores a plain pointer, and the state's reference keeps the container alive behind
  // it.
  context.serviceProvider = state.services.Get();
  context.pool = ShrHeapCreate(0);
  // The compiler is loaded by name, as a target loads it; the IDE's record follows the session the context gets.
  state.compilerModule = LoadLibraryW(u"qxcmp190.dll");
  if (state.compilerModule) {
    auto createCompiler = QX_EXPORT(state.compilerModule, CmpCreateCompiler);
    // Without the module, its export or the pool there is no compiler. What is made here is
    // remembered as the host's own and comes back whenever no target or project session is in use.
    if (createCompiler && context.pool) context.compiler = createCompiler(context.pool, nullptr);
    state.ownCompiler = context.compiler;
  }
  context.ContextFlags = options.contextFlags;
  context.windows = &state.windows;
  context.module = platform::ModuleOf(reinterpret_cast<const void*>(&FrameProcedure));
  // The field is typed IUnknown, but this object has no reference counting. A reader must cast it
  // back to IQX_MenuExtender and must not release it; it lives as long as the state.
  context.menuExtender = reinterpret_cast<IUnknown*>(static_cast<IQX_MenuExtender*>(&state.menuExtender));
  // The record's callbacks are plain functions without captures, so this pointer is their way back
  // to the host.
  context.host = host.get();
  context.openFile = [](IdeContext* record, LPCWSTR path) -> LONG {
    auto* self = static_cast<IdeHost*>(record->host);
    // A target file joins the open workspace.
    const std::u16string file(text::View(path));
    // The name must be longer than the extension, so ".qxt" alone counts as a workspace path.
    if (file.size() > 4 && text::EqualNoCase(file.substr(file.size() - 4), u".qxt")) {
      Ref<WorkspaceObject> workspace;
      {
        std::lock_guard guard(self->m_state->lock);
        workspace = self->m_state->workspace;
      }
      // An empty problem text means success, which becomes 1 for the caller; with no workspace
      // open the answer is 0.
      return workspace && workspace->AddTarget(file).empty() ? 1 : 0;
    }
    return self->OpenWorkspace(path).empty() ? 1 : 0;
  };
  context.closeWorkspace = [](IdeContext* record) -> LONG {
    return static_cast<IdeHost*>(record->host)->CloseWorkspace() ? 1 : 0;
  };
  // The frame must exist first, since the client is created as its child.
  if (options.frameWindow) context.frameWindow = state.frame = CreateFrame(&state);
  if (state.frame) context.clientWindow = state.client = CreateClient(state.frame);
  RegisterIdeControlClasses();

  IQX_ServiceContainer* services = state.services.Get();
  // The container holds its own reference, so the creator's is given up here. An object that could
  // not be allocated is null and is simply not offered.
  auto offer = [&](const IID& id, IUnknown* object) {
    if (object) services->RegisterService(id, object);
    if (object) object->Release();
  };
  offer(IID_IQX_OutputService, new (std::nothrow) OutputService(state.output));
  offer(IID_IQX_ImageService, new (std::nothrow) ImageService(state.images));
  offer(IID_IQX_ImageListService, new (std::nothrow) ImageListService(state.images));
  offer(IID_IQX_ShellIconService, new (std::nothrow) ShellIconService(state.images));
  offer(IID_IQX_DragDropService, new (std::nothrow) DragDropService());
  // The same class serves twice, under two identifiers and with a different way of delivering its
  // arguments.
  offer(IID_IQX_Publisher, new (std::nothrow) Publisher(IID_IQX_Publisher, Delivery::kSenderAndCount));
  offer(IID_IQX_IdeEventSource, new (std::nothrow) Publisher(IID_IQX_IdeEventSource, Delivery::kSecondArgument));
  offer(IID_IQX_ConfigurationRegistry, new (std::nothrow) ConfigurationRegistry());
  IQX_DBProfileService* profiles = nullptr;
  if (SUCCEEDED(SysCreateDBProfileService(&profiles))) offer(IID_IQX_DBProfileService, profiles);
  // Runs after the configuration registry was offered above, because it looks that service up in
  // the container.
  ConfigureBrowserProviders(services);
  // Registered without the helper because the state keeps its own reference for RunIdle, and the
  // helper would release it.
  services->RegisterService(IID_IQX_IdleService, state.idle.Get());
  IdeHost* self = host.get();
  offer(IID_IQX_AddTargetService, new (std::nothrow) AddTargetService([self](const std::u16string& path) {
          // The workspace is looked up at each request and not captured, so the service can be
          // registered before one is open and follows every change. It is copied under the lock
          // and used outside it.
          Ref<WorkspaceObject> workspace;
          {
            std::lock_guard guard(self->m_state->lock);
            workspace = self->m_state->workspace;
          }
          if (!workspace) return std::u16string(u"No workspace is open.");
          std::u16string target = path;
          // A plain path comes back unchanged, while a request that names an application is turned
          // into its target file, made if need be.
          if (std::u16string problem = TargetOfAddRequest(path, target); !problem.empty()) return problem;
          return workspace->AddTarget(target);
        }));
  offer(IID_IQX_PainterSiteService, new (std::nothrow) PainterSiteService(self));
  // One store answers the settings of every edition.
  if (auto* settings = new (std::nothrow) SettingsService(&context)) {
    // One object is registered under three identifiers; the creator's reference is released once,
    // after the loop.
    for (const IID* id : {&IID_IQX_IdeSettings, &IID_IQX_ProjectSettings, &IID_IQX_EditionSettings})
      services->RegisterService(*id, settings);
    settings->Release();
  }
  if (options.entryListing) offer(IID_IQX_EntryListingService, new (std::nothrow) EntryListingMarker());
  // The current target's settings: the workspace's current target whenever asked.
  offer(kTargetSettingsService, NewTargetSettings([self]() -> Ref<TargetEnvironment> {
          Ref<WorkspaceObject> workspace;
          {
            std::lock_guard guard(self->m_state->lock);
            workspace = self->m_state->workspace;
          }
          Ref<IQX_Target> current;
          // Without a workspace or a current target the settings service gets an empty reference.
          if (!workspace || FAILED(workspace->GetCurrentTarget(current.Out())) || !current) return {};
          // Known leads from the interface pointer to the host's own target object, which can give
          // its environment.
          Ref<TargetObject> target = workspace->Known(current.Get());
          return target ? target->Environment() : Ref<TargetEnvironment>();
        }));
  // Last, so that code asking for the current context finds a filled record.
  SysSetContext(&context);
  return host;
}

IdeHost::~IdeHost() {
  // The SCC client holds its workspace: it lets go when disconnected, while the context still leads to it.
  if (m_state->workspace) m_state->workspace->CloseSccClient();
  // Cleared only if this host's record is still the current one, so a host created later keeps its
  // own.
  if (SysGetContext() == &m_state->context) SysSetContext(nullptr);
  // Closed while the container still answers, since revoking the editor's drop target is done
  // through the services.
  CloseScriptEditor();
  m_state->systemTree.Close();
  m_state->services->Close();
  // The frame's procedure still reads the state while the window goes down, so this comes before
  // the state is emptied.
  if (m_state->frame && IsWindow(m_state->frame)) DestroyWindow(m_state->frame);
  // The record lets go of the application object, and that object of its workspace and project,
  // before the host drops its own references.
  m_state->context.application = nullptr;
  if (m_state->application) m_state->application->Set({}, {});
  m_state->workspace = {};
  m_state->project = {};
  m_state->UpdateProjectSession(nullptr);
  // The same rule as while running: the field is cleared before the environment it may point into
  // is released.
  m_state->context.applicationSettings = nullptr;
  m_state->currentTarget = {};
  // The pool goes after the sessions and the workspace, and the compiler's module last.
  if (m_state->context.pool) ShrHeapDestroy(m_state->context.pool);
  if (m_state->compilerModule) FreeLibrary(m_state->compilerModule);
}

IdeContext* IdeHost::Context() { return &m_state->context; }

HWND IdeHost::OpenScriptEditor() {
  State* state = m_state.get();
  // One editor at a time: a live window is returned again, while a handle whose window was
  // destroyed elsewhere leads to a new one.
  if (state->windows.scriptEditor && IsWindow(state->windows.scriptEditor)) return state->windows.scriptEditor;
  HWND editor = CreateWindowExW(0, u"EDIT", u"", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0, 0, 400, 300, state->frame,
                                nullptr, nullptr, nullptr);
  if (!editor) return nullptr;
  // The original procedure is kept in a global for forwarding. Every script editor is an EDIT
  // control, so one value is enough.
  g_editProcedure = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(editor, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ScriptEditorProcedure)));
  state->windows.scriptEditor = editor;
  RegisterScriptDropTarget(state->services.Get(), editor);
  return editor;
}

void IdeHost::CloseScriptEditor() {
  // Emptying the field first makes a second call do nothing.
  HWND editor = std::exchange(m_state->windows.scriptEditor, nullptr);
  if (!editor || !IsWindow(editor)) return;
  // The drop target is revoked while the window handle is still valid.
  RevokeScriptDropTarget(m_state->services.Get(), editor);
  DestroyWindow(editor);
}

HWND IdeHost::OpenSystemTree(SystemTreeBranch branch) {
  return m_state->systemTree.Open(m_state->frame, m_state->services.Get(), branch);
}

void IdeHost::CloseSystemTree() { m_state->systemTree.Close(); }

std::vector<std::u16string> IdeHost::TakeSystemTreeNotices() { return m_state->systemTree.TakeNotices(); }

IQX_ServiceContainer* IdeHost::Services() { return m_state->services.Get(); }

HWND IdeHost::Frame() const { return m_state->frame; }

std::u16string IdeHost::OpenWorkspace(const std::u16string& path) {
  State* state = m_state.get();
  std::u16string full;
  if (!platform::FullPath(path, full)) full = path;
  std::u16string problem;
  // Opened before the current workspace is touched, so a failure is reported and leaves the old
  // one in place.
  Ref<WorkspaceObject> workspace =
      WorkspaceObject::Open(full, [state](const std::u16string& text) { state->Report(text); }, state->context,
                            problem);
  if (!workspace) {
    state->Report(problem);
    return problem;
  }
  CloseWorkspace();
  {
    std::lock_guard guard(state->lock);
    state->workspace = workspace;
  }
  // The same object is registered twice, here as the workspace and below as the target list.
  state->services->RegisterService(IID_IQX_IdeWorkspace, static_cast<IQX_Workspace*>(workspace.Get()));
  state->UpdateApplication();
  state->services->RegisterService(IID_IQX_TargetListService, static_cast<IQX_TargetListService*>(workspace.Get()));
  // The observer covers later changes of the current target; the direct call after it brings the
  // record in line with the target the workspace starts with.
  workspace->SetCurrentTargetObserver([state] { state->FollowCurrentTarget(); });
  state->FollowCurrentTarget();
  workspace->OpenSccClient();
  return {};
}

std::u16string IdeHost::OpenProject(const std::u16string& path) {
  State* state = m_state.get();
  if (!(state->context.ContextFlags & kContextGridletProject)) return u"Projects open only in project mode.";
  std::u16string full;
  if (!platform::FullPath(path, full)) full = path;
  ProjectDefinition definition;
  // The definition is read and the object made before the open project is closed, so a bad file
  // leaves that project open.
  std::u16string problem = ReadProjectFile(full, definition);
  Ref<ProjectObject> project;
  if (problem.empty()) {
    project = Ref<ProjectObject>(new (std::nothrow) ProjectObject(std::move(definition)));
    if (!project) problem = u"Out of memory.";
  }
  if (!problem.empty()) {
    state->Report(problem);
    return problem;
  }
  CloseProject();
  {
    std::lock_guard guard(state->lock);
    state->project = project;
  }
  state->services->RegisterService(IID_IQX_IdeProject, static_cast<IQX_IdeProject*>(project.Get()));
  state->UpdateApplication();
  state->UpdateProjectSession(project.Get());
  return {};
}

bool IdeHost::CloseProject() {
  Ref<ProjectObject> closed;
  {
    std::lock_guard guard(m_state->lock);
    // The swap moves the reference into a local. The object is then let go at the end, outside the
    // lock and after the record has left it.
    std::swap(closed, m_state->project);
  }
  if (!closed) return false;
  m_state->services->RevokeService(IID_IQX_IdeProject);
  // The application object stays in the context if a workspace is still open.
  m_state->UpdateApplication();
  m_state->UpdateProjectSession(nullptr);
  return true;
}

bool IdeHost::CloseWorkspace() {
  Ref<WorkspaceObject> closed;
  {
    std::lock_guard guard(m_state->lock);
    std::swap(closed, m_state->workspace);
  }
  if (!closed) return false;
  // The source control client is disconnected first, while the context still describes this
  // workspace.
  closed->CloseSccClient();
  closed->SetCurrentTargetObserver(nullptr);
  // The workspace is already swapped out, so this puts the record back on the host's own compiler,
  // unless an open project keeps it.
  m_state->FollowCurrentTarget();
  m_state->services->RevokeService(IID_IQX_IdeWorkspace);
  m_state->UpdateApplication();
  m_state->services->RevokeService(IID_IQX_TargetListService);
  return true;
}

bool IdeHost::HasWorkspace() const {
  std::lock_guard guard(m_state->lock);
  return static_cast<bool>(m_state->workspace);
}

std::vector<std::u16string> IdeHost::TakeProblems() {
  std::lock_guard guard(m_state->lock);
  // Taking the list empties it under the same lock, so each problem is handed out once.
  return std::exchange(m_state->problems, {});
}

std::vector<std::u16string> IdeHost::OutputLines(const std::u16string& window, const std::u16string& tab) const {
  std::lock_guard guard(m_state->output->lock);
  auto found = m_state->output->windows.find(window);
  if (found == m_state->output->windows.end()) return {};
  // An empty tab name takes the window's first tab; other names match in any case.
  for (const auto& candidate : found->second.tabs)
    if (tab.empty() || text::EqualNoCase(candidate.name, tab)) return candidate.lines;
  return {};
}

std::vector<std::u16string> IdeHost::OutputTabs(const std::u16string& window) const {
  std::lock_guard guard(m_state->output->lock);
  std::vector<std::u16string> names;
  auto found = m_state->output->windows.find(window);
  if (found != m_state->output->windows.end())
    for (const auto& tab : found->second.tabs) names.push_back(tab.name);
  return names;
}

std::vector<std::u16string> IdeHost::OutputLocators(const std::u16string& window, const std::u16string& tab) const {
  std::lock_guard guard(m_state->output->lock);
  auto found = m_state->output->windows.find(window);
  if (found == m_state->output->windows.end()) return {};
  for (const auto& candidate : found->second.tabs) {
    if (!text::EqualNoCase(candidate.name, tab)) continue;
    std::vector<std::u16string> locators = candidate.locators;
    // Brings the list to one locator per line so both can be read by the same index: three lines
    // with one locator give two empty ones at the end. An empty tab name does not mean the first
    // tab here.
    locators.resize(candidate.lines.size());
    return locators;
  }
  return {};
}

void IdeHost::RequestOutputStop(const std::u16string& window, bool stop) {
  std::lock_guard guard(m_state->output->lock);
  // Indexing creates the window's entry when it is missing, so a stop can be asked for before
  // anything was written.
  m_state->output->windows[window].stop = stop ? 1 : 0;
}

IVS_LayoutManager* IdeHost::CreateLayoutManager(HWND parent) {
  // A null parent means the frame; the result is null when memory runs out.
  return new (std::nothrow) LayoutManager(&m_state->context, parent ? parent : m_state->frame);
}

IVS_ViewSite* IdeHost::CreateViewSite() { return new (std::nothrow) ViewSite(nullptr); }

int IdeHost::RunIdle() { return m_state->idle->RunIdle(); }

std::vector<IdeHost::OpenedEntry> IdeHost::TakeOpenedEntries() {
  std::lock_guard guard(m_state->lock);
  std::vector<OpenedEntry> taken;
  taken.swap(m_state->openedEntries);
  return taken;
}

std::vector<IdeHost::DeletedObject> IdeHost::TakeDeletedObjects() {
  std::lock_guard guard(m_state->lock);
  return std::exchange(m_state->deletedObjects, {});
}

std::vector<IdeHost::FrameMessage> IdeHost::TakeFrameMessages() {
  std::lock_guard guard(m_state->lock);
  return std::exchange(m_state->frameMessages, {});
}

}  // namespace qxhost
