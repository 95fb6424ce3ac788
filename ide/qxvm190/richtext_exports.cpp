// richtext_exports.cpp - the settings the machine gives the rich-text control of the browser's print view.
#include <cstring>

#include "qxvm190.h"

namespace {

// A printed tab advances to the next multiple of this many columns, as terminals and line printers do.
constexpr LONG kPrintedTabColumns = 8;

}  // namespace

QXVMAPI LONG VmGetRichTextSettings(void* session, void* settings) {
  if (!settings) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  VmRichTextSettings filled;
  std::memset(&filled, 0, sizeof(filled));
  filled.size = VM_RICHTEXT_SETTINGS_SIZE;
  filled.tabColumns = kPrintedTabColumns;
  std::memcpy(settings, &filled, sizeof(filled));
  return 1;
}
