// metrics.h - the fixed metrics of the headless screen.
#pragma once

#include "win/window.h"

namespace platform::user {

constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;
constexpr int kBorder = 1;
constexpr int kEdge = 2;
constexpr int kDialogFrame = 3;
constexpr int kSizingFrame = 4;
constexpr int kCaption = 23;
constexpr int kMenuBar = 20;
constexpr int kScrollBar = 17;
constexpr int kItemHeight = 16;  // list rows and menu items of the default font
constexpr int kCharWidth = 7;    // average character of the default font

// Width of the non-client area on each side of a window with these styles.
RECT NonClientInsets(DWORD style, DWORD exStyle, bool menu);

}  // namespace platform::user
