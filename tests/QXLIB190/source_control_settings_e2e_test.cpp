// The viewers a user chooses in the source-control settings, found through the open-file dialog as the
// programs the system runs ("NAME.exe"), are the ones Git Diff and SVN Show Log then start from the menus.
#include <painter_exports.h>
#include <gtest/gtest.h>

#include <automation.h>
#include <qxsys190.h>

#include <string>

#include "source_control_e2e.h"
#include "sourcecontrol_interfaces.h"
#include "testkit/automation_guard.h"


namespace sctest {
namespace {

constexpr char16_t kCaption[] = u"Source Control Advanced Settings";

struct ChosenViewerCase {
  const char* name;
  LONG system;
  bool diffPage;            // else the show-log page
  const char16_t* program;  // the recording program beside the tests, by the name the system runs it by
  const char16_t* item;
  UINT command;
  const char16_t* title;
  const char16_t* started;
  const char* seen;         // what the viewer's record holds
};

class ChosenViewerTest : public PainterCommandTest, public testing::WithParamInterface<ChosenViewerCase> {
 protected:
  // Opens the settings as the advanced-options entry does and picks the program with the "..." button.
  void ChooseInSettings(const ChosenViewerCase& c, const std::u16string& program) {
    auto* ui = static_cast<SourceControlNS::ISourceControlUserUI*>(CreateSourceControlInterface(0));
    ASSERT_NE(nullptr, ui);
    testkit::AutomationGuard guard;
    guard.OnDialog(kCaption, [&](const automation::Modal& modal) {
      HWND dialog = modal.window;
      if (c.diffPage) {
        HWND list = automation::FindControl(dialog, 125);
        ASSERT_TRUE(automation::SelectRowByText(list, u"Other"));
        ASSERT_TRUE(automation::ReplaceText(automation::FindControl(dialog, 126), u"%base %mine"));
        ASSERT_TRUE(automation::Click(automation::FindControl(dialog, 122)));
      } else {
        HWND tree = GetDlgItem(dialog, 121);
        ASSERT_TRUE(automation::SelectTreeItem(tree, automation::FindTreeItem(tree, u"Show Log")));
        ASSERT_TRUE(automation::Click(automation::FindControl(dialog, 129)));
      }
      ASSERT_TRUE(automation::ClickButton(dialog, u"OK"));
    });
    guard.OnFileDialog(c.diffPage ? u"Select show diff application" : u"Select show log application", {program});
    EXPECT_EQ(1, ui->ShowSettingsDialog(m_context->serviceProvider, c.system, 0, kCaption));
    ui->Release();
  }
};

TEST_P(ChosenViewerTest, TheMenuStartsTheChosenProgram) {
  const ChosenViewerCase& c = GetParam();
  if (c.system == SourceControlNS::kSystemGit)
    UseGit();
  else
    UseSvn(false);
  Edit("ws_objects/app.qxl.src/w_main.srw", "// mine");
  WCHAR self[MAX_PATH] = {};
  std::u16string program(self, GetModuleFileNameW(nullptr, self, MAX_PATH));
  program = program.substr(0, program.rfind(u'\\') + 1) + c.program;
  ChooseInSettings(c, program);
  const std::u16string title = c.title;
  const Lines lines = Run(c.item, c.command, u"", nullptr, title + u" completed.");
  EXPECT_EQ((Lines{title, c.started, title + u" completed."}), lines);
  const std::string record = TakeViewerRecord();
  EXPECT_NE(std::string::npos, record.find(c.seen)) << record;
}

INSTANTIATE_TEST_SUITE_P(
    Painter, ChosenViewerTest,
    testing::Values(ChosenViewerCase{"GitDiff", SourceControlNS::kSystemGit, true, u"qxdiffview.exe",
                                     u"app/app.qxl (T:\\ws)/w_main", 1662, u"Git Diff",
                                     u"Started the diff viewer successfully.", "\n+// mine"},
                    ChosenViewerCase{"SvnShowLog", SourceControlNS::kSystemSubversion, false, u"qxlogview.exe",
                                     u"app/app.qxl (T:\\ws)", 1663, u"SVN Show Log",
                                     u"Started the log viewer successfully.", "argument: /path:"}),
    [](const testing::TestParamInfo<ChosenViewerCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sctest
