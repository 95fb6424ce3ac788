// entry_commands_strings.cpp - the texts of the library painter's delete, inherit, open and edit commands.
#include "resources/register.h"

namespace qxlib {
namespace {

// Where a text holds %s, the caller must format it with exactly one string: 30090 with "w_main"
// gives "Delete library entry w_main?". Texts on similar subjects are not interchangeable: 30360
// names the open entry through %s, while 30661 says much the same without a placeholder.
void RegisterEntryCommandStrings(HINSTANCE instance) {
  // 30498 packs four button labels into one string, split at "\n": "&Yes", "Yes to &All", "&No"
  // and "Cancel". The labels have no ids of their own, so their order is what tells them apart; a
  // translation must keep four lines in this order. The ampersand marks the access key. In 30360
  // the line breaks set the entry name on its own line, so it must not be split the same way.
  platform::RegisterStrings(
      instance,
      {
          {30089, u"Deleting %s"},
          {30090, u"Delete library entry %s?"},
          {30253, u"Deletion of library entry failed. Continue?"},
          {30261, u"Delete failed. The current application\ncannot be deleted. Continue?"},
          {30294, u"Deletion of library entry"},
          {30360, u"Cannot delete library entry:\n%s\nIt, or one of its descendants, is currently open in another painter."},
          {30497, u"Confirm library object delete"},
          {30498, u"&Yes\nYes to &All\n&No\nCancel"},
          {30513, u"%s is not a target in your current workspace.\nWould you like to add this target to your current workspace?"},
          {30519, u"Inherit"},
          {30544, u"Delete file %s?"},
          {30545, u"Cannot delete file %s. Access denied."},
          {30558, u"Delete directory %s and all of its contents?"},
          {30559, u"Cannot delete directory %s. Access denied."},
          {30560, u"Cannot delete directory %s due to items that could not be deleted."},
          {30642, u"Cannot edit an object when a full or incremental build is in progress."},
          {30647, u"Cannot delete a target that is in the current workspace."},
          {30661, u"The object cannot be deleted while it is open in a painter."},
          {30680, u"Either the edit source window or object painter window is open. Please close the window and try again"},
          {30681, u"Edit Source"},
          {30708, u"There must be an open project to complete this operation."},
          {30712, u"Delete Directory"},
          {30713, u"Delete failed. At least one library in this folder\nhas been loaded into current workspace."},
          {30723, u"Edit Gridlet Object"},
          {30724, u"This Gridlet object is open in the SQL Select painter. Select the Return button in the PainterBar to continue working in the Gridlet painter."},
          {30725, u"Edit Report Object"},
          {30726, u"This report is open in the SQL Select painter. Select the Return button in the PainterBar to continue working in the Report painter."},
      });
}

// The function above runs through this object alone; removing the object would leave the commands
// without their texts while the file still compiled.
const ResourceTable kEntryCommandStrings(RegisterEntryCommandStrings);

}  // namespace
}  // namespace qxlib
