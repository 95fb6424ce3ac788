// painter_scc_maps_test.cpp - the library painter's Add to and Remove from Source Control on alice's real client:
// the command dialog answered as a person does, and the library's map file recording what was added and
// forgetting what was removed.
#include <qxshr190/key_store.h>
#include <win/text.h>

#include <fstream>
#include <set>

#include "command_dialog_fixture.h"
#include "librarypainter/view.h"
#include "scc/source_options_dialog.h"

namespace scctest {
namespace {

class PainterSccMapsTest : public CommandDialogTest {
 protected:
  // The value names of the map file's "Objects" section; none when the file or the section is missing.
  std::set<std::u16string> MapObjects(const std::u16string& mapPath) {
    std::set<std::u16string> names;
    InterfacePtr<IShrKeyStore> root, objects;
    if (FAILED(ShrKeyStoreOpen(mapPath.c_str(), 0x20019, root.Out())) ||
        FAILED(root->OpenSubKey(u"Objects", 0x20019, objects.Out())))
      return names;
    for (DWORD index = 0;; ++index) {
      StringObjectPtr name, data;
      if (FAILED(objects->EnumValue(index, name.Out(), data.Out()))) break;
      names.insert(name.GetText() ? name.GetText() : u"");
    }
    return names;
  }
  // The status requests the painter's views queued while listing are drained, so the dialog asks the provider.
  bool WaitUntilIdle() {
    for (DWORD start = GetTickCount(); GetTickCount() - start < 10000;) {
      automation::PumpMessages();
      if (m_scc->State() == kSccStateIdle && !m_scc->IsQueueThreadRunning()) {
        automation::PumpMessages();
        return true;
      }
      Sleep(2);
    }
    return false;
  }
  LONG StatusOf(const std::u16string& path) {
    LPCWSTR paths[] = {path.c_str()};
    LONG status = 0;
    EXPECT_EQ(S_OK, m_scc->RefreshStatusList(1, paths, nullptr, nullptr, 4, 1, &status, nullptr));
    return status;
  }
  // Runs the painter command on the selected entries; the command dialog must list exactly the lines and is
  // confirmed.
  void RunCommand(WORD id, const char16_t* title, const std::vector<std::u16string>& expectedLines) {
    ASSERT_TRUE(WaitUntilIdle());
    std::vector<DialogLine> lines;
    m_guard.OnDialog(title, [&](const automation::Modal& modal) {
      lines = Lines(modal.window);
      automation::Click(GetDlgItem(modal.window, IDOK));
    });
    // The command as the active list view receives it from the painter's menus.
    SendMessageW(Painter()->GetListView()->Window(), WM_COMMAND, id, 0);
    automation::PumpMessages();
    std::vector<std::u16string> texts;
    for (const DialogLine& line : lines) {
      texts.push_back(line.text);
      EXPECT_TRUE(line.checked) << text::ToUtf8(line.text);
    }
    EXPECT_EQ(expectedLines, texts);
    ASSERT_TRUE(WaitUntilIdle());
  }
};

TEST_F(PainterSccMapsTest, AddAndRemoveThroughTheDialogRecordTheObjectsInTheLibrarysMap) {
  ConnectAlice();
  const std::u16string library = Path(u"sample\\app.qxl");
  const std::u16string map = Path(u"sample\\app.qxg");
  const std::u16string line = text::ToLower(library) + u"(w_main.srw)";
  ShowLibraryEntries(u"app.qxl");
  SelectEntries({u"w_main"});

  ASSERT_NO_FATAL_FAILURE(RunCommand(20028, u"Add to Source Control", {line}));
  EXPECT_EQ(std::set<std::u16string>{u"w_main.srw"}, MapObjects(map)) << std::ifstream(HostPath() / "sample" / "app.qxg").rdbuf();
  EXPECT_NE(0, StatusOf(map) & kSccControlled) << "the new map file was added";
  EXPECT_NE(0, StatusOf(Path(u"sample\\w_main.srw")) & kSccControlled);

  SelectEntries({u"w_main"});
  m_guard.OnMessageBox(u"deletes all revision history", IDYES);
  ASSERT_NO_FATAL_FAILURE(RunCommand(20030, u"Remove from Source Control", {line}));
  EXPECT_EQ(std::set<std::u16string>{}, MapObjects(map));
  EXPECT_EQ(0, StatusOf(map) & (kSccCheckedOut | kSccOutByUser)) << "the map was checked in";
}

}  // namespace
}  // namespace scctest
