// class_queries.cpp - whether a user-object entry is, or feeds, an object open in a painter.
#include <string>

#include "entrydialogs/prototypes/prototypes.h"

namespace {

// Tells whether the class behind a user-object entry, one of its ancestors or a class of its group
// gives a nonzero answer to the VM queries made here. PL_UtilGetUserObjectClass resolves the
// entry's name, asks about the class itself, then its ancestors and group, and last the classes
// listed for the group. PL_UtilClassOrAncestorHas climbs the parents for both the resolved class
// and the group's members.
constexpr LONG kUserObjectKindCode = 15;
constexpr LONG kResolveUserObjectKind = 0x4085;
constexpr LONG kClassAttributeInherited = 0x52;
constexpr LONG kClassAttributeOpen = 0x57;
// Ancestor chains are short; a longer one can only be a loop.
constexpr int kLongestClassAncestry = 1000;

// Looks at the upper 16 bits only: 0xC0000012 passes, 0x00010012 does not.
bool IsMachineClassHandle(DWORD classHandle) { return (classHandle >> 16) == 0xC000; }

}  // namespace

LONG PL_UtilClassOrAncestorHas(void* vm, DWORD classHandle, LONG attribute) {
  for (int depth = 0; depth < kLongestClassAncestry; ++depth) {
    // Each of these three values ends the chain, so a class that was not resolved gives 0 without
    // a query.
    if (classHandle == 0 || classHandle == 0xFFFFFFFFu || classHandle == VM_HANDLE_NONE) return 0;
    LONG answer = attribute == kClassAttributeInherited ? VmGetClassGroup(vm, classHandle) : VmQueryClass(vm, classHandle);
    if (answer) return answer;
    classHandle = VmGetClassParent(vm, classHandle);
  }
  return 0;
}

LONG PL_UtilGetUserObjectClass(IdeContext* context, const LibEntryRecord* record) {
  if (!context || !record || record->kindCode != kUserObjectKindCode || !record->name) return 0;
  void* vm = context->vm;
  std::u16string_view name = text::View(record->name);
  // The name is cut at its first dot, so "u_base.sru" becomes "u_base"; without a dot, find gives
  // npos and the whole name is kept.
  std::u16string objectName(name.substr(0, name.find(u'.')));
  WORD group = VM_NO_CLASS;
  DWORD classHandle = VmResolveObject(vm, objectName.c_str(), record->key, &group, kResolveUserObjectKind);
  if (VmClassHasAttribute(vm, classHandle, kClassAttributeInherited) || VmClassHasAttribute(vm, classHandle, kClassAttributeOpen))
    return 1;
  if (PL_UtilClassOrAncestorHas(vm, classHandle, kClassAttributeOpen) || VmGetClassGroup(vm, group)) return 1;

  LONG count = 0;
  VmClassPair* classes = VmFindClass(vm, group, VM_KIND_GROUP_CLASSES, &count);
  LONG answer = 0;
  // A hit ends the loop through its condition, not by a return, so that the array is still freed
  // below.
  for (LONG i = 0; classes && i < count && !answer; ++i) {
    DWORD member = VmGetGroupClass(vm, classes[i].handle);
    if (IsMachineClassHandle(member)) continue;
    answer = PL_UtilClassOrAncestorHas(vm, member, kClassAttributeOpen);
  }
  VmFree(vm, classes);
  return answer;
}
