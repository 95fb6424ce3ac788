// class_browser.cpp - the Class Browser: the classes of one object kind as a tree of their inheritance, the
// Inherit From dialog's way to pick an ancestor, and the free-standing dialog that prints the hierarchy.
#include "objectbrowser/class_browser.h"

#include <qxshr190.h>
#include <qxshr190/image_lists.h>
#include <qxsys190.h>
#include <win/text.h>

#include <algorithm>
#include <string>

namespace qxlib::browser {
namespace classbrowser {
namespace {

// Shows classes in a tree view below their ancestors, then either hands the chosen name to a
// caller or prints the tree. PL_BrowseClassDialog runs the dialog modally with a ClassBrowserState
// on its own stack; WM_INITDIALOG binds that record, and later messages find it again. Each fill
// gets a flat table of classes, links its rows into nodes by parent position and inserts them
// level by level, sorted. The choice comes back through one module-wide buffer, cleared before the
// run and read only when the dialog ends with 0.
constexpr DWORD kAllClasses = VM_KIND_SYSTEM_CLASS;  // the free-standing dialog's "all classes"
constexpr DWORD kNoParent = 0xFFFF;
constexpr WORD kSystemHigh = 0xC000;
constexpr int kItemTextChars = 400;
constexpr size_t kChosenNameChars = 256;
constexpr UINT kInspectingText = 30173, kPrintingText = 30116, kHierarchyHeading = 10142, kIdleStatusText = 150;
constexpr UINT kHelpWithKinds = 58, kHelpInherit = 59;
constexpr COLORREF kMaskColour = 0xFF00FF;

struct ClassKindRow {
  LONG kind;       // the Inherit From dialog's object kind; 0 for all classes
  DWORD kindCode;  // the machine's
  UINT kindName, treeLabel, bitmap;
  int radio;
};

constexpr ClassKindRow kClassKinds[] = {
    {7, VM_KIND_MENU, 30128, 30129, 8020, 7000},
    {15, VM_KIND_USER_OBJECT, 30132, 30133, 8021, 7002},
    {16, VM_KIND_WINDOW, 30134, 30135, 8019, 7003},
    {0, kAllClasses, 0, 0, 8025, 7001},
};

// Kind 0 finds nothing although the last row carries it, so a caller of the Inherit From dialog
// cannot ask for all classes.
const ClassKindRow* RowOfKind(LONG kind) {
  for (const ClassKindRow& row : kClassKinds)
    if (row.kind == kind && row.kind != 0) return &row;
  return nullptr;
}

const ClassKindRow* RowOfRadio(int radio) {
  for (const ClassKindRow& row : kClassKinds)
    if (row.radio == radio) return &row;
  return nullptr;
}

// An unknown code falls back to the last row, so the all-classes row has to stay at the end of
// kClassKinds.
const ClassKindRow& RowOfCode(DWORD kindCode) {
  for (const ClassKindRow& row : kClassKinds)
    if (row.kindCode == kindCode) return row;
  return kClassKinds[std::size(kClassKinds) - 1];
}

// The chosen class travels from the dialog to its runner here.
WCHAR g_chosenClass[kChosenNameChars];

// One node per table entry; an entry left out has none.
struct HierarchyNode {
  const ClassHierarchyEntry* entry;
  ShrList* children;
};

WORD High(DWORD handle) { return static_cast<WORD>(handle >> 16); }

// Both words must agree, except that handles with 0xC000 above count as one class whatever their
// low word: 0xC0000001 matches 0xC0000002, while 0x00120003 does not match 0x00120004.
bool SameClass(DWORD a, DWORD b) {
  return High(a) == High(b) && (High(a) == kSystemHigh || LOWORD(a) == LOWORD(b));
}

bool IsMachineLibrary(LPCWSTR library) { return library && text::EqualNoCase(library, u"qxvm190.dll"); }

// capacity counts the terminator and must be at least 1, since 0 would wrap the subtraction. With
// 256, a text of 300 characters keeps its first 255.
void CopyCut(WCHAR* target, size_t capacity, std::u16string_view text) {
  size_t kept = std::min(text.size(), capacity - 1);
  std::copy_n(text.begin(), kept, target);
  target[kept] = 0;
}

void ShowStatus(IdeContext* context, UINT id) { SysShowStatus(context, Instance(), id, 0, nullptr); }

void RestoreStatus(IdeContext* context) {
  SysShowStatus(context, context ? context->statusModule : nullptr, kIdleStatusText, 0, nullptr);
}

HCURSOR WaitCursor() { return SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(32514))); }

std::u16string ItemText(HWND tree, HTREEITEM item) {
  // One character more than the tree is told about, so the last one can be set to 0 even after a
  // full 400-character text.
  WCHAR buffer[kItemTextChars + 1] = {};
  TVITEMW tv{};
  tv.mask = TVIF_TEXT;
  tv.hItem = item;
  tv.pszText = buffer;
  tv.cchTextMax = kItemTextChars;
  TreeView_GetItem(tree, &tv);
  buffer[kItemTextChars] = 0;
  return buffer;
}

void InsertClassNodes(void* vm, HWND tree, ShrList* list, HTREEITEM parent, DWORD kindCode) {
  // Siblings are sorted before insertion and then appended with TVI_LAST, so the tree shows the
  // order of PL_BrowseClassSort at each depth.
  ShrListSort(list, PL_BrowseClassSort);
  for (ShrListNode* at = list->first; at; at = at->next) {
    auto* node = static_cast<HierarchyNode*>(at->data);
    HTREEITEM item = nullptr;
    LPCWSTR library = VmGetClassLibrary(vm, node->entry->handle);
    if (kindCode == kAllClasses || !IsMachineLibrary(library)) {
      TVINSERTSTRUCTW insert{};
      insert.hParent = parent;
      insert.hInsertAfter = TVI_LAST;
      insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
      // The tree keeps its own copy of the text, so FillClassTree may free the table and the names
      // right after the insert.
      insert.item.pszText = const_cast<LPWSTR>(node->entry->name);
      insert.item.iImage = 0;
      insert.item.iSelectedImage = 0;
      item = TreeView_InsertItem(tree, &insert);
    }
    if (node->children) InsertClassNodes(vm, tree, node->children, item ? item : parent, kindCode);
  }
}

// The table's classes under their ancestors; the whole structure lives in a group of the pool released here.
void InsertHierarchy(void* vm, ShrPool* pool, HWND tree, const ClassHierarchyEntry* table, LONG count,
                     DWORD kindCode) {
  ULONG_PTR mark = ShrHeapMark(pool);
  ShrList* roots = ShrListCreate(pool, 0);
  // The nodes' children pointers are tested before anything here writes them, so this relies on
  // the pool handing out zeroed memory.
  auto* nodes = static_cast<HierarchyNode*>(ShrHeapAlloc(pool, sizeof(HierarchyNode) * count, 0));
  if (roots && nodes) {
    for (LONG i = 0; i < count; ++i) {
      const ClassHierarchyEntry& entry = table[i];
      if (!entry.name) continue;
      if (kindCode != kAllClasses && IsMachineLibrary(VmGetClassLibrary(vm, entry.handle))) continue;
      nodes[i].entry = &entry;
      // A parent outside the table is taken as none rather than read past it.
      if (entry.parent == kNoParent || entry.parent >= static_cast<DWORD>(count) ||
          entry.parent == static_cast<DWORD>(i)) {
        ShrListAppend(roots, &nodes[i]);
        continue;
      }
      // The parent's row may come later in the table, as its node can collect children before its
      // own entry is set. With A a root at 0 and B at 1 naming parent 0, B lands in the list of
      // nodes[0].
      HierarchyNode& parent = nodes[entry.parent];
      if (!parent.children) parent.children = ShrListCreate(pool, 0);
      if (parent.children) ShrListAppend(parent.children, &nodes[i]);
    }
    InsertClassNodes(vm, tree, roots, TVI_ROOT, kindCode);
  }
  ShrHeapReleaseMark(pool, mark);
}

void FillClassTree(HWND dialog, ClassBrowserState* state, DWORD kindCode) {
  HCURSOR previous = WaitCursor();
  ShowStatus(state->context, kInspectingText);
  void* vm = state->context ? state->context->vm : nullptr;
  HWND tree = GetDlgItem(dialog, kClassBrowserTree);

  // Runs again on a radio click, so the previous strip is released before its replacement is made;
  // a tree view does not free its image list itself.
  ShrBitmapRelease(state->images);
  state->images = ShrImageListCreate(19, 13, ILC_COLOR24 | ILC_MASK, 1, 1);
  ShrImageListAddMasked(state->images, Instance(), RowOfCode(kindCode).bitmap, kMaskColour);
  TreeView_SetImageList(tree, state->images, TVSIL_NORMAL);

  LONG count = 0;
  VmClassPair* pairs = nullptr;
  ClassHierarchyEntry* table = nullptr;
  if (kindCode == kAllClasses) {
    // The application's classes with the machine's: the system-class kind alone answers the machine's.
    pairs = VmFindClass(vm, VM_SYSTEM_GROUP, VM_KIND_ALL_CLASSES, &count);
    table = count > 0 ? static_cast<ClassHierarchyEntry*>(
                            ShrHeapAlloc(state->pool, sizeof(ClassHierarchyEntry) * count, 0))
                      : nullptr;
    if (!table) count = 0;
    // A call may place ancestors before their turn; when their own index comes they are found and
    // not added twice. A null name marks a free row, so the table must start out zeroed.
    for (LONG i = 0; i < count; ++i) PL_AddClassToHierarchy(vm, table, pairs, i, count);
  } else {
    table = VmGetClassHierarchy(vm, &count, static_cast<LONG>(kindCode));
    if (!table) count = 0;
  }

  // Painting is held back while the items are replaced. Switching it on again does not repaint by
  // itself, hence the InvalidateRect and UpdateWindow after it.
  SendMessageW(tree, WM_SETREDRAW, FALSE, 0);
  TreeView_DeleteAllItems(tree);
  if (count > 0) InsertHierarchy(vm, state->pool, tree, table, count, kindCode);

  // The all-classes table borrows its names from the pairs, so they are freed only after the tree
  // has copied them; for a single kind pairs is still null.
  VmFree(vm, pairs);
  // The table returns to where it came from: the dialog's pool for all classes, the machine for a
  // single kind.
  if (kindCode == kAllClasses)
    ShrHeapFree(state->pool, table);
  else
    VmFreeClassHierarchy(vm, table, count);
  if (count > 0) ShrTreeExpandAll(tree, nullptr);

  SendMessageW(tree, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(tree, nullptr, TRUE);
  UpdateWindow(tree);
  RestoreStatus(state->context);
  SetCursor(previous);
}

void PrintHierarchy(HWND dialog, ClassBrowserState* state) {
  HCURSOR previous = WaitCursor();
  ShowStatus(state->context, kPrintingText);
  HSHRPRINT job = ShrPrintOpen(dialog, 0, state->context ? state->context->vm : nullptr);
  if (job) {
    HWND tree = GetDlgItem(dialog, kClassBrowserTree);
    ShrPrintLine(job, (LoadText(kHierarchyHeading) + u"\r\n\r\n").c_str());
    // Walks the items in display order and passes over whatever lies under a collapsed branch, so
    // the printout follows what the user has expanded.
    for (HTREEITEM item = TreeView_GetRoot(tree); item; item = TreeView_GetNextVisible(tree, item)) {
      std::u16string line;
      for (HTREEITEM up = TreeView_GetParent(tree, item); up; up = TreeView_GetParent(tree, up)) line += u"   ";
      line += ItemText(tree, item);
      line += u"\r\n";
      ShrPrintLine(job, line.c_str());
    }
    ShrPrintClose(job);
  }
  RestoreStatus(state->context);
  SetCursor(previous);
}

// Without a selection the dialog stays open. End code 0 is what makes PL_BrowseClassDialog read
// the buffer, so the name is stored before EndDialog.
void ChooseCaretClass(HWND dialog) {
  HWND tree = GetDlgItem(dialog, kClassBrowserTree);
  HTREEITEM caret = TreeView_GetSelection(tree);
  if (!caret) return;
  std::u16string name = ItemText(tree, caret);
  name.resize(ShrStrTrimRight(name.data(), u' '));
  CopyCut(g_chosenClass, kChosenNameChars, name);
  EndDialog(dialog, 0);
}

INT_PTR InitClassBrowser(HWND dialog, ClassBrowserState* state) {
  ShrDialogAttach(dialog, state);
  SysInitDialog(nullptr, dialog);
  if (!state) return TRUE;
  DWORD kindCode = kAllClasses;
  if (state->inheritMode) {
    const ClassKindRow* row = RowOfKind(state->kind);
    if (!row) {
      // No kind name, label or class kind belongs to any other kind.
      EndDialog(dialog, kClassBrowserEndRefused);
      return TRUE;
    }
    WCHAR caption[kItemTextChars + 1] = {};
    GetWindowTextW(dialog, caption, kItemTextChars);
    std::u16string title = text::Format(u"%s %s", LoadText(row->kindName).c_str(), caption);
    if (title.size() > kItemTextChars) title.resize(kItemTextChars);
    SetWindowTextW(dialog, title.c_str());
    SetDlgItemTextW(dialog, kClassBrowserLabel, LoadText(row->treeLabel).c_str());
    kindCode = row->kindCode;
  } else {
    CheckRadioButton(dialog, kClassBrowserKindFirst, kClassBrowserKindLast, RowOfCode(kAllClasses).radio);
  }
  FillClassTree(dialog, state, kindCode);
  ShrTreeInit(GetDlgItem(dialog, kClassBrowserTree));
  return TRUE;
}

INT_PTR ClassBrowserCommand(HWND dialog, ClassBrowserState* state, int id) {
  switch (id) {
    case IDOK:
      ChooseCaretClass(dialog);
      return TRUE;
    case IDCANCEL:
      EndDialog(dialog, 1);
      if (state->inheritMode) {
        // WM_SHOWWINDOW hid the parent, so cancelling has to bring it back. EndDialog only marks
        // the dialog for closing, so its window and record are still valid here.
        if (HWND parent = GetParent(dialog)) {
          ShowWindow(parent, SW_SHOWNORMAL);
          UpdateWindow(parent);
        }
      }
      return TRUE;
    case kClassBrowserPrint:
      if (state->inheritMode) return FALSE;
      PrintHierarchy(dialog, state);
      return TRUE;
    case 10116:
      SysShowDialogHelp(state->context, GetDlgItem(dialog, kClassBrowserKindSwitch) ? kHelpWithKinds : kHelpInherit);
      return TRUE;
    default:
      break;
  }
  // Ids not handled above are tried as radio buttons. A click refills the whole tree, and the
  // switch control is usable only while a single kind is shown.
  const ClassKindRow* row = RowOfRadio(id);
  if (!row || state->inheritMode) return FALSE;
  CheckRadioButton(dialog, kClassBrowserKindFirst, kClassBrowserKindLast, id);
  FillClassTree(dialog, state, row->kindCode);
  EnableWindow(GetDlgItem(dialog, kClassBrowserKindSwitch), row->kindCode != kAllClasses);
  return TRUE;
}

INT_PTR ClassBrowserMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) return InitClassBrowser(dialog, reinterpret_cast<ClassBrowserState*>(lParam));
  auto* state = static_cast<ClassBrowserState*>(ShrDialogGetContext(dialog));
  if (!state) return FALSE;
  switch (message) {
    case WM_SHOWWINDOW:
      // wParam is set when the dialog is being shown, the moment its visible parent is hidden; the
      // frame is then repainted at once to cover the place it left.
      if (wParam && state->inheritMode) {
        HWND parent = GetParent(dialog);
        if (parent && IsWindowVisible(parent)) {
          ShowWindow(parent, SW_HIDE);
          if (state->context && state->context->frameWindow) UpdateWindow(state->context->frameWindow);
        }
      }
      return FALSE;
    case WM_DESTROY:
      ShrBitmapRelease(state->images);
      state->images = nullptr;
      return TRUE;
    case WM_COMMAND:
      return ClassBrowserCommand(dialog, state, LOWORD(wParam));
    default:
      return FALSE;
  }
}

}  // namespace
}  // namespace classbrowser

namespace {

using namespace classbrowser;

// depth bounds an ancestor chain that loops: past the count of classes it cannot be a chain.
LONG AddClassAt(void* vm, ClassHierarchyEntry* table, const VmClassPair* pairs, LONG index, LONG count, LONG depth) {
  DWORD handle = pairs[index].handle;
  for (LONG i = 0; i < count; ++i)
    if (table[i].name && SameClass(table[i].handle, handle)) return i;
  DWORD parent = kNoParent;
  DWORD ancestor = VmGetClassParent(vm, handle);
  if (High(ancestor) != kSystemHigh && depth < count) {
    for (LONG j = 0; j < count; ++j) {
      if (j == index || !SameClass(pairs[j].handle, ancestor)) continue;
      // The ancestor is placed first, so its row is known when this class is written. If pairs
      // hold C, then its ancestor B, the call for C puts B in row 0 and C in row 1 with parent 0;
      // the later call for B finds row 0.
      LONG place = AddClassAt(vm, table, pairs, j, count, depth + 1);
      if (place >= 0 && place < count) parent = static_cast<DWORD>(place);
      break;
    }
  }
  // The free row is sought only after the recursion, which may have taken rows itself.
  for (LONG i = 0; i < count; ++i) {
    if (table[i].name) continue;
    table[i] = {pairs[index].name, handle, parent};
    return i;
  }
  // No row was free. The answer 65535 is positive, so callers must compare it with count rather
  // than test its sign.
  return static_cast<LONG>(kNoParent);
}

}  // namespace

LONG PL_AddClassToHierarchy(void* vm, ClassHierarchyEntry* table, const VmClassPair* pairs, LONG index, LONG count) {
  if (!table || !pairs || index < 0 || index >= count) return static_cast<LONG>(kNoParent);
  return AddClassAt(vm, table, pairs, index, count, 0);
}

}  // namespace qxlib::browser

using namespace qxlib::browser;
using namespace qxlib::browser::classbrowser;

ClassBrowserResult* PL_BrowseClassDialog(ClassBrowserResult* result, IdeContext* context, LONG kind, HWND parent) {
  if (!result) return nullptr;
  *result = ClassBrowserResult{};
  const ClassKindRow* row = RowOfKind(kind);
  if (!row || !context) {
    result->endCode = kClassBrowserEndRefused;
    return result;
  }
  HCURSOR previous = WaitCursor();
  ClassBrowserState state{};
  state.inheritMode = 1;
  state.kind = kind;
  state.context = context;
  state.pool = context->pool;
  g_chosenClass[0] = 0;
  INT_PTR end = ShrDialogBoxModal(Instance(), kClassBrowserDialog, parent, PL_BrowseClassDlgProc,
                                  reinterpret_cast<LPARAM>(&state));
  SetCursor(previous);
  result->endCode = static_cast<LONG>(end);
  if (end != 0) return result;
  CopyCut(result->name, std::size(result->name), text::View(g_chosenClass));
  void* vm = context->vm;
  LONG count = 0;
  // The dialog answers a name only, so the libraries are tried in list order and the first in
  // which the machine resolves the class wins. If none does, library stays empty while endCode is
  // still 0.
  LPWSTR* libraries = VmGetLibraryList(vm, &count);
  for (LONG i = 0; i < count && libraries; ++i) {
    WORD id = 0;
    DWORD found = VmResolveObject(vm, result->name, libraries[i], &id, static_cast<LONG>(row->kindCode));
    if (High(found) == kSystemHigh) continue;
    CopyCut(result->library, std::size(result->library), text::View(libraries[i]));
    break;
  }
  VmFree(vm, libraries);
  return result;
}

INT_PTR PL_BrowseClassDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  INT_PTR handled = ClassBrowserMessage(dialog, message, wParam, lParam);
  ShrDialogDefault(dialog, message);
  return handled ? 1 : 0;
}

// Compares UTF-16 units, so case counts and "Zebra" sorts before "apple".
int PL_BrowseClassSort(void* first, void* second) {
  auto nameOf = [](void* data) -> std::u16string_view {
    auto* node = static_cast<HierarchyNode*>(data);
    return node && node->entry && node->entry->name ? node->entry->name : u"";
  };
  int order = nameOf(first).compare(nameOf(second));
  return order < 0 ? -1 : order > 0 ? 1 : 0;
}
