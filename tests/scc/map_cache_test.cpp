// map_cache_test.cpp - alice's client hands out one map per ".qxg" path, closes all of them even when one
// fails, and the painter's entry batch records its items in its library's map.
#include <string>
#include <vector>

#include "framework/holders/string_object_ptr.h"
#include "framework/items/item_interfaces.h"
#include "providers/file_items.h"
#include "refresh_fixture.h"
#include "scc/map_cache.h"
#include "scc/source_control_map.h"

namespace scctest {
namespace {

// Connects alice's client in SetUp and gives the tests short ways to maps, file items and the
// journal. Map and FileItem return references that the test must release. FileCalls empties the
// journal as it reads it, so a bare call to it serves to drop the calls of a preparation.
class MapCacheTest : public RefreshFixture {
 protected:
  void SetUp() override {
    RefreshFixture::SetUp();
    ClientOptions options;
    options.logLevel = u"3";
    ConnectAlice(options);
  }
  IUnknown* Owner() const { return m_host->Services(); }
  IQX_SourceControlMap* Map(const std::u16string& path, LONG flags = kMapCacheLibraryMap) {
    IQX_SourceControlMap* map = nullptr;
    // Holds the path's string object until the call is over. If the call fails, the expectation is
    // reported but the test goes on, possibly with a null map.
    StringObjectPtr text(path.c_str());
    EXPECT_EQ(S_OK, m_scc->GetTargetMap(Owner(), text.Get(), flags, &map)) << text::ToUtf8(path);
    return map;
  }
  // A file item of alice's folder, as the file provider makes it.
  IUnknown* FileItem(const std::u16string& name) {
    MakeFile("alice/" + text::ToUtf8(name), "text\r\n");
    std::u16string url = u"file://" + Path(u"alice\\" + name);
    IUnknown* item = nullptr;
    EXPECT_EQ(S_OK, FP_CreateFileItem(m_host->Services(), StringObjectPtr(url.c_str()).Get(), -1, IID_IUB_ProviderItem,
                                      reinterpret_cast<void**>(&item)));
    return item;
  }
  // The file calls of the journal (status calls left out) as "function=result".
  std::vector<std::string> FileCalls() {
    std::vector<std::string> calls;
    for (const std::string& line : TakeJournal()) {
      size_t tab = line.find('\t');
      std::string function = line.substr(0, tab);
      if (function != "SccAdd" && function != "SccCheckin" && function != "SccCheckout" && function != "SccUncheckout")
        continue;
      // Leaves one line per call, the one whose last field is the result: a line that starts with
      // SccAdd and ends with -1 becomes "SccAdd=-1".
      if (line.find("\targuments\t") != std::string::npos || line.find("\tcommand\t") != std::string::npos) continue;
      calls.push_back(function + "=" + line.substr(line.rfind('\t') + 1));
    }
    return calls;
  }
};

TEST_F(MapCacheTest, MapsAreKeyedByTheirPathTextWithoutRegardToCase) {
  IQX_SourceControlMap* map = Map(Path(u"alice\\app.qxg"));
  ASSERT_TRUE(map);
  IQX_SourceControlMap* again = Map(Path(u"alice\\app.qxg"));
  IQX_SourceControlMap* otherCase = Map(Path(u"ALICE\\App.QXG"));
  IQX_SourceControlMap* library = Map(Path(u"alice\\app.qxl"));
  EXPECT_EQ(map, again);
  EXPECT_EQ(map, otherCase);
  EXPECT_NE(map, library) << "a library's path and its map file's are two keys";
  // Starts at -1, which is neither of the expected kinds, so an answer that was never written
  // shows up.
  LONG kind = -1;
  map->GetMapKind(&kind);
  EXPECT_EQ(1, kind);
  IQX_SourceControlMap* web = Map(Path(u"alice\\site.qxg"), 0);
  web->GetMapKind(&kind);
  EXPECT_EQ(0, kind);
  // Each GetTargetMap gave its own reference, even where the pointer is the same. The map behind
  // map, again and otherCase is therefore released three times.
  for (IQX_SourceControlMap* each : {map, again, otherCase, library, web}) each->Release();

  IQX_SourceControlMap* none = reinterpret_cast<IQX_SourceControlMap*>(1);
  StringObjectPtr path(Path(u"alice\\app.qxg").c_str());
  // Without an owner the request is refused, although the same path and flags were answered above.
  EXPECT_EQ(E_FAIL, m_scc->GetTargetMap(nullptr, path.Get(), kMapCacheLibraryMap, &none));
}

TEST_F(MapCacheTest, ClosingAllMapsClosesEveryOneAndReportsAFailure) {
  const std::u16string names[] = {u"a.qxl", u"b.qxl", u"c.qxl"};
  for (const auto& name : names) {
    IQX_SourceControlMap* map = Map(Path(u"alice\\" + name));
    ASSERT_EQ(S_OK, map->Open(Owner(), 1));
    StringObjectPtr object(Path(u"alice\\" + name + u".srw").c_str());
    EXPECT_EQ(S_OK, map->AddPaths(object.Get(), nullptr));
    // Released while still open: closing is left to the client, which still reaches the map
    // through its cache.
    map->Release();
  }
  FileCalls();
  // The call number 1 shows that opening the maps and adding paths sent no SccAdd so far; the adds
  // come only when the maps are closed.
  Inject("SccAdd 1 -1\n");  // the first map's add fails
  // The first failure is kept as the result but does not end the loop: all three adds appear in
  // the journal, the failed one in front.
  EXPECT_EQ(E_FAIL, m_scc->MapLookup(1));
  EXPECT_EQ((std::vector<std::string>{"SccAdd=-1", "SccAdd=0", "SccAdd=0"}), FileCalls());
  for (const auto& name : names) {
    IQX_SourceControlMap* map = Map(Path(u"alice\\" + name));
    LONG outOfDate = -1;
    EXPECT_EQ(S_OK, map->IsOutOfDate(&outOfDate)) << "closed, so it opens and closes again";
    map->Release();
  }
  EXPECT_EQ(S_OK, m_scc->MapLookup(1)) << "nothing left open";
  EXPECT_TRUE(FileCalls().empty());
}

TEST_F(MapCacheTest, ABatchRecordsItsItemsAndReopensItsMapAfterClosing) {
  const std::u16string mapPath = Path(u"alice\\app.qxg");
  SCC_EntryBatch* batch = SCC_CreateEntryBatch(Owner(), m_pool, m_scc, mapPath.c_str());
  ASSERT_TRUE(batch);
  // Starts as a non-null dummy, so the null below shows that an empty batch writes the pointer as
  // well as returning 0.
  LPCWSTR* handles = reinterpret_cast<LPCWSTR*>(1);
  EXPECT_EQ(0, batch->GetHandleArray(&handles));
  EXPECT_EQ(nullptr, handles);
  IUnknown* first = FileItem(u"notes.txt");
  IUnknown* second = FileItem(u"readme.txt");
  EXPECT_EQ(E_FAIL, batch->AddEntries(first, Owner())) << "not open yet";
  // Open answers 1 for success and 0 for failure, unlike AddEntries, which returns an HRESULT.
  ASSERT_EQ(1, batch->Open());
  EXPECT_EQ(S_OK, batch->AddEntries(first, Owner()));
  batch->Close();
  // The map is new to the server, so the first close adds it. The second close ends with a
  // check-in, as the file is under control by then.
  EXPECT_EQ((std::vector<std::string>{"SccAdd=0"}), FileCalls());
  ASSERT_EQ(1, batch->Open()) << "the map opens again";
  EXPECT_EQ(S_OK, batch->AddEntries(second, Owner()));
  batch->Close();
  std::vector<std::string> calls = FileCalls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ("SccCheckin=0", calls.back());
  // Both items are there, so reopening kept the first batch's entry and did not start an empty
  // map.
  EXPECT_EQ("@begin Objects\r\n notes.txt \"\";\r\n readme.txt \"\";\r\n@end;\r\n@begin Libraries\r\n@end;\r\n",
            HostContents("alice/app.qxg"));

  // Records' paths come out in list order, built once.
  batch->SetLibraryPath(Path(u"alice\\app.qxl").c_str());
  EXPECT_EQ(Path(u"alice\\app.qxl"), std::u16string(batch->LibraryPath()));
  for (const char16_t* name : {u"w_main.srw", u"w_other.srw"}) {
    // The record and its path come from the same pool the batch was created with. The record is
    // cleared before its path is set, so its other fields are zero when it joins the list.
    auto* record = static_cast<SccFileRecord*>(ShrHeapAlloc(m_pool, sizeof(SccFileRecord), 0));
    *record = SccFileRecord{};
    record->fullPath = ShrHeapStrDup(m_pool, Path(u"alice\\" + std::u16string(name)).c_str(), 0);
    ShrListAppend(batch->RecordList(), record);
  }
  ASSERT_EQ(2, batch->GetHandleArray(&handles));
  EXPECT_EQ(Path(u"alice\\w_main.srw"), std::u16string(handles[0]));
  EXPECT_EQ(Path(u"alice\\w_other.srw"), std::u16string(handles[1]));
  LPCWSTR* same = nullptr;
  batch->GetHandleArray(&same);
  EXPECT_EQ(handles, same);
  batch->Destroy();
  first->Release();
  second->Release();
}

TEST_F(MapCacheTest, ABatchWhoseMapBobHoldsAddsNothing) {
  const std::u16string mapPath = Path(u"alice\\app.qxg");
  SCC_EntryBatch* batch = SCC_CreateEntryBatch(Owner(), m_pool, m_scc, mapPath.c_str());
  // Opening and closing without entries is enough to write an empty map and put it on the server,
  // which gives bob something to check out.
  ASSERT_EQ(1, batch->Open());
  batch->Close();  // the new map is on the server now
  ConnectBob();
  ASSERT_EQ(0, Bob(kSccGet, "app.qxg"));
  ASSERT_EQ(0, Bob(kSccCheckout, "app.qxg"));
  // Drops the calls made so far, so the loop below sees only what the refused batch did.
  FileCalls();
  IUnknown* item = FileItem(u"notes.txt");
  // Bob holds the map, so Open answers 0. Adding and removing must then both fail, since there is
  // no open map to record in.
  EXPECT_EQ(0, batch->Open());
  EXPECT_EQ(E_FAIL, batch->AddEntries(item, Owner()));
  EXPECT_EQ(E_FAIL, batch->RemoveEntries(item, Owner()));
  batch->Destroy();
  for (const std::string& call : FileCalls()) EXPECT_NE("SccCheckin=0", call) << "nothing checked in";
  // Alice's copy still has its two empty sections: the refused entry was not written locally
  // either.
  EXPECT_EQ("@begin Objects\r\n@end;\r\n@begin Libraries\r\n@end;\r\n", HostContents("alice/app.qxg"));
  item->Release();
}

}  // namespace
}  // namespace scctest
