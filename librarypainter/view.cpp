// view.cpp - CPL_View: the view window, its interfaces, its bookkeeping with the painter and its item tests.
#include "librarypainter/view.h"

#include <ide_objects.h>
#include <ide_property_set.h>
#include <win/text.h>

#include "librarypainter/painter.h"
#include "librarypainter/painter_texts.h"
#include "librarypainter/view_support.h"
#include "framework/module_instance.h"
#include "framework/utilities/service_query.h"

namespace {

constexpr char16_t kViewClass[] = u"_PLViewClass_";
// Counts the live views so that the window class is registered with the first and unregistered
// with the last.
std::atomic<LONG> g_viewCount{0};

}  // namespace

CPL_View::CPL_View(IQX_ServiceContainer* host, IVS_ViewSite* site, CPL_LibraryPainter* painter, HINSTANCE instance)
    : m_painter(painter), m_instance(instance) {
  // The window keeps its own reference (attach and final message); the object lives until the last release.
  SetAutoDelete(false);
  // fetch_add returns the count before the addition, so the sum is 1 for the first live view only.
  // The class must exist before Create makes the window.
  if (g_viewCount.fetch_add(1) + 1 == 1)
    QXWnd::RegisterClass(kViewClass, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, instance, LoadIconW(nullptr, IDI_APPLICATION),
                         LoadCursorW(nullptr, IDC_ARROW), COLOR_WINDOW, 0, 4);
  m_host.AssignRaw(host);
  m_site.AssignRaw(site);
  m_publisher = qxlib::QueryServiceAs<IQX_Publisher>(host, IID_IQX_Publisher);
}

CPL_View::~CPL_View() {
  if (g_viewCount.fetch_sub(1) == 1) UnregisterClassW(kViewClass, m_instance);
  m_publisher.Reset();
  m_site.Reset();
  m_host.Reset();
}

LONG CPL_View::ViewCount() { return g_viewCount.load(); }

bool CPL_View::IsActive() const { return m_painter && m_painter->GetActiveView() == this; }

HRESULT CPL_View::Create(HWND parent) {
  return QXWnd::Create(kViewClass, u"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, 0, 0, 0,
                       parent, nullptr, m_instance);
}

// Routes the window's messages to the virtual methods, so a subclass changes the behaviour by
// overriding OnCreate, OnDestroy, Activate or OnCommand.
LRESULT CPL_View::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      return OnCreate(reinterpret_cast<CREATESTRUCTW*>(lParam));
    case WM_DESTROY:
      // This runs while the window handle is still valid, which revoking the drop target needs.
      OnDestroy();
      return DefWindowProc(message, wParam, lParam);
    case WM_SIZE:
      // The browser fills the whole client area. A size message can arrive before the browser is
      // created or after it is released, hence the test.
      if (m_browser) m_browser->Move(0, 0, LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_SETFOCUS:
      Activate();
      return DefWindowProc(message, wParam, lParam);
    case WM_COMMAND:
      return OnCommand(LOWORD(wParam), reinterpret_cast<HWND>(lParam), HIWORD(wParam));
    default:
      return DefWindowProc(message, wParam, lParam);
  }
}

// A view starts with one reference. The window adds one when it attaches and QueryInterface one
// for the caller; Release then drops the first, leaving two. Releasing any earlier could delete
// the view before the caller has its interface.
HRESULT CPL_View::FinishCreate(HWND parent, IVS_ViewWindow** out) {
  Create(parent);
  HRESULT result = QueryInterface(IID_IVS_ViewWindow, reinterpret_cast<void**>(out));
  Release();
  return result;
}

void CPL_View::HandOver(bool current) {
  if (!m_painter) return;
  // With no view left nobody can take over a role, so the events are skipped and the painter just
  // drops its pointers.
  if (m_painter->CountViews() == 0) {
    m_painter->ForgetView(this);
    return;
  }
  auto* self = static_cast<IQX_Subscriber*>(this);
  // Another view answers these events in OnPainterEvent by making itself current or active. The
  // view passes itself as the sender, and it must still be registered in its roles at this point,
  // so ForgetView comes last.
  if (current) m_painter->NotifyPainterSite(self, qxlib::kPainterEventCurrentGone, 0);
  if (m_painter->GetActiveView() == this) m_painter->NotifyPainterSite(self, qxlib::kPainterEventActiveGone, 0);
  // Nobody took over: a view that is gone never stays current or active.
  m_painter->ForgetView(this);
}

// True means the event is dealt with and the subclass should stop. Focus and the two hand-over
// events leave the switch to reach the site notification at the end; a new root or a command
// returns before it.
bool CPL_View::OnPainterEvent(LONG event, LPARAM first) {
  switch (event) {
    case qxlib::kPainterEventFocus:
      break;
    case qxlib::kPainterEventActiveGone:
      m_painter->SetActiveView(this);
      break;
    case qxlib::kPainterEventCurrentGone:
      MakeCurrent();
      break;
    case qxlib::kPainterEventSetRoot:
      // The event's argument is the item pointer itself; a null one is ignored but still counts as
      // handled.
      if (m_browser && first) m_browser->OpenRoot(reinterpret_cast<IUB_ProviderItem*>(first));
      return true;
    case qxlib::kPainterEventCommand:
      // The command's id and code are cut to 16 bits, the widths in which WM_COMMAND carries them,
      // so both ways into OnCommand look alike.
      if (auto* command = reinterpret_cast<const qxlib::PainterCommand*>(first))
        OnCommand(static_cast<WORD>(command->id), command->control, static_cast<WORD>(command->code));
      return true;
    default:
      return false;
  }
  // The flags a view reports can depend on which view is active or current, so the site is told
  // after each of these events.
  if (m_site) m_site->ViewChanged();
  return true;
}

LONG CPL_View::OnAttach() {
  // The window's own reference, given back in OnFinalMessage. It keeps the object alive while
  // messages can still arrive, even when the creator has let go.
  AddRef();
  return 0;
}

LONG CPL_View::OnFinalMessage() {
  // This may be the last reference and delete the view, so no member may be touched afterwards.
  Release();
  return 0;
}

LRESULT CPL_View::OnCreate(CREATESTRUCTW*) {
  // The same cast is used to unsubscribe. The class has several bases, so a pointer to another one
  // would have a different address and would not match.
  if (m_publisher) m_publisher->Subscribe(static_cast<IQX_Subscriber*>(this));
  if (m_painter) m_painter->RegisterDropTarget(Window(), static_cast<IQX_DropTarget*>(this));
  return 0;
}

// Undoes OnCreate and tells the site last, when the view no longer takes events or drops.
void CPL_View::OnDestroy() {
  if (m_publisher) m_publisher->Unsubscribe(static_cast<IQX_Subscriber*>(this));
  if (m_painter) m_painter->RevokeDropTarget(Window());
  if (m_site) m_site->ViewDestroyed();
}

// IUnknown is answered with the same pointer as IVS_ViewWindow, as COM identity requires. The drop
// target interface is not offered here; OnCreate hands it to the painter by a direct cast.
HRESULT CPL_View::QueryInterface(REFIID riid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IVS_ViewWindow))
    *out = static_cast<IVS_ViewWindow*>(this);
  else if (IsEqualIID(riid, IID_IQX_Subscriber))
    *out = static_cast<IQX_Subscriber*>(this);
  else
    return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

ULONG CPL_View::AddRef() { return static_cast<ULONG>(m_references.fetch_add(1) + 1); }

ULONG CPL_View::Release() {
  // The new count is kept in a local because the member is gone once the object deletes itself.
  LONG left = m_references.fetch_sub(1) - 1;
  if (left == 0) delete this;
  return static_cast<ULONG>(left);
}

HRESULT CPL_View::GetViewFlags(DWORD* flags) {
  if (flags) *flags = 3;
  return S_OK;
}

HRESULT CPL_View::Destroy() {
  // This destroys the window only; the object stays until its remaining references are released.
  if (Window()) DestroyWindow(Window());
  return S_OK;
}

HRESULT CPL_View::Move(LONG left, LONG top, LONG right, LONG bottom) {
  // The caller gives edges while MoveWindow wants a size: left 10 and right 110 make a width of
  // 100.
  if (Window()) MoveWindow(Window(), left, top, right - left, bottom - top, TRUE);
  return S_OK;
}

HRESULT CPL_View::GetRect(RECT* rect) {
  if (!rect) return E_POINTER;
  *rect = {};
  if (!Window()) return S_OK;
  GetWindowRect(Window(), rect);
  // GetWindowRect yields screen coordinates; mapping both corners into the parent gives the
  // coordinates Move takes. A view without a window reports an empty rectangle.
  if (HWND parent = GetParent(Window())) MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(rect), 2);
  return S_OK;
}

HRESULT CPL_View::SetParent(HWND parent) {
  if (Window()) ::SetParent(Window(), parent);
  return S_OK;
}

HRESULT CPL_View::SetFocus() {
  // The browser covers the view, so it takes the focus when there is one; the bare window is the
  // fallback.
  if (m_browser)
    m_browser->SetFocus();
  else if (Window())
    ::SetFocus(Window());
  return S_OK;
}

HRESULT CPL_View::BringToTop() {
  if (Window()) BringWindowToTop(Window());
  return S_OK;
}

HRESULT CPL_View::GetViewKind(IStringObject** kind) { return ShrStringCreate(u"", kind); }

HRESULT CPL_View::SaveState(IStringObject** state) { return ShrStringCreate(u"", state); }

HRESULT CPL_View::LoadState(IStringObject*) { return S_OK; }

HRESULT CPL_View::DragEnter(DWORD kind, void* data, DWORD keyState, LONG x, LONG y, DWORD allowed, DWORD* effect) {
  // Enter and leave both go through the virtual DragOver, so a subclass that overrides it changes
  // all three.
  return DragOver(kind, data, keyState, x, y, allowed, effect);
}

HRESULT CPL_View::DragOver(DWORD, void*, DWORD, LONG, LONG, DWORD, DWORD*) { return E_NOTIMPL; }

HRESULT CPL_View::DragLeave(DWORD kind, void* data, DWORD keyState, LONG x, LONG y, DWORD allowed, DWORD* effect) {
  return DragOver(kind, data, keyState, x, y, allowed, effect);
}

HRESULT CPL_View::Drop(DWORD, void*, DWORD, LONG, LONG, DWORD, DWORD*) { return E_NOTIMPL; }

BOOL CPL_View::IsTypeOf(IUnknown* item, UINT stringId) const {
  std::u16string type;
  // An item whose type cannot be read fails every kind test built on this method.
  if (!qxlib::ReadItemText(item, u"Type", type)) return 0;
  return type == qxlib::LoadModuleText(stringId, 121) ? 1 : 0;
}

namespace {

// The IDE's target of a "Targets" item, by the "path" of its URL; empty when there is none.
InterfacePtr<IQX_Target> IdeTargetOf(const CPL_View& view, IUnknown* item) {
  if (!view.IsTargetsItem(item)) return {};
  InterfacePtr<IQX_Workspace> workspace = qxlib::WorkspaceOf(view.Host());
  std::u16string path;
  if (!workspace || !qxlib::ReadItemUrlPart(item, u"path", path)) return {};
  InterfacePtr<IQX_Target> target;
  if (FAILED(workspace->FindTarget(path.c_str(), target.Out()))) return {};
  return target;
}

// Asks only whether the object supports the interface; the reference gained by asking is released
// at once.
bool Answers(IUnknown* object, REFIID riid) {
  IUnknown* answer = nullptr;
  if (!object || FAILED(object->QueryInterface(riid, reinterpret_cast<void**>(&answer))) || !answer) return false;
  answer->Release();
  return true;
}

// {D8D8F0D3-0C44-4CCC-9239-3C7EFD54C7B6}: a target deployed from a folder.
constexpr IID kDeployFolderTarget = {0xD8D8F0D3, 0x0C44, 0x4CCC, {0x92, 0x39, 0x3C, 0x7E, 0xFD, 0x54, 0xC7, 0xB6}};

}  // namespace

BOOL CPL_View::IsIdeTargetItem(IUnknown* item) const {
  InterfacePtr<IQX_Target> target = IdeTargetOf(*this, item);
  return target && Answers(target.Get(), IID_IQX_Target) ? 1 : 0;
}

BOOL CPL_View::IsExtendedTargetItem(IUnknown* item) const {
  InterfacePtr<IQX_Target> target = IdeTargetOf(*this, item);
  return target && (Answers(target.Get(), IID_IQX_TargetListService) || Answers(target.Get(), kDeployFolderTarget))
             ? 1
             : 0;
}

// The type must equal one of these names exactly, case included. They are literals, unlike the
// module strings IsTypeOf compares with.
BOOL CPL_View::IsLibraryEntryItem(IUnknown* item) {
  static constexpr const char16_t* kEntryTypes[] = {u"Application", u"Gridlet",   u"Function",    u"Project",
                                                    u"Menu",        u"Pipeline",  u"Query",       u"Structure",
                                                    u"User Object", u"Window",    u"Proxy",       u"Form"};
  std::u16string type;
  if (!qxlib::ReadItemText(item, u"Type", type)) return 0;
  for (const char16_t* known : kEntryTypes)
    if (type == known) return 1;
  return 0;
}

BOOL CPL_View::IsRuntimeLibraryEntry(IUnknown* item) {
  std::u16string url, path;
  if (!item || !qxlib::ReadItemText(item, u"URL", url)) return 0;
  // A URL that holds ".qxd" neither plainly nor escaped cannot have a path that ends so: the menu update asks
  // this of every selected row, and most are refused here without parsing the URL.
  if (url.find(u'%') == std::u16string::npos) {
    bool named = false;
    // Every dot is tried, since the extension need not follow the first one: in "a.b/x.qxd" the
    // first gives ".b/x" and the second ".qxd".
    for (size_t dot = url.find(u'.'); !named && dot != std::u16string::npos; dot = url.find(u'.', dot + 1))
      named = text::EqualNoCase(std::u16string_view(url).substr(dot, 4), u".qxd");
    if (!named) return 0;
  }
  if (!qxlib::ReadUrlPart(url, u"path", path)) return 0;
  // The last dot of the path decides. "x.qxd.bak" passes the quick test above but is refused here,
  // because its ending is ".bak".
  size_t dot = path.rfind(u'.');
  if (dot == std::u16string::npos) return 0;
  return text::EqualNoCase(std::u16string_view(path).substr(dot), u".qxd") ? 1 : 0;
}

// The text "a]b%c" becomes "[a%5Db%25c]". Escaping "%" as well lets a name that really contains
// "%5D" come back unchanged.
void CPL_View::BracketStateValue(std::u16string& text) {
  std::u16string group = u"[";
  for (char16_t c : text) {
    if (c == u'%')
      group += u"%25";
    else if (c == u']')
      group += u"%5D";
    else
      group += c;
  }
  text = group + u"]";
}

// Takes the first group and drops whatever follows it: "[50%25]x" becomes "50%". Text without a
// closing bracket stays as it is, and "[]" gives an empty text. The first character is skipped
// without a check, so callers must pass text that starts with the group.
void CPL_View::UnbracketStateValue(std::u16string& text) {
  size_t close = text.find(u']');
  if (text.empty() || close == std::u16string::npos) return;
  const std::u16string group = close > 1 ? text.substr(1, close - 1) : std::u16string();
  text.clear();
  // Decoding in a single pass matters: "%255D" yields "%5D", since the produced "%" is not read
  // again.
  for (size_t at = 0; at < group.size(); ++at) {
    const std::u16string_view rest = std::u16string_view(group).substr(at, 3);
    if (rest == u"%25") {
      text += u'%';
      // Two characters are skipped here and the loop's own step passes the third.
      at += 2;
    } else if (rest == u"%5D" || rest == u"%5d") {
      text += u']';
      at += 2;
    } else {
      text += group[at];
    }
  }
}
