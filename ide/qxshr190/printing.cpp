// printing.cpp - print jobs of the IDE's dialogs on the platform's printer.
#include "qxshr190/printing.h"

#include <win/printing.h>

#include <memory>
#include <new>

// Prints text line by line through a handle that wraps one platform print job. ShrPrintOpen makes
// the handle, ShrPrintLine writes to its job, and ShrPrintClose ends the job and frees the handle,
// so a successful open needs exactly one close. ShrGetPrinterInfo needs no job and reports on the
// default printer.
struct ShrPrintJob {
  platform::PrintJob* job;
};

namespace {

void CopyPrinterText(LPWSTR out, const std::u16string& value) {
  if (out) lstrcpynW(out, value.c_str(), MAX_PATH);
}

std::u16string WindowCaption(HWND window) {
  int length = GetWindowTextLengthW(window);
  if (length <= 0) return {};
  // The extra unit takes the terminator that GetWindowTextW writes: a caption of 5 gets 6 units
  // and is then cut back to 5.
  std::u16string caption(static_cast<size_t>(length) + 1, u'\0');
  caption.resize(static_cast<size_t>(GetWindowTextW(window, caption.data(), length + 1)));
  return caption;
}

}  // namespace

SHRAPI HSHRPRINT ShrPrintOpen(HWND owner, LONG copies, void* session) {
  if (copies < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (owner && !IsWindow(owner)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  // Allocated before the job starts, so running out of memory cannot leave a started job without a
  // handle.
  std::unique_ptr<ShrPrintJob> opened(new (std::nothrow) ShrPrintJob{nullptr});
  if (!opened) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  opened->job = platform::StartPrintJob(owner ? WindowCaption(owner) : std::u16string(),
                                        copies == 0 ? 1 : static_cast<int>(copies));
  return opened->job ? opened.release() : nullptr;
}

SHRAPI int ShrPrintLine(HSHRPRINT job, LPCWSTR text) {
  if (!job || !text) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return platform::WritePrintJob(job->job, text) ? 1 : 0;
}

SHRAPI int ShrPrintClose(HSHRPRINT job) {
  if (!job) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  bool printed = platform::EndPrintJob(job->job);
  // The handle goes even when ending the job failed, so it must not be used again.
  delete job;
  return printed ? 1 : 0;
}

SHRAPI int ShrGetPrinterInfo(LONG* count, LPWSTR name, LPWSTR port, LPWSTR printerName) {
  platform::PrinterInfo printer;
  bool present = platform::DefaultPrinter(printer);
  if (count) *count = present ? 1 : 0;
  CopyPrinterText(name, printer.name);
  CopyPrinterText(port, printer.port);
  CopyPrinterText(printerName, printer.name);
  return present ? 1 : 0;
}
