// painters.h - painter windows the IDE hosts: a painter hands the IDE its registration record, the IDE makes
// the painter window in its client window (or, attached, in the frame itself) and keeps a per-painter record
// of the size the painter asked for, handed back by SysGetPainterWindow. The frame passes its menu commands
// and menu initialisation to the active painter.
#pragma once

#include "qxsys190/context.h"

// What a painter tells the IDE about its window. Fields in the IDE's order.
struct PainterRegistration {
  LPCWSTR title;          // the window's text
  UINT menuId;            // the painter's menu in the module, 0 for none
  UINT reserved;
  UINT acceleratorId;     // the painter's accelerator table, 0 for none
  LONG kind;              // the IDE's painter kind
  LONG recordSize;        // bytes of the painter record the IDE keeps for the window
  WNDPROC procedure;      // the window procedure of the painter window
  HINSTANCE instance;     // where menu, accelerators and icon are loaded from
  WORD toolbarId;         // the IDE's toolbar set of the painter
  UINT iconId;            // the painter's icon group, 0 for none
};

// The window word at this offset is non-zero for a painter window, so walks over the open painters of
// objects pass painter windows of other kinds by.
inline constexpr int kPainterWindowWord = 4;

// Makes the painter window in the IDE's client window (the frame without one) with the record's procedure;
// WM_CREATE has run when it returns. The window, or null (the record is then not kept).
SYSAPI HWND SysRegisterPainter(IdeContext* context, const PainterRegistration* registration);
// The same for a painter that fills the frame's client area on its own (no menu of its own is set).
SYSAPI HWND SysAttachPainter(IdeContext* context, const PainterRegistration* registration);
// The record the IDE keeps for the painter window, zeroed at creation and freed when the window goes; null
// for any other window. The first argument is not read.
SYSAPI void* SysGetPainterWindow(LONG reserved, HWND painter);
// The painter window that receives the frame's commands: the last one made or activated that still lives.
SYSAPI HWND SysGetActivePainter(IdeContext* context);
// The accelerator table the IDE loaded for the painter window; null when none.
SYSAPI HACCEL SysGetPainterAccelerators(HWND painter);
// The toolbar window the frame shows for the painter window's toolbar set, made on first use; null when the
// painter has no toolbar set.
SYSAPI HWND SysGetPainterToolbar(IdeContext* context, HWND painter);
// A toolbar button's state: 0 enabled, 2 disabled.
SYSAPI void SysSetToolbarButtonState(IdeContext* context, HWND toolbar, UINT command, LONG state);
// The state last set for the button; -1 when none was.
SYSAPI LONG SysGetToolbarButtonState(HWND toolbar, UINT command);
