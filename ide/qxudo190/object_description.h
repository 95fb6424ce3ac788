// object_description.h - the printed description of a library object, from its entry and its class.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qxudo {

// The lines describing the object of an entry ("w_main.srw", or its compiled name "w_main.win") of the
// library, its members as the session's class queries answer them. False when the library does not open or
// holds neither the entry's source nor its compiled entry.
bool DescribeObject(void* session, const std::u16string& library, std::u16string_view entry,
                    std::vector<std::u16string>* lines);

}  // namespace qxudo
