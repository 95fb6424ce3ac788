// dlgs.h - the ids of the file dialog's controls, for hooks and child templates that place themselves beside
// them. Not part of windows.h: the short names would clash with ordinary identifiers.
#pragma once

#define chx1 0x0410
#define pshHelp 0x040e
#define stc1 0x0440
#define stc2 0x0441
#define stc3 0x0442
#define stc4 0x0443
#define lst1 0x0460
#define lst2 0x0461
#define cmb1 0x0470
#define cmb2 0x0471
#define cmb13 0x047c
#define edt1 0x0480

