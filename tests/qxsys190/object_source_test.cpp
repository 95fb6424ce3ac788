// The IDE's source comparison: a library's object against its export file, on the workspace that
// `orvanta sample` writes, with files written as the export writes them.
#include <module_export.h>
#include <painter_exports.h>
#include <qxhost/host.h>
#include <qxsys190.h>

#include "QXSourceControl190/ide_fakes.h"
#include "testkit/testkit.h"

namespace {

using ReadEntrySourceFunc = decltype(&PL_UtilReadEntrySource);

// Encodings in which an export file may be written; the comparison must give the same result for
// all four.
constexpr DWORD kEncodings[] = {SHR_ENCODING_ANSI, SHR_ENCODING_UTF8, SHR_ENCODING_UNICODE_LE, SHR_ENCODING_HEXASCII};

// Works on a real sample workspace: objects are exported from its library into files, and
// QX_IsObjectSrcSame then compares library and file. The painter library supplies the export text,
// and the host supplies the open workspace that a null workspace argument falls back on.
class ObjectSourceTest : public testkit::DriveSandbox {
 protected:
  void SetUp() override {
    DriveSandbox::SetUp();
    // The sample program writes the workspace and its libraries. If it fails, its error output
    // becomes the failure message and the rest of the setup is skipped.
    ASSERT_EQ(0, testkit::RunProgramBesideTests("orvanta", {"sample", (HostPath() / "sample").string()},
                                                HostPath() / "out.txt", HostPath() / "err.txt"))
        << HostContents("err.txt");
    m_painter = LoadLibraryW(u"QXLIB190.dll");
    ASSERT_NE(nullptr, m_painter);
    // Looked up by name in the loaded library; the type comes from the declaration in
    // painter_exports.h, so a changed signature is noticed when compiling.
    m_readEntrySource = QX_EXPORT(m_painter, PL_UtilReadEntrySource);
    ASSERT_NE(nullptr, m_readEntrySource);
    m_host = qxhost::IdeHost::Create();
    ASSERT_TRUE(m_host);
    ASSERT_EQ(u"", m_host->OpenWorkspace(Path(u"sample\\sample.qxw")));
    m_app = Path(u"sample\\app.qxl");
    // Sources of a library in the workspace lie under ws_objects, in a folder named after the
    // library. The trailing backslash matters, because file names are appended directly.
    m_sources = Path(u"sample\\ws_objects\\app.qxl.src\\");
  }
  void TearDown() override {
    // The host goes first, while the painter library is still loaded.
    m_host.reset();
    FreeLibrary(m_painter);
    DriveSandbox::TearDown();
  }

  // The export text of the source entry, as the painter composes it.
  std::u16string ExportText(const std::u16string& library, const std::u16string& sourceName) {
    // The text is allocated from this pool, so it is copied into result before the pool is
    // destroyed.
    ShrPool* pool = ShrHeapCreate(0);
    HLIBRARY opened = ShrLibraryOpen(pool, library.c_str(), SHR_LIBRARY_READ, 0);
    LPWSTR text = nullptr;
    int bytes = 0;
    std::u16string result;
    // Only the answer 2 is taken as text. Any other answer, or a library that did not open, leaves
    // the result empty, which Export reports as a failure. The length comes in bytes and is halved
    // into characters.
    if (opened && m_readEntrySource(pool, opened, sourceName.c_str(), &text, &bytes, nullptr) == 2)
      result.assign(text, static_cast<size_t>(bytes) / sizeof(WCHAR));
    ShrLibraryClose(opened);
    ShrHeapDestroy(pool);
    return result;
  }
  static void WriteText(const std::u16string& path, const std::u16string& text, DWORD encoding) {
    std::u16string folder = path.substr(0, path.rfind(u'\\'));
    // Creates the parent folders one by one, starting behind the drive. For a folder C:\a\b the
    // loop makes C:\a and the call after it makes C:\a\b. Folders that already exist make the call
    // fail, which is ignored; a folder that is truly missing shows up when the file is created.
    for (size_t at = 3; (at = folder.find(u'\\', at + 1)) != std::u16string::npos;)
      CreateDirectoryW(folder.substr(0, at).c_str(), nullptr);
    CreateDirectoryW(folder.c_str(), nullptr);
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    ASSERT_NE(0, ShrFileWriteText(nullptr, file, text.c_str(), static_cast<int>(text.size()), nullptr, 0, encoding));
    CloseHandle(file);
  }
  // Exports the object of the library into the file, as the engine's compiler service does.
  void Export(const std::u16string& library, const std::u16string& sourceName, const std::u16string& file,
              DWORD encoding = SHR_ENCODING_UTF8) {
    std::u16string text = ExportText(library, sourceName);
    // Stops here when the entry could not be read, since an empty file would make later
    // comparisons fail for the wrong reason.
    ASSERT_FALSE(text.empty()) << text::ToUtf8(sourceName);
    WriteText(file, text, encoding);
  }
  // Gives the object a binary companion, whose section the export then carries.
  void AddBinary(const std::u16string& library, const std::u16string& binaryName) {
    HLIBRARY opened = ShrLibraryOpen(nullptr, library.c_str(), SHR_LIBRARY_READWRITE, 0);
    ASSERT_NE(nullptr, opened);
    std::string bytes(700, '\0');
    // Steps of 7 wrap around at 256 (37 * 7 = 259 becomes 3), so the data varies and runs through
    // every byte value within its 700 bytes.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
    ASSERT_EQ(0, ShrEntryOpen(opened, binaryName.c_str(), SHR_ENTRY_WRITE, nullptr));
    ASSERT_EQ(static_cast<int>(bytes.size()), ShrEntryWrite(opened, bytes.data(), static_cast<DWORD>(bytes.size())));
    // Entry and library are closed before anything is compared, because ExportText and the
    // comparison open the library anew.
    ASSERT_EQ(0, ShrEntryClose(opened));
    ShrLibraryClose(opened);
  }
  static LONG Same(IUnknown* workspace, const std::u16string& path, LONG flag, const std::u16string& name) {
    return QX_IsObjectSrcSame(workspace, path.c_str(), flag, name.c_str());
  }
  // Both forms: the library with the export name, and the export file with the object's name.
  std::pair<LONG, LONG> BothForms(IUnknown* workspace, const std::u16string& library, const std::u16string& folder,
                                  const std::u16string& sourceName) {
    // The folder must end in a backslash, as the name is simply appended. The name is passed in
    // the second form too, although the path already ends with it.
    return {Same(workspace, library, 0, sourceName), Same(workspace, folder + sourceName, 0, sourceName)};
  }
  IUnknown* HostWorkspace() {
    IUnknown* workspace = nullptr;
    m_host->Services()->QueryService(IID_IQX_IdeWorkspace, reinterpret_cast<void**>(&workspace));
    if (workspace) workspace->Release();  // the service keeps it alive
    return workspace;
  }

  HMODULE m_painter = nullptr;
  ReadEntrySourceFunc m_readEntrySource = nullptr;
  std::unique_ptr<qxhost::IdeHost> m_host;
  std::u16string m_app;
  std::u16string m_sources;
};

TEST_F(ObjectSourceTest, TheSameObjectInEveryEncodingIsTheSame) {
  // Gives w_main a binary section, so that one of the three objects is compared with more than its
  // source text.
  AddBinary(m_app, u"w_main.bin");
  for (const char16_t* name : {u"w_main.srw", u"m_main.srm", u"orvdemo.sra"}) {
    for (DWORD encoding : kEncodings) {
      SCOPED_TRACE(text::ToUtf8(name) + " in encoding " + std::to_string(encoding));
      Export(m_app, name, m_sources + name, encoding);
      EXPECT_EQ(std::pair(LONG{1}, LONG{1}), BothForms(HostWorkspace(), m_app, m_sources, name));
      // Null has to lead to the same workspace as the object queried from the host.
      EXPECT_EQ(std::pair(LONG{1}, LONG{1}), BothForms(nullptr, m_app, m_sources, name));
    }
  }
  // Makes sure the comparisons above really covered a binary section and did not pass for lack of
  // one.
  EXPECT_NE(std::u16string::npos, ExportText(m_app, u"w_main.srw").find(SHR_BINARY_MARKER)) << "the binary section counts";
}

TEST_F(ObjectSourceTest, OneCharacterChangedAnywhereIsADifference) {
  AddBinary(m_app, u"w_main.bin");
  const std::u16string exported = ExportText(m_app, u"w_main.srw");
  const size_t marker = exported.find(SHR_BINARY_MARKER);
  ASSERT_NE(std::u16string::npos, marker);
  // The first data line follows the marker line and the size line; its tag is two characters.
  const size_t dataLine = exported.find(u"\r\n", exported.find(u"\r\n", marker) + 2) + 2;
  struct Case {
    const char* what;
    size_t at;
  };
  const Case cases[] = {
      {"the source", exported.find(u"forward")},
      {"the comment", exported.find(u"Main window")},
      {"the name in the header", exported.find(u"w_main.srw")},
      {"a binary line", dataLine + 5},
      {"the last character", exported.size() - 3},
  };
  // Each round changes a single character of an otherwise exact export, so a comparison that
  // skipped the header, the comment or the binary section would be caught.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A search that found nothing gives npos, the largest value, and is stopped here before it is
    // used as an index.
    ASSERT_LT(c.at, exported.size());
    std::u16string changed = exported;
    // Writes A, or B where an A already stands, so the character is certain to change while the
    // length stays the same.
    changed[c.at] = changed[c.at] == u'A' ? u'B' : u'A';
    for (DWORD encoding : {SHR_ENCODING_UTF8, SHR_ENCODING_UNICODE_LE}) {
      WriteText(m_sources + u"w_main.srw", changed, encoding);
      EXPECT_EQ(std::pair(LONG{0}, LONG{0}), BothForms(nullptr, m_app, m_sources, u"w_main.srw"));
    }
  }
  // Now just the length differs, by one character at the end in either direction, so comparing up
  // to the shorter text would not be enough.
  WriteText(m_sources + u"w_main.srw", exported + u" ", SHR_ENCODING_UTF8);
  EXPECT_EQ(0, Same(nullptr, m_app, 0, u"w_main.srw")) << "one character more";
  WriteText(m_sources + u"w_main.srw", exported.substr(0, exported.size() - 1), SHR_ENCODING_UTF8);
  EXPECT_EQ(0, Same(nullptr, m_app, 0, u"w_main.srw")) << "one character less";
}

TEST_F(ObjectSourceTest, WhatIsNoExportOfTheObjectIsNeverTheSame) {
  // The proper export of w_main is there from the start. Every case below must therefore fail for
  // its own reason, and the last check shows that this object still matches.
  Export(m_app, u"w_main.srw", m_sources + u"w_main.srw");
  // A file for an object the library does not hold, with another object's text.
  Export(m_app, u"w_main.srw", m_sources + u"w_new.srw");
  // A folder now occupies the place where the export of m_main would be.
  ASSERT_TRUE(CreateDirectoryW((m_sources + u"m_main.srm").c_str(), nullptr));
  // A text file in a library's place, with a source folder of its own.
  const std::u16string notLibrary = Path(u"sample\\notes.qxl");
  WriteText(notLibrary, u"just text", SHR_ENCODING_UTF8);
  // The text file gets a valid export in both places where sources may lie, so the answer 0 cannot
  // come from a missing source file.
  Export(m_app, u"w_main.srw", Path(u"sample\\ws_objects\\notes.qxl.src\\w_main.srw"));
  Export(m_app, u"w_main.srw", notLibrary + u".src\\w_main.srw");
  struct Case {
    const char* what;
    std::u16string path;
    std::u16string name;
  };
  // Most situations appear twice, once as library with export name and once as path of the export
  // file, because the two forms find the object and its file in different ways.
  const Case cases[] = {
      {"a missing file", m_app, u"f_total.srf"},
      {"a missing file, named by its path", m_sources + u"f_total.srf", u"f_total.srf"},
      {"a new object", m_app, u"w_new.srw"},
      {"a new object, named by its path", m_sources + u"w_new.srw", u"w_new.srw"},
      {"a folder in the file's place", m_app, u"m_main.srm"},
      {"a folder in the file's place, named by its path", m_sources + u"m_main.srm", u"m_main.srm"},
      {"a text file named as a library", notLibrary, u"w_main.srw"},
      {"a file of a text file named as a library", Path(u"sample\\ws_objects\\notes.qxl.src\\w_main.srw"), u"w_main.srw"},
      {"a file in no library's source folder", Path(u"sample\\w_main.srw"), u"w_main.srw"},
      {"a missing library", Path(u"sample\\gone.qxl"), u"w_main.srw"},
      {"no export name", m_app, u""},
      {"the name of the compiled entry", m_app, u"w_main.win"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(0, Same(nullptr, c.path, 0, c.name));
  }
  // Null for the path or the name is answered with 0, like any other object that cannot be
  // compared.
  EXPECT_EQ(0, QX_IsObjectSrcSame(nullptr, nullptr, 0, u"w_main.srw"));
  EXPECT_EQ(0, QX_IsObjectSrcSame(nullptr, m_app.c_str(), 0, nullptr));
  EXPECT_EQ(1, Same(nullptr, m_app, 0, u"w_main.srw")) << "the object beside them still is the same";
}

TEST_F(ObjectSourceTest, ALibraryOutsideTheWorkspaceKeepsItsSourcesBesideIt) {
  const std::u16string outside = Path(u"elsewhere\\lib.qxl");
  ASSERT_TRUE(CreateDirectoryW(Path(u"elsewhere").c_str(), nullptr));
  // TRUE refuses to overwrite, so the copy is known to be made here.
  ASSERT_TRUE(CopyFileW(m_app.c_str(), outside.c_str(), TRUE));
  // With no workspace around it, the sources of lib.qxl are looked for in lib.qxl.src next to it.
  Export(outside, u"w_orders.srw", outside + u".src\\w_orders.srw", SHR_ENCODING_HEXASCII);
  EXPECT_EQ(std::pair(LONG{1}, LONG{1}), BothForms(nullptr, outside, outside + u".src\\", u"w_orders.srw"));
  // Inside the workspace the same folder beside the library is not where its sources are.
  Export(m_app, u"w_orders.srw", m_app + u".src\\w_orders.srw");
  // The export itself is right, but app.qxl belongs to the open workspace, whose sources are
  // looked for under ws_objects.
  EXPECT_EQ(0, Same(nullptr, m_app, 0, u"w_orders.srw"));
}

TEST_F(ObjectSourceTest, ANullWorkspaceObjectTakesTheHostsWorkspace) {
  Export(m_app, u"w_main.srw", m_sources + u"w_main.srw");
  // Names the same workspace file that the host has open, so both ways of asking must agree.
  enginetest::FakeWorkspace sample(Path(u"sample\\sample.qxw"));
  EXPECT_EQ(std::pair(LONG{1}, LONG{1}), BothForms(nullptr, m_app, m_sources, u"w_main.srw"));
  EXPECT_EQ(std::pair(LONG{1}, LONG{1}), BothForms(&sample, m_app, m_sources, u"w_main.srw"));

  ASSERT_TRUE(m_host->CloseWorkspace());
  EXPECT_EQ(0, Same(nullptr, m_app, 0, u"w_main.srw")) << "without a workspace the library keeps its sources beside it";
  // The workspace object still leads to ws_objects although the host has none open, so the host is
  // not consulted when an object is given.
  EXPECT_EQ(std::pair(LONG{1}, LONG{1}), BothForms(&sample, m_app, m_sources, u"w_main.srw"));
  // The object's own workspace counts, not the host's.
  ASSERT_EQ(u"", m_host->OpenWorkspace(Path(u"sample\\sample.qxw")));
  enginetest::FakeWorkspace other(Path(u"other\\other.qxw"));
  ASSERT_TRUE(CreateDirectoryW(Path(u"other").c_str(), nullptr));
  WriteText(Path(u"other\\other.qxw"), u"workspace", SHR_ENCODING_UTF8);
  // For the other workspace app.qxl is a foreign library, and the export under sample's ws_objects
  // is not found for it, although the host has sample open.
  EXPECT_EQ(0, Same(&other, m_app, 0, u"w_main.srw"));
  // The same question with null goes back to the host's reopened workspace and matches again.
  EXPECT_EQ(1, Same(nullptr, m_app, 0, u"w_main.srw"));
}

}  // namespace
