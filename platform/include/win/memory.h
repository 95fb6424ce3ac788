// memory.h - the local heap: blocks that functions of the layer hand out and callers free.
#pragma once

#include "win/types.h"

#define LMEM_FIXED 0x0000
#define LMEM_ZEROINIT 0x0040
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)

// Fixed blocks only; they are malloc blocks, so the handle is the address.
WINBASEAPI HLOCAL WINAPI LocalAlloc(UINT flags, SIZE_T bytes);
// Returns null on success, as Windows does.
WINBASEAPI HLOCAL WINAPI LocalFree(HLOCAL memory);
