// orvalang_call.h - what the source-control functions callable from Orvalang share: their result records,
// the texts and arrays of texts they hand back through by-reference arguments, and the pools those go to.
#pragma once

#include <qxshr190.h>
#include <qxsys190/context.h>
#include <qxvm190/callframe.h>
#include <windows.h>

#include "scc/sms_binding.h"

namespace qxlib {

// The result records: the value in the low 16 bits, the flag word 0x0500 with bit 0 for null.
void SetIntegerResult(VmCallFrame* frame, LONG value, bool isNull);
void SetBooleanResult(VmCallFrame* frame, LONG value, bool isNull);

// The pool by-reference texts go to: the IDE context's; the frame's when the IDE has no context.
ShrPool* ContextPool(VmCallFrame* frame);

// Stores a copy of the text (in ContextPool, with the string mode given) into a by-reference argument.
void StoreRefText(VmCallFrame* frame, const VmValueRecord* argument, LPCWSTR text, DWORD stringMode);

// A new array of texts for a by-reference argument; its elements are copies in the frame's pool.
class VmTextArray {
 public:
  explicit VmTextArray(VmCallFrame* frame) : m_frame(frame), m_array(VmArrayGet(frame, VM_ARRAY_STRINGS, 0)) {}
  // False when the element could not be stored.
  bool Append(LPCWSTR text);
  // Hands the array to the argument; the machine owns it from then on.
  void StoreInto(const VmValueRecord* argument);

 private:
  VmCallFrame* m_frame;
  VmArray* m_array;
  LONG m_count = 0;
};

}  // namespace qxlib

// The signature every function callable from Orvalang has: the frame and an unused word; it answers 1.
#define QX_ORVALANG_EXPORT(name) QX_SCC_EXPORT LONG name(VmCallFrame* frame, LONG)
