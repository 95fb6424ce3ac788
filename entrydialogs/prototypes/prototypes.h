// prototypes.h - the text of a function prototype, the class test of user-object entries, the normal form of
// a four-part version text, and the subclass procedure of read-only edit controls.
#pragma once

#include <cstddef>

#include <qxshr190/objects.h>
#include <qxsys190/context.h>
#include <qxvm190.h>
#include <windows.h>

#include "framework/utilities/lib_entry_record.h"

// The prototype text fits this many characters with its terminator.
inline constexpr size_t kPrototypeCapacity = 4000;

// Writes "name ( type argument, ref type argument )" and "  returns type" into the buffer, at most
// kPrototypeCapacity characters with the terminator. Releases each argument's array text with VmFree.
extern "C" __attribute__((visibility("default"))) void PL_UtilFormatFunctionEx(void* vm, LPWSTR buffer,
                                                                               LPCWSTR functionName, LONG argCount,
                                                                               VmArgumentRecord* arguments,
                                                                               LPCWSTR resultType);
// The same, answering the number of characters written before the terminator.
size_t PL_UtilFormatFunctionText(void* vm, LPWSTR buffer, LPCWSTR functionName, LONG argCount,
                                 VmArgumentRecord* arguments, LPCWSTR resultType);
// The same with the context's virtual machine.
extern "C" __attribute__((visibility("default"))) void PL_UtilFormatFunction(IdeContext* context, LPWSTR buffer,
                                                                             LPCWSTR functionName, LONG argCount,
                                                                             VmArgumentRecord* arguments,
                                                                             LPCWSTR resultType);

// The exceptions the class's member declares: their count, and their class names joined by "," into the
// text, at most kThrowsTextCapacity characters with the terminator.
inline constexpr size_t kThrowsTextCapacity = 1024;
extern "C" __attribute__((visibility("default"))) void PL_UtilGetThrowsInfo(IdeContext* context, DWORD classHandle,
                                                                            WORD member, LONG* count, LPWSTR text);

// Non-zero when the record is a user-object entry whose class, an ancestor or a class of its object is open
// in a painter, or inherited by an open object; else 0.
LONG PL_UtilGetUserObjectClass(IdeContext* context, const LibEntryRecord* record);
// The first non-zero answer of the class or its ancestors to the attribute's query; else 0.
LONG PL_UtilClassOrAncestorHas(void* vm, DWORD classHandle, LONG attribute);

// 1 when the text is already "a,b,c,d" of 16-bit numbers, else 0; *normal always receives that form.
extern "C" __attribute__((visibility("default"))) LONG PL_UtilValidateVersionInfo(IdeContext* context,
                                                                                  LPCWSTR version,
                                                                                  IStringObject** normal);

// Swallows keys and clicks, shows the arrow cursor, and hands the rest to the procedure saved in
// g_editSubClassPrevious by whoever subclassed the edit.
extern "C" __attribute__((visibility("default"))) LRESULT PL_UtilEditSubClass(HWND window, UINT message,
                                                                              WPARAM wParam, LPARAM lParam);
extern WNDPROC g_editSubClassPrevious;
