// entry_test_support.h - libraries on drive T: holding objects written from their sources, and what the entry
// operations' tests read back from them.
#pragma once

#include <qxvm190.h>

#include <string>
#include <vector>

#include "source/compiled_entry.h"
#include "source/vm_session.h"
#include "testkit/testkit.h"

namespace entrytest {

// A source given line by line, each line kept or expected to go: the text before is every line, the text
// after the lines kept.
struct TextLine {
  std::u16string_view text;
  bool kept = true;
};
inline std::u16string Joined(const std::vector<TextLine>& lines, bool keptOnly) {
  std::u16string text;
  for (const auto& line : lines)
    if (line.kept || !keptOnly) (text += line.text) += u"\r\n";
  return text;
}
constexpr bool kGoes = false;

class EntryLibraries : public testkit::DriveSandbox {
 protected:
  void SetUp() override {
    DriveSandbox::SetUp();
    m_pool = ShrHeapCreate(0);
  }
  void TearDown() override {
    ShrHeapDestroy(m_pool);
    DriveSandbox::TearDown();
  }

  std::u16string NewLibrary(std::u16string_view name) {
    std::u16string path = Path(name);
    EXPECT_EQ(0, ShrLibraryCreate(nullptr, path.c_str(), u"test")) << text::ToUtf8(name);
    return path;
  }
  // A session over the libraries and the machine's own.
  void* Session(std::vector<std::u16string> libraries) {
    libraries.emplace_back(qxvm::kVmOwnLibrary);
    std::vector<LPCWSTR> list;
    for (const auto& path : libraries) list.push_back(path.c_str());
    LONG error = -1;
    void* session = VmOpenSession(nullptr, 0, list.data(), static_cast<LONG>(list.size()), m_pool, 0, nullptr, &error);
    EXPECT_NE(nullptr, session);
    return session;
  }

  static bool PutBytes(HLIBRARY library, const std::u16string& name, const std::string& bytes,
                       LPCWSTR comment = u"") {
    if (ShrEntryOpen(library, name.c_str(), SHR_ENTRY_WRITE, comment) != 0) return false;
    bool written = ShrEntryWrite(library, bytes.data(), static_cast<DWORD>(bytes.size())) ==
                   static_cast<int>(bytes.size());
    return ShrEntryClose(library) == 0 && written;
  }
  static void Put(const std::u16string& path, const std::u16string& name, const std::string& bytes) {
    HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READWRITE, 0);
    ASSERT_NE(nullptr, library);
    EXPECT_TRUE(PutBytes(library, name, bytes)) << text::ToUtf8(name);
    ShrLibraryClose(library);
  }
  static std::string Bytes(std::u16string_view text) {
    return std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t));
  }
  // Writes a source entry and compiles it as the library's own, without looking at other entries.
  static void PutSource(const std::u16string& path, const std::u16string& name, std::u16string_view source) {
    HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READWRITE, 0);
    ASSERT_NE(nullptr, library);
    EXPECT_TRUE(PutBytes(library, name, Bytes(source), u"comment of the source"));
    qxvm::SourceError error;
    EXPECT_EQ(0, qxvm::CompileSourceEntry(library, name, {}, &error))
        << text::ToUtf8(name) << " line " << error.line << ": " << text::ToUtf8(error.message);
    ShrLibraryClose(library);
  }

  // The whole entry, or "<missing>".
  static std::string Get(const std::u16string& path, const std::u16string& name) {
    HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READ, 0);
    if (!library) return "<no library>";
    std::string bytes;
    bool read = qxvm::ReadLibraryEntry(library, name.c_str(), &bytes);
    ShrLibraryClose(library);
    return read ? bytes : "<missing>";
  }
  static std::u16string SourceText(const std::u16string& path, const std::u16string& name) {
    std::string bytes = Get(path, name);
    return std::u16string(reinterpret_cast<const char16_t*>(bytes.data()), bytes.size() / 2);
  }
  // The compiled entry's declarations; the test fails when it does not decode.
  static qxvm::CompiledEntry Compiled(const std::u16string& path, const std::u16string& name) {
    std::string bytes = Get(path, name);
    qxvm::CompiledEntry entry;
    EXPECT_TRUE(qxvm::DecodeCompiledEntry(bytes.data(), bytes.size(), &entry)) << text::ToUtf8(name);
    return entry;
  }
  static std::vector<std::u16string> TypeNames(const qxvm::CompiledEntry& entry) {
    std::vector<std::u16string> names;
    for (const auto& type : entry.model.types) names.push_back(type.name);
    return names;
  }
  static std::vector<std::u16string> Names(const std::u16string& path) {
    std::vector<std::u16string> names;
    HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READ, 0);
    if (!library) return {u"<no library>"};
    ShrLibraryListEntries(
        library, u"^.*$",
        [](const ShrEntryListRecord* record, void* context) {
          static_cast<std::vector<std::u16string>*>(context)->push_back(record->name);
          return 0;
        },
        &names);
    ShrLibraryClose(library);
    return names;
  }

  ShrPool* m_pool = nullptr;
};

}  // namespace entrytest
