// compile_messages.h - the compile messages a session keeps until the compiler takes them.
#pragma once

#include <qxvm190.h>

#include <string_view>

#include "source/vm_session.h"

namespace qxvm {

// One message, a pool block of the session with its texts after it.
struct VmPendingMessage {
  VmPendingMessage* next;
  LONG line;
  LPWSTR library;
  LPWSTR entry;
  LPWSTR text;
};

// Adds a message after the others; false without memory (the message is lost, nothing else changes).
bool AddPendingMessage(VmSessionRecord* session, std::u16string_view library, std::u16string_view entry, LONG line,
                       std::u16string_view text);
// Moves every pending message into one block of the session's pool, oldest first; null when none are pending
// or without memory (the messages then stay pending).
VmCompileMessage* TakePendingMessages(VmSessionRecord* session, LONG* count);

}  // namespace qxvm
