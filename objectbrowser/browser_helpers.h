// browser_helpers.h - what the Browser's dialog, listing and commands share: stored settings, line nodes and
// their insertion into the panes, kind images, the legend text, expanded headings, tree wrappers, comparisons
// and the argument texts of a paste.
#pragma once


#include "objectbrowser/browser_types.h"

// C linkage exports each name unmangled, so functions marked with it can't be overloaded. The
// visibility attribute keeps them exported even in a build that hides symbols by default.
#define QX_BROWSER_EXPORT extern "C" __attribute__((visibility("default")))

namespace qxlib::browser {

// A heading's position here is also its index in BrowserExpandedHeadings, so the order and the
// count of nine must change together with that record and the loops over it.
inline constexpr UINT kHeadingStrings[9] = {30371, 30373, 30374, 30375, 30372, 30376, 30377, 30378, 30379};
inline constexpr UINT kEmptyListString = 30370;
// Doubles as a signal: BrowserTree_InsertLine shows string kEmptyListString for this image,
// whatever text it is given.
inline constexpr LONG kEmptyImage = 65534;

HINSTANCE Instance();
// A string resource of the module, at most capacity - 1 characters.
std::u16string LoadText(UINT id, int capacity = 256);

void BrowserReadSettings(BrowserState* state, BrowserSettings* settings);
void BrowserWriteSettings(BrowserState* state, HWND dialog, const BrowserSettings* settings);
void BrowserLegendText(HWND tree, HTREEITEM item, LPWSTR buffer, int capacity);
LONG BrowserSaveExpandedHeadings(HWND tree, BrowserExpandedHeadings* headings);
// Call it once the tree is filled again, with headings saved before it was emptied.
void BrowserRestoreExpandedHeadings(HWND tree, const BrowserExpandedHeadings* headings);

BrowserListNode* BrowserTree_GetItemData(HWND tree, HTREEITEM item);
BrowserListNode* BrowserTree_GetSelectedData(HWND tree);
LONG BrowserTree_GetItemImage(HWND tree, HTREEITEM item);
LONG BrowserTree_HasNoImage(HWND tree, HTREEITEM item);
LONG BrowserTree_IsHeading(HWND tree, HTREEITEM item);
HTREEITEM BrowserTree_GetSelectedText(HWND tree, LPWSTR buffer, int capacity);
HTREEITEM BrowserTree_NextItem(HWND tree, HTREEITEM item);
HTREEITEM BrowserTree_FindText(HWND tree, LPCWSTR text);
HTREEITEM BrowserTree_GetRoot(HWND tree, HTREEITEM item);
// Appends after the last child of parent, or at the top level when parent is null; a null data
// makes BrowserTree_GetItemData answer null for the line.
HTREEITEM BrowserTree_InsertLine(HWND tree, HTREEITEM parent, LONG image, LPCWSTR text, BrowserListNode* data,
                                 LONG children);
std::u16string BrowserTree_ItemText(HWND tree, HTREEITEM item, int capacity = 256);

BrowserListNode* BrowserNewListNode(BrowserState* state, ShrList* list, LPCWSTR text, const DWORD* classId,
                                    LONG childCount, WORD memberIndex);
BrowserListNode* BrowserNewMemberNode(BrowserState* state, ShrList* list, LPCWSTR text, const DWORD* classId,
                                      const LPCWSTR* names, const WORD* ids, LONG count, WORD memberIndex);
// Frees the list with its lines and what each line owns: texts, sub-object names, properties and children.
void BrowserFreeNodeList(BrowserState* state, ShrList* list);
// A kind of 0 lets each line choose its own image. A nonzero filter applies the global filter and
// counts the lines; lineData must be exactly 1 to tie the nodes to their lines.
void BrowserInsertNodeList(HWND tree, ShrList* list, LONG kind, HTREEITEM parent, LONG filter, LONG lineData);
void BrowserInsertNodeTree(HTREEITEM parent, HWND tree, BrowserListNode* node);
void BrowserInsertHierarchy(HWND tree, ShrList* list);

LONG BrowserKindImage(LONG kind);
LONG BrowserControlTypeImage(LONG type);
void BrowserMarkGridletNode(BrowserListNode* node);
LONG BrowserIsGridletNode(const BrowserListNode* node);
int BrowserCompareResText(LPCWSTR text, UINT id);
LONG PL_IsCreateDestroyPrototype(LPCWSTR prototype);
LONG BrowserGetGridletAttributes(BrowserState* state, HWND description, LPCWSTR path, ShrList* list);
LONG BrowserGetGridletControlType(HWND description, LPCWSTR path);
void BrowserFreeObjectTree(BrowserDialogRecord* record);
void PL_BrowserTogglePaneFocus(const NMTVKEYDOWN* key, BrowserDialogRecord* record, HWND sender);

}  // namespace qxlib::browser

QX_BROWSER_EXPORT int PL_SortAlpha(LPCWSTR* first, LPCWSTR* second);
// Test the answer against zero only: -1 and 1 both mean an ordinary argument.
QX_BROWSER_EXPORT LONG PL_IsOrdinaryArgument(WORD kind, LPCWSTR name);
// On success the caller owns *out and frees it to the same pool; when memory runs out *out is
// null.
QX_BROWSER_EXPORT HRESULT PL_FormatArgumentList(ShrPool* pool, LPCWSTR prototype, LPWSTR* out);
// Keeps the dialog, the open flag and both pool pointers, and clears everything else.
QX_BROWSER_EXPORT void PL_BrowserFreeState(qxlib::browser::BrowserState* state);
