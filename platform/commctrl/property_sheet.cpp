// property_sheet.cpp - PropertySheetW and its pages: page records and handles, the sheet's own dialog built
// around the largest page, and the modal run.
#include "commctrl/property_sheet.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "user/dialog_manager.h"
#include "user/dialog_template.h"
#include "user/resource_store.h"
#include "win/error.h"
#include "win/text.h"

namespace platform::commctrl {
namespace {

// Page handles: a table, so that a stale one is refused.
struct PageTable {
  // Guards both the map and the next handle. It is not recursive, so page callbacks must run
  // without it held: they may create or destroy pages themselves.
  std::mutex mutex;
  std::map<uintptr_t, std::shared_ptr<PageRecord>> pages;
  // Only ever raised, so a destroyed page's handle is not given to a later page.
  uintptr_t next = 0x3C000010;
};

// Made on first use and never deleted, so the table still works while other statics are being
// destroyed at exit.
PageTable& Pages() {
  static auto* table = new PageTable;
  return *table;
}

// The smallest dwSize CreatePropertySheetPageW accepts: a record reaching through pcRefParent.
// kHeaderV1 sets the same kind of floor for the sheet header, through pfnCallback.
constexpr DWORD kPageV1 = offsetof(PROPSHEETPAGEW, pcRefParent) + sizeof(UINT*);
constexpr DWORD kHeaderV1 = offsetof(PROPSHEETHEADERW, pfnCallback) + sizeof(PFNPROPSHEETCALLBACK);

// Copies no more than the caller's dwSize says is there, then tells the page's owner: the callback
// gets the record's own copy, not the caller's structure, and the parent's counter goes up.
// ReleaseRecord is the counterpart of both steps.
std::shared_ptr<PageRecord> CopyRecord(const PROPSHEETPAGEW* page) {
  auto record = std::make_shared<PageRecord>();
  size_t size = std::min<size_t>(page->dwSize, sizeof(PROPSHEETPAGEW));
  std::memcpy(&record->page, page, size);
  if (page->dwSize > sizeof(PROPSHEETPAGEW)) {
    auto* bytes = reinterpret_cast<const BYTE*>(page);
    // Bytes past the known structure are the caller's own data and are kept apart: a dwSize 16
    // larger than PROPSHEETPAGEW stores 16 bytes here.
    record->extra.assign(bytes + sizeof(PROPSHEETPAGEW), bytes + page->dwSize);
  }
  if ((page->dwFlags & PSP_USECALLBACK) && page->pfnCallback)
    page->pfnCallback(nullptr, PSPCB_ADDREF, &record->page);
  if ((page->dwFlags & PSP_USEREFPARENT) && page->pcRefParent) ++*page->pcRefParent;
  return record;
}

// A null text gives an empty string, and a small integer in place of a pointer is a string
// resource id. The zeroed buffer makes a failed load come out empty; a loaded string is cut at 255
// characters.
std::u16string TextOrString(HINSTANCE instance, LPCWSTR text) {
  if (!text) return {};
  if (!IS_INTRESOURCE(text)) return std::u16string(text::View(text));
  WCHAR buffer[256] = {};
  LoadStringW(instance, static_cast<UINT>(reinterpret_cast<uintptr_t>(text)), buffer, 256);
  return buffer;
}

// The sheet's own dialog: a tab control (not for wizards) around the largest page, and its buttons.
DialogTemplate SheetTemplate(const Sheet& sheet, std::u16string caption) {
  DialogTemplate t;
  bool modeless = sheet.header.dwFlags & PSH_MODELESS;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_MODALFRAME | DS_CENTER | DS_3DLOOK | (modeless ? WS_VISIBLE : 0);
  t.exStyle = WS_EX_CONTROLPARENT | WS_EX_DLGMODALFRAME;
  t.caption = std::move(caption);
  t.fontFace = u"MS Shell Dlg";
  t.pointSize = 8;
  short cx = static_cast<short>(sheet.pageSize.cx), cy = static_cast<short>(sheet.pageSize.cy);
  bool help = sheet.header.dwFlags & PSH_HASHELP;
  const DWORD button = WS_TABSTOP | WS_VISIBLE | BS_PUSHBUTTON;
  if (sheet.wizard) {
    t.cx = cx;
    t.cy = static_cast<short>(cy + 26);
    short y = static_cast<short>(cy + 8);
    // With a page 300 wide and no Help, x is 300 - 4 - 200 - 4 = 92, which puts Back at 92, Next
    // at 142 and Cancel at 196.
    short x = static_cast<short>(cx - 4 - 50 * (help ? 5 : 4) - 4);
    t.controls.push_back({WC_BUTTONW, IDC_BACK, u"< &Back", button, x, y, 50, 14});
    t.controls.push_back({WC_BUTTONW, IDC_NEXT, u"&Next >", button | BS_DEFPUSHBUTTON, static_cast<short>(x + 50), y, 50, 14});
    // Shares Next's place and starts without WS_VISIBLE.
    t.controls.push_back({WC_BUTTONW, IDC_FINISH, u"Finish", WS_TABSTOP | BS_PUSHBUTTON, static_cast<short>(x + 50), y, 50, 14});
    t.controls.push_back({WC_BUTTONW, IDCANCEL, u"Cancel", button, static_cast<short>(x + 104), y, 50, 14});
    if (help) t.controls.push_back({WC_BUTTONW, IDHELP, u"&Help", button, static_cast<short>(x + 158), y, 50, 14});
    // Index 2 is Finish, so this depends on the order of the pushes above.
    if (sheet.header.dwFlags & PSH_WIZARDHASFINISH) t.controls[2].style |= WS_VISIBLE;
    return t;
  }
  t.cx = static_cast<short>(cx + 16);
  t.cy = static_cast<short>(cy + 50);
  t.controls.push_back({WC_TABCONTROLW, IDC_TABCONTROL, u"", WS_TABSTOP | WS_VISIBLE | WS_CLIPSIBLINGS, 4, 4,
                        static_cast<short>(cx + 8), static_cast<short>(cy + 24)});
  std::vector<std::pair<int, const char16_t*>> buttons = {{IDOK, u"OK"}, {IDCANCEL, u"Cancel"}};
  if (!(sheet.header.dwFlags & PSH_NOAPPLYNOW)) buttons.push_back({IDC_APPLYNOW, u"&Apply"});
  if (help) buttons.push_back({IDHELP, u"Help"});
  // Each button takes 54 units, 50 of them its own width. A page 200 wide makes the sheet 216;
  // three buttons start at 216 - 4 - 162 = 50 and the last ends at 208.
  short x = static_cast<short>(t.cx - 4 - 54 * static_cast<int>(buttons.size()));
  for (auto [id, label] : buttons) {
    DWORD style = button | (id == IDOK ? BS_DEFPUSHBUTTON : 0);
    if (id == IDC_APPLYNOW) style |= WS_DISABLED;  // until a page reports a change
    t.controls.push_back({WC_BUTTONW, id, label, style, x, static_cast<short>(cy + 32), 50, 14});
    x = static_cast<short>(x + 54);
  }
  return t;
}

// The caller's pages, each with its template; false when one cannot be loaded.
bool CollectPages(Sheet& sheet) {
  const PROPSHEETHEADERW& h = sheet.header;
  for (UINT i = 0; i < h.nPages; ++i) {
    SheetPage page;
    if (h.dwFlags & PSH_PROPSHEETPAGE) {
      // Page records follow each other by their own size, as the caller laid them out.
      const BYTE* at = reinterpret_cast<const BYTE*>(h.ppsp);
      for (UINT k = 0; k < i; ++k) {
        DWORD size = reinterpret_cast<const PROPSHEETPAGEW*>(at)->dwSize;
        // A stated size below kPageV1 counts as a full PROPSHEETPAGEW; a size of zero would
        // otherwise leave the walk on the same record.
        at += size >= kPageV1 ? size : sizeof(PROPSHEETPAGEW);
      }
      page.record = CopyRecord(reinterpret_cast<const PROPSHEETPAGEW*>(at));
    } else {
      page.record = RecordOf(h.phpage[i]);
      // Tells ReleasePages to take the handle out of the table as well.
      page.fromHandle = true;
    }
    // RecordOf gives null for an unknown handle, so the test must come before the record is
    // dereferenced.
    if (!page.record || !LoadPage(*page.record, &page.dialog, &page.title)) {
      SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
      return false;
    }
    // Width and height grow separately: pages of 200 by 100 and 150 by 180 give 200 by 180.
    sheet.pageSize.cx = std::max<LONG>(sheet.pageSize.cx, page.dialog.cx);
    sheet.pageSize.cy = std::max<LONG>(sheet.pageSize.cy, page.dialog.cy);
    // An initial page with a Help button gives the sheet one, as if the header had asked for it.
    if (page.record->page.dwFlags & PSP_HASHELP) sheet.header.dwFlags |= PSH_HASHELP;
    sheet.pages.push_back(std::move(page));
  }
  return true;
}

}  // namespace

// Each record is released before the table is locked, so its callback may use the page functions.
// Clearing the list at the end makes a second call do nothing.
void ReleasePages(Sheet& sheet) {
  for (auto& page : sheet.pages) {
    ReleaseRecord(page.record);
    if (page.fromHandle) {
      // The sheet owns the handles it was given, as on Windows.
      auto& table = Pages();
      std::lock_guard lock(table.mutex);
      // Searched by record, not by handle. CreatePropertySheetPageW stores a new record under each
      // handle, so the first match is the only one.
      for (auto it = table.pages.begin(); it != table.pages.end(); ++it)
        if (it->second == page.record) {
          table.pages.erase(it);
          break;
        }
    }
  }
  sheet.pages.clear();
}

// Returns a shared reference, so the record outlives the lock even if another thread destroys the
// handle meanwhile.
std::shared_ptr<PageRecord> RecordOf(HPROPSHEETPAGE page) {
  auto& table = Pages();
  std::lock_guard lock(table.mutex);
  auto it = table.pages.find(reinterpret_cast<uintptr_t>(page));
  return it == table.pages.end() ? nullptr : it->second;
}

// Frees no memory; that is left to the shared pointers. It must run once per record, since each
// call notifies the callback again. The parent's counter is not taken below zero.
void ReleaseRecord(const std::shared_ptr<PageRecord>& record) {
  if (!record) return;
  PROPSHEETPAGEW& page = record->page;
  if ((page.dwFlags & PSP_USECALLBACK) && page.pfnCallback) page.pfnCallback(nullptr, PSPCB_RELEASE, &page);
  if ((page.dwFlags & PSP_USEREFPARENT) && page.pcRefParent && *page.pcRefParent) --*page.pcRefParent;
}

// The template comes from memory with PSP_DLGINDIRECT, otherwise from the module's resources. The
// title falls back to the template's caption, so the template has to be read first. On false, the
// outputs are not to be used.
bool LoadPage(const PageRecord& record, DialogTemplate* dialog, std::u16string* title) {
  const PROPSHEETPAGEW& page = record.page;
  if (page.dwFlags & PSP_DLGINDIRECT) {
    if (!page.pResource || !user::ParseDialogTemplate(page.pResource, dialog)) return false;
  } else {
    auto found = user::FindDialogTemplate(page.hInstance, ResourceName(page.pszTemplate));
    if (!found) return false;
    *dialog = std::move(*found);
  }
  *title = (page.dwFlags & PSP_USETITLE) ? TextOrString(page.hInstance, page.pszTitle) : dialog->caption;
  // A page is a child of the sheet, placed and shown by it.
  dialog->style = (dialog->style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_MODALFRAME | WS_THICKFRAME)) |
                  WS_CHILD | DS_CONTROL;
  dialog->x = dialog->y = 0;
  return true;
}

}  // namespace platform::commctrl

using namespace platform::commctrl;
using platform::DialogTemplate;
namespace user = platform::user;

WINBASEAPI HPROPSHEETPAGE WINAPI CreatePropertySheetPageW(LPCPROPSHEETPAGEW page) {
  if (!page || page->dwSize < kPageV1) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Copied before the lock is taken, because the copy may call the page's callback.
  auto record = CopyRecord(page);
  auto& table = Pages();
  std::lock_guard lock(table.mutex);
  uintptr_t handle = table.next;
  // The first page gets 0x3C000010, the next 0x3C000014.
  table.next += 4;
  table.pages.emplace(handle, std::move(record));
  return reinterpret_cast<HPROPSHEETPAGE>(handle);
}

// Takes the record out under the lock and releases it after the inner block, when the lock is
// gone. A handle destroyed twice is not found the second time, so the release callback does not
// run again.
WINBASEAPI BOOL WINAPI DestroyPropertySheetPage(HPROPSHEETPAGE page) {
  std::shared_ptr<PageRecord> record;
  {
    auto& table = Pages();
    std::lock_guard lock(table.mutex);
    auto it = table.pages.find(reinterpret_cast<uintptr_t>(page));
    if (it == table.pages.end()) return FALSE;
    record = std::move(it->second);
    table.pages.erase(it);
  }
  ReleaseRecord(record);
  return TRUE;
}

// Checks the header, gathers the pages, builds the dialog around them and runs it. Modeless, it
// returns the window at once; modal, it returns the dialog's result when the sheet closes. Failure
// is -1 in either case.
WINBASEAPI INT_PTR WINAPI PropertySheetW(LPCPROPSHEETHEADERW header) {
  if (!header || header->dwSize < kHeaderV1 || header->nPages == 0 || header->nPages > MAXPROPPAGES ||
      (!(header->dwFlags & PSH_PROPSHEETPAGE) && !header->phpage) ||
      ((header->dwFlags & PSH_PROPSHEETPAGE) && !header->ppsp)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  auto sheet = std::make_shared<Sheet>();
  std::memcpy(&sheet->header, header, std::min<size_t>(header->dwSize, sizeof(PROPSHEETHEADERW)));
  sheet->wizard = (header->dwFlags & (PSH_WIZARD | PSH_WIZARD97)) != 0;
  if (!CollectPages(*sheet)) {
    ReleasePages(*sheet);
    return -1;
  }
  std::u16string caption = TextOrString(header->hInstance, header->pszCaption);
  // "Disk" becomes "Disk Properties"; a wizard's caption stays as given.
  if ((header->dwFlags & PSH_PROPTITLE) && !sheet->wizard) caption += u" Properties";
  // Has to follow CollectPages, which sets the page size and may add PSH_HASHELP to the sheet's
  // copy of the header.
  DialogTemplate dialog = SheetTemplate(*sheet, caption);
  if ((header->dwFlags & PSH_USECALLBACK) && header->pfnCallback) {
    // The callback gets the template in its binary form and may edit it in place; parsing the
    // bytes again carries its changes into the dialog that is created.
    std::vector<BYTE> bytes = user::SerializeDialogTemplate(dialog);
    header->pfnCallback(nullptr, PSCB_PRECREATE, reinterpret_cast<LPARAM>(bytes.data()));
    user::ParseDialogTemplate(bytes.data(), &dialog);
  }
  // A raw pointer that owns nothing, so the sheet is held before any window can receive it.
  auto param = reinterpret_cast<LPARAM>(sheet.get());
  HoldSheet(sheet);
  if (header->dwFlags & PSH_MODELESS) {
    // The sheet keeps itself alive until its window goes (see SheetProc).
    HWND window = user::CreateDialogFromTemplate(header->hInstance, dialog, header->hwndParent, SheetProc, param,
                                                 false, nullptr);
    // With no window there is nothing that would let go of the sheet later.
    if (!window) DropSheet(sheet.get());
    return window ? reinterpret_cast<INT_PTR>(window) : -1;
  }
  user::ModalDescription description;
  description.cancel = [](HWND window) {
    // As the Cancel button; a page that refuses to be cancelled cannot keep automation waiting.
    SendMessageW(window, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
    // The button press may already have destroyed the window, so that is checked first.
    if (IsWindow(window) && IsWindowVisible(window)) EndDialog(window, 0);
  };
  INT_PTR ended = user::RunModalDialog(header->hInstance, dialog, header->hwndParent, SheetProc, param, description);
  DropSheet(sheet.get());
  // Any negative result is reported as the one failure value, -1.
  return ended < 0 ? -1 : ended;
}
