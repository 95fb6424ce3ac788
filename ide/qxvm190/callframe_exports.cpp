// callframe_exports.cpp - the argument reads and result stores of Orvalang calls into other modules.
#include "qxvm190/callframe.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr char16_t kNoArgumentText[] = u"";
// What a misread of a by-reference argument answers: no handle, null.
constexpr VmValueRecord kNoReference = {nullptr, VM_VALUE_NULL, 0};
// Bounds an array's growth: an index beyond it is a caller's error, not a request for gigabytes.
constexpr LONG kMaxArrayElements = 1 << 20;

// The argument the next read takes, moving on; null past the end. A read moves on whatever it finds, so
// that the function's later reads stay in step with its arguments.
VmCallArgument* NextCallArgument(VmCallFrame* frame) {
  if (!frame->arguments || frame->next < 0 || frame->next >= frame->count) return nullptr;
  return &frame->arguments[frame->next++];
}

// The next argument when it is a by-value one of the type the read asks for; else the read is a misread.
VmCallArgument* TakeCallArgument(VmCallFrame* frame, WORD type, LONG* isNull) {
  if (isNull) *isNull = 1;
  if (!frame) return nullptr;
  VmCallArgument* argument = NextCallArgument(frame);
  if (!argument || argument->type != type || argument->byReference) {
    ++frame->misreads;
    return nullptr;
  }
  if (isNull) *isNull = (argument->flags & VM_VALUE_NULL) ? 1 : 0;
  return argument;
}

// The by-reference argument a handle names, when it is one of the frame's and takes that type.
VmCallArgument* CallVariable(VmCallFrame* frame, void* handle, WORD type, bool array) {
  if (!frame || !handle || !frame->arguments || frame->count <= 0) return nullptr;
  // Compared as addresses before anything is read through the handle: a stale or foreign handle is refused.
  auto first = reinterpret_cast<uintptr_t>(frame->arguments);
  auto at = reinterpret_cast<uintptr_t>(handle);
  if (at < first || at >= first + sizeof(VmCallArgument) * static_cast<size_t>(frame->count)) return nullptr;
  if ((at - first) % sizeof(VmCallArgument) != 0) return nullptr;
  auto* variable = static_cast<VmCallArgument*>(handle);
  if (!variable->byReference || variable->type != type || ((variable->flags & VM_VALUE_ARRAY) != 0) != array)
    return nullptr;
  return variable;
}

void SetVariableNull(VmCallArgument* variable, bool isNull) {
  variable->flags = static_cast<WORD>(isNull ? (variable->flags | VM_VALUE_NULL) : (variable->flags & ~VM_VALUE_NULL));
}

}  // namespace

QXVMAPI LPCWSTR VmGetArgText(VmCallFrame* frame, LONG* isNull) {
  VmCallArgument* argument = TakeCallArgument(frame, VM_TYPE_STRING, isNull);
  return argument && argument->text && !(argument->flags & VM_VALUE_NULL) ? argument->text : kNoArgumentText;
}

QXVMAPI LONG VmGetArg(VmCallFrame* frame, LONG* isNull) {
  VmCallArgument* argument = TakeCallArgument(frame, VM_TYPE_BOOLEAN, isNull);
  return argument && !(argument->flags & VM_VALUE_NULL) ? argument->number : 0;
}

QXVMAPI LONG VmGetArgOut(VmCallFrame* frame, LONG* isNull) {
  VmCallArgument* argument = TakeCallArgument(frame, VM_TYPE_LONG, isNull);
  return argument && !(argument->flags & VM_VALUE_NULL) ? argument->number : 0;
}

QXVMAPI const VmValueRecord* VmGetArgValue(VmCallFrame* frame, LONG* isNull) {
  if (isNull) *isNull = 1;
  if (!frame) return &kNoReference;
  // Any type: the variable's own goes into the record, and each store checks it.
  VmCallArgument* argument = NextCallArgument(frame);
  if (!argument || !argument->byReference) {
    ++frame->misreads;
    return &kNoReference;
  }
  argument->read = {argument, static_cast<WORD>(argument->flags & (VM_VALUE_NULL | VM_VALUE_ARRAY)), argument->type};
  if (isNull) *isNull = (argument->flags & VM_VALUE_NULL) ? 1 : 0;
  return &argument->read;
}

QXVMAPI LONG VmSetReturn(VmCallFrame* frame, const VmResultRecord* result) {
  if (!frame || !result) return 0;
  frame->result = *result;
  frame->returned = 1;
  return 1;
}

QXVMAPI LONG VmSetRefString(VmCallFrame* frame, void* handle, LPCWSTR text, LONG) {
  VmCallArgument* variable = CallVariable(frame, handle, VM_TYPE_STRING, false);
  if (!variable) return 0;
  variable->text = text;
  SetVariableNull(variable, text == nullptr);
  return 1;
}

QXVMAPI LONG VmStoreBoolean(VmCallFrame* frame, void* handle, LONG value, LONG) {
  VmCallArgument* variable = CallVariable(frame, handle, VM_TYPE_BOOLEAN, false);
  if (!variable) return 0;
  variable->number = value ? 1 : 0;
  SetVariableNull(variable, false);
  return 1;
}

QXVMAPI LONG VmStoreLong(VmCallFrame* frame, void* handle, LONG value, LONG) {
  VmCallArgument* variable = CallVariable(frame, handle, VM_TYPE_LONG, false);
  if (!variable) return 0;
  variable->number = value;
  SetVariableNull(variable, false);
  return 1;
}

QXVMAPI LONG VmSetRefValue(VmCallFrame* frame, void* handle, VmArray* array, LONG, LONG) {
  if (!array || array->frame != frame || array->kind != VM_ARRAY_STRINGS) return 0;
  VmCallArgument* variable = CallVariable(frame, handle, VM_TYPE_STRING, true);
  if (!variable) return 0;
  variable->array = array;
  SetVariableNull(variable, false);
  return 1;
}

QXVMAPI VmArray* VmArrayGet(VmCallFrame* frame, DWORD kind, LONG) {
  if (!frame || kind != VM_ARRAY_STRINGS) return nullptr;
  auto* array = static_cast<VmArray*>(ShrHeapAlloc(frame->pool, sizeof(VmArray), 0));
  if (!array) return nullptr;
  array->kind = kind;
  array->frame = frame;
  return array;
}

QXVMAPI VmArraySlot* VmArraySet(VmCallFrame* frame, VmArray* array, LONG index) {
  if (!frame || !array || array->frame != frame || index < 0 || index >= kMaxArrayElements) return nullptr;
  if (index >= array->capacity) {
    LONG capacity = array->capacity ? array->capacity : 8;
    while (capacity <= index) capacity *= 2;
    auto* slots = static_cast<VmArraySlot*>(
        ShrHeapRealloc(frame->pool, array->slots, sizeof(VmArraySlot) * static_cast<size_t>(capacity)));
    if (!slots) return nullptr;
    std::memset(slots + array->capacity, 0, sizeof(VmArraySlot) * static_cast<size_t>(capacity - array->capacity));
    array->slots = slots;
    array->capacity = capacity;
  }
  if (index >= array->count) array->count = index + 1;
  return &array->slots[index];
}
