// list_view.cpp - CPL_ListBrowserView: the painter's list pane, its columns and its saved state.
#include <win/text.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "entrydialogs/painter/painter_record.h"
#include "framework/list/list_browser.h"
#include "framework/list/list_events.h"
#include "framework/tree/tree_browser.h"
#include "framework/utilities/item_utilities.h"
#include "librarypainter/browser_views.h"
#include "librarypainter/painter.h"
#include "librarypainter/painter_texts.h"
#include "librarypainter/view_support.h"

namespace {

// Shows the list pane of the painter: it builds the columns from the options in the painter
// record, saves and restores the view's state, and reacts to events from the tree and its own
// list. Events arrive in OnNotify, which first offers them to the base class, then lets the
// current list follow the tree's selection, and handles clicks, keys and focus only for its own
// list. SaveState and LoadState must agree on the order of their groups: root, selection, sorting,
// widths. Several list views can belong to one painter, so many steps first ask whether this one
// is its current list view.
struct OptionalColumn {
  LONG PainterRecord::*option;
  UINT header;
  const char16_t* kind;
  const char16_t* property;
  const char16_t* width;
};

// The order here is the order of the columns after the first one. Each row ties an option of the
// record to its header text, property and width, so layout and widths are built from the same row.
constexpr OptionalColumn kOptionalColumns[] = {
    {&PainterRecord::displayVersion, 30010, u"string", u"Version", u"40"},
    {&PainterRecord::displayModificationDate, 30001, u"date", u"Modification Date", u"105"},
    {&PainterRecord::displayCompilationDate, 30002, u"date", u"CompilationDate", u"105"},
    {&PainterRecord::displaySizes, 30003, u"numeric", u"Size", u"45"},
    {&PainterRecord::displayComments, 30004, u"string", u"Comment", u"550"},
};

}  // namespace

HRESULT CPL_ListBrowserView::Create(IQX_ServiceContainer* host, IVS_ViewSite* site, HWND parent,
                                    CPL_LibraryPainter* painter, HINSTANCE instance, IVS_ViewWindow** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  auto* view = new CPL_ListBrowserView(host, site, painter, instance);
  if (!view) return E_OUTOFMEMORY;
  // The painter knows the view before FinishCreate, so whatever that sets off already finds it as
  // the current list view.
  painter->SetListView(view);
  painter->AddListView();
  return view->FinishCreate(parent, out);
}

CPL_ListBrowserView::~CPL_ListBrowserView() {
  m_painter->RemoveListView(this);
  HandOver(m_painter->GetListView() == this);
}

LRESULT CPL_ListBrowserView::OnCreate(CREATESTRUCTW* create) {
  CPL_View::OnCreate(create);
  if (FAILED(PL_CreateListBrowser(m_host.Get(), IID_IUB_Browser, Window(), 0,
                                  reinterpret_cast<void**>(m_browser.Out()))) ||
      !m_browser) {
    // The window is still created when the browser is not, because 0 lets the creation go on;
    // ResetColumns, LoadState and others therefore test m_browser.
    m_browser.Reset();
    return 0;
  }
  // Object types and columns are set before the root is opened, so that the first listing already
  // uses them.
  ApplyObjectTypeConfiguration();
  ResetColumns();
  OpenComputerRoot();
  return 0;
}

void CPL_ListBrowserView::OnDestroy() {
  CPL_View::OnDestroy();
  // Released after the base class has finished, which may still need the browser.
  m_browser.Reset();
}

LRESULT CPL_ListBrowserView::OnCommand(WORD id, HWND control, WORD code) {
  if (id == qxlib::kCommandColumns) {
    ResetColumns();
    return 0;
  }
  return CPL_View::OnCommand(id, control, code);
}

void CPL_ListBrowserView::Activate() {
  m_painter->SetListView(this);
  m_painter->NotifyPainterSite(nullptr, qxlib::kPainterEventFocus, 0);
}

// Fills both texts in one pass so that they keep the same number of columns. With only
// displaySizes set, the widths are "135,45," and the layout holds the Label column followed by the
// Size column.
void CPL_ListBrowserView::BuildColumns(const PainterRecord& record, std::u16string& layout, std::u16string& widths) {
  layout = qxlib::PainterString(30006) + u",string,tna,Label,";
  widths = u"135,";
  for (const OptionalColumn& column : kOptionalColumns) {
    if (!(record.*column.option)) continue;
    layout += qxlib::PainterString(column.header) + u"," + column.kind + u",a," + column.property + u",";
    widths += std::u16string(column.width) + u",";
  }
}

void CPL_ListBrowserView::ResetColumns() {
  if (!m_browser || !m_painter->Record()) return;
  std::u16string layout, widths;
  BuildColumns(*m_painter->Record(), layout, widths);
  SetBrowserText(u"ColumnLayout", layout.c_str());
  SetBrowserText(u"ColumnWidths", widths.c_str());
}

// The low bits 3 are set for any list view; 4 marks the painter's active view and 8 its current
// list view. A view that is both answers 15, one that is neither 3.
HRESULT CPL_ListBrowserView::GetViewFlags(DWORD* flags) {
  if (!flags) return E_POINTER;
  *flags = 3 | (m_painter->GetActiveView() == this ? 4 : 0) | (m_painter->GetListView() == this ? 8 : 0);
  return S_OK;
}

HRESULT CPL_ListBrowserView::GetViewKind(IStringObject** kind) { return ShrStringCreate(qxlib::kListViewKind, kind); }

HRESULT CPL_ListBrowserView::SaveState(IStringObject** state) {
  if (!state) return E_POINTER;
  *state = nullptr;
  std::u16string text;
  if (FAILED(SaveRootAndSelection(text))) return E_FAIL;
  std::u16string sorting, widths;
  // A browser that gives no sorting gets the default group, so the widths still come fourth when
  // LoadState counts the groups.
  if (qxlib::ReadItemText(m_browser.Get(), u"ColumnSortingInfo", sorting))
    BracketStateValue(sorting);
  else
    sorting = u"[0,tna]";
  qxlib::ReadItemText(m_browser.Get(), u"ColumnWidths", widths);
  BracketStateValue(widths);
  text += sorting + widths;
  ShrStringCreate(text.c_str(), state);
  return S_OK;
}

namespace {

constexpr LONG kMaxColumnWidth = 32767;  // what a header item can hold

// Stored widths are taken only when each is a number a header can hold and the Name column can be seen:
// otherwise the columns keep theirs, and the next save does not keep the damage.
bool AreSaneColumnWidths(std::u16string_view widths) {
  // Counts the fields that hold a number; empty ones are passed over. "135,45," leaves an empty
  // rest after its second comma and ends with 2, which is accepted. "0,45" fails on its first
  // column, while "135,0" passes, since only the first must be visible. An empty text ends with 0
  // and is refused.
  size_t index = 0;
  while (!widths.empty()) {
    const size_t end = widths.find(u',');
    const std::u16string_view field = widths.substr(0, end);
    if (!field.empty()) {
      // At most five digits keep the value below 100000, so the conversion cannot overflow before
      // the comparison with the limit. Signs and blanks are refused here too.
      if (field.size() > 5 || field.find_first_not_of(u"0123456789") != std::u16string_view::npos) return false;
      const LONG width = qxlib::DecimalValue(field);
      if (width > kMaxColumnWidth || (index == 0 && width == 0)) return false;
      ++index;
    }
    if (end == std::u16string_view::npos) break;
    widths.remove_prefix(end + 1);
  }
  return index > 0;
}

}  // namespace

HRESULT CPL_ListBrowserView::LoadState(IStringObject* state) {
  if (!m_browser) return E_FAIL;
  std::u16string text(text::View(StringObjectPtr::Share(state).GetText()));
  if (text.empty()) return S_OK;
  // Keeps the browser from reporting each step while the state is put back. Both ways through the
  // groups lead to the line that switches the notifications on again.
  SetBrowserLong(u"EnableNotifications", 0);
  size_t at = 0;
  std::u16string group;
  // The groups are taken in the order SaveState wrote them. A text that ends early restores what
  // it has and leaves the rest as it was.
  if (NextGroup(text, at, group)) {
    OpenStateRoot(group);
    if (NextGroup(text, at, group)) {
      m_browser->SelectURL(StringObjectPtr(group.c_str()).Get(), 0);
      if (NextGroup(text, at, group)) {
        SetBrowserText(u"ColumnSortingInfo", group.c_str());
        if (NextGroup(text, at, group) && AreSaneColumnWidths(group)) SetBrowserText(u"ColumnWidths", group.c_str());
      }
    }
  }
  HRESULT result = SetBrowserLong(u"EnableNotifications", 1);
  // The listing event that otherwise updates the caption may have been held back while
  // notifications were off.
  UpdateCaption();
  return result;
}

void CPL_ListBrowserView::MakeCurrent() { m_painter->SetListView(this); }

// False tells the caller that the list does not match the deleted items. When a row is not found,
// nothing has been removed yet; when a removal fails, rows below it may already be gone.
bool CPL_ListBrowserView::DropDeletedRows(const std::vector<InterfacePtr<IUB_ProviderItem>>& gone) {
  auto* browser = dynamic_cast<CUB_ListBrowser*>(m_browser.Get());
  if (!browser) return false;
  // Each row is found by its record, then they go from the last row up, so that no row still to go moves.
  std::vector<std::pair<int, IUB_ProviderItem*>> rows;
  for (const auto& item : gone) {
    const auto* record = dynamic_cast<const CUB_ListBrowserItem*>(browser->RecordOf(item.Get()));
    const int row = record ? record->FindRow() : -1;
    if (row < 0) return false;
    rows.emplace_back(row, item.Get());
  }
  std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (const auto& [row, item] : rows)
    if (!browser->RemoveItemImpl(item)) return false;
  return true;
}

namespace {

// A library's path in one spelling: full, with backslashes, without the long-path prefix. Empty when it
// cannot be made full.
std::u16string LibraryPathSpelling(std::u16string_view path) {
  std::u16string given(path);
  // Comes first so that a prefix written with forward slashes is recognized as well.
  std::replace(given.begin(), given.end(), u'/', u'\\');
  // Tested before the shorter prefix, which also matches it. Dropping 8 characters turns
  // "\\?\UNC\srv\lib" into "\\srv\lib"; the shorter cut would leave "UNC\srv\lib", a relative
  // path.
  if (given.rfind(u"\\\\?\\UNC\\", 0) == 0)
    given = u"\\\\" + given.substr(8);
  else if (given.rfind(u"\\\\?\\", 0) == 0)
    given.erase(0, 4);
  if (given.empty()) return {};
  // With no buffer the call answers the size including the terminator, with one the length without
  // it: "T:\demo\a.b" gives 12, then 11. A second answer as large as the first means the path no
  // longer fits.
  const DWORD needed = GetFullPathNameW(given.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return {};
  std::u16string full(needed, u'\0');
  const DWORD written = GetFullPathNameW(given.c_str(), needed, full.data(), nullptr);
  if (written == 0 || written >= needed) return {};
  full.resize(written);
  return full;
}

}  // namespace

// True only when the root is a library and both paths could be made full and differ by more than
// case. The comparison is one of spelling: a mapped drive and a share name for the same library
// count as different.
bool CPL_ListBrowserView::ShowsOtherLibraryThan(LPCWSTR library) {
  InterfacePtr<IUB_ProviderItem> root;
  if (!library || !m_browser || FAILED(m_browser->GetRootItem(root.Out())) || !root || !IsLibraryItem(root.Get()))
    return false;
  std::u16string shown;
  if (!qxlib::ReadItemUrlPart(root.Get(), u"path", shown)) return false;
  // Paths that cannot be told apart count as the same library.
  const std::u16string shownPath = LibraryPathSpelling(shown);
  const std::u16string otherPath = LibraryPathSpelling(text::View(library));
  return !shownPath.empty() && !otherPath.empty() && !text::EqualNoCase(shownPath, otherPath);
}

HRESULT CPL_ListBrowserView::OnNotify(LONG event, LPARAM first, LPARAM second) {
  // The engine's commands run from the tree, or from the active list view when no tree view is open.
  if (event == qxlib::kPainterEventCommand && first &&
      qxlib::IsEngineCommand(reinterpret_cast<const qxlib::PainterCommand*>(first)->id) && m_painter->GetTreeView())
    return 0;
  if (OnPainterEvent(event, first)) return 0;
  switch (event) {
    case qxlib::kPainterEventRefresh:
      // Of the kinds of refresh only these three concern the list; the refresh key below sends
      // kind 1 through the painter.
      if (first == 1 || first == 3 || first == 4) RefreshBrowser();
      return 0;
    case qxlib::kListRefreshKey:
      m_painter->NotifyPainterSite(nullptr, qxlib::kPainterEventRefresh, 1);
      return 0;
    case qxlib::kTreeContextChanged:
      // The target of the tree's selection, or none: the list's commands work in it.
      if (m_painter->GetListView() == this && m_browser) m_browser->SetUserData(first);
      return 0;
    // Drags begun in this list take the whole selection, with either button.
    case qxlib::kListBeginDrag:
    case qxlib::kListBeginRightDrag:
      BeginDragOfSelection(first);
      return 0;
    default:
      break;
  }
  // Everything else leaves here, because first is not always an item's event data: it is a command
  // pointer for one event and a plain number for another. EventItem may only read it for the
  // events listed.
  static constexpr LONG kHandled[] = {qxlib::kTreeSelectionChanged, qxlib::kTreeDoubleClick, qxlib::kTreeEnter,  qxlib::kListSelected,
                                      qxlib::kListClick,     qxlib::kListDoubleClick,       qxlib::kListEnter,
                                      qxlib::kListListed,    qxlib::kListFocus,             qxlib::kListSetRoot};
  if (std::find(std::begin(kHandled), std::end(kHandled), event) == std::end(kHandled)) return 0;
  bool own = false;
  InterfacePtr<IUB_ProviderItem> item = InterfacePtr<IUB_ProviderItem>::Adopt(EventItem(first, &own));
  switch (event) {
    case qxlib::kTreeSelectionChanged:
    case qxlib::kTreeDoubleClick:
    case qxlib::kTreeEnter:
      // Only the current list view follows the tree; other open ones keep their root.
      if (m_painter->GetListView() == this && item && m_browser) m_browser->OpenRoot(item.Get());
      return 0;
    case qxlib::kListListed:
      UpdateCaption();
      if (m_browser) {
        SetBrowserLong(u"AutoFitColumnWidth", 0);
        RefreshMenu();
      }
      return 0;
    default:
      break;
  }
  // Tree events and finished listings are dealt with above whoever sent them. What follows belongs
  // to the list in which it happened, so other list views stop here.
  if (!own) return 0;
  switch (event) {
    case qxlib::kListSelected:
      RefreshMenu();
      break;
    case qxlib::kListClick:
      // A click on an item is left to the selection event; a click on empty space has no item and
      // refreshes the menu here.
      if (!item) RefreshMenu();
      break;
    case qxlib::kListDoubleClick:
    case qxlib::kListEnter:
      // Runs before the root changes, since opening another root replaces the rows that the
      // selection refers to.
      EditSelectedEntries(0);
      // A container also opens in the list.
      if (item && !qxlib::ItemUtilities::IsLibraryEntryType(item.Get()) && !IsWorkspacesItem(item.Get()) && m_browser)
        m_browser->OpenRoot(item.Get());
      break;
    case qxlib::kListFocus:
      Activate();
      RefreshMenu();
      break;
    case qxlib::kListSetRoot:
      SetBrowserRoot();
      break;
    default:
      break;
  }
  return 0;
}
