// library_names.h - rows of a library stored under names no entry can have.
#pragma once

#include "qxshr190/library.h"

// Another program can write a row under a name no entry can have: one holding "\" or "/", beginning with a
// drive, or that is "." or ".." (its file would lie outside any folder it is exported to), or one with a control
// character or half a surrogate pair. The library neither finds, reads, writes nor lists such a row; this names
// the first of them (cut to the buffer), so that whoever opened the library can say so. The length written, 0
// when the library holds none, -1 on failure.
SHRAPI int ShrLibraryRefusedEntry(HLIBRARY library, LPWSTR buffer, DWORD size);
