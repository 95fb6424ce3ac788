// entry_test_support.cpp - the shared context record and library writer of the entry tests.
#include "entry_test_support.h"

#include <automation.h>
#include <qxsys190.h>

#include "fakes/scc_fakes.h"

namespace entrytest {

// Gives the entry tests their per-test state and their view of what the code left behind: helpers
// read a control's text, list a library's entries and drain the IDE's event queue, and the fixture
// lays a fresh IDE context over the drive sandbox. MakeLibrary uses the pool that SetUp creates
// and TearDown destroys, so it can be called only between the two.
std::u16string ControlText(HWND root, int id) {
  HWND control = automation::FindControl(root, id);
  if (!control) return u"<none>";
  char16_t text[300] = {};
  GetWindowTextW(control, text, 300);
  return text;
}

std::vector<std::u16string> EntryNames(const std::u16string& library) {
  std::vector<std::u16string> names;
  HLIBRARY handle = ShrLibraryOpen(nullptr, library.c_str(), SHR_LIBRARY_READ, 0);
  if (!handle) return {u"<no library>"};
  // The lambda captures nothing, so that it converts to a plain callback pointer; the vector
  // reaches it through the last argument.
  ShrLibraryListEntries(
      handle, u".*",
      [](const ShrEntryListRecord* record, void* out) {
        static_cast<std::vector<std::u16string>*>(out)->push_back(record->name);
        return 1;
      },
      &names);
  ShrLibraryClose(handle);
  return names;
}

bool HelpPageShown(UINT page) {
  bool shown = false;
  for (const qxsys::IdeEvent& event : qxsys::TakeIdeEvents())
    shown = shown || (event.call == "SysShowDialogHelp" && event.message == page);
  return shown;
}

void EntryFixture::SetUp() {
  DriveSandbox::SetUp();
  fakes::ResetSccFakes();
  m_context = IdeContext{};
  m_context.pool = ShrHeapCreate(0);
  m_context.ContextFlags = kContextWorkspace;
  ASSERT_EQ(S_OK, ShrCreateServiceContainer(&m_services));
  m_context.serviceProvider = m_services;
}

void EntryFixture::TearDown() {
  // A fatal failure in SetUp still leads to TearDown, and the container can be null then.
  if (m_services) m_services->Release();
  m_services = nullptr;
  ShrHeapDestroy(m_context.pool);
  fakes::ResetSccFakes();
  DriveSandbox::TearDown();
}

std::u16string EntryFixture::MakeLibrary(std::u16string_view relative, const std::vector<EntrySpec>& entries) {
  std::u16string path = Path(relative);
  EXPECT_EQ(0, ShrLibraryCreate(m_context.pool, path.c_str(), u"test library"));
  HLIBRARY library = ShrLibraryOpen(m_context.pool, path.c_str(), SHR_LIBRARY_READWRITE, 0);
  EXPECT_NE(nullptr, library);
  for (const EntrySpec& entry : entries) {
    EXPECT_EQ(0, ShrEntryOpen(library, entry.name.c_str(), SHR_ENTRY_WRITE, entry.comment.c_str()));
    // An empty text is filled in because the write below must report more than 0 bytes: entry
    // "w_a.srw" then holds "source of w_a.srw".
    std::u16string data = entry.text.empty() ? u"source of " + entry.name : entry.text;
    EXPECT_GT(ShrEntryWrite(library, data.data(), static_cast<DWORD>(data.size() * sizeof(char16_t))), 0);
    EXPECT_EQ(0, ShrEntryClose(library));
  }
  ShrLibraryClose(library);
  return path;
}

}  // namespace entrytest
