// menu_rules_strings.cpp - the texts the menu rules give the source-control items, and those of the C#
// solution chooser.
#include "resources/register.h"

namespace qxlib {
namespace {

void RegisterMenuRuleStrings(HINSTANCE instance) {
  platform::RegisterStrings(instance, {
                                          {30541, u"Run %s..."},
                                          {30546, u"(No Administration Tool)"},
                                          {30610, u"%s Properties..."},
                                          {30788, u"Import C# Solution..."},
                                          {30791, u"Solution Files (*.sln)"},
                                      });
}

const ResourceTable kMenuRuleStrings(RegisterMenuRuleStrings);

}  // namespace
}  // namespace qxlib
