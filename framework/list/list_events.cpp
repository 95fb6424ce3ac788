// list_events.cpp - the list browser's window: its messages, the list control's notifications, the commands
// of its context menu and the events of the IDE and of other browsers.
#include "framework/list/list_events.h"

#include <ide_objects.h>

#include <algorithm>

#include "framework/list/list_browser.h"
#include "framework/list/list_support.h"
#include "framework/menus/browser_menu.h"
#include "framework/framework_texts.h"
#include "framework/url/item_url.h"
#include "framework/url/url_parts.h"
#include "framework/utilities/path_policy.h"
#include "framework/utilities/service_query.h"

using namespace qxlib;
using namespace qxlib::list;

namespace {

constexpr WCHAR kNotImplementedText[] = u"Not yet implemented";
constexpr WCHAR kBrowserCaption[] = u"Browser";
// ShrObjectKind's answer for a path the IDE opens itself on a double click.
constexpr WORD kIdeOpensKind = 2;

// Null stands for no row, so a notification about empty space carries a null item instead of
// failing on a missing record.
IUB_ProviderItem* ItemOf(CUB_ListBrowserItem* record) { return record ? record->Item() : nullptr; }

}  // namespace

// Messages answered here don't reach QXWnd, WM_NOTIFY included. WM_COMMAND is the exception: only
// a nonzero answer from OnCommand ends it, and a 0 sends it on to the base class as well.
LRESULT CUB_ListBrowser::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      Connect();
      return 0;
    case WM_DESTROY:
      Disconnect();
      return 0;
    case WM_SETFOCUS:
      SetFocus();
      return 0;
    case WM_PAINT: {
      // The list covers the whole client area.
      PAINTSTRUCT paint;
      // The begin and end pair marks the area as painted; without it Windows would keep sending
      // WM_PAINT.
      BeginPaint(Window(), &paint);
      EndPaint(Window(), &paint);
      return 0;
    }
    case WM_NOTIFY:
      return OnListNotify(reinterpret_cast<NMHDR*>(lParam));
    case WM_COMMAND:
      if (LRESULT handled = OnCommand(LOWORD(wParam))) return handled;
      break;
    default:
      break;
  }
  return QXWnd::WindowProc(message, wParam, lParam);
}

LRESULT CUB_ListBrowser::OnListNotify(NMHDR* header) {
  // Notifications from any window but the list control are left alone.
  if (!header || header->hwndFrom != m_list) return 0;
  // Valid to read only for the codes whose structure is NMLISTVIEW; label edits and keys cast the
  // header to their own structure instead.
  auto* change = reinterpret_cast<NMLISTVIEW*>(header);
  switch (header->code) {
    case LVN_BEGINLABELEDITW:
      // Only an edit the host asked for (EditLabel) may begin.
      if (!LabelEditRequested()) return 1;
      BeginLabelEdit(reinterpret_cast<NMLVDISPINFOW*>(header));
      return 0;
    case LVN_ENDLABELEDITW:
      EndLabelEdit(reinterpret_cast<NMLVDISPINFOW*>(header));
      // Cleared after each edit, so the next one needs a new request. The 0 returned tells the
      // control not to store the typed text itself.
      SetLabelEditRequested(0);
      return 0;
    case LVN_KEYDOWN: {
      WORD key = reinterpret_cast<NMLVKEYDOWN*>(header)->wVKey;
      if (key == VK_RETURN) {
        // With nothing selected, Enter sends no notification.
        if (CUB_ListBrowserItem* selected = FirstSelectedRecord()) {
          Notify(kListEnter, selected->Item());
          return 1;
        }
      } else if (key == VK_F5) {
        Notify(kListRefreshKey, nullptr);
      }
      return 0;
    }
    case LVN_BEGINDRAG:
    case LVN_BEGINRDRAG: {
      LONG event = header->code == LVN_BEGINDRAG ? kListBeginDrag : kListBeginRightDrag;
      return Notify(event, ItemOf(RecordAt(change->iItem))) ? 1 : 0;
    }
    case LVN_COLUMNCLICK:
      // Sorted here, so the control does no sorting of its own.
      SortByColumn(change->iSubItem, 1);
      return 1;
    case LVN_DELETEITEM:
      // InsertRow stores the record in the row's lParam, and from then on the row owns it: the
      // record is freed here when its row goes. FillRecord frees one itself only when the
      // insertion failed.
      delete reinterpret_cast<CUB_ListBrowserItem*>(change->lParam);
      return 1;
    case LVN_DELETEALLITEMS: {
      // Only Clear takes the records itself; a list emptied otherwise tells of each row.
      if (!m_clearedRecords) return 0;
      const std::vector<CUB_ListBrowserItem*> rows = RecordsInRowOrder();
      // The records change owner here. The 1 returned keeps the control from sending
      // LVN_DELETEITEM for each row, which would free records now held in m_clearedRecords; the 0
      // above lets those messages come and free them.
      m_clearedRecords->insert(m_clearedRecords->end(), rows.begin(), rows.end());
      return 1;
    }
    case LVN_ITEMCHANGED:
      // Reports only the step from unselected to selected. A change from 0 to selected and focused
      // notifies; one from selected to selected and focused, or a deselection, does not.
      if ((change->uChanged & LVIF_STATE) && !(change->uOldState & LVIS_SELECTED) &&
          (change->uNewState & LVIS_SELECTED))
        Notify(kListSelected, ItemOf(RecordAt(change->iItem)));
      return 0;
    case NM_SETFOCUS:
      Notify(kListFocus, nullptr);
      return 0;
    case NM_CLICK:
      Notify(kListClick, ItemOf(RecordUnderCursor()));
      return 0;
    case NM_DBLCLK:
      return OnDoubleClick();
    case NM_RCLICK:
      return OnRightClick();
    default:
      return 0;
  }
}

// Answers 1 for empty space, without a notification, and 1 after telling the host. It answers 0,
// with the host not told, for a path of the kind the IDE opens. An item without a path in its URL,
// or a browser without an IDE context, goes straight to the host.
LRESULT CUB_ListBrowser::OnDoubleClick() {
  CUB_ListBrowserItem* record = RecordUnderCursor();
  if (!record) return 1;
  InterfacePtr<IUB_ProviderItem> item(record->Item());
  StringObjectPtr path = ItemUrl::Parse(ItemText(item.Get(), u"URL").Get()).Get(kUrlPath);
  if (path) {
    // Files the IDE opens itself are its to handle.
    if (IdeContext* context = IdeContextOf(Services());
        context && ShrObjectKind(context, path.GetText()) == kIdeOpensKind)
      return 0;
  }
  Notify(kListDoubleClick, item.Get());
  return 1;
}

LRESULT CUB_ListBrowser::OnRightClick() {
  CUB_ListBrowserItem* record = RecordUnderCursor();
  // Done before the menu opens, so that the selection and the record given to the menu agree. Over
  // empty space the selection is not touched and the menu gets a null record.
  if (record) record->Select(0);
  if (DisplaysContextMenu()) return ShowContextMenu(record);
  return record ? 1 : 0;
}

// The two ranges are tested first, so an id handled in the switch must lie outside both or its
// case is never reached.
LRESULT CUB_ListBrowser::OnCommand(WORD id) {
  if (id >= kFirstDisplayChoice && id <= kLastDisplayChoice) {
    ApplyTypeChoice(id);
  } else if (id >= kFirstItemCommand && id <= kLastItemCommand) {
    ExecuteMenuCommand(id);
  } else {
    switch (id) {
      case kNotImplementedCommand:
        MessageBoxW(Window(), kNotImplementedText, kBrowserCaption, MB_ICONINFORMATION);
        break;
      case kOptionsCommand:
        ShowOptionsDialog();
        break;
      case kCloseCommand:
        // The browser's window goes; the references of the host stay the host's to drop.
        DestroyWindow(Window());
        break;
      case kMenuBack:
        Back();
        break;
      case kMenuForward:
        Forward();
        break;
      case kMenuUpOneLevel:
        UpOneLevel();
        break;
      case kMenuSetRoot:
        // The browser doesn't change its root here; it leaves that to the host.
        Notify(kListSetRoot, nullptr);
        break;
      case kMenuRefresh:
        BroadcastRefresh();
        break;
      default:
        break;
    }
  }
  return 0;
}

// The meaning of first and second depends on the event: a string, an item, a request or a LONG to
// fill in. Sender and case must agree on the type, since the casts check nothing. Answers travel
// through those pointers; the result is S_OK even for an unknown event.
HRESULT CUB_ListBrowser::OnNotify(LONG event, LPARAM first, LPARAM second) {
  switch (event) {
    case kListEventRebuildToTop:
      Rebuild(0, nullptr);
      if (IdeContext* context = IdeContextOf(Services()); context && context->frameWindow)
        BringWindowToTop(context->frameWindow);
      break;
    case kListEventFileChanged: {
      if (auto* name = reinterpret_cast<IStringObject*>(first)) {
        StringObjectPtr held = StringObjectPtr::Share(name);
        DWORD attributes = GetFileAttributesW(qxlib::ActingPath(text::View(held.GetText())).c_str());
        // A named file that is missing or read-only leaves the list as it is: attributes 0x21
        // (archive and read-only) stop here, 0x20 goes on to the rebuild. Without a name the list
        // is always rebuilt.
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY)) break;
      }
      BOOL keep = KeepScroll();
      // Switched on for this rebuild only; the earlier setting is put back afterwards.
      SetKeepScroll(TRUE);
      Rebuild(0, nullptr);
      SetKeepScroll(keep);
      break;
    }
    case kListEventIsTargetList:
      if (auto* answer = reinterpret_cast<LONG*>(first)) *answer = ListsWorkspaceTarget() ? 1 : 0;
      break;
    case kListEventRefresh:
      Refresh(0);
      break;
    case kListEventRebuildIfShown:
      if (RecordOf(reinterpret_cast<IUB_ProviderItem*>(first))) Rebuild(0, nullptr);
      break;
    case kListEventListedItem: {
      auto* request = reinterpret_cast<ListedItemRequest*>(first);
      // When the item isn't shown here, the request stays untouched and keeps the answer of an
      // earlier browser. The asker must start with listed null or holding a reference, as it is
      // released below.
      if (!request || !request->item || !RecordOf(request->item) || !m_listed) break;
      // Referenced for the asker, who releases it; it keeps one reference, to the last answer.
      if (request->listed) request->listed->Release();
      request->listed = FindItemByURL(ItemText(m_listed->Item(), u"URL").Get());
      if (request->listed) request->listed->AddRef();
      // Says that this browser shows the item, even when the lookup by URL gave a null listed.
      if (auto* found = reinterpret_cast<LONG*>(second)) *found = 1;
      break;
    }
    case kListEventSelectedLibraries:
      if (auto* answer = reinterpret_cast<LONG*>(first)) *answer = SelectedLibraryCount();
      break;
    case kListEventEndOpenRequest:
      SetOpenRequest(0);
      break;
    default:
      break;
  }
  return S_OK;
}

// Parsing the listed URL is the part that is cached; the workspace is asked on each call, since
// its targets may change while the URL stays the same.
bool CUB_ListBrowser::ListsWorkspaceTarget() {
  if (!m_listed) return false;
  StringObjectPtr listedUrl = ItemText(m_listed->Item(), u"URL");
  // Held, the URL object last parsed cannot come back as another text: the same object needs no compare.
  if (!listedUrl || listedUrl.Get() != m_parsedListedUrlObject.Get()) {
    std::u16string_view urlText = text::View(listedUrl.GetText());
    // A new string object with the same text skips the parse and is only remembered below, so the
    // next call with that object skips the compare too. An empty cached text counts as nothing
    // parsed yet.
    if (m_parsedListedUrl.empty() || urlText != m_parsedListedUrl) {
      ItemUrl url = ItemUrl::Parse(listedUrl.Get());
      m_listedUrlType = url.Get(kUrlType);
      m_listedUrlPath = url.Get(kUrlPath);
      m_listedUrlIsTargets = TypeIs(m_listedUrlType, kTextTargets);
      m_parsedListedUrl.assign(urlText);
    }
    m_parsedListedUrlObject = listedUrl;
  }
  const StringObjectPtr& path = m_listedUrlPath;
  if (!m_listedUrlIsTargets || !path) return false;
  InterfacePtr<IQX_Workspace> workspace = QueryServiceAs<IQX_Workspace>(Services(), IID_IQX_IdeWorkspace);
  InterfacePtr<IQX_Target> target;
  // The lookup can succeed without giving a target, so both are tested.
  return workspace && SUCCEEDED(workspace->FindTarget(path.GetText(), target.Out())) && target;
}

// Counts no further than 2, so the answer means none, one or several. With libraries selected in
// rows 2, 5 and 7, the search starts from -1, finds 2 and then 5, and stops with 2.
LONG CUB_ListBrowser::SelectedLibraryCount() {
  LONG libraries = 0;
  for (int row = -1; (row = static_cast<int>(SendMessageW(m_list, LVM_GETNEXTITEM, static_cast<WPARAM>(row),
                                                          LVNI_SELECTED))) >= 0;) {
    if (ItemTypeIs(ItemOf(RecordAt(row)), kTextLibrary) && ++libraries == 2) break;
  }
  return libraries;
}
