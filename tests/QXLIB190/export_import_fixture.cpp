// export_import_fixture.cpp - the host, session, engine and painter record of the export and import tests.
#include "export_import_fixture.h"

#include <automation.h>
#include <qxvm190.h>
#include <win/text.h>

#include "framework/module_instance.h"

namespace exportimport {

// Builds a complete private environment for each test: a host, a memory pool, two new libraries, a
// session and compiler over them, and a scripted engine. The host's context is pointed at that
// session and compiler, with its former values kept for TearDown to put back. Tests fill the
// libraries through Store, describe the user's situation in the painter record, let the code under
// test run, then read results back through Load, the engine's call log and the output window.
void ExportImportTest::SetUp() {
  DriveSandbox::SetUp();
  m_host = qxhost::IdeHost::Create();
  ASSERT_TRUE(m_host);
  m_context = m_host->Context();
  m_pool = ShrHeapCreate(0);
  m_app = Path(u"app.qxl");
  m_other = Path(u"other.qxl");
  ASSERT_EQ(0, ShrLibraryCreate(m_pool, m_app.c_str(), u"app"));
  ASSERT_EQ(0, ShrLibraryCreate(m_pool, m_other.c_str(), u"other"));
  LPCWSTR list[] = {m_app.c_str(), m_other.c_str(), u"qxvm190.dll"};
  m_session = VmOpenSession(nullptr, 0, list, 3, m_pool, 0, nullptr, nullptr);
  ASSERT_NE(nullptr, m_session);
  m_compiler = CmpCreateCompiler(m_pool, m_session);
  ASSERT_NE(nullptr, m_compiler);
  m_savedSession = m_context->vm;
  m_savedCompiler = m_context->compiler;
  m_context->vm = m_session;
  m_context->compiler = m_compiler;
  m_painter = PainterRecord{};
  m_painter.context = m_context;
  m_painter.pool = m_pool;
  m_guard = std::make_unique<testkit::AutomationGuard>();
  m_engine = std::make_unique<fakeengine::FakeEngine>(m_context);
  ASSERT_TRUE(m_engine->Loaded());
  CreateDirectoryW(Path(u"out").c_str(), nullptr);
}

void ExportImportTest::TearDown() {
  // Undoes SetUp from the end: guard and engine go first, because the engine was built on the
  // context that the host provides.
  m_guard.reset();
  m_engine.reset();
  if (m_painter.library) ShrLibraryClose(m_painter.library);
  // A failed assertion ends SetUp early, so the context is still null when no host could be
  // created.
  if (m_context) {
    // Must precede the host's reset, since the context was obtained from that host.
    m_context->vm = m_savedSession;
    m_context->compiler = m_savedCompiler;
  }
  m_host.reset();
  ShrHeapDestroy(m_pool);
  DriveSandbox::TearDown();
}

void ExportImportTest::Store(const std::u16string& library, const std::u16string& sourceName,
                             std::u16string_view source, std::u16string_view comment, const Bytes& binary) {
  HLIBRARY handle = ShrLibraryOpen(m_pool, library.c_str(), SHR_LIBRARY_READWRITE, 0);
  ASSERT_NE(nullptr, handle);
  // The view need not end in a zero, so it is copied into a string that does.
  ASSERT_EQ(0, ShrEntryOpen(handle, sourceName.c_str(), SHR_ENTRY_WRITE, std::u16string(comment).c_str()));
  // The length is in bytes: 10 characters are written as 20. Empty source still leaves an entry,
  // just without data.
  if (!source.empty()) ShrEntryWrite(handle, source.data(), static_cast<DWORD>(source.size() * sizeof(char16_t)));
  ASSERT_EQ(0, ShrEntryClose(handle));
  if (!binary.empty()) {
    // Only the last extension is replaced, so w_main.srw gets its binary stored as w_main.bin.
    std::u16string binaryName = sourceName.substr(0, sourceName.rfind(u'.')) + u".bin";
    ASSERT_EQ(0, ShrEntryOpen(handle, binaryName.c_str(), SHR_ENTRY_WRITE, nullptr));
    ShrEntryWrite(handle, binary.data(), static_cast<DWORD>(binary.size()));
    ASSERT_EQ(0, ShrEntryClose(handle));
  }
  ShrLibraryClose(handle);
}

Bytes ExportImportTest::Load(const std::u16string& library, const std::u16string& name, bool* found,
                             std::u16string* comment) {
  Bytes data;
  bool there = false;
  if (HLIBRARY handle = ShrLibraryOpen(m_pool, library.c_str(), SHR_LIBRARY_READ, 0)) {
    ShrEntryInfo info{};
    // The info comes first because it supplies the size to read and the comment; an entry counts
    // as found only if it can also be opened.
    there = ShrEntryGetInfo(handle, name.c_str(), &info) == 0 &&
            ShrEntryOpen(handle, name.c_str(), SHR_ENTRY_READ, nullptr) == 0;
    if (there) {
      data.assign(info.size, 0);
      if (info.size) ShrEntryRead(handle, data.data(), info.size);
      ShrEntryClose(handle);
      if (comment) *comment = info.comment;
    }
    ShrLibraryClose(handle);
  }
  if (found) *found = there;
  return data;
}

std::u16string ExportImportTest::LoadText(const std::u16string& library, const std::u16string& name) {
  Bytes data = Load(library, name);
  // Two bytes make one character; a missing entry gives an empty string.
  return std::u16string(reinterpret_cast<const char16_t*>(data.data()), data.size() / 2);
}

bool ExportImportTest::Holds(const std::u16string& library, const std::u16string& name) {
  bool found = false;
  Load(library, name, &found);
  return found;
}

void ExportImportTest::SetCurrentEntry(const std::u16string& library, const std::u16string& entry) {
  if (m_painter.library) ShrLibraryClose(m_painter.library);
  m_painter.library = ShrLibraryOpen(m_pool, library.c_str(), SHR_LIBRARY_READ, 0);
  ASSERT_NE(nullptr, m_painter.library);
  m_painter.entryName = ShrHeapStrDup(m_pool, entry.c_str(), 0);
}

void ExportImportTest::SetImportChoice(const std::u16string& folder, const std::vector<std::u16string>& names) {
  // Builds one block of zero-ended strings closed by an extra zero. Folder C:\in with a.srw and
  // b.srw takes 6 + 6 + 6 + 1 = 19 characters, or 38 bytes.
  std::u16string choice = folder;
  choice.push_back(0);
  for (const std::u16string& name : names) {
    choice += name;
    choice.push_back(0);
  }
  choice.push_back(0);
  auto* block = static_cast<LPWSTR>(ShrHeapAlloc(m_pool, choice.size() * sizeof(char16_t), 0));
  ASSERT_NE(nullptr, block);
  // Copies by length, since a copy that stopped at a zero would keep only the folder.
  choice.copy(block, choice.size());
  m_painter.importSelection = block;
}

void ExportImportTest::ChooseDestination(const std::u16string& library) {
  // The handler holds its own copy of the name, so it does not depend on the caller's string.
  m_guard->OnDialog(u"Import File Into Library Entry", [library](const automation::Modal& modal) {
    HWND list = automation::FindControl(modal.window, 10058);
    if (library.empty())
      SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    else
      EXPECT_TRUE(automation::SelectRowByText(list, library)) << text::ToUtf8(library);
    automation::ClickButton(modal.window, u"OK");
  });
}

std::vector<std::u16string> ExportImportTest::EngineExports() {
  std::vector<std::u16string> texts;
  for (const fakeengine::Call& call : (*m_engine)->CallsOf("ExportObjects")) texts.push_back(call.text);
  return texts;
}

std::vector<std::u16string> ExportImportTest::OutputLines(const std::u16string& tab) {
  return m_host->OutputLines(u"Default", tab);
}

}  // namespace exportimport
