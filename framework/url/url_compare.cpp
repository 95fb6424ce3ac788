// url_compare.cpp - whether two URLs name the same item.
#include "framework/url/url_compare.h"

#include "framework/holders/string_object_ptr.h"
#include "framework/url/item_url.h"

namespace qxlib {

bool SameItemUrl(IStringObject* a, IStringObject* b) {
  if (!a || !b) return false;
  return ItemUrl::Parse(a).NamesSameItem(ItemUrl::Parse(b));
}

bool SameUrlText(IStringObject* a, IStringObject* b) {
  if (!a || !b) return false;
  return StringObjectPtr::Share(a).Equals(StringObjectPtr::Share(b));
}

}  // namespace qxlib
