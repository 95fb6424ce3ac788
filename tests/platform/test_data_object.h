// test_data_object.h - a data object and a drop source for drag tests: one format of global memory.
#pragma once

#include <windows.h>

#include <cstring>
#include <vector>

namespace testdata {

// Stands in for both ends a drag needs from its source: the data offered and the object that
// steers the drag. DataObject offers one format as global memory and is its own format enumerator,
// so EnumFormatEtc hands out the same object with its position rewound. DropSource answers the
// drag loop from the button and Escape state and keeps a log of the calls. Neither object deletes
// itself on Release, so the test must keep both alive for as long as they are in use.
class DataObject final : public IDataObject, public IEnumFORMATETC {
 public:
  DataObject(CLIPFORMAT format, std::vector<BYTE> bytes) : m_format(format), m_bytes(std::move(bytes)) {}

  HRESULT QueryInterface(REFIID riid, void** out) override {
    // Both bases derive from IUnknown, so the cast has to name one; IUnknown always goes through
    // IDataObject, which keeps the object's identity the same for every caller.
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDataObject)) {
      *out = static_cast<IDataObject*>(this);
    } else if (IsEqualIID(riid, IID_IEnumFORMATETC)) {
      *out = static_cast<IEnumFORMATETC*>(this);
    } else {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++m_refs; }
  ULONG Release() override { return --m_refs; }  // lives on the test's stack

  HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override {
    // Shares the check with QueryGetData, so the two cannot disagree about what is offered.
    if (QueryGetData(format) != S_OK) return DV_E_FORMATETC;
    medium->tymed = TYMED_HGLOBAL;
    // Each call hands out a fresh copy. Moveable memory has to be locked to get a pointer for the
    // copy.
    medium->hGlobal = GlobalAlloc(GMEM_MOVEABLE, m_bytes.size());
    std::memcpy(GlobalLock(medium->hGlobal), m_bytes.data(), m_bytes.size());
    GlobalUnlock(medium->hGlobal);
    // Null means the receiver frees the memory itself when it releases the medium.
    medium->pUnkForRelease = nullptr;
    return S_OK;
  }
  HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT QueryGetData(FORMATETC* format) override {
    // tymed is a set of bits, so a caller that accepts global memory or a stream passes too.
    return format && format->cfFormat == m_format && (format->tymed & TYMED_HGLOBAL) ? S_OK : DV_E_FORMATETC;
  }
  HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
    out->ptd = nullptr;
    return DATA_S_SAMEFORMATETC;
  }
  HRESULT SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override {
    if (direction != DATADIR_GET) return E_NOTIMPL;
    m_next = 0;
    AddRef();
    *out = this;
    return S_OK;
  }
  HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

  HRESULT Next(ULONG count, FORMATETC* formats, ULONG* fetched) override {
    ULONG given = 0;
    // There is a single entry. A first request for 1 gives it with S_OK and the next gives none
    // with S_FALSE; a first request for 5 gives one with S_FALSE.
    if (count > 0 && m_next == 0) {
      formats[0] = {m_format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
      given = 1;
      m_next = 1;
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
  HRESULT Clone(IEnumFORMATETC**) override { return E_NOTIMPL; }

  int References() const { return m_refs; }

 private:
  CLIPFORMAT m_format;
  std::vector<BYTE> m_bytes;
  // Starts at 1 for the test's own hold, so References() is back at 1 once every AddRef has been
  // matched.
  int m_refs = 1;
  ULONG m_next = 0;
};

// Records what DoDragDrop asked; drops when the button goes up, unless told to give up.
class DropSource final : public IDropSource {
 public:
  HRESULT QueryInterface(REFIID riid, void** out) override {
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDropSource)) {
      *out = this;
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // Fixed counts: the lifetime belongs to the test, whatever the drag loop adds or releases.
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT QueryContinueDrag(BOOL escape, DWORD keys) override {
    // Escape is looked at first, so it is logged as "escape" even while the button is held.
    calls.push_back(escape ? "escape" : (keys & MK_LBUTTON) ? "held" : "released");
    // refuse cancels at the first question, whether the button is held or released.
    if (escape || refuse) return DRAGDROP_S_CANCEL;
    return (keys & MK_LBUTTON) ? S_OK : DRAGDROP_S_DROP;
  }
  HRESULT GiveFeedback(DWORD effect) override {
    calls.push_back("feedback " + std::to_string(effect));
    return DRAGDROP_S_USEDEFAULTCURSORS;
  }
  std::vector<std::string> calls;
  bool refuse = false;
};

}  // namespace testdata
