// Batches on a library handle: many entries committed or rolled back as one, seen by the handle's own reads
// before the end, refused where they cannot be, and undone when the library closes first.
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "library/library_file.h"
#include "library_fixture.h"

using shrtest::LibraryFixture;

namespace {

// Exercises library handles, each on a SQLite file of named entries, through their transactions:
// batches that commit or roll back as one, groups that gather several batches, and reads that hold
// a lock. Calls given the handle see its uncommitted changes, while calls given the path see what
// was committed, and the tests compare the two views. Batches end inside their group and each
// begun read needs its own end. Closing the handle rolls back an open batch or group and ends an
// open read. NewDemo makes the usual starting library.
class BatchTest : public LibraryFixture {
 protected:
  // A library with a.srw and b.srw.
  std::u16string NewDemo(const std::string& file = "demo.qxl") {
    std::u16string path = NewLibrary(file, u"library comment");
    EXPECT_TRUE(Write(path, u"a.srw", "old a", u"comment a"));
    EXPECT_TRUE(Write(path, u"b.srw", "old b"));
    return path;
  }
};

}  // namespace

TEST_F(BatchTest, ABatchCommitsOrRollsBackAsOne) {
  struct Case {
    const char* file;
    BOOL commit;
  };
  // The same changes run twice and only the way the batch ends differs, so whatever differs
  // afterwards comes from the commit flag.
  for (const Case& c : {Case{"committed.qxl", TRUE}, Case{"rolled-back.qxl", FALSE}}) {
    SCOPED_TRACE(c.file);
    std::u16string path = NewDemo(c.file);
    // The exact bytes before the batch. They are compared while it is open and again after the
    // rollback, so a change to any part of the file would show, not just one to an entry.
    std::string before = ReadBytes(c.file);
    HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READWRITE, 0);
    ASSERT_NE(nullptr, library);
    ASSERT_EQ(0, ShrLibraryBeginBatch(library));
    ASSERT_TRUE(Write(library, u"a.srw", "new a"));
    ASSERT_TRUE(Write(library, u"c.srw", "new c", u"comment c"));
    ASSERT_EQ(0, ShrEntryDelete(library, u"b.srw"));
    ShrLibraryInfo info{0, 0, u"batch comment"};
    ASSERT_EQ(0, ShrLibrarySetInfo(library, &info));

    // The handle reads what the batch wrote; everyone else reads the library as it was.
    EXPECT_EQ("new a", Read(library, u"a.srw"));
    EXPECT_EQ("<missing>", Read(library, u"b.srw"));
    ShrEntryInfo entry{};
    ASSERT_EQ(0, ShrEntryGetInfo(library, u"c.srw", &entry));
    EXPECT_EQ(std::u16string(u"comment c"), entry.comment);
    // The text new c has five bytes; size and comment are known to the handle before anything is
    // committed.
    EXPECT_EQ(5u, entry.size);
    DWORD matched = 0;
    // The pattern matches any name, so the result counts what the batch has left: a.srw and c.srw,
    // but not the deleted b.srw.
    EXPECT_EQ(2, ShrLibraryMatchEntries(library, u"^.*$", &matched));
    EXPECT_EQ("old a", Read(path, u"a.srw"));
    EXPECT_EQ("old b", Read(path, u"b.srw"));
    EXPECT_EQ((std::vector<std::u16string>{u"a.srw", u"b.srw"}), Names(path));
    EXPECT_EQ(before, ReadBytes(c.file)) << "nothing reaches the file before the end";

    // Left open: the end of the batch decides for it too.
    ASSERT_EQ(0, ShrEntryOpen(library, u"d.srw", SHR_ENTRY_WRITE, nullptr));
    ASSERT_EQ(5, ShrEntryWrite(library, "new d", 5));

    ASSERT_EQ(0, ShrLibraryEndBatch(library, c.commit));
    // Asked through the same handle, to show that after a rollback the handle itself is back to
    // the old comment, not just the file.
    ASSERT_EQ(0, ShrLibraryGetInfo(library, &info));
    // Copied before the close, so the checks below do not depend on how long info.comment stays
    // good.
    std::u16string comment = info.comment;
    ShrLibraryClose(library);
    if (c.commit) {
      EXPECT_EQ(u"batch comment", comment);
      EXPECT_EQ((std::vector<std::u16string>{u"a.srw", u"c.srw", u"d.srw"}), Names(path));
      EXPECT_EQ("new a", Read(path, u"a.srw"));
      EXPECT_EQ("new c", Read(path, u"c.srw"));
      EXPECT_EQ("new d", Read(path, u"d.srw"));
    } else {
      EXPECT_EQ(u"library comment", comment);
      EXPECT_EQ(before, ReadBytes(c.file));
    }
    EXPECT_TRUE(Write(path, u"e.srw", "after")) << "the lock went with the batch";
    EXPECT_EQ("after", Read(path, u"e.srw"));
  }
}

TEST_F(BatchTest, BatchCallsCheckTheirState) {
  std::u16string path = NewDemo();
  HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READWRITE, 0);
  ASSERT_NE(nullptr, library);
  EXPECT_EQ(-1, ShrLibraryEndBatch(library, TRUE));
  EXPECT_EQ(DWORD{ERROR_INVALID_FUNCTION}, GetLastError()) << "no batch to end";
  ASSERT_EQ(0, ShrLibraryBeginBatch(library));
  ASSERT_TRUE(Write(library, u"a.srw", "in the batch"));
  // The refused call must neither end the open batch nor undo it: the write made before it and the
  // one made after it both have to arrive with the commit.
  EXPECT_EQ(-1, ShrLibraryBeginBatch(library));
  EXPECT_EQ(DWORD{ERROR_INVALID_FUNCTION}, GetLastError()) << "batches do not nest";
  ASSERT_TRUE(Write(library, u"c.srw", "after the refusal"));
  ASSERT_EQ(0, ShrLibraryEndBatch(library, TRUE)) << "the refusal left the open batch alone";
  EXPECT_EQ(-1, ShrLibraryEndBatch(library, TRUE));
  EXPECT_EQ(DWORD{ERROR_INVALID_FUNCTION}, GetLastError());
  ShrLibraryClose(library);
  EXPECT_EQ("in the batch", Read(path, u"a.srw"));
  EXPECT_EQ("after the refusal", Read(path, u"c.srw"));

  std::string bytes = ReadBytes("demo.qxl");
  // Both modes give a handle that cannot write. Beginning fails for lack of access, while ending
  // fails because no batch is open, so the two calls report different errors.
  for (int mode : {0, SHR_LIBRARY_READ}) {
    SCOPED_TRACE(mode);
    HLIBRARY reader = ShrLibraryOpen(nullptr, path.c_str(), mode, 0);
    ASSERT_NE(nullptr, reader);
    EXPECT_EQ(-1, ShrLibraryBeginBatch(reader));
    EXPECT_EQ(DWORD{ERROR_ACCESS_DENIED}, GetLastError());
    EXPECT_EQ(-1, ShrLibraryEndBatch(reader, TRUE));
    EXPECT_EQ(DWORD{ERROR_INVALID_FUNCTION}, GetLastError());
    ShrLibraryClose(reader);
  }
  // Compared with the bytes from before the two readers, as a refused call must leave no trace in
  // the file.
  EXPECT_EQ(bytes, ReadBytes("demo.qxl"));
  EXPECT_EQ(-1, ShrLibraryBeginBatch(nullptr));
  EXPECT_EQ(DWORD{ERROR_INVALID_HANDLE}, GetLastError());
  EXPECT_EQ(-1, ShrLibraryEndBatch(nullptr, TRUE));
  EXPECT_EQ(DWORD{ERROR_INVALID_HANDLE}, GetLastError());
}

TEST_F(BatchTest, AGroupKeepsItsNestedBatchesWholeAndCommitsThemTogether) {
  for (BOOL commit : {TRUE, FALSE}) {
    SCOPED_TRACE(commit);
    const std::string file = commit ? "group-kept.qxl" : "group-dropped.qxl";
    std::u16string path = NewDemo(file);
    std::string before = ReadBytes(file);
    HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READWRITE, 0);
    ASSERT_NE(nullptr, library);
    // The group is the outer level and batches are the inner one. Three follow: one committed, one
    // rolled back and one left open. If the group commits, the file keeps just the first one's
    // change to a.srw; if not, it stays byte for byte as it was.
    ASSERT_EQ(0, ShrLibraryBeginGroup(library));
    EXPECT_EQ(-1, ShrLibraryEndBatch(library, TRUE));
    EXPECT_EQ(DWORD{ERROR_INVALID_FUNCTION}, GetLastError()) << "only EndGroup ends the group";

    // Kept for the group.
    ASSERT_EQ(0, ShrLibraryBeginBatch(library));
    ASSERT_TRUE(Write(library, u"a.srw", "new a"));
    EXPECT_EQ(-1, ShrLibraryBeginBatch(library));
    EXPECT_EQ(DWORD{ERROR_INVALID_FUNCTION}, GetLastError()) << "nested one deep only";
    ASSERT_EQ(0, ShrLibraryEndBatch(library, TRUE));
    // Undone alone, its comment with it.
    ASSERT_EQ(0, ShrLibraryBeginBatch(library));
    ASSERT_TRUE(Write(library, u"c.srw", "dropped c"));
    ASSERT_EQ(0, ShrEntryDelete(library, u"b.srw"));
    ShrLibraryInfo info{0, 0, u"dropped comment"};
    ASSERT_EQ(0, ShrLibrarySetInfo(library, &info));
    ASSERT_EQ(0, ShrLibraryEndBatch(library, FALSE));
    // Left open when the group ends, with an entry still being written: undone.
    ASSERT_EQ(0, ShrLibraryBeginBatch(library));
    ASSERT_TRUE(Write(library, u"d.srw", "unfinished d"));
    ASSERT_EQ(0, ShrEntryOpen(library, u"e.srw", SHR_ENTRY_WRITE, nullptr));
    ASSERT_EQ(5, ShrEntryWrite(library, "new e", 5));

    // Read while the third batch is open: the first batch's text shows, while the second one's
    // deletion of b.srw and its new c.srw are gone.
    EXPECT_EQ("new a", Read(library, u"a.srw"));
    EXPECT_EQ("old b", Read(library, u"b.srw"));
    EXPECT_EQ("<missing>", Read(library, u"c.srw"));
    EXPECT_EQ("old a", Read(path, u"a.srw")) << "others read the library as it was";
    EXPECT_EQ(before, ReadBytes(file)) << "nothing reaches the file before the group ends";

    // Ends the group with the third batch and its entry e.srw still open. Neither d.srw nor e.srw
    // may appear, even when commit is TRUE, because a batch counts for its group only after its
    // own commit.
    ASSERT_EQ(0, ShrLibraryEndGroup(library, commit));
    EXPECT_EQ(-1, ShrLibraryEndGroup(library, commit));
    EXPECT_EQ(DWORD{ERROR_INVALID_FUNCTION}, GetLastError());
    ASSERT_EQ(0, ShrLibraryGetInfo(library, &info));
    // Expected for both endings: the one batch that set another comment was rolled back by itself.
    EXPECT_EQ(std::u16string(u"library comment"), info.comment);
    ShrLibraryClose(library);
    if (commit) {
      EXPECT_EQ((std::vector<std::u16string>{u"a.srw", u"b.srw"}), Names(path));
      EXPECT_EQ("new a", Read(path, u"a.srw"));
    } else {
      EXPECT_EQ(before, ReadBytes(file));
    }
    EXPECT_TRUE(Write(path, u"f.srw", "after")) << "the lock went with the group";
  }
}

TEST_F(BatchTest, AGroupIsRefusedBesideABatchAndRolledBackByClose) {
  std::u16string path = NewDemo();
  std::string before = ReadBytes("demo.qxl");
  HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READWRITE, 0);
  ASSERT_NE(nullptr, library);
  ASSERT_EQ(0, ShrLibraryBeginBatch(library));
  // A batch already open cannot be put into a group afterwards. Neither this refusal nor that of
  // EndGroup ends it, as the successful EndBatch below shows.
  EXPECT_EQ(-1, ShrLibraryBeginGroup(library));
  EXPECT_EQ(DWORD{ERROR_INVALID_FUNCTION}, GetLastError());
  EXPECT_EQ(-1, ShrLibraryEndGroup(library, TRUE));
  EXPECT_EQ(DWORD{ERROR_INVALID_FUNCTION}, GetLastError()) << "a batch is no group";
  ASSERT_EQ(0, ShrLibraryEndBatch(library, FALSE));

  ASSERT_EQ(0, ShrLibraryBeginGroup(library));
  ASSERT_EQ(0, ShrLibraryBeginBatch(library));
  ASSERT_TRUE(Write(library, u"a.srw", "new a"));
  // Succeeds, yet only hands the change to the group. The close that follows comes before any
  // EndGroup, so the change is lost.
  ASSERT_EQ(0, ShrLibraryEndBatch(library, TRUE));
  ShrLibraryClose(library);
  EXPECT_EQ(before, ReadBytes("demo.qxl")) << "a group's batches last only with its commit";
  EXPECT_EQ("old a", Read(path, u"a.srw"));

  HLIBRARY reader = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READ, 0);
  ASSERT_NE(nullptr, reader);
  EXPECT_EQ(-1, ShrLibraryBeginGroup(reader));
  EXPECT_EQ(DWORD{ERROR_ACCESS_DENIED}, GetLastError());
  ShrLibraryClose(reader);
}

TEST_F(BatchTest, ClosingTheLibraryWithAnOpenBatchRollsItBack) {
  std::u16string path = NewDemo();
  std::string before = ReadBytes("demo.qxl");
  HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READWRITE, 0);
  ASSERT_EQ(0, ShrLibraryBeginBatch(library));
  ASSERT_TRUE(Write(library, u"a.srw", "new a"));
  ASSERT_EQ(0, ShrEntryDelete(library, u"b.srw"));
  // Without a batch closing the library would commit this one.
  ASSERT_EQ(0, ShrEntryOpen(library, u"c.srw", SHR_ENTRY_WRITE, nullptr));
  ASSERT_EQ(5, ShrEntryWrite(library, "new c", 5));
  // Nothing is ended first, so the close alone has to discard the new text, the deletion and the
  // half-written entry together, and give up the lock.
  ShrLibraryClose(library);

  EXPECT_EQ(before, ReadBytes("demo.qxl"));
  EXPECT_EQ((std::vector<std::u16string>{u"a.srw", u"b.srw"}), Names(path));
  EXPECT_EQ("old a", Read(path, u"a.srw"));
  EXPECT_TRUE(Write(path, u"c.srw", "written after")) << "the lock went with the batch";
  EXPECT_EQ("written after", Read(path, u"c.srw"));
}

TEST_F(BatchTest, ReadersAreNotShutOutByALargeBatch) {
  std::u16string path = NewDemo();
  HLIBRARY writer = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READWRITE, 0);
  ASSERT_EQ(0, ShrLibraryBeginBatch(writer));
  // Far more than SQLite keeps in its page cache before it spills pages into the file.
  for (int i = 0; i < 60; ++i) {
    std::u16string name = u"big" + text::FromUtf8(std::to_string(i)) + u".bin";
    ASSERT_TRUE(Write(writer, name.c_str(), std::string(200000, static_cast<char>('a' + i % 26))));
  }
  // In SQLite's rollback journal mode, spilling pages into the file takes an exclusive lock, which
  // shuts readers out until the batch ends. The time covers opening and two reads, so any such
  // wait would show.
  auto start = std::chrono::steady_clock::now();
  HLIBRARY reader = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READ, 0);
  ASSERT_NE(nullptr, reader) << "error " << GetLastError();
  EXPECT_EQ("old a", Read(reader, u"a.srw"));
  EXPECT_EQ("<missing>", Read(reader, u"big0.bin"));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << "the reader had to wait";
  // Closed before the commit, so that no lock of the reader can stand in its way.
  ShrLibraryClose(reader);
  ASSERT_EQ(0, ShrLibraryEndBatch(writer, TRUE));
  ShrLibraryClose(writer);
  EXPECT_EQ(std::string(200000, static_cast<char>('a' + 59 % 26)), Read(path, u"big59.bin"));
  // The 60 big entries and the two from NewDemo.
  EXPECT_EQ(size_t{62}, Names(path).size());
}

TEST_F(BatchTest, ACopyIntoALibraryThisThreadBatchesJoinsTheBatch) {
  std::u16string source = NewDemo("source.qxl");
  for (BOOL commit : {TRUE, FALSE}) {
    SCOPED_TRACE(commit);
    std::u16string target = NewLibrary(commit ? "kept.qxl" : "dropped.qxl");
    HLIBRARY library = ShrLibraryOpen(nullptr, target.c_str(), SHR_LIBRARY_READWRITE, 0);
    ASSERT_NE(nullptr, library);
    ASSERT_EQ(0, ShrLibraryBeginBatch(library));
    // The copy is given paths, not the handle. On a connection of its own it would wait for the
    // lock of this batch, which cannot end while the same thread is waiting. It has to recognise
    // the library as one this thread batches and write within that batch.
    auto started = std::chrono::steady_clock::now();
    // A null new name keeps the old one, so the target gets a.srw.
    ASSERT_EQ(0, ShrEntryCopy(nullptr, u"a.srw", nullptr, source.c_str(), target.c_str())) << GetLastError();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2)) << "no wait for its own lock";
    EXPECT_EQ(0, ShrEntryFind(library, u"a.srw")) << "the batch sees the copy";
    // Copying within the library joins the batch too.
    ASSERT_EQ(0, ShrEntryCopy(nullptr, u"a.srw", u"z.srw", target.c_str(), target.c_str()));
    ASSERT_EQ(0, ShrLibraryEndBatch(library, commit));
    ShrLibraryClose(library);
    // Stays empty for the rollback: the target began without entries, so both copies have to
    // vanish with the batch.
    std::vector<std::u16string> expected;
    if (commit) expected = {u"a.srw", u"z.srw"};
    EXPECT_EQ(expected, Names(target));
    EXPECT_EQ(commit ? "old a" : "<missing>", Read(target, u"z.srw"));
  }
}

TEST_F(BatchTest, ACopyFromALibraryThisThreadHoldsOpenReadsWhatEveryoneSees) {
  std::u16string source = NewDemo("source.qxl");
  std::u16string target = NewLibrary("target.qxl");
  HLIBRARY open = ShrLibraryOpen(nullptr, source.c_str(), SHR_LIBRARY_READ, 0);
  ASSERT_NE(nullptr, open);
  ASSERT_EQ(0, ShrEntryCopy(nullptr, u"b.srw", nullptr, source.c_str(), target.c_str()));
  EXPECT_EQ("old b", Read(target, u"b.srw"));
  ShrLibraryClose(open);
  // A batch's changes are its own until it ends: a copy out of it takes what was committed.
  HLIBRARY batch = ShrLibraryOpen(nullptr, source.c_str(), SHR_LIBRARY_READWRITE, 0);
  ASSERT_EQ(0, ShrLibraryBeginBatch(batch));
  ASSERT_TRUE(Write(batch, u"b.srw", "uncommitted b"));
  // The batch belongs to this thread, yet reading from its library does not join it, unlike
  // writing into one. The copy therefore holds old b while the handle itself would read the
  // uncommitted text.
  ASSERT_EQ(0, ShrEntryCopy(nullptr, u"b.srw", u"c.srw", source.c_str(), target.c_str()));
  EXPECT_EQ("old b", Read(target, u"c.srw"));
  ASSERT_EQ(0, ShrLibraryEndBatch(batch, FALSE));
  ShrLibraryClose(batch);
}

TEST_F(BatchTest, AReadSessionHoldsOffWritersUntilItEnds) {
  std::u16string path = NewDemo();
  std::u16string target = NewLibrary("target.qxl");
  HLIBRARY reader = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READ, 0);
  ASSERT_NE(nullptr, reader);
  EXPECT_EQ(-1, ShrLibraryEndRead(reader));
  EXPECT_EQ(DWORD{ERROR_INVALID_FUNCTION}, GetLastError()) << "no session to end";
  // From here the handle keeps its lock between calls, where a plain read through an open handle
  // lets others write in between.
  ASSERT_EQ(0, ShrLibraryBeginRead(reader));
  EXPECT_EQ("old a", Read(reader, u"a.srw"));
  ASSERT_EQ(0, ShrEntryCopy(nullptr, u"b.srw", nullptr, path.c_str(), target.c_str())) << "a copy reads through it";
  EXPECT_EQ("old b", Read(target, u"b.srw"));
  // Another writer's commit waits for the session, then fails: the session's reads stay those of one state.
  EXPECT_FALSE(Write(path, u"a.srw", "changed meanwhile"));
  EXPECT_EQ("old a", Read(reader, u"a.srw"));
  ASSERT_EQ(0, ShrLibraryEndRead(reader));
  EXPECT_TRUE(Write(path, u"a.srw", "changed after")) << "the lock went with the session";
  // The same handle sees the new text once the session is over, so nothing it read during the
  // session may be served again.
  EXPECT_EQ("changed after", Read(reader, u"a.srw"));

  ASSERT_EQ(0, ShrLibraryBeginRead(reader));
  ShrLibraryClose(reader);
  // Against a lock left behind the write would wait and then fail, as the one above did. Success
  // within the limit shows that the close alone released it, without EndRead.
  auto started = std::chrono::steady_clock::now();
  EXPECT_TRUE(Write(path, u"c.srw", "after closing"));
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2)) << "closing ended the session";
}

TEST_F(BatchTest, ACopyByTheOpenHandlesPathReadsTheFileNowThere) {
  std::u16string source = NewDemo("source.qxl");
  std::u16string other = NewLibrary("other.qxl");
  ASSERT_TRUE(Write(other, u"a.srw", "other a"));
  std::u16string target = NewLibrary("target.qxl");
  HLIBRARY open = ShrLibraryOpen(nullptr, source.c_str(), SHR_LIBRARY_READ, 0);
  ASSERT_NE(nullptr, open);
  ASSERT_EQ(0, ShrEntryCopy(nullptr, u"a.srw", nullptr, source.c_str(), target.c_str()));
  EXPECT_EQ("old a", Read(target, u"a.srw"));
  // Another library takes the name while the handle stays open on the file it replaced.
  ASSERT_TRUE(MoveFileExW(other.c_str(), source.c_str(), MOVEFILE_REPLACE_EXISTING));
  // Path and handle now mean different files, so a copy that picked the open handle by its path
  // alone would bring old a again. It also replaces the a.srw already in the target, so the text
  // read next shows which file was used.
  ASSERT_EQ(0, ShrEntryCopy(nullptr, u"a.srw", nullptr, source.c_str(), target.c_str()));
  EXPECT_EQ("other a", Read(target, u"a.srw"));
  EXPECT_EQ("old a", Read(open, u"a.srw")) << "the handle keeps its own file";
  ShrLibraryClose(open);
}

// A read holds one read transaction: another connection cannot commit until it ends.
TEST_F(BatchTest, AReadSeesOneStateAndRefusesChangesUntilItEnds) {
  std::u16string path = NewDemo();
  HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READWRITE, 0);
  ASSERT_NE(nullptr, library);
  EXPECT_EQ(-1, ShrLibraryEndRead(library));
  EXPECT_EQ(DWORD{ERROR_INVALID_FUNCTION}, GetLastError()) << "no read to end";

  sqlite3* other = nullptr;
  // A plain SQLite connection beside the library's own calls. It sets no busy timeout, so a lock
  // shows at once as SQLITE_BUSY and not as a wait.
  ASSERT_EQ(SQLITE_OK, sqlite3_open(Host("demo.qxl").c_str(), &other));
  auto otherWrites = [&] {
    // Entries are keyed by their name in capitals, hence B.SRW for b.srw. Only the comment is
    // changed, so the entry texts compared later are not touched.
    return sqlite3_exec(other, "UPDATE entries SET comment = 'other' WHERE key = 'B.SRW'", nullptr, nullptr, nullptr);
  };

  ASSERT_EQ(0, ShrLibraryBeginRead(library));
  ASSERT_EQ(0, ShrLibraryBeginRead(library)) << "reads nest";
  EXPECT_EQ("old a", Read(library, u"a.srw"));
  EXPECT_EQ(SQLITE_BUSY, otherWrites()) << "the read holds its lock between entries";
  EXPECT_EQ("old b", Read(library, u"b.srw"));
  // Changes through the handle could not commit while it reads.
  EXPECT_FALSE(Write(library, u"a.srw", "changed"));
  EXPECT_EQ(-1, ShrEntryDelete(library, u"b.srw"));
  EXPECT_EQ(DWORD{ERROR_BUSY}, GetLastError());
  EXPECT_EQ(-1, ShrEntryWriteComment(library, u"b.srw", u"changed"));
  EXPECT_EQ(DWORD{ERROR_BUSY}, GetLastError());
  EXPECT_EQ(-1, ShrLibraryBeginBatch(library));
  EXPECT_EQ(DWORD{ERROR_BUSY}, GetLastError());
  // Two begins need two ends. After the first end one read is still open, so the lock and the
  // refusal of changes both stay; the second one lifts them.
  ASSERT_EQ(0, ShrLibraryEndRead(library));
  EXPECT_EQ(SQLITE_BUSY, otherWrites()) << "the outer read still holds it";
  EXPECT_FALSE(Write(library, u"a.srw", "changed"));
  ASSERT_EQ(0, ShrLibraryEndRead(library));
  EXPECT_EQ(SQLITE_OK, otherWrites()) << "the lock went with the read";
  EXPECT_TRUE(Write(library, u"a.srw", "after the read"));
  EXPECT_EQ("old b", Read(library, u"b.srw"));

  // Inside a batch a read joins it: the batch's own changes still go in and are seen.
  ASSERT_EQ(0, ShrLibraryBeginBatch(library));
  // The order decides: a batch begun inside a read was refused with ERROR_BUSY above, while a read
  // begun inside a batch is accepted and does not stop the batch from writing.
  ASSERT_EQ(0, ShrLibraryBeginRead(library));
  EXPECT_TRUE(Write(library, u"c.srw", "in the batch"));
  EXPECT_EQ("in the batch", Read(library, u"c.srw"));
  ASSERT_EQ(0, ShrLibraryEndRead(library));
  ASSERT_EQ(0, ShrLibraryEndBatch(library, TRUE));

  // Closing the library ends a read left open.
  ASSERT_EQ(0, ShrLibraryBeginRead(library));
  EXPECT_EQ("after the read", Read(library, u"a.srw"));
  ShrLibraryClose(library);
  EXPECT_EQ(SQLITE_OK, otherWrites());
  sqlite3_close(other);
  EXPECT_EQ("in the batch", Read(path, u"c.srw"));
  EXPECT_EQ(-1, ShrLibraryBeginRead(nullptr));
  EXPECT_EQ(DWORD{ERROR_INVALID_HANDLE}, GetLastError());
}

// A kept read is joined by the next read on its handle, so that a run of reads takes the lock once; it ends
// by itself when left alone, lets another writer in during a long run, and ends before any other call.
TEST_F(BatchTest, AKeptReadIsJoinedByTheNextAndEndsBeforeOthersWait) {
  std::u16string path = NewDemo();
  HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READWRITE, 0);
  ASSERT_NE(nullptr, library);
  sqlite3* other = nullptr;
  ASSERT_EQ(SQLITE_OK, sqlite3_open(Host("demo.qxl").c_str(), &other));
  auto otherWrites = [&] {
    return sqlite3_exec(other, "UPDATE entries SET comment = 'other' WHERE key = 'B.SRW'", nullptr, nullptr, nullptr);
  };
  // Waits for the other connection's commit without a call on the library; how long it took.
  auto untilOtherCommits = [&] {
    auto started = std::chrono::steady_clock::now();
    // Tries again each millisecond and gives up after five seconds, so a lock that is never
    // released fails the caller's one-second check and does not hang the test.
    while (otherWrites() == SQLITE_BUSY && std::chrono::steady_clock::now() - started < std::chrono::seconds(5))
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return std::chrono::steady_clock::now() - started;
  };

  EXPECT_EQ(-1, ShrLibraryEndReadKept(library));
  EXPECT_EQ(DWORD{ERROR_INVALID_FUNCTION}, GetLastError()) << "no read to end";
  const auto locked = std::chrono::steady_clock::now();
  ASSERT_EQ(0, ShrLibraryBeginRead(library));
  ASSERT_EQ(0, ShrLibraryBeginRead(library));
  ASSERT_EQ(0, ShrLibraryEndReadKept(library)) << "an inner read just ends";
  const auto ended = std::chrono::steady_clock::now();
  // This is the outer read, and the first of the two kept ends that leaves the lock in place after
  // returning.
  ASSERT_EQ(0, ShrLibraryEndReadKept(library));
  const int wrote = otherWrites();
  // A loaded machine may take longer than the read is kept, or left alone, to get here: only a write sooner is
  // a fault.
  const auto now = std::chrono::steady_clock::now();
  // Both spans are measured long: locked is taken before the first begin, ended before the last
  // end, and now after the write. If even these stay below the two limits, the read must still
  // have been kept at the moment of the write, so SQLITE_BUSY can be demanded. Otherwise the
  // result proves nothing and is not checked.
  if (now - locked < shr::LibraryFile::kLongestKeptRead && now - ended < shr::LibraryFile::kKeptReadLeftAlone) {
    EXPECT_EQ(SQLITE_BUSY, wrote) << "the ended read keeps its lock";
  }
  EXPECT_LT(untilOtherCommits(), std::chrono::seconds(1)) << "left alone, it ends by itself";

  // Any other call ends it first: a change through the handle is not refused as within a read.
  for (int way = 0; way < 4; ++way) {
    SCOPED_TRACE(way);
    ASSERT_EQ(0, ShrLibraryBeginRead(library));
    EXPECT_EQ("old a", Read(library, u"a.srw"));
    ASSERT_EQ(0, ShrLibraryEndReadKept(library));
    if (way == 0) {
      EXPECT_TRUE(Write(library, u"c.srw", "through the handle"));
    } else if (way == 1) {
      EXPECT_EQ(0, ShrEntryWriteComment(library, u"a.srw", u"through the handle"));
    } else if (way == 2) {
      EXPECT_EQ(-1, ShrLibraryEndRead(library));
      EXPECT_EQ(DWORD{ERROR_INVALID_FUNCTION}, GetLastError()) << "a kept read is no read to end";
    } else {
      ShrLibraryClose(library);
      // The last round has closed the handle; a new one is opened for the run below.
      library = nullptr;
    }
    EXPECT_EQ(SQLITE_OK, otherWrites()) << "the lock went before the call";
  }

  // A run of reads joins one kept read, yet another writer waiting meanwhile commits before the run ends.
  library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READ, 0);
  ASSERT_NE(nullptr, library);
  ASSERT_EQ(0, ShrLibraryBeginRead(library));
  ASSERT_EQ(0, ShrLibraryEndReadKept(library));
  // Atomic because the writer thread sets it while the loop below reads it.
  std::atomic<bool> committed{false};
  std::thread writer([&] {
    sqlite3* waiting = nullptr;
    if (sqlite3_open(Host("demo.qxl").c_str(), &waiting) != SQLITE_OK) return;
    // Lets SQLite keep trying for up to three seconds, so the writer waits for a gap in the reads
    // and does not give up at the first lock it meets.
    sqlite3_busy_timeout(waiting, 3000);
    committed = sqlite3_exec(waiting, "UPDATE entries SET comment = 'waited' WHERE key = 'A.SRW'", nullptr, nullptr,
                             nullptr) == SQLITE_OK;
    sqlite3_close(waiting);
  });
  auto started = std::chrono::steady_clock::now();
  bool committedDuringRun = false;
  // Each round begins its read right after the last was kept, so the lock is never left alone for
  // long. Without a limit on the age of a kept read it could last for the whole run, and the
  // writer would get in only afterwards.
  while (!committedDuringRun && std::chrono::steady_clock::now() - started < std::chrono::milliseconds(500)) {
    // These checks do not leave the function on failure, so the join below is still reached;
    // returning past a running std::thread would end the whole program.
    EXPECT_EQ(0, ShrLibraryBeginRead(library));
    EXPECT_EQ("old b", Read(library, u"b.srw"));
    EXPECT_EQ(0, ShrLibraryEndReadKept(library));
    // Noted inside the loop on purpose of the check after the join: by then the writer may have
    // committed once the run was over, which would say nothing about the run itself.
    committedDuringRun = committed;
  }
  writer.join();
  EXPECT_TRUE(committedDuringRun) << "the run kept the lock from the writer";
  ShrLibraryClose(library);
  sqlite3_close(other);
  EXPECT_TRUE(committed);
}

TEST_F(BatchTest, AChangeStampMovesWithOthersCommitsOnly) {
  std::u16string path = NewDemo();
  HLIBRARY own = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READWRITE, 0);
  HLIBRARY reader = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READ, 0);
  ASSERT_NE(nullptr, own);
  ASSERT_NE(nullptr, reader);
  LONGLONG first = 0, ownStamp = 0, readerStamp = 0, later = 0;
  // Stamps are compared only for being equal or not; the test asks nothing about how far or in
  // which direction they move.
  ASSERT_EQ(0, ShrLibraryChangeStamp(own, &first));
  ASSERT_EQ(0, ShrLibraryChangeStamp(reader, &readerStamp));
  // The handle's own commits, batched or not, leave its stamp alone; another handle sees them.
  ASSERT_TRUE(Write(own, u"c.srw", "c"));
  ASSERT_EQ(0, ShrLibraryBeginBatch(own));
  ASSERT_TRUE(Write(own, u"d.srw", "d"));
  ASSERT_EQ(0, ShrLibraryEndBatch(own, TRUE));
  ASSERT_EQ(0, ShrLibraryChangeStamp(own, &ownStamp));
  EXPECT_EQ(first, ownStamp);
  // The reader has made no change of its own, so what moves its stamp are the commits made through
  // the other handle.
  ASSERT_EQ(0, ShrLibraryChangeStamp(reader, &later));
  EXPECT_NE(readerStamp, later);
  // A copy into it made by the library itself, on another connection, moves the stamp.
  std::u16string other = NewLibrary("other.qxl", u"other");
  ASSERT_TRUE(Write(other, u"e.srw", "e"));
  ASSERT_EQ(0, ShrEntryCopy(nullptr, u"e.srw", nullptr, other.c_str(), path.c_str()));
  ASSERT_EQ(0, ShrLibraryChangeStamp(own, &later));
  EXPECT_NE(first, later);
  // Cleared first, so that an error left by an earlier call cannot satisfy the check below.
  SetLastError(0);
  EXPECT_NE(0, ShrLibraryChangeStamp(own, nullptr));
  EXPECT_EQ(DWORD{ERROR_INVALID_PARAMETER}, GetLastError());
  ShrLibraryClose(reader);
  ShrLibraryClose(own);
}
