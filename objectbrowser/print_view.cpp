// print_view.cpp - the Browser's "Document..." view: the panes as a rich-text document in the IDE's rich-text
// control, copied to the clipboard as rich text, exported to a file or printed.
#include <qxrtc190.h>
#include <qxshr190.h>
#include <qxsys190.h>
#include <qxvm190.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/utilities/replace_file.h"
#include "objectbrowser/browser_dialog.h"
#include "objectbrowser/browser_rtf.h"

namespace qxlib::browser {
namespace {

constexpr int kViewCopyRtf = 10048, kViewExportRtf = 10045, kViewPrint = 10046, kViewClose = 10047, kViewHelp = 10116;
constexpr size_t kViewSettingsBytes = 796;

// The view's own record; the Browser's dialog record stays the Browser's.
struct PrintViewRecord {
  BrowserDialogRecord* browser;
  HWND rich;
  HMODULE module;
  BrowserDocument* document;  // null without a Browser
  RtfDocumentSource source;   // the document as the control asks for it
  LONG unused[2];
  LONG minWidth, minHeight;
  ShrPool* pool;
};

HWND g_sizeGrip = nullptr;
// Unloaded only after the control's window went with the dialog's children.
HMODULE g_richTextModule = nullptr;

// The last view's hold on the control's module, for the next view of the same pool: loading the module costs
// more than the rest of the view. Its pool's end lets it go.
struct SpareModule {
  ShrPool* pool = nullptr;
  HMODULE module = nullptr;
};
SpareModule g_spareModule;

void ReleaseSpareModule() {
  SpareModule spare = std::exchange(g_spareModule, SpareModule{});
  if (spare.module) FreeLibrary(spare.module);
}

void ForgetSpareModule(void*) { ReleaseSpareModule(); }

// The spare's hold on the control's module, or a new one.
HMODULE TakeRichTextModule() {
  if (HMODULE module = std::exchange(g_spareModule.module, nullptr)) return module;
  return LoadLibraryW(u"qxrtc190.dll");
}

// Keeps the view's hold on the module for the next view; false when it cannot, and it stays the caller's.
bool KeepSpareModule(ShrPool* pool, HMODULE module) {
  if (g_spareModule.pool) ShrHeapCancelAtDestroy(g_spareModule.pool, ForgetSpareModule, nullptr);
  ReleaseSpareModule();
  if (pool && !ShrHeapAtDestroy(pool, ForgetSpareModule, nullptr)) return false;
  g_spareModule = SpareModule{pool, module};
  return true;
}

void WriteDocument(void* context, char* out) { static_cast<const BrowserDocument*>(context)->WriteTo(out); }

PrintViewRecord* ViewRecordOf(HWND dialog) { return static_cast<PrintViewRecord*>(ShrDialogGetContext(dialog)); }

SIZE ButtonSize(HWND dialog) {
  RECT button{};
  GetWindowRect(GetDlgItem(dialog, kViewPrint), &button);
  return {button.right - button.left, button.bottom - button.top};
}

void ViewMessage(HWND owner, UINT textId, UINT captionId) {
  MessageBoxW(owner, LoadText(textId).c_str(), LoadText(captionId).c_str(), 0);
}

bool InitView(HWND dialog, BrowserDialogRecord* browser) {
  ShowWindow(dialog, SW_HIDE);
  BrowserState* state = browser ? browser->state : nullptr;
  ShrPool* pool = browser ? browser->pool : nullptr;
  auto* record = static_cast<PrintViewRecord*>(ShrHeapAlloc(pool, sizeof(PrintViewRecord), 0));
  if (!record) return false;
  *record = PrintViewRecord{};
  record->browser = browser;
  record->pool = pool;
  ShrDialogAttach(dialog, record);
  if (browser) {
    record->document = new BrowserDocument(browser->tabs, browser->panes);
    record->source = RtfDocumentSource{record->document, WriteDocument};
  }
  record->module = TakeRichTextModule();
  if (!record->module) {
    MessageBoxW(dialog, u"The RTC DLL could not be loaded.  Document is unavailable.", u"BUILD DEBUG ERROR", 0);
    delete std::exchange(record->document, nullptr);
    return false;
  }
  std::vector<BYTE> settings(kViewSettingsBytes, 0);
  void* vm = state && state->context ? state->context->vm : nullptr;
  VmGetRichTextSettings(vm, settings.data());
  RtfCreateParams params{};
  params.frameColor = 0x00C0C0C0;
  params.readOnly = params.wordWrap = params.keepSelection = 1;
  params.text = nullptr;  // given below, without a copy
  params.backColor = 0x00FFFFFF;
  params.zoom = 1000;
  params.marginLeft = 1250;
  params.marginTop = params.marginBottom = 750;
  params.marginRight = 1500;
  params.settings = settings.data();
  record->rich = CreateWindowExW(0, RTC_CONTROL_CLASS, u"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_BORDER, 0, 0,
                                 0, 0, dialog, nullptr, Instance(), &params);
  // The control shows the view's own document, which outlives it (see WM_DESTROY), as the bytes the export
  // writes; it puts them together only if it is asked for them.
  if (record->rich && record->document && record->document->Size() > 0)
    SendMessageW(record->rich, RTC_SHOWRTFSOURCE, static_cast<WPARAM>(record->document->Size()),
                 reinterpret_cast<LPARAM>(&record->source));
  g_sizeGrip = CreateWindowExW(0, u"SCROLLBAR", u"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | 0x14, 0, 0, 16, 16,
                               dialog, nullptr, Instance(), nullptr);
  // The document stays with the view: the control shows it read-only, and the export and the copy write it
  // from here instead of asking the control for another copy.
  SIZE button = ButtonSize(dialog);
  record->minWidth = 5 * button.cx + 66;
  record->minHeight = 6 * button.cy + 18;
  RECT desktop{};
  GetWindowRect(GetDesktopWindow(), &desktop);
  int height = desktop.bottom / 2;
  int width = std::max<int>(desktop.right / 2, record->minWidth);
  SetWindowPos(dialog, nullptr, (desktop.right - width) / 2, (desktop.bottom - height) / 4, width, height,
               SWP_NOZORDER | SWP_SHOWWINDOW);
  SendMessageW(dialog, WM_SIZE, 0, 0);
  return true;
}

void LayoutView(HWND dialog, PrintViewRecord* record) {
  RECT client{};
  GetClientRect(dialog, &client);
  int width = client.right, height = client.bottom;
  SIZE button = ButtonSize(dialog);
  if (g_sizeGrip) {
    SetWindowPos(g_sizeGrip, nullptr, width - 16, height - 16, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ShowWindow(g_sizeGrip, SW_SHOW);
  }
  int y = height - button.cy - 6;
  int help = width - button.cx - 18;
  struct Place {
    int id, x;
  };
  const Place places[] = {{kViewHelp, help},
                          {kViewClose, help - button.cx - 6},
                          {kViewPrint, help - 2 * (button.cx + 6)},
                          {kViewExportRtf, 12},
                          {kViewCopyRtf, 12 + button.cx + 6}};
  for (const Place& place : places) {
    HWND control = GetDlgItem(dialog, place.id);
    SetWindowPos(control, nullptr, place.x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    InvalidateRect(control, nullptr, TRUE);
  }
  if (record && record->rich) MoveWindow(record->rich, 6, 6, width - 12, height - button.cy - 18, TRUE);
}

// Text taken at its size and written over once, without clearing it first: a document may be megabytes.
template <typename Char>
struct Buffer {
  std::unique_ptr<Char[]> data;
  size_t size = 0;
  size_t capacity = 0;

  explicit Buffer(size_t room = 0)
      : data(room ? std::make_unique_for_overwrite<Char[]>(room) : nullptr), capacity(room) {}
  std::basic_string_view<Char> View() const { return {data.get(), size}; }
};

// Bytes of the whole document in the current code page, as the control was given it; 0 when there is none.
size_t DocumentSize(const PrintViewRecord* record) { return record->document ? record->document->Size() : 0; }

// The text in the current code page, in out's room when it is large enough; false when a character does not
// convert. The code page takes one byte a character, so the conversion goes straight into a buffer of that
// size; a wider one is sized first.
bool ToMultibyte(std::u16string_view text, Buffer<char>* out) {
  out->size = 0;
  if (text.empty()) return true;
  const int length = static_cast<int>(text.size());
  if (out->capacity < text.size()) *out = Buffer<char>(text.size());
  int converted = WideCharToMultiByte(CP_ACP, 0, text.data(), length, out->data.get(),
                                      static_cast<int>(std::min<size_t>(out->capacity, INT_MAX)), nullptr, nullptr);
  if (converted <= 0) {
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return false;
    converted = WideCharToMultiByte(CP_ACP, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (converted <= 0) return false;
    *out = Buffer<char>(static_cast<size_t>(converted));
    if (WideCharToMultiByte(CP_ACP, 0, text.data(), length, out->data.get(), converted, nullptr, nullptr) !=
        converted)
      return false;
  }
  out->size = static_cast<size_t>(converted);
  return true;
}

// The document is already the code page's bytes: it is written as it stands.
bool WriteBytes(HANDLE file, std::string_view bytes) {
  DWORD written = 0;
  return WriteFile(file, bytes.empty() ? "" : bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
         written == bytes.size();
}

// The document gathered into blocks of a fixed size, each written when full: the file gets the whole document
// without a copy of it in memory.
bool WriteDocumentTo(HANDLE file, const BrowserDocument* document) {
  if (!document || document->Size() == 0) return WriteBytes(file, {});
  // Large enough that a document of a few hundred kilobytes goes in a write or two: each write costs a call.
  constexpr size_t kBlock = 256 * 1024;
  Buffer<char> block(std::min(kBlock, document->Size()));
  return document->WriteInBlocks(block.data.get(), block.capacity,
                                 [file](std::string_view bytes) { return WriteBytes(file, bytes); });
}

void ExportRtf(HWND dialog, PrintViewRecord* record) {
  WCHAR file[151] = {};
  lstrcpynW(file, LoadText(30383).c_str(), 151);
  std::u16string title = LoadText(30384), extension = LoadText(30386);
  std::u16string filter = LoadText(30385);
  for (char16_t& c : filter)
    if (c == u',') c = 0;
  filter.push_back(0);
  OPENFILENAMEW choice{};
  choice.lStructSize = sizeof(choice);
  choice.hwndOwner = dialog;
  choice.hInstance = Instance();
  choice.lpstrFilter = filter.c_str();
  choice.nFilterIndex = 1;
  choice.lpstrFile = file;
  choice.nMaxFile = 151;
  choice.lpstrTitle = title.c_str();
  choice.lpstrDefExt = extension.c_str();
  choice.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;
  if (!ShrSaveFileDialog(&choice)) return;
  HCURSOR cursor = SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(32514)));
  const BrowserDocument* document = record->document;
  // Written beside the chosen file and renamed over it: a write that stops half way leaves the old file whole.
  qxlib::ReplaceResult result =
      qxlib::WriteFileReplacing(file, [document](HANDLE written) { return WriteDocumentTo(written, document); });
  SetCursor(cursor);
  if (result == qxlib::ReplaceResult::kNotWritten) ViewMessage(dialog, 30388, 30384);
  else if (result != qxlib::ReplaceResult::kReplaced) ViewMessage(dialog, 30387, 30384);
}

void CopyRtf(HWND dialog, PrintViewRecord* record) {
  HWND rich = record->rich;
  Buffer<char> selection;
  std::string_view bytes;
  size_t whole = 0;  // the whole document, written straight into the clipboard's block
  LRESULT length = SendMessageW(rich, RTC_GETSELRTFLENGTH, 0, 0);
  if (length > 0) {
    Buffer<char16_t> text(static_cast<size_t>(length) + 1);
    LPWSTR at = text.data.get();
    LRESULT copied = SendMessageW(rich, RTC_GETSELRTF, static_cast<WPARAM>(length) + 1, reinterpret_cast<LPARAM>(&at));
    text.size = copied > 0 ? std::min(static_cast<size_t>(copied), static_cast<size_t>(length)) : 0;
    if (text.size == 0) {
      ViewMessage(dialog, 30389, 30380);
      return;
    }
    if (!ToMultibyte(text.View(), &selection)) return;
    bytes = selection.View();
  } else {
    whole = DocumentSize(record);
    if (whole == 0) {
      ViewMessage(dialog, 30389, 30380);
      return;
    }
  }
  const size_t size = whole ? whole : bytes.size();
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, size + 1);
  auto* data = block ? static_cast<char*>(GlobalLock(block)) : nullptr;
  if (!data) {
    if (block) GlobalFree(block);
    return;
  }
  if (whole)
    record->document->WriteTo(data);
  else if (!bytes.empty())
    std::memcpy(data, bytes.data(), bytes.size());
  data[size] = 0;
  GlobalUnlock(block);
  UINT format = RegisterClipboardFormatW(LoadText(30380).c_str());
  if (!OpenClipboard(dialog)) {
    GlobalFree(block);
    return;
  }
  EmptyClipboard();
  SetClipboardData(format, block);
  CloseClipboard();
}

}  // namespace
}  // namespace qxlib::browser

using namespace qxlib::browser;

INT_PTR PL_BrowsePrintProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  PrintViewRecord* record = ViewRecordOf(dialog);
  if (message == WM_GETMINMAXINFO && !record) return 0;
  INT_PTR result = 0;
  switch (message) {
    case WM_INITDIALOG:
      if (!InitView(dialog, reinterpret_cast<BrowserDialogRecord*>(lParam))) EndDialog(dialog, 0);
      break;
    case WM_SIZE:
      LayoutView(dialog, record);
      break;
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      info->ptMinTrackSize = {record->minWidth, record->minHeight};
      break;
    }
    case WM_DRAWITEM: {
      auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      HBITMAP grip = LoadBitmapW(nullptr, MAKEINTRESOURCEW(32761));
      BITMAP size{};
      GetObjectW(grip, sizeof(size), &size);
      HDC memory = CreateCompatibleDC(item->hDC);
      HGDIOBJ previous = SelectObject(memory, grip);
      BitBlt(item->hDC, item->rcItem.left, item->rcItem.top, size.bmWidth, size.bmHeight, memory, 0, 0, SRCCOPY);
      SelectObject(memory, previous);
      DeleteDC(memory);
      DeleteObject(grip);
      result = 1;
      break;
    }
    case WM_CLOSE:
      EndDialog(dialog, 0);
      break;
    case WM_DESTROY:
      if (record) {
        // The control asks the document for its bytes: it goes first.
        if (record->rich) DestroyWindow(record->rich);
        record->rich = nullptr;
        delete std::exchange(record->document, nullptr);
        if (!KeepSpareModule(record->pool, record->module)) g_richTextModule = record->module;
        ShrHeapFree(record->pool, record);
      }
      break;
    case WM_NCDESTROY:
      if (g_richTextModule) FreeLibrary(g_richTextModule);
      g_richTextModule = nullptr;
      g_sizeGrip = nullptr;
      break;
    case WM_COMMAND:
      if (HIWORD(wParam) != 0 || !record) break;
      switch (LOWORD(wParam)) {
        case kViewExportRtf: ExportRtf(dialog, record); break;
        case kViewPrint: SendMessageW(record->rich, RTC_PRINT, 0, 0); break;
        case kViewClose: SendMessageW(dialog, WM_CLOSE, 0, 0); break;
        case kViewCopyRtf: CopyRtf(dialog, record); break;
        case kViewHelp: {
          BrowserState* state = record->browser ? record->browser->state : nullptr;
          SysShowDialogHelp(state ? state->context : nullptr, 273);
          break;
        }
        default: break;
      }
      break;
    default:
      break;
  }
  ShrDialogDefault(dialog, message);
  return result;
}
