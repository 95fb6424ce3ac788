// tree_browser_resources.cpp - texts and state images of the tree browser.
#include "resources/register.h"

namespace qxlib {
namespace {

// The state images, in the order the tree's state image list holds them.
constexpr UINT kStateBitmaps[] = {8029, 8030, 8031, 8165, 8166, 8171, 8172, 8182,
                                  8183, 8184, 8187, 8188, 8189, 8193, 8194};

void RegisterTreeBrowserResources(HINSTANCE instance) {
  platform::RegisterStrings(instance, {
                                          {30076, u"No Label Found!"},
                                          {30079, u"Library"},
                                          {30427, u"Drive"},
                                          {30428, u"Folders"},
                                          {30430, u"Libraries"},
                                          {30431, u"Library"},
                                          {30503, u"Workspaces"},
                                          {30507, u"Targets"},
                                          {30510, u"Files"},
                                          {30511, u"File"},
                                          {30514, u"(No Workspace)"},
                                          {30625, u"Cannot rename %s: A file with the name you specified "
                                                  u"already exists."},
                                          {30699, u"Gridlet Project"},
                                          {30704, u"(No Project)"},
                                          {30718, u"Namespace"},
                                          {30746, u".NET Assemblies"},
                                          {30747, u".NET Assembly"},
                                      });
  for (UINT bitmap : kStateBitmaps) platform::RegisterBitmap(instance, bitmap, {7, 16});
}

const ResourceTable kTreeBrowserResources(RegisterTreeBrowserResources);

}  // namespace
}  // namespace qxlib
