// namespace_items.h - the namespaces of a target's entries: the namespace item, which shows one folder per
// entry kind the environment allows, the folder of the namespaces nested in it, and the kind folders, each
// listing the entries of its kind that lie directly in the namespace, in every library of the target.
#pragma once

#include "framework/items/object_item.h"
#include "providers/actions.h"
#include "providers/library_expansion_item.h"

class CUB_Namespace final : public CUB_ObjectItem {
 public:
  CUB_Namespace(IQX_ServiceContainer* services, IStringObject* url, IStringObject* comment);

  HRESULT GetChildren(IEnumObjects** out) override;
  HRESULT GetCommands(IEnumObjects** out) override;
  // Also "Comment".
  HRESULT GetProperty(IStringObject* name, IStringObject** value) override;

 private:
  StringObjectPtr m_comment;
};

class CUB_NamespaceExpansions final : public CUB_LibraryExpansionItem {
 public:
  CUB_NamespaceExpansions(IQX_ServiceContainer* services, IStringObject* url);
  static HRESULT Create(IQX_ServiceContainer* services, IStringObject* url, REFIID riid, void** out);

  HRESULT GetChildren(IEnumObjects** out) override;
  HRESULT HasChildren(LONG* flag) override;
};

namespace qxlib {

// What a kind folder of a namespace is: its label, its suffixes and how it lists.
struct NamespaceFolderKind {
  UINT type;
  UINT altLabel;  // shown instead when the flags and altMask give 0; 0: none
  DWORD altMask;
  LPCWSTR exportSuffix;
  LPCWSTR entrySuffix;
  WCHAR test;
  bool namespaced;
  bool sourceLine;
  bool shared;  // listed by the library folder's shared namespace listing
  EntryItemCreator create;
};

// The base of the eleven kind folders.
class NamespaceKindFolder : public CUB_LibraryExpansionItem {
 public:
  NamespaceKindFolder(IQX_ServiceContainer* services, IStringObject* url, const NamespaceFolderKind& kind);
  HRESULT GetChildren(IEnumObjects** out) override;
  // Whether a library of the target holds an entry the folder lists.
  HRESULT HasChildren(LONG* flag) override;

 private:
  [[nodiscard]] TargetListing Listing() const;
  const NamespaceFolderKind& m_kind;
};

}  // namespace qxlib

#define QX_DECLARE_NAMESPACE_FOLDER(name)                                                           \
  class name final : public qxlib::NamespaceKindFolder {                                            \
   public:                                                                                          \
    name(IQX_ServiceContainer* services, IStringObject* url);                                       \
    static HRESULT Create(IQX_ServiceContainer* services, IStringObject* url, REFIID riid, void** out); \
  };
QX_DECLARE_NAMESPACE_FOLDER(CUB_NSFunctionExpansions)
QX_DECLARE_NAMESPACE_FOLDER(CUB_NSMenuExpansions)
QX_DECLARE_NAMESPACE_FOLDER(CUB_NSStructureExpansions)
QX_DECLARE_NAMESPACE_FOLDER(CUB_NSUserObjectExpansions)
QX_DECLARE_NAMESPACE_FOLDER(CUB_NSWindowExpansions)
QX_DECLARE_NAMESPACE_FOLDER(CUB_NSApplicationExpansions)
QX_DECLARE_NAMESPACE_FOLDER(CUB_NSGridletExpansions)
QX_DECLARE_NAMESPACE_FOLDER(CUB_NSPipeLineExpansions)
QX_DECLARE_NAMESPACE_FOLDER(CUB_NSProjectExpansions)
QX_DECLARE_NAMESPACE_FOLDER(CUB_NSProxyExpansions)
QX_DECLARE_NAMESPACE_FOLDER(CUB_NSQueryExpansions)
#undef QX_DECLARE_NAMESPACE_FOLDER

// (container, URL, reserved: 1, interface id, out).
QX_PROVIDER_API HRESULT CUB_CreateNamespace(IQX_ServiceContainer* services, IStringObject* url, LONG reserved,
                                            REFIID riid, void** out);
