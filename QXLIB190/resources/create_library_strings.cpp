// create_library_strings.cpp - the texts of "Create Library".
#include "resources/register.h"

namespace qxlib {
namespace {

void RegisterCreateLibraryStrings(HINSTANCE instance) {
  // 30247 is one text for several possible causes, so it does not tell the user which one applied.
  // Its "\n" breaks and leading spaces form the numbered list; keep them when adding a cause.
  platform::RegisterStrings(instance,
                            {
                                {1610, u"Create new library"},
                                {30084, u"Create Library"},
                                {30247, u"Create failed. Possible causes:\n 1 - Library already exists\n 2 - Invalid "
                                        u"library name\n 3 - Invalid path name\n 4 - Out of disk space"},
                            });
}

const ResourceTable kCreateLibraryStrings(RegisterCreateLibraryStrings);

}  // namespace
}  // namespace qxlib
