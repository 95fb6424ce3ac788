// scc_vexa_strings.cpp - the texts the open-library-API sessions log when they have no client.
#include "resources/register.h"

namespace qxlib {
namespace {

void RegisterSccVexaStrings(HINSTANCE instance) {
  platform::RegisterStrings(instance, {
                                          {7098, u"Unable to obtain required Source Control Interface.  %s"},
                                          {7099, u"  Operation cannot continue."},
                                      });
}

const ResourceTable kSccVexaStrings(RegisterSccVexaStrings);

}  // namespace
}  // namespace qxlib
