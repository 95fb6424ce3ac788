// printing.h - the layer's one printer, which prints text into files.
//
// The default printer is named by the registry value "Device" of HKEY_CURRENT_USER\Software\Microsoft\Windows
// NT\CurrentVersion\Windows, as "<name>,<driver>,<port>". Without the value the layer's own printer is the
// default ("Orvanta Text Printer", driver "Orvanta Text", port "PRINTED:"); an empty value means that no
// printer is installed.
//
// A job is a UTF-8 text file "<number>.txt" (six digits, counting up from 000001 in the order jobs end) in
// the folder "printed" of the platform's data folder ($ORVANTA_HOME/printed). It appears whole when the job
// ends, never half written:
//   Title: <title>
//   Printer: <printer name>
//   Copies: <copies>
//   <an empty line>
//   the job's text, each line ended by LF (CR LF and a lone CR end a line as LF does)
#pragma once

#include <string>
#include <string_view>

#include "win/types.h"

#ifndef ERROR_INVALID_PRINTER_NAME
#define ERROR_INVALID_PRINTER_NAME 1801L
#endif

namespace platform {

struct PrinterInfo {
  std::u16string name;
  std::u16string driver;
  std::u16string port;
};

// The default printer; false (ERROR_INVALID_PRINTER_NAME) when none is installed.
PLATFORM_API bool DefaultPrinter(PrinterInfo& printer);
// The host folder jobs are printed into; it is made by the first job.
PLATFORM_API std::string PrintedFolder();

struct PrintJob;
// Starts a job on the default printer. Null without a printer (ERROR_INVALID_PRINTER_NAME) or for fewer than
// one copy (ERROR_INVALID_PARAMETER).
PLATFORM_API PrintJob* StartPrintJob(std::u16string_view title, int copies);
// Adds text to a job; false (ERROR_INVALID_HANDLE) for a null job.
PLATFORM_API bool WritePrintJob(PrintJob* job, std::u16string_view text);
// Ends a job: its file appears. The job is gone whatever the outcome; false when the file could not be
// written (the Windows error of the failure in last error). A null job is ERROR_INVALID_HANDLE.
PLATFORM_API bool EndPrintJob(PrintJob* job);

}  // namespace platform
