// compiler_record.h - the compiler record's message list: kept to its count, fed from the VM session.
#pragma once

#include <qxcmp190.h>

#include <string_view>

namespace qxcmp {

constexpr DWORD kCompilerTag = 0x504D4351;  // "QCMP"

// The record of a handle, or null when it is none.
inline CmpCompiler* CompilerFromHandle(CmpCompiler* handle) {
  return handle && handle->tag == kCompilerTag ? handle : nullptr;
}

// The session whose pending messages the record takes; null when it has none yet.
void* SessionOf(const CmpCompiler* compiler);

// Drops the messages after the count, when a caller set it lower than the list is long.
void TrimToCount(CmpCompiler* compiler);
// Trims the list to its count, then takes the pending messages of the record's session.
void SettleMessages(CmpCompiler* compiler);
// Trims the list to its count, then takes the pending messages of a session; false without memory.
bool TakeSessionMessages(CmpCompiler* compiler, void* session);
// Adds one message after the others and counts it, on a list trimmed to its count; false without memory.
bool AppendMessage(CmpCompiler* compiler, std::u16string_view text, LONG number, LONG line);

}  // namespace qxcmp
