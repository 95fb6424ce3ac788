// entry_test_support.h - what the tests of the entry lists, the opening of entries and the guards share: an
// IDE context record of their own and libraries written by the real container on the test's drive.
#pragma once

#include <qxshr190.h>
#include <qxsys190/context.h>
#include <windows.h>

#include <string>
#include <vector>

#include "testkit/testkit.h"

namespace entrytest {

struct EntrySpec {
  std::u16string name;     // with its suffix
  std::u16string comment;
  std::u16string text = {};  // the entry's UTF-16 text; empty: "source of <name>"
};

// The text of a control below the window; "<none>" when there is no such control.
std::u16string ControlText(HWND root, int id);
// The names of the library's entries in name order; {"<no library>"} when it does not open.
std::vector<std::u16string> EntryNames(const std::u16string& library);
// Whether the IDE was asked to show that help page since the IDE's events were last taken; takes them.
bool HelpPageShown(UINT page);

class EntryFixture : public testkit::DriveSandbox {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes a new library of those entries on the drive and answers its path.
  std::u16string MakeLibrary(std::u16string_view relative, const std::vector<EntrySpec>& entries);

  IdeContext m_context{};
  IQX_ServiceContainer* m_services = nullptr;
};

}  // namespace entrytest
