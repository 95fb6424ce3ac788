// qx_wnd.h - QXWnd: the base of the framework's window objects. One exported window procedure, QX_WndProc,
// finds the object of a window through the "PROP_QXWND" property, reflects child notifications to the child's
// own object and lets the object go once its window is gone.
#pragma once

#include <windows.h>

#include "framework/holders/shared_allocation.h"

// The window procedure of every class registered through QXWnd and of every subclassed window.
extern "C" __attribute__((visibility("default"))) LRESULT QX_WndProc(HWND window, UINT message, WPARAM wParam,
                                                                     LPARAM lParam);

class QXWnd : public qxlib::SharedAllocation {
 public:
  QXWnd();
  QXWnd(const QXWnd&) = delete;
  QXWnd& operator=(const QXWnd&) = delete;
  virtual ~QXWnd();

  // The message's result. The base hands the message to the default processing.
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // A notification of this window that its parent received; non-zero with *result set when handled here,
  // and the parent then never sees it.
  virtual BOOL OnReflectedMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  // Once, when the object is bound to its window.
  virtual LONG OnAttach();
  // After the last message of the window: with auto-delete set the object deletes itself here.
  virtual LONG OnFinalMessage();

  // A window class served by QX_WndProc, without menu, whose background is the system colour index.
  // E_FAIL when it cannot be registered, also when it exists already.
  static HRESULT RegisterClass(LPCWSTR className, UINT classStyle, HINSTANCE instance, HICON icon, HCURSOR cursor,
                               int backgroundColourIndex, int classExtraBytes, int windowExtraBytes);
  // Creates the window with this object as the creation parameter, clipping children and siblings; E_FAIL
  // unless the window was made and bound to this object. The object stays valid after a failure.
  HRESULT Create(LPCWSTR className, LPCWSTR windowName, DWORD style, DWORD exStyle, int x, int y, int width,
                 int height, HWND parent, HMENU menuOrId, HINSTANCE instance);
  // Binds the object to an existing window, whose procedure keeps answering what this object passes on.
  HRESULT Subclass(HWND window);

  // The default processing: the previous procedure of a subclassed window, else the platform's.
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);

  HWND Window() const { return m_window; }
  bool AutoDelete() const { return m_autoDelete != 0; }
  void SetAutoDelete(bool autoDelete) { m_autoDelete = autoDelete ? 1 : 0; }
  bool IsDestroyed() const { return m_destroyed != 0; }
  // "WND" while the object lives, "DES" once its base destructor ran.
  const WCHAR* Tag() const { return m_tag; }

  // The object of a window bound through QX_WndProc, or null.
  static QXWnd* FromWindow(HWND window);
  // A creator that cannot pass the object as the creation parameter names it here right before creating the
  // window; the first message of the new window binds it.
  static void SetPendingCreation(QXWnd* object);
  static QXWnd* PendingCreation();
  // The "PROP_QXWND" atom while any QXWnd lives, else 0.
  static ATOM PropertyAtom();

 private:
  friend LRESULT QX_WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void Bind(HWND window);

  WCHAR m_tag[4];
  HWND m_window = nullptr;
  LONG m_autoDelete = 1;
  WNDPROC m_savedProc = nullptr;
  LONG m_destroyed = 0;
  LONG m_depth = 0;
};
