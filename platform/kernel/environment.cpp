// environment.cpp - the process environment with Windows names: found without regard to case, %NAME%.
#include <stdlib.h>
#include <unistd.h>

#include <mutex>

#include "kernel/file_system.h"
#include "win/error.h"
#include "win/text.h"

namespace {

std::mutex& EnvironmentMutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}

// The host name of a variable: the name itself when it is set, else one that differs only in case; empty
// when there is none. Call with the environment mutex held.
std::string HostNameOf(std::u16string_view name) {
  if (name.empty() || name.find(u'=') != std::u16string_view::npos) return {};
  std::string exact = text::ToUtf8(name);
  if (::getenv(exact.c_str())) return exact;
  for (char** entry = environ; *entry; ++entry) {
    std::string_view line(*entry);
    std::string_view candidate = line.substr(0, line.find('='));
    if (text::EqualNoCase(text::FromUtf8(candidate), name)) return std::string(candidate);
  }
  return {};
}

bool Lookup(std::u16string_view name, std::u16string& value) {
  std::string host = HostNameOf(name);
  const char* found = host.empty() ? nullptr : ::getenv(host.c_str());
  if (!found) return false;
  value = text::FromUtf8(found);
  return true;
}

}  // namespace

WINBASEAPI DWORD WINAPI GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string value;
  {
    std::lock_guard lock(EnvironmentMutex());
    if (!Lookup(name, value)) {
      SetLastError(ERROR_ENVVAR_NOT_FOUND);
      return 0;
    }
  }
  SetLastError(ERROR_SUCCESS);  // tells an empty value from a missing one
  return platform::CopyToBuffer(value, buffer, size);
}

WINBASEAPI BOOL WINAPI SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value) {
  std::u16string_view n = text::View(name);
  if (n.empty() || n.find(u'=') != std::u16string_view::npos) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard lock(EnvironmentMutex());
  std::string existing = HostNameOf(n);
  if (!value) {
    if (existing.empty()) {
      SetLastError(ERROR_ENVVAR_NOT_FOUND);
      return FALSE;
    }
    ::unsetenv(existing.c_str());
    return TRUE;
  }
  std::string host = existing.empty() ? text::ToUtf8(n) : existing;
  if (::setenv(host.c_str(), text::ToUtf8(value).c_str(), 1) != 0) {
    platform::SetLastErrorFromErrno(errno);
    return FALSE;
  }
  return TRUE;
}

WINBASEAPI DWORD WINAPI ExpandEnvironmentStringsW(LPCWSTR source, LPWSTR destination, DWORD size) {
  if (!source) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string_view in(source);
  std::u16string out;
  {
    std::lock_guard lock(EnvironmentMutex());
    size_t at = 0;
    while (at < in.size()) {
      size_t open = in.find(u'%', at);
      size_t close = open == std::u16string_view::npos ? open : in.find(u'%', open + 1);
      if (close == std::u16string_view::npos) {
        out += in.substr(at);  // no complete %NAME% left
        break;
      }
      out += in.substr(at, open - at);
      std::u16string value;
      // An unknown or empty name stays as it was written.
      if (close > open + 1 && Lookup(in.substr(open + 1, close - open - 1), value))
        out += value;
      else
        out += in.substr(open, close - open + 1);
      at = close + 1;
    }
  }
  DWORD needed = static_cast<DWORD>(out.size() + 1);
  if (destination && size >= needed) platform::CopyToBuffer(out, destination, size);
  return needed;
}
