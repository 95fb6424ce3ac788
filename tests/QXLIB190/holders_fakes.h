// holders_fakes.h - counted objects whose answers a test sets, to watch what the holders call and release.
#pragma once

#include <gtest/gtest.h>
#include <qxshr190/objects.h>

#include <string>

namespace holderstest {

// The reference count without changing it.
inline ULONG RefsOf(IUnknown* object) {
  object->AddRef();
  return object->Release();
}

inline IStringObject* NewString(const char16_t* text) {
  IStringObject* object = nullptr;
  EXPECT_EQ(S_OK, ShrStringCreate(text, &object));
  return object;
}

inline std::u16string TextOf(IStringObject* object) {
  LPCWSTR text = nullptr;
  if (!object || FAILED(object->GetBuffer(&text)) || !text) return u"<none>";
  return text;
}

// A string object that answers the substring, ordering and concatenation operations as the test says and
// counts the calls; the rest is never reached by the holders under test.
class ScriptedString final : public IStringObject {
 public:
  explicit ScriptedString(bool* destroyed = nullptr) : m_destroyed(destroyed) {}

  HRESULT QueryInterface(REFIID, void** out) override {
    if (out) *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++m_refs; }
  ULONG Release() override {
    ULONG left = --m_refs;
    if (left == 0) {
      if (m_destroyed) *m_destroyed = true;
      delete this;
    }
    return left;
  }
  HRESULT Compare(IStringObject*, LONG* result) override {
    *result = 1;
    return S_OK;
  }
  HRESULT CompareOrder(IStringObject* other, LONG* result) override {
    ++calls;
    lastOther = other;
    *result = orderAnswer;
    return orderResult;
  }
  HRESULT GetBuffer(LPCWSTR* text) override {
    *text = u"";
    return S_OK;
  }
  HRESULT GetLength(ULONG* length) override {
    *length = 0;
    return S_OK;
  }
  HRESULT GetCharAt(ULONG, WCHAR*) override { return E_INVALIDARG; }
  HRESULT Substring(ULONG start, ULONG count, IStringObject** out) override {
    ++calls;
    lastStart = start;
    lastCount = count;
    if (FAILED(substringResult)) return substringResult;
    return ShrStringCreate(u"part", out);
  }
  HRESULT Concat(IStringObject*, IStringObject** out) override {
    ++calls;
    *out = nullptr;
    return concatResult;
  }
  HRESULT Find(ULONG, IStringObject*, LONG*) override { return E_NOTIMPL; }
  HRESULT Normalize(IStringObject**) override { return E_NOTIMPL; }
  HRESULT RemoveChar(WCHAR, LONG, IStringObject**) override { return E_NOTIMPL; }
  HRESULT Trim(LPCWSTR, LONG, IStringObject**) override { return E_NOTIMPL; }
  HRESULT UrlKey(IStringObject**) override { return E_NOTIMPL; }

  HRESULT substringResult = S_OK;
  HRESULT orderResult = S_OK;
  LONG orderAnswer = 0;
  HRESULT concatResult = E_OUTOFMEMORY;
  int calls = 0;
  ULONG lastStart = 0;
  ULONG lastCount = 0;
  IStringObject* lastOther = nullptr;

 private:
  ~ScriptedString() = default;

  ULONG m_refs = 1;
  bool* m_destroyed;
};

// A plain counted element that reports its own destruction.
class Probe final : public IUnknown {
 public:
  explicit Probe(bool* destroyed) : m_destroyed(destroyed) {}
  HRESULT QueryInterface(REFIID, void** out) override {
    if (out) *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++m_refs; }
  ULONG Release() override {
    ULONG left = --m_refs;
    if (left == 0) {
      *m_destroyed = true;
      delete this;
    }
    return left;
  }

 private:
  ~Probe() = default;
  ULONG m_refs = 1;
  bool* m_destroyed;
};

}  // namespace holderstest
