// browser_commands.cpp - copy as script text, open in a painter, regenerate, and the set-up of the panes.
#include "objectbrowser/browser_commands.h"

#include <qxcmp190.h>
#include <ide_services.h>
#include <qxsys190.h>
#include <qxshr190/image_lists.h>
#include <qxvm190.h>

#include <cstring>
#include <string>

#include "entrydialogs/exportimport/export_import.h"
#include "entrydialogs/guards/library_guards.h"
#include "entrydialogs/messages/entry_messages.h"
#include "entrydialogs/opening/open_entry.h"
#include "objectbrowser/browser_helpers.h"
#include "objectbrowser/class_listing.h"
#include "objectbrowser/multi_tree.h"
#include "objectbrowser/object_tree.h"

namespace qxlib::browser {
namespace {

// Turns the selected line of the Browser's two trees into an action, and prepares the state and
// windows those trees need. Each command starts from the tree selection, fetches the line's node,
// resolves it to a class where needed, and then builds script text, a painter request or a list of
// library entries. Copying, opening and regenerating share the class and library lookups of
// BrowserState. BrowserInitState must have filled that state first, and BrowserPreparePanes works
// on the record held in Globals(). BrowserShowView chooses between the hosted view and the tab
// view, and starts the first fill by sending the dialog a tab change.
constexpr int kLineCapacity = 3000;

void* VmOfContext(IdeContext* context) { return context ? context->vm : nullptr; }

// Drops the first word of a line, so "integer li_count" gives "li_count". A line without a blank
// comes back whole.
std::u16string AfterFirstBlank(const std::u16string& line) {
  size_t blank = line.find(u' ');
  return blank == std::u16string::npos ? line : line.substr(blank + 1);
}

// Keeps everything up to the first closing parenthesis, which cuts off a result clause: "of_sum
// (long a) returns long" gives "of_sum (long a)".
std::u16string CutAfterParenthesis(const std::u16string& line) {
  size_t close = line.find(u')');
  return close == std::u16string::npos ? line : line.substr(0, close + 1);
}

// Measures first and writes second. The measuring walk goes out to the last container even if the
// path stops earlier, so the buffer can't be too small. For "cb_ok" inside "w_main" it counts 1 +
// 6 + 7 = 14, room for "w_main.cb_ok." and its end.
std::u16string Qualified(IdeContext* context, DWORD classId, DWORD outermost) {
  // Sized from the pieces: every container's name and a dot.
  size_t capacity = 1;
  void* vm = VmOfContext(context);
  for (DWORD at = classId; !IsNoClass(at); at = VmGetContainingClass(vm, at))
    capacity += text::Length(VmGetClassInfo(vm, at)) + 1;
  // The zero fill matters: BrowserQualifyClass appends to the text it finds, so the buffer must
  // start as an empty string.
  std::u16string buffer(capacity, u'\0');
  BrowserQualifyClass(context, buffer.data(), capacity, classId, outermost);
  buffer.resize(text::Length(buffer.c_str()));
  return buffer;
}

// Empty text is refused before the clipboard is opened, so a copy that yields nothing leaves the
// old clipboard content in place. The caller must not assume success: false also covers a
// clipboard held by another window.
bool PutOnClipboard(const std::u16string& text) {
  if (text.empty() || !OpenClipboard(nullptr)) return false;
  EmptyClipboard();
  // SetClipboardData wants movable global memory, and CF_UNICODETEXT wants the terminator, hence
  // the extra character.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(WCHAR));
  bool placed = false;
  if (block) {
    if (void* data = GlobalLock(block)) {
      std::memcpy(data, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
      GlobalUnlock(block);
      placed = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
    }
    // After a successful SetClipboardData the system owns the block, so it is freed here only when
    // it was not handed over.
    if (!placed) GlobalFree(block);
  }
  CloseClipboard();
  return placed;
}

// Ties a class kind to the painter number sent to the frame window and to the suffix passed to the
// source control check.
struct PainterOfKind {
  LONG kind;
  UINT painter;
  const char16_t* suffix;
};
// A kind without a row here can't be opened: BrowserOpenSelectedClass returns quietly for it.
constexpr PainterOfKind kPainters[] = {{VM_KIND_FUNCTION, 1018, u"srf"},    {VM_KIND_STRUCTURE, 1008, u"srs"},
                                       {VM_KIND_USER_OBJECT, 1022, u"sru"}, {VM_KIND_APPLICATION, 1000, u"sra"},
                                       {VM_KIND_WINDOW, 1002, u"srw"},      {VM_KIND_GRIDLET, 1006, u"srd"},
                                       {VM_KIND_PIPELINE, 1064, u"srp"},    {VM_KIND_MENU, 1004, u"srm"}};

// Ties a tab to the suffix its entries carry in a library and to the kind that decides how
// BrowserCollectEntries finds the library.
struct RegenerateTab {
  LONG tabKind;
  const char16_t* suffix;
  LONG kind;
};
// A tab without a row here makes BrowserRegenerateSelection do nothing.
constexpr RegenerateTab kRegenerateTabs[] = {
    {kTabApplication, u"apl", VM_KIND_APPLICATION}, {kTabGridlet, u"gto", VM_KIND_GRIDLET},
    {kTabWindow, u"win", VM_KIND_WINDOW},           {kTabMenu, u"men", VM_KIND_MENU},
    {kTabUserObject, u"udo", VM_KIND_USER_OBJECT},  {kTabFunction, u"fun", VM_KIND_FUNCTION},
    {kTabProxy, u"xxy", 36},                        {kTabStructure, u"str", VM_KIND_STRUCTURE}};

// Goes by the leftFocus flag that PL_SetBrowserLeftFocus keeps, not by the real keyboard focus, so
// the answer still holds while a menu or button has the focus.
HWND FocusedPane(HWND panes) {
  HWND left = LeftPane(panes);
  return Globals().leftFocus ? left : RightPane(panes);
}

}  // namespace

bool ScriptWindowCanPaste(IdeContext* context) {
  HWND editor = context && context->windows ? context->windows->scriptEditor : nullptr;
  // The stored handle may outlive its window, so IsWindow comes before the message. The editor
  // itself answers whether it can paste.
  return editor && IsWindow(editor) && SendMessageW(editor, WM_USER + 50, 0, 0) != 0;
}

// Appends the dotted path of a class, built from the inside out by putting each container in
// front. With "cb_ok" in "w_main", an outermost class of w_main gives "cb_ok." and a different one
// gives "w_main.cb_ok.". The path ends with a dot so that a member name can follow directly.
void BrowserQualifyClass(IdeContext* context, LPWSTR buffer, size_t capacity, DWORD classId, DWORD outermost) {
  if (!buffer || capacity == 0) return;
  void* vm = VmOfContext(context);
  std::u16string path;
  DWORD container = VmGetContainingClass(vm, classId);
  if (IsNoClass(container)) {
    // A class without a container that is itself the outermost one adds nothing at all.
    if (classId != outermost) path = std::u16string(text::View(VmGetClassInfo(vm, classId))) + u".";
  } else {
    path = std::u16string(text::View(VmGetClassInfo(vm, classId))) + u".";
    for (DWORD at = container; !IsNoClass(at); at = VmGetContainingClass(vm, at)) {
      // The outermost class is left out only when it has no container of its own; otherwise the
      // walk goes on to the top.
      if (at == outermost && IsNoClass(VmGetContainingClass(vm, at))) break;
      path = std::u16string(text::View(VmGetClassInfo(vm, at))) + u"." + path;
    }
  }
  // The buffer must hold terminated text on entry, since the path goes behind it. Capacity 0 was
  // turned away above, so capacity - 1 can't wrap around.
  size_t length = text::Length(buffer);
  if (length >= capacity - 1) return;
  // A path that is too long is cut, and one place always stays free for the terminator.
  size_t copied = path.copy(buffer + length, capacity - 1 - length);
  buffer[length + copied] = 0;
}

// Builds the script text for the line in the focused pane and returns 1 only when it reached the
// clipboard. The paste command relies on that result before it tells the editor to paste.
LONG BrowserCopySelection(BrowserState* state, HWND panes, DWORD outermostClass, LONG category, LONG tabKind) {
  HWND left = LeftPane(panes), pane = FocusedPane(panes);
  HTREEITEM leftItem = TreeView_GetSelection(left);
  HTREEITEM item = TreeView_GetSelection(pane);
  // The left selection is needed even when the right pane has the focus, because the owner's name
  // in front of a member comes from it.
  if (!leftItem || !item || BrowserTree_HasNoImage(pane, item)) return 0;
  std::u16string line = BrowserTree_ItemText(pane, item, kLineCapacity);
  std::u16string leftLine = BrowserTree_ItemText(left, leftItem, kLineCapacity);
  IdeContext* context = state->context;
  BrowserListNode* leftNode = BrowserTree_GetItemData(left, leftItem);
  // Must run before classId is read below.
  if (leftNode) ResolveNode(state, leftNode);
  DWORD shown = leftNode ? leftNode->classId : kNoClass;
  bool foreign = shown != outermostClass;
  // Members of the outermost class are written with "this.", those of another class with its path,
  // such as "w_main.cb_ok.".
  std::u16string prefix = foreign ? Qualified(context, shown, outermostClass) : std::u16string(u"this.");
  std::u16string result;
  if (pane == left) {
    if (tabKind == kTabGridlet) {
      result = line;
    } else if (tabKind == kTabOle) {
      // The text is copied into the result before the next call frees it.
      if (LPCWSTR selection = VmGetOleSelectionText(left, RightPane(panes))) result = selection;
      VmFreeOleSelectionText(left, RightPane(panes));
    } else {
      result = AfterFirstBlank(line);
    }
  } else {
    switch (category) {
      case kCategoryProperties:
      case 6601:
        if (tabKind == kTabGridlet) {
          // The part after the first dot of the left line names the owner: "d_list.name" with the
          // property "color" gives "name.color". A left line without a dot is used whole, and an
          // empty one is replaced by "gridlet".
          size_t dot = leftLine.find(u'.');
          if (dot != std::u16string::npos)
            result = leftLine.substr(dot + 1) + u"." + line;
          else if (leftLine.empty())
            result = u"gridlet." + line;
          else
            result = leftLine + u"." + line;
        } else if (tabKind == kTabEnumerated || tabKind == kTabSystem) {
          result = AfterFirstBlank(line);
        } else {
          // A property line without a blank yields just the prefix, for example "this.".
          result = line.find(u' ') == std::u16string::npos ? prefix : prefix + AfterFirstBlank(line);
        }
        break;
      case kCategoryFunctions:
      case 6602:
        // Functions listed on these three tabs are called without an owner, so they get no prefix.
        result = CutAfterParenthesis(tabKind == kTabGridlet || tabKind == kTabFunction || tabKind == kTabSystem
                                         ? line
                                         : prefix + line);
        break;
      case kCategoryExternal: result = CutAfterParenthesis(line); break;
      case kCategoryEvents: result = CutAfterParenthesis(prefix + line); break;
      case kCategoryGlobals: result = AfterFirstBlank(line); break;
      case kCategoryInstance:
      case kCategoryShared: {
        // Unlike the prefix above, this names only the class itself, without its containers, and
        // writes no "this." for the outermost class.
        std::u16string owner;
        if (foreign) owner = std::u16string(text::View(VmGetClassInfo(VmOfContext(context), shown))) + u".";
        result = owner + AfterFirstBlank(line);
        break;
      }
      case kCategoryStructures: {
        // Keeps the word behind the last dot: "w_main.str_pos x" gives "str_pos". When no blank
        // follows, the rest is taken to its end.
        size_t dot = line.rfind(u'.');
        if (dot == std::u16string::npos) {
          result = line;
        } else {
          std::u16string rest = line.substr(dot + 1);
          result = rest.substr(0, rest.find(u' '));
        }
        break;
      }
      default: break;
    }
  }
  return PutOnClipboard(result) ? 1 : 0;
}

// Searches in list order, so the first library that holds the entry wins. The result points into
// the caller's array and is not a copy: it must not be freed, and it lasts only as long as that
// array.
LPWSTR BrowserFindEntryLibrary(ShrPool* pool, LPCWSTR name, LPCWSTR suffix, const LPWSTR* libraries, LONG count) {
  if (!name || !suffix || !libraries) return nullptr;
  std::u16string entry = std::u16string(name) + u"." + suffix;
  for (LONG i = 0; i < count; ++i) {
    HLIBRARY library = ShrLibraryOpen(pool, libraries[i], SHR_LIBRARY_READ, 0);
    // A library that can't be opened is passed over and the search goes on.
    if (!library) continue;
    bool holds = ShrEntryFind(library, entry.c_str()) == 0;
    ShrLibraryClose(library);
    if (holds) return libraries[i];
  }
  return nullptr;
}

void BrowserOpenSelectedClass(HWND dialog, BrowserDialogRecord* record) {
  BrowserState* state = record->state;
  HWND left = LeftPane(record->panes);
  HTREEITEM item = TreeView_GetSelection(left);
  // Without the hierarchy view (menu item 20055), lines below a root are parts of that root's
  // class, so the root is what gets opened. With it, the selected line is opened itself.
  if (!SendMessageW(left, MTM_GETMENUSTATE, 20055, MF_CHECKED)) item = BrowserTree_GetRoot(left, item);
  BrowserListNode* node = BrowserTree_GetItemData(left, item);
  if (!node) return;
  const PainterOfKind* painter = nullptr;
  for (const auto& candidate : kPainters)
    if (candidate.kind == node->kind) painter = &candidate;
  if (!painter) return;
  IdeContext* context = state->context;
  std::u16string library;
  // Gridlets are found by name in the library list; the other kinds get their library from their
  // resolved class.
  if (node->kind == VM_KIND_GRIDLET) {
    if (LPWSTR found = BrowserFindEntryLibrary(state->pool, node->text, u"gto", state->libraries, state->libraryCount))
      library = found;
  } else if (ResolveNode(state, node)) {
    library = text::View(VmGetClassLibrary(VmOfContext(context), node->classId));
  }
  if (library.empty()) return;
  WCHAR sccState[4] = {};
  // The check comes before the request is allocated, so a refusal leaves nothing to clean up.
  if (!PL_SccCheckBeforeOpen(context, dialog, nullptr, library.c_str(), node->text, painter->suffix, 1, sccState))
    return;
  auto* request =
      static_cast<SysOpenEntryRequest*>(ShrHeapAlloc(context->pool, sizeof(SysOpenEntryRequest), 0));
  if (!request) return;
  // Copies at most 259 characters and always terminates, so longer names are cut.
  lstrcpynW(request->entryName, node->text, 260);
  lstrcpynW(request->libraryPath, library.c_str(), 260);
  SendMessageW(context->frameWindow, WM_USER + 7, painter->painter, reinterpret_cast<LPARAM>(request));
}

// Adds the item's entry and then those of its children, so a parent stands before its descendants
// in the list. An item without node or library ends its whole branch. Only lines already present
// in the tree are reached.
void BrowserCollectEntries(IdeContext* context, HWND left, std::vector<LibEntryRecord*>& list, HTREEITEM item,
                           LPCWSTR suffix, LONG kind, const BrowserState* state) {
  BrowserListNode* node = BrowserTree_GetItemData(left, item);
  if (!node) return;
  std::u16string library;
  if (kind == VM_KIND_GRIDLET || kind == 36) {
    if (LPWSTR found = BrowserFindEntryLibrary(state->pool, node->text, suffix, state->libraries, state->libraryCount))
      library = found;
  } else if (ResolveNode(const_cast<BrowserState*>(state), node)) {
    library = text::View(VmGetClassLibrary(VmOfContext(context), node->classId));
  }
  if (library.empty()) return;
  std::u16string name = text::Format(u"%s.%s", node->text, suffix);
  // The last record of the list is passed along with the new entry, or null for the first one.
  if (LibEntryRecord* record =
          PL_UtilEntryAdd(context, list.empty() ? nullptr : list.back(), 0, name.c_str(), library.c_str(), nullptr,
                          nullptr, nullptr, 0, nullptr))
    list.push_back(record);
  for (HTREEITEM child = TreeView_GetChild(left, item); child; child = TreeView_GetNextSibling(left, child))
    BrowserCollectEntries(context, left, list, child, suffix, kind, state);
}

// Imports the entries one after another in list order and returns 1 when none of them failed.
// Entries that are skipped, refused by the user or answered with message 766 or 767 don't count as
// failures. Library list mode and cursor are changed for the run and put back at the end, so no
// early return may be added between.
LONG BrowserRegenerateEntries(IdeContext* context, const BrowserRegenerateOptions* options,
                              const std::vector<LibEntryRecord*>& list, HWND owner, LONG refresh) {
  HCURSOR cursor = SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(32514)));
  void* vm = VmOfContext(context);
  auto* compiler = static_cast<CmpCompiler*>(context ? context->compiler : nullptr);
  LONG previousMode = VmSetLibraryList(vm, 3);
  CmpCompileEntry(compiler);
  bool failed = false;
  LONG done = 0;
  for (LibEntryRecord* entry : list) {
    std::u16string name = entry->name ? entry->name : u"", library = entry->key ? entry->key : u"";
    PL_UtilShowEntryStatus(context, entry, 30091, name.c_str());
    RedrawWindow(context ? context->frameWindow : nullptr, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    // The count goes up before the test, so the session is reset ahead of the 26th, 52nd and 78th
    // entry.
    if (++done % 26 == 0) VmResetSession(vm);
    size_t dot = name.rfind(u'.');
    std::u16string suffix = dot == std::u16string::npos ? u"" : name.substr(dot + 1);
    // The suffix starts after the last dot but the object name ends at the first: "w_main.win"
    // gives "win" and "w_main".
    std::u16string object = name.substr(0, name.find(u'.'));
    if (suffix == u"gto") {
      if (!PL_DlgRegenGT(nullptr, vm, library.c_str(), name.c_str())) failed = true;
      continue;
    }
    if (suffix == u"jjj" || suffix == u"pip" || suffix == u"qry") continue;
    WORD id = VmLookupClass(vm, library.c_str(), name.c_str());
    // A class the VM reports a group for is not imported; it gets message 767 and the run goes on.
    if (id != VM_NO_CLASS && VmGetClassGroup(vm, VmGetClassHandle(vm, id, object.c_str()))) {
      CmpAddError(compiler, 767, library.c_str(), name.c_str());
      continue;
    }
    if (!PL_UtilIsLibraryInList(context, library.c_str())) {
      CmpAddError(compiler, 766, library.c_str(), name.c_str());
      continue;
    }
    LONG check = VmCheckMenuInheritance(vm, library.c_str(), object.c_str(), 1);
    if (check == 2) {
      SysMessageBoxRes(context, owner, u"Warning", MB_OK | MB_ICONEXCLAMATION, Instance(), 30729);
      continue;  // not imported, and not a failure: the user was told why
    }
    if (check == 1) {
      if (SysMessageBoxRes(context, owner, u"Warning", MB_OKCANCEL | MB_ICONEXCLAMATION, Instance(), 30728,
                           object.c_str()) != IDOK)
        continue;
      // Runs only after the user agreed, and before the import that follows.
      VmRemoveOrphanedMenuItems(vm, library.c_str(), object.c_str());
    }
    // Remembered so that the general message 765 is added only when the count stands where it was
    // before the import.
    LONG before = compiler ? compiler->messageCount : 0;
    if (VmImportEntry(vm, library.c_str(), name.c_str(), 1) != 1) {
      failed = true;
      CmpCompileEntry(compiler);
      if (!compiler || compiler->messageCount == before) CmpAddError(compiler, 765, library.c_str(), name.c_str());
    }
  }
  if (failed || (compiler && (compiler->options & CMP_OPTION_LIST_SHOWN))) {
    SysShowStatus(context, context ? context->statusModule : nullptr, 150, 0, nullptr);
    if (failed)
      SysObjectBeginEdit(context, owner);
    else
      SysObjectEndEdit(context, owner);
    CmpCompileEntry(compiler);
  }
  // Gives the VM back the mode it had before the run.
  VmSetLibraryList(vm, previousMode);
  VmResetSession(vm);
  SetCursor(cursor);
  SysShowStatus(context, context ? context->statusModule : nullptr, 150, 0, nullptr);
  return failed ? 0 : 1;
}

void BrowserRegenerateSelection(HWND dialog, BrowserDialogRecord* record) {
  BrowserState* state = record->state;
  const RegenerateTab* tab = nullptr;
  for (const auto& candidate : kRegenerateTabs)
    if (candidate.tabKind == state->currentKind) tab = &candidate;
  if (!tab) return;
  HWND left = LeftPane(record->panes);
  HTREEITEM item = TreeView_GetSelection(left);
  if (!item) return;
  std::vector<LibEntryRecord*> entries;
  BrowserCollectEntries(state->context, left, entries, item, tab->suffix, tab->kind, state);
  BrowserRegenerateOptions options{};
  options.collectErrors = 1;
  BrowserRegenerateEntries(state->context, &options, entries, dialog, 0);
  // The records belong to this function, since BrowserRegenerateEntries only reads them.
  for (LibEntryRecord* entry : entries) PL_UtilFreeEntryTree(nullptr, state->context, entry, 0);
}

void BrowserEnableCopyPasteItem(BrowserDialogRecord* record, UINT id, LPARAM state) {
  int item = id == 20050 ? 1 : 0;
  HWND panes[2] = {record->leftPane, record->rightPane};
  for (int pane = 0; pane < 2; ++pane) {
    LPARAM& sent = record->menuItemStates[pane][item];
    // The last state sent is kept plus one, because MF_ENABLED is 0 and would look like a field
    // that was never set. A missing pane is skipped without noting anything, so it is told once it
    // exists.
    if (!panes[pane] || sent == state + 1) continue;
    SendMessageW(panes[pane], MTM_ENABLEMENUITEM, id, state);
    sent = state + 1;
  }
}

void BrowserUpdateCopyPaste(BrowserDialogRecord* record, LONG copyAllowed) {
  LPARAM copy = copyAllowed ? MF_ENABLED : MF_GRAYED;
  // Paste copies the selection first, so it is offered only where copying is, and only while the
  // editor accepts it.
  LPARAM paste = copyAllowed && ScriptWindowCanPaste(record->state->context) ? MF_ENABLED : MF_GRAYED;
  BrowserEnableCopyPasteItem(record, 20050, copy);
  BrowserEnableCopyPasteItem(record, 20048, paste);
}

// Fills the state for one context and replaces state->pool with that context's pool. Anything
// allocated before from another pool must therefore remember its own pool.
void BrowserInitState(IdeContext* context, DWORD object, BrowserState* state) {
  if (!context) return;
  state->context = context;
  state->pool = context->pool;
  state->shownClass = static_cast<DWORD*>(ShrHeapAlloc(state->pool, sizeof(DWORD), 0));
  state->objectClass = static_cast<DWORD*>(ShrHeapAlloc(state->pool, sizeof(DWORD), 0));
  // An object of 0 means none, which the class fields express as kNoClass.
  if (state->shownClass) *state->shownClass = object ? object : kNoClass;
  if (state->objectClass) *state->objectClass = object ? object : kNoClass;
  LONG count = 0;
  LPWSTR* libraries = VmGetLibraryList(context->vm, &count);
  state->libraries = static_cast<LPWSTR*>(ShrHeapAlloc(state->pool, sizeof(LPWSTR) * (count + 1), 0));
  for (LONG i = 0; state->libraries && i < count; ++i)
    state->libraries[i] = ShrHeapStrDup(state->pool, libraries[i], 0);
  // If the array could not be allocated the count is 0, so loops over the libraries do nothing.
  state->libraryCount = state->libraries ? count : 0;
  VmFree(context->vm, libraries);
  state->outermostClass = kNoClass;
}

// Needs Globals().record with its panes already created, and returns quietly without a record.
void BrowserPreparePanes(HWND dialog) {
  BrowserDialogRecord* record = Globals().record;
  if (!record) return;
  HWND left = LeftPane(record->panes), right = RightPane(record->panes);
  record->leftImages = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 53, 0);
  ShrImageListAddMasked(record->leftImages, Instance(), 4565, 0xC0C0C0);
  TreeView_SetImageList(left, record->leftImages, TVSIL_NORMAL);
  SendMessageW(left, TVM_SETINDENT, 16, 0);
  record->legendImages = ImageList_Create(26, 15, ILC_COLOR24 | ILC_MASK, 106, 0);
  ShrImageListAddMasked(record->legendImages, Instance(), 4566, 0xFF00FF);
  ShrImageListAddMasked(record->legendImages, Instance(), 4567, 0xFF00FF);
  TreeView_SetImageList(right, record->legendImages, TVSIL_NORMAL);
  // A stock font, so it must not be deleted with the record.
  record->font = reinterpret_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  SendMessageW(left, WM_SETFONT, reinterpret_cast<WPARAM>(record->font), FALSE);
  SendMessageW(right, WM_SETFONT, reinterpret_cast<WPARAM>(record->font), FALSE);
  BrowserSettings settings{};
  BrowserReadSettings(record->state, &settings);
  SendMessageW(right, MTM_CHECKMENUITEM, 20053, settings.showInherited ? MF_CHECKED : MF_UNCHECKED);
  SendMessageW(right, MTM_CHECKMENUITEM, 20054, settings.showLegend ? MF_CHECKED : MF_UNCHECKED);
  RECT desktop{};
  GetWindowRect(GetDesktopWindow(), &desktop);
  LONG width = desktop.right / 2, height = desktop.bottom / 2;
  // The default place is half the desktop in each direction, centred across and a quarter of the
  // free height down: on 1920 by 1080 it is 960 by 540 at 480, 135.
  record->place = {(desktop.right - width) / 2, (desktop.bottom - height) / 4, width, height};
  if (settings.placementValid)
    MoveWindow(dialog, settings.x, settings.y, settings.width, settings.height, FALSE);
  else
    MoveWindow(dialog, record->place.left, record->place.top, width, height, FALSE);
}

void BrowserSetIcon(IdeContext* context, HWND dialog) {
  HICON icon = nullptr;
  IQX_ImageService* images = nullptr;
  if (context && context->serviceProvider &&
      SUCCEEDED(context->serviceProvider->QueryService(IID_IQX_ImageService, reinterpret_cast<void**>(&images))) &&
      images) {
    LONG index = 0;
    // The index is not used further; the call only tells whether the service has the picture.
    if (SUCCEEDED(images->GetImageIndex(1078, &index)) && context->module)
      icon = LoadIconW(context->module, MAKEINTRESOURCEW(1078));
    images->Release();
  }
  SendMessageW(dialog, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
}

void BrowserPlaceHostedView(HWND dialog, BrowserDialogRecord* record) {
  if (!record->hostedView || !IsWindow(record->hostedView)) return;
  RECT place{};
  GetWindowRect(record->tabs, &place);
  // Two points are mapped at once, which turns the whole rectangle from screen to dialog
  // coordinates.
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2);
  SetWindowPos(record->hostedView, HWND_TOP, place.left, place.top, place.right - place.left,
               place.bottom - place.top, SWP_SHOWWINDOW);
}

// Has three outcomes: without a service provider both panes are disabled, with a hosted browser
// service its view covers the tabs, and otherwise the tab view is filled. It runs again when
// another target is chosen, so it must cope with what an earlier call left behind.
void BrowserShowView(HWND dialog, BrowserDialogRecord* record) {
  BrowserState* state = record->state;
  IdeContext* context = state->context;
  if (!context || !context->serviceProvider) {
    for (HWND pane : {LeftPane(record->panes), RightPane(record->panes)}) {
      BringWindowToTop(pane);
      EnableWindow(pane, FALSE);
    }
    return;
  }
  IQX_HostedBrowserService* hosted = nullptr;
  if (SUCCEEDED(context->serviceProvider->QueryService(IID_IQX_HostedBrowserService,
                                                       reinterpret_cast<void**>(&hosted))) &&
      hosted) {
    ShowWindow(record->tabs, SW_HIDE);
    ShowWindow(record->panes, SW_HIDE);
    // Made once; later calls only lay it over the tabs again.
    if (!record->hostedView || !IsWindow(record->hostedView)) {
      HWND view = nullptr;
      // A failed creation leaves null, so the next call tries again.
      record->hostedView = SUCCEEDED(hosted->CreateView(dialog, u"w_testchild", &view)) ? view : nullptr;
    }
    hosted->Release();
    BrowserPlaceHostedView(dialog, record);
    return;
  }
  // The IDE offers no hosted browser view: the tab view it is.
  if (record->hostedView) {
    DestroyWindow(record->hostedView);
    record->hostedView = nullptr;
  }
  ShowWindow(record->tabs, SW_SHOW);
  ShowWindow(record->panes, SW_SHOW);
  BrowserEnableCopyPasteItem(record, 20048, ScriptWindowCanPaste(context) ? MF_ENABLED : MF_GRAYED);
  // The old object tree goes before the new one is made, as the record keeps just one.
  BrowserFreeObjectTree(record);
  record->objectTree = ObjectTreeCreate(LeftPane(record->panes), dialog, state->pool, context);
  int tab = state->request ? BrowserSelectObjectTab(state) : 0;
  TabCtrl_SetCurSel(record->tabs, tab);
  NMHDR change{nullptr, 0, static_cast<UINT>(TCN_SELCHANGE)};
  // Selecting a tab by message raises no TCN_SELCHANGE, so the dialog sends it to itself to get
  // the tab filled.
  SendMessageW(dialog, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&change));
}

}  // namespace qxlib::browser
