// class_items.h - the class-browser items the tree and list browsers show below a library entry: the
// "Browse Categories" folder, one category item per category, the folders that hang one member, structure,
// control or Gridlet object below a category, and the member leaves with their paste texts.
//
// Every item is made again from its URL alone; the category items gather their children from the class
// queries of the target's virtual machine (member_collectors.cpp) or from a hidden Gridlet control.
#pragma once

#include <qxsys190/context.h>

#include <string>

#include "framework/holders/list_object_ptr.h"
#include "framework/items/expansion_item.h"
#include "framework/items/object_item.h"

class CBR_ObjectItem : public CUB_ObjectItem {
 public:
  CBR_ObjectItem(IQX_ServiceContainer* services, IStringObject* url) : CUB_ObjectItem(services, url) {}
};

class CBR_ExpansionItem : public CUB_ExpansionItem {
 public:
  CBR_ExpansionItem(IQX_ServiceContainer* services, IStringObject* url) : CUB_ExpansionItem(services, url) {}
};

// A member: its prototype or declaration as label, an image by member kind, a text to paste into a script.
class CBR_TextItem : public CBR_ObjectItem {
 public:
  // memberKind is a category letter ("e", "f", "x", "p", "i", "v", "g", "d", ...); null or empty for none.
  CBR_TextItem(IQX_ServiceContainer* services, IStringObject* url, IStringObject* memberKind);

  // "&Edit" and "P&roperties..." for events and functions, "P&roperties..." for external functions.
  HRESULT GetCommands(IEnumObjects** out) override;
  // "Paste": the text a script takes for the member; other names as every item answers them.
  HRESULT GetProperty(IStringObject* name, IStringObject** value) override;

  static LONG LiveCount();
  // The position of the leaf's image in the strip of member images.
  int MemberImage() const { return m_memberImage; }

 protected:
  ~CBR_TextItem() override;

 private:
  std::u16string PasteText() const;

  IdeContext* m_context;
  StringObjectPtr m_memberKind;
  int m_memberImage = 2;
};

// One category of a class (Properties, Events, ...), or one structure, control or Gridlet object.
class CBR_CategoryItem : public CBR_ObjectItem {
 public:
  CBR_CategoryItem(IQX_ServiceContainer* services, IStringObject* url);

  // The collector of the category letter; E_FAIL for letters without one.
  HRESULT GetChildren(IEnumObjects** out) override;
  // "&Edit" for one structure.
  HRESULT GetCommands(IEnumObjects** out) override;

  // The run-time context of the URL's target, cached once found; null when it cannot be reached.
  IdeContext* GetTargetContext();

  // The class of the object the URL names, in the target's machine; also sets the class kind from "type".
  DWORD ResolveObjectClass(IdeContext* context);
  // The body of a member's script (without its first and last lines) copied into the target's pool, which
  // the caller frees it from; null without a target.
  LPWSTR ExtractScriptBody(LPCWSTR text);

  WCHAR Letter() const { return m_letter; }
  WORD ClassKind() const { return m_classKind; }
  static LONG LiveCount();

 protected:
  ~CBR_CategoryItem() override;

 private:
  HRESULT CollectProperties(IEnumObjects** out);
  HRESULT CollectEventsAndFunctions(IEnumObjects** out);
  HRESULT CollectStructures(IEnumObjects** out);
  HRESULT CollectStructureFields(IEnumObjects** out);
  HRESULT CollectControls(IEnumObjects** out);
  HRESULT CollectControlChildren(IEnumObjects** out);
  HRESULT CollectGridletCategories(IEnumObjects** out);
  HRESULT CollectGridletAttributes(IEnumObjects** out, IdeContext* context);
  HRESULT CollectGridletObjects(IEnumObjects** out, IdeContext* context);
  bool HasScriptBody(DWORD handle, WORD index);
  // The frame of every collector: an empty children list (E_POINTER without one) and the target's context
  // (E_FAIL without one).
  HRESULT BeginCollecting(ListObjectPtr& list, IdeContext** context);
  // From "classid" and "classhnd" when the URL has them, else the resolved class of the object.
  DWORD ClassOfItem(IdeContext* context);

  WCHAR m_letter = u' ';
  WORD m_classKind = 0x408A;
  IdeContext* m_targetContext = nullptr;  // not owned
  StringObjectPtr m_gridletType;
};

// The "Properties" folder that holds one member leaf.
class CBR_PropertiesExpansion : public CBR_ExpansionItem {
 public:
  CBR_PropertiesExpansion(IQX_ServiceContainer* services, IStringObject* url, IStringObject* text);
  HRESULT GetChildren(IEnumObjects** out) override;

 private:
  StringObjectPtr m_text;
  StringObjectPtr m_memberKind;
};

// The folders that hold the category item of one structure or control, nested control and Gridlet object.
class CBR_WrapperItem : public CBR_ExpansionItem {
 public:
  CBR_WrapperItem(IQX_ServiceContainer* services, IStringObject* url, LPCWSTR type);
  HRESULT GetChildren(IEnumObjects** out) override;
};

class CBR_ControlItem : public CBR_WrapperItem {
 public:
  CBR_ControlItem(IQX_ServiceContainer* services, IStringObject* url)
      : CBR_WrapperItem(services, url, u"ControlItem") {}
};

class CBR_ControlSubItem : public CBR_WrapperItem {
 public:
  CBR_ControlSubItem(IQX_ServiceContainer* services, IStringObject* url)
      : CBR_WrapperItem(services, url, u"ControlSubItem") {}
};

class CBR_GTItem : public CBR_WrapperItem {
 public:
  CBR_GTItem(IQX_ServiceContainer* services, IStringObject* url) : CBR_WrapperItem(services, url, u"GTItem") {}
};

// "Browse Categories": one category item per letter that the entry's kind (or the browsed letter) offers.
class CBR_CategoryExpansion : public CBR_ExpansionItem {
 public:
  CBR_CategoryExpansion(IQX_ServiceContainer* services, IStringObject* url);
  HRESULT GetChildren(IEnumObjects** out) override;

  // The letters of the categories, in order; null for none.
  const char16_t* Categories() const { return m_categories; }

 private:
  const char16_t* m_categories = nullptr;
};

#define QX_CLASS_ITEMS_EXPORT extern "C" __attribute__((visibility("default")))

// The creators the library provider calls: each answers the new item as IUB_ProviderItem, or
// E_OUTOFMEMORY.
QX_CLASS_ITEMS_EXPORT HRESULT CBR_CreateTextItem(IQX_ServiceContainer* services, IStringObject* url,
                                                 IUB_ProviderItem** out);
QX_CLASS_ITEMS_EXPORT HRESULT CBR_CreateCategoryItem(IQX_ServiceContainer* services, IStringObject* url,
                                                     IUB_ProviderItem** out);
QX_CLASS_ITEMS_EXPORT HRESULT CBR_CreateCategoryExpansion(IQX_ServiceContainer* services, IStringObject* url,
                                                          IUB_ProviderItem** out);
