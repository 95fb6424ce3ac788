// framework_browser_strings.cpp - texts of the universal browser core.
#include "resources/register.h"

namespace qxlib {
namespace {

void RegisterBrowserStrings(HINSTANCE instance) {
  platform::RegisterStrings(instance, {
      {30491, u"Library List"},
      {30699, u"Gridlet Project"},
  });
}

const ResourceTable kBrowserStrings(RegisterBrowserStrings);

}  // namespace
}  // namespace qxlib
