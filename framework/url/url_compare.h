// url_compare.h - the two ways the browsers tell whether two URLs name the same item.
#pragma once

#include <qxshr190.h>

namespace qxlib {

// Part by part over the identity parts, so that the order of parameters and parameters that do not name
// the item ("host", "parentType", ...) make no difference. A text that does not parse matches nothing.
bool SameItemUrl(IStringObject* a, IStringObject* b);

// The whole texts compared by the string service; two missing texts are not the same URL.
bool SameUrlText(IStringObject* a, IStringObject* b);

// The string service's compare of two string objects; false when either is missing.
bool StringsEqual(IStringObject* a, IStringObject* b);

}  // namespace qxlib
