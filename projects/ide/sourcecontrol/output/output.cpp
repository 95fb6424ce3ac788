// output.cpp - lines for the IDE's source-control output pane, and the activity log beside it.
#include "output/output.h"

#include <module_export.h>
#include <mutex>

#include "config.h"
#include "output/file_log.h"
#include "bridges/library_binding.h"
#include "settings/settings.h"
#include "sourcecontrol_interfaces.h"
#include "clients/svn_notify_text.h"

namespace SourceControlNS {
namespace {

// Each line opens the log for itself with no sharing; the lock keeps a second thread from finding it open
// and losing its line.
std::mutex& ActivityLogLock() {
  static std::mutex lock;
  return lock;
}

void AppendToActivityLog(CConfig& config, const std::u16string& text) {
  WCHAR path[MAX_PATH] = {};
  if (config.GetProperty(kSettingLogFilePath, kKindText, path, MAX_PATH) != 0) return;
  std::lock_guard<std::mutex> guard(ActivityLogLock());
  CFileLog log(path, kLogAppend);
  log.Write(kLogInfo, text);
}

}  // namespace

void WriteOutputMessage(const std::u16string& text, LONG kind) {
  CConfig config;
  const bool logAll = config.GetLogAllActivity() != 0;
  if (auto writeSmsLog = QX_EXPORT(PainterModule(), PL_UtilWriteSmsLog)) {
    // Level 4: the output pane only, not the painter's own log.
    writeSmsLog(text.c_str(), 4, kind);
  }
  if (logAll) AppendToActivityLog(config, text);
}

void WriteOutputMessageById(UINT id) {
  std::u16string line = LoadPainterString(id, 260);
  if (!line.empty()) WriteOutputMessage(line, kOutputProgress);
}

void ReportFindingFile(const std::u16string& path) {
  std::u16string format = LoadPainterString(144, 512);
  if (format.empty()) return;
  WriteOutputMessage(text::Format(format.c_str(), path.c_str()), kOutputProgress);
}

void WriteOutputString(const std::u16string& text) { WriteOutputMessage(text, kOutputProgress); }

void ReportClientMessage(DWORD action, LPCWSTR path, LONG kind) {
  std::u16string line = BuildSvnNotifyText(path, action, kind);
  if (!line.empty()) WriteOutputMessage(line, kOutputProgress);
}

std::u16string LoadPainterString(UINT id, int capacity) {
  HMODULE painter = PainterModule();
  if (!painter || capacity <= 0) return {};
  std::u16string buffer(static_cast<size_t>(capacity), u'\0');
  int length = LoadStringW(painter, id, buffer.data(), capacity);
  buffer.resize(length > 0 ? static_cast<size_t>(length) : 0);
  return buffer;
}

}  // namespace SourceControlNS
