// register.cpp - puts every resource table of the module in place.
#include "resources/register.h"

namespace qxlib {

void RegisterResources(HINSTANCE instance) {
  (void)instance;  // the tables join as the subsystems that own them are built
}

}  // namespace qxlib
