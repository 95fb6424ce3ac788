// source_control_map.h - a target's source-control map over its ".qxg" file: which objects, libraries and
// directories are under source control, recorded relative to the client's local root, and the entries it
// lists. The maps are the SCC client's; the painter and the workspace services reach them by slot.
#pragma once

#include <qxshr190.h>
#include <windows.h>

#include "framework/utilities/source_control_client.h"

// {6C21A0D0-80A4-11D3-9D88-00104BA05EBE}
inline constexpr IID IID_IQX_SourceControlMap = {
    0x6C21A0D0, 0x80A4, 0x11D3, {0x9D, 0x88, 0x00, 0x10, 0x4B, 0xA0, 0x5E, 0xBE}};
// {9E6FF670-80A5-11D3-9D88-00104BA05EBE}
inline constexpr IID IID_IQX_SourceControlMapEntry = {
    0x9E6FF670, 0x80A5, 0x11D3, {0x9D, 0x88, 0x00, 0x10, 0x4B, 0xA0, 0x5E, 0xBE}};
// {CD856A50-81AF-11D3-9D8A-00104BA05EBE}
inline constexpr IID IID_IQX_SourceControlMapQXEntry = {
    0xCD856A50, 0x81AF, 0x11D3, {0x9D, 0x8A, 0x00, 0x10, 0x4B, 0xA0, 0x5E, 0xBE}};

// Every string and collection handed out carries a reference for the caller. Adding or removing needs the map
// open for writing (E_FAIL otherwise).
struct IQX_SourceControlMap : IUnknown {
  // 3: 1 for a library-target map, 0 for a web map.
  virtual HRESULT IsLibraryMap(LONG* isLibraryMap) = 0;
  // 4: 1 when the map file is missing, or is under source control and not the latest version.
  virtual HRESULT IsOutOfDate(LONG* outOfDate) = 0;
  // 5
  virtual HRESULT GetLocalRoot(IStringObject** root) = 0;
  // 6: gets the latest map file and, for writing, checks it out; S_FALSE when already open as asked.
  virtual HRESULT Open(IUnknown* object, LONG forWrite) = 0;
  // 7: commit 1 checks a changed file in (adds a new one); otherwise the check-out is undone.
  virtual HRESULT Close(LONG commit) = 0;
  // 8
  virtual HRESULT GetTarget(IUnknown** target) = 0;
  // 9 to 12: records a browser item or a path (the painter's view comes from the context), or takes it out.
  virtual HRESULT AddItem(IUnknown* item, IUnknown* context) = 0;
  virtual HRESULT AddPaths(IStringObject* objectPath, IStringObject* libraryPath) = 0;
  virtual HRESULT RemoveItem(IUnknown* item, IUnknown* context) = 0;
  virtual HRESULT RemovePath(IStringObject* path) = 0;
  // 13: the key of a path and, when recorded, the key of its library.
  virtual HRESULT LookupPath(IStringObject* path, IStringObject** key, IStringObject** libraryKey) = 0;
  // 14: a collection of IQX_SourceControlMapEntry.
  virtual HRESULT ListEntries(ICollectionObject** entries) = 0;
  // 15: a collection of library keys (string objects); E_NOTIMPL for a web map.
  virtual HRESULT ListLibraries(ICollectionObject** libraries) = 0;
  // 16: runs Close(0); flags 1 also frees the object.
  virtual void DeletingDestructor(UINT flags) = 0;
  // 17 to 22: the sections of an open map. AddObject, RemoveObject and FindObject take over the references of
  // their key arguments.
  virtual HRESULT OpenSections() = 0;
  virtual HRESULT CloseSections() = 0;
  virtual HRESULT AddObject(IStringObject* key, IStringObject* libraryKey) = 0;
  virtual HRESULT RemoveObject(IStringObject* key, IStringObject* libraryKey) = 0;
  virtual HRESULT FindObject(IStringObject* key, IStringObject** libraryKey) = 0;
  virtual HRESULT EnumEntries(ICollectionObject** entries) = 0;

  // The workspace services' name for slot 3.
  HRESULT GetMapKind(LONG* kind) { return IsLibraryMap(kind); }
};

// One recorded file: its key (relative to the local root) and the full path rebuilt from it.
struct IQX_SourceControlMapEntry : IUnknown {
  // 3, 4
  virtual HRESULT GetKey(IStringObject** key) = 0;
  virtual HRESULT GetFullPath(IStringObject** path) = 0;
  // 5
  virtual void DeletingDestructor(UINT flags) = 0;
};

// The second interface of an entry of a library-target map: the object and the library that holds it.
struct IQX_SourceControlMapQXEntry : IUnknown {
  // 3: the text after the key's last backslash, or the whole key.
  virtual HRESULT GetObjectName(IStringObject** name) = 0;
  // 4: empty for an object recorded without a library.
  virtual HRESULT GetLibraryKey(IStringObject** key) = 0;
  // 5
  virtual HRESULT GetLibraryPath(IStringObject** path) = 0;
};

// The map of a target file: a web map when its "type" value is "web" or "jspweb", else a library-target map.
// E_FAIL and no map when the target file cannot be opened or has no "type" value.
extern "C" __attribute__((weak)) HRESULT SCC_CreateTargetMap(IUnknown* owner, IStringObject* targetPath,
                                                            IQX_SourceControl* client, IQX_SourceControlMap** out);
