// gif_ctrl.h - the commit dialogs' busy animation: GIF resource 1047 of this module in a picture control.
#pragma once

#include <windows.h>

#include "sourcecontrolui/picture_ex.h"

class CGifCtrl {
 public:
  enum : UINT { kBusyAnimation = 1047 };

  CGifCtrl();
  ~CGifCtrl();
  CGifCtrl(const CGifCtrl&) = delete;
  CGifCtrl& operator=(const CGifCtrl&) = delete;

  // Loads the busy animation and creates its hidden window centred on the parent; 1 on success.
  BOOL Create(HWND parent);
  // Restarts the animation and shows the window.
  void Start();
  // Stops the animation and hides the window.
  void Stop();
  BOOL IsPlaying() const { return m_playing != 0; }
  CPictureEx* Picture() const { return m_picture; }

 private:
  CPictureEx* m_picture;
  BYTE m_playing;
};
