// uxtheme.h - visual themes of controls.
#pragma once

#include "win/types.h"

// The control is drawn in the named application style ("Explorer"); a null or empty name returns it to the
// default look. E_INVALIDARG when the window does not exist.
WINBASEAPI HRESULT WINAPI SetWindowTheme(HWND window, LPCWSTR subAppName, LPCWSTR subIdList);
