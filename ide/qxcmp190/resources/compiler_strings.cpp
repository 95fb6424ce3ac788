// compiler_strings.cpp - the compiler's texts of the messages recorded by number.
#include "resources/compiler_strings.h"

namespace qxcmp {

void RegisterCompilerStrings(HINSTANCE instance) {
  platform::RegisterStrings(instance, {
                                          {765, u"regeneration failed"},
                                          {766, u"library not in the library list"},
                                          {767, u"entry open in a painter"},
                                      });
}

}  // namespace qxcmp
