// source_control_map_test.cpp - maps over ".qxg" files with alice's client on the folder-server provider:
// a new map added on commit, an existing one checked out and in or undone, bob holding it, the sections as
// written, web maps, the out-of-date answer, an import-only session, and the map file's name.
#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "fakes/counted.h"
#include "framework/holders/string_object_ptr.h"
#include "refresh_fixture.h"
#include "scc/source_control_exports.h"
#include "scc/source_control_map.h"

namespace scctest {
namespace {

// Splits a journal line at its tabs. An empty field between two tabs is kept, but one after a last
// tab is lost: "a\t" gives one field and an empty line gives none, so FileCalls tests the count
// before it indexes.
std::vector<std::string> MapTestSplit(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
  return fields;
}

// Copies the characters into a string of its own, so the result may outlive the object. With a
// null object the pointer handed to text::View is null as well.
std::u16string TextOf(IStringObject* object) {
  LPCWSTR text = nullptr;
  if (object) object->GetBuffer(&text);
  return std::u16string(text::View(text));
}

// An open-library-API session whose target was set "import only", or not.
class ImportSession final : public fakes::Counted<IQX_VexaSourceControl> {
 public:
  // The test's Open calls see this session only through the interface, so the value given here is
  // the one thing that sets one session apart from another.
  explicit ImportSession(LONG importOnly) : m_importOnly(importOnly) {}
  // Clears *out before the check, so a refused interface leaves null behind, and takes a reference
  // for the caller when it succeeds.
  HRESULT QueryInterface(REFIID riid, void** out) override {
    *out = nullptr;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IQX_VexaSourceControl)) return E_NOINTERFACE;
    *out = static_cast<IQX_VexaSourceControl*>(this);
    AddRef();
    return S_OK;
  }
  HRESULT Connect() override { return E_NOTIMPL; }
  HRESULT SetTarget(IStringObject*, LONG, IEnumObjects**) override { return E_NOTIMPL; }
  HRESULT ExcludeLibraryList(LPCWSTR*, LONG) override { return E_NOTIMPL; }
  HRESULT RefreshTarget(LONG) override { return E_NOTIMPL; }
  // Fails with a null pointer, so nothing that asks this session for a client can get one from it.
  HRESULT GetSourceControl(IQX_SourceControl** out) override {
    *out = nullptr;
    return E_FAIL;
  }
  // The one question this session really answers. It hands back the constructor's value unchanged,
  // and a null pointer is refused before it is written through.
  HRESULT GetImportOnly(LONG* importOnly) override {
    if (!importOnly) return E_FAIL;
    *importOnly = m_importOnly;
    return S_OK;
  }
  HRESULT Close() override { return E_NOTIMPL; }
  HRESULT GetLatestVersion(LONG, LPCWSTR*) override { return E_NOTIMPL; }
  HRESULT GetOffline(LONG*) override { return E_NOTIMPL; }
  HRESULT SetStatusCacheFile(LPCWSTR) override { return E_NOTIMPL; }
  void DeletingDestructor(UINT) override {}

 private:
  LONG m_importOnly;
};

// Connect has to run first, because MakeMap passes the connected client on to the map. Maps are
// raw references that each test releases itself, and FileCalls empties the journal, so a test
// calls it both to check calls and to discard those of its preparation.
class SourceControlMapTest : public RefreshFixture {
 protected:
  // Differences by the provider's out-of-date flag (which the folder server keeps per user), then its diff.
  void Connect(const std::u16string& registeredAs = {}) {
    ClientOptions options;
    options.diffStrategy = u"20";
    options.logLevel = u"3";
    // FileCalls takes each comment from the journal's "arguments" lines; without such lines
    // "SccAdd(New .QXG file)=0" would come out as "SccAdd()=0" and the expectations would fail.
    options.numbers[u"JournalArguments"] = 1;
    options.registeredAs = registeredAs;
    ConnectAlice(options);
  }
  // Takes the name of the library or target, not of the map file: "app.qxl" leads to "app.qxg"
  // beside it. The caller owns the returned reference. A failed creation is only recorded by
  // EXPECT, so the pointer may still be null and tests assert it before use.
  IQX_SourceControlMap* MakeMap(const std::u16string& name, bool web = false) {
    IQX_SourceControlMap* map = nullptr;
    StringObjectPtr path(Path(u"alice\\" + name).c_str());
    IQX_SourceControl* client = m_scc;
    EXPECT_EQ(S_OK, web ? CreateWebMap(nullptr, path.Get(), client, &map) : CreateQXMap(nullptr, path.Get(), client, &map));
    return map;
  }
  // An empty library becomes a null text, which the map records as "" after the object. Path
  // returns a temporary that dies with the statement, so the holder must have its own copy of the
  // characters by then.
  HRESULT AddPaths(IQX_SourceControlMap* map, const std::u16string& object, const std::u16string& library = {}) {
    StringObjectPtr objectPath(Path(u"alice\\" + object).c_str());
    StringObjectPtr libraryPath(library.empty() ? nullptr : Path(u"alice\\" + library).c_str());
    return map->AddPaths(objectPath.Get(), libraryPath.Get());
  }
  // An object is found by its path alone; no library is passed.
  HRESULT RemovePath(IQX_SourceControlMap* map, const std::u16string& object) {
    StringObjectPtr objectPath(Path(u"alice\\" + object).c_str());
    return map->RemovePath(objectPath.Get());
  }
  // The provider's file calls since the last look, as "SccCheckin(comment)=result"; status calls left out.
  std::vector<std::string> FileCalls() {
    std::vector<std::string> calls;
    std::string comment;
    // Taking the journal empties it, so each call reports only what happened since the one before.
    for (const std::string& line : TakeJournal()) {
      std::vector<std::string> fields = MapTestSplit(line);
      if (fields.size() >= 2 && fields[1] == "arguments") {
        // The comment is held over for the result line that follows. It is cleared first, so an
        // "arguments" line without a comment does not repeat an earlier one.
        comment.clear();
        for (const std::string& field : fields)
          if (field.starts_with("comment=")) comment = field.substr(8);
        continue;
      }
      // A result line has four fields, the function first and the result last. Lines of another
      // length and "command" lines are passed over.
      if (fields.size() != 4 || fields[1] == "command") continue;
      const std::string& function = fields[0];
      if (function != "SccGet" && function != "SccCheckout" && function != "SccCheckin" &&
          function != "SccUncheckout" && function != "SccAdd" && function != "SccRemove")
        continue;
      // Only these three calls are shown with a comment, so a check-in reads "SccCheckin(New .QXG
      // file)=-4" while an undone check-out is just "SccUncheckout=0".
      bool commented = function == "SccCheckout" || function == "SccCheckin" || function == "SccAdd";
      calls.push_back(function + (commented ? "(" + comment + ")" : "") + "=" + fields[3]);
    }
    return calls;
  }
  // Reads the file's bytes as they lie on disk, so the comparisons cover line ends and spaces too.
  std::string MapText(const std::string& name) const { return HostContents("alice/" + name); }

  // A map of app.qxl that alice added to the server with one object of app.qxl.
  IQX_SourceControlMap* CommittedMap() {
    IQX_SourceControlMap* map = MakeMap(u"app.qxl");
    EXPECT_EQ(S_OK, map->Open(nullptr, 1));
    EXPECT_EQ(S_OK, AddPaths(map, u"lib\\w_main.srw", u"app.qxl"));
    EXPECT_EQ(S_OK, map->Close(1));
    // Discards the calls made so far; what a test reads next comes from its own steps. The map is
    // returned closed but alive, and can be opened again.
    FileCalls();
    return map;
  }

  // The shared body of the two tests below. The provider name decides only the result of Close and
  // the calls it makes; the text written is expected to be the same even where Close fails.
  void NewMapIsAddedOnCommit(const std::u16string& provider, HRESULT closed, const std::vector<std::string>& expected) {
    Connect(provider);
    IQX_SourceControlMap* map = MakeMap(u"app.qxl");
    ASSERT_TRUE(map);
    ASSERT_EQ(S_OK, map->Open(nullptr, 1));
    // This log line tells that Open found no file and started a new map.
    EXPECT_TRUE(LogHas(u"New QXG File: " + Path(u"alice\\app.qxg")));
    EXPECT_EQ(S_OK, AddPaths(map, u"lib\\w_main.srw", u"app.qxl"));
    // Without a library the object is listed with "" and adds no line to the Libraries section.
    EXPECT_EQ(S_OK, AddPaths(map, u"notes.txt"));
    EXPECT_EQ(closed, map->Close(1));
    EXPECT_EQ(expected, FileCalls());
    EXPECT_EQ("@begin Objects\r\n lib\\w_main.srw \"app.qxl\";\r\n notes.txt \"\";\r\n@end;\r\n"
              "@begin Libraries\r\n app.qxl \"\";\r\n@end;\r\n",
              MapText("app.qxg"));
    map->Release();
  }

  bool LogHas(const std::u16string& text) const {
    for (const std::u16string& line : LogLines())
      if (line.find(text) != std::u16string::npos) return true;
    return false;
  }
};

TEST_F(SourceControlMapTest, ANewMapIsAddedOnCommit) {
  NewMapIsAddedOnCommit({}, S_OK, {"SccAdd(New .QXG file)=0"});
}

TEST_F(SourceControlMapTest, ANewMapIsAlsoCheckedInUnderTheProviderThatNeedsIt) {
  // The folder server checks in only what is checked out: the check-in is tried and its refusal reported.
  NewMapIsAddedOnCommit(u"Perforce SCM", E_FAIL, {"SccAdd(New .QXG file)=0", "SccCheckin(New .QXG file)=-4"});
}

TEST_F(SourceControlMapTest, AnExistingMapIsCheckedOutThenCheckedInOrUndone) {
  Connect();
  IQX_SourceControlMap* map = CommittedMap();
  ASSERT_TRUE(map);

  // Unchanged: the check-out is undone.
  ASSERT_EQ(S_OK, map->Open(nullptr, 1));
  // Open may make other file calls before the check-out, so only the last one is compared. The
  // assertion before it matters because back() on an empty vector is undefined.
  std::vector<std::string> opened = FileCalls();
  ASSERT_FALSE(opened.empty());
  EXPECT_EQ("SccCheckout(Add/Remove entries in QXG file.)=0", opened.back());
  EXPECT_EQ(S_FALSE, map->Open(nullptr, 0));  // open for writing already
  EXPECT_EQ(S_OK, map->Close(1));
  // Nothing was added or removed between Open and Close, so even a commit gives the file back
  // instead of making a new version without a change.
  EXPECT_EQ(std::vector<std::string>{"SccUncheckout=0"}, FileCalls());

  // Changed: checked in; a removal deletes only its object.
  ASSERT_EQ(S_OK, map->Open(nullptr, 1));
  EXPECT_EQ(S_OK, AddPaths(map, u"lib\\w_other.srw", u"app.qxl"));
  // The other object still names app.qxl, and the library's own line is expected to remain after
  // this removal.
  EXPECT_EQ(S_OK, RemovePath(map, u"lib\\w_main.srw"));
  // Drops the calls of the second Open, so the next comparison sees Close alone.
  FileCalls();
  EXPECT_EQ(S_OK, map->Close(1));
  EXPECT_EQ(std::vector<std::string>{"SccCheckin(Add/Remove entries in QXG file.)=0"}, FileCalls());
  EXPECT_EQ("@begin Objects\r\n lib\\w_other.srw \"app.qxl\";\r\n@end;\r\n@begin Libraries\r\n app.qxl \"\";\r\n@end;\r\n",
            MapText("app.qxg"));

  // Read back through the map, which closes itself again.
  ICollectionObject* entries = nullptr;
  ASSERT_EQ(S_OK, map->ListEntries(&entries));
  ULONG count = 0;
  entries->Count(&count);
  ASSERT_EQ(1u, count);
  // First hands out a reference, and each QueryInterface below adds another. All three are
  // released separately before the collection goes.
  IUnknown* first = nullptr;
  entries->First(&first);
  IQX_SourceControlMapQXEntry* entry = nullptr;
  ASSERT_EQ(S_OK, first->QueryInterface(IID_IQX_SourceControlMapQXEntry, reinterpret_cast<void**>(&entry)));
  StringObjectPtr name, libraryKey, libraryPath, fullPath;
  entry->GetObjectName(name.Out());
  entry->GetLibraryKey(libraryKey.Out());
  entry->GetLibraryPath(libraryPath.Out());
  IQX_SourceControlMapEntry* plain = nullptr;
  ASSERT_EQ(S_OK, first->QueryInterface(IID_IQX_SourceControlMapEntry, reinterpret_cast<void**>(&plain)));
  plain->GetFullPath(fullPath.Out());
  plain->Release();
  EXPECT_EQ(u"w_other.srw", TextOf(name.Get()));
  // The key is the text as written in the map, while the path is resolved against the map's
  // folder: "app.qxl" becomes alice\app.qxl in full.
  EXPECT_EQ(u"app.qxl", TextOf(libraryKey.Get()));
  EXPECT_EQ(Path(u"alice\\app.qxl"), TextOf(libraryPath.Get()));
  EXPECT_EQ(Path(u"alice\\lib\\w_other.srw"), TextOf(fullPath.Get()));
  entry->Release();
  first->Release();
  entries->Release();
  ICollectionObject* libraries = nullptr;
  ASSERT_EQ(S_OK, map->ListLibraries(&libraries));
  libraries->Count(&count);
  EXPECT_EQ(1u, count);
  libraries->Release();
  // Adding to a map that is not open for writing changes nothing.
  EXPECT_EQ(E_FAIL, AddPaths(map, u"lib\\late.srw", u"app.qxl"));
  EXPECT_EQ(std::string::npos, MapText("app.qxg").find("late"));
  // Empties the journal just before the release, so that the last check covers the release alone.
  FileCalls();
  map->Release();
  EXPECT_TRUE(FileCalls().empty()) << "a closed map gives nothing back when it goes";
}

TEST_F(SourceControlMapTest, AMapBobHoldsFailsToOpenAndStaysClosed) {
  Connect();
  IQX_SourceControlMap* map = CommittedMap();
  ASSERT_TRUE(map);
  ConnectBob();
  // Bob needs his own copy before he can check the file out. Once he holds it, alice's check-out
  // is refused and her map cannot be opened for writing.
  ASSERT_EQ(0, Bob(kSccGet, "app.qxg"));
  ASSERT_EQ(0, Bob(kSccCheckout, "app.qxg"));
  FileCalls();
  EXPECT_EQ(E_FAIL, map->Open(nullptr, 1));
  EXPECT_TRUE(LogHas(u"QXG Synch FAILED: " + Path(u"alice\\app.qxg")));
  // The failed Open must not leave the map half open: adding is refused just as it is on a closed
  // map.
  EXPECT_EQ(E_FAIL, AddPaths(map, u"lib\\w_other.srw", u"app.qxl"));
  FileCalls();
  // Closing a map that is not open succeeds, and asking for a commit makes no difference.
  EXPECT_EQ(S_OK, map->Close(1));
  EXPECT_TRUE(FileCalls().empty()) << "nothing was checked out to give back";
  map->Release();
}

TEST_F(SourceControlMapTest, OutOfDateForAMissingANewAndAnOlderMap) {
  Connect();
  IQX_SourceControlMap* map = MakeMap(u"app.qxl");
  // Starts at a value that is neither answer, so a call that leaves it unwritten is noticed.
  LONG outOfDate = -1;
  EXPECT_EQ(S_OK, map->IsOutOfDate(&outOfDate));
  EXPECT_EQ(1, outOfDate) << "missing";
  EXPECT_FALSE(std::filesystem::exists(HostPath() / "alice" / "app.qxg")) << "asking makes no file";
  // Written straight to alice's folder and not added to the server, so there is no newer version
  // it could be behind.
  MakeFile("alice/app.qxg", "@begin Objects\r\n@end;\r\n");
  EXPECT_EQ(S_OK, map->IsOutOfDate(&outOfDate));
  EXPECT_EQ(0, outOfDate) << "new to source control";
  map->Release();

  // CommittedMap expects to add a new map, so the file made by hand has to go first.
  std::filesystem::remove(HostPath() / "alice" / "app.qxg");
  map = CommittedMap();
  EXPECT_EQ(S_OK, map->IsOutOfDate(&outOfDate));
  EXPECT_EQ(0, outOfDate) << "the latest version";
  // A map open for reading is not synchronised again: it tells that bob checked a newer one in once the
  // client's status refresh has seen it.
  ASSERT_EQ(S_OK, map->Open(nullptr, 0));
  ConnectBob();
  ASSERT_EQ(0, Bob(kSccGet, "app.qxg"));
  ASSERT_EQ(0, Bob(kSccCheckout, "app.qxg"));
  // Bob's check-out comes before this write and his check-in after it, which puts a second version
  // on the server while alice's copy stays at the first.
  MakeFile("bob/app.qxg", "@begin Objects\r\n lib\\w_bob.srw \"app.qxl\";\r\n@end;\r\n");
  ASSERT_EQ(0, Bob(kSccCheckin, "app.qxg"));
  std::u16string mapFile = Path(u"alice\\app.qxg");
  LPCWSTR paths[] = {mapFile.c_str()};
  LONG status = 0;
  ASSERT_EQ(S_OK, m_scc->RefreshStatusList(1, paths, nullptr, nullptr, 0x0D, 1, &status, nullptr));
  // The status may carry other bits as well, so only the out-of-date bit is compared.
  ASSERT_EQ(kSccOutOfDate, status & kSccOutOfDate);
  EXPECT_EQ(S_OK, map->IsOutOfDate(&outOfDate));
  EXPECT_EQ(1, outOfDate) << "bob checked a newer one in";
  EXPECT_EQ(S_FALSE, map->Open(nullptr, 0)) << "still open";
  map->Release();
}

TEST_F(SourceControlMapTest, AWebMapRecordsEachDirectoryOnceAndListsItsFilesFromTheProvider) {
  Connect();
  // The target's name is given, and the map is expected in "site.qxg" beside it.
  IQX_SourceControlMap* map = MakeMap(u"site.qxt", true);
  LONG isLibraryMap = -1;
  map->IsLibraryMap(&isLibraryMap);
  EXPECT_EQ(0, isLibraryMap);
  ASSERT_EQ(S_OK, map->Open(nullptr, 1));
  EXPECT_EQ(S_OK, AddPaths(map, u"web\\a.htm"));
  EXPECT_EQ(S_OK, AddPaths(map, u"web\\b.htm"));  // its directory is there already: no change, no failure
  EXPECT_EQ(S_OK, AddPaths(map, u"web\\img\\c.png"));
  EXPECT_EQ(E_FAIL, AddPaths(map, u"top.htm"));  // no directory to record
  EXPECT_EQ(S_OK, map->Close(1));
  EXPECT_EQ("@begin Directories\r\n web \"\";\r\n web\\img \"\";\r\n@end;\r\n", MapText("site.qxg"));

  // The files are made only now: adding their paths to the map above worked without them on disk,
  // since only the directories are recorded.
  MakeFile("alice/web/a.htm", "a");
  MakeFile("alice/web/b.htm", "b");
  MakeFile("alice/web/img/c.png", "png");  // not under source control
  // c.png is left out on purpose. Its directory web\img is in the map, yet the file must not be
  // listed because the provider does not control it.
  std::vector<std::u16string> added = {Path(u"alice\\web\\a.htm"), Path(u"alice\\web\\b.htm")};
  // The pointers refer to the strings in the vector above, which must stay unchanged until Add
  // returns.
  std::vector<LPCWSTR> pointers = Pointers(added);
  ASSERT_EQ(S_OK, m_scc->Add(2, pointers.data(), u"pages", nullptr, nullptr));
  ICollectionObject* entries = nullptr;
  ASSERT_EQ(S_OK, map->ListEntries(&entries));
  std::vector<std::u16string> keys;
  IEnumObjects* walk = nullptr;
  entries->Enumerate(&walk);
  // Each item comes with a reference, which the loop's last clause releases after its body; the
  // walk ends at the first answer other than S_OK.
  for (IUnknown* item = nullptr; walk->Next(1, &item, nullptr) == S_OK; item->Release()) {
    IQX_SourceControlMapEntry* entry = nullptr;
    ASSERT_EQ(S_OK, item->QueryInterface(IID_IQX_SourceControlMapEntry, reinterpret_cast<void**>(&entry)));
    IQX_SourceControlMapQXEntry* qx = nullptr;
    // An entry of a web map has no library, so it does not offer the interface that answers for
    // one.
    EXPECT_EQ(E_NOINTERFACE, item->QueryInterface(IID_IQX_SourceControlMapQXEntry, reinterpret_cast<void**>(&qx)));
    StringObjectPtr key;
    entry->GetKey(key.Out());
    keys.push_back(TextOf(key.Get()));
    entry->Release();
  }
  walk->Release();
  entries->Release();
  // The order in which the provider lists files is no part of the rule, so the keys are sorted
  // before comparing.
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ((std::vector<std::u16string>{u"web\\a.htm", u"web\\b.htm"}), keys);
  ICollectionObject* libraries = nullptr;
  EXPECT_EQ(E_NOTIMPL, map->ListLibraries(&libraries));
  map->Release();
}

TEST_F(SourceControlMapTest, AnImportOnlySessionReadsTheMapAsItLies) {
  Connect();
  MakeFile("alice/app.qxg", "@begin Objects\r\n lib\\w_main.srw \"app.qxl\";\r\n@end;\r\n");
  IQX_SourceControlMap* map = MakeMap(u"app.qxl");
  auto* importOnly = new ImportSession(1);
  ASSERT_EQ(S_OK, map->Open(importOnly, 0));
  ICollectionObject* entries = nullptr;
  // Reads the entries of the map that is already open, whereas the tests above call ListEntries on
  // a closed one.
  ASSERT_EQ(S_OK, map->EnumEntries(&entries));
  ULONG count = 0;
  entries->Count(&count);
  EXPECT_EQ(1u, count);
  entries->Release();
  EXPECT_EQ(S_OK, map->Close(0));
  EXPECT_TRUE(FileCalls().empty()) << "the session's map is not synchronised";
  EXPECT_EQ("@begin Objects\r\n lib\\w_main.srw \"app.qxl\";\r\n@end;\r\n", MapText("app.qxg"));
  // With the file gone there is nothing to read, and opening for reading is expected to fail
  // rather than fetch or create one.
  std::filesystem::remove(HostPath() / "alice" / "app.qxg");
  EXPECT_EQ(E_FAIL, map->Open(importOnly, 0));
  importOnly->Release();
  map->Release();
}

TEST_F(SourceControlMapTest, TheMapFileIsNamedAfterTheLastDotOfTheFileName) {
  struct Case {
    const char16_t* path;
    const char16_t* map;
  };
  // Cutting four characters would turn "lib.qx" into "li.qxg", and taking the last dot of the
  // whole path would turn "C:\ws.d\lib" into "C:\ws.qxg". The dot must therefore be sought after
  // the last separator, and a name without one gets the extension appended.
  const Case cases[] = {
      {u"C:\\ws\\app.qxl", u"C:\\ws\\app.qxg"},
      {u"C:\\ws\\lib.qx", u"C:\\ws\\lib.qxg"},      // not "the last four characters"
      {u"C:\\ws\\app.qxg", u"C:\\ws\\app.qxg"},
      {u"C:\\ws.d\\lib", u"C:\\ws.d\\lib.qxg"},     // a dot in a folder's name is not the extension's
      {u"C:\\ws\\target.qxt", u"C:\\ws\\target.qxg"},
  };
  for (const auto& c : cases) EXPECT_EQ(std::u16string(c.map), qxlib::MapFilePathOf(c.path)) << text::ToUtf8(c.path);
}

TEST_F(SourceControlMapTest, ATargetFileChoosesTheKindOfItsMap) {
  struct Case {
    const char* content;  // null: no file
    HRESULT result;
    // The expected kind: 1 for a library map and 0 for a web map. It is -1 where no map is made,
    // because then nothing overwrites the initial value of kind.
    LONG libraryMap;
  };
  const Case cases[] = {
      {"Save Format v1.0\r\ntype \"web\";\r\n", S_OK, 0},
      {"Save Format v1.0\r\nType \"JSPWeb\";\r\n", S_OK, 0},
      {"Save Format v1.0\r\ntype \"qx\";\r\napplib \"app.qxl\";\r\n", S_OK, 1},
      // As the product writes a library target: without a "type" line.
      {"Save Format v1.0\r\napplib \"app.qxl\";\r\n", S_OK, 1},
      {nullptr, E_FAIL, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content ? c.content : "no file");
    // Removes the file of the case before, so that the case with null content really has none.
    // Removing a file that is not there is no error.
    std::filesystem::remove(HostPath() / "t.qxt");
    if (c.content) MakeFile("t.qxt", c.content);
    StringObjectPtr path(Path(u"t.qxt").c_str());
    // Starts as a non-null value that is no real map. The failing call must clear it, or the
    // checks below would call through it.
    IQX_SourceControlMap* map = reinterpret_cast<IQX_SourceControlMap*>(1);
    EXPECT_EQ(c.result, SCC_CreateTargetMap(nullptr, path.Get(), nullptr, &map));
    LONG kind = -1;
    if (map) map->GetMapKind(&kind);
    EXPECT_EQ(c.libraryMap, kind);
    if (map) {
      IUnknown* other = nullptr;
      // A map and its entries are separate objects: the map does not answer for the entry
      // interface.
      EXPECT_EQ(E_NOINTERFACE, map->QueryInterface(IID_IQX_SourceControlMapEntry, reinterpret_cast<void**>(&other)));
      map->Release();
    }
  }
}

}  // namespace
}  // namespace scctest
