// scc_settings_strings.cpp - the texts of the source-control settings functions that Orvalang calls.
#include "resources/register.h"

namespace qxlib {
namespace {

void RegisterSccSettingsStrings(HINSTANCE instance) {
  platform::RegisterStrings(instance, {
                                          {7003, u"SOFTWARE\\SourceCodeControlProvider"},
                                      });
}

const ResourceTable kSccSettingsStrings(RegisterSccSettingsStrings);

}  // namespace
}  // namespace qxlib
