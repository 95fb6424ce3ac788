// source_control_settings.cpp - the user's source-control settings in the profile: the viewers' keys of the
// section "SourceControl" and the proxy, which falls back to the section "SourceControlProxy".
#include <qxsys190/profile.h>

#include <string>

#include "sourcecontrolui/source_control_file.h"

namespace SourceControlNS {
namespace {

// Goes to the profile on each call, through the context that SysGetContext returns, and keeps no
// value in memory. GetProxySettings tries the two places in turn and takes all its values from the
// first one that has a URL. GetSetting and SetSetting work on single keys of kSettingsSection. The
// methods answer 1 for a value found or written and 0 otherwise.
constexpr WCHAR kSettingsSection[] = u"SourceControl";
constexpr WCHAR kProxySection[] = u"SourceControlProxy";
constexpr int kValueCapacity = MAX_PATH;

// The keys of one place the proxy is kept.
struct ProxyKeys {
  LPCWSTR section, url, port, user, password, timeout;
};
constexpr ProxyKeys kOwnProxy = {kSettingsSection, u"ProxyUrl", u"ProxyPort", u"ProxyUsername", u"ProxyPassword",
                                 u"ProxyTimeout"};
constexpr ProxyKeys kSharedProxy = {kProxySection, u"Url", u"Port", u"Username", u"Password", u"Timeout"};

std::u16string ReadSettingText(LPCWSTR section, LPCWSTR key, int capacity) {
  std::u16string value(static_cast<size_t>(capacity), u'\0');
  value.resize(static_cast<size_t>(
      SysReadProfileString(SysGetContext(), section, key, u"", value.data(), capacity)));
  return value;
}

// Copies into a buffer the caller gave; a null buffer is never written.
void ReadSettingInto(LPCWSTR section, LPCWSTR key, LPWSTR buffer, LONG capacity) {
  if (buffer && capacity > 0) SysReadProfileString(SysGetContext(), section, key, u"", buffer, capacity);
}

bool ReadProxy(const ProxyKeys& keys, LPWSTR url, LONG urlSize, LONG* port, LPWSTR user, LONG userSize,
               LPWSTR password, LONG passwordSize, LONG* timeout) {
  // The URL decides whether this place counts, and it is read into a local string because url may
  // be null. No output is written before this test, so a place without a URL leaves them alone for
  // the next one.
  if (ReadSettingText(keys.section, keys.url, kValueCapacity).empty()) return false;
  ReadSettingInto(keys.section, keys.url, url, urlSize);
  if (port) *port = SysReadProfileInt(SysGetContext(), keys.section, keys.port, 80);
  ReadSettingInto(keys.section, keys.user, user, userSize);
  ReadSettingInto(keys.section, keys.password, password, passwordSize);
  if (timeout) *timeout = SysReadProfileInt(SysGetContext(), keys.section, keys.timeout, 10);
  return true;
}

}  // namespace

LONG CSourceControlFile::GetProxySettings(LPWSTR url, LONG urlSize, LONG* port, LPWSTR user, LONG userSize,
                                          LPWSTR password, LONG passwordSize, LONG* timeout) {
  try {
    // At least one text buffer is needed; asking for the port or the timeout alone gives 0.
    if (!url && !user && !password) return 0;
    // Values are not mixed between places: with ProxyUrl empty and Url set, the user name comes
    // from Username even if ProxyUsername has a value.
    for (const ProxyKeys& keys : {kOwnProxy, kSharedProxy})
      if (ReadProxy(keys, url, urlSize, port, user, userSize, password, passwordSize, timeout)) return 1;
    return 0;
  } catch (...) {
    return 0;
  }
}

// A null buffer just asks whether the key has a value; an empty value counts as none.
LONG CSourceControlFile::GetSetting(LPCWSTR key, LPWSTR buffer) {
  if (!key) return 0;
  const std::u16string value = ReadSettingText(kSettingsSection, key, kValueCapacity);
  if (value.empty()) return 0;
  if (buffer) std::copy(value.c_str(), value.c_str() + value.size() + 1, buffer);
  return 1;
}

LONG CSourceControlFile::SetSetting(LPCWSTR key, LPCWSTR value) {
  return key && SysWriteProfileString(SysGetContext(), kSettingsSection, key, value ? value : u"") ? 1 : 0;
}

}  // namespace SourceControlNS
