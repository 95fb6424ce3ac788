// items_fixture.cpp - reading URL parts for the item tests.
#include "items_fixture.h"

#include "framework/url/item_url.h"

namespace itemstest {

std::u16string UrlPart(const std::u16string& url, const char16_t* part) {
  qxlib::ItemUrl parsed = qxlib::ItemUrl::Parse(url.c_str());
  LPCWSTR value = parsed.GetText(part);
  return value ? value : u"<none>";
}

}  // namespace itemstest
