// class_test_support.h - what the class query tests share: classes by name and the sub-objects of a class,
// read through the machine's exports as callers read them.
#pragma once

#include <gtest/gtest.h>
#include <qxvm190.h>

#include <string>
#include <vector>

namespace vmtest {

// The handle of an object class along the session's list; a failed lookup fails the test.
inline DWORD ObjectHandle(void* session, const char16_t* name, LONG kind = 0) {
  WORD id = VmFindClassByName(session, nullptr, name, kind);
  EXPECT_NE(0xFFFF, id) << text::ToUtf8(name);
  return VmGetClassHandle(session, id, name);
}

inline std::u16string ClassName(void* session, DWORD classOrType) {
  LPCWSTR name = VmGetClassInfo(session, classOrType);
  return name ? name : u"(none)";
}

// The sub-objects of a class: their names in order and their handles.
struct SubObjects {
  std::vector<std::u16string> names;
  std::vector<DWORD> handles;
  DWORD Find(std::u16string_view name) const {
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i] == name) return handles[i];
    return VM_HANDLE_NONE;
  }
};

inline SubObjects SubObjectsOf(void* session, DWORD owner) {
  WORD* ids = nullptr;
  LONG count = 0;
  LPCWSTR* names = VmEnumMembers(session, owner, VM_KIND_SYSTEM_CLASS, 2, &ids, &count);
  SubObjects found;
  for (LONG i = 0; i < count; ++i) {
    found.names.emplace_back(names[i]);
    found.handles.push_back(VmGetClassHandle(session, ids[i], names[i]));
  }
  VmFree(session, names);
  VmFree(session, ids);
  return found;
}

}  // namespace vmtest
