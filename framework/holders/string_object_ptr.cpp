// string_object_ptr.cpp - the IDE string object holder.
#include "framework/holders/string_object_ptr.h"

#include <cstring>

#include <qxshr190/memory.h>

namespace {

using Held = InterfacePtr<IStringObject>;

// A string object made from a copy of the text in a block of the shared allocator; empty for a null text or
// on failure.
Held CreateFromCopy(LPCWSTR text) {
  Held object;
  if (!text) return object;
  size_t bytes = (static_cast<size_t>(lstrlenW(text)) + 1) * sizeof(WCHAR);
  auto* copy = static_cast<LPWSTR>(ShrAlloc(bytes));
  if (!copy) return object;
  std::memcpy(copy, text, bytes);
  if (FAILED(ShrStringCreate(copy, object.Out()))) object.Reset();
  ShrFree(copy);
  return object;
}

Held CreateDirect(LPCWSTR text) {
  Held object;
  if (FAILED(ShrStringCreate(text, object.Out()))) object.Reset();
  return object;
}

}  // namespace

StringObjectPtr::StringObjectPtr(LPCWSTR text) : m_object(CreateFromCopy(text)) {}

StringObjectPtr::StringObjectPtr(LPCWSTR text, DirectText) : m_object(CreateDirect(text)) {}

StringObjectPtr StringObjectPtr::Adopt(IStringObject* object) { return StringObjectPtr(Held::Adopt(object)); }

StringObjectPtr StringObjectPtr::Share(IStringObject* object) { return StringObjectPtr(Held(object)); }

LPCWSTR StringObjectPtr::GetText() const {
  LPCWSTR text = nullptr;
  if (!m_object || FAILED(m_object->GetBuffer(&text))) return nullptr;
  return text;
}

// The new object is made before the old one goes, so a text that lives in the held object stays valid.
StringObjectPtr StringObjectPtr::Assign(LPCWSTR text) {
  m_object = CreateFromCopy(text);
  return *this;
}

StringObjectPtr StringObjectPtr::AssignFromText(LPCWSTR text) {
  m_object = CreateDirect(text);
  return *this;
}

bool StringObjectPtr::Equals(const StringObjectPtr& other) const {
  if (!m_object) return !other.m_object;
  LONG result = 1;
  m_object->Compare(other.Get(), &result);
  return result == 0;
}

StringObjectPtr StringObjectPtr::Concat(const StringObjectPtr& other) const {
  if (!m_object) return other;
  if (!other.m_object) return *this;
  StringObjectPtr joined;
  if (FAILED(m_object->Concat(other.Get(), joined.Out()))) joined.Reset();
  return joined;
}

StringObjectPtr StringObjectPtr::Append(const StringObjectPtr& other) {
  if (!m_object) {
    m_object = other.m_object;
  } else if (other.m_object) {
    Held joined;
    if (FAILED(m_object->Concat(other.Get(), joined.Out()))) joined.Reset();
    m_object = std::move(joined);
  }
  return *this;
}

WCHAR StringObjectPtr::GetCharAt(ULONG index) const {
  WCHAR character = 0;
  if (!m_object || FAILED(m_object->GetCharAt(index, &character))) return 0;
  return character;
}

HRESULT StringObjectPtr::GetLength(ULONG* count) const {
  if (!count) return E_POINTER;
  *count = 0;
  if (!m_object) return S_OK;
  return m_object->GetLength(count);
}

BSTR StringObjectPtr::ToBSTR() const {
  ULONG length = 0;
  if (!m_object || FAILED(m_object->GetLength(&length)) || length == 0) return nullptr;
  LPCWSTR text = GetText();
  return text ? SysAllocStringLen(text, length) : nullptr;
}
