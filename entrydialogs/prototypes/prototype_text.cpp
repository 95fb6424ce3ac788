// prototype_text.cpp - a function's prototype as the browsers and dialogs show it.
#include <algorithm>
#include <string>

#include "entrydialogs/prototypes/prototypes.h"

namespace {

constexpr size_t kPrototypeReturnsCapacity = 260;

// Writes into the caller's buffer as far as it has room, dropping what does not fit: the browsers format every
// function of every class they show, and a string grown and then copied cost more than the text itself.
class PrototypeWriter {
 public:
  PrototypeWriter(LPWSTR buffer, size_t room) : m_buffer(buffer), m_room(room) {}

  void Put(char16_t c) {
    if (m_length < m_room) m_buffer[m_length++] = c;
  }
  void Put(std::u16string_view text) {
    size_t count = std::min(text.size(), m_room - m_length);
    std::copy_n(text.data(), count, m_buffer + m_length);
    m_length += count;
  }
  // A terminated text, at most `limit` characters of it, copied as it is read.
  void PutText(LPCWSTR text, size_t limit = static_cast<size_t>(-1)) {
    if (!text) return;
    size_t end = m_length + std::min(limit, m_room - m_length);
    while (m_length < end && *text) m_buffer[m_length++] = *text++;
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
    constexpr std::u16string_view kReturns = u"  returns ";
    out.Put(kReturns);
    out.PutText(resultType, kPrototypeReturnsCapacity - 1 - kReturns.size());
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
