// painter_record.cpp - the record the IDE keeps for the painter window: display and include settings from
// the profile, images, brushes, the painter font, buffers and the start directory, and their release.
#include <qxcmp190.h>
#include <qxdev190.h>
#include <qxshr190.h>
#include <qxsys190.h>

#include <cstring>

#include "entrydialogs/objectdialogs/object_dialogs.h"
#include "entrydialogs/search/library_search.h"
#include "framework/module_instance.h"
#include "framework/utilities/source_control_client.h"
#include "framework/utilities/service_query.h"
#include "framework/utilities/path_policy.h"
#include "librarypainter/painter.h"
#include "librarypainter/painter_texts.h"
#include "librarypainter/view_support.h"

namespace {

// Builds a painter record in one pass and empties it in another. The pool comes from the context
// and is stored early, because every text and buffer of the record is allocated from it and later
// goes back to it. Bitmaps must be loaded before they are measured, and the row buffer takes its
// size from that measurement. The release first detaches the record from the source-control
// provider, then deletes the drawing objects, menus and heap blocks and clears their pointers. The
// memory of the record itself belongs to the caller.
constexpr LONG kWorkBufferBytes = 1068;
// Counted in characters: the 128 bytes that FormatText allocates hold exactly 64 two-byte
// characters, so the two numbers must change together.
constexpr int kFormatChars = 64;
// Matches the 32 characters of LOGFONTW's lfFaceName, terminator included, which lets
// ReadPainterFont copy the whole array at once.
constexpr int kFontNameChars = 32;

// Bitmaps of the record, in its order; 0 marks the two that depend on the edition.
constexpr UINT kImages[] = {8017, 0,    8033, 8034, 8030, 8031, 8029, 8165, 8012, 8013, 8022, 8035,
                            8027, 8036, 8020, 8014, 8025, 8028, 8032, 8026, 8024, 8021, 0};
// Copied index for index into moreImages, so a new bitmap goes at the end; inserting one would
// shift the slots behind it.
constexpr UINT kMoreImages[] = {8038, 8023, 8173, 8174, 8175, 8176, 8177, 8183,
                                8182, 8184, 8187, 8188, 8189, 8190, 8191, 8192};

HBITMAP LoadImageOf(UINT id) { return LoadBitmapW(qxlib::ModuleInstance(), MAKEINTRESOURCEW(id)); }

// A null bitmap gives 0 by 0, because the structure starts zeroed and is only filled for a real
// handle.
SIZE SizeOf(HBITMAP bitmap) {
  BITMAP info = {};
  if (bitmap) GetObjectW(bitmap, sizeof(info), &info);
  return {info.bmWidth, info.bmHeight};
}

// The copy belongs to whoever holds the pointer and must go back to the same pool. A view carries
// no terminator, so one is added: "*" takes (1 + 1) * 2 = 4 bytes. Null means that the allocation
// failed.
LPWSTR HeapText(ShrPool* pool, std::u16string_view text) {
  auto* copy = static_cast<LPWSTR>(ShrHeapAlloc(pool, (text.size() + 1) * sizeof(WCHAR), 0));
  if (!copy) return nullptr;
  std::memcpy(copy, text.data(), text.size() * sizeof(WCHAR));
  copy[text.size()] = 0;
  return copy;
}

// The buffer starts as an empty string, so it is readable even if the formatter writes nothing.
// Null is returned only when the pool gives no memory.
LPWSTR FormatText(ShrPool* pool, LPCWSTR pattern) {
  auto* buffer = static_cast<LPWSTR>(ShrHeapAlloc(pool, 128, 0));
  if (!buffer) return nullptr;
  buffer[0] = 0;
  ShrFormatDateTime(pattern, buffer, kFormatChars);
  return buffer;
}

// Turns one kind of compiler message on or off by the setting.
void ApplyMessageBit(IdeContext* context, LONG flag, DWORD bit) {
  auto* compiler = context ? static_cast<CmpCompiler*>(context->compiler) : nullptr;
  if (!compiler) return;
  // The compiler bits suppress messages, so the sense is reversed: a setting that is on clears the
  // bit and one that is off sets it.
  if (flag)
    compiler->options &= ~bit;
  else
    compiler->options |= bit;
}

// The folder of the current application's library, when that library opens; else empty.
std::u16string LibraryFolder(IdeContext* context, IQX_ServiceContainer* services) {
  WCHAR path[DEV_PATH_CHARS] = {};
  InterfacePtr<IQX_Workspace> workspace = qxlib::WorkspaceOf(services);
  // An open workspace decides alone: if its current target yields no context, the path stays empty
  // and the context's own application is not tried.
  if (workspace) {
    InterfacePtr<IQX_Target> target;
    if (SUCCEEDED(workspace->GetCurrentTargetToo(target.Out())) && target && context && context->application)
      if (IdeContext* targetContext = qxlib::ContextOfTarget(target.Get())) DevGetObjectLibrary(targetContext, path);
  } else if (context && context->application) {
    DevGetObjectLibrary(context, path);
  }
  if (!path[0] || !context) return {};
  // Opened only to prove that the library can be opened, and closed at once; a stale path thus
  // leads to the current directory instead.
  HLIBRARY library = ShrLibraryOpen(context->pool, path, 1, 0);
  if (!library) return {};
  ShrLibraryClose(library);
  std::u16string folder(path);
  size_t slash = folder.rfind(u'\\');
  // Cuts the last backslash and what follows: "C:\work\app.lib" becomes "C:\work".
  return slash == std::u16string::npos ? folder : folder.substr(0, slash);
}

}  // namespace

// Pass a fresh or already released record: the old contents are zeroed without being freed, so
// handles still in it would leak. The window is only stored, at the very end.
void CPL_LibraryPainter::InitPainterRecord(IdeContext* context, PainterRecord* record, HWND window) {
  if (!record) return;
  HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  std::memset(record, 0, sizeof(PainterRecord));
  record->context = context;
  record->pool = context ? context->pool : nullptr;
  DWORD flags = context ? context->ContextFlags : 0;

  auto flag = [context](UINT id) { return PL_GetProfileFlag(context, id); };
  record->confirmOnDelete = flag(10104);
  record->displayCompilationDate = flag(10091);
  record->displayModificationDate = flag(10143);
  record->displaySizes = flag(10092);
  // Off until the user asks: the layout of a fresh profile has no Version column.
  record->displayVersion = SysReadProfileInt(context, u"Library", u"DisplayVersion", 0);
  record->saveOptimizedBackups = flag(10084);
  // The include flags in the kind order a, d, f, m, p, j, q, s, u, w, x.
  record->includeFlags[0] = flag(10064);
  record->includeFlags[1] = flag(10065);
  record->includeFlags[2] = flag(10068);
  record->includeFlags[3] = flag(10066);
  record->includeFlags[5] = flag(10032);
  // A gridlet project forces this kind off, whatever the profile says.
  record->includeFlags[4] = (flags & kContextGridletProject) ? 0 : flag(10031);
  record->includeFlags[10] = flag(10033);
  record->includeFlags[6] = flag(10028);
  record->includeFlags[7] = flag(10024);
  record->includeFlags[8] = flag(10025);
  record->includeFlags[9] = flag(10067);
  // The position in this list is the includeItems index that BuildBrowseCategories reads. The
  // numbers are not in sequence: 10173 fills slot 3 and 10172 slot 4.
  static constexpr UINT kItems[] = {10169, 10170, 10171, 10173, 10172, 10193, 10194, 10195, 10196};
  for (size_t i = 0; i < std::size(kItems); ++i) record->includeItems[i] = flag(kItems[i]);
  record->displayComments = flag(10105);
  record->informationMessages = flag(10127);
  ApplyMessageBit(context, record->informationMessages, CMP_OPTION_NO_INFORMATION);
  record->obsoleteMessages = flag(10128);
  ApplyMessageBit(context, record->obsoleteMessages, CMP_OPTION_NO_OBSOLETE);
  record->batchCompileMessages = SysReadProfileInt(context, u"Library", u"BatchCompileMessages", 1);
  // A separate copy from allEntriesPattern although both start as "*", because each is freed on
  // its own. The browse categories use this one as their name pattern.
  record->nameFilter = HeapText(record->pool, u"*");

  record->highlightBrush = CreateSolidBrush(GetSysColor(COLOR_HIGHLIGHT));
  record->windowBrush = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
  record->textPen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWTEXT));
  for (size_t i = 0; i < std::size(kImages); ++i) {
    UINT id = kImages[i];
    // The two edition slots test different flags: a gridlet project without any kContextFullMask
    // bit gets 8018 here but 8107 in the last slot.
    if (i == 1) id = (flags & (kContextFullMask | kContextGridletProject)) ? 8018 : 4568;
    if (i == std::size(kImages) - 1) id = (flags & kContextFullMask) ? 8019 : 8107;
    record->images[i] = LoadImageOf(id);
  }
  for (size_t i = 0; i < std::size(kMoreImages); ++i) record->moreImages[i] = LoadImageOf(kMoreImages[i]);
  record->borderSize = {GetSystemMetrics(SM_CXBORDER), GetSystemMetrics(SM_CYBORDER)};
  record->font = ReadPainterFont(context);
  // Slot 8 holds bitmap 8012 and slot 13 holds 8036, so reordering kImages would change which
  // pictures set these sizes.
  record->itemImageSize = SizeOf(record->images[8]);
  record->rowImageSize = SizeOf(record->images[13]);

  // 32 bytes for each pixel of row height plus one: a height of 16 gives 513 bytes, and a missing
  // bitmap still gives 1.
  record->rowBuffer = static_cast<BYTE*>(ShrHeapAlloc(record->pool, static_cast<SIZE_T>(record->rowImageSize.cy) * 32 + 1, 0));
  record->allEntriesPattern = HeapText(record->pool, u"*");
  record->dateFormat = FormatText(record->pool, u"[GENERAL]");
  // The loaded text is a temporary that lives until the end of this statement, long enough for the
  // formatter to read it.
  record->timeFormat = FormatText(record->pool, qxlib::LoadModuleText(qxlib::kPainterTextTimeFormat, 121).c_str());
  record->workBuffer = static_cast<BYTE*>(ShrHeapAlloc(record->pool, kWorkBufferBytes, 0));
  record->workBufferSize = kWorkBufferBytes;

  std::u16string start = LibraryFolder(context, context ? context->serviceProvider : nullptr);
  // Remembers where the directory came from: 1 for the application library's folder, 0 for the
  // current directory used as the fallback.
  record->startDirectoryFromLibrary = start.empty() ? 0 : 1;
  if (start.empty()) {
    start = qxlib::CurrentDirectoryPath();
  }
  record->startDirectory = HeapText(record->pool, start);
  // Three separate allocations of the same text, since the release frees each pointer by itself;
  // sharing one block would free it three times.
  record->startDirectoryCopies[0] = HeapText(record->pool, start);
  record->startDirectoryCopies[1] = HeapText(record->pool, start);
  record->painterWindow = window;
  SetCursor(previous);
}

// Creates the font from the profile, with the size of the stock variable font as the default. The
// caller owns the result; for a painter record, ReleasePainterRecord deletes it. A null frame
// window makes GetDC return the screen's device context.
HFONT CPL_LibraryPainter::ReadPainterFont(IdeContext* context) {
  HWND frame = context ? context->frameWindow : nullptr;
  HDC dc = GetDC(frame);
  HGDIOBJ old = SelectObject(dc, GetStockObject(ANSI_VAR_FONT));
  TEXTMETRICW metrics = {};
  GetTextMetricsW(dc, &metrics);
  int pixels = GetDeviceCaps(dc, LOGPIXELSY);
  // Internal leading is left out, so this is the character height in points: a height of 16 with
  // leading 4 at 96 pixels per inch gives 12 * 72 / 96 = 9.
  int defaultPoints = MulDiv(metrics.tmHeight - metrics.tmInternalLeading, 72, pixels);
  int points = SysReadProfileInt(context, u"qx", u"FontHeight", defaultPoints);
  if (points < 6) points = 6;
  // Sizes over the limit fall back to 16 instead of being cut to 72: 72 stays, 73 becomes 16.
  if (points > 72) points = 16;
  LOGFONTW font = {};
  WCHAR face[kFontNameChars] = {};
  SysReadProfileString(context, u"qx", u"FontName", u"Tahoma", face, kFontNameChars);
  // An empty face name in the profile also ends as Tahoma. At most 31 characters are copied into a
  // zeroed array, so the terminator remains.
  if (!face[0]) std::u16string_view(u"Tahoma").copy(face, kFontNameChars - 1);
  std::memcpy(font.lfFaceName, face, sizeof(face));
  if (SysReadProfileInt(context, u"qx", u"FontBold", 0)) font.lfWeight = FW_BOLD;
  if (SysReadProfileInt(context, u"qx", u"FontFixed", 0)) font.lfPitchAndFamily = FIXED_PITCH;
  font.lfItalic = SysReadProfileInt(context, u"qx", u"FontItalic", 0) ? 1 : 0;
  font.lfStrikeOut = SysReadProfileInt(context, u"qx", u"FontStrikeOut", 0) ? 1 : 0;
  font.lfUnderline = SysReadProfileInt(context, u"qx", u"FontUnderline", 0) ? 1 : 0;
  font.lfCharSet = ANSI_CHARSET;
  // A negative height asks for character height without internal leading, the same measure as the
  // default above: 9 points at 96 pixels per inch give -12.
  font.lfHeight = -MulDiv(points, pixels, 72);
  HFONT made = ShrCreateFont(&font);
  // The old font must be back in the device context before it is released.
  SelectObject(dc, old);
  ReleaseDC(frame, dc);
  return made;
}

void CPL_LibraryPainter::ReleasePainterRecord(PainterRecord* record, IQX_ServiceContainer* services) {
  if (!record) return;
  // Done before anything is deleted, so the provider does not keep pointing at an emptied record.
  if (InterfacePtr<IQX_Workspace> workspace = qxlib::WorkspaceOf(services)) {
    InterfacePtr<IUnknown> host;
    if (SUCCEEDED(workspace->GetHostObject(host.Out())) && host) PL_EntrySccSetMode(host.Get(), record);
  }
  record->busy = 0;
  if (record->textPen) DeleteObject(record->textPen);
  if (record->font) DeleteObject(record->font);
  if (record->highlightBrush) DeleteObject(record->highlightBrush);
  if (record->windowBrush) DeleteObject(record->windowBrush);
  // Each slot is cleared as its bitmap is deleted, so a second release finds nothing left to
  // delete.
  for (HBITMAP& image : record->images)
    if (image) DeleteObject(std::exchange(image, nullptr));
  for (HBITMAP& image : record->moreImages)
    if (image) DeleteObject(std::exchange(image, nullptr));
  // InitPainterRecord leaves these null; menus put here later become the record's to destroy.
  for (HMENU& menu : record->menus)
    if (menu) ShrMenuDestroy(std::exchange(menu, nullptr));
  ShrPool* pool = record->pool;
  // Null blocks are skipped, which covers failed allocations and an extraBlock that was never set.
  for (void* block : {static_cast<void*>(record->rowBuffer), static_cast<void*>(record->allEntriesPattern),
                      static_cast<void*>(record->dateFormat), static_cast<void*>(record->timeFormat),
                      record->extraBlock, static_cast<void*>(record->workBuffer),
                      static_cast<void*>(record->startDirectory), static_cast<void*>(record->startDirectoryCopies[0]),
                      static_cast<void*>(record->startDirectoryCopies[1]), static_cast<void*>(record->nameFilter)})
    if (block) ShrHeapFree(pool, block);
  // Clearing the pointers lets the record be released again without freeing a block twice.
  record->rowBuffer = record->workBuffer = nullptr;
  record->allEntriesPattern = record->dateFormat = record->timeFormat = record->nameFilter = nullptr;
  record->startDirectory = record->startDirectoryCopies[0] = record->startDirectoryCopies[1] = nullptr;
  record->extraBlock = nullptr;
  record->textPen = nullptr;
  record->font = nullptr;
  record->highlightBrush = record->windowBrush = nullptr;
}

// Takes back the painter record the title gave the workspace's SCC provider, when it is this one.
extern "C" __attribute__((visibility("default"))) void PL_EntrySccSetMode(IUnknown* host, PainterRecord* record) {
  if (!host || !record || !QX_GetSourceControl) return;
  IQX_SourceControl* client = nullptr;
  if (FAILED(QX_GetSourceControl(host, &client)) || !client) return;
  QX_SccConnection* connection = nullptr;
  if (SUCCEEDED(client->GetConnection(&connection)) && connection && connection->provider) {
    auto* provider = static_cast<QX_SccProviderRecord*>(connection->provider);
    // The comparison keeps another painter's record in place when the provider has since been
    // given that one.
    if (provider->painterRecord == record) provider->painterRecord = nullptr;
  }
  client->Release();
}
