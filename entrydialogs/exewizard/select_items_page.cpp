// select_items_page.cpp - the second page of the wizard: the forms, reports and pipelines of the application
// library, found through the library provider's items, each with a check box; and the reuse of the last
// project's choices.
#include <ide_services.h>
#include <qxshr190.h>
#include <qxshr190/image_lists.h>

#include "entrydialogs/exewizard/exe_wizard.h"
#include "framework/holders/interface_ptr.h"
#include "framework/items/item_interfaces.h"
#include "framework/module_instance.h"
#include "framework/url/item_url.h"
#include "providers/library_item.h"

namespace qxlib::exe::select_items_page {

constexpr UINT kStateBitmap = 8109;
// A list view keeps the number of the state image in bits 12 to 15: image 1 is 0x1000 and image 2
// is 0x2000. The order of the images in the bitmap must match.
constexpr UINT kUnchecked = 0x1000, kChecked = 0x2000;

void SetWizardButtons(HWND page, DWORD buttons) { SendMessageW(GetParent(page), PSM_SETWIZBUTTONS, 0, buttons); }

void SetCheck(HWND page, int id, bool checked, bool enabled) {
  CheckDlgButton(page, id, checked ? BST_CHECKED : BST_UNCHECKED);
  EnableWindow(GetDlgItem(page, id), enabled);
}

// Sets both boxes from the counts when the page opens. With 3 of 3 checked, "select all" is marked
// and disabled; with 0 of 3 the same goes for "deselect all"; with 1 of 3 both are enabled. An
// empty list has equal counts and takes the first branch.
void ShowSelectionButtons(HWND page, HWND list) {
  int checked = CheckedCount(list), count = ItemCount(list);
  if (checked == count) {
    SetCheck(page, kIdSelectAll, true, false);
  } else if (checked == 0) {
    SetCheck(page, kIdDeselectAll, true, false);
    EnableWindow(GetDlgItem(page, kIdSelectAll), TRUE);
  } else {
    EnableWindow(GetDlgItem(page, kIdSelectAll), TRUE);
    EnableWindow(GetDlgItem(page, kIdDeselectAll), TRUE);
  }
}

// Each item that really changes sends LVN_ITEMCHANGED, so OnItemChanged runs during this loop and
// updates the wizard buttons.
void SetAll(HWND list, UINT state) {
  for (int i = 0, n = ItemCount(list); i < n; ++i) ListView_SetItemState(list, i, state, LVIS_STATEIMAGEMASK);
}

// Stores the list view in the state, where the other functions and the launch items page find the
// records. It then sets up images and columns, and finally reads the library.
void Fill(ExeWizardState* state, HWND page) {
  HWND list = GetDlgItem(page, kIdItemList);
  state->list = list;
  IdeContext* ide = state->ide;
  IQX_ServiceContainer* services = ide->serviceProvider;
  InterfacePtr<IQX_ImageListService> images;
  if (services)
    services->QueryService(IID_IQX_ImageListService, reinterpret_cast<void**>(images.Out()));
  HIMAGELIST stateImages = ShrImageListCreate(16, 16, ILC_COLOR24 | ILC_MASK, 2, 0);
  ShrImageListAddBitmap(stateImages, qxlib::ModuleInstance(), kStateBitmap);
  ListView_SetImageList(list, stateImages, LVSIL_STATE);
  RECT client = {};
  GetClientRect(list, &client);
  std::u16string name = LoadModuleString(30006), comment = LoadModuleString(30004);
  LVCOLUMNW column = {};
  column.mask = LVCF_TEXT | LVCF_WIDTH;
  column.pszText = name.data();
  // The columns are wider than the list together: at a width of 400 they get 200 and 400, so the
  // comment can be scrolled into view.
  column.cx = (client.right - client.left) / 2;
  ListView_InsertColumn(list, 0, &column);
  column.pszText = comment.data();
  column.cx = client.right - client.left;
  ListView_InsertColumn(list, 1, &column);
  // Without the image service, which is also the case when there is no service container, the
  // library is not read and the list stays empty.
  if (!images) return;
  void* small = nullptr;
  if (SUCCEEDED(images->GetSmallImageList(&small))) ListView_SetImageList(list, static_cast<HIMAGELIST>(small), LVSIL_SMALL);

  HCURSOR cursor = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  std::u16string library = ide->applicationSettings ? std::u16string(ide->applicationSettings->libraryPath) : u"";
  qxlib::ItemUrl url = qxlib::ItemUrl::Create();
  url.Set(u"service", u"qxl");
  url.Set(u"path", library.c_str());
  url.Set(u"type", u"Library");
  StringObjectPtr text;
  InterfacePtr<IUnknown> item;
  // Each step runs only if the one before succeeded. The reuse comes last because it looks for its
  // matches among the records just collected.
  if (SUCCEEDED(url.Format(text.Out())) &&
      SUCCEEDED(UB_CreateLibraryItem(services, text.Get(), 0, IID_IUB_ProviderItem, reinterpret_cast<void**>(item.Out()))) &&
      PL_CollectExeItems(state, item.Get()) == 1 && state->reuse)
    PL_ReuseExeProject(state);
  // There is no return after the wait cursor is set, so the old cursor comes back on failure too.
  SetCursor(cursor);
}

void OnItemChanged(HWND page, HWND list, const NMLISTVIEW* change) {
  // Lets through changes of the check image alone. From 0x1000 to 0x2000 the differing bits are
  // 0x3000, which lie in the mask; when an item just gains the focus, they lie outside it.
  if (!(change->uChanged & LVIF_STATE) || !((change->uNewState ^ change->uOldState) & LVIS_STATEIMAGEMASK)) return;
  if ((change->uNewState & LVIS_STATEIMAGEMASK) != kChecked) {
    // The notification arrives after the change, so the count already includes it. When the last
    // mark goes, Next is disabled.
    if (CheckedCount(list) == 0) {
      SetWizardButtons(page, PSWIZB_BACK);
      SetCheck(page, kIdDeselectAll, true, false);
    } else {
      // One unchecked item is enough to make "select all" untrue and available again.
      SetCheck(page, kIdSelectAll, false, true);
    }
    return;
  }
  // A single checked item is enough for Next.
  SetWizardButtons(page, PSWIZB_BACK | PSWIZB_NEXT);
  if (CheckedCount(list) == ItemCount(list))
    SetCheck(page, kIdSelectAll, true, false);
  else
    SetCheck(page, kIdDeselectAll, false, true);
}

INT_PTR OnNotify(ExeWizardState* state, HWND page, const NMHDR* header) {
  HWND list = state->list;
  if (header->idFrom == static_cast<UINT_PTR>(kIdItemList)) {
    if (header->code == NM_CLICK) {
      LVHITTESTINFO hit = {};
      GetCursorPos(&hit.pt);
      // The hit test expects client coordinates of the list, while the cursor position is in
      // screen coordinates.
      ScreenToClient(list, &hit.pt);
      int index = ListView_HitTest(list, &hit);
      // A click toggles the mark only when it lands on the check image; a click on the text just
      // selects the row.
      if (index >= 0 && (hit.flags & LVHT_ONITEMSTATEICON))
        ListView_SetItemState(list, index, IsItemChecked(list, index) ? kUnchecked : kChecked, LVIS_STATEIMAGEMASK);
    } else if (header->code == LVN_ITEMCHANGED) {
      OnItemChanged(page, list, reinterpret_cast<const NMLISTVIEW*>(header));
    }
    return 0;
  }
  if (header->code == PSN_SETACTIVE) {
    // The marks survive moving between pages, so the buttons are derived from the count on each
    // return.
    SetWizardButtons(page, CheckedCount(list) == 0 ? PSWIZB_BACK : PSWIZB_BACK | PSWIZB_NEXT);
    return 1;
  }
  if (header->code == PSN_HELP) SysShowDialogHelp(state->ide, 13);
  return 0;
}

void OnCommand(HWND page, HWND list, int id, int code) {
  if (code != BN_CLICKED) return;
  if (id == kIdSelectAll) {
    // Comes first, because the notifications it causes change both boxes; the two calls after it
    // set their final state.
    SetAll(list, kChecked);
    SetCheck(page, kIdSelectAll, IsDlgButtonChecked(page, kIdSelectAll) == BST_CHECKED, false);
    SetCheck(page, kIdDeselectAll, false, true);
  } else if (id == kIdDeselectAll) {
    SetAll(list, kUnchecked);
    SetCheck(page, kIdSelectAll, false, true);
    EnableWindow(GetDlgItem(page, kIdDeselectAll), FALSE);
  }
}


// Takes over the last project's settings: for each project line it looks for a record of the same
// kind and name, ignoring case, copies the texts and the hide flag, and checks the item. Lines
// without a match are skipped.
QX_EXE_API void PL_ReuseExeProject(ExeWizardState* state) {
  if (!state || !state->ide) return;
  std::u16string library = state->ide->applicationSettings ? std::u16string(state->ide->applicationSettings->libraryPath) : u"";
  std::u16string projectText;
  if (ReadExeProjectText(state->pool, library.c_str(), &projectText)) {
    for (const ExeProjectItem& line : ParseExeProject(projectText).items) {
      WORD kind = line.kind == u'f' ? kExeItemForm : line.kind == u'r' ? kExeItemReport : line.kind == u'p' ? kExeItemPipeline : 0;
      if (!kind) continue;  // "?" and other letters of older projects name nothing offered
      for (int i = 0, n = ItemCount(state->list); i < n; ++i) {
        ExeItemRecord* record = ItemRecord(state->list, i);
        if (!record || record->kind != kind || !text::EqualNoCase(text::View(record->name), line.name)) continue;
        ReplacePoolText(state->pool, &record->picture, line.picture, true);
        ReplacePoolText(state->pool, &record->toolbarText, line.toolbarText, false);
        ReplacePoolText(state->pool, &record->microhelp, line.microhelp, false);
        record->hide = line.hide;
        // Also triggers OnItemChanged, as a click on the check image would.
        ListView_SetItemState(state->list, i, kChecked, LVIS_STATEIMAGEMASK);
        // The first match takes the line; a later item with the same kind and name is left as it
        // was.
        break;
      }
    }
  }
  // The message appears both when no project text could be read and when none of its lines
  // matched, as long as nothing is checked.
  if (CheckedCount(state->list) == 0) PL_ExeMessageBox(GetActiveWindow(), 30017, 30024, nullptr, MB_ICONEXCLAMATION);
}

void OnInit(ExeWizardState* state, HWND page) {
  Fill(state, page);
  // Has to follow Fill, since reusing a project may already have checked some items.
  ShowSelectionButtons(page, state->list);
}

INT_PTR OnMessage(ExeWizardState* state, HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NOTIFY) return OnNotify(state, page, reinterpret_cast<const NMHDR*>(lParam));
  if (message == WM_COMMAND) {
    OnCommand(page, state->list, LOWORD(wParam), HIWORD(wParam));
  } else if (message == WM_DESTROY) {
    // The records are reached through the list view, which still exists here: a parent gets
    // WM_DESTROY before its children are destroyed.
    FreeItemRecords(state->pool, state->list);
    // Frees the state images created in Fill and then detaches them, so the control holds no stale
    // handle. The small image list came from the service and is left alone.
    if (HIMAGELIST images = ListView_GetImageList(state->list, LVSIL_STATE)) ImageList_Destroy(images);
    ListView_SetImageList(state->list, nullptr, LVSIL_STATE);
  }
  return 0;
}

// OnInit fills the list before OnMessage needs state->list.
QX_EXE_API INT_PTR PL_SelectItemsDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  return RunPage(page, message, wParam, lParam, OnInit, OnMessage);
}

}  // namespace qxlib::exe::select_items_page
