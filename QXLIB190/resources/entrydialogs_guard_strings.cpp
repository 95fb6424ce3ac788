// entrydialogs_guard_strings.cpp - texts of opening an entry and of the library-list and check-out guards.
#include "resources/register.h"

namespace qxlib {
namespace {

// Texts that differ by "Continue?", such as 30319 and 30320, separate a question from a plain
// notice, so the buttons of the message box must fit the one chosen.
void RegisterGuardStrings(HINSTANCE instance) {
  // Order and number of arguments matter. 30291 takes the operation, then the user: "Delete" and
  // "user1" give "Delete failed. Entry is checked out by user 'user1', ...". 30288 takes the entry
  // name, and 30319 the operation alone.
  platform::RegisterStrings(instance, {
      {30121, u"Cannot change the application when a window, menu, function, or user object painter is open."},
      {30288, u"'%s' is checked out by another user and cannot be overwritten. Open it anyway?"},
      {30291, u"%s failed. Entry is checked out by user '%s', but cannot be overwritten. Continue?"},
      {30298, u"%s failed. Entry is checked out by user '%s'."},
      {30299, u"%s failed. Entry is checked out by user '%s', but cannot be overwritten."},
      {30312, u"'%s' is not checked out and therefore cannot be overwritten. Open it anyway?"},
      {30319, u"%s failed. Entry is not checked out and therefore cannot be overwritten. Continue?"},
      {30320, u"%s failed. Entry is not checked out and therefore cannot be overwritten."},
      {30330, u"%s failed. Entry is checked out by user '%s', but cannot be deleted. Continue?"},
      {30500, u"%s is not in your current library list."},
      {30512, u"%s is not in any target in your current workspace."},
  });
}

const ResourceTable kGuardStrings(RegisterGuardStrings);

}  // namespace
}  // namespace qxlib
