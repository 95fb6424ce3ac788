// dialog_services.cpp - the drawing resources of the object dialogs' lists, the library that holds the
// chosen object, display settings by string id, and two small helpers of the painter and the import.
#include "entrydialogs/objectdialogs/object_dialogs.h"

#include <qxdev190.h>
#include <qxshr190.h>
#include <qxsys190.h>
#include <qxvm190.h>
#include <win/text.h>

#include <algorithm>
#include <string>
#include <vector>

#include "entrydialogs/painter/painter_record.h"
#include "entrydialogs/records/entry_records.h"
#include "framework/module_instance.h"

namespace {

// Supplies what the object dialogs need around their controls: brushes, bitmaps and text measures
// for the owner-drawn lists, and the answer to which selected library holds the typed object. The
// set-up fills the drawing part of the dialog's context, and the matching release empties it
// together with the pool and VM blocks the context owns. The library search reads the selection
// and the name from the window, builds an entry name with a suffix for the kind, and opens the
// libraries in turn until one has that entry. The remaining functions read settings, list box
// rows, the painter's list and the marker's line end.
constexpr SIZE_T kScratchBytes = 108;
constexpr int kRowBufferRows = 32;
constexpr UINT kQxSectionId = 30097;
constexpr UINT kLibrarySectionId = 30079;
constexpr int kProfileTextChars = 256;

// Pairs a kind code with an entry suffix. Several kinds may share one suffix, as 16 and 23 share
// "win", so the table is searched by kind and not by suffix.
struct KindSuffix {
  LONG kind;
  const char16_t* suffix;
};

// The entry suffix of each kind the object-type list offers.
constexpr KindSuffix kEntrySuffixes[] = {{0, u"apl"},  {1, u"gto"},  {2, u"fun"},  {7, u"men"},
                                         {9, u"str"},  {15, u"udo"}, {16, u"win"}, {23, u"win"},
                                         {25, u"gto"}, {26, u"qry"}, {34, u"pip"}, {35, u"jjj"}};
// In the report-tool modes only these kinds are listed, by their source entries.
constexpr KindSuffix kReportToolSuffixes[] = {{23, u"srw"}, {25, u"srd"}, {26, u"srq"}, {34, u"srp"}};

// An unlisted kind, including the -1 that stands for no chosen row, gives an empty view.
template <size_t N>
std::u16string_view SuffixOf(const KindSuffix (&table)[N], LONG kind) {
  for (const auto& row : table)
    if (row.kind == kind) return row.suffix;
  return {};
}

// Either of the two flag bits is enough; a null context counts as the ordinary mode.
bool IsReportTool(const IdeContext* context) { return context && (context->ContextFlags & 0x6) != 0; }

// The texts of the selected items, in list order.
std::vector<std::u16string> SelectedLibraries(HWND list) {
  std::vector<std::u16string> selected;
  if (!list) return selected;
  // LB_GETSELCOUNT and LB_GETSELITEMS work only on multiple-selection list boxes, so a
  // single-selection list is asked for its current row instead.
  if ((GetWindowLongW(list, GWL_STYLE) & (LBS_EXTENDEDSEL | LBS_MULTIPLESEL)) == 0) {
    LRESULT index = SendMessageW(list, LB_GETCURSEL, 0, 0);
    if (index != LB_ERR) selected.push_back(qxlib::ListBoxText(list, index));
    return selected;
  }
  LRESULT count = SendMessageW(list, LB_GETSELCOUNT, 0, 0);
  if (count <= 0) return selected;
  std::vector<int> indexes(static_cast<size_t>(count));
  // The count is replaced by the number of indexes really written; an LB_ERR of -1 makes the loop
  // below run no times.
  count = SendMessageW(list, LB_GETSELITEMS, indexes.size(), reinterpret_cast<LPARAM>(indexes.data()));
  for (LRESULT i = 0; i < count; ++i) selected.push_back(qxlib::ListBoxText(list, indexes[static_cast<size_t>(i)]));
  return selected;
}

// "<object>.<suffix>" of the name in the name edit and the kind chosen in the object-type list; a kind
// without a suffix leaves the name ending in the dot. A dialog without that list has one kind, whose entries
// it lists.
std::u16string ChosenEntryName(HWND window, const IdeContext* context, std::u16string_view listSuffix) {
  HWND edit = GetDlgItem(window, kEntryNameEdit);
  // One character more than the text length leaves room for the terminator, and keeps the buffer
  // from being empty when there is no edit.
  std::u16string name(static_cast<size_t>(edit ? GetWindowTextLengthW(edit) : 0) + 1, u'\0');
  if (edit) GetWindowTextW(edit, name.data(), static_cast<int>(name.size()));
  // Drops the terminator and any unused tail, since the dot and suffix are appended directly to
  // the name.
  name.resize(text::Length(name.c_str()));

  name += u'.';
  HWND kinds = GetDlgItem(window, kKindList);
  if (!kinds) return name + std::u16string(listSuffix);
  // Stays -1 when no row is chosen, which no table lists, so the name then ends in the dot.
  LONG kind = -1;
  LRESULT row = SendMessageW(kinds, CB_GETCURSEL, 0, 0);
  if (row != CB_ERR) kind = static_cast<LONG>(SendMessageW(kinds, CB_GETITEMDATA, row, 0));
  name += IsReportTool(context) ? SuffixOf(kReportToolSuffixes, kind) : SuffixOf(kEntrySuffixes, kind);
  return name;
}

// Tests by opening the entry for reading. The entry is closed only if it opened, and before its
// library; the library is closed on both outcomes. A library that cannot be opened counts as not
// holding the entry.
bool LibraryHoldsEntry(ShrPool* pool, const std::u16string& library, const std::u16string& entry) {
  HLIBRARY handle = ShrLibraryOpen(pool, library.c_str(), SHR_LIBRARY_READ, 0);
  if (!handle) return false;
  bool found = ShrEntryOpen(handle, entry.c_str(), SHR_ENTRY_READ, nullptr) == 0;
  if (found) ShrEntryClose(handle);
  ShrLibraryClose(handle);
  return found;
}

// The libraries of the context's target in their order, each once.
std::vector<std::u16string> TargetLibraries(IdeContext* context) {
  std::vector<std::u16string> libraries;
  LPWSTR list = DevTargetLibraryList(context, nullptr, nullptr);
  if (!list) return libraries;
  std::u16string_view text(list);
  size_t start = 0;
  // Splits at semicolons and skips empty parts: "a;;b" gives "a" and "b". The last part has no
  // separator, so its end is the text length 4 and the next start, 5, ends the loop.
  while (start <= text.size()) {
    size_t end = text.find(u';', start);
    if (end == std::u16string_view::npos) end = text.size();
    std::u16string library(text.substr(start, end - start));
    if (!library.empty()) libraries.push_back(std::move(library));
    start = end + 1;
  }
  // The view points into this block, so it is freed only after each part has been copied into its
  // own string.
  ShrHeapFree(context->pool, list);
  return libraries;
}

// Takes the handle by reference, so the variable passed in no longer names the deleted object.
void DeleteHandle(HGDIOBJ& object) {
  if (object) DeleteObject(object);
  object = nullptr;
}

// Nulls the caller's own pointer after the free, so a later release does not see the old block.
template <typename Block>
void FreeBlock(ShrPool* pool, Block*& block) {
  ShrHeapFree(pool, block);
  block = nullptr;
}

}  // namespace

extern "C" void PL_DlgSetUpDrawing(OpenObjectDialogContext* dialog, HWND list) {
  if (!dialog) return;
  ObjectDialogDrawing& drawing = dialog->drawing;
  ShrPool* pool = dialog->record.heap;
  HINSTANCE instance = qxlib::ModuleInstance();
  drawing.windowBrush = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
  drawing.selectionBrush = CreateSolidBrush(GetSysColor(COLOR_HIGHLIGHT));
  drawing.selectedBitmap = LoadBitmapW(instance, MAKEINTRESOURCEW(kSelectedLibraryBitmap));
  drawing.otherBitmap = LoadBitmapW(instance, MAKEINTRESOURCEW(kOtherLibraryBitmap));
  drawing.libraryBitmap = LoadBitmapW(instance, MAKEINTRESOURCEW(kLibraryBitmap));
  drawing.borderWidth = GetSystemMetrics(SM_CXBORDER);
  drawing.borderHeight = GetSystemMetrics(SM_CYBORDER);

  // With a null list this is the screen's device context, and the measures come from its current
  // font.
  HDC dc = GetDC(list);
  HGDIOBJ font = list ? reinterpret_cast<HGDIOBJ>(SendMessageW(list, WM_GETFONT, 0, 0)) : nullptr;
  HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  // The list's font must be out of the device context before the context is released.
  if (oldFont) SelectObject(dc, oldFont);
  ReleaseDC(list, dc);
  drawing.textHeight = metrics.tmHeight;
  drawing.averageCharWidth = metrics.tmAveCharWidth;

  BITMAP bitmap{};
  // The row buffer and the bitmap measures follow the selected-library bitmap alone; if it did not
  // load, they keep their earlier values.
  if (drawing.selectedBitmap && GetObjectW(drawing.selectedBitmap, sizeof bitmap, &bitmap)) {
    drawing.bitmapWidth = bitmap.bmWidth;
    drawing.bitmapHeight = bitmap.bmHeight;
  }
  FreeBlock(pool, drawing.rowBuffer);
  FreeBlock(pool, drawing.scratch);
  // At least one row height is counted, so the size is never zero: a height of 16 gives 512 bytes,
  // a missing bitmap 32.
  SIZE_T rowBytes = static_cast<SIZE_T>(kRowBufferRows) * static_cast<SIZE_T>(std::max(drawing.bitmapHeight, 1));
  drawing.rowBuffer = static_cast<BYTE*>(ShrHeapAlloc(pool, rowBytes, 0));
  drawing.scratch = static_cast<BYTE*>(ShrHeapAlloc(pool, kScratchBytes, 0));
  // The size stays 0 when the allocation failed, so size and pointer agree.
  drawing.scratchSize = drawing.scratch ? kScratchBytes : 0;
}

// The counterpart of the set-up, run when the dialog closes. It needs the record's heap and
// context still in place, because the blocks go back through them.
extern "C" void PL_DlgFreeDrawing(OpenObjectDialogContext* dialog) {
  if (!dialog) return;
  ObjectDialogDrawing& drawing = dialog->drawing;
  EntryDialogRecord& record = dialog->record;
  HGDIOBJ objects[] = {drawing.windowBrush, drawing.selectionBrush, drawing.selectedBitmap, drawing.otherBitmap,
                       drawing.libraryBitmap};
  // The loop nulls only the copies in this array; the assignment that clears the whole drawing
  // part removes the handles from the context itself.
  for (HGDIOBJ& object : objects) DeleteHandle(object);
  FreeBlock(record.heap, drawing.rowBuffer);
  FreeBlock(record.heap, drawing.scratch);
  drawing = {};
  // This block belongs to the VM's allocator, not to the pool, and must go back the same way.
  if (record.libraryList) VmFree(record.context ? record.context->vm : nullptr, record.libraryList);
  record.libraryList = nullptr;
  record.libraryCount = 0;
  FreeBlock(record.heap, dialog->poolBlock);
  FreeBlock(record.heap, dialog->otherLibrary);
  if (ImportListHolder* extra = dialog->extra) {
    // The import list goes first, because its pointer is read from the holder, which is then
    // returned to the pool it names.
    PL_UtilDeleteImpList(record.context, extra->list);
    ShrHeapFree(extra->pool, extra);
    dialog->extra = nullptr;
  }
}

// Collects the selected libraries and, when there are several, opens them one by one until the
// entry is found. The caller frees the returned copy with the dialog's heap.
extern "C" LPWSTR PL_DlgGetChosenLibrary(OpenObjectDialogContext* dialog, HWND window) {
  if (!dialog) return nullptr;
  IdeContext* context = dialog->record.context;
  ShrPool* pool = dialog->record.heap;
  HWND list = GetDlgItem(window, kLibraryList);
  std::vector<std::u16string> selected = SelectedLibraries(list);
  if (selected.empty()) return nullptr;
  // A single selected library is taken without opening it, so a result here does not prove that
  // the object exists.
  if (selected.size() == 1) return ShrHeapStrDup(pool, selected.front().c_str(), 0);

  std::u16string entry = ChosenEntryName(window, context, text::View(dialog->record.listSuffix));
  // In the report-tool modes the list's own order decides; otherwise the target's order does.
  std::vector<std::u16string> order = IsReportTool(context) ? selected : TargetLibraries(context);
  for (const auto& library : order) {
    bool isSelected = false;
    for (const auto& chosen : selected) isSelected = isSelected || text::EqualNoCase(chosen, library);
    // Only selected libraries are opened. With B and A selected and a target order of A, B, C,
    // library A is tried first and C is passed over.
    if (isSelected && LibraryHoldsEntry(pool, library, entry)) return ShrHeapStrDup(pool, library.c_str(), 0);
  }
  return nullptr;
}

extern "C" LONG PL_GetProfileFlag(IdeContext* context, UINT id) {
  std::u16string key = qxlib::LoadModuleText(id, kProfileTextChars);
  UINT sectionId = id == 10127 || id == 10128 ? kQxSectionId : kLibrarySectionId;
  std::u16string section = qxlib::LoadModuleText(sectionId, kProfileTextChars);
  // A missing string resource has the same effect as a missing setting: the flag counts as on.
  if (key.empty() || section.empty()) return 1;
  return SysReadProfileInt(context, section.c_str(), key.c_str(), 1);
}

namespace qxlib {

std::u16string ListBoxText(HWND list, LRESULT index) {
  LRESULT length = SendMessageW(list, LB_GETTEXTLEN, index, 0);
  if (length == LB_ERR) return {};
  std::u16string text(static_cast<size_t>(length) + 1, u'\0');
  SendMessageW(list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(text.data()));
  text.resize(text::Length(text.c_str()));
  return text;
}

LibEntryRecord* FirstListedLibrary(PainterRecord* painter) {
  ShrList* list = painter ? painter->entryList : nullptr;
  if (!list) return nullptr;
  // Rewinds the shared list's own cursor, so any walk in progress on that list loses its place;
  // the loop itself uses a separate node pointer.
  list->cursor = nullptr;
  list->previous = nullptr;
  for (ShrListNode* node = list->first; node; node = node->next) {
    auto* record = static_cast<LibEntryRecord*>(node->data);
    if (record && record->siblingFlag == 0) return record;
  }
  return nullptr;
}

int MarkerLineEndLength(std::u16string_view fromMarker) {
  constexpr std::u16string_view kMarker = SHR_BINARY_MARKER;
  // Index of the second character after the marker. "\r\n" has LF there and gives 2; "\nA" has a
  // letter there and gives 1. Text that stops before this index gives 1.
  size_t second = kMarker.size() + 1;
  if (fromMarker.size() <= second) return 1;
  char16_t c = fromMarker[second];
  return c == u'\n' || c == u'\r' ? 2 : 1;
}

}  // namespace qxlib
