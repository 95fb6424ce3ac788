// item_utilities.h - what the library painter, the SCC client and the items ask about a selected item: a
// property, whether it is a library entry, the entry record that carries it to the entry dialogs, the
// workspace or target that holds it, the file that stands for it and its source-control status.
//
// The painter's views hold one: the painter's IDE context (whose pool holds the entry records) and its
// service container (the workspace, the SCC client and the providers).
#pragma once

#include <ide_services.h>
#include <qxshr190.h>
#include <qxsys190/context.h>

#include <string>
#include <vector>

#include "framework/holders/interface_ptr.h"
#include "framework/holders/string_object_ptr.h"
#include "framework/utilities/lib_entry_record.h"

// The painter's status view, told the path of a workspace or target whose status was refreshed.
struct IPL_StatusView : IUnknown {
  // 3
  virtual HRESULT StatusRefreshed(LPCWSTR path, LONG reserved, LONG* result) = 0;
};

namespace qxlib {

inline std::u16string TextOf(const StringObjectPtr& value) { return std::u16string(text::View(value.GetText())); }

// Sizes of the callers' buffers, in characters with the terminator.
inline constexpr size_t kEntrySourcePathCapacity = 516;
inline constexpr size_t kEntryPartCapacity = 260;

class ItemUtilities {
 public:
  ItemUtilities(IdeContext* context, IQX_ServiceContainer* services);

  // The painter's current library: CollectEntryRecords enters only that one. Empty: every library.
  void SetCurrentLibrary(std::u16string path) { m_currentLibrary = std::move(path); }
  void SetStatusView(IPL_StatusView* view) { m_statusView.AssignRaw(view); }

  // 1 with the value in *value (one reference) when the item's property set answers the name; else 0 and
  // *value unchanged.
  static BOOL GetItemProperty(IUnknown* item, const StringObjectPtr& name, StringObjectPtr& value);
  // 1 when the item's "Type" is one of the entry kinds, "Form" included.
  static BOOL IsLibraryEntryType(IUnknown* item);
  // The same for a "Type" text already read; 0 for null.
  static BOOL IsLibraryEntryTypeName(LPCWSTR type);

  // A zeroed record from the pool with kind code 1; null when there is no memory.
  LibEntryRecord* NewEntryRecord();
  // The record and the records its link leads to, the last one first.
  void FreeEntryRecords(LibEntryRecord* record);
  // Kind code, name (with the entry suffix for the entry kinds), comment, library path, a linked record
  // with the same library path, and the item's URL rewritten as an open request.
  void ItemToEntryRecord(IUnknown* item, LibEntryRecord* record);
  // Every entry under the libraries of the current library list, each as one record appended to both lists
  // (the same record twice); the caller frees the records once. A library that could not be listed whole
  // adds the message of what was wrong to problems, when given.
  void CollectEntryRecords(ShrList* first, ShrList* second, std::vector<std::u16string>* problems = nullptr);

  // Each answers 1 or 0; an optional out gets the object found with one reference, else stays null.
  // A "Workspaces" item whose path is the open workspace's file.
  BOOL FindWorkspaceItem(IUnknown* item, IQX_Workspace** workspace = nullptr);
  // A "Targets" item whose path is a target of the open workspace.
  BOOL FindTargetItem(IUnknown* item, IQX_Target** target = nullptr);
  // The item's path is a library of the current work: of the IDE's library list without workspaces, else of
  // a target of the open workspace (the first such target goes out).
  BOOL ResolveItemUrlPath(IUnknown* item, IQX_Target** target = nullptr);
  // A target of the open workspace bound to a folder that holds the item's path.
  BOOL FindItemByPath(IUnknown* item, IUnknown** target = nullptr);
  // The same over targets deployed from a folder, for items shown below a target (with "target").
  BOOL FindTargetOfItem(IUnknown* item, IUnknown** target = nullptr);

  // The file that stands for the item: for a library entry the source file beside its library
  // ("<folder>\<object>.sr<letter>", with the library and "<object>.sr<letter>" in the optional outs);
  // otherwise its "path". The buffers hold kEntrySourcePathCapacity and kEntryPartCapacity characters.
  HRESULT BuildEntrySourcePath(IUnknown* item, LPWSTR path, LPWSTR libraryPath = nullptr, LPWSTR objectName = nullptr);

  // Refreshes the source-control status of the item's workspace, target or entry file; *status is -1 and
  // the text empty unless the IDE works with workspaces and the object offers the client's operations.
  // The text holds kEntryPartCapacity characters. The flag asks for mode 5 instead of 4.
  void ResolveItemContext(IUnknown* sourceControl, IUnknown* item, LONG* status, LPWSTR text, LONG flag);
  // The status and version (a buffer of 260, or null) the workspace's SCC client has cached for the same file.
  void ResolveItemLocation(IUnknown* item, LONG* status, LPWSTR version);

 private:
  // The file of the item for the status operations; entry says whether library and object were filled.
  bool StatusPathOf(IUnknown* item, std::u16string& path, LPWSTR libraryPath, LPWSTR objectName, bool& entry,
                    bool& workspaceOrTarget);
  BOOL SearchTargets(IUnknown* item, REFIID folderInterface, bool requireTarget, IUnknown** target);
  LPWSTR HeapCopy(LPCWSTR text);
  ShrPool* Pool() const { return m_context ? m_context->pool : nullptr; }

  IdeContext* m_context;
  InterfacePtr<IQX_ServiceContainer> m_services;
  std::u16string m_currentLibrary;
  InterfacePtr<IPL_StatusView> m_statusView;
};

}  // namespace qxlib
