// property_set.h - name-to-value sets inside the module.
#pragma once

#include "qxshr190/objects.h"

namespace shr {

// A new empty set with one reference, or null.
IPropertySetObject* MakePropertySet();

}  // namespace shr
