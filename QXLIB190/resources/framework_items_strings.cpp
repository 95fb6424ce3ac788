// framework_items_strings.cpp - the texts the item base and the item utilities compare types with.
#include "resources/register.h"

namespace qxlib {
namespace {

// These texts serve as values to compare with, not just as labels. Changing a letter, or the space
// in "User Object", changes which items match.
void RegisterItemStrings(HINSTANCE instance) {
  // The entry types take the odd ids from 30433 to 30455. Similar words elsewhere are separate
  // strings: a pipeline is "Pipeline" here but "Data Pipeline" in 30198, so the two must not be
  // compared with each other.
  platform::RegisterStrings(instance, {
                                          {30433, u"Application"},
                                          {30435, u"Menu"},
                                          {30437, u"Window"},
                                          {30439, u"User Object"},
                                          {30441, u"Function"},
                                          {30443, u"Structure"},
                                          {30445, u"Gridlet"},
                                          {30447, u"Query"},
                                          {30449, u"Pipeline"},
                                          {30451, u"Form"},
                                          {30453, u"Project"},
                                          {30455, u"Proxy"},
                                          {30503, u"Workspaces"},
                                          {30507, u"Targets"},
                                      });
}

const ResourceTable kItemStrings(RegisterItemStrings);

}  // namespace
}  // namespace qxlib
