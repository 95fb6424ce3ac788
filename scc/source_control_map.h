// source_control_map.h - the maps behind IQX_SourceControlMap: the base owns the ".qxg" file, its key store
// and its synchronisation with source control; the library-target map records objects and libraries, the
// web map directories. Bodies: scc/source_control_map.cpp (base), scc/source_control_map_kinds.cpp (the two
// kinds and the entries).
#pragma once

#include <qxshr190.h>
#include <windows.h>

#include <atomic>
#include <functional>
#include <string>

#include "framework/holders/interface_ptr.h"
#include "framework/holders/shared_allocation.h"
#include "framework/utilities/source_control_map.h"

// Texts of the map file's check-ins and log lines.
inline constexpr char16_t kMapCheckinComment[] = u"Add/Remove entries in QXG file.";
inline constexpr char16_t kMapAddComment[] = u"New .QXG file";
// Option word of the map file's operations: no parent window, no provider options.
inline constexpr LONG kMapOptionWord = static_cast<LONG>(0x80000000);
// Access masks of the map file's key store.
inline constexpr REGSAM kMapReadAccess = 0x20019;
inline constexpr REGSAM kMapWriteAccess = 0x20006;
inline constexpr REGSAM kMapSectionAccess = 0x2001F;

namespace qxlib {

// The map file of a library, target or map file: what follows the last "." of the file name becomes "qxg",
// and ".qxg" is appended to a name without one.
std::u16string MapFilePathOf(std::u16string_view path);

}  // namespace qxlib

class CQX_SourceControlBaseMap : public IQX_SourceControlMap, public qxlib::SharedAllocation {
 public:
  CQX_SourceControlBaseMap(IStringObject* path, IQX_SourceControl* client);

  HRESULT QueryInterface(REFIID riid, void** out) override;
  ULONG AddRef() override;
  ULONG Release() override;

  HRESULT IsLibraryMap(LONG* isLibraryMap) override;
  HRESULT IsOutOfDate(LONG* outOfDate) override;
  HRESULT GetLocalRoot(IStringObject** root) override;
  HRESULT Open(IUnknown* object, LONG forWrite) override;
  HRESULT Close(LONG commit) override;
  HRESULT GetTarget(IUnknown** target) override;
  HRESULT AddItem(IUnknown* item, IUnknown* context) override;
  HRESULT AddPaths(IStringObject* objectPath, IStringObject* libraryPath) override;
  HRESULT RemoveItem(IUnknown* item, IUnknown* context) override;
  HRESULT RemovePath(IStringObject* path) override;
  HRESULT LookupPath(IStringObject* path, IStringObject** key, IStringObject** libraryKey) override;
  HRESULT ListEntries(ICollectionObject** entries) override;
  HRESULT ListLibraries(ICollectionObject** libraries) override;
  void DeletingDestructor(UINT flags) override;
  HRESULT OpenSections() override;
  HRESULT CloseSections() override;

  // The map file's path; empty when the map was built without a path.
  std::u16string_view MapFilePath() const { return text::View(m_path); }
  // Gets the latest map file (checks it out for writing); 1 when the file is new to source control.
  HRESULT SynchronizeMapFile(IUnknown* object);

 protected:
  virtual ~CQX_SourceControlBaseMap();
  // The key of a full path, relative to the local root; null for a null path.
  IStringObject* MakeKey(LPCWSTR path) const;
  // Opens the map for reading unless it is open, runs the reader, and closes it again when it opened it;
  // the result of the opening.
  HRESULT ReadOpen(const std::function<void()>& read);
  // AddItem and RemoveItem.
  HRESULT ChangeItem(IUnknown* item, IUnknown* context, bool add);
  // Object key and library key of a browser item; both null when the item gives no path.
  HRESULT MakeItemKeys(IUnknown* item, IUnknown* context, IStringObject** key, IStringObject** libraryKey);
  // The full path of a key.
  std::u16string FullPathOf(LPCWSTR key) const;
  bool IsOpen() const { return m_keyStore != nullptr; }
  bool IsOpenForWrite() const { return m_keyStore && m_writeFlag; }
  // Opens (writing: creates) a section of the open key store.
  HRESULT OpenSection(LPCWSTR name, IShrKeyStore** section);
  void LogLine(LPCWSTR prefix, LONG level, LONG mode) const;

  LPWSTR m_path = nullptr;
  IShrKeyStore* m_keyStore = nullptr;
  IQX_SourceControl* m_client = nullptr;
  IUnknown* m_target = nullptr;
  IStringObject* m_localRoot = nullptr;
  IStringObject* m_provider = nullptr;
  LONG m_newFile = 1;
  LONG m_writeFlag = 0;
  LONG m_dirty = 0;
  LONG m_logLevel = 0;
  LONG m_mapRefresh = 10;
  std::atomic<LONG> m_references{1};
};

class CQX_SourceControlQXMap final : public CQX_SourceControlBaseMap {
 public:
  using CQX_SourceControlBaseMap::CQX_SourceControlBaseMap;

  HRESULT IsLibraryMap(LONG* isLibraryMap) override;
  HRESULT ListLibraries(ICollectionObject** libraries) override;
  HRESULT OpenSections() override;
  HRESULT CloseSections() override;
  HRESULT AddObject(IStringObject* key, IStringObject* libraryKey) override;
  HRESULT RemoveObject(IStringObject* key, IStringObject* libraryKey) override;
  HRESULT FindObject(IStringObject* key, IStringObject** libraryKey) override;
  HRESULT EnumEntries(ICollectionObject** entries) override;

 private:
  ~CQX_SourceControlQXMap() override;
  IShrKeyStore* m_objects = nullptr;
  IShrKeyStore* m_libraries = nullptr;
};

class CQX_SourceControlWebMap final : public CQX_SourceControlBaseMap {
 public:
  using CQX_SourceControlBaseMap::CQX_SourceControlBaseMap;

  HRESULT OpenSections() override;
  HRESULT CloseSections() override;
  HRESULT AddObject(IStringObject* key, IStringObject* libraryKey) override;
  HRESULT RemoveObject(IStringObject* key, IStringObject* libraryKey) override;
  HRESULT FindObject(IStringObject* key, IStringObject** libraryKey) override;
  HRESULT EnumEntries(ICollectionObject** entries) override;

 private:
  ~CQX_SourceControlWebMap() override;
  IShrKeyStore* m_directories = nullptr;
};

// Entries: a plain one (key, local root) and a library-object one that adds the library key.
IQX_SourceControlMapEntry* CreateMapEntry(IStringObject* key, IStringObject* localRoot);
IQX_SourceControlMapEntry* CreateMapQXEntry(IStringObject* key, IStringObject* localRoot, IStringObject* libraryKey);

// The factories hand the map out through the interface asked for; E_OUTOFMEMORY when it cannot be made.
HRESULT CreateQXMap(IUnknown* owner, IStringObject* path, IQX_SourceControl* client, IQX_SourceControlMap** out);
HRESULT CreateWebMap(IUnknown* owner, IStringObject* path, IQX_SourceControl* client, IQX_SourceControlMap** out);
HRESULT CreateTargetMap(IUnknown* owner, IStringObject* targetPath, IQX_SourceControl* client,
                        IQX_SourceControlMap** out);
