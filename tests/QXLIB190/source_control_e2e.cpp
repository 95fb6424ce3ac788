// source_control_e2e.cpp - a person's source-control command in the painter's tree.
#include "source_control_e2e.h"

#include <automation.h>
#include <gtest/gtest.h>
#include <ide_services.h>
#include <qxshr190.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>

#include "commit_dialog_reading.h"
#include "entrydialogs/exportfile/export_file.h"
#include "framework/holders/interface_ptr.h"
#include "sourcecontrolui/commit_confirm_dialog.h"
#include "testkit/automation_guard.h"
#include "testkit/sample_repositories.h"

namespace sctest {
namespace {

// Network round trips of svnserve and the sanitizers' slowness both fit in it; a hung task still fails.
constexpr int kTaskWait = 60000;
// KeepOutputTab adds the tab under this title and OutputLines reads it by the same title, so both
// have to use this constant.
constexpr char16_t kOutputTab[] = u"Source Control";

}  // namespace

// Idle work runs first so that a pending refresh is done before the tree is read. The root's label
// is taken from the tree and put in front: with a root "app", "lib/w_main" is looked up as
// "app/lib/w_main". Null when the tree is empty.
HTREEITEM PainterCommandTest::TreeItem(const std::u16string& below) const {
  HWND tree = TreeControl();
  m_host->RunIdle();
  HTREEITEM root = TreeView_GetRoot(tree);
  if (!root) return nullptr;
  const std::u16string top = committest::ItemText(tree, root);
  return ExpandPath(tree, below.empty() ? top : top + u"/" + below);
}

menustest::MenuLines PainterCommandTest::MenuOf(const std::u16string& below) const {
  menustest::MenuLines lines;
  testkit::AutomationGuard guard;
  // The handler runs while the popup is open inside the right-click below. It copies the entries
  // and then cancels, as the menu can be read only while it is shown.
  guard.On(automation::ModalKind::PopupMenu, u"", [&](const automation::Modal& menu) {
    lines = menustest::RenderMenu(menu.menu);
    menu.cancel();
  });
  HTREEITEM item = TreeItem(below);
  EXPECT_NE(nullptr, item) << text::ToUtf8(below) << "\n" << automation::RenderUtf8(TreeControl());
  if (item) {
    EXPECT_TRUE(automation::RightClickTreeItem(TreeControl(), item));
  }
  automation::PumpMessages();
  return lines;
}

Lines PainterCommandTest::Run(const std::u16string& below, UINT command,
                                                  const std::u16string& caption, const Answer& answer,
                                                  const std::u16string& completed) const {
  // The tab must be there before the lines are counted and the command starts, or the task's lines
  // could vanish with the tab before they are read.
  KeepOutputTab();
  // Earlier commands may have left lines in the tab. With 5 lines before and 8 now, written()
  // returns the last 3; with no more than 5 it returns nothing.
  const size_t before = OutputLines().size();
  auto written = [&] {
    Lines lines = OutputLines();
    return lines.size() > before ? Lines(lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end()) : Lines{};
  };
  menustest::MenuLines menu;
  bool picked = false;
  testkit::AutomationGuard guard;
  // The entry is chosen by its label from inside the open popup. When the command is missing or
  // grayed the popup has to be cancelled, or it would stay open and block the right-click.
  guard.On(automation::ModalKind::PopupMenu, u"", [&](const automation::Modal& shown) {
    menu = menustest::RenderMenu(shown.menu);
    const std::u16string label = LabelOf(menu, command);
    picked = !label.empty() && automation::ChooseMenuItemByText(label);
    if (!picked) shown.cancel();
  });
  // An empty caption means that the command is expected to open no dialog, so none is registered.
  if (!caption.empty()) guard.OnDialog(caption, [&](const automation::Modal& dialog) { answer(dialog.window); });
  HTREEITEM item = TreeItem(below);
  EXPECT_NE(nullptr, item) << text::ToUtf8(below) << "\n" << automation::RenderUtf8(TreeControl());
  if (!item || !automation::RightClickTreeItem(TreeControl(), item)) return {};
  EXPECT_TRUE(picked) << "no entry " << command << " in the menu:\n" << testing::PrintToString(menu);
  if (!picked) return {};
  EXPECT_TRUE(committest::WaitUntil(
      [&] {
        // The output is read again on each try and searched for the whole line, so a line that
        // merely contains the completed text does not end the wait.
        const Lines lines = written();
        return std::find(lines.begin(), lines.end(), completed) != lines.end();
      },
      kTaskWait))
      << "the task never wrote " << text::ToUtf8(completed) << "; it wrote: " << testing::PrintToString(written())
      << testing::PrintToString(m_host->OutputTabs(u"Default"));
  // What the task posted on its way out (the tree's refresh) is handled before the test reads on.
  m_host->RunIdle();
  automation::PumpMessages();
  return written();
}

bool PainterCommandTest::Shows(const menustest::MenuLines& menu, UINT command) {
  return !LabelOf(menu, command).empty();
}

// The popup's own ids are its builder's; the engine's command rides along as the entry's data.
std::u16string PainterCommandTest::LabelOf(const menustest::MenuLines& menu, UINT command) {
  // The space and "#" belong to the suffix, so command 12 does not match an entry that ends in "
  // #112".
  const std::u16string data = u" #" + text::FromUtf8(std::to_string(command));
  for (const std::u16string& line : menu) {
    if (!line.ends_with(data)) continue;
    // Skips the indent and the first word, then takes the label up to the suffix. For command 120,
    // "  3 Show Log #120" has 17 characters: the label starts at 4 and ends at 17 - 5 = 12, giving
    // "Show Log".
    const size_t start = line.find(u' ', line.find_first_not_of(u' ')) + 1;
    const size_t grayed = line.find(u" [grayed]", start);
    const size_t end = grayed != std::u16string::npos ? grayed : line.size() - data.size();
    // A grayed entry gives an empty label, so Shows and Run treat it just like one that is not in
    // the menu.
    return grayed != std::u16string::npos ? u"" : line.substr(start, end - start);
  }
  return {};
}

bool PainterCommandTest::WaitForList(HWND dialog) {
  // The tree control being enabled is taken as the sign that the list has arrived. Reading rows or
  // clicking them before that may find nothing.
  return committest::WaitUntil([&] { return IsWindowEnabled(GetDlgItem(dialog, SourceControlNS::kCommitTree)); },
                               kTaskWait);
}

Lines PainterCommandTest::FileRows(HWND dialog) {
  return committest::Rows(GetDlgItem(dialog, SourceControlNS::kCommitTree));
}

bool PainterCommandTest::ClickRow(HWND dialog, const std::u16string& ending) {
  HWND tree = GetDlgItem(dialog, SourceControlNS::kCommitTree);
  HTREEITEM item = committest::FindEndingWith(tree, TreeView_GetRoot(tree), ending);
  // The check box is the item's state icon, so the click goes there and not on the label. False
  // when no row ends with the text.
  return item && automation::ClickTreeItemStateIcon(tree, item);
}

std::u16string PainterCommandTest::TextOf(HWND window) {
  WCHAR text[1024] = {};
  GetWindowTextW(window, text, 1024);
  return text;
}

std::u16string PainterCommandTest::SourcePath(const std::u16string& name) const {
  return Path(u"ws\\ws_objects\\app.qxl.src\\" + name);
}

std::string PainterCommandTest::ReadSource(const std::string& name) const {
  // Binary mode keeps the line ends as they are on disk, so tests can compare the exact bytes. A
  // file that cannot be opened reads as empty.
  std::ifstream in(HostPath() / "ws" / "ws_objects" / "app.qxl.src" / name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A tab the log adds itself goes again when its task ends, lines and all; one the IDE shows already stays.
void PainterCommandTest::KeepOutputTab() const {
  InterfacePtr<IQX_OutputService> service;
  ASSERT_EQ(S_OK, m_host->Services()->QueryService(IID_IQX_OutputService, reinterpret_cast<void**>(service.Out())));
  InterfacePtr<IQX_OutputWindow> window;
  ASSERT_EQ(S_OK, service->GetWindow(u"Default", 0, window.Out()));
  // The tab is added only when the window does not have it yet, so calling this before every
  // command makes no second one.
  if (window->HasTab(kOutputTab) != S_OK) {
    ASSERT_EQ(S_OK, window->AddTab(kOutputTab, nullptr));
  }
}

std::string PainterCommandTest::TakeViewerRecord() const {
  const std::filesystem::path folder = Home() / "viewers";
  // Up to 500 tries 20 ms apart, about 10 seconds in all. The sleep sits in the loop header so
  // that each continue waits too.
  for (int i = 0; i < 500; ++i, std::this_thread::sleep_for(std::chrono::milliseconds(20))) {
    if (!std::filesystem::is_directory(folder)) continue;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      std::ifstream in(entry.path(), std::ios::binary);
      std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      // A record without its output section is not complete yet, so it is left for a later try.
      if (content.find("\noutput:\n") == std::string::npos) continue;
      std::filesystem::remove(entry.path());
      return content;
    }
  }
  return {};
}

Lines PainterCommandTest::OutputLines() const {
  return m_host->OutputLines(u"Default", kOutputTab);
}

Box PressForBox(HWND dialog, int button) {
  Box seen;
  testkit::AutomationGuard guard;
  // The box comes up inside the click below, so the handler must be registered first. If no box
  // appears, both texts are returned empty.
  guard.On(automation::ModalKind::MessageBox, u"", [&](const automation::Modal& box) {
    seen = {box.caption, box.text};
    EXPECT_TRUE(automation::Click(GetDlgItem(box.window, IDOK)));
  });
  EXPECT_TRUE(automation::Click(GetDlgItem(dialog, button)));
  return seen;
}

OtherCopy::OtherCopy(std::filesystem::path root, std::filesystem::path home, bool svn)
    : m_root(std::move(root)), m_home(std::move(home)), m_svn(svn) {
  // Either way the copy ends up in the folder "other" below the root. The Git clone gets a name
  // and email of its own, which its commits need and which mark them as another person's.
  if (svn)
    testkit::RunTool(m_root, testkit::SvnCommand(m_home, "checkout -q " + testkit::SvnFileUrl(m_root) + " other"));
  else
    testkit::RunTool(m_root, "git clone -q remote.git other && cd other && git config user.name 'Bob Other' && "
                             "git config user.email bob@example.org");
}

void OtherCopy::Write(const std::string& relative, const std::string& text) const {
  // Replaces the whole file, and binary mode writes the line ends exactly as given. The folder has
  // to exist already, since the stream creates only the file.
  std::ofstream(m_root / "other" / relative, std::ios::binary) << text;
}

void OtherCopy::Append(const std::string& relative, const std::string& text) const {
  std::ofstream(m_root / "other" / relative, std::ios::binary | std::ios::app) << text;
}

void OtherCopy::Remove(const std::string& relative) const {
  // The file is removed through the tool because Subversion must be told of a deletion: the add in
  // Send picks up new files but not missing ones.
  Run(m_svn ? testkit::SvnCommand(m_home, "rm -q " + relative) : "git rm -q " + relative);
}

std::string OtherCopy::Read(const std::string& relative) const {
  std::ifstream in(m_root / "other" / relative, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void OtherCopy::Send(const std::string& message) const {
  if (m_svn) {
    // With --force, add goes through the folders already under version control and takes in only
    // what is new, so it can be run before every commit.
    Run(testkit::SvnCommand(m_home, "add -q --force ."));
    Run(testkit::SvnCommand(m_home, "commit -q -m '" + message + "'"));
  } else {
    // The steps are chained, so a commit that fails, for example with nothing to commit, also
    // stops the push. The message stands in single quotes and must not contain one itself.
    Run("git add -A && git commit -q -m '" + message + "' && git push -q");
  }
}

std::string OtherCopy::Run(const std::string& command) const { return testkit::RunTool(m_root / "other", command); }

std::u16string LibraryEntryText(const std::u16string& library, const std::u16string& entry) {
  ShrPool* pool = ShrHeapCreate(0);
  HLIBRARY opened = ShrLibraryOpen(pool, library.c_str(), SHR_LIBRARY_READ, 0);
  std::u16string text = u"<none>";
  LPWSTR read = nullptr;
  int bytes = 0;
  if (opened && PL_UtilReadEntrySource(pool, opened, entry.c_str(), &read, &bytes, nullptr) == 2 && read)
    text.assign(read, static_cast<size_t>(bytes) / sizeof(WCHAR));
  if (opened) ShrLibraryClose(opened);
  ShrHeapDestroy(pool);
  return text;
}

// The text must match the log's line exactly, since Count compares whole lines: library "app.qxl"
// and name "w_main" give "Successful get of app.qxl(w_main)".
std::u16string ImportedLine(const std::u16string& library, const std::u16string& name) {
  return u"Successful get of " + library + u"(" + name + u")";
}

size_t Count(const Lines& lines, const std::u16string& text) {
  return static_cast<size_t>(std::count(lines.begin(), lines.end(), text));
}

}  // namespace sctest
