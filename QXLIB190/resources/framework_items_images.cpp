// framework_items_images.cpp - the closed and open folder icons every item registers as its default images.
#include "resources/register.h"

namespace qxlib {
namespace {

void RegisterItemImages(HINSTANCE instance) {
  platform::RegisterIcon(instance, 8008, {16, 16});  // closed folder
  platform::RegisterIcon(instance, 8009, {16, 16});  // open folder
}

const ResourceTable kItemImages(RegisterItemImages);

}  // namespace
}  // namespace qxlib
