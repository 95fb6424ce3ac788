// shell.h - the shell over the drive map: item identifier lists, the desktop and drives namespace, file
// information, file operations, opening documents, dropped file lists, the folder picker and path helpers.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "win/ole.h"
#include "win/window.h"

// Item identifier lists: a chain of SHITEMID records ended by one of size 0.
#pragma pack(push, 1)
typedef struct _SHITEMID {
  USHORT cb;
  BYTE abID[1];
} SHITEMID, *LPSHITEMID;
typedef const SHITEMID* LPCSHITEMID;

typedef struct _ITEMIDLIST {
  SHITEMID mkid;
} ITEMIDLIST, *LPITEMIDLIST;
#pragma pack(pop)
typedef const ITEMIDLIST* LPCITEMIDLIST;
typedef ITEMIDLIST* PIDLIST_ABSOLUTE;
typedef const ITEMIDLIST* PCIDLIST_ABSOLUTE;
typedef ITEMIDLIST* PIDLIST_RELATIVE;
typedef const ITEMIDLIST* PCUIDLIST_RELATIVE;
typedef ITEMIDLIST* PITEMID_CHILD;
typedef const ITEMIDLIST* PCUITEMID_CHILD;
typedef const ITEMIDLIST* const* PCUITEMID_CHILD_ARRAY;

WINBASEAPI void WINAPI ILFree(LPITEMIDLIST pidl);
WINBASEAPI LPITEMIDLIST WINAPI ILClone(LPCITEMIDLIST pidl);
WINBASEAPI LPITEMIDLIST WINAPI ILCombine(LPCITEMIDLIST first, LPCITEMIDLIST second);
WINBASEAPI UINT WINAPI ILGetSize(LPCITEMIDLIST pidl);  // bytes, the terminator included
WINBASEAPI LPITEMIDLIST WINAPI ILFindLastID(LPCITEMIDLIST pidl);
WINBASEAPI BOOL WINAPI ILRemoveLastID(LPITEMIDLIST pidl);
WINBASEAPI BOOL WINAPI ILIsEqual(LPCITEMIDLIST a, LPCITEMIDLIST b);

// Special folders.
#define CSIDL_DESKTOP 0x0000
#define CSIDL_PERSONAL 0x0005
#define CSIDL_DRIVES 0x0011
#define CSIDL_FLAG_CREATE 0x8000
WINBASEAPI HRESULT WINAPI SHGetSpecialFolderLocation(HWND owner, int folder, PIDLIST_ABSOLUTE* pidl);
WINBASEAPI HRESULT WINAPI SHGetMalloc(LPMALLOC* malloc);
// The file system path of an absolute list; FALSE for items that are not in the file system (the computer).
WINBASEAPI BOOL WINAPI SHGetPathFromIDListW(PCIDLIST_ABSOLUTE pidl, LPWSTR path);

// Shell folders.
#define SHGDN_NORMAL 0x0000
#define SHGDN_INFOLDER 0x0001
#define SHGDN_FOREDITING 0x1000
#define SHGDN_FORADDRESSBAR 0x4000
#define SHGDN_FORPARSING 0x8000

#define SHCONTF_FOLDERS 0x0020
#define SHCONTF_NONFOLDERS 0x0040
#define SHCONTF_INCLUDEHIDDEN 0x0080
#define SHCONTF_STORAGE 0x0800

#define SFGAO_CANCOPY 0x00000001L
#define SFGAO_CANMOVE 0x00000002L
#define SFGAO_CANRENAME 0x00000010L
#define SFGAO_CANDELETE 0x00000020L
#define SFGAO_READONLY 0x00040000L
#define SFGAO_HIDDEN 0x00080000L
#define SFGAO_STREAM 0x00400000L
#define SFGAO_STORAGEANCESTOR 0x00800000L
#define SFGAO_FILESYSANCESTOR 0x10000000L
#define SFGAO_FOLDER 0x20000000L
#define SFGAO_FILESYSTEM 0x40000000L
#define SFGAO_HASSUBFOLDER 0x80000000L

#define STRRET_WSTR 0x0000
#define STRRET_OFFSET 0x0001
#define STRRET_CSTR 0x0002

typedef struct _STRRET {
  UINT uType;
  union {
    LPWSTR pOleStr;
    UINT uOffset;
    char cStr[MAX_PATH];
  };
} STRRET, *LPSTRRET;

// Copies a STRRET's text and frees what it held.
WINBASEAPI HRESULT WINAPI StrRetToBufW(STRRET* str, PCUITEMID_CHILD pidl, LPWSTR buffer, UINT size);

inline constexpr IID IID_IShellFolder = {0x000214E6, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_IEnumIDList = {0x000214F2, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

struct IBindCtx;
struct IEnumIDList : IUnknown {
  virtual HRESULT Next(ULONG count, PITEMID_CHILD* items, ULONG* fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumIDList** out) = 0;
};
typedef IEnumIDList* LPENUMIDLIST;

struct IShellFolder : IUnknown {
  virtual HRESULT ParseDisplayName(HWND owner, IBindCtx* bind, LPWSTR name, ULONG* eaten, PIDLIST_RELATIVE* pidl,
                                   ULONG* attributes) = 0;
  virtual HRESULT EnumObjects(HWND owner, DWORD flags, IEnumIDList** out) = 0;
  virtual HRESULT BindToObject(PCUIDLIST_RELATIVE pidl, IBindCtx* bind, REFIID riid, void** out) = 0;
  virtual HRESULT BindToStorage(PCUIDLIST_RELATIVE pidl, IBindCtx* bind, REFIID riid, void** out) = 0;
  virtual HRESULT CompareIDs(LPARAM column, PCUIDLIST_RELATIVE a, PCUIDLIST_RELATIVE b) = 0;
  virtual HRESULT CreateViewObject(HWND owner, REFIID riid, void** out) = 0;
  virtual HRESULT GetAttributesOf(UINT count, PCUITEMID_CHILD_ARRAY items, ULONG* attributes) = 0;
  virtual HRESULT GetUIObjectOf(HWND owner, UINT count, PCUITEMID_CHILD_ARRAY items, REFIID riid, UINT* reserved,
                                void** out) = 0;
  virtual HRESULT GetDisplayNameOf(PCUITEMID_CHILD pidl, DWORD flags, STRRET* name) = 0;
  virtual HRESULT SetNameOf(HWND owner, PCUITEMID_CHILD pidl, LPCWSTR name, DWORD flags, PITEMID_CHILD* out) = 0;
};
typedef IShellFolder* LPSHELLFOLDER;

// The desktop: it holds the computer, which holds one folder per mapped drive.
WINBASEAPI HRESULT WINAPI SHGetDesktopFolder(IShellFolder** folder);

// File information.
#define SHGFI_ICON 0x000000100
#define SHGFI_DISPLAYNAME 0x000000200
#define SHGFI_TYPENAME 0x000000400
#define SHGFI_ATTRIBUTES 0x000000800
#define SHGFI_ICONLOCATION 0x000001000
#define SHGFI_EXETYPE 0x000002000
#define SHGFI_SYSICONINDEX 0x000004000
#define SHGFI_LINKOVERLAY 0x000008000
#define SHGFI_SELECTED 0x000010000
#define SHGFI_ATTR_SPECIFIED 0x000020000
#define SHGFI_LARGEICON 0x000000000
#define SHGFI_SMALLICON 0x000000001
#define SHGFI_OPENICON 0x000000002
#define SHGFI_SHELLICONSIZE 0x000000004
#define SHGFI_PIDL 0x000000008
#define SHGFI_USEFILEATTRIBUTES 0x000000010

typedef struct _SHFILEINFOW {
  HICON hIcon;
  int iIcon;
  DWORD dwAttributes;
  WCHAR szDisplayName[MAX_PATH];
  WCHAR szTypeName[80];
} SHFILEINFOW;

// With SHGFI_SYSICONINDEX the answer is the shell's image list (not to be destroyed); otherwise nonzero on success.
WINBASEAPI DWORD_PTR WINAPI SHGetFileInfoW(LPCWSTR path, DWORD attributes, SHFILEINFOW* info, UINT size, UINT flags);

// File operations.
#define FO_MOVE 0x0001
#define FO_COPY 0x0002
#define FO_DELETE 0x0003
#define FO_RENAME 0x0004

#define FOF_MULTIDESTFILES 0x0001
#define FOF_CONFIRMMOUSE 0x0002
#define FOF_SILENT 0x0004
#define FOF_RENAMEONCOLLISION 0x0008
#define FOF_NOCONFIRMATION 0x0010
#define FOF_WANTMAPPINGHANDLE 0x0020
#define FOF_ALLOWUNDO 0x0040
#define FOF_FILESONLY 0x0080
#define FOF_SIMPLEPROGRESS 0x0100
#define FOF_NOCONFIRMMKDIR 0x0200
#define FOF_NOERRORUI 0x0400
#define FOF_NOCOPYSECURITYATTRIBS 0x0800
#define FOF_NORECURSION 0x1000
#define FOF_NO_CONNECTED_ELEMENTS 0x2000
#define FOF_WANTNUKEWARNING 0x4000
#define FOF_NORECURSEREPARSE 0x8000
typedef WORD FILEOP_FLAGS;

// Results of SHFileOperationW besides the Windows error codes.
#define DE_SAMEFILE 0x71
#define DE_MANYSRC1DEST 0x72
#define DE_DIFFDIR 0x73
#define DE_ROOTDIR 0x74
#define DE_OPCANCELLED 0x75
#define DE_DESTSUBTREE 0x76
#define DE_ACCESSDENIEDSRC 0x78
#define DE_PATHTOODEEP 0x79
#define DE_MANYDEST 0x7A
#define DE_INVALIDFILES 0x7C
#define DE_DESTSAMETREE 0x7D
#define DE_FLDDESTISFILE 0x7E
#define DE_FILEDESTISFLD 0x80
#define DE_FILENAMETOOLONG 0x81
#define DE_ERROR_MAX 0xB7

typedef struct _SHFILEOPSTRUCTW {
  HWND hwnd;
  UINT wFunc;
  LPCWSTR pFrom;  // names, each ended by a null, the list by another
  LPCWSTR pTo;
  FILEOP_FLAGS fFlags;
  BOOL fAnyOperationsAborted;
  LPVOID hNameMappings;
  LPCWSTR lpszProgressTitle;
} SHFILEOPSTRUCTW, *LPSHFILEOPSTRUCTW;

// Copies, moves, deletes and renames files and folder trees. Symbolic links are copied, moved and deleted as
// links: nothing outside the trees named is touched. Deleting with FOF_ALLOWUNDO deletes for good; there is
// no recycle bin. Returns 0 or an error code.
WINBASEAPI int WINAPI SHFileOperationW(LPSHFILEOPSTRUCTW operation);

// Opening documents, folders and programs.
#ifndef ERROR_NO_ASSOCIATION
#define ERROR_NO_ASSOCIATION 1155L
#endif
#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_NOASSOC 31
WINBASEAPI HINSTANCE WINAPI ShellExecuteW(HWND owner, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters,
                                          LPCWSTR directory, INT show);

// Dropped file lists (CF_HDROP): a DROPFILES header followed by the names.
typedef struct _DROPFILES {
  DWORD pFiles;  // offset of the names from the start of the block
  POINT pt;
  BOOL fNC;
  BOOL fWide;
} DROPFILES, *LPDROPFILES;

// index 0xFFFFFFFF counts the files; a null buffer asks for a name's length.
WINBASEAPI UINT WINAPI DragQueryFileW(HDROP drop, UINT index, LPWSTR buffer, UINT size);
WINBASEAPI BOOL WINAPI DragQueryPoint(HDROP drop, LPPOINT point);
WINBASEAPI void WINAPI DragFinish(HDROP drop);

// The folder picker.
typedef int (*BFFCALLBACK)(HWND window, UINT message, LPARAM lParam, LPARAM data);
typedef struct _browseinfoW {
  HWND hwndOwner;
  PCIDLIST_ABSOLUTE pidlRoot;
  LPWSTR pszDisplayName;
  LPCWSTR lpszTitle;
  UINT ulFlags;
  BFFCALLBACK lpfn;
  LPARAM lParam;
  int iImage;
} BROWSEINFOW, *LPBROWSEINFOW;

#define BIF_RETURNONLYFSDIRS 0x00000001
#define BIF_DONTGOBELOWDOMAIN 0x00000002
#define BIF_STATUSTEXT 0x00000004
#define BIF_RETURNFSANCESTORS 0x00000008
#define BIF_EDITBOX 0x00000010
#define BIF_VALIDATE 0x00000020
#define BIF_NEWDIALOGSTYLE 0x00000040
#define BIF_USENEWUI (BIF_NEWDIALOGSTYLE | BIF_EDITBOX)
#define BIF_BROWSEINCLUDEURLS 0x00000080
#define BIF_UAHINT 0x00000100
#define BIF_NONEWFOLDERBUTTON 0x00000200
#define BIF_NOTRANSLATETARGETS 0x00000400
#define BIF_BROWSEFORCOMPUTER 0x00001000
#define BIF_BROWSEFORPRINTER 0x00002000
#define BIF_BROWSEINCLUDEFILES 0x00004000
#define BIF_SHAREABLE 0x00008000

#define BFFM_INITIALIZED 1
#define BFFM_SELCHANGED 2
#define BFFM_VALIDATEFAILEDW 4
#define BFFM_IUNKNOWN 5
#define BFFM_ENABLEOK (WM_USER + 101)
#define BFFM_SETSELECTIONW (WM_USER + 103)
#define BFFM_SETSTATUSTEXTW (WM_USER + 104)
#define BFFM_SETOKTEXT (WM_USER + 105)
#define BFFM_SETEXPANDED (WM_USER + 106)
#define BFFM_SETSELECTION BFFM_SETSELECTIONW
#define BFFM_SETSTATUSTEXT BFFM_SETSTATUSTEXTW

// The controls of the folder picker, by id.
#define IDC_BROWSE_TREE 0x3741
#define IDC_BROWSE_TITLE 0x3742
#define IDC_BROWSE_STATUS 0x3743
#define IDC_BROWSE_EDIT 0x3744
#define IDC_BROWSE_NEWFOLDER 0x3746

// Automation supplies the choice; the answer is the chosen folder's list (free it with CoTaskMemFree) or null.
WINBASEAPI PIDLIST_ABSOLUTE WINAPI SHBrowseForFolderW(LPBROWSEINFOW info);

// Path helpers.
WINBASEAPI BOOL WINAPI PathFileExistsW(LPCWSTR path);
WINBASEAPI BOOL WINAPI PathIsDirectoryW(LPCWSTR path);
WINBASEAPI LPWSTR WINAPI PathFindFileNameW(LPCWSTR path);
WINBASEAPI LPWSTR WINAPI PathFindExtensionW(LPCWSTR path);
WINBASEAPI BOOL WINAPI PathRemoveFileSpecW(LPWSTR path);
WINBASEAPI BOOL WINAPI PathAppendW(LPWSTR path, LPCWSTR more);
WINBASEAPI LPWSTR WINAPI PathCombineW(LPWSTR out, LPCWSTR directory, LPCWSTR file);
WINBASEAPI LPWSTR WINAPI PathAddBackslashW(LPWSTR path);
WINBASEAPI LPWSTR WINAPI PathRemoveBackslashW(LPWSTR path);
WINBASEAPI void WINAPI PathStripPathW(LPWSTR path);
WINBASEAPI void WINAPI PathRemoveExtensionW(LPWSTR path);
WINBASEAPI BOOL WINAPI PathRenameExtensionW(LPWSTR path, LPCWSTR extension);
WINBASEAPI BOOL WINAPI PathIsRelativeW(LPCWSTR path);
WINBASEAPI BOOL WINAPI PathIsRootW(LPCWSTR path);
WINBASEAPI BOOL WINAPI PathIsUNCW(LPCWSTR path);
WINBASEAPI BOOL WINAPI PathMatchSpecW(LPCWSTR file, LPCWSTR patternList);
WINBASEAPI BOOL WINAPI PathCanonicalizeW(LPWSTR out, LPCWSTR path);

namespace platform {

// What ShellExecuteW was asked to open.
struct ShellRequest {
  std::u16string verb;
  std::u16string file;
  std::u16string parameters;
  std::u16string directory;
  int show = 0;
};
// Opens what a request names on the host; false when it cannot.
using ShellOpener = std::function<bool(const ShellRequest&)>;
// Every request is recorded; the opener then opens it. Null restores the default opener: xdg-open when the
// host has it, otherwise nothing beyond the record.
PLATFORM_API void SetShellOpener(ShellOpener opener);
PLATFORM_API std::vector<ShellRequest> ShellRequests();
PLATFORM_API void ClearShellRequests();

}  // namespace platform
