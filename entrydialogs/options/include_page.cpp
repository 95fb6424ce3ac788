// include_page.cpp - the "Include" options page: which kinds of entries and items the painter lists, and the
// filter of entry names, with an icon of each kind beside its box.
#include <qxshr190.h>
#include <qxsys190.h>
#include <win/drawing_record.h>
#include <win/property_sheet.h>
#include <win/text.h>

#include <string>
#include <string_view>

#include "entrydialogs/entrylists/library_nodes.h"
#include "entrydialogs/options/library_options.h"
#include "entrydialogs/painter/painter_record.h"
#include "framework/module_instance.h"

namespace {

constexpr UINT kGridletLabel = 30445;
constexpr int kKindColumn = 10074;      // hidden: its left edge is where the kinds' icons go
constexpr int kItemColumn = 10174;      // the same for the full environment's items
constexpr int kGridletBox = 10065;
constexpr int kWindowBox = 10067;
constexpr int kPipelineBox = 10031;
constexpr DWORD kReducedModes = kContextReducedA | kContextReducedB;
constexpr DWORD kModeGridlet = kContextGridletProject;
constexpr DWORD kModeWindowsAndPipelines = kContextWindowsPipelines;
constexpr DWORD kModeWindowsOnly = 0x200;
// The position of a letter is its index in the painter's includeFlags, so the order is part of
// that array's layout: "a" is 0, "j" is 5 and "w" is 9. It is not quite alphabetical, since "p"
// stands before "j"; sorting it would attach boxes to the wrong flags.
constexpr std::u16string_view kKindOrder = u"adfmpjqsuwx";

// Says when a kind's icon is drawn, which is decided apart from whether its box is used: IconShown
// evaluates this value, Applies evaluates fullOnly.
enum class Icon { Always, FullOnly, Window, Pipeline };

// One row drives showing, applying and drawing a box. The field fullOnly also picks the icon's
// column: such rows are drawn at the item column, the others at the kind column.
struct IncludeSetting {
  int control;
  WCHAR kind;  // the kind letter of the painter's include flags; 0 for an item
  int item;    // the index of the painter's other include words
  bool fullOnly;
  UINT bitmap;
  Icon icon;
};

constexpr UINT Bitmap(int offset) { return qxlib::kFirstKindBitmap + static_cast<UINT>(offset); }

// The full environment's boxes come first; the icons of .NET types and structures are the user object's and the
// structure's.
constexpr IncludeSetting kSettings[] = {
    {10064, u'a', 0, true, Bitmap(0), Icon::FullOnly},   {10032, u'j', 0, true, Bitmap(1), Icon::FullOnly},
    {10033, u'x', 0, true, Bitmap(2), Icon::FullOnly},   {10169, 0, 0, true, Bitmap(3), Icon::FullOnly},
    {10170, 0, 1, true, Bitmap(4), Icon::FullOnly},      {10171, 0, 2, true, Bitmap(5), Icon::FullOnly},
    {10173, 0, 3, true, Bitmap(6), Icon::FullOnly},      {10172, 0, 4, true, Bitmap(7), Icon::FullOnly},
    {10193, 0, 5, true, Bitmap(8), Icon::FullOnly},      {10194, 0, 6, true, Bitmap(15), Icon::FullOnly},
    {10195, 0, 7, true, Bitmap(14), Icon::FullOnly},     {10196, 0, 8, true, Bitmap(17), Icon::FullOnly},
    {kGridletBox, u'd', 0, false, Bitmap(9), Icon::Always},
    {10068, u'f', 0, false, Bitmap(10), Icon::FullOnly},
    {10066, u'm', 0, false, Bitmap(11), Icon::FullOnly},
    {kPipelineBox, u'p', 0, false, Bitmap(12), Icon::Pipeline},
    {10028, u'q', 0, false, Bitmap(13), Icon::Always},
    {10024, u's', 0, false, Bitmap(14), Icon::FullOnly},
    {10025, u'u', 0, false, Bitmap(15), Icon::FullOnly},
    {kWindowBox, u'w', 0, false, Bitmap(16), Icon::Window},
};

// A row with a kind letter leads to includeFlags and one without to includeItems, where item is
// the index. A letter missing from kKindOrder would make find return npos and index far outside
// the array, so a new kind must be added there as well.
LONG* FieldOf(PainterRecord& painter, const IncludeSetting& setting) {
  if (!setting.kind) return &painter.includeItems[setting.item];
  return &painter.includeFlags[kKindOrder.find(setting.kind)];
}

// The boxes the page works with: those of the edition that its template carries.
bool Applies(HWND page, const PainterRecord& painter, const IncludeSetting& setting) {
  // The control is looked up first because templates differ in the boxes they carry; a row without
  // a control is skipped both when showing and when applying, and its field keeps its value.
  return GetDlgItem(page, setting.control) && (!setting.fullOnly || qxlib::FullEnvironment(painter));
}

bool IconShown(const PainterRecord& painter, Icon icon) {
  DWORD flags = painter.context ? painter.context->ContextFlags : 0;
  bool full = qxlib::FullEnvironment(painter);
  switch (icon) {
    case Icon::Always: return true;
    case Icon::FullOnly: return full;
    // Outside the full environment both conditions must hold: one of the reduced modes and the
    // windows-and-pipelines flag.
    case Icon::Window: return full || ((flags & kReducedModes) && (flags & kModeWindowsAndPipelines));
    case Icon::Pipeline:
      // The pipeline icon is hidden in two cases: in a reduced mode without the
      // windows-and-pipelines flag, and whenever the gridlet flag is set. Unlike the two cases
      // above, it does not ask for the full environment.
      return !((flags & kReducedModes) && !(flags & kModeWindowsAndPipelines)) && !(flags & kModeGridlet);
  }
  return false;
}

std::u16string ControlText(HWND page, int id) {
  HWND control = GetDlgItem(page, id);
  int length = GetWindowTextLengthW(control);
  std::u16string text(static_cast<size_t>(length) + 1, u'\0');
  GetWindowTextW(control, text.data(), length + 1);
  text.resize(static_cast<size_t>(length));
  return text;
}

// The OK button belongs to the property sheet, the parent of the page. It is enabled only while
// the name filter holds at least one character.
void EnableOk(HWND page) {
  HWND sheet = GetParent(page);
  EnableWindow(GetDlgItem(sheet, IDOK), GetWindowTextLengthW(GetDlgItem(page, qxlib::kIncludeNameFilter)) > 0);
}

void ShowIncludePage(HWND page, PainterRecord& painter) {
  DWORD flags = painter.context ? painter.context->ContextFlags : 0;
  // These adjustments concern the smaller edition alone: the gridlet box gets its own label
  // outside the reduced modes, and the window box is hidden in a reduced mode that lacks the
  // windows-only flag.
  if (!qxlib::FullEnvironment(painter)) {
    if (!(flags & kReducedModes) && (flags & kModeGridlet))
      SetDlgItemTextW(page, kGridletBox, qxlib::LoadModuleText(kGridletLabel, 64).c_str());
    if ((flags & kReducedModes) && !(flags & kModeWindowsOnly)) ShowWindow(GetDlgItem(page, kWindowBox), SW_HIDE);
  }
  for (const IncludeSetting& setting : kSettings)
    if (Applies(page, painter, setting)) PL_DlgCheckIf(page, *FieldOf(painter, setting), setting.control);
  SetDlgItemTextW(page, qxlib::kIncludeNameFilter, painter.nameFilter ? painter.nameFilter : u"");
  PL_IncDrawKindBitmaps(&painter, page);
}

void ApplyIncludePage(HWND page, PainterRecord& painter) {
  int changes = 0;
  for (const IncludeSetting& setting : kSettings)
    if (Applies(page, painter, setting))
      changes += PL_OptToggleSetting(&painter, page, FieldOf(painter, setting), setting.control, 0, 1, 0);
  std::u16string filter = ControlText(page, qxlib::kIncludeNameFilter);
  // The comparison is exact, so a filter that differs only in case counts as a change.
  if (filter != text::View(painter.nameFilter)) {
    // The new text is copied before the old one is freed. If the copy fails, the painter keeps its
    // previous filter instead of a dangling pointer, and no change is counted.
    LPWSTR copy = ShrHeapStrDup(painter.pool, filter.c_str(), 0);
    if (copy) {
      ShrHeapFree(painter.pool, painter.nameFilter);
      painter.nameFilter = copy;
      ++changes;
    }
  }
  // Rebuilding the list and telling the painter window happen once for all changes together, and
  // not at all if nothing changed. The IDE refresh below runs in either case.
  if (changes > 0) {
    PL_LibRefresh(&painter, nullptr, 0);
    SendMessageW(qxlib::PainterWindow(painter), WM_COMMAND, qxlib::kIncludeChangedCommand, 0);
  }
  SysRefreshIde(painter.context, qxlib::PainterWindow(painter));
}

// The icon's box, filled on the face colour, with the icon vertically centred at the column's left edge.
void DrawCentredBitmap(HWND page, HDC dc, UINT bitmapId, int controlId, int x) {
  HWND box = GetDlgItem(page, controlId);
  RECT rect{};
  if (!box || !GetWindowRect(box, &rect)) return;
  // Turns screen coordinates into those of the page; the two points are the corners of the
  // rectangle.
  MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&rect), 2);
  HBITMAP bitmap = LoadBitmapW(qxlib::ModuleInstance(), MAKEINTRESOURCEW(bitmapId));
  if (!bitmap) return;
  BITMAP facts{};
  GetObjectW(bitmap, sizeof(facts), &facts);
  // The cell is as wide as the bitmap but as tall as the box, so filling it wipes the whole strip
  // before the icon is drawn again.
  RECT cell{x, rect.top, x + facts.bmWidth, rect.bottom};
  FillRect(dc, &cell, GetSysColorBrush(COLOR_3DFACE));
  // With a box from 100 to 120 and an icon 16 high, y is 100 + (20 - 16) / 2 = 102. An icon taller
  // than its box starts above the box's top.
  int y = rect.top + (rect.bottom - rect.top - facts.bmHeight) / 2;
  PL_LibDrawBitmap(nullptr, nullptr, bitmap, dc, x, y);
  platform::RecordDrawing(dc, text::Format(u"kind icon %u at %d,%d", bitmapId, x, y));
  // LoadBitmapW creates a bitmap that the caller must delete, and this function runs for every
  // icon at each repaint. The system colour brush above must not be deleted.
  DeleteObject(bitmap);
}

// Gives the left edge in page coordinates, or 0 when the template has no such placeholder. It also
// works after the placeholder was hidden, since a hidden window keeps its rectangle.
int ColumnLeft(HWND page, int placeholder) {
  RECT rect{};
  HWND column = GetDlgItem(page, placeholder);
  if (!column || !GetWindowRect(column, &rect)) return 0;
  MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&rect), 2);
  return rect.left;
}

}  // namespace

QX_ENTRY_EXPORT void PL_IncDrawKindBitmaps(PainterRecord* painter, HWND dialog) {
  if (!painter || !dialog) return;
  bool full = qxlib::FullEnvironment(*painter);
  ShowWindow(GetDlgItem(dialog, kKindColumn), SW_HIDE);
  if (full) ShowWindow(GetDlgItem(dialog, kItemColumn), SW_HIDE);
  int kindsLeft = ColumnLeft(dialog, kKindColumn);
  int itemsLeft = ColumnLeft(dialog, kItemColumn);
  // A DC from GetDC allows drawing outside WM_PAINT as well, which ShowIncludePage relies on; it
  // has to be released after the loop.
  HDC dc = GetDC(dialog);
  // Drawing needs an icon that the mode allows and a box that exists. Applies is not used here, so
  // a box can be in use while its icon is left out.
  for (const IncludeSetting& setting : kSettings)
    if (IconShown(*painter, setting.icon) && GetDlgItem(dialog, setting.control))
      DrawCentredBitmap(dialog, dc, setting.bitmap, setting.control, setting.fullOnly ? itemsLeft : kindsLeft);
  ReleaseDC(dialog, dc);
}

QX_ENTRY_EXPORT INT_PTR PL_DlgIncBoxProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* sheetPage = reinterpret_cast<PROPSHEETPAGEW*>(lParam);
    auto* painter = sheetPage ? reinterpret_cast<PainterRecord*>(sheetPage->lParam) : nullptr;
    // The record is attached here and fetched again for each later message, which is why
    // WM_INITDIALOG is handled before the fetch below. The painter may be null, and the branches
    // that need it test for that.
    ShrDialogAttach(page, painter);
    if (painter) ShowIncludePage(page, *painter);
    return TRUE;
  }
  auto* painter = static_cast<PainterRecord*>(ShrDialogGetContext(page));
  switch (message) {
    case WM_COMMAND:
      // The button is updated before the default handling, which may return early, so an edit of
      // the filter is not missed.
      if (LOWORD(wParam) == qxlib::kIncludeNameFilter && HIWORD(wParam) == EN_CHANGE) EnableOk(page);
      if (ShrPropertyPageDefault(page, message, wParam, lParam)) return TRUE;
      break;
    case WM_PAINT:
      if (!painter) break;
      PL_IncDrawKindBitmaps(painter, page);
      // Leaving the switch instead of returning passes the paint message on to the default
      // handling after the icons are drawn.
      break;
    case WM_NOTIFY: {
      auto* notice = reinterpret_cast<NMHDR*>(lParam);
      if (!painter || !notice) break;
      if (notice->code == PSN_APPLY) {
        ApplyIncludePage(page, *painter);
        PropSheet_UnChanged(GetParent(page), page);
        SetWindowLongPtrW(page, DWLP_MSGRESULT, PSNRET_NOERROR);
        return TRUE;
      }
      break;
    }
    default: break;
  }
  return ShrDialogDefault(page, message);
}
