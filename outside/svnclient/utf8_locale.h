// utf8_locale.h - file names are UTF-8 here, whatever locale the process runs in.
#pragma once

#include <clocale>
#include <locale.h>

namespace svnclient {

// libsvn converts file names through the locale's character set; in the "C" locale every name outside ASCII
// would fail. This switches the calling thread alone to a UTF-8 character set for the guard's life.
class Utf8Locale {
 public:
  Utf8Locale() {
    if (locale_t utf8 = Utf8()) m_previous = ::uselocale(utf8);
  }
  ~Utf8Locale() {
    if (m_previous) ::uselocale(m_previous);
  }
  Utf8Locale(const Utf8Locale&) = delete;
  Utf8Locale& operator=(const Utf8Locale&) = delete;

 private:
  static locale_t Utf8() {
    static const locale_t utf8 = [] {
      locale_t l = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
      return l ? l : ::newlocale(LC_CTYPE_MASK, "en_US.UTF-8", static_cast<locale_t>(nullptr));
    }();
    return utf8;
  }

  locale_t m_previous = nullptr;
};

}  // namespace svnclient
