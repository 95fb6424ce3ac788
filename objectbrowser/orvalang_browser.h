// orvalang_browser.h - the "Orvalang" branch that the IDE adds to a tree of its own: the language's system
// classes with their properties, events and functions, its system functions, enumerations and data types,
// each with a text a script can take by drag. The branch is filled node by node as the user opens it and is
// kept apart from the IDE's handling of the tree.
#pragma once

#include <painter_exports.h>
#include <qxshr190.h>
#include <windows.h>

#include <string>
#include <string_view>
#include <unordered_set>

#include "framework/windows/qx_wnd.h"
#include "objectbrowser/browser_helpers.h"

// One item of the branch, held as the item's data.
struct OrvalangNode {
  DWORD marker;  // kOrvalangMarker
  HTREEITEM item;
  LONG kind;
  IStringObject* paste;  // owned; null for the root and the folders
  DWORD classId;         // class or enumeration; 0 for folders and data types
};

inline constexpr DWORD kOrvalangMarker = 0xFEEFFEEF;

// Node kinds.
enum OrvalangKind : LONG {
  kOrvalangRoot = 0,
  kOrvalangClassesFolder = 1,
  kOrvalangClass = 2,
  kOrvalangPropertiesFolder = 3,
  kOrvalangProperty = 4,
  kOrvalangEventsFolder = 5,
  kOrvalangEvent = 6,
  kOrvalangFunctionsFolder = 7,
  kOrvalangFunction = 8,
  kOrvalangSystemFunctionsFolder = 9,
  kOrvalangSystemFunction = 10,
  kOrvalangEnumerationsFolder = 11,
  kOrvalangEnumeration = 12,
  kOrvalangEnumerationValue = 13,
  kOrvalangDataTypesFolder = 14,
  kOrvalangDataType = 15,
};

class CPL_OrvalangBrowser;
struct OrvalangFill;

// Bound to the tree control: keeps the right button from it and, outside the browser's own work, hides the
// branch's items from whoever walks the tree.
class CPL_OrvalangTree : public QXWnd {
 public:
  ~CPL_OrvalangTree() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  CPL_OrvalangBrowser* m_owner = nullptr;
  LONG m_busy = 0;
};

// Bound to the tree's parent, where the tree's notices arrive.
class CPL_OrvalangBrowser : public QXWnd {
 public:
  // Binds itself to the tree and its parent and adds the branch.
  CPL_OrvalangBrowser(IQX_ServiceContainer* host, HWND tree);
  ~CPL_OrvalangBrowser() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // The branch's node of an item, or null for an item of the IDE's.
  OrvalangNode* NodeOf(HTREEITEM item) const;

 private:
  enum Image { kClosedFolder, kOpenFolder, kClassImage, kPropertyImage, kFunctionImage, kEventImage, kDataTypeImage,
               kEnumerationImage, kEnumerationValueImage, kImageCount };

  void AddImages();
  HTREEITEM InsertNode(HTREEITEM parent, LPCWSTR label, Image image, LONG kind, LPCWSTR paste, DWORD classId);
  bool HandleNotice(NMHDR* notice, LRESULT* result);
  void Expanding(const NMTREEVIEWW& notice);
  void Fill(OrvalangNode* node);
  void FillClassFolders(OrvalangNode* node, OrvalangFill& fill);
  void FillProperties(HTREEITEM folder, DWORD classId, OrvalangFill& fill);
  void FillMembers(HTREEITEM folder, DWORD classId, LONG kind, Image image, OrvalangFill& fill);
  void FreeNode(OrvalangNode* node);
  void DragNode(const OrvalangNode* node);
  HTREEITEM ItemUnderCursor() const;

  IQX_ServiceContainer* m_host;
  CPL_OrvalangTree m_treePart;
  HWND m_tree;
  LONG m_images[kImageCount];
  HIMAGELIST m_ownImages = nullptr;  // made here when the tree had none
  std::unordered_set<const OrvalangNode*> m_nodes;
};

namespace qxlib::browser {

// The text a script takes for a member's prototype: the call without its return clause, the arguments as
// comments.
std::u16string OrvalangPasteText(ShrPool* pool, std::u16string_view prototype);

}  // namespace qxlib::browser

