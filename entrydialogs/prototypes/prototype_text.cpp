// prototype_text.cpp - a function's prototype as the browsers and dialogs show it.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "entrydialogs/prototypes/prototypes.h"

namespace {

constexpr size_t kPrototypeReturnsCapacity = 260;

// Copies at most `most` characters of a terminated text, four a round with a test of each: names and types are
// short, and testing the room for every character cost as much as the copy. The number copied.
size_t CopyText(LPWSTR out, LPCWSTR text, size_t most) {
  size_t n = 0;
  for (; n + 4 <= most; n += 4) {
    if (!(out[n] = text[n])) return n;
    if (!(out[n + 1] = text[n + 1])) return n + 1;
    if (!(out[n + 2] = text[n + 2])) return n + 2;
    if (!(out[n + 3] = text[n + 3])) return n + 3;
  }
  for (; n < most && text[n]; ++n) out[n] = text[n];
  return n;
}

// Writes into the caller's buffer as far as it has room, dropping what does not fit: the browsers format every
// function of every class they show, and a string grown and then copied cost more than the text itself.
class PrototypeWriter {
 public:
  PrototypeWriter(LPWSTR buffer, size_t room) : m_buffer(buffer), m_room(room) {}

  void Put(char16_t c) {
    if (m_length < m_room) m_buffer[m_length++] = c;
  }
  // A literal: its length is known where it is written.
  template <size_t N>
  void Put(const char16_t (&text)[N]) {
    // Whole when it fits, as it nearly always does: a copy of known size is a few moves.
    if (N - 1 <= m_room - m_length) {
      std::memcpy(m_buffer + m_length, text, (N - 1) * sizeof(char16_t));
      m_length += N - 1;
      return;
    }
    size_t count = m_room - m_length;
    for (size_t i = 0; i < count; ++i) m_buffer[m_length + i] = text[i];
    m_length += count;
  }
  // A terminated text, at most `limit` characters of it.
  void PutText(LPCWSTR text, size_t limit = static_cast<size_t>(-1)) {
    if (text) m_length += CopyText(m_buffer + m_length, text, std::min(limit, m_room - m_length));
  }
  size_t Finish() {
    m_buffer[m_length] = 0;
    return m_length;
  }

 private:
  LPWSTR m_buffer;
  size_t m_room;
  size_t m_length = 0;
};

void PutArgument(void* vm, VmArgumentRecord& argument, PrototypeWriter& out) {
  if (argument.passing == 2) {
    out.Put(u"...");
    return;
  }
  if (argument.passing == 1) out.Put(u"ref ");
  if (argument.passing == 3) out.Put(u"readonly ");
  out.PutText(argument.type);
  out.Put(u' ');
  out.PutText(argument.name);
  if (argument.isArray == 1) {
    out.PutText(argument.arrayText);
    VmFree(vm, argument.arrayText);
    argument.arrayText = nullptr;
  }
}

}  // namespace

size_t PL_UtilFormatFunctionText(void* vm, LPWSTR buffer, LPCWSTR functionName, LONG argCount,
                                 VmArgumentRecord* arguments, LPCWSTR resultType) {
  if (!buffer) return 0;
  PrototypeWriter out(buffer, kPrototypeCapacity - 1);
  out.PutText(functionName);
  out.Put(u" (");
  if (argCount > 0 && arguments) {
    out.Put(u' ');
    for (LONG i = 0; i < argCount; ++i) {
      if (i > 0) out.Put(u", ");
      PutArgument(vm, arguments[i], out);
    }
  }
  out.Put(u" )");
  // A first character of code 1 marks a result that is not shown.
  if (resultType && resultType[0] != 1) {
    constexpr char16_t kReturns[] = u"  returns ";
    out.Put(kReturns);
    out.PutText(resultType, kPrototypeReturnsCapacity - std::size(kReturns));
  }
  return out.Finish();
}

extern "C" __attribute__((visibility("default"))) void PL_UtilFormatFunctionEx(void* vm, LPWSTR buffer,
                                                                               LPCWSTR functionName, LONG argCount,
                                                                               VmArgumentRecord* arguments,
                                                                               LPCWSTR resultType) {
  PL_UtilFormatFunctionText(vm, buffer, functionName, argCount, arguments, resultType);
}

extern "C" __attribute__((visibility("default"))) void PL_UtilFormatFunction(IdeContext* context, LPWSTR buffer,
                                                                             LPCWSTR functionName, LONG argCount,
                                                                             VmArgumentRecord* arguments,
                                                                             LPCWSTR resultType) {
  PL_UtilFormatFunctionEx(context ? context->vm : nullptr, buffer, functionName, argCount, arguments, resultType);
}

extern "C" __attribute__((visibility("default"))) void PL_UtilGetThrowsInfo(IdeContext* context, DWORD classHandle,
                                                                            WORD member, LONG* count, LPWSTR text) {
  if (count) *count = 0;
  if (text) text[0] = 0;
  void* vm = context ? context->vm : nullptr;
  WORD* ids = nullptr;
  LONG found = 0;
  WORD group = 0;
  VmGetThrows(vm, classHandle, member, &ids, &found, &group);
  if (count) *count = found;
  if (text && ids && found > 0) {
    std::u16string names;
    for (LONG i = 0; ids && i < found; ++i) {
      // An exception's class: its number above, the group below.
      DWORD exception = (static_cast<DWORD>(ids[i]) << 16) | group;
      names += text::View(VmGetClassInfo(vm, exception));
      if (i + 1 < found) names += u',';
    }
    size_t length = names.copy(text, kThrowsTextCapacity - 1);
    text[length] = 0;
  }
  VmFree(vm, ids);
}
