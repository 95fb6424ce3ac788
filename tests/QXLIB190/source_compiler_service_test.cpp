// The compiler service's export, listing and reading operations on the sample under Git and Subversion with
// the real engine: what it writes is what the IDE finds equal to the library, a failed file stops the export
// with the message of the workspace's system, and empty or source-only libraries list as they should.
#include <painter_exports.h>
#include <gtest/gtest.h>

#include <automation.h>
#include <qxshr190.h>
#include <qxsys190/ide_messages.h>

#include <filesystem>
#include <string>
#include <vector>

#include "entrydialogs/exportfile/export_file.h"
#include "source_control_painter_fixture.h"
#include "sourcecontrolui/source_control_compiler.h"
#include "testkit/automation_guard.h"
#include "testkit/damaged_library.h"


namespace sctest {
namespace {

using SourceControlNS::ISourceControlCompiler;
using Texts = std::vector<std::u16string>;

struct CompilerRelease {
  void operator()(ISourceControlCompiler* compiler) const { compiler->Release(); }
};
using Compiler = std::unique_ptr<ISourceControlCompiler, CompilerRelease>;

Compiler NewCompiler() { return Compiler(static_cast<ISourceControlCompiler*>(CreateSourceControlInterface(2))); }

class CompilerServiceTest : public SourceControlPainterTest {
 protected:
  std::u16string Library() const { return Path(u"ws\\app.qxl"); }
  std::u16string SourceFolder() const { return Path(u"ws\\ws_objects\\app.qxl.src"); }

  static Texts ExportNames(const std::u16string& library, LONG* result = nullptr) {
    Texts names;
    const LONG listed = NewCompiler()->ListLibraryObjects(
        library.c_str(), [](LPCWSTR name, void* context) { static_cast<Texts*>(context)->push_back(name); }, &names);
    if (result) *result = listed;
    return names;
  }
  Texts FilesIn(const std::u16string& folder) const {
    Texts names;
    std::string host;
    EXPECT_TRUE(platform::ToHostPath(folder, host));
    for (const auto& file : std::filesystem::directory_iterator(host)) names.push_back(text::FromUtf8(file.path().filename().string()));
    std::sort(names.begin(), names.end());
    return names;
  }

  // Exports the library into its source folder with the second object's file read-only; the message box that
  // follows is read and closed. The export's result, code and the files left.
  void ExportOverReadOnlyFile(const std::u16string& expectedText) {
    const Texts names = ExportNames(Library());
    ASSERT_GE(names.size(), 3u);
    std::filesystem::remove_all(HostPath() / "ws" / "ws_objects" / "app.qxl.src");
    CreateDirectoryW(SourceFolder().c_str(), nullptr);
    const std::u16string locked = SourceFolder() + u"\\" + names[1];
    MakeFile(text::ToUtf8(u"ws/ws_objects/app.qxl.src/" + names[1]), "old");
    ASSERT_TRUE(SetFileAttributesW(locked.c_str(), FILE_ATTRIBUTE_READONLY));

    std::u16string shown = u"<no message>";
    testkit::AutomationGuard guard;
    guard.On(automation::ModalKind::MessageBox, u"", [&](const automation::Modal& box) {
      EXPECT_EQ(u"Source Control", box.caption);
      WCHAR message[1024] = {};
      GetWindowTextW(GetDlgItem(box.window, 0xFFFF), message, 1024);
      shown = message;
      box.cancel();
    });
    LONG error = 0;
    EXPECT_EQ(0, NewCompiler()->ExportLibrarySources(Library().c_str(), SourceFolder().c_str(), &error, SHR_ENCODING_UTF8));
    EXPECT_EQ(SourceControlNS::kCompilerNotWritten, error);
    EXPECT_EQ(expectedText, shown);
    // The first object is written, the failed one keeps its text and attribute, nothing after it is written.
    Texts written{names[0], names[1]};
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, FilesIn(SourceFolder()));
    EXPECT_EQ("old", HostContents(text::ToUtf8(u"ws/ws_objects/app.qxl.src/" + names[1])));
    EXPECT_EQ(FILE_ATTRIBUTE_READONLY, GetFileAttributesW(locked.c_str()) & FILE_ATTRIBUTE_READONLY);
    SetFileAttributesW(locked.c_str(), FILE_ATTRIBUTE_NORMAL);
  }
};

// Every object written into a folder made level by level is one the IDE finds equal to its library's copy.
TEST_F(CompilerServiceTest, ExportedSourcesAreWhatTheIdeFindsEqual) {
  UseGit();
  const Texts names = ExportNames(Library());
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names.end(), std::find_if(names.begin(), names.end(), [](const std::u16string& name) {
              return name.find(u".sr") == std::u16string::npos;
            }));
  std::filesystem::remove_all(HostPath() / "ws" / "ws_objects" / "app.qxl.src");
  LONG error = 0;
  // The source folder's parents are made as well.
  std::filesystem::remove_all(HostPath() / "ws" / "ws_objects");
  ASSERT_EQ(1, NewCompiler()->ExportLibrarySources(Library().c_str(), SourceFolder().c_str(), &error, SHR_ENCODING_UTF8));
  Texts sorted = names;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, FilesIn(SourceFolder()));
  for (const std::u16string& name : names)
    EXPECT_EQ(1, QX_IsObjectSrcSame(nullptr, Library().c_str(), 0, name.c_str())) << text::ToUtf8(name);

  // With the flag the file is the entry's name followed by ".tmp", with the same text.
  const std::u16string folder = Path(u"tmpout");
  ASSERT_EQ(1, NewCompiler()->ExportEntrySource(Library().c_str(), names[0].c_str(), folder.c_str(),
                                                FILE_ATTRIBUTE_NORMAL, &error, 1, SHR_ENCODING_UTF8));
  EXPECT_EQ(Texts{names[0] + u".tmp"}, FilesIn(folder));
  EXPECT_EQ(HostContents(text::ToUtf8(u"ws/ws_objects/app.qxl.src/" + names[0])),
            HostContents(text::ToUtf8(u"tmpout/" + names[0] + u".tmp")));
}

TEST_F(CompilerServiceTest, FailuresNameTheirStep) {
  UseGit();
  MakeFile("afile", "x");
  struct Case {
    const char* name;
    std::function<LONG(LONG*)> call;
    LONG code;
  };
  const Case cases[] = {
      {"an export into a folder that is a file",
       [&](LONG* e) { return NewCompiler()->ExportLibrarySources(Library().c_str(), Path(u"afile").c_str(), e, 4); },
       SourceControlNS::kCompilerNoFolder},
      {"an entry export into a folder that is a file",
       [&](LONG* e) {
         return NewCompiler()->ExportEntrySource(Library().c_str(), u"w_main.srw", Path(u"afile").c_str(), 128, e, 0, 4);
       },
       SourceControlNS::kCompilerNoFolder},
      {"a library that does not open",
       [&](LONG* e) { return NewCompiler()->ExportLibrarySources(Path(u"none.qxl").c_str(), Path(u"o").c_str(), e, 4); },
       SourceControlNS::kCompilerNoLibrary},
      {"an entry without text",
       [&](LONG* e) {
         return NewCompiler()->ExportEntrySource(Library().c_str(), u"w_none.srw", Path(u"o").c_str(), 128, e, 0, 4);
       },
       SourceControlNS::kCompilerNoText},
      {"a missing argument",
       [&](LONG* e) { return NewCompiler()->ExportLibrarySources(nullptr, Path(u"o").c_str(), e, 4); },
       SourceControlNS::kCompilerNoArgument},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LONG error = 0;
    EXPECT_EQ(0, c.call(&error));
    EXPECT_EQ(c.code, error);
  }
}

// A read-only file in a Subversion working copy: the needs-lock message; in Git the error code; without an
// engine's system no text. Each stops the export at that file.
TEST_F(CompilerServiceTest, ReadOnlySourceUnderSubversion) {
  UseSvn();
  ExportOverReadOnlyFile(u"Failed to save the file " + SourceFolder() + u"\\" + ExportNames(Library())[1] +
                         u". because the file is read-only or has the needs-lock property set. Please get a lock "
                         u"on the file or remove the read-only attribute of the file.");
}

TEST_F(CompilerServiceTest, ReadOnlySourceUnderGitOrNoSystem) {
  UseGit();
  ExportOverReadOnlyFile(u"Failed to save the file " + SourceFolder() + u"\\" + ExportNames(Library())[1] +
                         u". Error code: 5.");
  const HMODULE engine = m_context->engineModule;
  m_context->engineModule = nullptr;
  ExportOverReadOnlyFile(u"");
  m_context->engineModule = engine;
}

// A library that another program wrote can hold rows whose names would put their files outside the source
// folder, each with its source beside it: the export writes the library's objects into that folder and nothing
// anywhere else, and an entry's export by such a name is refused.
TEST_F(CompilerServiceTest, AnEntryNameNeverPutsAFileOutsideTheSourceFolder) {
  UseGit();
  const Texts names = ExportNames(Library());
  ASSERT_FALSE(names.empty());
  std::string libraryHost;
  ASSERT_TRUE(platform::ToHostPath(Library(), libraryHost));
  const std::u16string text = u"global type x from nonvisualobject\r\nend type\r\n";
  const std::string bytes(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t));
  Texts exportNames;
  for (const std::u16string& name : testkit::HostileEntryNames()) {
    ASSERT_TRUE(testkit::PlantEntryRow(libraryHost, name, "compiled")) << text::ToUtf8(name);
    if (name.size() < 4 || name[name.size() - 4] != u'.') continue;
    std::u16string exportName = name.substr(0, name.size() - 3) + (name.ends_with(u"udo") ? u"sru" : u"srw");
    ASSERT_TRUE(testkit::PlantEntryRow(libraryHost, exportName, bytes)) << text::ToUtf8(exportName);
    exportNames.push_back(std::move(exportName));
  }
  std::filesystem::remove_all(HostPath() / "ws" / "ws_objects");
  const auto allFiles = [&] {
    std::vector<std::string> files;
    for (const auto& file : std::filesystem::recursive_directory_iterator(HostPath()))
      if (!file.is_directory()) files.push_back(file.path().string());
    std::sort(files.begin(), files.end());
    return files;
  };
  const std::vector<std::string> before = allFiles();
  // The library says that it holds a name no entry can have, naming it.
  std::u16string shown = u"<no message>";
  LONG error = 0;
  {
    testkit::AutomationGuard guard;
    guard.On(automation::ModalKind::MessageBox, u"", [&](const automation::Modal& box) {
      WCHAR message[1024] = {};
      GetWindowTextW(GetDlgItem(box.window, 0xFFFF), message, 1024);
      shown = message;
      box.cancel();
    });
    EXPECT_EQ(1, NewCompiler()->ExportLibrarySources(Library().c_str(), SourceFolder().c_str(), &error,
                                                     SHR_ENCODING_UTF8));
  }
  EXPECT_NE(std::u16string::npos, shown.find(Library())) << text::ToUtf8(shown);
  EXPECT_NE(std::u16string::npos, shown.find(u"\"..\"")) << text::ToUtf8(shown);
  Texts sorted = names;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, FilesIn(SourceFolder()));
  for (const std::u16string& name : exportNames) {
    SCOPED_TRACE(text::ToUtf8(name));
    error = 0;
    EXPECT_EQ(0, NewCompiler()->ExportEntrySource(Library().c_str(), name.c_str(), SourceFolder().c_str(),
                                                  FILE_ATTRIBUTE_NORMAL, &error, 0, SHR_ENCODING_UTF8));
    EXPECT_NE(0, error);
  }
  std::vector<std::string> added;
  for (const std::string& file : allFiles())
    if (!std::binary_search(before.begin(), before.end(), file)) added.push_back(file);
  EXPECT_EQ(sorted.size(), added.size());
  for (const std::string& file : added)
    EXPECT_EQ((HostPath() / "ws" / "ws_objects" / "app.qxl.src").string(),
              std::filesystem::path(file).parent_path().string());
}

TEST_F(CompilerServiceTest, ListingEmptyAndSourceOnlyLibraries) {
  UseGit();
  ShrPool* pool = ShrHeapCreate(0);
  const std::u16string empty = Path(u"empty.qxl"), sources = Path(u"sources.qxl");
  ASSERT_EQ(0, ShrLibraryCreate(pool, empty.c_str(), u"empty"));
  ASSERT_EQ(0, ShrLibraryCreate(pool, sources.c_str(), u"sources"));
  HLIBRARY opened = ShrLibraryOpen(pool, sources.c_str(), SHR_LIBRARY_READWRITE, 0);
  ASSERT_NE(nullptr, opened);
  const std::u16string text = u"global type f_x from globalfunction\r\nend type\r\n";
  ASSERT_EQ(0, ShrEntryOpen(opened, u"f_x.srf", SHR_ENTRY_WRITE, u""));
  ShrEntryWrite(opened, text.data(), static_cast<DWORD>(text.size() * 2));
  ASSERT_EQ(0, ShrEntryClose(opened));
  ShrLibraryClose(opened);
  ShrHeapDestroy(pool);

  LONG listed = -1;
  EXPECT_EQ(Texts{}, ExportNames(empty, &listed));
  EXPECT_EQ(0, listed);
  EXPECT_EQ(Texts{}, ExportNames(sources, &listed));
  EXPECT_EQ(1, listed);
  LONG error = 0;
  EXPECT_EQ(1, NewCompiler()->ExportLibrarySources(empty.c_str(), Path(u"out").c_str(), &error, 4));
  EXPECT_EQ(Texts{}, FilesIn(Path(u"out")));

  // The entry's text as the reader gives it, and its size with the binary section's room.
  LPWSTR read = nullptr;
  LONG length = 0;
  ASSERT_EQ(1, NewCompiler()->ReadEntrySource(sources.c_str(), u"f_x.srf", &read, &length, &error));
  EXPECT_NE(std::u16string::npos, std::u16string(read).find(text));
  EXPECT_EQ(static_cast<size_t>(length) / 2, std::u16string(read).size());
  ShrFree(read);
  LONG time = 0, size = 0;
  ASSERT_EQ(1, NewCompiler()->GetLibraryEntryInfo(sources.c_str(), u"f_x.srf", &time, &size, &error));
  EXPECT_EQ(static_cast<LONG>(text.size() * 2 + 2), size);
  EXPECT_NE(0, time);
  EXPECT_EQ(0, NewCompiler()->GetLibraryEntryInfo(sources.c_str(), u"f_y.srf", &time, &size, &error));
  EXPECT_EQ(0, NewCompiler()->ReadEntrySource(sources.c_str(), u"f_y.srf", &read, &length, &error));
  EXPECT_EQ(SourceControlNS::kCompilerNoText, error);
}

}  // namespace
}  // namespace sctest
