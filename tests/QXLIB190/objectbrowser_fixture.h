// objectbrowser_fixture.h - the object Browser opened as the IDE opens it, on the sample workspace that
// `orvanta sample` writes, with the helpers its tests read the panes and put fixture objects with.
#pragma once

#include <automation.h>
#include <qxcmp190.h>
#include <qxhost/host.h>
#include <ide_services.h>
#include <qxsys190.h>

#include <memory>
#include <string>
#include <vector>

#include "objectbrowser/browser_dialog.h"
#include "objectbrowser/class_listing.h"
#include "objectbrowser/multi_tree.h"
#include "objectbrowser/object_tree.h"
#include "testkit/automation_guard.h"
#include "testkit/testkit.h"

namespace obtest {

inline constexpr int kEdit = 20060;

std::vector<std::u16string> RootLines(HWND tree);
std::vector<std::u16string> ChildLines(HWND tree, HTREEITEM parent);
HTREEITEM RootNamed(HWND tree, std::u16string_view text);
HTREEITEM ChildNamed(HWND tree, HTREEITEM parent, std::u16string_view prefix);
std::u16string ClipboardText();
void PutClipboardText(std::u16string_view text);
int Count(const std::vector<std::u16string>& lines, std::u16string_view text);
// Lines joined with CR LF, as the IDE stores its sources.
std::u16string SourceLines(std::initializer_list<std::u16string_view> lines);

class ObjectBrowserTest : public testkit::DriveSandbox {
 protected:
  void SetUp() override;
  void TearDown() override;

  HWND Dialog() const { return m_context && m_context->windows ? m_context->windows->browser : nullptr; }
  HWND Panes() const { return automation::FindControlByClass(Dialog(), kMultiTreeClass); }
  HWND Left() const { return qxlib::browser::LeftPane(Panes()); }
  HWND Right() const { return qxlib::browser::RightPane(Panes()); }
  HWND Tabs() const { return automation::FindControl(Dialog(), 10039); }

  void Open(DWORD request = 0);
  void SelectTab(int tab);
  void SelectLeft(std::u16string_view text);
  // The member lines under a heading of the right pane, the heading opened as a person opens it: root lines
  // have no buttons, a double click opens them.
  std::vector<std::u16string> Members(std::u16string_view heading);
  // A context-menu command of a pane, as the pane reports it to the dialog.
  void PaneCommand(HWND pane, int command);
  void Copy(HWND pane);
  // The current target's context, whose machine lists the classes.
  IdeContext* TargetContext();
  void* Vm() { return TargetContext()->vm; }
  DWORD ClassOf(const char16_t* name);
  // Writes a source entry into a library of the current target and imports it; false when it does not compile.
  bool PutObject(const std::u16string& library, const std::u16string& entry, const std::u16string& source,
                 const std::u16string& comment = u"");
  // Writes a source entry without importing it.
  bool PutSourceOnly(const std::u16string& library, const std::u16string& entry, const std::u16string& source);
  // The numbers of the messages in the compiler's list of the current target.
  std::vector<LONG> CompilerNumbers();

  std::unique_ptr<qxhost::IdeHost> m_host;
  IdeContext* m_context = nullptr;
  testkit::AutomationGuard m_guard;
};

}  // namespace obtest
