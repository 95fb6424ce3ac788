// orvalang_browser.cpp - the "Orvalang" branch of an IDE tree: filled from the virtual machine as the user
// opens it, kept apart from the IDE's own handling of the tree, and a source of texts to drag into scripts.
#include "objectbrowser/orvalang_browser.h"

#include <ide_views.h>
#include <qxsys190.h>
#include <qxvm190.h>
#include <win/text.h>

#include <algorithm>
#include <string>
#include <vector>

#include "entrydialogs/prototypes/prototypes.h"

// What one fill queries with: the IDE's session, else one opened over the machine's own library for the fill.
struct OrvalangFill {
  IdeContext* context = nullptr;  // whose session and pool the queries take
  // Null when no session could be had; Fill then inserts nothing.
  void* vm = nullptr;
  SysTargetRecord* target = nullptr;  // holds the session opened for this fill
  // Null while the IDE's own session is in use, which is how EndFill knows there is nothing to
  // undo.
  void* opened = nullptr;
  void* previous = nullptr;  // the target's session before the fill, put back after it
};

namespace qxlib::browser {
namespace orvalang {
namespace {

constexpr UINT kRootText = 30593, kClassesText = 30594, kSystemFunctionsText = 30595, kEnumerationsText = 30596,
               kDataTypesText = 30597, kPropertiesText = 30598, kEventsText = 30599, kFunctionsText = 30600;
// Both ends are included: 24 consecutive text ids.
constexpr UINT kFirstDataType = 7101, kLastDataType = 7124;
constexpr UINT kClosedFolderIcon = 8168, kOpenFolderIcon = 8167, kMemberBitmap = 8169;
// Pixels of this colour in the member bitmap become transparent.
constexpr COLORREF kMaskColour = 0xFF00FF;
// The texts of a fill keep what the IDE's buffers hold: labels, prototypes and paste texts are cut there.
constexpr size_t kKeptChars = 3999;
constexpr size_t kLabelChars = 249;
// Counts the terminator, so a full buffer holds kKeptChars characters.
constexpr size_t kPrototypeChars = 4000;

// Kinds that show an expand button while still empty. The root and the three member folders of a
// class are missing because their items are inserted straight after them.
bool HasChildrenFlag(LONG kind) {
  switch (kind) {
    case kOrvalangClassesFolder: case kOrvalangClass: case kOrvalangSystemFunctionsFolder:
    case kOrvalangEnumerationsFolder: case kOrvalangEnumeration: case kOrvalangDataTypesFolder:
      return true;
    default:
      return false;
  }
}

std::u16string Cut(std::u16string text, size_t chars) {
  if (text.size() > chars) text.resize(chars);
  return text;
}

// One item to be. Lines are gathered before insertion because InsertNode appends at the end, so
// the sorted order has to exist first.
struct Line {
  std::u16string label;
  std::u16string paste;
  DWORD classId;
};

// Case-insensitive, as the IDE sorts its names; stable, so equal names keep the machine's order.
void SortLines(std::vector<Line>& lines) {
  std::stable_sort(lines.begin(), lines.end(),
                   [](const Line& a, const Line& b) { return text::CompareNoCase(a.label, b.label) < 0; });
}

void FreeArguments(void* vm, VmArgumentRecord* arguments, LONG count) {
  for (LONG i = 0; arguments && i < count; ++i) VmFree(vm, arguments[i].arrayText);
  VmFree(vm, arguments);
}

// The machine's own library, beside the module of the target.
std::u16string MachineLibraryPath(HMODULE module) {
  WCHAR path[MAX_PATH] = {};
  DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
  std::u16string folder(path, std::min<DWORD>(length, MAX_PATH));
  size_t slash = folder.rfind(u'\\');
  folder.resize(slash == std::u16string::npos ? 0 : slash + 1);
  return folder + u"qxvm190.dll";
}

// Takes the IDE's session if there is one, else opens one through the target and lends it to the
// target's context. On each failure vm stays null and nothing has been swapped, so EndFill can be
// called in every case.
OrvalangFill BeginFill() {
  OrvalangFill fill;
  fill.context = SysGetContext();
  if (fill.context && fill.context->vm) {
    fill.vm = fill.context->vm;
    return fill;
  }
  SysTargetRecord* target = SysGetTarget(fill.context);
  if (!target) return fill;
  ShrPool* pool = target->context.pool;
  LPWSTR path = ShrHeapStrDup(pool, MachineLibraryPath(target->module).c_str(), 0);
  if (!path) return fill;
  LPCWSTR libraries[] = {path};
  LONG error = 0;
  void* session = VmOpenSession(target->vmObject, 0, libraries, 1, pool, 0, target->context.vm, &error);
  ShrHeapFree(pool, path);
  if (!session) return fill;
  fill.target = target;
  // Has to be read before the target's session is replaced below, or EndFill would put back the
  // wrong one.
  fill.previous = target->context.vm;
  fill.opened = session;
  target->context.vm = session;
  // Queries and formatting now take the target's context, so that session and pool belong
  // together.
  fill.context = &target->context;
  fill.vm = session;
  return fill;
}

// The session opened for the fill goes, and the target gets back the one it had, so that nothing keeps a
// freed session.
void EndFill(OrvalangFill& fill) {
  // A borrowed session is left alone; only one opened by BeginFill is reset and freed.
  if (!fill.opened) return;
  VmResetSession(fill.opened);
  ShrHeapFree(fill.target->context.pool, fill.opened);
  fill.target->context.vm = fill.previous;
  // Makes a second call do nothing.
  fill.opened = nullptr;
}

}  // namespace
}  // namespace orvalang

// The text a script takes for a member: the prototype up to its argument list's ")", a return clause left out,
// with the arguments as comments. The clause is sought only after the ")", where an argument's name cannot be.
std::u16string OrvalangPasteText(ShrPool* pool, std::u16string_view prototype) {
  // For "f (long a) returns long" the call becomes "f (long a)". A prototype without parentheses,
  // or without a return clause after them, goes on whole.
  std::u16string_view call = prototype;
  size_t open = prototype.find(u'(');
  if (open != std::u16string_view::npos) {
    size_t close = prototype.find(u')', open);
    if (close != std::u16string_view::npos && prototype.find(u" returns", close) != std::u16string_view::npos)
      call = prototype.substr(0, close + 1);
  }
  std::u16string whole(call);
  LPWSTR block = nullptr;
  // If formatting fails, the script still gets the call without the argument comments.
  if (FAILED(PL_FormatArgumentList(pool, whole.c_str(), &block)) || !block) return whole;
  std::u16string paste = block;
  ShrHeapFree(pool, block);
  return paste;
}

}  // namespace qxlib::browser

using namespace qxlib::browser;
using namespace qxlib::browser::orvalang;

CPL_OrvalangTree::~CPL_OrvalangTree() = default;

LRESULT CPL_OrvalangTree::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The IDE's own items do not get the right button either.
  if (message == WM_RBUTTONDOWN || message == WM_RBUTTONUP) return 0;
  LRESULT result = DefWindowProc(message, wParam, lParam);
  // Hides the branch from code that walks the tree: an outside TVM_GETNEXTITEM that would land on
  // one of the branch's items gets 0, as if there were none. While m_busy is set, the browser's
  // own calls see the real items. NodeOf asks with a different message, so it does not come back
  // into this test.
  if (message == TVM_GETNEXTITEM && !m_busy && result && m_owner &&
      m_owner->NodeOf(reinterpret_cast<HTREEITEM>(result)))
    return 0;
  return result;
}

// ---- The browser -----------------------------------------------------------------------------------------

CPL_OrvalangBrowser::CPL_OrvalangBrowser(IQX_ServiceContainer* host, HWND tree) : m_host(host), m_tree(tree) {
  // Builds the branch's root and its four empty folders; their contents wait for Fill. The
  // reference taken here is given back in the destructor.
  if (m_host) m_host->AddRef();
  m_treePart.m_owner = this;
  // Set before the tree is subclassed and cleared as the last step, so the branch is not hidden
  // from the code that is building it.
  m_treePart.m_busy = 1;
  // The tree part is a member of this object and must not delete itself when its window goes.
  m_treePart.SetAutoDelete(false);
  // -1 marks an image that could not be loaded; AddImages overwrites those it gets.
  std::fill(std::begin(m_images), std::end(m_images), -1);
  m_treePart.Subclass(tree);
  // A tree view sends its notices to its parent, so the parent is where they can be caught before
  // the IDE handles them.
  Subclass(GetParent(tree));
  AddImages();
  HTREEITEM root = InsertNode(TVI_ROOT, LoadText(kRootText).c_str(), kClosedFolder, kOrvalangRoot, nullptr, 0);
  if (root) {
    InsertNode(root, LoadText(kClassesText).c_str(), kClosedFolder, kOrvalangClassesFolder, nullptr, 0);
    InsertNode(root, LoadText(kSystemFunctionsText).c_str(), kClosedFolder, kOrvalangSystemFunctionsFolder, nullptr,
               0);
    InsertNode(root, LoadText(kEnumerationsText).c_str(), kClosedFolder, kOrvalangEnumerationsFolder, nullptr, 0);
    InsertNode(root, LoadText(kDataTypesText).c_str(), kClosedFolder, kOrvalangDataTypesFolder, nullptr, 0);
  }
  m_treePart.m_busy = 0;
}

CPL_OrvalangBrowser::~CPL_OrvalangBrowser() {
  // Items the tree still holds (a tree that outlives its parent's binding) keep no freed records.
  for (const OrvalangNode* node : m_nodes) {
    if (node->paste) node->paste->Release();
    ShrFree(const_cast<OrvalangNode*>(node));
  }
  m_nodes.clear();
  // The tree lets go of the list before it is destroyed. A list the tree already had is not
  // touched, since m_ownImages is then null.
  if (m_ownImages && IsWindow(m_tree)) TreeView_SetImageList(m_tree, nullptr, TVSIL_NORMAL);
  if (m_ownImages) ImageList_Destroy(m_ownImages);
  if (m_host) m_host->Release();
}

void CPL_OrvalangBrowser::AddImages() {
  // The images are appended to the list the tree already uses, which keeps the indexes of the
  // IDE's items valid. A new list is made only when there is none.
  HIMAGELIST list = TreeView_GetImageList(m_tree, TVSIL_NORMAL);
  if (!list) {
    m_ownImages = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 8, 4);
    list = m_ownImages;
    TreeView_SetImageList(m_tree, list, TVSIL_NORMAL);
  }
  if (!list) return;
  HINSTANCE instance = Instance();
  for (auto [image, icon] : {std::pair{kClosedFolder, kClosedFolderIcon}, std::pair{kOpenFolder, kOpenFolderIcon}}) {
    HICON handle = LoadIconW(instance, MAKEINTRESOURCEW(icon));
    m_images[image] = handle ? ImageList_AddIcon(list, handle) : -1;
    if (handle) DestroyIcon(handle);
  }
  HBITMAP bitmap = LoadBitmapW(instance, MAKEINTRESOURCEW(kMemberBitmap));
  LONG base = bitmap ? ImageList_AddMasked(list, bitmap, kMaskColour) : -1;
  if (bitmap) DeleteObject(bitmap);
  // Without the bitmap the member images stay at -1, while the folder images keep what they got.
  if (base < 0) return;
  // The bitmap holds the member images side by side. In a new list where both icons were added as
  // 0 and 1, base is 2: classes, enumerations and data types use 2, functions 3, events 4,
  // properties and enumeration values 5.
  m_images[kClassImage] = m_images[kDataTypeImage] = m_images[kEnumerationImage] = base;
  m_images[kFunctionImage] = base + 1;
  m_images[kEventImage] = base + 2;
  m_images[kPropertyImage] = m_images[kEnumerationValueImage] = base + 3;
}

OrvalangNode* CPL_OrvalangBrowser::NodeOf(HTREEITEM item) const {
  if (!item || !IsWindow(m_tree)) return nullptr;
  TVITEMW tv{};
  tv.mask = TVIF_HANDLE | TVIF_PARAM;
  tv.hItem = item;
  if (!TreeView_GetItem(m_tree, &tv)) return nullptr;
  // Only records of this branch are read: the IDE's item data may be anything.
  auto* node = reinterpret_cast<OrvalangNode*>(tv.lParam);
  // The order of the tests matters: the set compares the address alone, and the marker is read
  // only once the record is known to be one of the branch's.
  return node && m_nodes.count(node) && node->marker == kOrvalangMarker ? node : nullptr;
}

// Makes the record and its item together; null means that neither remains. A null paste, or a
// string that could not be made, gives an item that cannot be dragged.
HTREEITEM CPL_OrvalangBrowser::InsertNode(HTREEITEM parent, LPCWSTR label, Image image, LONG kind, LPCWSTR paste,
                                          DWORD classId) {
  auto* node = static_cast<OrvalangNode*>(ShrAlloc(sizeof(OrvalangNode)));
  if (!node) return nullptr;
  *node = OrvalangNode{kOrvalangMarker, nullptr, kind, nullptr, classId};
  if (paste && FAILED(ShrStringCreate(paste, &node->paste))) node->paste = nullptr;
  // Registered before the item is inserted, so a notice sent during insertion already finds the
  // record.
  m_nodes.insert(node);
  TVINSERTSTRUCTW insert{};
  insert.hParent = parent;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_CHILDREN;
  insert.item.pszText = const_cast<LPWSTR>(label);
  insert.item.iImage = insert.item.iSelectedImage = m_images[image];
  insert.item.lParam = reinterpret_cast<LPARAM>(node);
  insert.item.cChildren = HasChildrenFlag(kind) ? 1 : 0;
  HTREEITEM item = TreeView_InsertItem(m_tree, &insert);
  if (!item) {
    FreeNode(node);
    return nullptr;
  }
  node->item = item;
  return item;
}

void CPL_OrvalangBrowser::FreeNode(OrvalangNode* node) {
  // The set decides ownership: erase finds nothing for a record already freed or never made here,
  // so a repeated call does nothing.
  if (!node || !m_nodes.erase(node)) return;
  if (node->paste) node->paste->Release();
  ShrFree(node);
}

HTREEITEM CPL_OrvalangBrowser::ItemUnderCursor() const {
  // Uses where the cursor is now, not a position from the message. The result is null when it is
  // over no item.
  POINT at{};
  GetCursorPos(&at);
  ScreenToClient(m_tree, &at);
  TVHITTESTINFO hit{};
  hit.pt = at;
  return TreeView_HitTest(m_tree, &hit);
}

void CPL_OrvalangBrowser::Expanding(const NMTREEVIEWW& notice) {
  OrvalangNode* node = NodeOf(notice.itemNew.hItem);
  if (!node) return;
  HTREEITEM item = node->item;
  bool expanding = (notice.action & TVE_EXPAND) != 0;
  // The control sets TVIS_EXPANDEDONCE after the first opening, so an item is filled on its first
  // opening and merely shown again on later ones.
  if (expanding && !(TreeView_GetItemState(m_tree, item, TVIS_EXPANDEDONCE) & TVIS_EXPANDEDONCE)) Fill(node);
  TVITEMW tv{};
  tv.mask = TVIF_HANDLE | TVIF_IMAGE;
  tv.hItem = item;
  if (!TreeView_GetItem(m_tree, &tv)) return;
  LONG swapped = -1;
  // Items showing a folder image swap between closed and open. A class or enumeration has another
  // image, so swapped stays -1 and the item is left as it is.
  if (expanding && tv.iImage == m_images[kClosedFolder]) swapped = m_images[kOpenFolder];
  if (!expanding && tv.iImage == m_images[kOpenFolder]) swapped = m_images[kClosedFolder];
  if (swapped < 0) return;
  tv.mask = TVIF_HANDLE | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  tv.iImage = tv.iSelectedImage = swapped;
  TreeView_SetItem(m_tree, &tv);
}

// Adds the children of one item according to its kind. The data types come from text resources and
// need no session; the other kinds handled here query the machine between BeginFill and EndFill.
void CPL_OrvalangBrowser::Fill(OrvalangNode* node) {
  LONG kind = node->kind;
  HTREEITEM item = node->item;
  if (kind == kOrvalangDataTypesFolder) {
    std::vector<Line> lines;
    for (UINT id = kFirstDataType; id <= kLastDataType; ++id) {
      std::u16string name = LoadText(id, 250);
      lines.push_back({name, name, 0});
    }
    SortLines(lines);
    for (const Line& line : lines)
      InsertNode(item, line.label.c_str(), kDataTypeImage, kOrvalangDataType, line.paste.c_str(), 0);
    return;
  }
  if (kind != kOrvalangClassesFolder && kind != kOrvalangClass && kind != kOrvalangSystemFunctionsFolder &&
      kind != kOrvalangEnumerationsFolder && kind != kOrvalangEnumeration)
    return;
  // A return between this and EndFill would leave the target with the session opened for the fill.
  OrvalangFill fill = BeginFill();
  void* vm = fill.vm;
  if (vm) {
    if (kind == kOrvalangClass) {
      FillClassFolders(node, fill);
    } else if (kind == kOrvalangSystemFunctionsFolder) {
      LONG count = 0;
      VmClassPair* pairs = VmFindClass(vm, VM_SYSTEM_GROUP, VM_KIND_SYSTEM_FUNCTIONS, &count);
      // The system functions are all read from the first class found.
      if (pairs && count > 0)
        FillMembers(item, pairs[0].handle, kOrvalangSystemFunction, kFunctionImage, fill);
      VmFree(vm, pairs);
    } else if (kind == kOrvalangEnumeration) {
      LONG count = 0;
      VmEnumValue* values = VmListEnumValues(vm, node->classId, &count);
      for (LONG i = 0; values && i < count; ++i) {
        // A value named Left shows as Left! and is pasted in the same form.
        std::u16string label = Cut(text::Format(u"%s!", values[i].name ? values[i].name : u""), kLabelChars);
        InsertNode(item, label.c_str(), kEnumerationValueImage, kOrvalangEnumerationValue, label.c_str(),
                   node->classId);
      }
      VmFree(vm, values);
    } else {
      // System classes or enumerations: named pairs, sorted.
      bool classes = kind == kOrvalangClassesFolder;
      LONG count = 0;
      VmClassPair* pairs = classes ? VmFindClass(vm, VM_SYSTEM_GROUP, VM_KIND_SYSTEM_CLASS, &count)
                                   : VmListEnumeratedTypes(vm, VM_SYSTEM_GROUP, &count);
      std::vector<Line> lines;
      for (LONG i = 0; pairs && i < count; ++i) {
        // The names are copied because the pairs are freed before the lines are sorted and
        // inserted.
        std::u16string name = Cut(pairs[i].name ? pairs[i].name : u"", kKeptChars);
        lines.push_back({name, name, pairs[i].handle});
      }
      VmFree(vm, pairs);
      SortLines(lines);
      for (const Line& line : lines)
        InsertNode(item, line.label.c_str(), classes ? kClassImage : kEnumerationImage,
                   classes ? kOrvalangClass : kOrvalangEnumeration, line.paste.c_str(), line.classId);
    }
  }
  EndFill(fill);
}

void CPL_OrvalangBrowser::FillClassFolders(OrvalangNode* node, OrvalangFill& fill) {
  // The node may go while its folders are made; its item and class are what the folders need.
  HTREEITEM item = node->item;
  DWORD classId = node->classId;
  if (HTREEITEM folder = InsertNode(item, LoadText(kPropertiesText).c_str(), kClosedFolder,
                                    kOrvalangPropertiesFolder, nullptr, 0))
    FillProperties(folder, classId, fill);
  if (HTREEITEM folder =
          InsertNode(item, LoadText(kEventsText).c_str(), kClosedFolder, kOrvalangEventsFolder, nullptr, 0))
    FillMembers(folder, classId, kOrvalangEvent, kEventImage, fill);
  if (HTREEITEM folder =
          InsertNode(item, LoadText(kFunctionsText).c_str(), kClosedFolder, kOrvalangFunctionsFolder, nullptr, 0))
    FillMembers(folder, classId, kOrvalangFunction, kFunctionImage, fill);
}

// Lists a class's properties as type and name, and pastes the name alone.
void CPL_OrvalangBrowser::FillProperties(HTREEITEM folder, DWORD classId, OrvalangFill& fill) {
  void* vm = fill.vm;
  LONG count = 0;
  VmVariableRecord* records = VmGetEntryList(vm, classId, &count);
  std::vector<Line> lines;
  for (LONG i = 0; records && i < count; ++i) {
    const VmVariableRecord& record = records[i];
    std::u16string_view name = text::View(record.name), type = text::View(VmGetClassInfo(vm, record.type));
    // Entries whose name or type begins with the character 1 get no line.
    if (name.starts_with(u'\x01') || type.starts_with(u'\x01')) continue;
    // An entry named like its own type is listed only if the machine has member information for
    // it.
    if (name == type && !VmGetMemberInfo(vm, classId, &record.memberInfo)) continue;
    if ((record.marks & VM_MARK_HIDDEN) || record.access == 1) continue;
    std::u16string label = Cut(text::Format((record.flags & VM_VARIABLE_ARRAY) ? u"%s %s[]" : u"%s %s",
                                            std::u16string(type).c_str(), std::u16string(name).c_str()),
                               kLabelChars);
    // The paste text is what follows the last blank: "long item[]" pastes item[], brackets
    // included. It is taken from the cut label, so a very long name is pasted as short as it
    // shows.
    size_t blank = label.rfind(u' ');
    lines.push_back({label, blank == std::u16string::npos ? label : label.substr(blank + 1), classId});
  }
  VmFree(vm, records);
  SortLines(lines);
  for (const Line& line : lines)
    InsertNode(folder, line.label.c_str(), kPropertyImage, kOrvalangProperty, line.paste.c_str(), line.classId);
}

// Serves events, functions and system functions alike; kind chooses the index query and the create
// and destroy filter. The label is the whole prototype, and OrvalangPasteText derives the paste
// text from it.
void CPL_OrvalangBrowser::FillMembers(HTREEITEM folder, DWORD classId, LONG kind, Image image, OrvalangFill& fill) {
  void* vm = fill.vm;
  bool events = kind == kOrvalangEvent;
  LONG count = 0;
  WORD* indexes = events ? VmGetEventIndexes(vm, classId, 1, &count) : VmGetFunctionIndexes(vm, classId, 1, 1, &count);
  ShrPool* pool = fill.context ? fill.context->pool : nullptr;
  std::vector<Line> lines;
  std::vector<WCHAR> buffer(kPrototypeChars);
  for (LONG i = 0; indexes && i < count; ++i) {
    LONG argCount = 0, access = 0, external = 0, hidden = 0;
    LPCWSTR name = nullptr, result = nullptr;
    VmArgumentRecord* arguments = VmGetClassMember(vm, classId, indexes[i], &argCount, &name, &result, &access,
                                                   &external, &hidden, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (!arguments && !name) continue;
    // Hidden members and those whose name starts with two underscores are dropped before any
    // formatting.
    if (hidden || text::View(name).starts_with(u"__")) {
      FreeArguments(vm, arguments, argCount);
      continue;
    }
    // The buffer is shared by all members. Emptying it keeps the previous prototype from showing
    // if the formatter writes nothing.
    buffer[0] = 0;
    PL_UtilFormatFunction(fill.context, buffer.data(), name, argCount, arguments, result);
    VmFree(vm, arguments);
    // Makes sure the text ends inside the buffer before it is read as a string.
    buffer.back() = 0;
    std::u16string prototype = Cut(buffer.data(), kKeptChars);
    if (events && PL_IsCreateDestroyPrototype(prototype.c_str())) continue;
    if (access == 1) continue;
    lines.push_back({prototype, OrvalangPasteText(pool, prototype), classId});
  }
  VmFree(vm, indexes);
  SortLines(lines);
  for (const Line& line : lines) InsertNode(folder, line.label.c_str(), image, kind, line.paste.c_str(), line.classId);
}

// Offers the paste text to the IDE's drag service. Items without one, such as the folders, do not
// start a drag.
void CPL_OrvalangBrowser::DragNode(const OrvalangNode* node) {
  if (!node->paste || !m_host) return;
  IQX_DragDropService* service = nullptr;
  if (FAILED(m_host->QueryService(IID_IQX_DragDropService, reinterpret_cast<void**>(&service))) || !service) return;
  IQX_DragTextRecord record{0, node->paste, 0, 0};
  node->paste->AddRef();  // the drag may end in something that takes the branch's items away
  DWORD effect = 0;
  service->DoDragDrop(kDragKindIde, &record, 0, DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK, &effect);
  // Released through the record, not through node, because the node may have been freed during the
  // drag.
  record.text->Release();
  service->Release();
}

// Returns true when the notice concerns the branch and must not reach the IDE, false when the IDE
// should handle it.
bool CPL_OrvalangBrowser::HandleNotice(NMHDR* notice, LRESULT* result) {
  *result = 0;
  switch (notice->code) {
    case NM_CLICK: case NM_DBLCLK: case NM_RCLICK: case NM_RDBLCLK: case TVN_KEYDOWN:
      return NodeOf(ItemUnderCursor()) != nullptr;
    case TVN_BEGINLABELEDITW: case TVN_ENDLABELEDITW:
      return NodeOf(reinterpret_cast<NMTVDISPINFOW*>(notice)->item.hItem) != nullptr;
    case TVN_GETDISPINFOW: case TVN_SETDISPINFOW:
      return NodeOf(reinterpret_cast<NMTVDISPINFOW*>(notice)->item.hItem) != nullptr;
    case TVN_DELETEITEMW: {
      // Read from the notice and checked against the set, since the item is on its way out. The
      // pointer is not followed until it is known to be one of the branch's.
      auto* node = reinterpret_cast<OrvalangNode*>(reinterpret_cast<NMTREEVIEWW*>(notice)->itemOld.lParam);
      if (!node || !m_nodes.count(node)) return false;
      FreeNode(node);
      return true;
    }
    case TVN_ITEMEXPANDINGW: case TVN_ITEMEXPANDEDW: case TVN_BEGINDRAGW: case TVN_BEGINRDRAGW: {
      auto* tree = reinterpret_cast<NMTREEVIEWW*>(notice);
      OrvalangNode* node = NodeOf(tree->itemNew.hItem);
      if (!node) return false;
      if (notice->code == TVN_ITEMEXPANDINGW) Expanding(*tree);
      // Nothing may use node after this call, as the drag can take the item away.
      if (notice->code == TVN_BEGINDRAGW || notice->code == TVN_BEGINRDRAGW) DragNode(node);
      return true;
    }
    case TVN_SELCHANGINGW: case TVN_SELCHANGEDW: {
      auto* tree = reinterpret_cast<NMTREEVIEWW*>(notice);
      // Both sides are looked up before either is blanked. Going from an IDE item to one of the
      // branch, the IDE sees its old item and no new one; going between two branch items, it hears
      // nothing.
      bool oldOurs = NodeOf(tree->itemOld.hItem) != nullptr, newOurs = NodeOf(tree->itemNew.hItem) != nullptr;
      if (!oldOurs && !newOurs) return false;
      if (oldOurs) tree->itemOld.hItem = nullptr, tree->itemOld.lParam = 0;
      if (newOurs) tree->itemNew.hItem = nullptr, tree->itemNew.lParam = 0;
      if (!tree->itemOld.hItem && !tree->itemNew.hItem) return true;
      return false;  // the IDE hears of its own side only
    }
    default:
      return false;
  }
}

LRESULT CPL_OrvalangBrowser::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Kept and restored rather than set to 0, because handling a notice can bring another message in
  // here before the first is done.
  LONG wasBusy = m_treePart.m_busy;
  m_treePart.m_busy = 1;
  bool consumed = false;
  LRESULT result = 0;
  if (message == WM_NOTIFY && lParam && reinterpret_cast<NMHDR*>(lParam)->hwndFrom == m_tree)
    consumed = HandleNotice(reinterpret_cast<NMHDR*>(lParam), &result);
  else if (message == WM_CONTEXTMENU && IsWindow(m_tree))
    consumed = NodeOf(ItemUnderCursor()) != nullptr;
  // Restored before the message goes on, so that the IDE's own handling finds the branch hidden
  // again.
  m_treePart.m_busy = wasBusy;
  if (consumed) return 0;
  return DefWindowProc(message, wParam, lParam);
}

HRESULT PL_OrvalangBrowser(IQX_ServiceContainer* host, HWND tree) {
  // The parent is required because the browser subclasses it to receive the tree's notices.
  if (!IsWindow(tree) || !GetParent(tree)) return E_INVALIDARG;
  auto* browser = new CPL_OrvalangBrowser(host, tree);
  return browser ? S_OK : E_OUTOFMEMORY;
}
