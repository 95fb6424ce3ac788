// sms_log.cpp - the writer of the source-management log and the front ends that build its text.
#include "entrydialogs/log/sms_log.h"

#include <qxcmp190.h>
#include <qxshr190/date_time_text.h>

#include <cstdarg>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "entrydialogs/log/log_lock.h"
#include "framework/holders/interface_ptr.h"
#include "framework/module_instance.h"
#include "framework/utilities/source_control_properties.h"

namespace {

constexpr UINT kTextSourceControlTab = 30581;
constexpr int kTabNameCapacity = 50;
constexpr int kTemplateCapacity = 512;
constexpr size_t kFormattedLimit = 521;  // the formatted text's room, without the terminator
constexpr char16_t kMissingString[] = u"Message %d not in string table!";

// PaneStep hands these values on unchanged as the pane call's mode, so 0 and 2 must stay equal to
// kPaneStart and kPaneFinish in output_pane.cpp.
enum LogPaneMode : LONG { kLogPaneStart = 0, kLogPaneAppend = 1, kLogPaneFinish = 2, kLogFileOnly = 3 };

// The file named by the workspace's properties and the level they allow; empty when nothing may be written.
std::u16string LogFileFor(IdeContext* context, LONG level) {
  if (!context || !QX_GetSourceControlProperties) return {};
  IQX_SourceControlProperties* found = nullptr;
  if (FAILED(QX_GetSourceControlProperties(context->serviceProvider, &found)) || !found) return {};
  InterfacePtr<IQX_SourceControlProperties> properties = InterfacePtr<IQX_SourceControlProperties>::Adopt(found);
  IStringObject* name = nullptr;
  if (FAILED(properties->GetLogFile(&name)) || !name) return {};
  InterfacePtr<IStringObject> held = InterfacePtr<IStringObject>::Adopt(name);
  LPCWSTR path = nullptr;
  if (FAILED(held->GetBuffer(&path)) || !path || !*path) return {};
  LONG configured = 0;
  // A text passes when its level is at or below the configured one: with 1 configured, levels 0
  // and 1 are written and 2 and 3 are dropped.
  if (FAILED(properties->GetLogLevel(&configured)) || configured < level) return {};
  return path;
}

// Appends the text and CR LF; no handle outlives the call, and the file is not shared while it is open.
LONG AppendToFile(const std::u16string& path, LPCWSTR text) {
  // An existing log is opened without truncation. If another process holds it open, this unshared
  // open fails, CREATE_NEW fails as well because the file exists, and the text is dropped with
  // result 0.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  // A newly opened handle stands at offset 0; without this move the text would overwrite the start
  // of the log.
  SetFilePointer(file, 0, nullptr, FILE_END);
  static constexpr char16_t kLineEnd[] = u"\r\n";
  DWORD written = 0;
  // The count is in bytes of UTF-16: "abc" takes 6 bytes here and the line end another 4.
  BOOL ok = WriteFile(file, text, static_cast<DWORD>(text::Length(text) * sizeof(char16_t)), &written, nullptr);
  if (ok) ok = WriteFile(file, kLineEnd, 2 * sizeof(char16_t), &written, nullptr);
  CloseHandle(file);
  return ok ? 1 : 0;
}

LONG FileStep(IdeContext* context, LPCWSTR text, LONG level) {
  if (!text || !*text) return 0;
  // One writer at a time: the engine's threads and the UI thread would otherwise lose lines to the
  // unshared open.
  std::lock_guard guard(qxlib::LogLock());
  // The path is looked up again for each text, so a changed log file or level takes effect with
  // the next one.
  std::u16string path = LogFileFor(context, level);
  if (path.empty()) return 0;
  return AppendToFile(path, text);
}

// Splits the text into one request per line, since the pane takes single lines. "a\tb\r\n\r\nc" in
// start mode becomes a start request, then "a b" and "c" as appends. A run of CR and LF counts as
// one break, so blank lines inside the text vanish.
void PaneStep(IdeContext* context, LPCWSTR text, LONG mode) {
  std::u16string tab = qxlib::LoadModuleText(kTextSourceControlTab, kTabNameCapacity);
  std::vector<qxlib::PaneRequest> requests;
  size_t length = text::Length(text);
  if (length == 0) {
    // An empty text still has an effect on the pane: the bare mode can start the tab or finish the
    // output.
    requests.push_back({std::u16string(), false, mode});
  } else {
    std::u16string copy(text, length);
    // Start travels as a request of its own and the lines follow as appends; otherwise each line
    // would start the tab again.
    if (mode == kLogPaneStart) requests.push_back({std::u16string(), false, kLogPaneStart});
    size_t start = 0;
    size_t at = 0;
    while (at < length) {
      char16_t c = copy[at];
      if (c == u'\t') copy[at] = u' ';
      if (c != u'\r' && c != u'\n') {
        ++at;
        continue;
      }
      requests.push_back({copy.substr(start, at - start), true, kLogPaneAppend});
      while (at < length && (copy[at] == u'\r' || copy[at] == u'\n')) ++at;
      start = at;
    }
    if (start < length) requests.push_back({copy.substr(start), true, kLogPaneAppend});
    // Finish comes last and without a line, so the output ends once, after the final line is
    // queued.
    if (mode == kLogPaneFinish) requests.push_back({std::u16string(), false, kLogPaneFinish});
  }
  qxlib::DeliverPaneRequests(context, tab, std::move(requests));
}

// The module's string formatted with the inserts, cut to the room the callers have.
std::u16string FormatMessageText(HINSTANCE instance, UINT id, va_list args) {
  WCHAR format[kTemplateCapacity] = {};
  int loaded = LoadStringW(instance, id, format, kTemplateCapacity);
  // The inserts are left unused when the string cannot be loaded; the text then names the missing
  // id instead.
  std::u16string formatted = loaded > 0 ? text::FormatV(format, args) : text::Format(kMissingString, static_cast<int>(id));
  if (formatted.size() > kFormattedLimit) formatted.resize(kFormattedLimit);
  return formatted;
}

}  // namespace

QX_LOG_EXPORT LONG PL_UtilWriteSmsLog(LPCWSTR text, LONG level, LONG mode) {
  try {
    IdeContext* context = SysGetContext();
    // FileStep has released LogLock by the time it returns. That order matters: on the UI thread
    // PaneStep runs PL_UtilOutputPane directly, which takes the same non-recursive mutex.
    LONG result = level == 4 ? 1 : FileStep(context, text, level);
    bool paneLevel = level == 1 || level == 4;
    if (paneLevel && mode != kLogFileOnly) PaneStep(context, text, mode);
    return result;
  } catch (const std::bad_alloc&) {
    // Memory can also run out in PaneStep, so 0 here does not prove that the file was left
    // unwritten.
    return 0;
  }
}

extern "C" LONG PL_UtilLogMessageId(HINSTANCE instance, LONG level, LONG mode, UINT id, ...) {
  va_list args;
  va_start(args, id);
  std::u16string message;
  try {
    message = FormatMessageText(instance, id, args);
  } catch (const std::bad_alloc&) {
    va_end(args);
    return 0;
  }
  va_end(args);
  return PL_UtilWriteSmsLog(message.c_str(), level, mode);
}

// The context serves to reach the compiler's error list; the log file is the one of the context
// that PL_UtilWriteSmsLog gets from SysGetContext. The list ends at the first message without
// text.
extern "C" void PL_UtilLogCompileErrors(IdeContext* context) {
  if (!context || !context->compiler) return;
  try {
    for (CmpMessage* message = CmpGetErrorList(static_cast<CmpCompiler*>(context->compiler)); message && message->text;
         message = message->next) {
      std::u16string line(message->text);
      // Each break character becomes a space so that a message fills one line of the log: "a\r\nb"
      // is written as "a", two spaces and "b".
      for (char16_t& c : line)
        if (c == u'\n') c = u' ';
      for (char16_t& c : line)
        if (c == u'\r') c = u' ';
      PL_UtilWriteSmsLog(line.c_str(), 0, kLogFileOnly);
    }
  } catch (const std::bad_alloc&) {
  }
}

QX_LOG_EXPORT int _PL_UtilLogMsgBox(IdeContext* context, HWND owner, LPCWSTR caption, UINT style, HINSTANCE instance,
                                    LONG, LONG mode, UINT id, ...) {
  if (!owner && context) owner = context->frameWindow;
  va_list args;
  va_start(args, id);
  std::u16string message;
  std::u16string title;
  try {
    // The id is cut to its low 16 bits, the range of string table ids.
    message = FormatMessageText(instance, static_cast<WORD>(id), args);
    if (caption) {
      title = caption;
    } else if (context && context->frameWindow) {
      // The IDE's title stands for the current application's.
      WCHAR buffer[MAX_PATH] = {};
      title.assign(buffer, static_cast<size_t>(GetWindowTextW(context->frameWindow, buffer, MAX_PATH)));
    }
  } catch (const std::bad_alloc&) {
    va_end(args);
    // No box has been shown at this point, so 0 cannot be confused with a button, whose ids start
    // at 1.
    return 0;
  }
  va_end(args);
  // Style bits above the low word, such as MB_TOPMOST, are dropped.
  int button = MessageBoxW(owner, message.c_str(), title.c_str(), static_cast<WORD>(style));
  if (owner) UpdateWindow(owner);
  // The text is logged after the user has answered. The writer's result is ignored, so a failed
  // log write does not change the returned button.
  PL_UtilWriteSmsLog(message.c_str(), 1, mode);
  return button;
}

QX_LOG_EXPORT int PL_UtilFormatDateTime(LPWSTR buffer) {
  if (!buffer) return 0;
  constexpr int kPartCapacity = 20;
  WCHAR date[kPartCapacity] = {};
  WCHAR time[kPartCapacity] = {};
  ShrGetDateTimeText(date, kPartCapacity, SHR_DATE_TEXT);
  ShrGetDateTimeText(time, kPartCapacity, SHR_TIME_TEXT);
  // "%5.5s" cuts or pads the time to five characters: "14:07:32" gives "14:07" and "9:05" gets a
  // leading space. A date of 19 characters makes 19 + 3 + 5 + 1 = 28, plus the terminator.
  return wsprintfW(buffer, u"%s   %5.5s ", date, time);
}
