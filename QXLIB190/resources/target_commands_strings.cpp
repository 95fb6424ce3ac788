// target_commands_strings.cpp - texts of the painter's build, run, workspace, project, deploy and Remove
// Library commands, and of the replace question of the entry copy.
#include "resources/register.h"

namespace qxlib {
namespace {

// Registers the texts of the target and library commands and of the question asked before an entry
// is replaced. It runs once, when the constant below is built.
void RegisterTargetCommandStrings(HINSTANCE instance) {
  // 30345 takes five strings: the library, the object, the existing item, the date of the existing
  // item and the date of the new one. They share one type, so the compiler cannot notice a swap,
  // and swapped dates would make an older copy look newer to the user. Adjacent literals are
  // joined with nothing added, so the space at the end of a piece is needed. 30780 to 30782 hold
  // no access key, unlike the menu text 30522.
  platform::RegisterStrings(instance, {
                                          {30295, u"Copy Library Entry"},
                                          {30296, u"Move Library Entry"},
                                          {30345, u"The library %s already contains an object called %s.\n\nWould you "
                                                  u"like to replace the existing %s\n\tlast modified on %s\n\nwith "
                                                  u"this one?\n\tlast modified on %s"},
                                          {30529, u"Migrate"},
                                          {30632, u"Add Target To Workspace"},
                                          {30633, u"Open Workspace"},
                                          {30636, u"All painters in this target must be closed before the target can "
                                                  u"be removed."},
                                          {30644, u"QX cannot rebuild while painter is open."},
                                          {30645, u"%s is not a workspace."},
                                          {30660, u"Cannot create runtime when another painter is open."},
                                          {30692, u"All Object Painters of this target must be closed before the "
                                                  u"library can be removed."},
                                          {30693, u"Library can be removed only from System Tree."},
                                          {30708, u"There must be an open project to complete this operation."},
                                          {30780, u"Run"},
                                          {30781, u"Debug"},
                                          {30782, u"Deploy"},
                                      });
}

const ResourceTable kTargetCommandStrings(RegisterTargetCommandStrings);

}  // namespace
}  // namespace qxlib
