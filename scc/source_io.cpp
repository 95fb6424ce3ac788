// source_io.cpp - the source input/output objects: a disk file's read-only flag and attributes, and the
// library-entry object, whose operations are not supported.
#include <ide_objects.h>

#include <atomic>
#include <new>

#include "framework/holders/interface_ptr.h"
#include "framework/holders/shared_allocation.h"
#include "scc/sms_binding.h"

namespace {

// Provides two source I/O objects behind one interface, each made by its own exported function and
// handed out with a single reference, the caller's. The shared base does the COM work: it counts
// references and at zero deletes the object as its derived type, so the right destructor runs
// without being virtual. The file object turns its calls into Windows file attribute calls, while
// the library-entry object just holds its host and fails each operation.
template <typename Derived>
class SourceIoBase : public IQX_SourceControlIOObject, public qxlib::SharedAllocation {
 public:
  HRESULT QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!IsSameIid(riid, IID_IUnknown) && !IsSameIid(riid, IID_IQX_SourceControlIOObject)) return E_NOINTERFACE;
    *out = static_cast<IQX_SourceControlIOObject*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return static_cast<ULONG>(m_references.fetch_add(1) + 1); }
  ULONG Release() override {
    LONG left = m_references.fetch_sub(1) - 1;
    if (left == 0) delete static_cast<Derived*>(this);
    return static_cast<ULONG>(left);
  }

 private:
  std::atomic<LONG> m_references{1};
};

class CQX_SCCFileIO final : public SourceIoBase<CQX_SCCFileIO> {
 public:
  // Both go through the interface, so an object that replaces the attribute operations changes them too.
  HRESULT IsReadOnly(LPCWSTR name, LONG reserved, LONG* readOnly) override {
    // A missing file or a null name comes back as 0 and so reads as writable, still with S_OK.
    // Attributes of 0x21 (archive and read-only) give 1, and 0x20 gives 0.
    DWORD attributes = 0;
    GetAttributes(name, reserved, &attributes);
    if (readOnly) *readOnly = (attributes & FILE_ATTRIBUTE_READONLY) ? 1 : 0;
    return S_OK;
  }
  HRESULT SetReadOnly(LPCWSTR name, LONG reserved, LONG readOnly) override {
    DWORD attributes = 0;
    GetAttributes(name, reserved, &attributes);
    // Windows replaces the whole attribute set, so the present one is read first and only this bit
    // changed: clearing it turns 0x21 into 0x20.
    attributes = readOnly ? (attributes | FILE_ATTRIBUTE_READONLY) : (attributes & ~DWORD{FILE_ATTRIBUTE_READONLY});
    return SetAttributes(name, reserved, attributes);
  }
  HRESULT GetAttributes(LPCWSTR name, LONG, DWORD* attributes) override {
    DWORD found = name ? GetFileAttributesW(name) : INVALID_FILE_ATTRIBUTES;
    if (attributes) *attributes = found == INVALID_FILE_ATTRIBUTES ? 0 : found;
    return S_OK;
  }
  HRESULT SetAttributes(LPCWSTR name, LONG, DWORD attributes) override {
    return name && SetFileAttributesW(name, attributes) ? S_OK : E_FAIL;
  }
};

class CQX_SCCQXLIO final : public SourceIoBase<CQX_SCCQXLIO> {
 public:
  explicit CQX_SCCQXLIO(IUnknown* host) : m_host(host) {
    // A null host is allowed: nothing is looked up, m_hostService stays null and the destructor
    // has nothing to release.
    if (!m_host) return;
    m_host->AddRef();
    // Kept without a reference of its own: the host it came from is held.
    InterfacePtr<IQX_ServiceContainer> services;
    void* service = nullptr;
    if (SUCCEEDED(m_host->QueryInterface(IID_IQX_ServiceContainer, reinterpret_cast<void**>(services.Out()))) &&
        services && SUCCEEDED(services->QueryService(IID_IQX_IdeContext, &service)))
      m_hostService = service;
  }
  ~CQX_SCCQXLIO() {
    if (m_host) m_host->Release();
  }
  // None of these four writes its out value, so a caller must test the result before reading it.
  HRESULT IsReadOnly(LPCWSTR, LONG, LONG*) override { return E_FAIL; }
  HRESULT SetReadOnly(LPCWSTR, LONG, LONG) override { return E_FAIL; }
  HRESULT GetAttributes(LPCWSTR, LONG, DWORD*) override { return E_NOTIMPL; }
  HRESULT SetAttributes(LPCWSTR, LONG, DWORD) override { return E_NOTIMPL; }

 private:
  IUnknown* m_host;
  void* m_hostService = nullptr;
};

// Hands the interface out and drops the creator's reference, so the caller holds the only one.
template <typename Object>
HRESULT HandOutIo(Object* object, IQX_SourceControlIOObject** out) {
  if (!object) return E_OUTOFMEMORY;
  HRESULT result = object->QueryInterface(IID_IQX_SourceControlIOObject, reinterpret_cast<void**>(out));
  // QueryInterface has raised the count to 2 and this brings it back to 1. Had it failed, the
  // count would drop from 1 to 0 and the object would be deleted here.
  object->Release();
  return result;
}

}  // namespace

QX_SCC_EXPORT HRESULT QX_CreateSourceIOFile(IQX_SourceControlIOObject** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return HandOutIo(new CQX_SCCFileIO(), out);
}

QX_SCC_EXPORT HRESULT QX_CreateSourceIOQXL(IUnknown* host, IQX_SourceControlIOObject** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return HandOutIo(new CQX_SCCQXLIO(host), out);
}
