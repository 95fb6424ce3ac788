// test_objects.h - small helpers for the object tests.
#pragma once

#include <qxshr190.h>

#include <string>

#include "ref_counted.h"

namespace shrtest {

using shr::ComRef;

inline ComRef<IStringObject> Str(const char16_t* text) {
  IStringObject* s = nullptr;
  EXPECT_EQ(S_OK, ShrStringCreate(text, &s));
  return ComRef<IStringObject>(s);
}

inline std::u16string TextOf(IUnknown* object) {
  ComRef<IStringObject> s;
  if (!object || FAILED(object->QueryInterface(IID_IStringObject, reinterpret_cast<void**>(s.Out())))) return u"<none>";
  LPCWSTR buffer = nullptr;
  s->GetBuffer(&buffer);
  return buffer;
}

// The reference count without changing it.
inline ULONG RefsOf(IUnknown* object) {
  object->AddRef();
  return object->Release();
}

// A counted element that reports its own destruction.
class Probe final : public shr::RefCounted<IUnknown, &IID_IUnknown> {
 public:
  explicit Probe(bool* destroyed) : m_destroyed(destroyed) {}
  ~Probe() override { *m_destroyed = true; }

 private:
  bool* m_destroyed;
};

}  // namespace shrtest
