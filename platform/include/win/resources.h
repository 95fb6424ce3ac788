// resources.h - module resources: what each module registers when it loads, and the functions that read it.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "win/menus.h"
#include "win/text.h"

#define RT_CURSOR MAKEINTRESOURCEW(1)
#define RT_BITMAP MAKEINTRESOURCEW(2)
#define RT_ICON MAKEINTRESOURCEW(3)
#define RT_MENU MAKEINTRESOURCEW(4)
#define RT_DIALOG MAKEINTRESOURCEW(5)
#define RT_STRING MAKEINTRESOURCEW(6)
#define RT_ACCELERATOR MAKEINTRESOURCEW(9)
#define RT_RCDATA MAKEINTRESOURCEW(10)
#define RT_GROUP_CURSOR MAKEINTRESOURCEW(12)
#define RT_GROUP_ICON MAKEINTRESOURCEW(14)
#define RT_VERSION MAKEINTRESOURCEW(16)
#define RT_HTML MAKEINTRESOURCEW(23)
#define RT_MANIFEST MAKEINTRESOURCEW(24)

#define IMAGE_BITMAP 0
#define IMAGE_ICON 1
#define IMAGE_CURSOR 2
#define LR_DEFAULTCOLOR 0x00000000
#define LR_MONOCHROME 0x00000001
#define LR_LOADFROMFILE 0x00000010
#define LR_LOADTRANSPARENT 0x00000020
#define LR_DEFAULTSIZE 0x00000040
#define LR_VGACOLOR 0x00000080
#define LR_LOADMAP3DCOLORS 0x00001000
#define LR_CREATEDIBSECTION 0x00002000
#define LR_SHARED 0x00008000

WINBASEAPI int WINAPI LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int bufferMax);
WINBASEAPI HICON WINAPI LoadIconW(HINSTANCE instance, LPCWSTR name);
WINBASEAPI HCURSOR WINAPI LoadCursorW(HINSTANCE instance, LPCWSTR name);
WINBASEAPI HBITMAP WINAPI LoadBitmapW(HINSTANCE instance, LPCWSTR name);
WINBASEAPI HANDLE WINAPI LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy, UINT flags);
WINBASEAPI BOOL WINAPI DestroyIcon(HICON icon);
WINBASEAPI BOOL WINAPI DestroyCursor(HCURSOR cursor);
WINBASEAPI HICON WINAPI CopyIcon(HICON icon);
WINBASEAPI HMENU WINAPI LoadMenuW(HINSTANCE instance, LPCWSTR name);
WINBASEAPI HACCEL WINAPI LoadAcceleratorsW(HINSTANCE instance, LPCWSTR name);
WINBASEAPI HRSRC WINAPI FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
WINBASEAPI HRSRC WINAPI FindResourceExW(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language);
WINBASEAPI HGLOBAL WINAPI LoadResource(HMODULE module, HRSRC resource);
WINBASEAPI LPVOID WINAPI LockResource(HGLOBAL data);
WINBASEAPI DWORD WINAPI SizeofResource(HMODULE module, HRSRC resource);
WINBASEAPI BOOL WINAPI FreeResource(HGLOBAL data);

namespace platform {

// A resource is named by a number or by a case-insensitive name; "#12" names number 12.
class ResourceName {
 public:
  ResourceName() = default;
  ResourceName(int id) : m_id(static_cast<WORD>(id)) {}
  ResourceName(const char16_t* name) {
    if (IS_INTRESOURCE(name))
      m_id = static_cast<WORD>(reinterpret_cast<uintptr_t>(name));
    else
      Assign(name);
  }
  ResourceName(std::u16string_view name) { Assign(name); }

  bool IsId() const { return m_name.empty(); }
  bool Empty() const { return m_name.empty() && m_id == 0; }
  WORD Id() const { return m_id; }
  const std::u16string& Name() const { return m_name; }
  bool operator==(const ResourceName& other) const { return m_id == other.m_id && m_name == other.m_name; }

 private:
  void Assign(std::u16string_view name) {
    if (name.size() > 1 && name[0] == u'#') {
      unsigned value = 0;
      for (char16_t c : name.substr(1)) {
        if (c < u'0' || c > u'9' || value > 0xFFFF) return AssignText(name);
        value = value * 10 + (c - u'0');
      }
      m_id = static_cast<WORD>(value);
      return;
    }
    AssignText(name);
  }
  void AssignText(std::u16string_view name) { m_name = text::ToUpper(name); }

  WORD m_id = 0;
  std::u16string m_name;  // upper-cased
};

struct StringResource {
  UINT id;
  std::u16string_view text;
};

// An icon, cursor or bitmap: its size and, when the caller has them, its pixels (32-bit BGRA rows).
struct ImageResource {
  int width = 32;
  int height = 32;
  std::vector<BYTE> pixels = {};
};

// A control of a dialog template. Position and size are in dialog units.
struct DialogControl {
  std::u16string className = {};  // "Button", "Edit", "Static", "ListBox", "ComboBox", "ScrollBar" or registered
  int id = 0;
  std::u16string text = {};  // for icon and bitmap statics, the image's resource name ("#101" for a number)
  DWORD style = 0;           // WS_CHILD is implied
  short x = 0, y = 0, cx = 0, cy = 0;
  DWORD exStyle = 0;
};

struct DialogTemplate {
  DWORD style = 0;
  DWORD exStyle = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  std::u16string caption = {};
  std::u16string fontFace = {};  // with DS_SETFONT
  WORD pointSize = 8;
  std::u16string className = {};  // empty: the standard dialog class
  ResourceName menu = {};
  std::vector<DialogControl> controls = {};
};

// A menu item; an item with items of its own is a popup. flags are MF_* (MF_SEPARATOR, MF_GRAYED, MF_CHECKED...).
struct MenuEntry {
  std::u16string text = {};
  UINT id = 0;
  UINT flags = 0;
  std::vector<MenuEntry> items = {};
};

// Registration, called by each module from a static initialiser with its own instance.
PLATFORM_API void RegisterStrings(HINSTANCE instance, std::initializer_list<StringResource> strings);
PLATFORM_API void RegisterDialog(HINSTANCE instance, ResourceName name, DialogTemplate dialog);
PLATFORM_API void RegisterMenu(HINSTANCE instance, ResourceName name, std::vector<MenuEntry> items);
PLATFORM_API void RegisterAccelerators(HINSTANCE instance, ResourceName name, std::vector<ACCEL> entries);
PLATFORM_API void RegisterIcon(HINSTANCE instance, ResourceName name, ImageResource image);
PLATFORM_API void RegisterCursor(HINSTANCE instance, ResourceName name, ImageResource image);
PLATFORM_API void RegisterBitmap(HINSTANCE instance, ResourceName name, ImageResource image);
PLATFORM_API void RegisterData(HINSTANCE instance, ResourceName type, ResourceName name, std::vector<BYTE> bytes);
// Forgets everything a module registered (when it unloads).
PLATFORM_API void UnregisterResources(HINSTANCE instance);

// What an icon, cursor or bitmap handle stands for; false when it names none.
struct ImageInfo {
  UINT type = IMAGE_BITMAP;
  int width = 0;
  int height = 0;
  HINSTANCE instance = nullptr;
  ResourceName name;
  bool shared = false;
  const std::vector<BYTE>* pixels = nullptr;
};
PLATFORM_API bool DescribeImage(HANDLE image, ImageInfo* info);
// Frees an image that is not shared (for the GDI's DeleteObject on bitmaps).
PLATFORM_API bool ReleaseImage(HANDLE image);
// A new image handle of its own, standing for the named resource image at that size (an icon an image list
// hands out, for example); the caller frees it as it frees a loaded one.
PLATFORM_API HANDLE NewImage(UINT type, int width, int height, HINSTANCE instance, ResourceName name);

}  // namespace platform
