// ide_fakes.h - IDE objects as the engine meets them: the host, its workspace, browser items.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "ide_objects.h"

namespace enginetest {

// Counts its references, so a test can see who still holds it; never deletes itself.
class FakeItem : public IUnknown {
 public:
  HRESULT QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++m_refs; }
  ULONG Release() override { return --m_refs; }
  ULONG Refs() const { return m_refs; }

 private:
  std::atomic<ULONG> m_refs{1};
};

class FakeText final : public IQX_TextObject {
 public:
  explicit FakeText(std::u16string text) : m_text(std::move(text)) {}
  HRESULT QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++m_refs; }
  ULONG Release() override {
    ULONG left = --m_refs;
    if (left == 0) delete this;
    return left;
  }
  HRESULT Reserved3() override { return E_NOTIMPL; }
  HRESULT Reserved4() override { return E_NOTIMPL; }
  HRESULT GetBuffer(LPCWSTR* text) override {
    *text = m_text.c_str();
    return S_OK;
  }

 private:
  std::u16string m_text;
  std::atomic<ULONG> m_refs{1};
};

// The IDE's workspace object: its file path, and optionally the client of an SCC API provider.
class FakeWorkspace final : public IQX_IdeWorkspace {
 public:
  explicit FakeWorkspace(std::u16string path = u"") : m_path(std::move(path)) {}
  void SetPath(std::u16string path) { m_path = std::move(path); }
  void SetSccClient(IUnknown* client) { m_sccClient = client; }
  ULONG Refs() const { return m_refs; }

  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (IsSameIid(iid, IID_IQX_IdeWorkspace) || IsSameIid(iid, IID_IUnknown)) {
      AddRef();
      *out = this;
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++m_refs; }
  ULONG Release() override { return --m_refs; }
  HRESULT QueryService(REFGUID, void**) override { return E_NOTIMPL; }
  HRESULT Reserved4() override { return E_NOTIMPL; }
  HRESULT GetFileObject(IQX_TextObject** out) override {
    if (m_path.empty()) {
      *out = nullptr;
      return E_FAIL;
    }
    *out = new FakeText(m_path);
    return S_OK;
  }
  HRESULT Reserved6() override { return E_NOTIMPL; }
  HRESULT Reserved7() override { return E_NOTIMPL; }
  HRESULT Reserved8() override { return E_NOTIMPL; }
  HRESULT Reserved9() override { return E_NOTIMPL; }
  HRESULT Reserved10() override { return E_NOTIMPL; }
  HRESULT Reserved11() override { return E_NOTIMPL; }
  HRESULT Reserved12() override { return E_NOTIMPL; }
  HRESULT Reserved13() override { return E_NOTIMPL; }
  HRESULT Reserved14() override { return E_NOTIMPL; }
  HRESULT Reserved15() override { return E_NOTIMPL; }
  HRESULT Reserved16() override { return E_NOTIMPL; }
  HRESULT Reserved17() override { return E_NOTIMPL; }
  HRESULT Reserved18() override { return E_NOTIMPL; }
  HRESULT Reserved19() override { return E_NOTIMPL; }
  HRESULT Reserved20() override { return E_NOTIMPL; }
  HRESULT Reserved21() override { return E_NOTIMPL; }
  HRESULT GetSccClient(IUnknown** out) override {
    *out = m_sccClient;
    if (m_sccClient) m_sccClient->AddRef();
    return m_sccClient ? S_OK : S_FALSE;
  }

 private:
  std::u16string m_path;
  IUnknown* m_sccClient = nullptr;
  std::atomic<ULONG> m_refs{1};
};

// The host configuration object: answers the workspace interface when it has a workspace, and the
// context record interface when given one.
class FakeHost final : public IUnknown {
 public:
  explicit FakeHost(FakeWorkspace* workspace) : m_workspace(workspace) {}
  void SetContext(IUnknown* context) { m_context = context; }
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (m_workspace && IsSameIid(iid, IID_IQX_IdeWorkspace)) return m_workspace->QueryInterface(iid, out);
    if (m_context && IsSameIid(iid, IID_IQX_IdeContext)) {
      m_context->AddRef();
      *out = m_context;
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }

 private:
  FakeWorkspace* m_workspace;
  IUnknown* m_context = nullptr;
};

// A selection of browser items, as the painter's enumerator hands them out.
class FakeSelection final : public IQX_EnumObjects {
 public:
  explicit FakeSelection(std::vector<IUnknown*> items = {}) : m_items(std::move(items)) {}
  HRESULT QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // Counts its references, so a test can see who still holds it; never deletes itself.
  ULONG AddRef() override { return ++m_refs; }
  ULONG Release() override { return --m_refs; }
  ULONG Refs() const { return m_refs; }
  HRESULT Next(ULONG count, IUnknown** out, ULONG* fetched) override {
    ULONG given = 0;
    while (given < count && m_next < m_items.size()) {
      out[given] = m_items[m_next++];
      out[given]->AddRef();
      ++given;
    }
    if (fetched) *fetched = given;
    return given == count ? S_OK : S_FALSE;
  }
  HRESULT Skip(ULONG count) override {
    m_next += count;
    return S_OK;
  }
  HRESULT Reset() override {
    m_next = 0;
    return S_OK;
  }
  HRESULT Clone(IQX_EnumObjects**) override { return E_NOTIMPL; }
  size_t Position() const { return m_next; }

 private:
  std::vector<IUnknown*> m_items;
  size_t m_next = 0;
  std::atomic<ULONG> m_refs{1};
};

}  // namespace enginetest
