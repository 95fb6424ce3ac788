// framework_list_images.cpp - the state images of the list browser's rows, 7 by 16 pixels each.
#include "resources/register.h"

namespace qxlib {
namespace {

void RegisterListImages(HINSTANCE instance) {
  for (int id : {8030, 8031, 8165, 8029, 8166, 8171, 8172, 8183, 8182, 8184, 8187, 8188, 8189, 8190})
    platform::RegisterBitmap(instance, id, {7, 16});
}

const ResourceTable kListImages(RegisterListImages);

}  // namespace
}  // namespace qxlib
