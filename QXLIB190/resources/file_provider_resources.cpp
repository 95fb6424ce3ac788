// file_provider_resources.cpp - the texts and icons of the file provider's computer, drive, folder, file and
// library-list items.
#include "resources/register.h"

namespace qxlib {
namespace {

// The closed and open folder icons, 8008 and 8009, are registered with the item defaults in
// framework_items_images.cpp, so they are not repeated here.
void RegisterFileProviderResources(HINSTANCE instance) {
  // In the command texts the ampersand marks the access key, and the two imports use different
  // letters: "o" in "Imp&ort Folder..." and "m" in "I&mport Files...". It is part of the string,
  // so a comparison with the plain word "Build" fails against "&Build".
  platform::RegisterStrings(instance, {
                                          {30080, u"*.qxl"},
                                          {30424, u"My Computer"},
                                          {30425, u"Computer"},
                                          {30426, u"Drives"},
                                          {30492, u"Library List Libraries"},
                                          {30521, u"&New..."},
                                          {30536, u"Rena&me"},
                                          {30537, u"&Build"},
                                          {30615, u"New Fo&lder"},
                                          {30623, u"Imp&ort Folder..."},
                                          {30624, u"I&mport Files..."},
                                          {30789, u"Remove C# Solution..."},
                                          {30790, u"Refresh"},
                                          {30793, u"Open Containing Folder"},
                                          {30814, u"View/Edit in Quillet"},
                                      });
  // These icons are 16 x 16, the same size as the default folder icons, so they can share one
  // image list.
  platform::RegisterIcon(instance, 8003, {16, 16});  // computer
  platform::RegisterIcon(instance, 8004, {16, 16});  // fixed drive
  platform::RegisterIcon(instance, 8005, {16, 16});  // network drive
  platform::RegisterIcon(instance, 8006, {16, 16});  // removable drive
  // The drive icons are not one run of ids: 8004 to 8006 are followed by 8010. A drive type has to
  // be mapped to its icon case by case, not by adding an offset.
  platform::RegisterIcon(instance, 8010, {16, 16});  // CD-ROM drive
  platform::RegisterIcon(instance, 8157, {16, 16});  // any file
  platform::RegisterIcon(instance, 8185, {16, 16});  // server page
}

const ResourceTable kFileProviderResources(RegisterFileProviderResources);

}  // namespace
}  // namespace qxlib
