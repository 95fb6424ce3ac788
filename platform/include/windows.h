// windows.h - everything the platform layer offers, in one include.
#pragma once

#include "win/types.h"
#include "win/error.h"
#include "win/text.h"
#include "win/sync.h"
#include "win/paths.h"
// Areas added as the layer grows.
#if __has_include("win/files.h")
#include "win/files.h"
#endif
#if __has_include("win/profile_files.h")
#include "win/profile_files.h"
#endif
#if __has_include("win/threads.h")
#include "win/threads.h"
#endif
#if __has_include("win/process.h")
#include "win/process.h"
#endif
#if __has_include("win/modules.h")
#include "win/modules.h"
#endif
#if __has_include("win/crypt.h")
#include "win/crypt.h"
#endif
#if __has_include("win/registry.h")
#include "win/registry.h"
#endif
#if __has_include("win/user.h")
#include "win/user.h"
#endif
#if __has_include("win/controls.h")
#include "win/controls.h"
#endif
#if __has_include("win/commdlg.h")
#include "win/commdlg.h"
#endif
#if __has_include("win/commctrl.h")
#include "win/commctrl.h"
#endif
#if __has_include("win/gdi.h")
#include "win/gdi.h"
#endif
#if __has_include("win/shell.h")
#include "win/shell.h"
#endif
#if __has_include("win/ole.h")
#include "win/ole.h"
#endif
