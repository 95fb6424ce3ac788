// qx_wnd.cpp - binding window objects to their windows and routing the windows' messages to them.
#include "framework/windows/qx_wnd.h"

#include <cstring>

namespace {

// Ties each window to a QXWnd object through a window property and sends the window's messages to
// it. A window is bound by Subclass or by its first message in QX_WndProc, which takes the pending
// object or the creation parameter. QX_WndProc then offers child notifications to the child's
// object, calls WindowProc, and ends the binding once the window is destroyed and no call is still
// running. The property's atom lives as long as any QXWnd does.
constexpr const WCHAR* kPropertyName = u"PROP_QXWND";

// Process-wide, touched on the user-interface thread only.
ATOM g_atom = 0;
LONG g_instances = 0;
QXWnd* g_pending = nullptr;

LPCWSTR PropertyKey() { return MAKEINTATOM(g_atom); }

// Four characters: three letters and the terminating null.
void SetTag(WCHAR* tag, const WCHAR* text) { std::memcpy(tag, text, 4 * sizeof(WCHAR)); }

// The child window that a notification of its parent concerns, or null.
HWND ReflectionTarget(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
    case WM_HSCROLL:
    case WM_VSCROLL:
      // Null for a command from a menu or an accelerator; QX_WndProc then skips the reflection.
      return reinterpret_cast<HWND>(lParam);
    case WM_NOTIFY:
      return lParam ? reinterpret_cast<const NMHDR*>(lParam)->hwndFrom : nullptr;
    case WM_DRAWITEM:
      return lParam ? reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)->hwndItem : nullptr;
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
      // Control id 0 is a menu, which has no window.
      return wParam ? GetDlgItem(window, static_cast<int>(wParam)) : nullptr;
    default:
      if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) return reinterpret_cast<HWND>(lParam);
      return nullptr;
  }
}

}  // namespace

QXWnd::QXWnd() {
  SetTag(m_tag, u"WND");
  if (g_instances == 0) g_atom = GlobalAddAtomW(kPropertyName);
  ++g_instances;
}

QXWnd::~QXWnd() {
  if (g_instances == 1) {
    GlobalDeleteAtom(g_atom);
    g_atom = 0;
  }
  --g_instances;
  // Otherwise the next new window would be bound to a deleted object.
  if (g_pending == this) g_pending = nullptr;
  SetTag(m_tag, u"DES");
}

LRESULT QXWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(message, wParam, lParam);
}

BOOL QXWnd::OnReflectedMessage(UINT, WPARAM, LPARAM, LRESULT*) { return FALSE; }

LONG QXWnd::OnAttach() { return 0; }

LONG QXWnd::OnFinalMessage() {
  if (m_autoDelete) delete this;
  return 0;
}

LRESULT QXWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_savedProc) return CallWindowProcW(m_savedProc, m_window, message, wParam, lParam);
  return DefWindowProcW(m_window, message, wParam, lParam);
}

HRESULT QXWnd::RegisterClass(LPCWSTR className, UINT classStyle, HINSTANCE instance, HICON icon, HCURSOR cursor,
                             int backgroundColourIndex, int classExtraBytes, int windowExtraBytes) {
  WNDCLASSW windowClass{};
  windowClass.style = classStyle;
  windowClass.lpfnWndProc = QX_WndProc;
  windowClass.cbClsExtra = classExtraBytes;
  windowClass.cbWndExtra = windowExtraBytes;
  windowClass.hInstance = instance;
  windowClass.hIcon = icon;
  windowClass.hCursor = cursor;
  // Win32 takes a system colour as its index plus one, so that index 0 isn't read as no brush:
  // COLOR_WINDOW, 5, is passed as 6.
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(backgroundColourIndex) + 1);
  windowClass.lpszMenuName = nullptr;
  windowClass.lpszClassName = className;
  return RegisterClassW(&windowClass) ? S_OK : E_FAIL;
}

HRESULT QXWnd::Create(LPCWSTR className, LPCWSTR windowName, DWORD style, DWORD exStyle, int x, int y, int width,
                      int height, HWND parent, HMENU menuOrId, HINSTANCE instance) {
  m_destroyed = 0;
  // Held at one while the window is made: a window lost during its own creation must not delete this object
  // under the caller, who still owns it when creation fails.
  m_depth = 1;
  HWND created = CreateWindowExW(exStyle, className, windowName, style | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, x, y,
                                 width, height, parent, menuOrId, instance, this);
  m_depth = 0;
  if (!created && m_window) {
    // Bound, then refused or destroyed before creation returned: end the binding without freeing the object.
    RemovePropW(m_window, PropertyKey());
    m_window = nullptr;
    // OnFinalMessage still runs for its other work, but with auto-delete off, because the caller
    // owns the object after a failed creation. The setting is put back afterwards.
    LONG autoDelete = m_autoDelete;
    m_autoDelete = 0;
    OnFinalMessage();
    m_autoDelete = autoDelete;
  }
  m_destroyed = 0;
  return created && m_window == created ? S_OK : E_FAIL;
}

HRESULT QXWnd::Subclass(HWND window) {
  m_destroyed = 0;
  m_depth = 0;
  m_window = window;
  // The property must be in place before the procedure is swapped, so that the first message
  // QX_WndProc receives already finds this object.
  SetPropW(window, PropertyKey(), this);
  m_savedProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&QX_WndProc)));
  OnAttach();
  return S_OK;
}

void QXWnd::Bind(HWND window) {
  SetPropW(window, PropertyKey(), this);
  // One pending object serves one window; left set, it would also claim the next unbound window.
  if (g_pending == this) g_pending = nullptr;
  m_window = window;
  OnAttach();
}

QXWnd* QXWnd::FromWindow(HWND window) {
  // With no QXWnd alive there is no atom, and so no key to look the property up with.
  return g_atom ? static_cast<QXWnd*>(GetPropW(window, PropertyKey())) : nullptr;
}

void QXWnd::SetPendingCreation(QXWnd* object) { g_pending = object; }

QXWnd* QXWnd::PendingCreation() { return g_pending; }

ATOM QXWnd::PropertyAtom() { return g_atom; }

extern "C" __attribute__((visibility("default"))) LRESULT QX_WndProc(HWND window, UINT message, WPARAM wParam,
                                                                     LPARAM lParam) {
  QXWnd* object = QXWnd::FromWindow(window);
  if (!object) {
    // The pending object comes first and is taken at any message, since a window can receive
    // messages such as WM_GETMINMAXINFO before WM_NCCREATE.
    if (g_pending) {
      object = g_pending;
    } else if ((message == WM_NCCREATE || message == WM_CREATE) && lParam) {
      object = static_cast<QXWnd*>(reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams);
    }
    if (!object) return DefWindowProcW(window, message, wParam, lParam);
    object->Bind(window);
  }

  if (HWND child = ReflectionTarget(window, message, wParam, lParam); child && IsWindow(child)) {
    if (QXWnd* childObject = QXWnd::FromWindow(child)) {
      LRESULT result = 0;
      if (childObject->OnReflectedMessage(message, wParam, lParam, &result)) return result;
    }
  }

  // Counts nested calls. If a handler at depth 1 destroys its window, WM_NCDESTROY runs at depth 2
  // and returns to 1, so the object is kept; it is let go when the outer call brings the depth to
  // 0.
  ++object->m_depth;
  LRESULT result = object->WindowProc(message, wParam, lParam);
  --object->m_depth;
  if (message == WM_NCDESTROY) object->m_destroyed = 1;
  if (object->m_destroyed && object->m_depth == 0) {
    RemovePropW(window, PropertyKey());
    object->OnFinalMessage();  // may delete the object
  }
  return result;
}
