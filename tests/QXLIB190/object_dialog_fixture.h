// object_dialog_fixture.h - what the tests of the open and object-in-object dialogs share: libraries on the
// test's drive, a VM session over them, and a run of a dialog answered by the test.
#pragma once

#include <automation.h>
#include <qxvm190.h>

#include <functional>
#include <string>
#include <vector>

#include "entry_test_support.h"
#include "entrydialogs/objectdialogs/object_dialogs.h"
#include "testkit/automation_guard.h"

namespace objectdialogtest {

using Act = std::function<void(HWND dialog)>;

// The texts of the selected rows of a list box with several selections.
std::vector<std::u16string> SelectedLines(HWND list);
void Click(HWND dialog, int id);

class ObjectDialogFixture : public entrytest::EntryFixture {
 protected:
  void TearDown() override;

  // A new VM session over the libraries, in that order, for the test's context or the one given; the test's
  // is closed at the end.
  void OpenSession(const std::vector<std::u16string>& libraries, IdeContext* context = nullptr);
  std::u16string CurrentLibrary();

  // Runs a dialog through run(result), which must show one whose caption holds caption; act answers it. The
  // result, with outcome -1 when no dialog came.
  OpenObjectResult RunDialog(const std::function<void(OpenObjectResult*)>& run, Act act, std::u16string caption = u"");

  testkit::AutomationGuard m_guard;
};

}  // namespace objectdialogtest
