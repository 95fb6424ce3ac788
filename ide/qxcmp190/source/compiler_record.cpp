// compiler_record.cpp - the compiler record's message list: kept to its count, fed from the VM session.
#include "source/compiler_record.h"

#include <qxsys190.h>

#include <cstring>

namespace qxcmp {

void* SessionOf(const CmpCompiler* compiler) {
  if (compiler->session) return compiler->session;
  // The IDE's own record is made before the IDE has a session; it follows the one the context gets.
  IdeContext* context = SysGetContext();
  return context && context->compiler == compiler ? context->vm : nullptr;
}

bool AppendMessage(CmpCompiler* compiler, std::u16string_view text, LONG number, LONG line) {
  SIZE_T bytes = sizeof(CmpMessage) + (text.size() + 1) * sizeof(char16_t);
  auto* message = static_cast<CmpMessage*>(ShrHeapAlloc(compiler->pool, bytes, 0));
  if (!message) return false;
  message->text = reinterpret_cast<LPWSTR>(message + 1);
  if (!text.empty()) std::memcpy(message->text, text.data(), text.size() * sizeof(char16_t));
  message->number = number;
  message->line = line;
  if (compiler->last)
    compiler->last->next = message;
  else
    compiler->errors = message;
  compiler->last = message;
  ++compiler->messageCount;
  return true;
}

bool TakeSessionMessages(CmpCompiler* compiler, void* session) {
  TrimToCount(compiler);
  LONG count = 0;
  VmCompileMessage* messages = VmTakeCompileMessages(session, &count);
  bool kept = true;
  for (LONG i = 0; i < count; ++i) {
    const VmCompileMessage& message = messages[i];
    // A message about a whole library (one that does not open or list) names no entry and no line.
    std::u16string line = message.entry[0] ? text::Format(u"%s(%s) line %d: %s", message.library, message.entry,
                                                          static_cast<int>(message.line), message.text)
                                           : text::Format(u"%s: %s", message.library, message.text);
    kept = AppendMessage(compiler, line, 0, message.line) && kept;
  }
  VmFree(session, messages);
  return kept;
}

void TrimToCount(CmpCompiler* compiler) {
  // The count is the callers' word: one set lower ends the list there.
  LONG kept = 0;
  CmpMessage** link = &compiler->errors;
  compiler->last = nullptr;
  while (*link && kept < compiler->messageCount) {
    compiler->last = *link;
    link = &(*link)->next;
    ++kept;
  }
  for (CmpMessage* dropped = *link; dropped;) {
    CmpMessage* next = dropped->next;
    ShrHeapFree(compiler->pool, dropped);
    dropped = next;
  }
  *link = nullptr;
  compiler->messageCount = kept;
}

void SettleMessages(CmpCompiler* compiler) {
  if (void* session = SessionOf(compiler))
    TakeSessionMessages(compiler, session);
  else
    TrimToCount(compiler);
}

}  // namespace qxcmp
