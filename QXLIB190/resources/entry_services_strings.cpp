// entry_services_strings.cpp - the texts of the entry services' message boxes and log.
#include "resources/register.h"

namespace qxlib {
namespace {

void RegisterEntryServicesStrings(HINSTANCE instance) {
  platform::RegisterStrings(instance, {
                                          {30079, u"Library"},
                                          {30581, u"Source Control"},
                                      });
}

const ResourceTable kEntryServicesStrings(RegisterEntryServicesStrings);

}  // namespace
}  // namespace qxlib
