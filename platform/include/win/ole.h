// ole.h - COM basics: interfaces and identifiers, BSTR and VARIANT, task and global memory, the clipboard,
// streams over global memory and drag and drop.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "win/messages.h"
#include "win/threads.h"
#include "win/types.h"

// Result codes of COM, OLE, storage, clipboard and drag and drop.
#define NOERROR S_OK
#define REGDB_E_CLASSNOTREG ((HRESULT)0x80040154)
#define REGDB_E_READREGDB ((HRESULT)0x80040150)
#define CLASS_E_NOAGGREGATION ((HRESULT)0x80040110)
#define CLASS_E_CLASSNOTAVAILABLE ((HRESULT)0x80040111)
#define CO_E_NOTINITIALIZED ((HRESULT)0x800401F0)
#define CO_E_CLASSSTRING ((HRESULT)0x800401F3)
#define CO_E_IIDSTRING ((HRESULT)0x800401F4)
#define CO_E_OBJNOTREG ((HRESULT)0x800401FB)
#define RPC_E_CHANGED_MODE ((HRESULT)0x80010106)
#define OLE_E_ADVISENOTSUPPORTED ((HRESULT)0x80040003)
#define OLE_E_NOTRUNNING ((HRESULT)0x80040005)
#define OLE_S_USEREG ((HRESULT)0x00040000)
#define DV_E_FORMATETC ((HRESULT)0x80040064)
#define DV_E_TYMED ((HRESULT)0x80040069)
#define DV_E_LINDEX ((HRESULT)0x80040068)
#define DV_E_DVASPECT ((HRESULT)0x8004006B)
#define DATA_S_SAMEFORMATETC ((HRESULT)0x00040130)
#define DRAGDROP_S_DROP ((HRESULT)0x00040100)
#define DRAGDROP_S_CANCEL ((HRESULT)0x00040101)
#define DRAGDROP_S_USEDEFAULTCURSORS ((HRESULT)0x00040102)
#define DRAGDROP_E_NOTREGISTERED ((HRESULT)0x80040100)
#define DRAGDROP_E_ALREADYREGISTERED ((HRESULT)0x80040101)
#define DRAGDROP_E_INVALIDHWND ((HRESULT)0x80040102)
#define STG_E_INVALIDFUNCTION ((HRESULT)0x80030001)
#define STG_E_ACCESSDENIED ((HRESULT)0x80030005)
#define STG_E_INVALIDPOINTER ((HRESULT)0x80030009)
#define STG_E_INVALIDPARAMETER ((HRESULT)0x80030057)
#define STG_E_MEDIUMFULL ((HRESULT)0x80030070)
#define STG_E_INSUFFICIENTMEMORY ((HRESULT)0x80030008)
#define STG_E_REVERTED ((HRESULT)0x80030102)
#define CLIPBRD_E_CANT_OPEN ((HRESULT)0x800401D0)
#define DISP_E_TYPEMISMATCH ((HRESULT)0x80020005)
#define DISP_E_OVERFLOW ((HRESULT)0x8002000A)
#define DISP_E_BADVARTYPE ((HRESULT)0x80020008)

#ifndef ERROR_CLIPBOARD_NOT_OPEN
#define ERROR_CLIPBOARD_NOT_OPEN 1418L
#endif
#ifndef ERROR_DISCARDED
#define ERROR_DISCARDED 157L
#endif
#ifndef ERROR_NOT_LOCKED
#define ERROR_NOT_LOCKED 158L
#endif

// Identifiers.
inline bool IsEqualGUID(REFGUID a, REFGUID b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i)
    if (a.Data4[i] != b.Data4[i]) return false;
  return true;
}
inline bool IsEqualIID(REFIID a, REFIID b) { return IsEqualGUID(a, b); }
inline bool IsEqualCLSID(REFCLSID a, REFCLSID b) { return IsEqualGUID(a, b); }
inline bool operator==(const GUID& a, const GUID& b) { return IsEqualGUID(a, b); }
inline constexpr GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
#define CLSID_NULL GUID_NULL
#define IID_NULL GUID_NULL

// Interfaces are abstract classes whose virtual functions are the interface's slots, in order.
#ifndef __IUnknown_INTERFACE_DEFINED__
#define __IUnknown_INTERFACE_DEFINED__
struct IUnknown {
  virtual HRESULT QueryInterface(REFIID riid, void** out) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
};
inline constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
#endif
typedef IUnknown* LPUNKNOWN;

inline constexpr IID IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_IMalloc = {0x00000002, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_ISequentialStream = {0x0C733A30, 0x2A1C, 0x11CE, {0xAD, 0xE5, 0x00, 0xAA, 0x00, 0x44, 0x77, 0x3D}};
inline constexpr IID IID_IStream = {0x0000000C, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_IDataObject = {0x0000010E, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_IEnumFORMATETC = {0x00000103, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_IDropSource = {0x00000121, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_IDropTarget = {0x00000122, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

struct IClassFactory : IUnknown {
  virtual HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** out) = 0;
  virtual HRESULT LockServer(BOOL lock) = 0;
};

struct IMalloc : IUnknown {
  virtual void* Alloc(SIZE_T size) = 0;
  virtual void* Realloc(void* block, SIZE_T size) = 0;
  virtual void Free(void* block) = 0;
  virtual SIZE_T GetSize(void* block) = 0;
  virtual int DidAlloc(void* block) = 0;
  virtual void HeapMinimize() = 0;
};
typedef IMalloc* LPMALLOC;

// BSTR: a length-prefixed, null-terminated UTF-16 text; the length word sits just before the characters.
typedef WCHAR OLECHAR;
typedef OLECHAR* LPOLESTR;
typedef const OLECHAR* LPCOLESTR;
typedef OLECHAR* BSTR;

WINBASEAPI BSTR WINAPI SysAllocString(const OLECHAR* text);
WINBASEAPI BSTR WINAPI SysAllocStringLen(const OLECHAR* text, UINT length);
WINBASEAPI BSTR WINAPI SysAllocStringByteLen(LPCSTR bytes, UINT length);
WINBASEAPI INT WINAPI SysReAllocString(BSTR* bstr, const OLECHAR* text);
WINBASEAPI INT WINAPI SysReAllocStringLen(BSTR* bstr, const OLECHAR* text, UINT length);
WINBASEAPI void WINAPI SysFreeString(BSTR bstr);
WINBASEAPI UINT WINAPI SysStringLen(BSTR bstr);
WINBASEAPI UINT WINAPI SysStringByteLen(BSTR bstr);

// VARIANT, as far as the callers use it.
typedef unsigned short VARTYPE;
typedef short VARIANT_BOOL;
typedef double DATE;
typedef LONG SCODE;
#define VARIANT_TRUE ((VARIANT_BOOL)-1)
#define VARIANT_FALSE ((VARIANT_BOOL)0)
enum VARENUM {
  VT_EMPTY = 0, VT_NULL = 1, VT_I2 = 2, VT_I4 = 3, VT_R4 = 4, VT_R8 = 5, VT_CY = 6, VT_DATE = 7, VT_BSTR = 8,
  VT_DISPATCH = 9, VT_ERROR = 10, VT_BOOL = 11, VT_VARIANT = 12, VT_UNKNOWN = 13, VT_I1 = 16, VT_UI1 = 17,
  VT_UI2 = 18, VT_UI4 = 19, VT_I8 = 20, VT_UI8 = 21, VT_INT = 22, VT_UINT = 23, VT_ARRAY = 0x2000, VT_BYREF = 0x4000
};

struct IDispatch;
typedef struct tagVARIANT {
  VARTYPE vt;
  WORD wReserved1;
  WORD wReserved2;
  WORD wReserved3;
  union {
    LONGLONG llVal;
    ULONGLONG ullVal;
    LONG lVal;
    ULONG ulVal;
    INT intVal;
    UINT uintVal;
    SHORT iVal;
    USHORT uiVal;
    CHAR cVal;
    BYTE bVal;
    FLOAT fltVal;
    double dblVal;
    VARIANT_BOOL boolVal;
    SCODE scode;
    DATE date;
    BSTR bstrVal;
    IUnknown* punkVal;
    IDispatch* pdispVal;
    struct tagVARIANT* pvarVal;
    void* byref;
  };
} VARIANT, *LPVARIANT, VARIANTARG, *LPVARIANTARG;

#define VARIANT_NOVALUEPROP 0x01
#define VARIANT_ALPHABOOL 0x02

WINBASEAPI void WINAPI VariantInit(VARIANTARG* v);
// Frees what the variant holds (a BSTR, a reference) and leaves it empty.
WINBASEAPI HRESULT WINAPI VariantClear(VARIANTARG* v);
WINBASEAPI HRESULT WINAPI VariantCopy(VARIANTARG* dst, const VARIANTARG* src);
// Conversions among the numbers, booleans and BSTR.
WINBASEAPI HRESULT WINAPI VariantChangeType(VARIANTARG* dst, const VARIANTARG* src, USHORT flags, VARTYPE vt);

// IDispatch: declared so that callers can hold and pass it; the layer implements no automation server.
typedef LONG DISPID;
typedef DISPID MEMBERID;
struct ITypeInfo;
typedef struct tagDISPPARAMS {
  VARIANTARG* rgvarg;
  DISPID* rgdispidNamedArgs;
  UINT cArgs;
  UINT cNamedArgs;
} DISPPARAMS;
typedef struct tagEXCEPINFO {
  WORD wCode;
  WORD wReserved;
  BSTR bstrSource;
  BSTR bstrDescription;
  BSTR bstrHelpFile;
  DWORD dwHelpContext;
  PVOID pvReserved;
  HRESULT (*pfnDeferredFillIn)(struct tagEXCEPINFO*);
  SCODE scode;
} EXCEPINFO;
struct IDispatch : IUnknown {
  virtual HRESULT GetTypeInfoCount(UINT* count) = 0;
  virtual HRESULT GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) = 0;
  virtual HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) = 0;
  virtual HRESULT Invoke(DISPID id, REFIID riid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                         EXCEPINFO* exception, UINT* argumentError) = 0;
};

// GUID text: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
WINBASEAPI int WINAPI StringFromGUID2(REFGUID guid, LPOLESTR buffer, int size);
// The braced form, or a programmatic name registered under HKEY_CLASSES_ROOT\<name>\CLSID.
WINBASEAPI HRESULT WINAPI CLSIDFromString(LPCOLESTR text, LPCLSID clsid);
WINBASEAPI HRESULT WINAPI IIDFromString(LPCOLESTR text, LPIID iid);
WINBASEAPI HRESULT WINAPI CLSIDFromProgID(LPCOLESTR progId, LPCLSID clsid);
// Each returns a task-memory text the caller frees with CoTaskMemFree.
WINBASEAPI HRESULT WINAPI StringFromCLSID(REFCLSID clsid, LPOLESTR* text);
WINBASEAPI HRESULT WINAPI StringFromIID(REFIID iid, LPOLESTR* text);

// Task memory.
WINBASEAPI LPVOID WINAPI CoTaskMemAlloc(SIZE_T size);
WINBASEAPI LPVOID WINAPI CoTaskMemRealloc(LPVOID block, SIZE_T size);
WINBASEAPI void WINAPI CoTaskMemFree(LPVOID block);
WINBASEAPI HRESULT WINAPI CoGetMalloc(DWORD context, LPMALLOC* malloc);

// Apartments and classes.
#define COINIT_MULTITHREADED 0x0
#define COINIT_APARTMENTTHREADED 0x2
#define COINIT_DISABLE_OLE1DDE 0x4
#define COINIT_SPEED_OVER_MEMORY 0x8
#define CLSCTX_INPROC_SERVER 0x1
#define CLSCTX_INPROC_HANDLER 0x2
#define CLSCTX_LOCAL_SERVER 0x4
#define CLSCTX_REMOTE_SERVER 0x10
#define CLSCTX_INPROC (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER)
#define CLSCTX_ALL (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)
#define CLSCTX_SERVER (CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)
#define REGCLS_SINGLEUSE 0
#define REGCLS_MULTIPLEUSE 1

WINBASEAPI HRESULT WINAPI CoInitialize(LPVOID reserved);
WINBASEAPI HRESULT WINAPI CoInitializeEx(LPVOID reserved, DWORD flags);
WINBASEAPI void WINAPI CoUninitialize();
WINBASEAPI HRESULT WINAPI OleInitialize(LPVOID reserved);
WINBASEAPI void WINAPI OleUninitialize();
// Only classes registered in this process with CoRegisterClassObject exist; others are REGDB_E_CLASSNOTREG.
WINBASEAPI HRESULT WINAPI CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD context, REFIID riid, LPVOID* out);
WINBASEAPI HRESULT WINAPI CoGetClassObject(REFCLSID clsid, DWORD context, LPVOID info, REFIID riid, LPVOID* out);
WINBASEAPI HRESULT WINAPI CoRegisterClassObject(REFCLSID clsid, LPUNKNOWN factory, DWORD context, DWORD flags,
                                                LPDWORD cookie);
WINBASEAPI HRESULT WINAPI CoRevokeClassObject(DWORD cookie);

// Global memory. Fixed blocks are their own handles; movable blocks have a handle apart from their address,
// which GlobalLock gives.
#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_NOCOMPACT 0x0010
#define GMEM_NODISCARD 0x0020
#define GMEM_ZEROINIT 0x0040
#define GMEM_MODIFY 0x0080
#define GMEM_DISCARDABLE 0x0100
#define GMEM_SHARE 0x2000
#define GMEM_DDESHARE GMEM_SHARE
#define GMEM_DISCARDED 0x4000
#define GMEM_INVALID_HANDLE 0x8000
#define GMEM_LOCKCOUNT 0x00FF
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

WINBASEAPI HGLOBAL WINAPI GlobalAlloc(UINT flags, SIZE_T bytes);
WINBASEAPI HGLOBAL WINAPI GlobalReAlloc(HGLOBAL memory, SIZE_T bytes, UINT flags);
WINBASEAPI LPVOID WINAPI GlobalLock(HGLOBAL memory);
WINBASEAPI BOOL WINAPI GlobalUnlock(HGLOBAL memory);
WINBASEAPI SIZE_T WINAPI GlobalSize(HGLOBAL memory);
WINBASEAPI UINT WINAPI GlobalFlags(HGLOBAL memory);
WINBASEAPI HGLOBAL WINAPI GlobalHandle(LPCVOID address);
// Returns null on success, the handle when it names no block.
WINBASEAPI HGLOBAL WINAPI GlobalFree(HGLOBAL memory);

// The clipboard.
#define CF_TEXT 1
#define CF_BITMAP 2
#define CF_METAFILEPICT 3
#define CF_SYLK 4
#define CF_DIF 5
#define CF_TIFF 6
#define CF_OEMTEXT 7
#define CF_DIB 8
#define CF_PALETTE 9
#define CF_PENDATA 10
#define CF_RIFF 11
#define CF_WAVE 12
#define CF_UNICODETEXT 13
#define CF_ENHMETAFILE 14
#define CF_HDROP 15
#define CF_LOCALE 16
#define CF_DIBV5 17
#define CF_OWNERDISPLAY 0x0080
#define CF_DSPTEXT 0x0081
#define CF_DSPBITMAP 0x0082
#define CF_PRIVATEFIRST 0x0200
#define CF_PRIVATELAST 0x02FF
#define CF_GDIOBJFIRST 0x0300
#define CF_GDIOBJLAST 0x03FF

#define WM_RENDERFORMAT 0x0305
#define WM_RENDERALLFORMATS 0x0306
#define WM_DESTROYCLIPBOARD 0x0307
#define WM_CLIPBOARDUPDATE 0x031D

WINBASEAPI BOOL WINAPI OpenClipboard(HWND owner);
WINBASEAPI BOOL WINAPI CloseClipboard();
// Frees every format's data; the window that opened the clipboard becomes its owner.
WINBASEAPI BOOL WINAPI EmptyClipboard();
// The clipboard owns the data from then on. Null data is rendered later through WM_RENDERFORMAT to the owner.
WINBASEAPI HANDLE WINAPI SetClipboardData(UINT format, HANDLE data);
// Text formats are converted into each other on demand, as on Windows.
WINBASEAPI HANDLE WINAPI GetClipboardData(UINT format);
WINBASEAPI BOOL WINAPI IsClipboardFormatAvailable(UINT format);
WINBASEAPI UINT WINAPI EnumClipboardFormats(UINT format);
WINBASEAPI int WINAPI CountClipboardFormats();
WINBASEAPI UINT WINAPI RegisterClipboardFormatW(LPCWSTR name);
WINBASEAPI int WINAPI GetClipboardFormatNameW(UINT format, LPWSTR buffer, int size);
WINBASEAPI HWND WINAPI GetClipboardOwner();
WINBASEAPI HWND WINAPI GetOpenClipboardWindow();
WINBASEAPI DWORD WINAPI GetClipboardSequenceNumber();

// Streams.
typedef struct tagSTATSTG {
  LPOLESTR pwcsName;
  DWORD type;
  ULARGE_INTEGER cbSize;
  FILETIME mtime;
  FILETIME ctime;
  FILETIME atime;
  DWORD grfMode;
  DWORD grfLocksSupported;
  CLSID clsid;
  DWORD grfStateBits;
  DWORD reserved;
} STATSTG;
#define STGTY_STORAGE 1
#define STGTY_STREAM 2
#define STGTY_LOCKBYTES 3
#define STATFLAG_DEFAULT 0
#define STATFLAG_NONAME 1
#define STREAM_SEEK_SET 0
#define STREAM_SEEK_CUR 1
#define STREAM_SEEK_END 2
#define STGC_DEFAULT 0
#define STGM_READ 0x00000000L
#define STGM_WRITE 0x00000001L
#define STGM_READWRITE 0x00000002L
#define STGM_SHARE_EXCLUSIVE 0x00000010L
#define STGM_CREATE 0x00001000L

struct ISequentialStream : IUnknown {
  virtual HRESULT Read(void* buffer, ULONG size, ULONG* read) = 0;
  virtual HRESULT Write(const void* buffer, ULONG size, ULONG* written) = 0;
};
struct IStream : ISequentialStream {
  virtual HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) = 0;
  virtual HRESULT SetSize(ULARGE_INTEGER size) = 0;
  virtual HRESULT CopyTo(IStream* target, ULARGE_INTEGER size, ULARGE_INTEGER* read, ULARGE_INTEGER* written) = 0;
  virtual HRESULT Commit(DWORD flags) = 0;
  virtual HRESULT Revert() = 0;
  virtual HRESULT LockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER size, DWORD type) = 0;
  virtual HRESULT UnlockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER size, DWORD type) = 0;
  virtual HRESULT Stat(STATSTG* stat, DWORD flags) = 0;
  virtual HRESULT Clone(IStream** out) = 0;
};
typedef IStream* LPSTREAM;

// A stream over a movable global block; with deleteOnRelease the block goes with the last stream.
WINBASEAPI HRESULT WINAPI CreateStreamOnHGlobal(HGLOBAL memory, BOOL deleteOnRelease, LPSTREAM* stream);
WINBASEAPI HRESULT WINAPI GetHGlobalFromStream(LPSTREAM stream, HGLOBAL* memory);

// Data objects and drag and drop.
typedef WORD CLIPFORMAT;
typedef struct tagDVTARGETDEVICE DVTARGETDEVICE;
#define DVASPECT_CONTENT 1
#define DVASPECT_THUMBNAIL 2
#define DVASPECT_ICON 4
#define DVASPECT_DOCPRINT 8
#define TYMED_HGLOBAL 1
#define TYMED_FILE 2
#define TYMED_ISTREAM 4
#define TYMED_ISTORAGE 8
#define TYMED_GDI 16
#define TYMED_MFPICT 32
#define TYMED_ENHMF 64
#define TYMED_NULL 0
#define DATADIR_GET 1
#define DATADIR_SET 2

typedef struct tagFORMATETC {
  CLIPFORMAT cfFormat;
  DVTARGETDEVICE* ptd;
  DWORD dwAspect;
  LONG lindex;
  DWORD tymed;
} FORMATETC, *LPFORMATETC;

typedef struct tagSTGMEDIUM {
  DWORD tymed;
  union {
    HBITMAP hBitmap;
    HANDLE hMetaFilePict;
    HANDLE hEnhMetaFile;
    HGLOBAL hGlobal;
    LPOLESTR lpszFileName;
    IStream* pstm;
    IUnknown* pstg;
  };
  IUnknown* pUnkForRelease;
} STGMEDIUM, *LPSTGMEDIUM;

// Frees the medium's data, or releases pUnkForRelease when the medium belongs to someone else.
WINBASEAPI void WINAPI ReleaseStgMedium(LPSTGMEDIUM medium);

struct IEnumFORMATETC : IUnknown {
  virtual HRESULT Next(ULONG count, FORMATETC* formats, ULONG* fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumFORMATETC** out) = 0;
};
struct IAdviseSink;
struct IEnumSTATDATA;
struct IDataObject : IUnknown {
  virtual HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) = 0;
  virtual HRESULT GetDataHere(FORMATETC* format, STGMEDIUM* medium) = 0;
  virtual HRESULT QueryGetData(FORMATETC* format) = 0;
  virtual HRESULT GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) = 0;
  virtual HRESULT SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) = 0;
  virtual HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) = 0;
  virtual HRESULT DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink, DWORD* connection) = 0;
  virtual HRESULT DUnadvise(DWORD connection) = 0;
  virtual HRESULT EnumDAdvise(IEnumSTATDATA** out) = 0;
};
typedef IDataObject* LPDATAOBJECT;

#define DROPEFFECT_NONE 0
#define DROPEFFECT_COPY 1
#define DROPEFFECT_MOVE 2
#define DROPEFFECT_LINK 4
#define DROPEFFECT_SCROLL 0x80000000

struct IDropSource : IUnknown {
  virtual HRESULT QueryContinueDrag(BOOL escapePressed, DWORD keyState) = 0;
  virtual HRESULT GiveFeedback(DWORD effect) = 0;
};
typedef IDropSource* LPDROPSOURCE;

typedef struct _POINTL {
  LONG x;
  LONG y;
} POINTL, *PPOINTL;
struct IDropTarget : IUnknown {
  virtual HRESULT DragEnter(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) = 0;
  virtual HRESULT DragOver(DWORD keyState, POINTL point, DWORD* effect) = 0;
  virtual HRESULT DragLeave() = 0;
  virtual HRESULT Drop(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) = 0;
};

// Runs a drag: automation is told (a drag modal) and its script drops or cancels. Nobody answering is a
// cancelled drag. Returns DRAGDROP_S_DROP or DRAGDROP_S_CANCEL, or E_INVALIDARG for missing arguments.
WINBASEAPI HRESULT WINAPI DoDragDrop(LPDATAOBJECT data, LPDROPSOURCE source, DWORD allowedEffects, LPDWORD effect);
// The window's drop target for OLE drags; DRAGDROP_E_ALREADYREGISTERED when it has one already.
WINBASEAPI HRESULT WINAPI RegisterDragDrop(HWND window, IDropTarget* target);
WINBASEAPI HRESULT WINAPI RevokeDragDrop(HWND window);

namespace platform {

// A drag as the platform runs it without a mouse: automation moves it over windows and drops it. DoDragDrop
// delivers to the targets of RegisterDragDrop; a host may run drags of its own kinds the same way.
struct DragSession {
  IDataObject* data = nullptr;  // null for drags that carry no data object
  DWORD allowedEffects = 0;
  DWORD buttons = MK_LBUTTON;  // the mouse button that started the drag
  std::u16string description;
  // Over a window at a screen point (drop false) or released there (drop true); answers that place's effect.
  std::function<DWORD(HWND window, POINT screen, DWORD keyState, bool drop)> deliver;
  // The drag ends without a drop while over a target.
  std::function<void()> leave;
  bool dropped = false;
  bool onTarget = false;  // dropped on a window rather than by a bare effect
  DWORD effect = DROPEFFECT_NONE;
};
// Announces the drag to automation (a drag modal) and returns when its script dropped it or let it go.
PLATFORM_API void RunDragSession(DragSession& session);
// The mouse button that is down now (MK_LBUTTON or MK_RBUTTON), MK_LBUTTON when none is.
PLATFORM_API DWORD DragButton();

// An interlocked reference count for objects that free themselves when the last reference goes.
class RefCount {
 public:
  ULONG Add() { return static_cast<ULONG>(InterlockedIncrement(&m_count)); }
  // The count after the release; the caller frees the object at 0.
  ULONG Release() { return static_cast<ULONG>(InterlockedDecrement(&m_count)); }

 private:
  LONG volatile m_count = 1;
};

// IUnknown for an object of one interface, answering IID_IUnknown and the IIDs given (the interface's own and
// those it derives from). Objects start with one reference and delete themselves at the last release.
template <typename Derived, typename Interface, const IID&... kIids>
class ComObject : public Interface {
 public:
  HRESULT QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || (IsEqualIID(riid, kIids) || ...)) {
      AddRef();
      *out = static_cast<Interface*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return m_refs.Add(); }
  ULONG Release() override {
    ULONG left = m_refs.Release();
    if (left == 0) delete static_cast<Derived*>(this);
    return left;
  }

 protected:
  ComObject() = default;
  ~ComObject() = default;

 private:
  RefCount m_refs;
};

// Holds one reference to a COM object: adopts the reference it is given, releases it when it goes.
template <typename T>
class ComRef {
 public:
  ComRef() = default;
  explicit ComRef(T* adopted) : m_object(adopted) {}
  ComRef(const ComRef& other) : m_object(other.m_object) {
    if (m_object) m_object->AddRef();
  }
  ComRef(ComRef&& other) noexcept : m_object(other.m_object) { other.m_object = nullptr; }
  ComRef& operator=(ComRef other) {
    std::swap(m_object, other.m_object);
    return *this;
  }
  ~ComRef() { Reset(); }
  // Adds a reference of its own to a borrowed pointer.
  static ComRef Share(T* borrowed) {
    if (borrowed) borrowed->AddRef();
    return ComRef(borrowed);
  }
  void Reset() {
    if (m_object) m_object->Release();
    m_object = nullptr;
  }
  // For out parameters: empties the holder and gives the slot the callee fills.
  T** Out() {
    Reset();
    return &m_object;
  }
  T* Get() const { return m_object; }
  T* operator->() const { return m_object; }
  explicit operator bool() const { return m_object != nullptr; }
  T* Detach() {
    T* object = m_object;
    m_object = nullptr;
    return object;
  }

 private:
  T* m_object = nullptr;
};

// The GUID text of an identifier, braced and upper case.
PLATFORM_API std::u16string GuidText(REFGUID guid);

}  // namespace platform
