// gif_ctrl.cpp - the commit dialogs' busy animation.
#include "sourcecontrolui/gif_ctrl.h"

#include <new>

#include "framework/module_instance.h"

// Owns the picture object that plays the busy animation. Create loads the resource and makes the
// window, so it comes before Start; Create, Start and Stop check for a failed allocation.
CGifCtrl::CGifCtrl() : m_picture(new (std::nothrow) CPictureEx), m_playing(0) {}

CGifCtrl::~CGifCtrl() { delete m_picture; }

BOOL CGifCtrl::Create(HWND parent) {
  if (!m_picture) return FALSE;
  HINSTANCE module = qxlib::ModuleInstance();
  HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(kBusyAnimation), u"GIF");
  if (!resource || !m_picture->LoadFromResource(module, resource)) return FALSE;
  return m_picture->Create(parent, module);
}

void CGifCtrl::Start() {
  if (!m_picture) return;
  // A second Start while playing hides and stops the picture before drawing it again.
  Stop();
  m_picture->Draw();
  m_picture->Show(TRUE);
  m_playing = 1;
}

void CGifCtrl::Stop() {
  if (!m_picture || !m_playing) return;
  m_playing = 0;
  m_picture->Show(FALSE);
  m_picture->Stop();
}
