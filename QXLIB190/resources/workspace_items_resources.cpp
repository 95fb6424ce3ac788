// workspace_items_resources.cpp - the texts and icons of the workspace, target and Gridlet project items and
// of the menu commands they share.
#include "resources/register.h"

namespace qxlib {
namespace {

// Registers menu texts, two read-only messages and two icons for the items of the workspace tree,
// once, as the constant below is built. The same menu texts can serve several kinds of item, so
// changing one changes each menu that loads it.
void RegisterWorkspaceItemResources(HINSTANCE instance) {
  // The ampersand marks the access key. Some texts share a letter, such as "&Close" and "&Close
  // Project", or "&Incremental Build" and "M&igrate Web"; in one menu, a shared letter only moves
  // between the entries instead of running one. A literal ampersand has to be written as two.
  platform::RegisterStrings(instance, {
                                          {30522, u"R&un"},
                                          {30523, u"&Debug"},
                                          {30524, u"&Incremental Build"},
                                          {30525, u"&Full Build"},
                                          {30526, u"&Migrate..."},
                                          {30532, u"Open Workspace"},
                                          {30538, u"&Close"},
                                          {30631, u"&Add Target..."},
                                          {30637, u"Workspace %s is read-only - cannot complete operation."},
                                          {30700, u"&New..."},
                                          {30701, u"&Open Project..."},
                                          {30702, u"&Close Project"},
                                          {30703, u"New &Library..."},
                                          {30705, u"&Build Deployment..."},
                                          {30706, u"Project file '%s' is read-only - cannot complete operation."},
                                          {30709, u"Deploy To &EP"},
                                          {30711, u"M&igrate Web"},
                                          {30716, u"<No Namespace Items>"},
                                          {30750, u"Set as &Current Target"},
                                          {30785, u"&Library List..."},
                                          {30786, u".NET &Assemblies..."},
                                      });
  platform::RegisterIcon(instance, 9000, {16, 16});  // workspace
  // One image serves both kinds of item, so a new picture here changes both.
  platform::RegisterIcon(instance, 9002, {16, 16});  // target, Gridlet project
}

const ResourceTable kWorkspaceItemResources(RegisterWorkspaceItemResources);

}  // namespace
}  // namespace qxlib
