// compiler_fixture.h - a library on a drive of its own, a session over it and a compiler record for that
// session.
#pragma once

#include <qxcmp190.h>

#include <map>
#include <string>
#include <vector>

#include "testkit/testkit.h"

// Line 3 is no declaration.
inline constexpr std::u16string_view kBrokenWindow =
    u"global type w_bad from window\r\n"
    u"end type\r\n"
    u"this is not orvalang\r\n";

inline std::u16string UserObject(std::u16string_view name, std::u16string_view ancestor) {
  return u"global type " + std::u16string(name) + u" from " + std::u16string(ancestor) + u"\r\nend type\r\n";
}

class CompilerTest : public testkit::DriveSandbox {
 protected:
  void SetUp() override {
    DriveSandbox::SetUp();
    m_pool = ShrHeapCreate(0);
    m_app = Path(u"app.qxl");
    ASSERT_EQ(0, ShrLibraryCreate(nullptr, m_app.c_str(), u""));
    LPCWSTR list[] = {m_app.c_str(), u"qxvm190.dll"};
    m_session = VmOpenSession(nullptr, 0, list, 2, m_pool, 0, nullptr, nullptr);
    ASSERT_NE(nullptr, m_session);
    m_compiler = CmpCreateCompiler(m_pool, m_session);
    ASSERT_NE(nullptr, m_compiler);
  }
  void TearDown() override {
    ShrHeapDestroy(m_pool);
    DriveSandbox::TearDown();
  }

  static void Write(const std::u16string& library, const std::map<std::u16string, std::u16string>& entries) {
    HLIBRARY file = ShrLibraryOpen(nullptr, library.c_str(), SHR_LIBRARY_READWRITE, 0);
    ASSERT_NE(nullptr, file);
    for (const auto& [name, text] : entries) {
      ASSERT_EQ(0, ShrEntryOpen(file, name.c_str(), SHR_ENTRY_WRITE, u""));
      auto bytes = static_cast<DWORD>(text.size() * sizeof(char16_t));
      ASSERT_EQ(static_cast<int>(bytes), ShrEntryWrite(file, text.data(), bytes));
      ASSERT_EQ(0, ShrEntryClose(file));
    }
    ShrLibraryClose(file);
  }
  static bool Holds(const std::u16string& library, const std::u16string& entry) {
    HLIBRARY file = ShrLibraryOpen(nullptr, library.c_str(), SHR_LIBRARY_READ, 0);
    bool found = file && ShrEntryFind(file, entry.c_str()) == 0;
    ShrLibraryClose(file);
    return found;
  }
  // The list's texts, as a caller walks it: to the last record, or to one without text.
  static std::vector<std::u16string> Texts(const CmpMessage* first) {
    std::vector<std::u16string> texts;
    for (const CmpMessage* message = first; message && message->text; message = message->next)
      texts.emplace_back(message->text);
    return texts;
  }
  std::vector<std::u16string> ErrorTexts() { return Texts(CmpGetErrorList(m_compiler)); }
  // What the parser says of kBrokenWindow, as the list shows it.
  std::u16string BrokenWindowMessage(const std::u16string& library) const {
    return library + u"(w_bad.win) line 3: unexpected line: \"this is not orvalang\"";
  }

  ShrPool* m_pool = nullptr;
  std::u16string m_app;
  void* m_session = nullptr;
  CmpCompiler* m_compiler = nullptr;
};
