// "Create Library": the file the user names (with ".qxl" added), its comment given in the property sheet and
// read back, a creation over an existing file refused and asked again, and the library list of a mode that
// keeps it.
#include <automation.h>
#include <qxvm190.h>
#include <win/text.h>

#include <string>
#include <vector>

#include "entry_test_support.h"
#include "entrydialogs/createlibrary/create_library.h"
#include "entrydialogs/maintenance/library_maintenance.h"
#include "painter_windows.h"
#include "testkit/automation_guard.h"

namespace {

// Drives PL_SaveCreateLibrary through its dialogs and checks what it leaves in m_state, on disk
// and in the recorded window commands. SetUp ties the painter's window, the context and the pool
// to m_state, which each creation then works on. The dialogs run inside the call, so their answers
// must be queued in m_guard beforehand. The frame and the painter's window keep separate records,
// which lets a test tell the notice of a new library from the command that asks again.
class CreateLibraryTest : public entrytest::EntryFixture {
 protected:
  void SetUp() override {
    EntryFixture::SetUp();
    // The painter's window is a child of the frame that gets the creation's notice; both record commands.
    m_painter = CreateWindowExW(0, u"PainterTestWindow", u"Library", WS_CHILD, 0, 0, 100, 100, m_frame.Painter(),
                                nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, m_painter);
    // The window's user data points at this fixture's own vector, so the vector has to live as
    // long as the window can still receive commands.
    SetWindowLongPtrW(m_painter, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&m_painterCommands));
    m_state.context = &m_context;
    m_state.pool = m_context.pool;
    m_state.painterWindow = m_painter;
    CreateDirectoryW(Path(u"libs").c_str(), nullptr);
  }
  void TearDown() override {
    // Only a test that opened a session has one here. The pointer is cleared before the base
    // fixture's TearDown, which then finds no session in the context.
    if (m_context.vm) ShrHeapFree(m_context.pool, m_context.vm);
    m_context.vm = nullptr;
    EntryFixture::TearDown();
  }
  // Names the file in the dialog and gives the comment in the property sheet, when it comes.
  void Answer(const std::u16string& typed, const std::u16string& comment, bool sheet = true) {
    m_guard.OnFileDialog(u"Create Library", {typed});
    // A creation that is refused gets no property sheet, so no answer is queued for one.
    if (!sheet) return;
    // The comment is captured by value because the handler runs later, when the argument passed to
    // Answer may already be gone.
    m_guard.OnDialog(u"Properties", [comment](const automation::Modal& modal) {
      EXPECT_TRUE(automation::ReplaceText(automation::FindControl(modal.window, qxlib::kLibraryPropertyComment),
                                          comment));
      EXPECT_TRUE(automation::ClickButton(modal.window, u"OK"));
    });
  }
  std::vector<paintertest::CommandSeen> PainterCommands() {
    // Posted commands reach the window only when messages are pumped. The swap then empties the
    // record, so a second call reports only what came since the first.
    automation::PumpMessages();
    std::vector<paintertest::CommandSeen> seen;
    seen.swap(m_painterCommands);
    return seen;
  }

  paintertest::PainterWindows m_frame;
  HWND m_painter = nullptr;
  std::vector<paintertest::CommandSeen> m_painterCommands;
  LibrarySearchState m_state{};
  testkit::AutomationGuard m_guard;
};

TEST_F(CreateLibraryTest, ANewLibraryGetsItsExtensionAndTheCommentGivenToIt) {
  Answer(Path(u"libs\\orders"), u"the orders");
  EXPECT_EQ(1, PL_SaveCreateLibrary(&m_state));
  std::u16string path = Path(u"libs\\orders.qxl");
  ASSERT_NE(nullptr, m_state.library);
  EXPECT_TRUE(text::EqualNoCase(path, m_state.library)) << text::ToUtf8(m_state.library);
  EXPECT_EQ(std::u16string(u"the orders"), text::View(m_state.comment)) << "read back from the file";
  EXPECT_EQ(std::vector<std::u16string>{}, entrytest::EntryNames(path)) << "an empty library";
  std::vector<paintertest::CommandSeen> frame = m_frame.TakeCommands();
  bool created = false;
  // The frame may receive other commands as well, so the loop looks for one that carries both
  // numbers together.
  for (const auto& command : frame) created = created || (command.wParam == 20024 && command.lParam == 1610);
  EXPECT_TRUE(created) << "the painter's parent hears of the new library";
  EXPECT_TRUE(PainterCommands().empty());
}

TEST_F(CreateLibraryTest, AnExistingFileIsRefusedAndTheCommandComesAgain) {
  std::u16string existing = MakeLibrary(u"libs\\kept.qxl", {{u"w_main.srw", u"main"}});
  Answer(existing, u"", false);
  m_guard.OnMessageBox(u"Create failed. Possible causes:", IDOK);
  EXPECT_EQ(0, PL_SaveCreateLibrary(&m_state));
  std::vector<paintertest::CommandSeen> commands = PainterCommands();
  ASSERT_EQ(1u, commands.size());
  // The painter gets 1610 in wParam here, while the frame's notice of a created library has the
  // same number in lParam.
  EXPECT_EQ(WPARAM{1610}, commands[0].wParam);
  EXPECT_EQ(std::vector<std::u16string>{u"w_main.srw"}, entrytest::EntryNames(existing)) << "left as it was";
  EXPECT_EQ(nullptr, m_state.library);

  // An empty answer cancels the file dialog. A cancelled creation also returns 0, but sends no
  // command to ask again.
  m_guard.OnFileDialog(u"Create Library", {});
  EXPECT_EQ(0, PL_SaveCreateLibrary(&m_state)) << "cancelled";
  EXPECT_TRUE(PainterCommands().empty());
}

TEST_F(CreateLibraryTest, AModeThatKeepsTheListPutsTheLibraryLast) {
  std::u16string a = MakeLibrary(u"libs\\a.qxl", {});
  std::u16string b = MakeLibrary(u"libs\\b.qxl", {});
  const LPCWSTR list[] = {a.c_str(), b.c_str()};
  LONG error = 0;
  m_context.vm = VmOpenSession(nullptr, 0, list, 2, m_context.pool, 0, nullptr, &error);
  ASSERT_NE(nullptr, m_context.vm);
  auto libraries = [this] {
    LONG count = 0;
    LPWSTR* paths = VmGetLibraryList(m_context.vm, &count);
    std::vector<std::u16string> names;
    // Lower case makes the comparisons independent of how the session spells a path, and a null
    // list simply gives no names.
    for (LONG i = 0; paths && i < count; ++i) names.push_back(text::ToLower(paths[i]));
    VmFree(m_context.vm, paths);
    return names;
  };

  Answer(Path(u"libs\\unlisted.qxl"), u"");
  EXPECT_EQ(1, PL_SaveCreateLibrary(&m_state));
  std::vector<std::u16string> unchanged = libraries();
  // Only the first two entries are compared, since the session's list may hold more after them.
  // The min keeps the range valid when the list is shorter than two.
  EXPECT_EQ(std::vector<std::u16string>({text::ToLower(a), text::ToLower(b)}),
            std::vector<std::u16string>(unchanged.begin(), unchanged.begin() + std::min<size_t>(2, unchanged.size())));
  EXPECT_EQ(unchanged.end(), std::find(unchanged.begin(), unchanged.end(), text::ToLower(Path(u"libs\\unlisted.qxl"))));

  // This flag is what differs from the creation above, so the changed list can be put down to it.
  m_context.ContextFlags |= kContextGridletProject;
  Answer(Path(u"libs\\new.qxl"), u"");
  EXPECT_EQ(1, PL_SaveCreateLibrary(&m_state));
  std::vector<std::u16string> now = libraries();
  // The comparison below takes begin() + 3, which is valid only with at least three entries.
  ASSERT_GE(now.size(), 3u);
  EXPECT_EQ((std::vector<std::u16string>{text::ToLower(a), text::ToLower(b), text::ToLower(Path(u"libs\\new.qxl"))}),
            std::vector<std::u16string>(now.begin(), now.begin() + 3));
}

}  // namespace
