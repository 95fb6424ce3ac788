// list_object_ptr.cpp - the IDE collection holder.
#include "framework/holders/list_object_ptr.h"

ListObjectPtr::ListObjectPtr() {
  // A constructor has no HRESULT to return, so a failed create shows only as an empty holder,
  // which the methods below turn into E_POINTER.
  if (FAILED(ShrCollectionCreate(m_object.Out()))) m_object.Reset();
}

HRESULT ListObjectPtr::Append(IUnknown* element) { return m_object ? m_object->Append(element) : E_POINTER; }

HRESULT ListObjectPtr::Op13(IEnumObjects** enumerator) {
  return m_object ? m_object->Enumerate(enumerator) : E_POINTER;
}

HRESULT ListObjectPtr::Op14(ULONG* count) { return m_object ? m_object->Count(count) : E_POINTER; }

HRESULT ListObjectPtr::Op16() { return m_object ? m_object->RemoveAll() : E_POINTER; }
