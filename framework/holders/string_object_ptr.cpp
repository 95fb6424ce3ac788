// string_object_ptr.cpp - the IDE string object holder.
#include "framework/holders/string_object_ptr.h"

#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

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

// Kept texts: a bounded number, each made once; the table is never freed, as callers may ask during exit.
constexpr size_t kMostKept = 256;

IStringObject* KeptInTable(LPCWSTR text) {
  static std::mutex* const lock = new std::mutex;
  static auto* const kept = new std::unordered_map<std::u16string, IStringObject*>;
  std::lock_guard<std::mutex> hold(*lock);
  auto found = kept->find(text);
  if (found != kept->end()) return found->second;
  if (kept->size() >= kMostKept) return nullptr;
  Held made = CreateDirect(text);
  if (!made) return nullptr;
  IStringObject* object = made.Get();
  object->AddRef();  // the table's reference, never released
  kept->emplace(text, object);
  return object;
}

bool HoldsText(IStringObject* object, LPCWSTR text) {
  LPCWSTR held = nullptr;
  // The same characters, as the table's key: not a linguistic comparison, which costs a collation per look-up.
  return SUCCEEDED(object->GetBuffer(&held)) && held && std::u16string_view(held) == std::u16string_view(text);
}

}  // namespace

IStringObject* StringObjectPtr::Kept(LPCWSTR text) {
  if (!text) return nullptr;
  // Each thread remembers where the texts it asked for last live, by the caller's pointer (mostly a
  // literal): the common case takes no lock. The text is compared as well, as a pointer may be reused.
  struct Recent {
    LPCWSTR text;
    IStringObject* object;
  };
  constexpr size_t kRecent = 64;
  thread_local Recent recent[kRecent] = {};
  Recent& slot = recent[(reinterpret_cast<uintptr_t>(text) / sizeof(WCHAR)) % kRecent];
  if (slot.text == text && slot.object && HoldsText(slot.object, text)) return slot.object;
  IStringObject* object = KeptInTable(text);
  if (object) slot = {text, object};
  return object;
}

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
