// gdi_table.cpp - the GDI's objects and device contexts, stock objects, and the foreign handles it accepts.
#include "gdi/gdi_table.h"

#include <algorithm>

#include "gdi/dialog_fonts.h"
#include "win/resources.h"
#include "win/text.h"
#include "win/window.h"

namespace platform::gdi {
namespace {

// Stock indices serve directly as array subscripts, and DC_PEN, 19, is the highest, hence 20
// slots. Index 9 has no object and stays null.
constexpr int kStockCount = DC_PEN + 1;

// Everything here is guarded by Mutex(). Pointers to entries survive insertions into the maps but
// not the erasing of their entry.
struct Table {
  std::unordered_map<uintptr_t, Object> objects;
  std::unordered_map<uintptr_t, DeviceContext> dcs;
  // Objects and memory DCs draw from this one counter, which only moves forward, so the handle of
  // a deleted object does not come to name a later one. Window DCs keep the handle the user layer
  // gave them.
  uintptr_t next = 0x20000010;  // apart from the user layer's handles and from heap addresses
  HGDIOBJ stock[kStockCount] = {};
  HGDIOBJ defaultBitmap = nullptr;  // the 1 by 1 bitmap of a fresh memory DC
  bool stockMade = false;
};

Table& TheTable() {
  // The table is never destroyed, so calls made while the process exits still find it.
  static auto* table = new Table;
  return *table;
}

HGDIOBJ Insert(Table& table, Object object) {
  uintptr_t handle = table.next;
  table.next += 4;
  table.objects.emplace(handle, std::move(object));
  return reinterpret_cast<HGDIOBJ>(handle);
}

LOGFONTW MakeFont(const char16_t* face, LONG height, LONG weight, BYTE pitch) {
  LOGFONTW font{};
  font.lfHeight = height;
  font.lfWeight = weight;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfPitchAndFamily = pitch;
  // At most 31 characters are copied; the zeroed structure supplies the terminator.
  text::View(face).copy(font.lfFaceName, LF_FACESIZE - 1);
  return font;
}

Object StockFont(const char16_t* face, LONG height, LONG weight, BYTE pitch) {
  Object o;
  o.kind = Kind::Font;
  // The stock mark makes RemoveObject ignore the object, so deleting a stock handle does no harm
  // to the DCs that share it.
  o.stock = true;
  o.font = MakeFont(face, height, weight, pitch);
  return o;
}

Object StockBrush(UINT style, COLORREF color) {
  Object o;
  o.kind = Kind::Brush;
  o.stock = true;
  o.brush = {style, color, 0};
  return o;
}

Object StockPen(UINT style, COLORREF color) {
  Object o;
  o.kind = Kind::Pen;
  o.stock = true;
  o.pen = {style, {1, 0}, color};
  return o;
}

void MakeStock(Table& table) {
  // The lock must be held. Stock objects are made on the first lookup or the first new DC,
  // whichever comes first.
  if (table.stockMade) return;
  table.stockMade = true;
  table.stock[WHITE_BRUSH] = Insert(table, StockBrush(BS_SOLID, RGB(255, 255, 255)));
  table.stock[LTGRAY_BRUSH] = Insert(table, StockBrush(BS_SOLID, RGB(192, 192, 192)));
  table.stock[GRAY_BRUSH] = Insert(table, StockBrush(BS_SOLID, RGB(128, 128, 128)));
  table.stock[DKGRAY_BRUSH] = Insert(table, StockBrush(BS_SOLID, RGB(64, 64, 64)));
  table.stock[BLACK_BRUSH] = Insert(table, StockBrush(BS_SOLID, RGB(0, 0, 0)));
  table.stock[NULL_BRUSH] = Insert(table, StockBrush(BS_NULL, 0));
  table.stock[WHITE_PEN] = Insert(table, StockPen(PS_SOLID, RGB(255, 255, 255)));
  table.stock[BLACK_PEN] = Insert(table, StockPen(PS_SOLID, RGB(0, 0, 0)));
  table.stock[NULL_PEN] = Insert(table, StockPen(PS_NULL, 0));
  table.stock[OEM_FIXED_FONT] = Insert(table, StockFont(u"Terminal", 12, FW_NORMAL, FIXED_PITCH | FF_MODERN));
  table.stock[ANSI_FIXED_FONT] = Insert(table, StockFont(u"Courier", 13, FW_NORMAL, FIXED_PITCH | FF_MODERN));
  // A negative height is the character height without leading: MetricsOf turns -11 into a cell of
  // 11 + (22 + 5) / 11 = 13.
  table.stock[ANSI_VAR_FONT] = Insert(table, StockFont(u"MS Sans Serif", -11, FW_NORMAL, VARIABLE_PITCH | FF_SWISS));
  // The system font measures 7 by 16, the layer's default character cell.
  table.stock[SYSTEM_FONT] = Insert(table, StockFont(u"System", 16, FW_BOLD, VARIABLE_PITCH | FF_SWISS));
  table.stock[DEVICE_DEFAULT_FONT] = Insert(table, StockFont(u"System", 16, FW_BOLD, VARIABLE_PITCH | FF_SWISS));
  table.stock[SYSTEM_FIXED_FONT] = Insert(table, StockFont(u"Fixedsys", 15, FW_NORMAL, FIXED_PITCH | FF_MODERN));
  table.stock[DEFAULT_GUI_FONT] = Insert(table, StockFont(u"MS Shell Dlg", -11, FW_NORMAL, VARIABLE_PITCH | FF_SWISS));
  Object palette;
  palette.kind = Kind::Palette;
  palette.stock = true;
  table.stock[DEFAULT_PALETTE] = Insert(table, palette);
  // This object stays white whatever a DC chooses: SetDCBrushColor keeps its colour in the state
  // of that DC.
  table.stock[DC_BRUSH] = Insert(table, StockBrush(BS_SOLID, RGB(255, 255, 255)));
  table.stock[DC_PEN] = Insert(table, StockPen(PS_SOLID, RGB(0, 0, 0)));
  Object bitmap;
  bitmap.kind = Kind::Bitmap;
  bitmap.stock = true;
  bitmap.width = bitmap.height = 1;
  bitmap.bitsPerPixel = 1;
  table.defaultBitmap = Insert(table, bitmap);
}

DcState FreshState(Table& table, bool memory) {
  MakeStock(table);
  DcState state;
  state.font = table.stock[SYSTEM_FONT];
  state.brush = table.stock[WHITE_BRUSH];
  state.pen = table.stock[BLACK_PEN];
  // Window DCs have no bitmap selected; their slot stays null.
  if (memory) state.bitmap = table.defaultBitmap;
  return state;
}

// The handle must not be null, or an empty slot would count as holding it.
bool Holds(const DcState& state, HGDIOBJ handle) {
  return state.font == handle || state.brush == handle || state.pen == handle || state.bitmap == handle ||
         state.region == handle;
}

bool HeldByAnyDc(Table& table, HGDIOBJ handle) {
  for (auto& [value, dc] : table.dcs) {
    if (Holds(dc.state, handle)) return true;
    // Saved states count as well, since RestoreDC can bring their handles back into use.
    for (auto& saved : dc.saved)
      if (Holds(saved, handle)) return true;
  }
  return false;
}

// Called without the lock, because it asks the user layer and the dialog fonts, which have a mutex
// of their own. The result is built anew on each call and is not entered in the table.
std::optional<Object> ForeignObject(HGDIOBJ handle) {
  auto value = reinterpret_cast<uintptr_t>(handle);
  Object o;
  o.foreign = true;
  // Brushes of window classes and WM_CTLCOLOR* answers: a system colour index plus one.
  if (value >= 1 && value <= COLOR_MENUBAR + 1) {
    o.kind = Kind::Brush;
    o.brush = {BS_SOLID, GetSysColor(static_cast<int>(value - 1)), 0};
    return o;
  }
  std::u16string face;
  WORD points = 0;
  if (DescribeDialogFont(static_cast<HFONT>(handle), &face, &points)) {
    o.kind = Kind::Font;
    // Points become pixels at 96 per inch: 8 points give 8 * 96 / 72 = 10.7, rounded to 11, so the
    // height is -11.
    o.font = MakeFont(face.c_str(), -MulDiv(points, 96, 72), FW_NORMAL, VARIABLE_PITCH | FF_SWISS);
    return o;
  }
  ImageInfo image;
  if (DescribeImage(handle, &image) && image.type == IMAGE_BITMAP) {
    o.kind = Kind::Bitmap;
    // Only the size is carried over; BitmapPixels fetches the pixels from the user layer.
    o.width = image.width;
    o.height = image.height;
    return o;
  }
  return std::nullopt;
}

}  // namespace

// The mutex is not recursive. FindObject, FindDc, RemoveObject, SelectedElsewhere and
// CollectPending expect it held, while Describe, IsDc, AddObject and StockObject take it
// themselves.
std::mutex& Mutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}

Object* FindObject(HGDIOBJ handle) {
  auto& table = TheTable();
  MakeStock(table);
  auto it = table.objects.find(reinterpret_cast<uintptr_t>(handle));
  return it == table.objects.end() ? nullptr : &it->second;
}

std::optional<Object> Describe(HGDIOBJ handle) {
  if (!handle) return std::nullopt;
  {
    std::lock_guard lock(Mutex());
    // A copy is returned, so the caller can read it after the lock is gone; changing it does not
    // change the object.
    if (Object* o = FindObject(handle)) return *o;
  }
  return ForeignObject(handle);
}

DeviceContext* FindDc(HDC dc) {
  auto& table = TheTable();
  auto it = table.dcs.find(reinterpret_cast<uintptr_t>(dc));
  return it == table.dcs.end() ? nullptr : &it->second;
}

bool IsDc(HDC dc) {
  if (!dc) return false;
  {
    std::lock_guard lock(Mutex());
    if (FindDc(dc)) return true;
  }
  // The user layer is asked without the lock held, so another thread may enter the same DC
  // meanwhile. try_emplace then keeps the entry already there, with whatever was selected into it.
  HWND window = WindowFromDC(dc);
  if (!window) return false;
  std::lock_guard lock(Mutex());
  auto& table = TheTable();
  table.dcs.try_emplace(reinterpret_cast<uintptr_t>(dc), DeviceContext{false, window, FreshState(table, false), {}});
  return true;
}

bool CheckDc(HDC dc) {
  if (IsDc(dc)) return true;
  SetLastError(ERROR_INVALID_HANDLE);
  return false;
}

void ForgetDc(HDC dc) {
  std::lock_guard lock(Mutex());
  // The DC must leave the table before CollectPending runs, or its own selections would still hold
  // objects waiting for deletion.
  TheTable().dcs.erase(reinterpret_cast<uintptr_t>(dc));
  CollectPending();
}

HDC NewMemoryDc() {
  std::lock_guard lock(Mutex());
  auto& table = TheTable();
  uintptr_t handle = table.next;
  // The counter moves on before FreshState, which may make the stock objects and take handles from
  // the same counter.
  table.next += 4;
  table.dcs.emplace(handle, DeviceContext{true, nullptr, FreshState(table, true), {}});
  return reinterpret_cast<HDC>(handle);
}

bool DeleteMemoryDc(HDC dc) {
  std::lock_guard lock(Mutex());
  DeviceContext* context = FindDc(dc);
  // Window DCs are refused, and DeleteDC then releases them through ReleaseDC.
  if (!context || !context->memory) return false;
  TheTable().dcs.erase(reinterpret_cast<uintptr_t>(dc));
  CollectPending();
  return true;
}

HGDIOBJ AddObject(Object object) {
  std::lock_guard lock(Mutex());
  return Insert(TheTable(), std::move(object));
}

void RemoveObject(HGDIOBJ handle) {
  auto& table = TheTable();
  auto it = table.objects.find(reinterpret_cast<uintptr_t>(handle));
  if (it == table.objects.end() || it->second.stock) return;
  // An object still selected somewhere is only marked, so that no DC is left with a dangling
  // handle; CollectPending erases it once the last holder lets go. The caller holds the lock.
  if (HeldByAnyDc(table, handle))
    it->second.deletePending = true;
  else
    table.objects.erase(it);
}

bool SelectedElsewhere(HDC dc, HGDIOBJ bitmap) {
  // The DC itself is left out, so it may select its own bitmap again. Only current states are
  // looked at, not saved ones.
  for (auto& [value, context] : TheTable().dcs)
    if (value != reinterpret_cast<uintptr_t>(dc) && context.state.bitmap == bitmap) return true;
  return false;
}

void CollectPending() {
  auto& table = TheTable();
  // The handles are gathered first, because erasing inside the loop over the map would invalidate
  // its iterator.
  std::vector<HGDIOBJ> pending;
  for (auto& [value, object] : table.objects)
    if (object.deletePending) pending.push_back(reinterpret_cast<HGDIOBJ>(value));
  for (HGDIOBJ handle : pending)
    if (!HeldByAnyDc(table, handle)) table.objects.erase(reinterpret_cast<uintptr_t>(handle));
}

HGDIOBJ StockObject(int index) {
  std::lock_guard lock(Mutex());
  auto& table = TheTable();
  MakeStock(table);
  if (index < 0 || index >= kStockCount) return nullptr;
  return table.stock[index];
}

LOGFONTW FontOfDc(HDC dc) {
  HGDIOBJ font = nullptr;
  if (IsDc(dc)) {
    std::lock_guard lock(Mutex());
    // The handle is copied out and the lock released here, since StockObject and Describe below
    // take it again.
    if (DeviceContext* context = FindDc(dc)) font = context->state.font;
  }
  if (!font) font = StockObject(SYSTEM_FONT);
  auto described = Describe(font);
  if (described && described->kind == Kind::Font) return described->font;
  // This can be dereferenced unchecked: the system font is a stock object, which RemoveObject
  // leaves in the table.
  return Describe(StockObject(SYSTEM_FONT))->font;
}

}  // namespace platform::gdi
