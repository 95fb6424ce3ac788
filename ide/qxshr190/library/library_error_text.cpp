// library_error_text.cpp - why a library could not be opened or read, in words a user acts on.
#include <cstring>
#include <string>

#include "qxshr190/library.h"

// Turns a Windows error code into a sentence for the user, with wording of its own for the common
// library failures and the system's message for the rest. The result is the length without the
// terminator; 0 means failure, with the reason in the last error. "The library does not exist."
// returns 27 and needs a buffer of 28.
SHRAPI DWORD ShrLibraryErrorText(DWORD error, LPWSTR buffer, DWORD size) {
  if (!buffer || size == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string reason;
  switch (error) {
    case ERROR_BAD_FORMAT:
      reason = u"The file is damaged or is not a library.";
      break;
    case ERROR_BUSY:
      reason = u"Another process keeps the library locked.";
      break;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
      reason = u"The library does not exist.";
      break;
    case ERROR_ACCESS_DENIED:
      reason = u"Access to the library is denied.";
      break;
    case ERROR_FILE_INVALID:
      reason = u"Another process has put a new file in the library's place meanwhile.";
      break;
    default: {
      // Inserts are ignored because no arguments are passed for them. The system ends its messages
      // with a line break, which is trimmed off.
      WCHAR system[512];
      DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                                    system, 512, nullptr);
      while (length > 0 && (system[length - 1] == u'\r' || system[length - 1] == u'\n')) --length;
      reason = length ? std::u16string(system, length)
                      : text::Format(u"The library could not be read (error %u).", static_cast<unsigned>(error));
    }
  }
  // A reason never comes back cut: the caller learns the size it needs.
  if (reason.size() + 1 > size) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(buffer, reason.c_str(), (reason.size() + 1) * sizeof(WCHAR));
  return static_cast<DWORD>(reason.size());
}
