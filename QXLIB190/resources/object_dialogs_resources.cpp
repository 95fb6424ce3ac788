// object_dialogs_resources.cpp - what the dialogs that list library objects share: the bitmaps of their
// library lists and the setting keys read by string id.
#include "resources/register.h"

namespace qxlib {
namespace {

void RegisterObjectDialogsResources(HINSTANCE instance) {
  platform::RegisterStrings(instance, {
                                          {10127, u"InformationMessages"},
                                          {10128, u"ObsoleteMessages"},
                                          {30079, u"Library"},
                                          {30097, u"qx"},
                                      });
  platform::RegisterBitmap(instance, 8035, {16, 16});
  platform::RegisterBitmap(instance, 8027, {16, 16});
  platform::RegisterBitmap(instance, 8036, {16, 16});
}

const ResourceTable kObjectDialogsResources(RegisterObjectDialogsResources);

}  // namespace
}  // namespace qxlib
