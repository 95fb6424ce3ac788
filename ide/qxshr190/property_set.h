// property_set.h - name-to-value sets inside the module.
#pragma once

#include "qxshr190/objects.h"

namespace shr {

// A new empty set with one reference, or null.
IPropertySetObject* MakePropertySet();

class ObjectMap;
// The names and values of a set this module made, read in place; null for a set made elsewhere.
const ObjectMap* OwnMapOf(IPropertySetObject* set);

}  // namespace shr
