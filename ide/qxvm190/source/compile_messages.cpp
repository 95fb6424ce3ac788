// compile_messages.cpp - the compile messages a session keeps until the compiler takes them.
#include "source/compile_messages.h"

#include <cstring>

namespace qxvm {

namespace {

// Copies a text behind the cursor, NUL-terminated, and answers where it starts.
LPWSTR PlaceText(char16_t*& cursor, std::u16string_view text) {
  LPWSTR placed = cursor;
  // An empty view may carry a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (!text.empty()) std::memcpy(cursor, text.data(), text.size() * sizeof(char16_t));
  cursor[text.size()] = u'\0';
  cursor += text.size() + 1;
  return placed;
}

// Counts the terminator too, so it matches what PlaceText advances: "ab" takes 3 units, 6 bytes.
SIZE_T TextBytes(std::u16string_view text) { return (text.size() + 1) * sizeof(char16_t); }

}  // namespace

bool AddPendingMessage(VmSessionRecord* session, std::u16string_view library, std::u16string_view entry, LONG line,
                       std::u16string_view text) {
  // The record and its three texts share one allocation, so a single free releases them all.
  SIZE_T bytes = sizeof(VmPendingMessage) + TextBytes(library) + TextBytes(entry) + TextBytes(text);
  auto* message = static_cast<VmPendingMessage*>(ShrHeapAlloc(session->pool, bytes, 0));
  if (!message) return false;
  auto* cursor = reinterpret_cast<char16_t*>(message + 1);
  message->line = line;
  message->library = PlaceText(cursor, library);
  message->entry = PlaceText(cursor, entry);
  message->text = PlaceText(cursor, text);
  if (session->pendingLast)
    session->pendingLast->next = message;
  else
    session->pendingFirst = message;
  session->pendingLast = message;
  ++session->pendingCount;
  return true;
}

// Works in two passes over the list: the first adds up the sizes, the second copies and frees.
VmCompileMessage* TakePendingMessages(VmSessionRecord* session, LONG* count) {
  *count = 0;
  if (!session->pendingFirst) return nullptr;
  // The count must equal the list's length, as it sizes the record array and fixes where the texts
  // start.
  SIZE_T bytes = sizeof(VmCompileMessage) * static_cast<SIZE_T>(session->pendingCount);
  for (auto* message = session->pendingFirst; message; message = message->next)
    bytes += TextBytes(message->library) + TextBytes(message->entry) + TextBytes(message->text);
  auto* block = static_cast<VmCompileMessage*>(ShrHeapAlloc(session->pool, bytes, 0));
  if (!block) return nullptr;
  // With two messages pending, the texts start at block + 2, right behind the last record.
  auto* cursor = reinterpret_cast<char16_t*>(block + session->pendingCount);
  LONG taken = 0;
  for (auto* message = session->pendingFirst; message;) {
    VmCompileMessage& out = block[taken++];
    out.library = PlaceText(cursor, message->library);
    out.entry = PlaceText(cursor, message->entry);
    out.line = message->line;
    out.text = PlaceText(cursor, message->text);
    // Read before the free, since the link lies in the block being released.
    VmPendingMessage* next = message->next;
    ShrHeapFree(session->pool, message);
    message = next;
  }
  // AddPendingMessage tests pendingLast; left set, it would link the next message to freed memory.
  session->pendingFirst = session->pendingLast = nullptr;
  session->pendingCount = 0;
  *count = taken;
  return block;
}

}  // namespace qxvm
