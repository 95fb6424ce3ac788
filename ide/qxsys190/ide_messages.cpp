// ide_messages.cpp - message boxes from string resources and the record of what the IDE was told.
#include <qxsys190/ide_messages.h>

#include <qxsys190/profile.h>

#include <cstdarg>
#include <deque>
#include <iterator>
#include <memory>
#include <mutex>
#include <utility>

namespace {

// Shows messages and status texts to the user and keeps a record of the calls made to the IDE.
// Calls go through RecordIdeEvent, which stores the event in a bounded queue or, when a sink is
// set, passes it to the sink instead. TakeIdeEvents empties the queue. The queue, the drop count
// and the sink share one lock, which is not held while a sink runs. Calls meant for the frame
// window are recorded first and then sent to it, if it exists.
constexpr char16_t kIdeName[] = u"Orvanta";

std::mutex& EventsLock() {
  static std::mutex lock;
  return lock;
}
struct EventStore {
  std::deque<qxsys::IdeEvent> events;
  // Counts events pushed out of the full queue since the process began; taking the events doesn't
  // reset it.
  size_t dropped = 0;
  // Held while it is called, so that a sink set meanwhile does not take it away from under the call.
  std::shared_ptr<const qxsys::IdeEventSink> sink;
};
EventStore& Events() {
  static auto* store = new EventStore;
  return *store;
}

// A string of the module's table; false when it has none of that number.
bool LoadText(HINSTANCE instance, UINT id, std::u16string& out) {
  LPCWSTR stored = nullptr;
  // With a buffer size of 0, LoadStringW stores a pointer to the resource text itself instead of
  // copying. That text need not end in a null, so the returned length must be used to copy it.
  int length = LoadStringW(instance, id, reinterpret_cast<LPWSTR>(&stored), 0);
  if (length <= 0 || !stored) return false;
  out.assign(stored, length);
  return true;
}

void Record(const char* call, UINT message, WPARAM wParam = 0, LPARAM lParam = 0, std::u16string text = {}) {
  qxsys::RecordIdeEvent({call, message, wParam, lParam, std::move(text)});
}

IdeContext* ContextOrCurrent(IdeContext* context) { return context ? context : SysGetContext(); }

LRESULT ToFrame(const char* call, IdeContext* context, UINT message, WPARAM wParam, LPARAM lParam) {
  // Recorded before the window is checked, so a message appears in the record even when there is
  // no frame to receive it and the result is 0.
  Record(call, message, wParam, lParam);
  context = ContextOrCurrent(context);
  if (!context || !context->frameWindow || !IsWindow(context->frameWindow)) return 0;
  return SendMessageW(context->frameWindow, message, wParam, lParam);
}

}  // namespace

namespace qxsys {
std::vector<IdeEvent> TakeIdeEvents() {
  std::deque<IdeEvent> taken;
  {
    std::lock_guard guard(EventsLock());
    // The swap keeps the locked part short; the events are moved into the vector after the lock is
    // released.
    taken.swap(Events().events);
  }
  return {std::make_move_iterator(taken.begin()), std::make_move_iterator(taken.end())};
}
size_t DroppedIdeEvents() {
  std::lock_guard guard(EventsLock());
  return Events().dropped;
}
void RecordIdeEvent(IdeEvent event) {
  std::shared_ptr<const IdeEventSink> sink;
  {
    std::lock_guard guard(EventsLock());
    EventStore& store = Events();
    if (!store.sink) {
      // When the queue is full the oldest event gives way, so the record keeps the latest ones and
      // stays within its limit.
      if (store.events.size() == kKeptIdeEvents) {
        store.events.pop_front();
        ++store.dropped;
      }
      store.events.push_back(std::move(event));
      return;
    }
    // The shared copy is taken under the lock and outlives it. A sink can therefore still be
    // called for a short time after SetIdeEventSink has replaced it, so what it uses must remain
    // valid that long.
    sink = store.sink;
  }
  // Called unlocked: a slow sink holds up no other thread's record.
  (*sink)(event);
}
IdeEventSink SetIdeEventSink(IdeEventSink sink) {
  // An empty function is stored as a null pointer, which is what RecordIdeEvent tests to go back
  // to queueing. Events queued before a sink was set are not passed to it; they wait for
  // TakeIdeEvents.
  auto held = sink ? std::make_shared<const IdeEventSink>(std::move(sink)) : nullptr;
  std::lock_guard guard(EventsLock());
  std::shared_ptr<const IdeEventSink> replaced = std::exchange(Events().sink, std::move(held));
  return replaced ? *replaced : IdeEventSink();
}
}  // namespace qxsys

SYSAPI int SysMessageBoxRes(IdeContext*, HWND owner, LPCWSTR caption, UINT style, HINSTANCE instance, UINT id, ...) {
  std::u16string format;
  if (!LoadText(instance, id, format)) {
    Record("SysMessageBoxRes", id, 0, 0, u"missing string " + text::FromUtf8(std::to_string(id)));
    // Set after the event is recorded, since a sink may make calls that change the last error. A
    // return of 0 is no button's value, so the caller can tell that no box was shown.
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return 0;
  }
  std::u16string title = kIdeName;
  // The caption may be a string number packed into the pointer, as with MAKEINTRESOURCE; it must
  // be tested before it is read as text, because such a value is no valid address.
  if (caption && IS_INTRESOURCE(caption)) {
    UINT captionId = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(caption));
    if (!LoadText(instance, captionId, title)) title = kIdeName;
  } else if (caption) {
    title = caption;
  }
  va_list args;
  va_start(args, id);
  // The format comes from the string table, so the arguments a caller passes must match the
  // placeholders of that string in type and order.
  std::u16string message = text::FormatV(format.c_str(), args);
  va_end(args);
  Record("SysMessageBoxRes", id, style, 0, message);
  return MessageBoxW(owner, message.c_str(), title.c_str(), style);
}

SYSAPI int SysMessageBoxDontAsk(IdeContext* context, HWND owner, LPCWSTR message, LPCWSTR caption, UINT style,
                                LPCWSTR section, LPCWSTR key) {
  if (section && key) {
    // A non-zero value in the profile is an earlier answer and is returned as if the user had just
    // pressed that button; 0, also the default for a missing key, means the box is shown.
    if (int kept = SysReadProfileInt(context, section, key, 0)) {
      Record("SysMessageBoxDontAsk", static_cast<UINT>(kept), style, 0, std::u16string(text::View(message)));
      return kept;
    }
  }
  Record("SysMessageBoxDontAsk", 0, style, 0, std::u16string(text::View(message)));
  return MessageBoxW(owner, message ? message : u"", caption ? caption : kIdeName, style);
}

SYSAPI void SysShowStatus(IdeContext* context, HINSTANCE instance, UINT id, LONG, LPCWSTR insert) {
  std::u16string format;
  if (!LoadText(instance, id, format)) {
    Record("SysShowStatus", id, 0, 0, {});
    return;
  }
  // Without an insert the string is shown as stored and not run through Format, so a percent sign
  // in it stays as it is.
  std::u16string status = insert ? text::Format(format.c_str(), insert) : format;
  Record("SysShowStatus", id, 0, 0, status);
  context = ContextOrCurrent(context);
  if (context && context->frameWindow && IsWindow(context->frameWindow))
    SendMessageW(context->frameWindow, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(status.c_str()));
}

SYSAPI void SysShowStatusText(IdeContext* context, UINT id, LPCWSTR text) {
  std::u16string status = text ? text : u"";
  // Recorded under the name SysShowStatus, so a reader of the events sees status texts from both
  // calls alike.
  Record("SysShowStatus", id, 0, 0, status);
  context = ContextOrCurrent(context);
  if (context && context->frameWindow && IsWindow(context->frameWindow))
    SendMessageW(context->frameWindow, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(status.c_str()));
}

SYSAPI void SysInitDialog(IdeContext*, HWND dialog) { Record("SysInitDialog", 0, reinterpret_cast<WPARAM>(dialog)); }

SYSAPI void SysShowDialogHelp(IdeContext*, UINT helpId) { Record("SysShowDialogHelp", helpId); }

SYSAPI void SysNotifyIde(IdeContext*, UINT message, WPARAM wParam) { Record("SysNotifyIde", message, wParam); }

SYSAPI void SysRefreshIde(IdeContext*, HWND window) { Record("SysRefreshIde", 0, reinterpret_cast<WPARAM>(window)); }

SYSAPI LRESULT SysSendIdeMessage(IdeContext* context, UINT message, WPARAM wParam, LPARAM lParam) {
  return ToFrame("SysSendIdeMessage", context, message, wParam, lParam);
}

SYSAPI LRESULT SysPostIdeMessage(IdeContext* context, UINT message, WPARAM wParam, LPARAM lParam) {
  // Delivered through SendMessageW like SysSendIdeMessage, so the call returns after the frame has
  // handled the message and passes its result back.
  return ToFrame("SysPostIdeMessage", context, message, wParam, lParam);
}

SYSAPI HMENU SysGetPainterMenu(IdeContext* context) {
  context = ContextOrCurrent(context);
  return context && context->frameWindow ? GetMenu(context->frameWindow) : nullptr;
}

SYSAPI void SysSetBusy(IdeContext* context, LONG busy) {
  Record("SysSetBusy", static_cast<UINT>(busy));
  context = ContextOrCurrent(context);
  if (!context) return;
  // Busy calls nest: two begins need two ends before the count is 0 again. A surplus end is
  // ignored, so it can't cancel a later begin.
  if (busy)
    ++context->busy;
  else if (context->busy > 0)
    --context->busy;
}

SYSAPI void SysLockPainters(IdeContext*, LONG lock) { Record("SysLockPainters", static_cast<UINT>(lock)); }
