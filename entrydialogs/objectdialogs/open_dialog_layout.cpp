// open_dialog_layout.cpp - the open-object dialog's size: remembered between runs, controls following the
// window with the two lists sharing the height, the size grip, and the owner-drawn rows.
#include <ide_services.h>
#include <qxshr190.h>
#include <qxsys190.h>
#include <win/text.h>

#include <cmath>
#include <string>

#include "entrydialogs/entrylists/library_nodes.h"
#include "entrydialogs/objectdialogs/open_dialog.h"
#include "entrydialogs/objectdialogs/open_dialog_parts.h"
#include "framework/utilities/service_query.h"

namespace qxlib {
namespace {

// Width and Height in this section are outer window sizes, read by RestoreDialogSize and written
// by SaveDialogSize. Dialogs that go through these two functions share the one remembered size.
constexpr LPCWSTR kSizeSection = u"Settings\\SelectObject";
// DrawKindItem also starts the label from this number, at 16 + 4 = 20 pixels from the row's left,
// so a change here moves the text as well.
constexpr int kMinimumKindRow = 16;

// A control the dialog does not have counts as height 0, because GetWindowRect fails and leaves
// the rectangle zeroed.
int HeightOf(HWND dialog, int id) {
  RECT rect{};
  GetWindowRect(GetDlgItem(dialog, id), &rect);
  return rect.bottom - rect.top;
}

// Moves and sizes one control by the amounts, in the batch.
void MoveControlBy(HDWP& batch, HWND dialog, int id, int dx, int dy, int dw, int dh) {
  HWND control = GetDlgItem(dialog, id);
  // DeferWindowPos answers null when it fails, and the batch is held by reference, so the
  // remaining moves of that batch are skipped and the caller does not end it.
  if (!control || !batch) return;
  RECT rect{};
  GetWindowRect(control, &rect);
  // GetWindowRect answers screen coordinates, while a child is placed in its parent's client
  // coordinates.
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
  batch = DeferWindowPos(batch, control, nullptr, rect.left + dx, rect.top + dy, rect.right - rect.left + dw,
                         rect.bottom - rect.top + dh, SWP_NOZORDER | SWP_NOACTIVATE);
}

void PlaceGrip(EntryDialogRecord& record, HWND dialog) {
  if (!record.sizeGrip) return;
  RECT client{};
  GetClientRect(dialog, &client);
  SetWindowPos(record.sizeGrip, nullptr, client.right - kSizeGripExtent, client.bottom - kSizeGripExtent,
               kSizeGripExtent, kSizeGripExtent, SWP_NOZORDER | SWP_NOACTIVATE);
}

int TextHeightOf(HWND window) {
  HDC dc = GetDC(window);
  HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageW(window, WM_GETFONT, 0, 0));
  // A fresh DC holds the system font, so the window's own font has to be selected before
  // measuring. A window that reports no font is measured with the system one.
  HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  if (oldFont) SelectObject(dc, oldFont);
  ReleaseDC(window, dc);
  return metrics.tmHeight;
}

void FillRow(const OpenObjectDialogContext* context, const DRAWITEMSTRUCT* item, bool selected) {
  RECT area = item->rcItem;
  InflateRect(&area, context->drawing.borderWidth, context->drawing.borderHeight);
  HBRUSH brush = selected ? context->drawing.selectionBrush : context->drawing.windowBrush;
  if (brush) FillRect(item->hDC, &area, brush);
  // The focus rectangle is drawn by XOR, so it has to come after the fill, which would paint over
  // it.
  if (item->itemState & ODS_FOCUS) DrawFocusRect(item->hDC, &item->rcItem);
}

std::u16string ComboText(HWND combo, LRESULT index) {
  LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, index, 0);
  if (length == CB_ERR) return {};
  // The extra character is room for the terminator that CB_GETLBTEXT writes. The reported length
  // may exceed the real one, hence the trim to the terminator afterwards.
  std::u16string text(static_cast<size_t>(length) + 1, u'\0');
  SendMessageW(combo, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text.data()));
  text.resize(text::Length(text.c_str()));
  return text;
}

}  // namespace

void MeasureListSplit(OpenObjectDialogContext* context, HWND dialog) { MeasureListSplit(context->record, dialog); }

void MeasureListSplit(EntryDialogRecord& record, HWND dialog) {
  int entries = HeightOf(dialog, kEntryList);
  int libraries = HeightOf(dialog, kLibraryList);
  // Entries 120 high and libraries 80 high give 120 / 200 = 0.6. Two heights of 0 give an even
  // split instead of a division by zero.
  record.listShare = entries + libraries > 0 ? static_cast<double>(entries) / (entries + libraries) : 0.5;
}

void RestoreDialogSize(OpenObjectDialogContext* context, HWND dialog) { RestoreDialogSize(context->record, dialog); }

// Needs listShare and record.client to be set already, because the layout below works from both.
void RestoreDialogSize(EntryDialogRecord& record, HWND dialog) {
  IdeContext* settings = SysGetContext();
  int width = SysReadSettingInt(settings, kSizeSection, u"Width", 0);
  int height = SysReadSettingInt(settings, kSizeSection, u"Height", 0);
  // A setting that was not stored reads as 0, and the dialog then keeps the size it was created
  // with.
  if (width > 10 && height > 10)
    SetWindowPos(dialog, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  RECT client{};
  GetClientRect(dialog, &client);
  record.sizeGrip =
      CreateWindowExW(0, u"ScrollBar", u"", WS_CHILD | WS_VISIBLE | SBS_SIZEBOX | SBS_SIZEBOXBOTTOMRIGHTALIGN,
                      client.right - kSizeGripExtent, client.bottom - kSizeGripExtent, kSizeGripExtent,
                      kSizeGripExtent, dialog, nullptr, nullptr, nullptr);
  // If the size change above has already led to a layout, the client size equals the recorded one
  // and this call returns at once. The grip is therefore placed separately afterwards.
  ResizeEntryDialog(record, dialog);
  PlaceGrip(record, dialog);
}

void SaveDialogSize(OpenObjectDialogContext*, HWND dialog) {
  RECT window{};
  // The outer rectangle is stored because RestoreDialogSize hands the numbers to SetWindowPos,
  // which takes outer sizes. Client sizes would shrink the dialog with each run.
  GetWindowRect(dialog, &window);
  IdeContext* settings = SysGetContext();
  SysWriteSettingInt(settings, kSizeSection, u"Width", text::Format(u"%d", int(window.right - window.left)).c_str());
  SysWriteSettingInt(settings, kSizeSection, u"Height", text::Format(u"%d", int(window.bottom - window.top)).c_str());
}

void ResizeOpenDialog(OpenObjectDialogContext* context, HWND dialog) {
  if (context) ResizeEntryDialog(context->record, dialog);
}

// Works by differences from record.client, the client size of the last layout. That rectangle must
// hold the size the controls currently fit, or they drift.
void ResizeEntryDialog(EntryDialogRecord& record, HWND dialog) {
  RECT client{};
  GetClientRect(dialog, &client);
  RECT& old = record.client;
  if (EqualRect(&client, &old)) return;
  int dx = client.right - old.right;
  int dy = client.bottom - old.bottom;
  int entries = HeightOf(dialog, kEntryList);
  int libraries = HeightOf(dialog, kLibraryList);
  // The integer part, toward zero, as the save dialog takes it too.
  int newEntries = static_cast<int>((entries + libraries + dy) * record.listShare);
  // With heights 120 and 80, share 0.6 and dy 51, the entry list becomes 150 (150.6 cut), so d1 is
  // 30 and d2 is 21. Taking d2 as the remainder makes the two add up to dy, so rounding loses no
  // pixel.
  int d1 = newEntries - entries;
  int d2 = dy - d1;

  // The library list is moved here and sized in the second batch. Deferred moves take effect at
  // EndDeferWindowPos, and MoveControlBy reads the current position, so a second step in the same
  // batch would start from the old place.
  HDWP batch = BeginDeferWindowPos(6);
  MoveControlBy(batch, dialog, kEntryNameEdit, 0, 0, dx, 0);
  MoveControlBy(batch, dialog, kEntryList, 0, 0, dx, d1);
  MoveControlBy(batch, dialog, kCommentsLabel, 0, d1, 0, 0);
  MoveControlBy(batch, dialog, kLibraryLabel, 0, d1, 0, 0);
  MoveControlBy(batch, dialog, kLibraryList, 0, d1, 0, 0);
  MoveControlBy(batch, dialog, kCommentEdit, 0, d1, dx, 0);
  if (batch) EndDeferWindowPos(batch);

  batch = BeginDeferWindowPos(8);
  MoveControlBy(batch, dialog, kLibraryList, 0, 0, dx, d2);
  MoveControlBy(batch, dialog, kKindLabel, 0, d2, 0, 0);
  MoveControlBy(batch, dialog, kKindList, 0, d2, dx, 0);
  // The buttons follow the right edge and keep their height from the top.
  for (int id : {IDOK, IDCANCEL, kBrowseButton, kHelpButton}) MoveControlBy(batch, dialog, id, dx, 0, 0, 0);
  if (batch) EndDeferWindowPos(batch);
  PlaceGrip(record, dialog);
  // This writes record.client through the reference. Without it the next resize would count this
  // change again.
  old = client;
}

void MeasureObjectDialogItem(HWND dialog, MEASUREITEMSTRUCT* measure) {
  if (!measure) return;
  // The measure structure names the control by its ID and carries no window, so the dialog's font
  // stands for the list's. A text height of 13 with 1-pixel borders gives 15, which a kind row
  // raises to 16.
  int height = TextHeightOf(dialog) + 2 * GetSystemMetrics(SM_CYBORDER);
  if (measure->CtlID == static_cast<UINT>(kKindList)) height = std::max(height, kMinimumKindRow);
  measure->itemHeight = static_cast<UINT>(height);
}

HBITMAP LibraryItemBitmap(const OpenObjectDialogContext* context, std::u16string_view library, bool selected) {
  // Selection is tested first, so a selected row gets the selected bitmap even when it is the
  // other library.
  if (selected) return context->drawing.selectedBitmap;
  if (context->otherLibrary && text::EqualNoCase(context->otherLibrary, library)) return context->drawing.otherBitmap;
  return context->drawing.libraryBitmap;
}

void DrawLibraryItem(OpenObjectDialogContext* context, const DRAWITEMSTRUCT* item) {
  // An empty list sends item -1 when it has the focus; there is no text to draw for it.
  if (!context || !item || item->itemID == static_cast<UINT>(-1)) return;
  std::u16string library = ListBoxText(item->hwndItem, item->itemID);
  bool selected = (item->itemState & ODS_SELECTED) != 0;
  HDC dc = item->hDC;
  HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageW(item->hwndItem, WM_GETFONT, 0, 0));
  HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  FillRow(context, item, selected);
  const ObjectDialogDrawing& drawing = context->drawing;
  int x = item->rcItem.left + drawing.averageCharWidth / 2;
  // Centres the bitmap on the text line: border 1, text height 13 and bitmap height 11 give an
  // offset of 1 + 6 - 5 = 2.
  int y = item->rcItem.top + drawing.borderHeight + drawing.textHeight / 2 - drawing.bitmapHeight / 2;
  PL_LibDrawBitmap(nullptr, nullptr, LibraryItemBitmap(context, library, selected), dc, x, y);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  // The text starts one bitmap and one average character in. FillLibraryList adds the same two
  // widths when it decides on scrolling, so both places must change together.
  TextOutW(dc, item->rcItem.left + drawing.bitmapWidth + drawing.averageCharWidth, item->rcItem.top + drawing.borderHeight,
           library.c_str(), static_cast<int>(library.size()));
  if (oldPen) SelectObject(dc, oldPen);
  if (oldFont) SelectObject(dc, oldFont);
}

void DrawKindItem(OpenObjectDialogContext* context, const DRAWITEMSTRUCT* item) {
  if (!context || !item || item->itemID == static_cast<UINT>(-1)) return;
  bool selected = (item->itemState & ODS_SELECTED) != 0;
  HDC dc = item->hDC;
  FillRow(context, item, selected);
  IdeContext* ide = context->record.context;
  IQX_ServiceContainer* services = ide ? ide->serviceProvider : nullptr;
  auto images = QueryServiceAs<IQX_ImageService>(services, IID_IQX_ImageService);
  auto lists = QueryServiceAs<IQX_ImageListService>(services, IID_IQX_ImageListService);
  LONG index = -1;
  void* list = nullptr;
  // The item data is the kind that FillKindList stored. If a service, the index or the list cannot
  // be had, the row is drawn without its image and the label still appears.
  if (images && lists && SUCCEEDED(images->GetImageIndex(KindImage(static_cast<LONG>(item->itemData)), &index)) &&
      SUCCEEDED(lists->GetSmallImageList(&list)) && list)
    ImageList_Draw(static_cast<HIMAGELIST>(list), index, dc, item->rcItem.left + 2, item->rcItem.top,
                   selected ? ILD_BLEND50 : ILD_NORMAL);
  std::u16string label = ComboText(item->hwndItem, item->itemID);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  TextOutW(dc, item->rcItem.left + kMinimumKindRow + 4, item->rcItem.top, label.c_str(), static_cast<int>(label.size()));
}

}  // namespace qxlib
