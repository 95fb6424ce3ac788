// prototype_text.cpp - a function's prototype as the browsers and dialogs show it.
#include <string>

#include "entrydialogs/prototypes/prototypes.h"

namespace {

constexpr size_t kPrototypeReturnsCapacity = 260;

void AppendArgumentText(void* vm, VmArgumentRecord& argument, std::u16string& out) {
  if (argument.passing == 2) {
    out += u"...";
    return;
  }
  if (argument.passing == 1) out += u"ref ";
  if (argument.passing == 3) out += u"readonly ";
  out += text::View(argument.type);
  out += u' ';
  out += text::View(argument.name);
  if (argument.isArray == 1) {
    out += text::View(argument.arrayText);
    VmFree(vm, argument.arrayText);
    argument.arrayText = nullptr;
  }
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void PL_UtilFormatFunctionEx(void* vm, LPWSTR buffer,
                                                                               LPCWSTR functionName, LONG argCount,
                                                                               VmArgumentRecord* arguments,
                                                                               LPCWSTR resultType) {
  if (!buffer) return;
  buffer[0] = 0;
  try {
    // One string, grown in place: a browser formats every function of every class it shows.
    std::u16string prototype;
    prototype.reserve(256);
    prototype += text::View(functionName);
    prototype += u" (";
    if (argCount > 0 && arguments) {
      prototype += u' ';
      for (LONG i = 0; i < argCount; ++i) {
        if (i > 0) prototype += u", ";
        AppendArgumentText(vm, arguments[i], prototype);
      }
    }
    prototype += u" )";
    // A first character of code 1 marks a result that is not shown.
    if (resultType && resultType[0] != 1) {
      constexpr std::u16string_view kReturns = u"  returns ";
      prototype += kReturns;
      prototype += text::View(resultType).substr(0, kPrototypeReturnsCapacity - 1 - kReturns.size());
    }
    size_t length = prototype.copy(buffer, kPrototypeCapacity - 1);
    buffer[length] = 0;
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  }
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
  if (text) {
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
