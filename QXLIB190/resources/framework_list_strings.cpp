// framework_list_strings.cpp - texts of the list browser: its column titles, the types it compares rows
// with, its context menu's navigation labels and its rename message.
#include "resources/register.h"

namespace qxlib {
namespace {

void RegisterListStrings(HINSTANCE instance) {
  platform::RegisterStrings(instance, {
                                          {30001, u"Modification Date"},
                                          {30003, u"Size"},
                                          {30006, u"Name"},
                                          {30074, u"&Back to "},
                                          {30075, u"&Forward to "},
                                          {30076, u"No Label Found!"},
                                          {30077, u"&Back"},
                                          {30078, u"&Forward"},
                                          {30079, u"Library"},
                                          {30427, u"Drive"},
                                          {30428, u"Folders"},
                                          {30430, u"Libraries"},
                                          {30431, u"Library"},
                                          {30503, u"Workspaces"},
                                          {30507, u"Targets"},
                                          {30510, u"Files"},
                                          {30511, u"File"},
                                          {30562, u"Type"},
                                          {30563, u"Attributes"},
                                          {30625, u"Cannot rename %s: A file with the name you specified already exists."},
                                          {30746, u".NET Assemblies"},
                                          {30747, u".NET Assembly"},
                                      });
}

const ResourceTable kListStrings(RegisterListStrings);

}  // namespace
}  // namespace qxlib
