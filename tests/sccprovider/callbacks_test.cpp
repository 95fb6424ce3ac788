// The extended calls' callbacks in each format, reversed and short; a Latin-1 name; both case rules; the
// file list.
#include "scc_fixture.h"

namespace scctest {
namespace {

// Drives the provider's extended calls and its file list against a server folder and checks what
// reaches the caller's callbacks. Collect and ListOne turn each callback into a record in a vector
// handed over as the untyped data pointer, so a test can compare names, revisions and order once
// the call has returned. The fixture supplies the server and the connection. A test that needs
// other provider settings registers again and connects anew, while the files already added stay on
// the server.
struct Answer {
  DWORD size;
  DWORD kind;
  std::string name;
  std::string revision;
  std::string second;
};

// Copies the texts into strings of its own, so the answers can be read after the call without
// relying on the provider's memory. A null text becomes an empty string, because std::string
// cannot be built from null.
LONG Collect(LPVOID data, const SccRevisionInfo* info) {
  static_cast<std::vector<Answer>*>(data)->push_back({info->size, info->kind, info->fileName ? info->fileName : "",
                                                      info->revision ? info->revision : "",
                                                      info->secondText ? info->secondText : ""});
  return 1;
}

class Callbacks : public SccTest {
 protected:
  // alice adds a.srw, b.srw and c.srw; d.srw stays uncontrolled.
  void AddThree() {
    // d.srw is written to the local folder but not added, which gives the tests a name the server
    // does not know. A failing ASSERT here ends only AddThree, not the test that called it.
    for (const char* name : {"a.srw", "b.srw", "c.srw", "d.srw"}) WriteLocal(alice, name, std::string(name) + "\n");
    for (const char* name : {"a.srw", "b.srw", "c.srw"}) ASSERT_EQ(SCC_OK, Add(alice, name));
  }
  std::vector<std::string> Paths(std::initializer_list<const char*> names) {
    std::vector<std::string> paths;
    for (const char* name : names) paths.push_back(alice.PathOf(name));
    return paths;
  }
  // The pointers borrow from the strings in paths, so that vector must outlive the result and must
  // not be changed while the result is in use.
  static std::vector<LPCSTR> Pointers(const std::vector<std::string>& paths) {
    std::vector<LPCSTR> pointers;
    for (const auto& path : paths) pointers.push_back(path.c_str());
    return pointers;
  }
};

TEST_F(Callbacks, OncePerControlledFileWithRevisionsAndTheNewRevisionOfACheckIn) {
  alice = Connect("alice");
  AddThree();
  auto paths = Paths({"a.srw", "d.srw", "b.srw"});
  auto names = Pointers(paths);
  std::vector<Answer> answers;
  LONG statuses[3] = {};
  // The uncontrolled d.srw sits in the middle on purpose. It gets a status but no callback, so
  // answers[1] belongs to paths[2]: an answer's index is not the index of the name passed in.
  ASSERT_EQ(SCC_OK, SccQueryInfoEx(alice.context, 3, names.data(), statuses, Collect, &answers));
  ASSERT_EQ(2u, answers.size());
  EXPECT_EQ(SCC_REVISION_INFO_SIZE, static_cast<int>(answers[0].size));
  EXPECT_EQ(1u, answers[0].kind);
  EXPECT_EQ(paths[0], answers[0].name);
  EXPECT_EQ("1.1", answers[0].revision);
  EXPECT_EQ(paths[2], answers[1].name);
  EXPECT_EQ(SCC_STATUS_NOTCONTROLLED, statuses[1]);

  answers.clear();
  // names.data() + 2 passes b.srw alone. The answers are not cleared before the next call, so they
  // gather the callbacks of both check-outs.
  ASSERT_EQ(SCC_OK, SccCheckoutEx(alice.context, nullptr, 1, names.data() + 2, nullptr, 0, nullptr, Collect, &answers));
  // Passes a.srw and d.srw. The call reports the uncontrolled file, yet a.srw is checked out and
  // called back, and the undo at the end of this test depends on that.
  ASSERT_EQ(SCC_E_FILENOTCONTROLLED, SccCheckoutEx(alice.context, nullptr, 2, names.data(), nullptr, 0, nullptr, Collect, &answers));
  // b.srw checked out, then a.srw (d.srw gets no callback).
  ASSERT_EQ(2u, answers.size());
  EXPECT_EQ(paths[2], answers[0].name);
  EXPECT_EQ(paths[0], answers[1].name);

  answers.clear();
  WriteLocal(alice, "b.srw", "b changed\n");
  ASSERT_EQ(SCC_OK, SccCheckinEx(alice.context, nullptr, 1, names.data() + 2, "new b", 0, nullptr, Collect, &answers));
  ASSERT_EQ(1u, answers.size());
  // For a check-in, revision holds the version that was checked out and second the one just made,
  // here 1.1 and 1.2.
  EXPECT_EQ("1.1", answers[0].revision);
  EXPECT_EQ("1.2", answers[0].second);
  EXPECT_EQ("b changed\n", VersionBytes("b.srw", "1.2"));

  answers.clear();
  // Undoes the check-out of a.srw that the mixed call above left in place, so the revision is
  // still 1.1.
  ASSERT_EQ(SCC_OK, SccUncheckoutEx(alice.context, nullptr, 1, names.data(), 0, nullptr, Collect, &answers));
  ASSERT_EQ(1u, answers.size());
  EXPECT_EQ("1.1", answers[0].revision);
}

TEST_F(Callbacks, OlderFormatReversedAndShortAnswersAndNoExtendedCalls) {
  struct Case {
    std::map<std::u16string, unsigned> values;
    DWORD size, kind;
    std::vector<std::string> order;  // expected file names
    LONG result;
  };
  // With three files asked for, reversing turns a, b, c into c, b, a, and skipping drops the last
  // one. Format 2 is expected to give 0 for both size and kind. With the extended calls off there
  // are no answers at all.
  const std::vector<Case> cases = {
      {{{u"CallbackFormat", 2}}, 0, 0, {"a.srw", "b.srw", "c.srw"}, SCC_OK},
      {{{u"ReverseCallbacks", 1}}, SCC_REVISION_INFO_SIZE, 1, {"c.srw", "b.srw", "a.srw"}, SCC_OK},
      {{{u"SkipCallbacks", 1}}, SCC_REVISION_INFO_SIZE, 1, {"a.srw", "b.srw"}, SCC_OK},
      {{{u"Extended", 0}}, 0, 0, {}, SCC_E_OPNOTSUPPORTED},
  };
  alice = Connect("alice");
  AddThree();
  // Closes the connection that added the files, so that each case registers its values first and
  // only then runs SccInitialize on a new connection.
  Disconnect(alice);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.order));
    testkit::RegisterSccProvider(u"SCC Folder Server", c.values);
    alice = Connect("alice");
    auto paths = Paths({"a.srw", "b.srw", "c.srw"});
    auto names = Pointers(paths);
    std::vector<Answer> answers;
    LONG statuses[3] = {};
    EXPECT_EQ(c.result, SccQueryInfoEx(alice.context, 3, names.data(), statuses, Collect, &answers));
    // Must be an ASSERT: the loop below indexes c.order by the answers' positions and would run
    // past its end if there were more answers than expected.
    ASSERT_EQ(c.order.size(), answers.size());
    for (size_t i = 0; i < answers.size(); ++i) {
      EXPECT_EQ(alice.PathOf(c.order[i]), answers[i].name);
      EXPECT_EQ(c.size, answers[i].size);
      EXPECT_EQ(c.kind, answers[i].kind);
    }
    if (c.result == SCC_E_OPNOTSUPPORTED) {
      EXPECT_EQ(SCC_E_OPNOTSUPPORTED, SccCheckoutEx(alice.context, nullptr, 1, names.data(), nullptr, 0, nullptr,
                                                    Collect, &answers));
      EXPECT_EQ(SCC_STATUS_CONTROLLED, Status(alice, "a.srw")) << "nothing was checked out";
    }
    Disconnect(alice);
  }
}

TEST_F(Callbacks, ALatinOneNameTravelsInTheAnsiCodePage) {
  alice = Connect("alice");
  // The literal is split after \xDF because e is a hexadecimal digit and would otherwise be read
  // as part of the escape.
  const std::string name = "Gr\xF6\xDF" "e.srw";  // "Größe.srw" in Windows-1252
  WriteLocal(alice, name, "size\n");
  ASSERT_EQ(SCC_OK, Add(alice, name));
  EXPECT_EQ(SCC_STATUS_CONTROLLED, Status(alice, name));
  // The server's key is the lower-case name in UTF-8, so the byte F6 becomes C3 B6 and DF becomes
  // C3 9F. The record itself keeps the capital G as it was given.
  sccprovider::FileRecord record = Record("gr\xC3\xB6\xC3\x9F" "e.srw");
  EXPECT_EQ("Gr\xC3\xB6\xC3\x9F" "e.srw", record.name);
  // The upper-case form names the same file.
  EXPECT_EQ(SCC_STATUS_CONTROLLED, Status(alice, "GR\xD6\xDF" "E.SRW"));
  std::vector<Answer> answers;
  std::string path = alice.PathOf(name);
  LPCSTR names[] = {path.c_str()};
  LONG status = 0;
  ASSERT_EQ(SCC_OK, SccQueryInfoEx(alice.context, 1, names, &status, Collect, &answers));
  ASSERT_EQ(1u, answers.size());
  // The callback gives back the same single-byte path that was passed in, not the UTF-8 form kept
  // on the server.
  EXPECT_EQ(path, answers[0].name);
}

TEST_F(Callbacks, NamesCompareWithoutCaseUnlessTheServerSaysSo) {
  for (bool caseSensitive : {false, true}) {
    SCOPED_TRACE(caseSensitive ? "case-sensitive" : "case-insensitive");
    // Each round starts from an empty server folder, so a file added under one case rule cannot
    // answer for the other.
    std::filesystem::remove_all(ServerHost());
    RemakeServer(false, caseSensitive);
    alice = Connect("alice");
    WriteLocal(alice, "Case.srw", "upper\n");
    ASSERT_EQ(SCC_OK, Add(alice, "Case.srw"));
    EXPECT_EQ(caseSensitive ? SCC_STATUS_NOTCONTROLLED : SCC_STATUS_CONTROLLED, Status(alice, "case.srw"));
    // The local folder is a Windows path and compares without case either way.
    std::string other = "t:\\ALICE\\Case.srw";
    LPCSTR names[] = {other.c_str()};
    LONG status = 0;
    EXPECT_EQ(SCC_OK, SccQueryInfo(alice.context, 1, names, &status));
    EXPECT_EQ(SCC_STATUS_CONTROLLED, status);
    Disconnect(alice);
  }
}

struct Listed {
  BOOL add;
  LONG status;
  std::string name;
};

// Builds a string from name, so name must not be null. The nonzero answer asks for the next file.
BOOL ListOne(LPVOID data, BOOL add, LONG status, LPCSTR name) {
  static_cast<std::vector<Listed>*>(data)->push_back({add, status, name});
  return TRUE;
}

BOOL ListFirstOnly(LPVOID data, BOOL add, LONG status, LPCSTR name) {
  ListOne(data, add, status, name);
  return FALSE;
}

TEST_F(Callbacks, PopulateListNamesArchiveFilesBelowTheFolders) {
  alice = Connect("alice");
  std::filesystem::create_directories(HostPath() / "alice" / "sub");
  // gone.qxl is added and then removed, so the lists below must leave it out: four of the five
  // names remain.
  for (const char* name : {"top.qxt", "sub\\one.qxl", "sub\\two.qxl", "gone.qxl", ".50%.qxl"}) {
    WriteLocal(alice, name, "x\n");
    ASSERT_EQ(SCC_OK, Add(alice, name));
  }
  ASSERT_EQ(SCC_OK, Remove(alice, "gone.qxl"));
  std::vector<Listed> listed;
  ASSERT_EQ(SCC_OK, SccPopulateList(alice.context, SCC_COMMAND_GET, 0, nullptr, ListOne, &listed, nullptr, 0));
  std::vector<std::string> names;
  for (const Listed& item : listed) names.push_back(item.name);
  // Sorted because the test sets no rule for the order in which files are listed.
  std::sort(names.begin(), names.end());
  // Names that a host file name cannot hold as they are come back as they were given.
  EXPECT_EQ((std::vector<std::string>{"T:\\alice\\.50%.qxl", "T:\\alice\\sub\\one.qxl", "T:\\alice\\sub\\two.qxl",
                                      "T:\\alice\\top.qxt"}),
            names);
  for (const Listed& item : listed) EXPECT_EQ(SCC_STATUS_CONTROLLED, item.status);

  listed.clear();
  std::string folder = "T:\\alice\\sub\\";
  LPCSTR folders[] = {folder.c_str()};
  // SCC_PL_DIR makes the names passed in count as folders, so only the two files below sub are
  // listed.
  ASSERT_EQ(SCC_OK, SccPopulateList(alice.context, 11, 1, folders, ListOne, &listed, nullptr, SCC_PL_DIR));
  EXPECT_EQ(2u, listed.size());

  // A callback that answers 0 stops the list.
  listed.clear();
  ASSERT_EQ(SCC_OK, SccPopulateList(alice.context, SCC_COMMAND_GET, 0, nullptr, ListFirstOnly, &listed, nullptr, 0));
  EXPECT_EQ(1u, listed.size());

  // Named files are each called back with their status.
  listed.clear();
  std::string a = alice.PathOf("top.qxt"), b = alice.PathOf("nothere.qxl");
  LPCSTR files[] = {a.c_str(), b.c_str()};
  LONG statuses[2] = {};
  ASSERT_EQ(SCC_OK, SccPopulateList(alice.context, SCC_COMMAND_GET, 2, files, ListOne, &listed, statuses, 0));
  ASSERT_EQ(2u, listed.size());
  EXPECT_TRUE(listed[0].add);
  EXPECT_FALSE(listed[1].add);
  EXPECT_EQ(SCC_STATUS_CONTROLLED, statuses[0]);
  EXPECT_EQ(SCC_STATUS_NOTCONTROLLED, statuses[1]);
}

}  // namespace
}  // namespace scctest
