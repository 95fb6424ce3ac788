// file_log.cpp - the engine's activity log: UTF-16 lines of time stamp, level and text.
#include "output/file_log.h"

#include <ctime>

namespace SourceControlNS {
namespace {

const char16_t* LevelWord(DWORD level) {
  switch (level) {
    case kLogDebug: return u"DEBUG:";
    case kLogInfo: return u"INFO:";
    case kLogWarning: return u"WARNING:";
    case kLogError: return u"ERROR:";
    default: return u"UnknowLogType:";
  }
}

std::u16string TimeStamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32] = {};
  std::strftime(stamp, sizeof(stamp), "%y-%m-%d %H:%M:%S", &local);
  return text::FromAnsi(stamp);
}

}  // namespace

std::u16string ComposeLogLine(DWORD level, const std::u16string& text) {
  return TimeStamp() + u" " + LevelWord(level) + u" " + text + u"\r\n";
}

CFileLog::CFileLog(const std::u16string& path, int mode) : m_file(INVALID_HANDLE_VALUE) {
  DWORD disposition = mode == kLogAppend ? OPEN_ALWAYS : mode == kLogOverwrite ? CREATE_ALWAYS : 0;
  if (disposition == 0) return;
  m_file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (m_file != INVALID_HANDLE_VALUE && mode == kLogAppend) SetFilePointer(m_file, 0, nullptr, FILE_END);
}

CFileLog::~CFileLog() {
  if (m_file != INVALID_HANDLE_VALUE) CloseHandle(m_file);
}

void CFileLog::Write(DWORD level, const std::u16string& text) {
  if (m_file == INVALID_HANDLE_VALUE) return;
  std::u16string line = ComposeLogLine(level, text);
  // The mark belongs at the start of the file only: in the middle it would be a stray character.
  LARGE_INTEGER size{};
  if (GetFileSizeEx(m_file, &size) && size.QuadPart == 0) line.insert(line.begin(), u'\uFEFF');
  DWORD written = 0;
  WriteFile(m_file, line.data(), static_cast<DWORD>(line.size() * sizeof(char16_t)), &written, nullptr);
}

}  // namespace SourceControlNS
