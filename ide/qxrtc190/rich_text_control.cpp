// rich_text_control.cpp - the window class "QXRTC190": one RTF document, its plain text and a selection.
#include <qxrtc190.h>
#include <qxshr190.h>
#include <qxvm190.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "rtf_text.h"
#include "win/window_text_later.h"

namespace qxrtc {
namespace {

constexpr LONG kDefaultTabColumns = 8;

struct RichTextState {
  std::u16string ownRtf;
  std::u16string_view rtf;  // ownRtf, or a document its caller keeps
  std::string_view rtfBytes;  // or a document of code-page bytes its caller keeps, in place of rtf
  // Or a document its caller writes when asked, into sourceBytes when first needed, in place of both.
  const RtfDocumentSource* source = nullptr;
  size_t sourceLength = 0;
  mutable std::string sourceBytes;
  mutable bool sourceRead = false;
  // Read out of the document when first asked: a document of megabytes is often shown, exported and closed
  // without anyone reading its text. The runs keep how each part of it is shown, for a copied selection.
  mutable RtfContent content;
  mutable bool plainRead = false;
  size_t selectionFirst = 0;  // in the plain text; first == last: nothing selected
  size_t selectionLast = 0;
  LONG tabColumns = kDefaultTabColumns;
};

RichTextState* StateOf(HWND window) { return reinterpret_cast<RichTextState*>(GetWindowLongPtrW(window, 0)); }

// The document's bytes, kept by the caller or written by its source; empty for a UTF-16 document.
std::string_view Bytes(const RichTextState& state) {
  if (!state.source) return state.rtfBytes;
  if (!state.sourceRead) {
    state.sourceBytes.resize(state.sourceLength);
    if (state.sourceLength && state.source->write) state.source->write(state.source->context, state.sourceBytes.data());
    state.sourceRead = true;
  }
  return state.sourceBytes;
}

const RtfContent& Content(const RichTextState& state) {
  if (!state.plainRead) {
    const std::string_view bytes = Bytes(state);
    state.content = bytes.empty() ? RtfRead(state.rtf) : RtfRead(bytes);
    state.plainRead = true;
  }
  return state.content;
}

const std::u16string& Plain(const RichTextState& state) { return Content(state).plain; }

// The plain text is what the headless display shows of the document: the window's text, made when read.
void ShowPlainText(HWND window, const RichTextState* state) {
  platform::SetWindowTextLater(window, [state] { return Plain(*state); });
}

RichTextState* NewState(const RtfCreateParams* params) {
  auto* state = new RichTextState;
  if (!params) return state;
  if (params->text) state->ownRtf = params->text;
  state->rtf = state->ownRtf;
  auto* settings = static_cast<const VmRichTextSettings*>(params->settings);
  if (settings && settings->size == VM_RICHTEXT_SETTINGS_SIZE && settings->tabColumns > 0)
    state->tabColumns = settings->tabColumns;
  return state;
}

// A length as the messages answer it: with room for the NUL, 0 for no text.
LRESULT LengthWithEnd(std::u16string_view text) { return text.empty() ? 0 : static_cast<LRESULT>(text.size() + 1); }

bool IsSevenBit(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The document as the messages give it: UTF-16, from the bytes where the caller kept bytes.
std::u16string_view Document(const RichTextState& state, std::u16string* converted) {
  const std::string_view bytes = Bytes(state);
  if (bytes.empty()) return state.rtf;
  if (IsSevenBit(bytes)) {
    converted->assign(bytes.begin(), bytes.end());
  } else {
    *converted = text::FromAnsi(bytes);
  }
  return *converted;
}

LRESULT DocumentLength(const RichTextState& state) {
  const std::string_view bytes = Bytes(state);
  if (bytes.empty() || !IsSevenBit(bytes)) {
    std::u16string converted;
    return LengthWithEnd(Document(state, &converted));
  }
  return static_cast<LRESULT>(bytes.size() + 1);  // a 7-bit byte is one character
}

// Shows a document its caller keeps, given as UTF-16, as code-page bytes or as a source of them (the others
// empty).
LRESULT ShowKept(HWND window, RichTextState* state, std::u16string_view rtf, std::string_view bytes,
                 const RtfDocumentSource* source = nullptr, size_t sourceLength = 0) {
  state->rtf = rtf;
  state->rtfBytes = bytes;
  state->source = source;
  state->sourceLength = source ? sourceLength : 0;
  state->sourceBytes = std::string();
  state->sourceRead = false;
  state->ownRtf = std::u16string();
  state->content = RtfContent();
  state->plainRead = false;
  state->selectionFirst = state->selectionLast = 0;
  ShowPlainText(window, state);
  return 1;
}

LRESULT CopyOut(std::u16string_view text, LPWSTR buffer, WPARAM capacity) {
  if (!buffer) return 0;
  size_t room = capacity ? static_cast<size_t>(capacity) : text.size() + 1;
  size_t count = std::min(text.size(), room - 1);
  if (count) std::memcpy(buffer, text.data(), count * sizeof(char16_t));
  buffer[count] = u'\0';
  return static_cast<LRESULT>(count);
}

// The selected characters in the fonts, sizes, styles and colours the document shows them in.
std::u16string SelectionDocument(const RichTextState& state) {
  if (state.selectionFirst == state.selectionLast) return {};
  return RtfDocumentOf(Content(state), state.selectionFirst, state.selectionLast);
}

// As an edit control takes it: last -1 is the end, first -1 clears the selection.
void SetSelection(RichTextState* state, WPARAM first, LPARAM last) {
  auto length = static_cast<LONG_PTR>(Plain(*state).size());
  auto from = static_cast<LONG_PTR>(static_cast<int>(first));
  auto to = static_cast<LONG_PTR>(static_cast<int>(last));
  if (from < 0) {
    state->selectionFirst = state->selectionLast = std::min(state->selectionLast, Plain(*state).size());
    return;
  }
  if (to < 0) to = length;
  from = std::min(from, length);
  to = std::min(to, length);
  if (from > to) std::swap(from, to);
  state->selectionFirst = static_cast<size_t>(from);
  state->selectionLast = static_cast<size_t>(to);
}

LRESULT GetSelection(const RichTextState& state, WPARAM first, LPARAM last) {
  if (first) *reinterpret_cast<DWORD*>(first) = static_cast<DWORD>(state.selectionFirst);
  if (last) *reinterpret_cast<DWORD*>(last) = static_cast<DWORD>(state.selectionLast);
  return MAKELONG(static_cast<WORD>(state.selectionFirst), static_cast<WORD>(state.selectionLast));
}

std::u16string ExpandTabs(std::u16string_view line, LONG tabColumns) {
  std::u16string out;
  for (char16_t c : line) {
    if (c != u'\t') {
      out += c;
      continue;
    }
    do out += u' ';
    while (out.size() % static_cast<size_t>(tabColumns) != 0);
  }
  return out;
}

// The plain text, a line at a time, as a job of the current printer titled by the window the control is in.
LRESULT Print(HWND window, const RichTextState& state) {
  HWND root = GetAncestor(window, GA_ROOT);
  HSHRPRINT job = ShrPrintOpen(root && root != window ? root : nullptr, 0, nullptr);
  if (!job) return 0;
  bool printed = true;
  std::u16string_view rest(Plain(state));
  while (!rest.empty()) {
    size_t end = rest.find_first_of(u"\r\n");
    std::u16string line = ExpandTabs(rest.substr(0, end), state.tabColumns) + u"\r\n";
    printed = ShrPrintLine(job, line.c_str()) && printed;
    if (end == std::u16string_view::npos) break;
    end += rest.compare(end, 2, u"\r\n") == 0 ? 2 : 1;
    rest.remove_prefix(end);
  }
  return ShrPrintClose(job) && printed ? 1 : 0;
}

LRESULT HandleMessage(HWND window, RichTextState* state, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      ShowPlainText(window, state);
      return 0;
    case WM_SETTEXT:
      return FALSE;  // the document is given at creation only
    case RTC_SHOWKEPTRTF:
      return ShowKept(window, state, std::u16string_view(reinterpret_cast<LPCWSTR>(lParam), lParam ? wParam : 0), {});
    case RTC_SHOWKEPTRTFBYTES:
      return ShowKept(window, state, {}, std::string_view(reinterpret_cast<const char*>(lParam), lParam ? wParam : 0));
    case RTC_SHOWRTFSOURCE:
      return ShowKept(window, state, {}, {}, reinterpret_cast<const RtfDocumentSource*>(lParam),
                      static_cast<size_t>(wParam));
    case RTC_PRINT:
      return Print(window, *state);
    case RTC_GETRTF: {
      std::u16string converted;
      return CopyOut(Document(*state, &converted), reinterpret_cast<LPWSTR>(lParam), wParam);
    }
    case RTC_GETRTFLENGTH:
      return DocumentLength(*state);
    case RTC_GETSELRTF: {
      auto* buffer = reinterpret_cast<LPWSTR*>(lParam);
      std::u16string selection = SelectionDocument(*state);
      return buffer && !selection.empty() ? CopyOut(selection, *buffer, wParam) : 0;
    }
    case RTC_GETSELRTFLENGTH:
      return LengthWithEnd(SelectionDocument(*state));
    case EM_SETSEL:
      SetSelection(state, wParam, lParam);
      return 0;
    case EM_GETSEL:
      return GetSelection(*state, wParam, lParam);
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

LRESULT CALLBACK RichTextProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  try {
    if (message == WM_NCCREATE) {
      auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      SetWindowLongPtrW(window, 0, reinterpret_cast<LONG_PTR>(NewState(static_cast<const RtfCreateParams*>(cs->lpCreateParams))));
      return DefWindowProcW(window, message, wParam, lParam);
    }
    RichTextState* state = StateOf(window);
    if (message == WM_NCDESTROY) {
      if (state) platform::SetWindowTextLater(window, nullptr);  // it reads the state
      delete state;
      SetWindowLongPtrW(window, 0, 0);
    }
    if (!state || message == WM_NCDESTROY) return DefWindowProcW(window, message, wParam, lParam);
    return HandleMessage(window, state, message, wParam, lParam);
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return message == WM_NCCREATE ? FALSE : message == WM_CREATE ? -1 : 0;
  }
}

// The class exists while the module is loaded: callers load the module and then create windows of it.
class RichTextClass {
 public:
  RichTextClass() : m_instance(platform::ModuleOf(reinterpret_cast<const void*>(&RichTextProc))) {
    WNDCLASSW wc{};
    wc.style = CS_GLOBALCLASS | CS_DBLCLKS;
    wc.lpfnWndProc = RichTextProc;
    wc.cbWndExtra = sizeof(LONG_PTR);
    wc.hInstance = m_instance;
    wc.lpszClassName = RTC_CONTROL_CLASS;
    m_registered = RegisterClassW(&wc) != 0;
  }
  ~RichTextClass() {
    if (m_registered) UnregisterClassW(RTC_CONTROL_CLASS, m_instance);
  }
  RichTextClass(const RichTextClass&) = delete;
  RichTextClass& operator=(const RichTextClass&) = delete;

 private:
  HINSTANCE m_instance;
  bool m_registered = false;
};

const RichTextClass kRichTextClass;

}  // namespace
}  // namespace qxrtc
