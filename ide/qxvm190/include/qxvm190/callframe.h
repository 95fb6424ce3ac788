// callframe.h - an Orvalang call to a function of another module: the call frame the machine hands it, the
// reads that take its arguments and the stores that give back its results.
//
// A function callable from Orvalang takes the frame and a word it does not use. It reads its arguments in
// order, one read per argument, each read taking the next one: VmGetArgText a text, VmGetArg a boolean,
// VmGetArgOut a long, VmGetArgValue a by-reference argument (the caller's variable). Every read also gives the
// argument's null flag. A read past the last argument, or of another kind than the argument's, takes nothing
// from the caller: it counts in the frame's misreads and answers a null value (an empty text, 0, a record
// without a handle), so that a function never reads outside the frame.
//
// The frame is a record of our own: whoever calls a function (the host, a test) fills it with the pool, the
// string mode and the arguments, and reads the result record and the by-reference arguments afterwards.
#pragma once

#include <qxvm190.h>

// Type words of values.
#define VM_TYPE_INTEGER 1
#define VM_TYPE_LONG 3
#define VM_TYPE_STRING 6
#define VM_TYPE_BOOLEAN 7
// Flag-word bits of values.
#define VM_VALUE_NULL 0x0001
#define VM_VALUE_ARRAY 0x2000  // a by-reference argument that takes an array (VmSetRefValue)
// The flag word of a function's result as the functions write it; VM_VALUE_NULL is added for a null result.
#define VM_RESULT_FLAGS 0x0500
// The kind VmArrayGet takes for an array of texts: the element type in the high word, no bound in the low.
#define VM_ARRAY_STRINGS 0x6FFFF
// The type word of a text element of an array: flag word 0x0D00 in the low half, VM_TYPE_STRING in the high.
#define VM_ELEMENT_STRING 0x60D00

struct VmArray;

// What VmGetArgValue gives for a by-reference argument: the handle to store into, then the flag word.
struct VmValueRecord {
  void* handle;  // null for a misread
  WORD flags;    // VM_VALUE_NULL when the variable holds no value
  WORD type;     // VM_TYPE_*
};

// One argument of a call. A by-reference argument is the caller's variable: the stores write into it.
struct VmCallArgument {
  WORD type = 0;             // VM_TYPE_STRING, VM_TYPE_BOOLEAN or VM_TYPE_LONG
  WORD flags = 0;            // VM_VALUE_NULL; VM_VALUE_ARRAY for a variable that takes an array of type
  LONG byReference = 0;      // 1: read with VmGetArgValue, and stored into
  LPCWSTR text = nullptr;    // a text, or null
  LONG number = 0;           // a boolean (non-zero is true) or a long
  VmArray* array = nullptr;  // what VmSetRefValue stored
  VmValueRecord read = {};   // filled by VmGetArgValue; the frame keeps it while it lives
};

// A function's result: a 32-bit value (integers and booleans use its low 16 bits), the flag word
// (VM_RESULT_FLAGS, with VM_VALUE_NULL for null) and the type word (VM_TYPE_INTEGER or VM_TYPE_BOOLEAN).
struct VmResultRecord {
  LONG value;
  WORD flags;
  WORD type;
};
static_assert(sizeof(VmResultRecord) == 8, "value, flag word, type word");

// Whoever calls fills the first four fields; the others start at 0.
struct VmCallFrame {
  ShrPool* pool = nullptr;              // texts and arrays handed to the machine during the call belong to it
  DWORD stringMode = 0;                 // the mode a function hands to ShrHeapStrDup with the frame's pool
  VmCallArgument* arguments = nullptr;  // count arguments, in Orvalang order
  LONG count = 0;
  LONG next = 0;                        // the argument the next read takes
  LONG misreads = 0;                    // reads past the end or of another kind
  VmResultRecord result = {};           // what VmSetReturn set
  LONG returned = 0;                    // 1 once VmSetReturn set the result
};

// One element of an array: the value (a text in the frame's pool) and its type word (VM_ELEMENT_STRING).
struct VmArraySlot {
  void* value;
  DWORD typeWord;
};

// An array the machine made for a frame: its elements up to the highest index set, in the frame's pool.
struct VmArray {
  DWORD kind;  // VM_ARRAY_STRINGS
  VmCallFrame* frame;
  LONG count;  // one past the highest index given out; elements never filled stay zero
  LONG capacity;
  VmArraySlot* slots;
};

// Reads. Each takes the next argument; *isNull (when given) is 1 for a null argument or a misread, else 0.
// The text: never null (empty for a null argument or a misread); it lives as long as the caller's argument.
QXVMAPI LPCWSTR VmGetArgText(VmCallFrame* frame, LONG* isNull);
// A boolean: 0 or the argument's non-zero value.
QXVMAPI LONG VmGetArg(VmCallFrame* frame, LONG* isNull);
// A long.
QXVMAPI LONG VmGetArgOut(VmCallFrame* frame, LONG* isNull);
// The value record of a by-reference argument; never null (a record without a handle for a misread).
QXVMAPI const VmValueRecord* VmGetArgValue(VmCallFrame* frame, LONG* isNull);

// The function's result, copied into the frame. 1; 0 for a null frame or record.
QXVMAPI LONG VmSetReturn(VmCallFrame* frame, const VmResultRecord* result);

// Stores into the by-reference argument whose handle VmGetArgValue gave. The text (null makes the variable
// null) is kept as given: it belongs to the machine from then on. 1; 0 when the handle is not that of a
// by-reference argument of the frame taking that type (a text, a boolean, a long, an array of texts).
QXVMAPI LONG VmSetRefString(VmCallFrame* frame, void* handle, LPCWSTR text, LONG reserved);
QXVMAPI LONG VmStoreBoolean(VmCallFrame* frame, void* handle, LONG value, LONG reserved);
QXVMAPI LONG VmStoreLong(VmCallFrame* frame, void* handle, LONG value, LONG reserved);
QXVMAPI LONG VmSetRefValue(VmCallFrame* frame, void* handle, VmArray* array, LONG reserved1, LONG reserved2);

// A new, empty array of the kind (VM_ARRAY_STRINGS is the only one) in the frame's pool; null for another
// kind or when out of memory.
QXVMAPI VmArray* VmArrayGet(VmCallFrame* frame, DWORD kind, LONG reserved);
// The slot of the element at a 0-based index, the array growing to hold it; the caller fills it at once (a
// later VmArraySet may move the slots). Null for a negative or too large index, an array of another frame, or
// when out of memory.
QXVMAPI VmArraySlot* VmArraySet(VmCallFrame* frame, VmArray* array, LONG index);
