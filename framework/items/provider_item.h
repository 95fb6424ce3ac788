// provider_item.h - the base of every item the browsers show: a counted object named by a URL that answers
// its standard properties, creates its parent and offers members its derived classes share.
//
// Derived classes set the protected fields in their constructors and override the operations they answer
// (children, commands, has-children, properties). Items live in the shared allocator: create them with new
// (null when there is no memory) and let the last Release destroy them.
#pragma once

#include <ide_services.h>
#include <qxshr190.h>
#include <windows.h>
#include <cstddef>
#include <optional>
#include <string_view>

#include "framework/holders/interface_ptr.h"
#include "framework/holders/string_object_ptr.h"
#include "framework/items/item_interfaces.h"
#include "framework/utilities/counted_object.h"

// A property name and the member that holds its text, in an item class's static table: each name's length is
// known when compiling rather than counted at every question.
template <typename Item>
struct NamedTextField {
  std::u16string_view name;
  StringObjectPtr Item::*field;
};

// The item's member that the table names, or null.
template <typename Item, size_t N>
const StringObjectPtr* FieldNamed(const Item& item, const NamedTextField<Item> (&fields)[N], std::u16string_view name) {
  for (const auto& entry : fields)
    if (entry.name == name) return &(item.*entry.field);
  return nullptr;
}

// The keys a browser registers a shown item under, in the pieces an item may know them in: its URL's identity
// key is identityBefore, name and identityAfter one after the other; its "object" part is name; its "path" part
// is path (none: the URL has none). Views valid while the item lives and keeps its URL.
struct UrlKeyPieces {
  std::u16string_view identityBefore;
  std::u16string_view name;
  std::u16string_view identityAfter;
  std::optional<std::u16string_view> path;
};

class CUB_ProviderItem
    : public qxlib::CountedObject<IUB_ProviderItem, IQX_PropertySet, IQX_IdleRequest, IQxFolderQuilletExt> {
 public:
  // Holds a reference to the container and to the URL (which may be null).
  CUB_ProviderItem(IQX_ServiceContainer* services, IStringObject* url);

  // IUnknown: the item, its property set and its folder flag; IQX_IdleRequest is not answered.
  HRESULT QueryInterface(REFIID riid, void** out) override;

  // IUB_ProviderItem
  HRESULT GetChildren(IEnumObjects** out) override;
  HRESULT GetCommands(IEnumObjects** out) override;
  HRESULT HasChildren(LONG* flag) override;
  // The "^Parents" node of the URL with "object" and "type" removed and "path" one level up.
  HRESULT CreateParentItem(IUB_ProviderItem** out) override;

  // IQX_PropertySet: "URL", "Type", "Label", "Paste", "Size", "Modification Date", "Attributes", "Version",
  // "PluginURL"; any other name is asked of GetLongProperty and answered as decimal text.
  HRESULT GetProperty(IStringObject* name, IStringObject** value) override;
  HRESULT SetProperty(IStringObject* name, IStringObject* value) override;
  HRESULT Reserved5(void* argument) override;
  HRESULT Reserved6(void* argument) override;
  // "ImageIndex", "SelectedImageIndex", "ExpandedImageIndex", "StateImageIndex" when set (not -1).
  HRESULT GetLongProperty(IStringObject* name, LONG* value) override;
  HRESULT SetLongProperty(IStringObject* name, LONG value) override;
  HRESULT Reserved9(void* first, void* second) override;
  HRESULT Reserved10(void* first, void* second) override;

  // IQX_IdleRequest: items never register for idle time.
  HRESULT OnIdle() override;

  // IQxFolderQuilletExt
  HRESULT SetFlag(BYTE flag) override;
  HRESULT GetFlag(BYTE* flag) override;
  HRESULT GetFolderPath(LPCWSTR* text) override;
  HRESULT SetFolderPath(LPCWSTR text) override;

  // Items alive in the process, and the two default images (closed and open folder) that the first of
  // them registered in the browsers' image list; -1 until registered.
  static LONG LiveItemCount();
  static LONG DefaultImageIndex(int which);

  // What the source-control menus read of an item, borrowed.
  IQX_ServiceContainer* Services() const { return m_services.Get(); }
  IStringObject* UrlObject() const { return m_url.Get(); }
  IStringObject* LabelObject() const { return m_label.Get(); }
  IStringObject* TypeObject() const { return m_type.Get(); }
  // The keys of the item's URL as a browser reads them from it, when the item knows them without the URL
  // being read again; false when it does not (the browser then reads the URL).
  virtual bool GetUrlKeyPieces(UrlKeyPieces& pieces) const;
  // Appends the commands that registered plug-in services offer for the kind of item ("Workspace",
  // "Library", "Target" or "QXObject"); the item's "PluginURL" maps each command back to its service.
  void AppendServiceCommands(ICollectionObject* commands, LPCWSTR contextKind);

 protected:
  ~CUB_ProviderItem() override;

  // GetProperty for a name whose text the caller already read: a derived item that looked at the name
  // first hands its text on rather than having it read again.
  HRESULT GetPropertyNamed(IStringObject* name, std::u16string_view wanted, IStringObject** value);
  // The blank every item's label, type and version start as: one string object shared by all items.
  static const StringObjectPtr& BlankText();

  // The type from a string resource of this module, also written into the URL's "type".
  HRESULT SetTypeFromString(UINT resourceId);
  // Library listing through the virtual machine's module; nothing is called through an entry point the
  // module lacks. The path object's reference is taken over. *library is null when it did not open.
  HRESULT OpenLibraryManager(StringObjectPtr path, void** library, HMODULE vm);
  HRESULT ListLibraryEntries(void* library, LPCWSTR pattern, void* unused, void* entryList, HMODULE vm);
  HRESULT CloseLibraryManager(void* library, HMODULE vm);

  // Room for (length + 1) characters on the IDE heap, for a list-box line or a string; the caller fills
  // it and frees it with ShrHeapFree. The string object's reference is taken over.
  HRESULT AllocListBoxTextBuffer(HWND listBox, int index, LPWSTR* buffer);
  HRESULT AllocStringBuffer(StringObjectPtr text, LPWSTR* buffer);

  InterfacePtr<IQX_ServiceContainer> m_services;
  StringObjectPtr m_url;
  StringObjectPtr m_label;
  StringObjectPtr m_type;
  StringObjectPtr m_size;
  StringObjectPtr m_attributes;
  StringObjectPtr m_modificationDate;
  StringObjectPtr m_version;
  StringObjectPtr m_pluginUrl;
  LONG m_hasChildren = 0;
  LONG m_imageIndex = -1;
  LONG m_selectedImageIndex = -1;
  LONG m_expandedImageIndex = -1;
  LONG m_stateImageIndex = -1;
  BYTE m_folderFlag = 0;

 private:
  HRESULT CreateParentExpansions(IUB_ProviderItem** out);
};
