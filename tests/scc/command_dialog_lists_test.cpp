// command_dialog_lists_test.cpp - the lines the source-control command dialog lists for what is selected:
// libraries and their entries, targets with their libraries or folder tree, files, and the objects a library's
// map file records; each line once, in the case the provider wants, checked by the status alice's client reports.
#include <qxhost/services.h>
#include <qxsys190.h>
#include <win/text.h>

#include <algorithm>
#include <filesystem>

#include "command_dialog_fixture.h"
#include "framework/holders/string_object_ptr.h"
#include "framework/utilities/source_control_map.h"
#include "framework/utilities/service_query.h"
#include "providers/library_item.h"
#include "providers/workspace_items.h"
#include "testkit/scc_server.h"

namespace scctest {
namespace {

std::vector<std::u16string> TextsOf(const std::vector<DialogLine>& lines) {
  std::vector<std::u16string> texts;
  for (const DialogLine& line : lines) texts.push_back(line.text);
  std::sort(texts.begin(), texts.end());
  return texts;
}

class CommandDialogListsTest : public CommandDialogTest {
 protected:
  // A library in the sample folder with the entries given ("name.suffix").
  std::u16string MakeLibrary(const std::string& relative, const std::vector<std::u16string>& entries) {
    const std::u16string path = Path(text::FromUtf8("sample\\" + relative));
    std::string host = relative;
    std::replace(host.begin(), host.end(), '\\', '/');
    std::filesystem::create_directories((HostPath() / "sample" / host).parent_path());
    EXPECT_EQ(0, ShrLibraryCreate(nullptr, path.c_str(), u""));
    HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), 2, 0);
    EXPECT_NE(nullptr, library);
    for (const std::u16string& entry : entries) {
      const std::u16string source = u"// " + entry + u"\r\n";
      EXPECT_EQ(0, ShrEntryOpen(library, entry.c_str(), SHR_ENTRY_WRITE, u""));
      ShrEntryWrite(library, source.c_str(), static_cast<DWORD>((source.size() + 1) * sizeof(char16_t)));
      EXPECT_EQ(0, ShrEntryClose(library));
    }
    ShrLibraryClose(library);
    return path;
  }
  InterfacePtr<IUnknown> LibraryItem(const std::u16string& path) const {
    InterfacePtr<IUnknown> item;
    StringObjectPtr url((u"file://" + path + u"?type=Library").c_str());
    EXPECT_EQ(S_OK, UB_CreateLibraryItem(m_host->Services(), url.Get(), 0, IID_IUB_ProviderItem,
                                         reinterpret_cast<void**>(item.Out())));
    return item;
  }
  InterfacePtr<IUnknown> TargetItem(const std::u16string& path) const {
    InterfacePtr<IUnknown> item;
    StringObjectPtr url((u"file://" + path).c_str());
    EXPECT_EQ(S_OK, FP_CreateTargetItem(m_host->Services(), url.Get(), -1, 1, IID_IUB_ProviderItem,
                                        reinterpret_cast<void**>(item.Out())));
    return item;
  }
  // Adds a target file to the open workspace.
  void AddTarget(const std::u16string& path) {
    auto service = qxlib::QueryServiceAs<IQX_AddTargetService>(m_host->Services(), IID_IQX_AddTargetService);
    ASSERT_TRUE(service);
    LONG added = 0;
    ASSERT_EQ(S_OK, service->AddTarget(path.c_str(), &added));
    ASSERT_NE(0, added);
  }
  // The dialog's lines for the items; the dialog is cancelled.
  std::vector<DialogLine> LinesFor(LONG command, const std::vector<InterfacePtr<IUnknown>>& items) {
    std::vector<DialogLine> lines;
    Run(command, items, [&](HWND dialog) {
      lines = Lines(dialog);
      automation::Click(GetDlgItem(dialog, IDCANCEL));
    });
    return lines;
  }
  static std::u16string Lower(const std::u16string& text) { return text::ToLower(text); }
};

TEST_F(CommandDialogListsTest, ALibraryListsItsObjectsOnceEachAsExportFiles) {
  ConnectAlice();
  const std::u16string library =
      MakeLibrary("lists\\Mine.qxl", {u"w_Main.win", u"f_calc.fun", u"d_cust.gto", u"w_Main.srw", u"notes.txt"});
  const std::u16string runtime = MakeLibrary("lists\\mine.qxd", {u"w_other.win"});
  const std::u16string prefix = Lower(library);
  // The library selected twice and a runtime library: each object once, the runtime library nothing; the
  // exported source kept in the library and the entry of no kind are no objects.
  std::vector<DialogLine> lines =
      LinesFor(kSccCommandRefreshStatus, {LibraryItem(library), LibraryItem(runtime), LibraryItem(library)});
  EXPECT_EQ((std::vector<std::u16string>{prefix + u"(d_cust.srd)", prefix + u"(f_calc.srf)", prefix + u"(w_main.srw)"}),
            TextsOf(lines));
  for (const DialogLine& line : lines) EXPECT_TRUE(line.checked) << text::ToUtf8(line.text);
}

// A case-sensitive provider gets the folders as the disk spells them.
TEST_F(CommandDialogListsTest, LinesAreLowerCasedUnlessTheProviderKeepsCase) {
  MakeFile("sample/Lists/ReadMe.TXT", "text\r\n");
  const std::u16string file = Path(u"sample\\Lists\\ReadMe.TXT");
  struct Case {
    const char16_t* caseSensitive;
    std::u16string shown;
  } cases[] = {{u"0", Lower(file)}, {u"1", Path(u"sample\\Lists\\") + u"readme.txt"}};
  for (const Case& test : cases) {
    SCOPED_TRACE(text::ToUtf8(test.caseSensitive));
    SysWriteProfileString(nullptr, u"library", u"scccasesensitive", test.caseSensitive);
    ConnectAlice();
    std::vector<DialogLine> lines = LinesFor(kSccCommandRefreshStatus, {FileItem(file)});
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ(test.shown, lines[0].text);
    qxhost::BindSccClient(nullptr);
    m_scc->Disconnect();
    m_scc->Release();
    m_scc = nullptr;
  }
}

TEST_F(CommandDialogListsTest, ATargetListsItsFileAndTheObjectsOfItsLibrariesOnce) {
  ConnectAlice();
  const std::u16string first = MakeLibrary("lists\\first.qxl", {u"w_one.win"});
  const std::u16string second = MakeLibrary("lists\\second.qxl", {u"f_two.fun"});
  const std::u16string target = Path(u"sample\\lists\\both.qxt");
  ASSERT_TRUE(qxhost::WriteTargetFile({target, u"both", first, {first, second}}));
  AddTarget(target);
  // The target and one of its libraries selected: the library's object is listed once.
  std::vector<DialogLine> lines = LinesFor(kSccCommandRefreshStatus, {TargetItem(target), LibraryItem(second)});
  EXPECT_EQ((std::vector<std::u16string>{Lower(target), Lower(first) + u"(w_one.srw)", Lower(second) + u"(f_two.srf)"}),
            TextsOf(lines));
}

TEST_F(CommandDialogListsTest, AFolderTargetListsItsTreeWithoutTheControlFileOrALinkBackUp) {
  ConnectAlice();
  for (const char* name : {"site/index.html", "site/vssver.scc", "site/css/main.css", "site/css/deep/x.css",
                           "elsewhere/shared.js"})
    MakeFile(std::string("sample/") + name, "x\r\n");
  const std::filesystem::path site = HostPath() / "sample" / "site";
  std::filesystem::create_directory_symlink(site, site / "css" / "loop");
  std::filesystem::create_symlink(HostPath() / "sample" / "elsewhere" / "shared.js", site / "shared.js");
  qxhost::TargetDefinition definition{Path(u"sample\\site.qxt"), u"site", {}, {}};
  definition.kind = 4;
  definition.folder = Path(u"sample\\site");
  ASSERT_TRUE(qxhost::WriteTargetFile(definition));
  AddTarget(definition.path);

  std::vector<DialogLine> lines = LinesFor(kSccCommandRefreshStatus, {TargetItem(definition.path)});
  const std::u16string root = Lower(definition.folder);
  EXPECT_EQ((std::vector<std::u16string>{Lower(definition.path), root + u"\\css\\deep\\x.css", root + u"\\css\\main.css",
                                         root + u"\\index.html", root + u"\\shared.js"}),
            TextsOf(lines));
}

}  // namespace
}  // namespace scctest
