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
                                          {30431, u"Library"},
                                          {30514, u"(No Workspace)"},
                                          {30625, u"Cannot rename %s: A file with the name you specified "
                                                  u"already exists."},
                                          {30704, u"(No Project)"},
                                          {30718, u"Namespace"},
                                          {30747, u".NET Assembly"},
                                      });
  for (UINT bitmap : kStateBitmaps) platform::RegisterBitmap(instance, bitmap, {7, 16});
}

const ResourceTable kTreeBrowserResources(RegisterTreeBrowserResources);

}  // namespace
}  // namespace qxlib
