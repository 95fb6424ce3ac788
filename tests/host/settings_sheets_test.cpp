// settings_sheets_test.cpp - the settings sheets of the open workspace ({4D291CC1} slot 6), of a target
// ({4D291CC3} slot 6) and of the open project ({4D291CC7} slot 6), reached by slot as their callers reach them:
// each shows its object's file and list, and Cancel answers 0 with the file untouched.
#include <automation.h>
#include <ide_target_settings.h>
#include <testkit/automation_guard.h>

#include <fstream>

#include "host_fixture.h"

namespace {

std::string SheetHostFileText(const std::filesystem::path& path) {
  std::ifstream file(path);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

class SettingsSheetSlotsTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    const std::u16string library = Path(u"app.qxl");
    ASSERT_EQ(0, ShrLibraryCreate(nullptr, library.c_str(), u""));
    ASSERT_TRUE(qxhost::WriteTargetFile({Path(u"app.qxt"), u"app", library, {library}}));
    qxhost::TargetDefinition web{Path(u"web.qxt"), u"web", library, {}, {Path(u"shop.meta")}, 0, Path(u"site")};
    ASSERT_TRUE(qxhost::WriteTargetFile(web));
    ASSERT_TRUE(qxhost::WriteWorkspaceFile({Path(u"demo.qxw"), {Path(u"app.qxt"), web.path}, {}}));
  }
  // The interface of the object, asked by identifier; a reference for the caller.
  static IUnknown* AskedFor(IUnknown* object, const IID& id) {
    void* out = nullptr;
    if (!object || FAILED(object->QueryInterface(id, &out))) return nullptr;
    return static_cast<IUnknown*>(out);
  }
  // Slot 6 of the interface: the sheet, answered Cancel; what it showed, and its answer.
  std::u16string CancelledSheet(IUnknown* sheetInterface, const std::u16string& caption, LONG& answer) {
    std::u16string shown;
    testkit::AutomationGuard guard;
    guard.OnDialog(caption, [&](const automation::Modal& sheet) {
      shown = automation::Render(sheet.window);
      automation::ClickButton(sheet.window, u"Cancel");
    });
    answer = CallSlot<LONG>(sheetInterface, 6, static_cast<HWND>(nullptr));
    EXPECT_EQ(1u, guard.Seen().size());
    return shown;
  }
};

TEST_F(SettingsSheetSlotsTest, EachObjectsSheetShowsItsFileAndListAndCancelAnswersZero) {
  ASSERT_EQ(u"", m_host->OpenWorkspace(Path(u"demo.qxw")));
  auto* workspace = QueryService<IUnknown>(Services(), IID_IQX_IdeWorkspace);
  ASSERT_NE(nullptr, workspace);
  IUnknown* app = nullptr;
  IUnknown* web = nullptr;
  ASSERT_EQ(S_OK, CallSlot<HRESULT>(workspace, 9, u"app", &app));
  ASSERT_EQ(S_OK, CallSlot<HRESULT>(workspace, 9, u"web", &web));
  struct Case {
    const char* name;
    IUnknown* object;
    const IID* id;
    const char16_t* caption;
    std::vector<std::u16string> shown;
    const char* file;
  };
  const Case cases[] = {
      {"workspace", workspace, &IID_IQX_WorkspaceInfo, u"Workspace Properties", {Path(u"demo.qxw"), u"app", u"web"},
       "demo.qxw"},
      {"target", app, &IID_IQX_TargetName, u"Target Properties", {Path(u"app.qxt"), u"app", Path(u"app.qxl")},
       "app.qxt"},
      {"folder target", web, &IID_IQX_TargetName, u"Target Properties", {Path(u"site"), Path(u"shop.meta")},
       "web.qxt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = SheetHostFileText(HostPath() / c.file);
    IUnknown* sheetInterface = AskedFor(c.object, *c.id);
    ASSERT_NE(nullptr, sheetInterface);
    LONG answer = -1;
    const std::u16string shown = CancelledSheet(sheetInterface, c.caption, answer);
    sheetInterface->Release();
    EXPECT_EQ(0, answer);
    for (const auto& text : c.shown) EXPECT_NE(std::u16string::npos, shown.find(text)) << text::ToUtf8(shown);
    EXPECT_EQ(before, SheetHostFileText(HostPath() / c.file));
  }
  // A target's target-file interface names it at slot 3, as the settings object does.
  IUnknown* named = AskedFor(web, IID_IQX_TargetName);
  ASSERT_NE(nullptr, named);
  IStringObject* label = nullptr;
  ASSERT_EQ(S_OK, CallSlot<HRESULT>(named, 3, &label));
  EXPECT_EQ(u"web", TextOf(label));
  named->Release();
  // The settings object runs no sheet of its own.
  auto* settings = QueryService<IUnknown>(Services(), kTargetSettingsService);
  ASSERT_NE(nullptr, settings);
  IUnknown* settingsName = AskedFor(settings, IID_IQX_TargetName);
  ASSERT_NE(nullptr, settingsName);
  {
    testkit::AutomationGuard guard;  // any sheet would fail the test
    EXPECT_EQ(0, CallSlot<LONG>(settingsName, 6, static_cast<HWND>(nullptr)));
  }
  settingsName->Release();
  settings->Release();
  app->Release();
  web->Release();
  workspace->Release();
}

TEST_F(SettingsSheetSlotsTest, TheProjectSheetShowsTheProjectsLibraries) {
  MakeFile("gt.gtp", "app.qxl\n");
  m_host->Context()->ContextFlags = kContextGridletProject;
  ASSERT_EQ(u"", m_host->OpenProject(Path(u"gt.gtp")));
  auto* project = QueryService<IUnknown>(Services(), IID_IQX_IdeProject);
  ASSERT_NE(nullptr, project);
  IUnknown* info = AskedFor(project, IID_IQX_ProjectInfo);
  ASSERT_NE(nullptr, info);
  LONG answer = -1;
  const std::u16string shown = CancelledSheet(info, u"Project Properties", answer);
  EXPECT_EQ(0, answer);
  EXPECT_NE(std::u16string::npos, shown.find(Path(u"gt.gtp"))) << text::ToUtf8(shown);
  EXPECT_NE(std::u16string::npos, shown.find(Path(u"app.qxl"))) << text::ToUtf8(shown);
  EXPECT_EQ("app.qxl\n", SheetHostFileText(HostPath() / "gt.gtp"));
  info->Release();
  project->Release();
}

}  // namespace
