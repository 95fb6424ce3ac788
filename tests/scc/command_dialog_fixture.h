// command_dialog_fixture.h - the library painter on the sample workspace with alice's real client on the
// folder-server provider (server T:\server, project "sample", her folder the sample's): the source-control
// command dialog run as the painter runs it, its lines read back, and the items a test selects.
#pragma once

#include <automation.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "framework/holders/interface_ptr.h"
#include "painter_fixture.h"
#include "scc/source_control.h"
#include "testkit/automation_guard.h"

namespace scctest {

// One line of the dialog's check list.
struct DialogLine {
  std::u16string text;
  bool checked = false;
  LONG status = 0;
  bool operator==(const DialogLine&) const = default;
};

// What SCC_RunCommandDialog handed back.
struct DialogResult {
  LONG confirmed = 0;
  std::vector<std::u16string> checked;  // the "URL" of each checked item
  bool gotEnumerator = false;
  std::u16string comment;               // "<untouched>" when the comment out parameter was left alone
  void* options = nullptr;
};

class CommandDialogTest : public paintertest::PainterTest {
 protected:
  static constexpr char16_t kProvider[] = u"SCC Folder Server";

  void SetUp() override;
  void TearDown() override;

  // alice's client with the provider's further registry numbers (such as "Capabilities"), connected and bound to
  // the workspace; unattended, so no status refresh of its own runs.
  void ConnectAlice(const std::map<std::u16string, unsigned>& numbers = {});
  // Files of the sample folder, written and, when asked, added by alice.
  std::vector<std::u16string> SampleFiles(const std::vector<std::string>& names, bool add);

  InterfacePtr<IUnknown> FileItem(const std::u16string& path) const;
  // Runs the dialog for the items as the painter does; act works in it (the dialog's window) and ends it.
  DialogResult Run(LONG command, const std::vector<InterfacePtr<IUnknown>>& items,
                   const std::function<void(HWND dialog)>& act);

  // The output window gets a tab the log did not add, so that the end of a run keeps the "Source Control"
  // lines to look at.
  void KeepSccLog();
  // The record the server keeps of an archive file by its name ("w_main.srw"); empty when it has none.
  std::string ServerRecord(const std::string& name) const;
  // The bytes of a version the server keeps of an archive file; empty when it has none.
  std::string ServerVersion(const std::string& name, const std::string& version) const;
  // The "Source Control" lines of the output window, and all of them as one text for failure messages.
  std::vector<std::u16string> SccLog() const;
  std::string SccLogText() const;
  // How often the line was written to the "Source Control" tab.
  size_t SccLogged(const std::u16string& line) const;

  // The lines of the dialog's check list as they are now.
  static std::vector<DialogLine> Lines(HWND dialog);
  static HWND List(HWND dialog);

  testkit::AutomationGuard m_guard;
  CQX_SourceControl* m_scc = nullptr;
};

}  // namespace scctest
