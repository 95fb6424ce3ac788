// list_object_ptr.h - a holder of one reference to an IDE collection object, made empty by the holder.
#pragma once

#include <windows.h>

#include <qxshr190/objects.h>

#include "framework/holders/interface_ptr.h"

class ListObjectPtr {
 public:
  // Creates an empty collection; the holder stays empty when that fails.
  ListObjectPtr();

  void Reset() { m_object.Reset(); }
  ICollectionObject* Get() const { return m_object.Get(); }
  explicit operator bool() const { return static_cast<bool>(m_object); }

  // Each forwards to the collection and answers E_POINTER, calling nothing, when the holder is empty.
  // Appends the element with a reference of the collection's own.
  HRESULT Append(IUnknown* element);
  // Hands out an enumerator over the elements as they are now.
  HRESULT Op13(IEnumObjects** enumerator);
  HRESULT Op14(ULONG* count);
  // Empties the collection; enumerators already handed out keep their elements.
  HRESULT Op16();

 private:
  InterfacePtr<ICollectionObject> m_object;
};
