// proxy.h - the object through which a caller sets a session's HTTP proxy.
#pragma once

#include <string>

#include "svnclient.h"

namespace svnclient {

class Proxy final : public ISvnProxy {
 public:
  explicit Proxy(SvnSessionHandle session) : m_session(session) {}
  uint8_t Disable() override;
  uint8_t IsEnabled() override;
  int32_t Port() override;
  uint8_t Set(const char16_t* url, int32_t port, const char16_t* user, const char16_t* password,
              int32_t timeout) override;

 private:
  SvnSessionHandle m_session;
};

// The host of a proxy URL: no scheme, no port, no path.
std::u16string ProxyHost(std::u16string_view url);

Proxy* NewProxy(SvnSessionHandle session);
void DeleteProxy(ISvnProxy* proxy);

}  // namespace svnclient
