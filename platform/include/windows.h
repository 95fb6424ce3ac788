// windows.h - everything the platform layer offers, in one include.
#pragma once

#include "win/types.h"
#include "win/error.h"
#include "win/text.h"
#include "win/sync.h"
#if __has_include("win/kernel.h")
#include "win/kernel.h"
#endif
#if __has_include("win/user.h")
#include "win/user.h"
#endif
