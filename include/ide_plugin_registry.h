// ide_plugin_registry.h - the IDE's registry of plug-in services and the command interfaces of a plug-in, as
// the items that offer plug-in commands in their menus reach them. The host stand-in offers no plug-in registry:
// without it items contribute no plug-in commands.
#pragma once

#include <qxshr190/objects.h>
#include <windows.h>

// {249959C4-24C7-11D3-96A9-00C04F7947B1}
inline constexpr IID IID_IQX_PluginRegistry = {0x249959C4, 0x24C7, 0x11D3, {0x96, 0xA9, 0x00, 0xC0, 0x4F, 0x79, 0x47, 0xB1}};
// {4B397117-6753-4642-A2C1-D2A621A237A8}
inline constexpr IID IID_IQX_PluginCommandProvider = {
    0x4B397117, 0x6753, 0x4642, {0xA2, 0xC1, 0xD2, 0xA6, 0x21, 0xA2, 0x37, 0xA8}};

// Registered plug-in services by key; each key has the values "Type", "SRVCID" (the class identifier text
// under which the IDE knows the service) and a subkey "Schemora" with the number "State".
struct IQX_PluginRegistry : IUnknown {
  virtual HRESULT Reserved3() = 0;
  virtual HRESULT Reserved4() = 0;
  virtual HRESULT Reserved5() = 0;
  virtual HRESULT Reserved6() = 0;
  // 7: a text value of a key, referenced for the caller; E_FAIL when absent.
  virtual HRESULT GetStringValue(LPCWSTR key, LPCWSTR name, IStringObject** value) = 0;
  virtual HRESULT Reserved8() = 0;
  virtual HRESULT Reserved9() = 0;
  virtual HRESULT Reserved10() = 0;
  virtual HRESULT Reserved11() = 0;
  // 12: a number value of a key; E_FAIL when absent.
  virtual HRESULT GetNumberValue(LPCWSTR key, LPCWSTR name, DWORD* value) = 0;
  // 13: the key of the registered service at index, referenced for the caller; E_FAIL past the last one.
  virtual HRESULT EnumServiceKey(DWORD index, IStringObject** key) = 0;
};

// What a command tells about itself; the caller sets mask to the fields it asks for.
inline constexpr DWORD kPluginCommandText = 4;
struct QX_PluginCommandInfo {
  DWORD mask;
  DWORD state;
  DWORD style;
  DWORD image;
  BSTR text;  // the menu text, freed by the caller with SysFreeString; null when the command has none
  DWORD helpId;
  DWORD reserved1;
  DWORD reserved2;
};

// The command interfaces are automation interfaces: their own operations follow the four of IDispatch.
// An enumerator's Next answers S_OK with an element (referenced for the caller), anything else at the end.
struct IQX_PluginCommand : IDispatch {
  virtual HRESULT Reserved7() = 0;
  // 8
  virtual HRESULT GetCommandId(LONG* id) = 0;
  virtual HRESULT Reserved9() = 0;
  // 10
  virtual HRESULT GetInfo(QX_PluginCommandInfo* info) = 0;
};

struct IQX_PluginCommandEnum : IDispatch {
  // 7
  virtual HRESULT Next(IQX_PluginCommand** out) = 0;
};

struct IQX_PluginCommandGroup : IDispatch {
  virtual HRESULT Reserved7() = 0;
  virtual HRESULT Reserved8() = 0;
  // 9
  virtual HRESULT GetCommands(IQX_PluginCommandEnum** out) = 0;
};

struct IQX_PluginGroupEnum : IDispatch {
  // 7
  virtual HRESULT Next(IQX_PluginCommandGroup** out) = 0;
};

// Asked of the object the IDE registered under the plug-in's class identifier.
struct IQX_PluginCommandProvider : IDispatch {
  virtual HRESULT Reserved7() = 0;
  // 8: the command groups for a kind of item ("Workspace", "Library", "Target", "QXObject").
  virtual HRESULT GetCommandGroups(BSTR contextKind, IQX_PluginGroupEnum** out) = 0;
  virtual HRESULT Reserved9() = 0;
  virtual HRESULT Reserved10() = 0;
  // 11: runs the plug-in's command on the item of the URL; what goes to the last argument is the plug-in's.
  virtual HRESULT Execute(LONG command, BSTR itemUrl, LONG* result) = 0;
};
