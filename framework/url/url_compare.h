// url_compare.h - the two ways the browsers tell whether two URLs name the same item.
#pragma once

#include <qxshr190.h>

namespace qxlib {

// Part by part over the identity parts, so that the order of parameters and parameters that do not name
// the item ("host", "parentType", ...) make no difference. A text that does not parse matches nothing.
bool SameItemUrl(IStringObject* a, IStringObject* b);

// The whole texts compared by the string service; a missing text matches nothing.
bool SameUrlText(IStringObject* a, IStringObject* b);

}  // namespace qxlib
