// file_log.h - the engine's activity log: UTF-16 lines of time stamp, level and text.
#pragma once

#include <windows.h>

#include <string>

namespace SourceControlNS {

enum LogLevel : DWORD { kLogDebug = 0, kLogInfo = 1, kLogWarning = 2, kLogError = 3 };
// How a log is opened: 1 append (created when missing), 2 emptied; anything else opens nothing.
enum LogMode : int { kLogAppend = 1, kLogOverwrite = 2 };

class ILog {
 public:
  virtual ~ILog() = default;
  virtual void Write(DWORD level, const std::u16string& text) = 0;
};

class CFileLog final : public ILog {
 public:
  CFileLog(const std::u16string& path, int mode);
  ~CFileLog() override;
  CFileLog(const CFileLog&) = delete;
  CFileLog& operator=(const CFileLog&) = delete;

  bool IsOpen() const { return m_file != INVALID_HANDLE_VALUE; }
  // "yy-mm-dd hh:mm:ss LEVEL: text" and CR LF; a file starts with the byte-order mark.
  void Write(DWORD level, const std::u16string& text) override;

 private:
  HANDLE m_file;
};

// The line as the log holds it, without the byte-order mark.
std::u16string ComposeLogLine(DWORD level, const std::u16string& text);

}  // namespace SourceControlNS
