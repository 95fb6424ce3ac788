// source_control_settings_resources.cpp - the source-control settings dialog: its page images.
#include "resources/register.h"

namespace qxlib {
namespace {

void RegisterSourceControlSettingsResources(HINSTANCE instance) {
  platform::RegisterIcon(instance, 1059, {16, 16});  // diff viewer page
  platform::RegisterIcon(instance, 1060, {16, 16});  // show log page
}

const ResourceTable kSourceControlSettingsResources(RegisterSourceControlSettingsResources);

}  // namespace
}  // namespace qxlib
