// copy_move_strings.cpp - texts of the painter's Copy and Move of library entries and of its Regenerate.
#include "resources/register.h"

namespace qxlib {
namespace {

// Copy and Move have parallel texts, 30087 with 30088 and 30251 with 30252, so a change of wording
// in one usually belongs in the other. Those ending in a question need a message box that offers a
// choice, not just OK.
void RegisterCopyMoveStrings(HINSTANCE instance) {
  // Rows are grouped by command, not sorted by id: 30698 is followed by 30254. Look through the
  // whole list before adding an id. Adjacent literals join into one string, so the space before a
  // break, as in "Invalid ", must stay.
  platform::RegisterStrings(
      instance,
      {
          {30087, u"Copying %s"},
          {30088, u"Moving %s"},
          {30251, u"Copy of library entry failed.\nPossible causes:\n 1 - Tried to copy to same library\n 2 - Invalid "
                  u"destination library name\n 3 - No write permisson\n\n Continue to next item?\n"},
          {30252, u"Move of library entry failed.\nPossible causes:\n 1 - Tried to move to same library\n 2 - Invalid "
                  u"destination library name\n 3 - No write permisson\n\n Continue to next item?\n"},
          {30262, u"Move of library entry failed. The current application\ncannot be moved. Continue?"},
          {30613, u"%s in source library is under source control. It cannot be moved. \nDo you want to continue?"},
          {30614, u"%s is under source control. It cannot be copied to a QXL in the same directory as the source "
                  u"QXL. \nDo you want to continue? "},
          {30698, u"The target file is not a valid Orvanta library."},
          {30254, u"Regeneration of library entry failed. Continue?"},
          {30259, u"Regenerate of library entry failed.\nDestination library is not in the\ncurrent library list. "
                  u"Continue?"},
          {30263, u"Regeneration of library entry failed.\nProbable library file I/O error. Continue?"},
          {30533, u"Regenerate"},
      });
}

const ResourceTable kCopyMoveStrings(RegisterCopyMoveStrings);

}  // namespace
}  // namespace qxlib
