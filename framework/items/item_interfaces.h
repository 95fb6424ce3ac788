// item_interfaces.h - the interfaces of a browser item: the item itself, its named properties and the
// folder flag with the process-wide folder text. Callers reach them by slot, so the order of the virtual
// functions is fixed: 0 QueryInterface, 1 AddRef, 2 Release, then the numbered operations.
#pragma once

#include <ide_property_set.h>
#include <qxshr190/objects.h>
#include <windows.h>

// {C025C045-9402-11D1-9847-0060B01AC697}
inline constexpr IID IID_IUB_ProviderItem = {0xC025C045, 0x9402, 0x11D1, {0x98, 0x47, 0x00, 0x60, 0xB0, 0x1A, 0xC6, 0x97}};
// {4D3761DA-BC09-46BF-B0E2-350964E7F94A}
inline constexpr IID IID_IQxFolderQuilletExt = {
    0x4D3761DA, 0xBC09, 0x46BF, {0xB0, 0xE2, 0x35, 0x09, 0x64, 0xE7, 0xF9, 0x4A}};
// {C025C043-9402-11D1-9847-0060B01AC697}: a context-menu command of an item.
inline constexpr IID IID_IQX_Action = {0xC025C043, 0x9402, 0x11D1, {0x98, 0x47, 0x00, 0x60, 0xB0, 0x1A, 0xC6, 0x97}};

struct IUB_ProviderItem : IUnknown {
  // 3: an enumerator over the children (Next gives one at a time); E_FAIL for an item without children.
  virtual HRESULT GetChildren(IEnumObjects** out) = 0;
  // 4: an enumerator over the context-menu commands (IQX_Action objects); E_FAIL when the item has none.
  virtual HRESULT GetCommands(IEnumObjects** out) = 0;
  // 5
  virtual HRESULT HasChildren(LONG* flag) = 0;
  // 6: destroys the object; bit 0 of the flags also gives its memory back.
  virtual void DeletingDestructor(UINT flags) = 0;
  // 7: the parent item, referenced for the caller.
  virtual HRESULT CreateParentItem(IUB_ProviderItem** out) = 0;
};


// The folder flag of an item and one text shared by every item of the process.
struct IQxFolderQuilletExt : IUnknown {
  // 3, 4
  virtual HRESULT SetFlag(BYTE flag) = 0;
  virtual HRESULT GetFlag(BYTE* flag) = 0;
  // 5: the shared text itself, valid until the next SetFolderPath.
  virtual HRESULT GetFolderPath(LPCWSTR* text) = 0;
  // 6: replaces the shared text with a copy of the text.
  virtual HRESULT SetFolderPath(LPCWSTR text) = 0;
};
