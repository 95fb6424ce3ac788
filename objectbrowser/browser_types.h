// browser_types.h - the records of the object Browser: its state, its dialog record, the line records of its
// two panes, its stored settings and the object tree of the Uses tab. One Browser exists per process.
#pragma once

#include <qxshr190.h>
#include <qxsys190/context.h>
#include <windows.h>

struct IQX_Target;
struct IQX_Workspace;

namespace qxlib::browser {

// Kind codes of the tabs, as the listing knows them.
inline constexpr LONG kTabApplication = 6971;
inline constexpr LONG kTabGridlet = 6972;
inline constexpr LONG kTabEnumerated = 6973;
inline constexpr LONG kTabFunction = 6974;
inline constexpr LONG kTabMenu = 6975;
inline constexpr LONG kTabDatatype = 6976;
inline constexpr LONG kTabStructure = 6977;
inline constexpr LONG kTabSystem = 6978;
inline constexpr LONG kTabUserObject = 6979;
inline constexpr LONG kTabWindow = 6980;
inline constexpr LONG kTabProxy = 6981;
inline constexpr LONG kTabOle = 10140;
inline constexpr LONG kTabUses = 10141;
inline constexpr int kTabCount = 13;
inline constexpr int kClassListCount = 11;

// Category codes of the right pane's headings.
inline constexpr LONG kCategoryProperties = 6981;
inline constexpr LONG kCategoryFunctions = 6982;
inline constexpr LONG kCategoryGlobals = 6983;
inline constexpr LONG kCategoryInstance = 6984;
inline constexpr LONG kCategoryShared = 6985;
inline constexpr LONG kCategoryStructures = 6986;
inline constexpr LONG kCategoryNone = 6987;
inline constexpr LONG kCategoryExternal = 6988;
inline constexpr LONG kCategoryEvents = 6989;
inline constexpr LONG kCategorySystemFunctions = 6990;

inline constexpr DWORD kNoClass = 0xC000FFFFu;
inline bool IsNoClass(DWORD value) { return (value >> 16) == 0xC000; }
inline constexpr WORD kNoMember = 0xFFFF;
inline constexpr LONG kGridletMark = 14;

// One line of either pane.
struct BrowserListNode {
  LPWSTR text;
  LONG childCount;
  DWORD classId;
  WORD kind;
  LONG subKind;
  LONG image;
  LPWSTR* subNames;
  WORD* subIds;
  LONG membersRead;
  LONG enumerated;
  ShrList* propertyList;
  ShrList* childList;
  ShrList* hierarchyChildren;
  LONG hasParent;
  WORD memberIndex;
  LONG lineOwned;  // made for one right-pane line, freed with it
};

struct BrowserObjectTree;
struct RefilledHeadings;

// The Browser's state; the listing's own fields follow the dialog's.
struct BrowserState {
  HWND dialog;
  LONG open;
  ShrPool* pool;
  DWORD* shownClass;   // the class shown in the left pane
  DWORD* objectClass;  // the class the Browser was opened for
  IdeContext* context;
  LONG currentKind;
  LONG currentCategory;
  LONG unset;
  DWORD request;
  DWORD outermostClass;
  ShrList* containmentChain;
  IQX_Target* target;
  // The listing's.
  LPWSTR* libraries;
  LONG libraryCount;
  LONG expandedCategory;
  ShrList* classLists[kClassListCount];
  LONG hierarchyBuilt[kClassListCount];
  ShrPool* ownPool;  // the pool the record itself came from, kept across targets
};

// The dialog's record. Each record keeps the pool it came from, since the state's pool follows the target.
struct BrowserDialogRecord {
  BrowserState* state;
  LONG newShell;
  HWND tabs;
  HWND panes;
  HIMAGELIST leftImages;
  HIMAGELIST legendImages;
  HFONT font;
  RECT place;  // x, y, width, height of the default place
  LONG skipRelist;
  LONG switchingTab;
  LONG restoring;
  BrowserObjectTree* objectTree;
  ShrPool* pool;
  HIMAGELIST usesImages;
  IUnknown* subscriber;  // the update subscriber, freed with the dialog when no publisher took it
  HWND hostedView;
  // The panes of the control, kept while it lives: notices name them for every line, and asking the control
  // each time costs a window message apiece.
  HWND leftPane;
  HWND rightPane;
  RefilledHeadings* refilled;  // what the refills of the open headings left, owned by the record
  // The state last given to Copy and Paste of each pane's menu, plus one (0 before any): every selection sets
  // them again, mostly to what they are.
  LPARAM menuItemStates[2][2];
};

struct BrowserSettings {
  LONG placementValid;
  LONG x, y, width, height;
  LONG showHierarchy;
  LONG showInherited;
  LONG showLegend;
};

struct BrowserExpandedHeadings {
  LONG expanded[9];
};

// The Uses tab's tree.
struct BrowserObjectTree {
  HWND tree;
  HWND notify;
  ShrPool* pool;
  IdeContext* context;
  HIMAGELIST images;
  LPWSTR dateFormat;
  LPWSTR applicationName;
  LPWSTR applicationLibrary;
};

struct BrowserObjectNode {
  HWND tree;
  LONG depth;
  WORD inserted;
  LPWSTR name;
  LPWSTR sizeText;
  LPWSTR empty;
  LPWSTR library;
  LPWSTR comment;
  LPWSTR dateText;
  LONG image;
  LONG classAttribute;
  WORD kind;
  DWORD classId;
};

// What is process-wide: one Browser at a time.
struct BrowserGlobals {
  IQX_Workspace* workspace;
  IUnknown* targetList;
  WCHAR filter[256];
  LONG filterActive;
  LONG itemCount;
  LONG leftFocus;
  BrowserDialogRecord* record;
  HWND sizeGrip;
};
BrowserGlobals& Globals();

}  // namespace qxlib::browser
