// file_items.h - the items of the file provider: the computer, its "Drives" node and the drives, folders
// and their "Folders" node, plain files, a folder's "Files" and "Libraries" nodes, the library list, and
// the "Workspaces" and "Targets" nodes that drives and folders show.
#pragma once

#include <painter_exports.h>

#include "framework/items/expansion_item.h"
#include "framework/items/object_item.h"
#include "framework/providers/provider.h"
#include "providers/actions.h"
#include <qxsys190/context.h>

class CFP_FileProvider : public CUB_Provider {
 public:
  explicit CFP_FileProvider(IQX_ServiceContainer* services) : CUB_Provider(services) {}
  // The item the URL names: by its "type" for the library list and the Gridlet project, else by its path.
  HRESULT CreateItem(IStringObject* url, IUB_ProviderItem** out) override;
};

class CFP_Computer : public CUB_ObjectItem {
 public:
  CFP_Computer(IQX_ServiceContainer* services, IStringObject* url);
  HRESULT GetChildren(IEnumObjects** out) override;
  HRESULT GetCommands(IEnumObjects** out) override;

 protected:
  ~CFP_Computer() override;
};

class CFP_DriveExpansions : public CUB_ExpansionItem {
 public:
  CFP_DriveExpansions(IQX_ServiceContainer* services, IStringObject* url);
  // One drive item per drive the shell's "My Computer" folder holds.
  HRESULT GetChildren(IEnumObjects** out) override;
};

class CFP_Drive : public CUB_ObjectItem {
 public:
  CFP_Drive(IQX_ServiceContainer* services, IStringObject* url);
  HRESULT GetChildren(IEnumObjects** out) override;
  HRESULT GetCommands(IEnumObjects** out) override;
  // "SortOn", then the base's.
  HRESULT GetProperty(IStringObject* name, IStringObject** value) override;
  // "EntryType", then the base's.
  HRESULT GetLongProperty(IStringObject* name, LONG* value) override;

  // The drive images: fixed, removable, remote, CD-ROM; -1 until the first drive registered them.
  static LONG DriveImage(UINT driveType);

 protected:
  ~CFP_Drive() override;

 private:
  UINT m_entryType = 0;
  StringObjectPtr m_sortOn;
};

class CFP_Folder : public CUB_ObjectItem {
 public:
  CFP_Folder(IQX_ServiceContainer* services, IStringObject* url);
  HRESULT GetChildren(IEnumObjects** out) override;
  HRESULT GetCommands(IEnumObjects** out) override;

 protected:
  ~CFP_Folder() override;
};

class CFP_FolderExpansions : public CUB_ExpansionItem {
 public:
  CFP_FolderExpansions(IQX_ServiceContainer* services, IStringObject* url);
  // Whether the folder holds a sub-folder or a library.
  HRESULT HasChildren(LONG* flag) override;
};

class CUB_LibraryExpansions : public CUB_ExpansionItem {
 public:
  CUB_LibraryExpansions(IQX_ServiceContainer* services, IStringObject* url);
  // The libraries directly in the folder, sorted, each with its comment.
  HRESULT GetChildren(IEnumObjects** out) override;
  // Whether the folder holds a library file.
  HRESULT HasChildren(LONG* flag) override;
};

class CFP_LibraryList : public CUB_ObjectItem {
 public:
  CFP_LibraryList(IQX_ServiceContainer* services, IStringObject* url);
  HRESULT GetChildren(IEnumObjects** out) override;

 protected:
  ~CFP_LibraryList() override;
};

class CFP_LibraryListExpansions : public CUB_ExpansionItem {
 public:
  CFP_LibraryListExpansions(IQX_ServiceContainer* services, IStringObject* url);
  // One library item per library of the current library list, in its order, each name once.
  HRESULT GetChildren(IEnumObjects** out) override;
  HRESULT HasChildren(LONG* flag) override;
};

class CFP_File : public CUB_ObjectItem {
 public:
  CFP_File(IQX_ServiceContainer* services, IStringObject* url, LONG iconIndex);
  HRESULT GetChildren(IEnumObjects** out) override;
  HRESULT GetCommands(IEnumObjects** out) override;

  static LONG LiveCount();

 protected:
  ~CFP_File() override;

 private:
  HRESULT BuildCommands(ICollectionObject* list);
  void FindIcon();
  void FindStateImage();
};

class ListObjectPtr;

class CFP_FileExpansions : public CUB_ExpansionItem {
 public:
  CFP_FileExpansions(IQX_ServiceContainer* services, IStringObject* url);
  // The sub-folders and files of the folder the URL names, or the contents of the target it names.
  HRESULT GetChildren(IEnumObjects** out) override;
  HRESULT HasChildren(LONG* flag) override;

 private:
  // The libraries of the target at the path (of every target when the path is empty), or the folder of a
  // target bound to one.
  // With namespaces, the namespaces of the target's libraries instead of the libraries and assemblies.
  HRESULT TargetLibraries(IdeContext* context, const std::u16string& path, bool namespaces, IEnumObjects** out);
  HRESULT AddLibraries(const std::u16string& target, std::u16string_view libraries, ListObjectPtr& list);
  HRESULT AddAssemblies(IdeContext* context, IUnknown* target, const std::u16string& targetPath, ListObjectPtr& list);
  HRESULT AddNamespaces(IdeContext* context, const std::u16string& target, std::u16string_view libraries,
                        ListObjectPtr& list);
  HRESULT FolderListing(IStringObject* url, const std::u16string& path, bool libraries, IEnumObjects** out);
};

class CFP_WorkspaceExpansions : public CUB_ExpansionItem {
 public:
  CFP_WorkspaceExpansions(IQX_ServiceContainer* services, IStringObject* url);
  HRESULT HasChildren(LONG* flag) override;
};

class CFP_TargetExpansions : public CUB_ExpansionItem {
 public:
  CFP_TargetExpansions(IQX_ServiceContainer* services, IStringObject* url);
  // The targets of the open workspace, under a workspace-rooted workspace item.
  HRESULT GetChildren(IEnumObjects** out) override;
  HRESULT HasChildren(LONG* flag) override;
};

namespace qxlib {
// The children of a drive or folder: its parent, the "Folders" node, the "Workspaces" and "Targets" nodes in
// the full development environment, the "Files" node (flagged when the folder is) and the "Libraries" node.
HRESULT DirectoryChildren(IUB_ProviderItem* item, IQX_ServiceContainer* services, IStringObject* url, bool flagged,
                          IEnumObjects** out);
}  // namespace qxlib

using FileItemCreator = HRESULT (*)(IQX_ServiceContainer*, IStringObject*, REFIID, void**);

QX_PROVIDER_API HRESULT PL_CreateFileProvider(IQX_ServiceContainer* services, REFIID riid, void** out);
QX_PROVIDER_API HRESULT PL_CreateComputerItem(IQX_ServiceContainer* services, IStringObject* url, REFIID riid,
                                              void** out);
QX_PROVIDER_API HRESULT FP_CreateDriveItem(IQX_ServiceContainer* services, IStringObject* url, REFIID riid, void** out);
QX_PROVIDER_API HRESULT FP_CreateDriveExpansions(IQX_ServiceContainer* services, IStringObject* url, REFIID riid,
                                                 void** out);
// The folder item of a URL text, as the browsers' New Folder makes it.
QX_PROVIDER_API HRESULT FP_CreateFolderItem(IQX_ServiceContainer* services, LPCWSTR url, REFIID riid, void** out);
QX_PROVIDER_API HRESULT FP_CreateFolderExpansions(IQX_ServiceContainer* services, IStringObject* url, REFIID riid,
                                                  void** out);
QX_PROVIDER_API HRESULT UB_CreateLibraryExpansions(IQX_ServiceContainer* services, IStringObject* url, REFIID riid,
                                                   void** out);
QX_PROVIDER_API HRESULT FP_CreateLibraryListItem(IQX_ServiceContainer* services, IStringObject* url, REFIID riid,
                                                 void** out);
QX_PROVIDER_API HRESULT FP_CreateLibraryListExpansions(IQX_ServiceContainer* services, IStringObject* url,
                                                       REFIID riid, void** out);
QX_PROVIDER_API HRESULT FP_CreateFileItem(IQX_ServiceContainer* services, IStringObject* url, LONG iconIndex,
                                          REFIID riid, void** out);
// FP_CreateFileExpansions: painter_exports.h.
QX_PROVIDER_API HRESULT FP_CreateWorkspacesNode(IQX_ServiceContainer* services, IStringObject* url, REFIID riid,
                                                void** out);
QX_PROVIDER_API HRESULT FP_CreateTargetsNode(IQX_ServiceContainer* services, IStringObject* url, REFIID riid,
                                             void** out);

#include "providers/workspace_items.h"
