// string_object.h - making string objects and reading their text inside the module.
#pragma once

#include <string>
#include <string_view>

#include "qxshr190/objects.h"
#include "ref_counted.h"

namespace shr {

// A new string object with one reference, or null when memory runs out.
IStringObject* MakeString(std::u16string_view text);
// The text of any string object; empty for null.
std::u16string_view TextOf(IStringObject* string);
// The text of an object that answers as a string object; false when it does not.
bool TextOfObject(IUnknown* object, std::u16string& text);

}  // namespace shr
