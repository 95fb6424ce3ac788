// qxudo190.h - the IDE's user-object library: printing library objects and library directories.
//
// Both print one job on the current printer through ShrPrintOpen (its title is the window's caption). What
// they print, with lines ended by CR LF:
//
// An object's description, one after another with an empty line between them:
//   Object: <object name>
//   Kind: <Application, Gridlet, Function, Menu, Pipeline, Project, Query, Structure, User Object, Window,
//         Proxy>
//   Library: <library path>
//   Comment: <the entry's comment>
//   Ancestor: <the ancestor class>            (for an object that has a class)
//   then a section per kind of member the class itself declares, each a heading followed by one line per
//   member indented by four blanks, in the order the class lists them:
//   Properties:           <type> <name>[] (of a window, user object or menu without its controls or items)
//   Instance variables:   <access> [<x>read] [<x>write] <type> <name>[]
//   Shared variables:     <type> <name>[]
//   Events:               event <name> (<arguments>)   (declared here, or with a script here)
//   Functions:            <access> function <result> <name> (<arguments>)  or  <access> subroutine <name>
//                         (<arguments>); " throws <class>,<class>" when it declares exceptions, " external"
//                         after an external function
//   Controls: / Items:    <name> (<class>), then four blanks deeper its own Properties: and Scripts:
//   Objects used:         <name> (<library>) of each object an application names
//   Scripts:              the text of each script the class itself holds
//   An argument is [ref |readonly ]<type> <name>[bounds], a variable list "...".
//   The "Print Options" choices decide what is printed: of a window or user object its Properties, Controls,
//   their attributes and scripts, and Scripts; of a menu the Properties of it and its items, and the scripts;
//   of an application its Scripts and the objects it uses. A window's picture has no text form and is not
//   printed.
//
// A directory:
//   Library: <library path>
//   Comment: <the library's comment>
//   <an empty line>
//   one listing line per entry, in name order: the line ShrCollectEntry writes, dates "yyyy-mm-dd" and
//   times "hh:mm:ss"
#pragma once

#include <qxshr190.h>
#include <qxsys190/context.h>

#define UDOAPI extern "C" __attribute__((visibility("default")))

// One element of a print list: the library and the entry in its export form ("w_main.srw").
struct UdoPrintItem {
  LPWSTR library;
  LPWSTR name;
};

// Prints the description of each listed object (list data: UdoPrintItem) that its library holds, as the
// classes of the context's VM session answer and as the context's print options (its block, else the
// profile) choose; objects the library does not hold are passed over. window
// owns the job (may be null). Answers the number of objects printed; 0 when nothing was printed: no context
// or session, no list, fewer than one copy, a window that is not one, no object found, no printer.
UDOAPI LONG UdoPrintObject(IdeContext* context, HWND window, ShrList* printList, LONG copies);
// Prints the directory of a library. The context is not read; owner owns the job (may be null). 1 when
// printed; 0 for a null or empty path, a library that does not open, an owner that is not a window, or no
// printer.
UDOAPI LONG UdoPrintDirectory(IdeContext* context, HWND owner, LPCWSTR library);
