// scc_status_strings.cpp - texts of the painter's source-control Differences, History, Properties, Refresh
// Status and Check In commands.
#include "resources/register.h"

namespace qxlib {
namespace {

// Registers the texts of comparing, checking in and refreshing status, once, as the constant below
// is built.
void RegisterSccStatusStrings(HINSTANCE instance) {
  // 7085 needs a name and a version, in that order, while 7087 serves when there is only a name.
  // With "w_main" and "3", 7085 reads "w_main version 3 successfully checked in". 30343 repeats an
  // entry of the commands table and must keep the same words.
  platform::RegisterStrings(instance, {
                                          {1632, u"Compare Object with Archived Version"},
                                          {7085, u"%s version %s successfully checked in"},
                                          {7087, u"Successfully checked in %s"},
                                          {7208, u"Reloading %s into QXL"},
                                          {30158, u"Checking in selected items..."},
                                          {30245, u"Comparing Differences in %s . . ."},
                                          {30343, u"Status Refresh for library entry failed."},
                                          {30605, u"Failed to check in %s"},
                                          {30669, u"This operation is allowed only for objects that are checked "
                                                  u"out by you."},
                                      });
}

const ResourceTable kSccStatusStrings(RegisterSccStatusStrings);

}  // namespace
}  // namespace qxlib
