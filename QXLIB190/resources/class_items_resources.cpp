// class_items_resources.cpp - the class-browser items below a library entry: the strip of member images and
// the texts of their categories and commands.
#include "resources/register.h"

namespace qxlib {
namespace {

void RegisterClassItemResources(HINSTANCE instance) {
  // Ten member images, 16 x 16 in one strip; the Orvalang branch uses the first four.
  platform::RegisterBitmap(instance, 8169, {16 * 10, 16});
  platform::RegisterStrings(instance, {
                                          {1630, u"Edit the selected object with the appropriate painter"},
                                          {30601, u"Controls"},
                                      });
}

const ResourceTable kClassItemResources(RegisterClassItemResources);

}  // namespace
}  // namespace qxlib
