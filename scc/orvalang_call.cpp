// orvalang_call.cpp - result records and by-reference texts of the functions callable from Orvalang.
#include "scc/orvalang_call.h"

namespace qxlib {
namespace {

// Hands values back to the Orvalang caller: numbers as a result record on the frame, single texts
// as pool copies put into by-reference arguments, and lists of texts through VmTextArray, filled
// by Append and then passed on once by StoreInto.
void SetResult(VmCallFrame* frame, LONG value, bool isNull, WORD type) {
  // The value is cut to 16 bits and sign-extended: -1 stays -1, but 70000 becomes 4464.
  VmResultRecord result{static_cast<LONG>(static_cast<SHORT>(value)),
                        static_cast<WORD>(VM_RESULT_FLAGS | (isNull ? VM_VALUE_NULL : 0)), type};
  VmSetReturn(frame, &result);
}

}  // namespace

void SetIntegerResult(VmCallFrame* frame, LONG value, bool isNull) { SetResult(frame, value, isNull, VM_TYPE_INTEGER); }

void SetBooleanResult(VmCallFrame* frame, LONG value, bool isNull) { SetResult(frame, value, isNull, VM_TYPE_BOOLEAN); }

ShrPool* ContextPool(VmCallFrame* frame) {
  IdeContext* context = SysGetContext();
  if (context && context->pool) return context->pool;
  return frame ? frame->pool : nullptr;
}

void StoreRefText(VmCallFrame* frame, const VmValueRecord* argument, LPCWSTR text, DWORD stringMode) {
  if (!argument || !argument->handle) return;
  VmSetRefString(frame, argument->handle, ShrHeapStrDup(ContextPool(frame), text ? text : u"", stringMode), 0);
}

bool VmTextArray::Append(LPCWSTR text) {
  if (!m_array) return false;
  LPWSTR copy = ShrHeapStrDup(m_frame->pool, text, m_frame->stringMode);
  VmArraySlot* slot = copy ? VmArraySet(m_frame, m_array, m_count) : nullptr;
  // Until a slot takes the copy it still belongs to this method, which frees it; m_count stays
  // put, so the next Append reuses the same index.
  if (!slot) {
    ShrHeapFree(m_frame->pool, copy);
    return false;
  }
  slot->value = copy;
  slot->typeWord = VM_ELEMENT_STRING;
  ++m_count;
  return true;
}

void VmTextArray::StoreInto(const VmValueRecord* argument) {
  if (m_array && argument && argument->handle) VmSetRefValue(m_frame, argument->handle, m_array, 0, 0);
}

}  // namespace qxlib
