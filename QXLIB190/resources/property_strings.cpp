// property_strings.cpp - the texts of the property pages.
#include "resources/register.h"

namespace qxlib {
namespace {

void RegisterPropertyStrings(HINSTANCE instance) {
  platform::RegisterStrings(instance, {
                                          {30548, u"%u bytes"},
                                          {30549, u"AM"},
                                          {30550, u"PM"},
                                      });
}

const ResourceTable kPropertyStrings(RegisterPropertyStrings);

}  // namespace
}  // namespace qxlib
