// drag_sources.h - what a drag out of the painter's views carries: files and folders as a shell file list, a
// Gridlet object as its URL text under a registered format (both through OLE), anything else as a block
// handed to the IDE's drag-and-drop service.
#pragma once

#include <windows.h>

#include <atomic>

#include "framework/holders/interface_ptr.h"
#include "framework/holders/string_object_ptr.h"

class CPL_View;
class CPL_LibraryPainter;

// The IDE drag (kind 0x10000000) of painter items: the first item's "URL" and "Paste", the dragged items and
// the painter of the view that started the drag.
struct DragItemBlock {
  IStringObject* url;
  IStringObject* paste;
  IEnumObjects* items;
  CPL_LibraryPainter* painter;
};

// The registered clipboard format of a dragged Gridlet object.
inline constexpr char16_t kGridletObjectFormat[] = u"Orvanta Gridlet Object";

// One object is the data object, the drop source and the format enumerator of an OLE drag; it offers one
// format as an HGLOBAL.
class CPL_OleDropSource : public IDataObject, public IDropSource, public IEnumFORMATETC {
 public:
  // IUnknown of all three faces.
  HRESULT QueryInterface(REFIID riid, void** out) override;
  ULONG AddRef() override;
  ULONG Release() override;

  // IDataObject.
  HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override = 0;
  HRESULT GetDataHere(FORMATETC* format, STGMEDIUM* medium) override;
  HRESULT QueryGetData(FORMATETC* format) override;
  HRESULT GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) override;
  HRESULT SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) override;
  HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override;
  HRESULT DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink, DWORD* connection) override;
  HRESULT DUnadvise(DWORD connection) override;
  HRESULT EnumDAdvise(IEnumSTATDATA** out) override;

  // IDropSource.
  HRESULT QueryContinueDrag(BOOL escapePressed, DWORD keyState) override;
  HRESULT GiveFeedback(DWORD effect) override;

  // IEnumFORMATETC: a sequence of the one format.
  HRESULT Next(ULONG count, FORMATETC* formats, ULONG* fetched) override;
  HRESULT Skip(ULONG count) override;
  HRESULT Reset() override;
  HRESULT Clone(IEnumFORMATETC** out) override;

  UINT Format() const { return m_format; }

 protected:
  CPL_OleDropSource() = default;
  virtual ~CPL_OleDropSource() = default;

  UINT m_format = 0;
  ULONG m_position = 0;

 private:
  std::atomic<LONG> m_references{1};
};

// CF_HDROP: the "path" of each item's "URL", in the enumerator's order. The source keeps its own reference
// to the enumerator, so a drop target that keeps the data object can still read it after the drag.
class CPL_OleFileDropSource final : public CPL_OleDropSource {
 public:
  explicit CPL_OleFileDropSource(IEnumObjects* items);
  HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override;

 private:
  InterfacePtr<IEnumObjects> m_items;
};

// The registered Gridlet format: the URL text with its zero. The source holds the URL itself; a null format
// description hands out the address of that holder (a StringObjectPtr) in the medium's handle, for callers
// in this process, valid while they keep the data object.
class CPL_OleGTObjectDropSource final : public CPL_OleDropSource {
 public:
  explicit CPL_OleGTObjectDropSource(IStringObject* url);
  HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override;

 private:
  StringObjectPtr m_url;
};

// Drags the items the view hands over; the drag's result, S_OK when there was nothing to drag.
HRESULT CPL_StartDragDrop(IEnumObjects* items, CPL_View* view);
