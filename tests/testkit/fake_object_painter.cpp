// fake_object_painter.cpp - an object painter window of the IDE answering its painters' questions.
#include "testkit/fake_object_painter.h"

#include <cstring>

namespace testkit {
namespace {

constexpr char16_t kFakePainterClass[] = u"TestkitObjectPainter";

// Registers the class once per process, as a second registration of the same name would fail. The
// first procedure passed is the one kept.
ATOM RegisterFakePainterClass(WNDPROC procedure) {
  static const ATOM registered = [procedure] {
    WNDCLASSW painterClass = {};
    painterClass.lpfnWndProc = procedure;
    painterClass.lpszClassName = kFakePainterClass;
    // Word 4 stays 0: an object painter, not one of the IDE's other painter windows.
    painterClass.cbWndExtra = 2 * sizeof(LONG);
    return RegisterClassW(&painterClass);
  }();
  return registered;
}

void CopyAnswerText(WCHAR* into, const std::u16string& text) {
  // Each text field has 260 characters, one of them for the closing zero: a text of 300 is cut to
  // 259.
  size_t length = text.size() < 259 ? text.size() : 259;
  std::memcpy(into, text.data(), length * sizeof(WCHAR));
  into[length] = 0;
}

}  // namespace

FakeObjectPainter::FakeObjectPainter(HWND client, Shown shown, IdeContext* context)
    : m_shown(std::move(shown)), m_context(context) {
  if (!RegisterFakePainterClass(&Procedure)) return;
  // Without a client the window is a hidden top-level one. A failure leaves m_window null, which
  // Window() shows.
  m_window = CreateWindowExW(0, kFakePainterClass, m_shown.objectName.c_str(), client ? WS_CHILD | WS_VISIBLE : 0, 0, 0,
                             200, 100, client, nullptr, nullptr, nullptr);
  if (!m_window) return;
  // Messages sent during creation arrive before this pointer is set and take the default path.
  SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

FakeObjectPainter::~FakeObjectPainter() {
  // The client may already have destroyed its child. Clearing the pointer first keeps messages
  // sent during destruction away from this object.
  if (m_window && IsWindow(m_window)) {
    SetWindowLongPtrW(m_window, GWLP_USERDATA, 0);
    DestroyWindow(m_window);
  }
}

LRESULT CALLBACK FakeObjectPainter::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<FakeObjectPainter*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self && (message == kObjectQuery || message == kContextQuery || message == kSqlModeQuery))
    return self->Answer(message, wParam, lParam);
  return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT FakeObjectPainter::Answer(UINT message, WPARAM, LPARAM lParam) {
  switch (message) {
    case kObjectQuery: {
      // Counted before the test below, so a question left unanswered still shows.
      ++m_objectQueries;
      if (!m_answersObject || !lParam) return 0;
      auto* texts = reinterpret_cast<WCHAR*>(lParam);
      CopyAnswerText(texts, m_shown.objectName);
      // The second text starts 260 characters, or 520 bytes, in and ends at byte 1040; six bytes
      // more give 1046 for the kind.
      CopyAnswerText(texts + 260, m_shown.library);
      std::memcpy(reinterpret_cast<BYTE*>(lParam) + kObjectKindOffset, &m_shown.objectKind, sizeof(WORD));
      return 1;
    }
    case kContextQuery:
      ++m_contextQueries;
      // The context goes back through the asker's pointer; the result is 0 either way.
      if (lParam) *reinterpret_cast<IdeContext**>(lParam) = m_context;
      return 0;
    case kSqlModeQuery:
      ++m_sqlQueries;
      return m_sqlSelect ? 1 : 0;
    default:
      return 0;
  }
}

}  // namespace testkit
