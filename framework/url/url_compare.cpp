// url_compare.cpp - whether two URLs name the same item.
#include "framework/url/url_compare.h"

#include "framework/url/item_url.h"

namespace qxlib {

bool StringsEqual(IStringObject* a, IStringObject* b) {
  if (!a || !b) return false;
  LONG result = 1;
  return SUCCEEDED(a->Compare(b, &result)) && result == 0;
}

bool SameItemUrl(IStringObject* a, IStringObject* b) {
  if (!a || !b) return false;
  return ItemUrl::Parse(a).NamesSameItem(ItemUrl::Parse(b));
}

bool SameUrlText(IStringObject* a, IStringObject* b) { return StringsEqual(a, b); }

}  // namespace qxlib
