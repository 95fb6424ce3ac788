// painter_views.cpp - the painter's bookkeeping of its views, its browse categories, the drag-and-drop
// service its views use and the drop menu.
#include <ide_property_set.h>

#include "framework/module_instance.h"
#include "librarypainter/painter.h"
#include "librarypainter/view.h"
#include "librarypainter/view_support.h"

// Tracks the painter's views with plain pointers to the current tree, list and active view, next
// to separate counts of trees and lists. Setting a current view also makes it active; removing
// lowers a count, while forgetting clears pointers by identity, so a closing view needs both. The
// browse categories are built as one text from the record's include settings and handed out
// through GetObjectTypeConfiguration, so the record must be filled before they are built. Drag and
// drop goes through a service held by the painter, and its calls answer E_FAIL without it.
void CPL_LibraryPainter::SetTreeView(CPL_View* view) {
  m_treeView = view;
  m_activeView = view;
}

void CPL_LibraryPainter::SetListView(CPL_View* view) {
  m_listView = view;
  m_activeView = view;
}

// Only counts and does not compare pointers: going from two trees to one leaves m_treeView as it
// was, and ForgetView is what drops a particular view.
void CPL_LibraryPainter::RemoveTreeView(CPL_View* view) {
  // Held at zero, because a negative count would defeat the test for the last view below and
  // distort CountViews.
  if (--m_treeViews <= 0) {
    m_treeViews = 0;
    m_treeView = nullptr;
  }
  if (m_treeViews == 0 && m_listViews == 0) m_activeView = nullptr;
  (void)view;
}

// The counterpart for lists. The active view is cleared only when both counts are zero, so closing
// the last list while a tree remains leaves it alone.
void CPL_LibraryPainter::RemoveListView(CPL_View* view) {
  if (--m_listViews <= 0) {
    m_listViews = 0;
    m_listView = nullptr;
  }
  if (m_treeViews == 0 && m_listViews == 0) m_activeView = nullptr;
  (void)view;
}

// Clears whichever roles this view holds and leaves the counts alone; one view can be both current
// and active.
void CPL_LibraryPainter::ForgetView(CPL_View* view) {
  if (m_treeView == view) m_treeView = nullptr;
  if (m_listView == view) m_listView = nullptr;
  if (m_activeView == view) m_activeView = nullptr;
}

SCC_PainterView* CPL_LibraryPainter::ActiveSccView() { return m_activeView; }

// Fills the caller's holder and returns that same holder, so the call can be used directly as an
// argument.
StringObjectPtr& CPL_LibraryPainter::GetObjectTypeConfiguration(StringObjectPtr& holder) const {
  holder = m_typeConfiguration;
  return holder;
}

// Builds the group of one entry type. With the filter "w_*" the result is the type's name followed
// by ",None,w_*,^Containing Libraries,Browse Categories;". Without a record or a filter the
// pattern is "*".
std::u16string CPL_LibraryPainter::BuildTypeCategories(UINT typeNameId) const {
  const char16_t* pattern = m_record && m_record->nameFilter ? m_record->nameFilter : u"*";
  return qxlib::PainterString(typeNameId) + u",None," + pattern + u",^Containing Libraries,Browse Categories;";
}

// Each group is a type name, "None", a name pattern, a parent column and its categories, closed by
// a semicolon. Include flags decide which categories a container lists and which entry types get a
// group of their own.
void CPL_LibraryPainter::BuildBrowseCategories() {
  static constexpr LONG kNone = 0;
  const PainterRecord empty = {};
  // Without a record a zeroed one stands in, so every optional category is off and only the fixed
  // groups remain.
  const PainterRecord& record = m_record ? *m_record : empty;
  auto category = [](bool on, UINT id) { return on ? qxlib::PainterString(id) + u"," : std::u16string(); };
  // The entry kinds in the order of the groups: the include flag's index, the category and the type.
  struct EntryKind {
    int flag;
    UINT category;
    UINT type;
  };
  // With includeFlags[5] set, the second row adds category 30452 to the first group and a separate
  // group for type 30453. The row order is the display order and differs from the index order: 10
  // comes before 9.
  static constexpr EntryKind kKinds[] = {{0, 30432, 30433}, {5, 30452, 30453}, {1, 30444, 30445}, {2, 30440, 30441},
                                         {3, 30434, 30435}, {4, 30448, 30449}, {6, 30446, 30447}, {7, 30442, 30443},
                                         {8, 30438, 30439}, {10, 30454, 30455}, {9, 30436, 30437}};
  auto item = [&record](int index) { return record.includeItems[index] != kNone; };
  // Containers keep the pattern "*", so the name filter narrows entries but does not hide the
  // containers that lead to them.
  const std::u16string containerHead = u",None,*,^Containing Folder,";
  std::u16string text = qxlib::PainterString(30431) + containerHead;
  for (const EntryKind& kind : kKinds) text += category(record.includeFlags[kind.flag] != kNone, kind.category);
  text += qxlib::PainterString(30450) + u";";
  for (const EntryKind& kind : kKinds)
    if (record.includeFlags[kind.flag] != kNone) text += BuildTypeCategories(kind.type);
  // includeItems: folders, workspaces, targets, libraries, files, assemblies, .NET types, structures, enums.
  text += qxlib::PainterString(30503) + containerHead + category(item(2), 30507) + u";";
  text += qxlib::PainterString(30507) + containerHead + category(item(0), 30428) + category(item(1), 30503) +
          category(item(2), 30507) + category(item(3), 30430) + category(item(4), 30510) + category(item(5), 30746) +
          u";";
  // Shared by the next two groups, 30428 and 30427, which offer the same contents.
  const std::u16string folderItems = category(item(0), 30428) + category(item(1), 30503) + category(item(2), 30507) +
                                     category(item(3), 30430) + category(item(4), 30510);
  text += qxlib::PainterString(30428) + containerHead + folderItems + u";";
  text += qxlib::PainterString(30427) + containerHead + folderItems + u";";
  text += qxlib::PainterString(30747) + containerHead + category(item(6), 30748) + category(item(7), 30751) +
          category(item(8), 30753) + u";";
  static constexpr std::pair<int, UINT> kNetKinds[] = {{6, 30749}, {7, 30752}, {8, 30754}};
  for (const auto& [index, type] : kNetKinds)
    if (item(index)) text += BuildTypeCategories(type);
  m_typeConfiguration = StringObjectPtr(text.c_str());
}

// The window is registered with OLE first and with the IDE only if that succeeded; the result is
// that of the last step tried.
HRESULT CPL_LibraryPainter::RegisterDropTarget(HWND window, IQX_DropTarget* target) {
  if (!m_dragDrop) return E_FAIL;
  HRESULT result = m_dragDrop->RegisterOleTarget(window, target);
  if (SUCCEEDED(result)) result = m_dragDrop->RegisterIdeTarget(window, target);
  return result;
}

HRESULT CPL_LibraryPainter::RevokeDropTarget(HWND window) {
  if (!m_dragDrop) return E_FAIL;
  HRESULT result = m_dragDrop->RevokeOleTarget(window);
  if (SUCCEEDED(result)) result = m_dragDrop->RevokeIdeTarget(window);
  return result;
}

HRESULT CPL_LibraryPainter::DoDragDrop(DWORD kind, void* data, DWORD keyState, DWORD allowed, DWORD* effect) {
  return m_dragDrop ? m_dragDrop->DoDragDrop(kind, data, keyState, allowed, effect) : E_FAIL;
}

void CPL_LibraryPainter::SetDefaultMenuItem(HMENU menu, UINT command) {
  MENUITEMINFOW info = {};
  info.cbSize = sizeof(info);
  info.fMask = MIIM_STATE;
  info.fState = MFS_DEFAULT;
  ShrMenuSetItemInfo(menu, command, FALSE, &info);
}

// Shift makes move (20086) the default item, otherwise copy (20087) is. The default only marks the
// item; the user's choice is what is returned.
UINT CPL_LibraryPainter::ShowDropMenu(DWORD keyState) {
  HMENU menu = LoadMenuW(qxlib::ModuleInstance(), MAKEINTRESOURCEW(20085));
  if (!menu) return 0;
  // The popup belongs to the loaded menu, so destroying that menu is enough for both.
  HMENU popup = GetSubMenu(menu, 0);
  if (!popup) {
    ShrMenuDestroy(menu);
    return 0;
  }
  SetDefaultMenuItem(popup, (keyState & MK_SHIFT) ? 20086 : 20087);
  POINT cursor = {};
  GetCursorPos(&cursor);
  // TPM_RETURNCMD makes the chosen command the return value, so the caller acts on it directly.
  UINT chosen = static_cast<UINT>(ShrMenuTrackPopup(popup, TPM_RIGHTBUTTON | TPM_RETURNCMD, cursor.x, cursor.y, 0,
                                                    Window(), nullptr));
  ShrMenuDestroy(menu);
  return chosen;
}

// A null item, one without a property set and a failed read all answer false. The property set is
// released before returning.
bool GetItemLongProperty(IUnknown* item, const StringObjectPtr& name, LONG* value) {
  IQX_PropertySet* properties = nullptr;
  if (!item || FAILED(item->QueryInterface(IID_IQX_PropertySet, reinterpret_cast<void**>(&properties))) ||
      !properties)
    return false;
  HRESULT result = properties->GetLongProperty(name.Get(), value);
  properties->Release();
  return SUCCEEDED(result);
}
