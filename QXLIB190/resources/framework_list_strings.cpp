// framework_list_strings.cpp - texts of the list browser of its own: its column titles. The texts it shares
// with the tree and the menus (types, navigation labels, the rename message) are in their tables.
#include "resources/register.h"

namespace qxlib {
namespace {

void RegisterListStrings(HINSTANCE instance) {
  platform::RegisterStrings(instance, {
                                          {30001, u"Modification Date"},
                                          {30003, u"Size"},
                                          {30006, u"Name"},
                                          {30562, u"Type"},
                                          {30563, u"Attributes"},
                                      });
}

const ResourceTable kListStrings(RegisterListStrings);

}  // namespace
}  // namespace qxlib
