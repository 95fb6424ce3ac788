// dotnet_items.h - the .NET assemblies a target references, as browser items: an assembly shows its types,
// structures and enumerations; a type its methods, properties and nested types; an enumeration its fields.
// What an assembly holds comes from the IDE's metadata library, loaded when an assembly is first expanded
// and kept loaded while any item holds one of its objects.
#pragma once

#include <qxmt190.h>

#include <memory>
#include <vector>

#include "framework/holders/list_object_ptr.h"
#include "framework/items/expansion_item.h"
#include "framework/items/object_item.h"
#include "providers/actions.h"
#include "providers/ide_modules.h"

// {991E5C79-1F34-4CF9-BF6F-1F44586C809D}: an assembly item answers it with itself.
inline constexpr IID IID_IQX_DotNetAssemblyItem = {
    0x991E5C79, 0x1F34, 0x4CF9, {0xBF, 0x6F, 0x1F, 0x44, 0x58, 0x6C, 0x80, 0x9D}};

namespace qxlib {
// The metadata library, held by every item that holds one of its objects.
using MetadataModule = std::shared_ptr<IdeModule>;
}  // namespace qxlib

class CUB_DotNetAssembly final : public CUB_ObjectItem {
 public:
  CUB_DotNetAssembly(IQX_ServiceContainer* services, IStringObject* url, IQX_DotNetAssemblies* assemblies,
                     LPCWSTR target, LPCWSTR path);

  HRESULT QueryInterface(REFIID riid, void** out) override;
  HRESULT GetChildren(IEnumObjects** out) override;
  HRESULT GetCommands(IEnumObjects** out) override;
  // Also "NoEditAction" and ".NetDetail".
  HRESULT GetProperty(IStringObject* name, IStringObject** value) override;

  // Whether type labels are full names ("SystemTree_DotNetFullName" of section "qx", read by each new
  // assembly item).
  static bool FullNames();

 private:
  ~CUB_DotNetAssembly() override;
  void RegisterTypes(IQX_DNACollection* types, IPropertySetObject* table, int depth);
  // A metadata file the library refused as malformed: the label says so and a message names the file, the line
  // and the problem, once.
  void ShowMalformed(const qxlib::IdeModule& module);

  InterfacePtr<IQX_DotNetAssemblies> m_assemblies;
  StringObjectPtr m_target;
  StringObjectPtr m_path;
  qxlib::MetadataModule m_module;  // declared before the entry: released after it
  InterfacePtr<IQX_DNAEntry> m_entry;
  bool m_malformedShown = false;
};

// The member and type items: a node of the metadata library and what kind of member it is.
class CUB_DotNetBaseItem : public CUB_ObjectItem {
 public:
  enum Kind : LONG { kProperty = 1, kMethod = 2, kEvent = 3, kType = 4, kEnumeration = 5 };

  CUB_DotNetBaseItem(IQX_ServiceContainer* services, IStringObject* url, qxlib::MetadataModule module,
                     IQX_DNANode* node, LONG kind, LPCWSTR text);
  // The parent only.
  HRESULT GetChildren(IEnumObjects** out) override;
  // "P&roperties...", which the painter handles.
  HRESULT GetCommands(IEnumObjects** out) override;
  // Also "NoEditAction", ".NetDetail" and "Paste".
  HRESULT GetProperty(IStringObject* name, IStringObject** value) override;

 protected:
  ~CUB_DotNetBaseItem() override;
  HRESULT StartChildren(ListObjectPtr& list);
  [[nodiscard]] std::u16string PasteText() const;

  qxlib::MetadataModule m_module;
  InterfacePtr<IQX_DNANode> m_node;
  LONG m_kind;
};

class CUB_DotNetPropertyItem final : public CUB_DotNetBaseItem {
 public:
  // A property node, or an enumeration's field text (then node is null).
  CUB_DotNetPropertyItem(IQX_ServiceContainer* services, IStringObject* url, qxlib::MetadataModule module,
                         IQX_DNANode* node, LPCWSTR fieldText);
};

class CUB_DotNetMethodItem final : public CUB_DotNetBaseItem {
 public:
  CUB_DotNetMethodItem(IQX_ServiceContainer* services, IStringObject* url, qxlib::MetadataModule module,
                       IQX_DNANode* node);
};

class CUB_DotNetEventItem final : public CUB_DotNetBaseItem {
 public:
  CUB_DotNetEventItem(IQX_ServiceContainer* services, IStringObject* url, qxlib::MetadataModule module,
                      IQX_DNANode* node);
};

class CUB_DotNetTypeItem final : public CUB_DotNetBaseItem {
 public:
  CUB_DotNetTypeItem(IQX_ServiceContainer* services, IStringObject* url, qxlib::MetadataModule module,
                     IQX_DNANode* node);
  // The parent, then methods, properties and the nested types, structures and enumerations.
  HRESULT GetChildren(IEnumObjects** out) override;
};

class CUB_DotNetEnumerationItem final : public CUB_DotNetBaseItem {
 public:
  CUB_DotNetEnumerationItem(IQX_ServiceContainer* services, IStringObject* url, qxlib::MetadataModule module,
                            IQX_DNANode* node);
  // The parent, then one node of the fields.
  HRESULT GetChildren(IEnumObjects** out) override;
};

// The category nodes: the members of a collection that one node lists.
class CUB_DNAExpansions : public CUB_ExpansionItem {
 public:
  enum class Lists { Types, Structures, NestedTypes, Enumerations, Methods, Events, Properties, Fields };

  CUB_DNAExpansions(IQX_ServiceContainer* services, IStringObject* url, qxlib::MetadataModule module,
                    IQX_DNACollection* members, Lists lists);
  // The fields node of an enumeration: its field texts, which live while the enumeration's node does.
  CUB_DNAExpansions(IQX_ServiceContainer* services, IStringObject* url, qxlib::MetadataModule module,
                    IQX_DNANode* owner, std::vector<StringObjectPtr> fields);
  HRESULT GetChildren(IEnumObjects** out) override;

 protected:
  ~CUB_DNAExpansions() override;

  qxlib::MetadataModule m_module;
  InterfacePtr<IQX_DNACollection> m_members;
  Lists m_lists;
  std::vector<StringObjectPtr> m_fields;  // the fields node's texts
  InterfacePtr<IQX_DNANode> m_fieldOwner;  // the enumeration that owns them
};

#define QX_DECLARE_DNA_EXPANSIONS(name)                                                              \
  class name final : public CUB_DNAExpansions {                                                      \
   public:                                                                                           \
    using CUB_DNAExpansions::CUB_DNAExpansions;                                                      \
  };
QX_DECLARE_DNA_EXPANSIONS(CUB_DNATypeExpansions)
QX_DECLARE_DNA_EXPANSIONS(CUB_DNAEnumerationExpansions)
QX_DECLARE_DNA_EXPANSIONS(CUB_DNAMethodExpansions)
QX_DECLARE_DNA_EXPANSIONS(CUB_DNAPropertyExpansions)
QX_DECLARE_DNA_EXPANSIONS(CUB_DNAEnumerationFieldExpansions)
QX_DECLARE_DNA_EXPANSIONS(CUB_DNAStructureExpansions)
#undef QX_DECLARE_DNA_EXPANSIONS

// An action that posts its command to the painter window; S_OK also without a painter.
class CUB_DotNetAction final : public CUB_Action {
 public:
  CUB_DotNetAction(IQX_ServiceContainer* services, IStringObject* itemUrl, UINT labelId, LONG commandId);
  HRESULT Execute() override;

 private:
  LONG m_commandId;
};

// (container, URL, .NET assemblies interface, target text, path text, 1, interface id, out).
QX_PROVIDER_API HRESULT CUB_CreateDotNetAssembly(IQX_ServiceContainer* services, IStringObject* url,
                                                 IQX_DotNetAssemblies* assemblies, LPCWSTR target, LPCWSTR path,
                                                 LONG reserved, REFIID riid, void** out);
