// printing.h - print jobs on the current printer, and what the IDE shows of that printer.
//
// Jobs go to the platform's one printer (win/printing.h): each is a text file with its title, copies and
// the text printed into it.
#pragma once

#include <windows.h>

#include "qxshr190/memory.h"

struct ShrPrintJob;
typedef ShrPrintJob* HSHRPRINT;

// Opens a job on the current printer for the owner window, whose caption is the job's title; a null owner
// gives an untitled job. copies is the number of copies, 0 for one. The session is the caller's VM session
// and is not read. Null when there is no printer (ERROR_INVALID_PRINTER_NAME), the owner is not a window
// (ERROR_INVALID_WINDOW_HANDLE) or copies is negative (ERROR_INVALID_PARAMETER).
SHRAPI HSHRPRINT ShrPrintOpen(HWND owner, LONG copies, void* session);
// Prints text into the job as given: the caller ends its lines with CR LF. 1 when printed; 0 for a null job
// or text.
SHRAPI int ShrPrintLine(HSHRPRINT job, LPCWSTR text);
// Ends the job, which then comes out of the printer. 1 when it did; 0 when it could not be printed, and for
// a null job.
SHRAPI int ShrPrintClose(HSHRPRINT job);

// The current printer. *count (when given) gets the number of printers, 1 or 0; name, port and printerName
// (when given) each get up to MAX_PATH - 1 characters and a terminator: the printer's name, its port (the
// IDE shows "<name><separator><port>") and its name again, the one callers test. With no printer they are
// emptied. 1 when there is a printer, else 0.
SHRAPI int ShrGetPrinterInfo(LONG* count, LPWSTR name, LPWSTR port, LPWSTR printerName);
