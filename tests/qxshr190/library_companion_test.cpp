// The compiled entry of a query, pipeline or project source follows its source: written, deleted, copied and
// moved with it in the same transaction, and left as it was whenever the change to the source fails.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include "library_fixture.h"

using shrtest::LibraryFixture;

namespace {

// A source suffix and the suffix of the compiled entry the library keeps beside it.
struct CompanionKind {
  const char* name;
  // Both are held without the dot, which Entry adds: object "o" with "srq" becomes "o.srq".
  std::u16string source, compiled;
};
// The three compiled suffixes are also spelled out in the SQL of RefuseCompiledEntries. A kind
// added here but not there would still accept changes in the tests that count on a refusal.
const CompanionKind kCompanionKinds[] = {
    {"query", u"srq", u"qry"},
    {"pipeline", u"srp", u"pip"},
    {"project", u"srj", u"jjj"},
};

class CompanionTest : public LibraryFixture {
 protected:
  // Text as a source holds it: UTF-16, little-endian.
  static std::string Utf16(std::u16string_view text) {
    // Each character gives two bytes, low byte first whatever the byte order of the host, and no
    // terminator: u"old" becomes the six bytes 6F 00 6C 00 64 00.
    std::string bytes;
    for (char16_t c : text) {
      bytes += static_cast<char>(c & 0xFF);
      bytes += static_cast<char>(c >> 8);
    }
    return bytes;
  }
  // Two zero bytes make one UTF-16 NUL. The string is taken by value, so the caller's text stays
  // without a terminator and can serve as the expected compiled data.
  static std::string WithNul(std::string bytes) { return bytes.append(2, '\0'); }

  static std::u16string Entry(const char16_t* object, const std::u16string& suffix) {
    return std::u16string(object) + u"." + suffix;
  }

  // The directory record, or a name of "<missing>".
  static ShrEntryInfo Info(const std::u16string& path, const std::u16string& name) {
    // Zeroed first, because the caller gets this record back even when the library cannot be
    // opened.
    ShrEntryInfo info{};
    HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READ, 0);
    // A library that does not open and an entry that is not there give the same name, so a test
    // that compares names cannot tell the two apart.
    if (!library || ShrEntryGetInfo(library, name.c_str(), &info) != 0) lstrcpyW(info.name, u"<missing>");
    ShrLibraryClose(library);
    return info;
  }

  // Reads through the path and not through a caller's handle, so during an open batch it checks
  // what has been committed so far. A mismatch is reported without ending the test.
  static void ExpectEntry(const std::u16string& path, const std::u16string& name, const std::string& data,
                          const std::u16string& comment) {
    SCOPED_TRACE(text::ToUtf8(name));
    EXPECT_EQ(data, Read(path, name.c_str()));
    EXPECT_EQ(comment, Info(path, name).comment);
  }

  // Deletes through a handle of its own; last error is the delete's.
  static int Delete(const std::u16string& path, const std::u16string& name) {
    HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READWRITE, 0);
    if (!library) return -1;
    int result = ShrEntryDelete(library, name.c_str());
    // Closing the library may set the last error itself, so the delete's error is saved before the
    // close and put back after it.
    DWORD error = GetLastError();
    ShrLibraryClose(library);
    SetLastError(error);
    return result;
  }

  // Makes the file refuse every change to compiled entries of the three kinds, as a full disk would refuse
  // one write: the change that needs it must fail whole.
  void RefuseCompiledEntries(const std::string& file) {
    // The file is opened directly with SQLite, past the library. Triggers belong to the schema
    // stored in the file, so library handles opened afterwards meet them too.
    sqlite3* db = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(Host(file).c_str(), &db));
    // Keys are matched in upper case by their last four characters, dot included. An insert is
    // judged by its new key, an update or delete by the old one, so a compiled entry can neither
    // be renamed nor removed. ABORT undoes the failing statement only and leaves the transaction
    // open: a source row changed earlier in it stays changed until the library itself rolls it
    // back.
    const char* sql =
        "CREATE TRIGGER refuse_insert BEFORE INSERT ON entries WHEN substr(new.key, -4) IN ('.QRY', '.PIP', '.JJJ') "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END;"
        "CREATE TRIGGER refuse_update BEFORE UPDATE ON entries WHEN substr(old.key, -4) IN ('.QRY', '.PIP', '.JJJ') "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END;"
        "CREATE TRIGGER refuse_delete BEFORE DELETE ON entries WHEN substr(old.key, -4) IN ('.QRY', '.PIP', '.JJJ') "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END;";
    EXPECT_EQ(SQLITE_OK, sqlite3_exec(db, sql, nullptr, nullptr, nullptr)) << sqlite3_errmsg(db);
    // Closed before the caller goes on, so that a byte snapshot taken next already contains the
    // triggers and no second connection holds the file.
    sqlite3_close(db);
  }
};

}  // namespace

TEST_F(CompanionTest, WritingASourceReplacesItsCompiledEntry) {
  const std::string text = Utf16(u"SELECT name FROM employee");
  for (const CompanionKind& kind : kCompanionKinds) {
    SCOPED_TRACE(kind.name);
    std::u16string path = NewLibrary(std::string(kind.name) + ".qxl");
    std::u16string source = Entry(u"d_emp", kind.source), compiled = Entry(u"d_emp", kind.compiled);
    // The compiled entry is there before any source, so the write of the source has to replace
    // both its data and its comment rather than add an entry.
    ASSERT_TRUE(Write(path, compiled.c_str(), "stale", u"stale note"));

    // The final NUL of a source goes; comment and time are the source's.
    ASSERT_TRUE(Write(path, source.c_str(), WithNul(text), u"Employees"));
    ExpectEntry(path, source, WithNul(text), u"Employees");
    ExpectEntry(path, compiled, text, u"Employees");
    // Equal times show that the compiled entry takes the source's time instead of keeping that of
    // the stale one.
    EXPECT_EQ(Info(path, source).modifiedTime, Info(path, compiled).modifiedTime);

    // A null comment keeps the source's, and so the compiled entry gets it too; a text without a NUL is taken whole.
    std::string edited = Utf16(u"SELECT id FROM employee");
    // This text has no trailing NUL, so cutting two bytes off regardless would lose its last
    // character, the final "e" of "employee".
    ASSERT_TRUE(Write(path, source.c_str(), edited));
    ExpectEntry(path, compiled, edited, u"Employees");

    // Written itself, the compiled entry leaves its source alone.
    ASSERT_TRUE(Write(path, compiled.c_str(), "by hand", u"hand note"));
    ExpectEntry(path, source, edited, u"Employees");
    ExpectEntry(path, compiled, "by hand", u"hand note");
    // Three writes to the source and the compiled entry after the first one have left one of each,
    // with no duplicates.
    EXPECT_EQ(2u, Names(path).size());

    // The suffix counts without regard to case; a new compiled entry is named after the source's object.
    std::u16string shouting = Entry(u"Q_Sales", text::ToUpper(kind.source));
    // Two nonzero bytes form a single UTF-16 unit that is not NUL, so both must arrive in the
    // compiled entry.
    ASSERT_TRUE(Write(path, shouting.c_str(), "\x01\x02", u"upper"));
    ExpectEntry(path, Entry(u"q_sales", kind.compiled), "\x01\x02", u"upper");
    // The lookup is in lower case, but the stored name comes back: the object keeps the source's
    // spelling and the suffix is the table's lower case one. For the query kind, "Q_Sales.SRQ"
    // gives "Q_Sales.qry".
    EXPECT_EQ(Entry(u"Q_Sales", kind.compiled), Info(path, Entry(u"q_sales", kind.compiled)).name);
  }
}

TEST_F(CompanionTest, ABatchCommitsTheCompiledEntryWithItsSource) {
  const std::string oldText = Utf16(u"old"), newText = Utf16(u"new");
  for (const CompanionKind& kind : kCompanionKinds) {
    // The same steps run with both endings, so the expected values below differ by this flag
    // alone.
    for (BOOL commit : {TRUE, FALSE}) {
      SCOPED_TRACE(std::string(kind.name) + (commit ? " committed" : " rolled back"));
      std::u16string path = NewLibrary(std::string(kind.name) + (commit ? "-committed.qxl" : "-rolled-back.qxl"));
      std::u16string source = Entry(u"o", kind.source), compiled = Entry(u"o", kind.compiled);
      std::u16string other = Entry(u"gone", kind.source);
      ASSERT_TRUE(Write(path, source.c_str(), oldText, u"old note"));
      // This source gets a compiled entry as well, so the library starts with four entries: two
      // for "o" and two for "gone".
      ASSERT_TRUE(Write(path, other.c_str(), oldText));
      HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READWRITE, 0);
      ASSERT_NE(nullptr, library);
      ASSERT_EQ(0, ShrLibraryBeginBatch(library));
      // Writing through the handle joins its batch. Writing by path would go through another
      // handle and stay outside it.
      ASSERT_TRUE(Write(library, source.c_str(), newText, u"new note"));
      ASSERT_EQ(0, ShrEntryDelete(library, other.c_str()));
      EXPECT_EQ(newText, Read(library, compiled.c_str())) << "the handle sees its batch";
      EXPECT_EQ(oldText, Read(path, compiled.c_str())) << "no one else does before the end";
      ASSERT_EQ(0, ShrLibraryEndBatch(library, commit));
      ShrLibraryClose(library);

      ExpectEntry(path, compiled, commit ? newText : oldText, commit ? u"new note" : u"old note");
      ExpectEntry(path, source, commit ? newText : oldText, commit ? u"new note" : u"old note");
      // A commit leaves the source and compiled entry of "o"; a rollback also brings back the two
      // of "gone", which makes four.
      EXPECT_EQ(commit ? 2u : 4u, Names(path).size());
    }
  }
}

TEST_F(CompanionTest, DeletingASourceDeletesItsCompiledEntry) {
  for (const CompanionKind& kind : kCompanionKinds) {
    SCOPED_TRACE(kind.name);
    std::u16string path = NewLibrary(std::string(kind.name) + ".qxl");
    std::u16string source = Entry(u"o", kind.source), compiled = Entry(u"o", kind.compiled);
    // These two cover the incomplete pairs: "lone" loses its compiled entry before its source is
    // deleted, and "orphan" never has a source.
    std::u16string lone = Entry(u"lone", kind.source), orphan = Entry(u"orphan", kind.compiled);
    ASSERT_TRUE(Write(path, source.c_str(), Utf16(u"text")));
    ASSERT_TRUE(Write(path, lone.c_str(), Utf16(u"text")));
    ASSERT_TRUE(Write(path, orphan.c_str(), Utf16(u"compiled only")));

    HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READWRITE, 0);
    ASSERT_EQ(0, ShrEntryDelete(library, source.c_str()));
    // The same handle no longer finds the compiled entry, although only the source was named in
    // the delete.
    EXPECT_EQ(-1, ShrEntryFind(library, compiled.c_str()));
    // A source whose compiled entry went before it is deleted all the same.
    ASSERT_EQ(0, ShrEntryDelete(library, Entry(u"lone", kind.compiled).c_str()));
    EXPECT_EQ(0, ShrEntryFind(library, lone.c_str())) << "deleting a compiled entry leaves its source";
    ASSERT_EQ(0, ShrEntryDelete(library, lone.c_str()));
    // A missing source is an error, and its compiled entry stays.
    EXPECT_EQ(-1, ShrEntryDelete(library, Entry(u"orphan", kind.source).c_str()));
    // The last error must be read before the library is closed, since a later call may replace it.
    EXPECT_EQ(DWORD{ERROR_FILE_NOT_FOUND}, GetLastError());
    ShrLibraryClose(library);
    // The whole list is compared, so a leftover of "o" or "lone" would show as well as a lost
    // orphan.
    EXPECT_EQ(std::vector<std::u16string>{orphan}, Names(path));
  }
}

TEST_F(CompanionTest, OtherEntriesHaveNoCompanion) {
  // Each name with the entries that a companion of it could be mistaken for.
  struct Case {
    const char16_t* name;
    std::vector<std::u16string> neighbours;
  };
  // The names miss the rule in different ways: other source suffixes, a suffix that is one letter
  // too long or too short, no object before the dot, and no dot at all.
  const Case cases[] = {
      {u"w_main.srw", {u"w_main.win", u"w_main.qry"}},
      {u"d_emp.srd", {u"d_emp.gto", u"d_emp.qry"}},
      {u"q.srqx", {u"q.qry", u"q.qryx"}},
      {u"q.sr", {u"q.qry", u"q.q"}},
      {u".srq", {u".qry"}},
      {u"q_srq", {u"q_qry", u"q.qry"}},
  };
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.name));
    std::string tag = std::to_string(number++);
    std::u16string path = NewLibrary("other" + tag + ".qxl"), target = NewLibrary("target" + tag + ".qxl");
    // The neighbours are put in both libraries beforehand, so a companion wrongly written, copied
    // or deleted would change their data or the list of names.
    for (const auto& library : {path, target})
      for (const auto& neighbour : c.neighbours) ASSERT_TRUE(Write(library, neighbour.c_str(), "neighbour"));
    std::vector<std::u16string> before = Names(path), targetBefore = Names(target);

    ASSERT_TRUE(Write(path, c.name, WithNul(Utf16(u"text"))));
    // The null target name keeps the entry's own name in the target library.
    ASSERT_EQ(0, ShrEntryCopy(nullptr, c.name, nullptr, path.c_str(), target.c_str()));
    // Moving to another name and back tries the name both as the origin and as the target of a
    // move inside one library.
    ASSERT_EQ(0, ShrEntryMove(nullptr, c.name, u"moved.srw", path.c_str(), path.c_str()));
    ASSERT_EQ(0, ShrEntryMove(nullptr, u"moved.srw", c.name, path.c_str(), path.c_str()));
    ASSERT_EQ(0, Delete(path, c.name));
    for (const auto& library : {path, target})
      for (const auto& neighbour : c.neighbours) EXPECT_EQ("neighbour", Read(library, neighbour.c_str()));
    // The entry was written, moved away, moved back and deleted, so the list must be the one from
    // the start.
    EXPECT_EQ(before, Names(path));
    std::vector<std::u16string> after = Names(target);
    // The copy is not deleted from the target, so exactly one name is added there; a companion
    // would make it two.
    EXPECT_EQ(targetBefore.size() + 1, after.size());
    EXPECT_NE(after.end(), std::find(after.begin(), after.end(), c.name));
  }
}

TEST_F(CompanionTest, CopyAndMoveCarryTheCompiledEntry) {
  struct Case {
    const char* name;
    bool move;
    bool withinOneLibrary;
    const char16_t* targetObject;  // null keeps the name
    bool originHasCompiled;        // else the target's is made from the source
  };
  const Case cases[] = {
      {"copy", false, false, nullptr, true},
      {"move", true, false, nullptr, true},
      {"copy renamed", false, false, u"n", true},
      {"move renamed", true, false, u"n", true},
      {"copy inside", false, true, u"n", true},
      {"move inside", true, true, u"n", true},
      {"copy without compiled", false, false, nullptr, false},
      {"move without compiled", true, false, nullptr, false},
      {"move inside without compiled", true, true, u"n", false},
  };
  const std::string text = Utf16(u"SELECT 1");
  // What the second loop needs from the first. The pointers refer to the two constant tables,
  // which outlive this vector.
  struct Prepared {
    const Case* c;
    const CompanionKind* kind;
    std::u16string from, to;
    // Times at the origin before the transfer. compiledTime is compared only where
    // originHasCompiled is set, since otherwise there was no entry to read it from.
    LONG sourceTime, compiledTime;
  };
  std::vector<Prepared> prepared;
  for (const Case& c : cases) {
    for (const CompanionKind& kind : kCompanionKinds) {
      SCOPED_TRACE(std::string(c.name) + " " + kind.name);
      std::string tag = std::string(c.name) + "-" + kind.name;
      std::u16string from = NewLibrary("from " + tag + ".qxl");
      std::u16string to = c.withinOneLibrary ? from : NewLibrary("to " + tag + ".qxl");
      std::u16string source = Entry(u"o", kind.source), compiled = Entry(u"o", kind.compiled);
      ASSERT_TRUE(Write(from, source.c_str(), WithNul(text), u"source note"));
      // Written on its own after its source, the compiled entry differs from it: what lands shows which went.
      if (c.originHasCompiled) {
        ASSERT_TRUE(Write(from, compiled.c_str(), "compiled as it was", u"compiled note"));
      } else {
        // Writing the source has just made a compiled entry, so it must be deleted to get a source
        // without one.
        ASSERT_EQ(0, Delete(from, compiled.c_str()));
      }
      // The target's object is there already, to be replaced.
      ASSERT_TRUE(Write(to, Entry(c.targetObject ? c.targetObject : u"o", kind.source).c_str(), "old", u"old"));
      // Preparing the nine cases for three kinds first lets 27 transfers share one wait instead of
      // needing one each.
      prepared.push_back({&c, &kind, from, to, Info(from, source).modifiedTime, Info(from, compiled).modifiedTime});
    }
  }
  // What goes along keeps its time: one wait makes the time of the transfer another.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  for (const Prepared& p : prepared) {
    const Case& c = *p.c;
    SCOPED_TRACE(std::string(c.name) + " " + p.kind->name);
    const char16_t* object = c.targetObject ? c.targetObject : u"o";
    std::u16string source = Entry(u"o", p.kind->source), compiled = Entry(u"o", p.kind->compiled);
    std::u16string landed = Entry(object, p.kind->source), landedCompiled = Entry(object, p.kind->compiled);
    std::u16string targetName = c.targetObject ? landed : std::u16string();
    auto transfer = c.move ? ShrEntryMove : ShrEntryCopy;
    // Without a target object the name is passed as null, not as an empty string; null is what
    // keeps the source's name.
    ASSERT_EQ(0, transfer(nullptr, source.c_str(), c.targetObject ? targetName.c_str() : nullptr, p.from.c_str(),
                          p.to.c_str()));

    ExpectEntry(p.to, landed, WithNul(text), u"source note");
    // The transfer ran more than a second after the write, so a time taken at the transfer would
    // differ here.
    EXPECT_EQ(p.sourceTime, Info(p.to, landed).modifiedTime);
    if (c.originHasCompiled) {
      // This text was never in the source, so finding it proves that the compiled entry itself was
      // carried over and not made anew.
      ExpectEntry(p.to, landedCompiled, "compiled as it was", u"compiled note");
      EXPECT_EQ(p.compiledTime, Info(p.to, landedCompiled).modifiedTime);
    } else {
      // Made from the source instead: its text without the final NUL, with the source's comment
      // and, below, its time.
      ExpectEntry(p.to, landedCompiled, text, u"source note");
      EXPECT_EQ(p.sourceTime, Info(p.to, landedCompiled).modifiedTime);
    }
    if (c.move) {
      EXPECT_EQ("<missing>", Read(p.from, source.c_str()));
      EXPECT_EQ("<missing>", Read(p.from, compiled.c_str()));
    } else {
      EXPECT_EQ(WithNul(text), Read(p.from, source.c_str()));
      // A copy that makes the compiled entry in the target must not add one to the origin.
      EXPECT_EQ(c.originHasCompiled ? "compiled as it was" : "<missing>", Read(p.from, compiled.c_str()));
    }
    // The target holds its object's two entries; the origin those that stayed.
    size_t stayed = c.move ? 0 : c.originHasCompiled ? 2 : 1;
    if (c.withinOneLibrary) {
      // "copy inside" keeps the pair of "o" beside the pair of "n", which makes 2 + 2 = 4 entries;
      // "move inside" leaves 0 + 2.
      EXPECT_EQ(stayed + 2, Names(p.from).size());
    } else {
      EXPECT_EQ(stayed, Names(p.from).size());
      EXPECT_EQ(2u, Names(p.to).size());
    }
  }
}

TEST_F(CompanionTest, ASourcesCommentGoesToItsCompiledEntryOrNowhere) {
  const std::string text = Utf16(u"select 1");
  for (const CompanionKind& kind : kCompanionKinds) {
    SCOPED_TRACE(kind.name);
    const std::string file = std::string(kind.name) + ".qxl";
    std::u16string path = NewLibrary(file);
    const std::u16string source = Entry(u"q_orders", kind.source), compiled = Entry(u"q_orders", kind.compiled);
    ASSERT_TRUE(Write(path, source.c_str(), WithNul(text), u"old"));
    HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READWRITE, 0);
    // Only the comment is written here; the checks below also confirm that the data of both
    // entries is untouched, with the NUL still in the source alone.
    ASSERT_EQ(0, ShrEntryWriteComment(library, source.c_str(), u"new"));
    ShrLibraryClose(library);
    ExpectEntry(path, source, WithNul(text), u"new");
    ExpectEntry(path, compiled, text, u"new");

    // When the compiled entry cannot take it, the source keeps its comment too.
    RefuseCompiledEntries(file);
    library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READWRITE, 0);
    // The triggers let the source's row change and refuse only the compiled one, so a failure here
    // must take back a change to the source that SQLite had accepted.
    EXPECT_EQ(-1, ShrEntryWriteComment(library, source.c_str(), u"refused"));
    ShrLibraryClose(library);
    ExpectEntry(path, source, WithNul(text), u"new");
    ExpectEntry(path, compiled, text, u"new");
  }
}

TEST_F(CompanionTest, ASourceAndItsCompiledEntryChangeTogetherOrNotAtAll) {
  const std::string oldText = Utf16(u"old"), newText = Utf16(u"new");
  struct Case {
    const char* name;
    // Which file gets the refusing triggers. With both false, the change has to fail or be undone
    // by its own steps.
    bool refuseInOrigin, refuseInTarget;
    // The change; false when it failed, as the test expects.
    std::function<bool(const std::u16string& source, const std::u16string& from, const std::u16string& to)> change;
  };
  const Case cases[] = {
      {"a write that fails", false, false,
       [&](const std::u16string& source, const std::u16string& from, const std::u16string&) {
         HLIBRARY library = ShrLibraryOpen(nullptr, from.c_str(), SHR_LIBRARY_READWRITE, 0);
         // The steps are joined so that only the intended course counts as failed: open and first
         // write succeed, the oversized write and the close are refused. Going wrong earlier
         // returns true and fails the test.
         bool failed = ShrEntryOpen(library, source.c_str(), SHR_ENTRY_WRITE, u"new note") == 0 &&
                       ShrEntryWrite(library, newText.data(), static_cast<DWORD>(newText.size())) > 0 &&
                       // More than an entry may hold: the entry is not committed.
                       ShrEntryWrite(library, newText.data(), 1000000001) == -1 && ShrEntryClose(library) == -1;
         ShrLibraryClose(library);
         return !failed;
       }},
      {"a batch rolled back", false, false,
       [&](const std::u16string& source, const std::u16string& from, const std::u16string&) {
         HLIBRARY library = ShrLibraryOpen(nullptr, from.c_str(), SHR_LIBRARY_READWRITE, 0);
         // Puts a replacement, a new pair and a delete into one batch, so the rollback has each
         // sort of change to undo. For the query kind "other.srq" has the same suffix as the
         // source; for the others it is a second kind in the batch.
         bool staged = ShrLibraryBeginBatch(library) == 0 && Write(library, source.c_str(), newText, u"new") &&
                       Write(library, u"other.srq", newText) && ShrEntryDelete(library, source.c_str()) == 0;
         bool rolledBack = ShrLibraryEndBatch(library, FALSE) == 0;
         ShrLibraryClose(library);
         // True when a step did not go as planned, so a batch that could not be staged does not
         // pass for one rolled back.
         return !(staged && rolledBack);
       }},
      {"a batch left open", false, false,
       [&](const std::u16string& source, const std::u16string& from, const std::u16string&) {
         HLIBRARY library = ShrLibraryOpen(nullptr, from.c_str(), SHR_LIBRARY_READWRITE, 0);
         bool staged = ShrLibraryBeginBatch(library) == 0 && ShrEntryDelete(library, source.c_str()) == 0 &&
                       ShrEntryOpen(library, source.c_str(), SHR_ENTRY_WRITE, nullptr) == 0 &&
                       ShrEntryWrite(library, newText.data(), static_cast<DWORD>(newText.size())) > 0;
         // Neither the entry nor the batch has been ended, so closing the library must drop the
         // half-written entry and the staged delete with it.
         ShrLibraryClose(library);
         return !staged;
       }},
      {"the compiled entry cannot be written", true, false,
       [&](const std::u16string& source, const std::u16string& from, const std::u16string&) {
         return Write(from, source.c_str(), newText, u"new note");
       }},
      {"the compiled entry cannot be deleted", true, false,
       [&](const std::u16string& source, const std::u16string& from, const std::u16string&) {
         return Delete(from, source.c_str()) == 0;
       }},
      {"a copy whose compiled entry cannot land", false, true,
       [&](const std::u16string& source, const std::u16string& from, const std::u16string& to) {
         return ShrEntryCopy(nullptr, source.c_str(), nullptr, from.c_str(), to.c_str()) == 0;
       }},
      {"a move whose compiled entry cannot land", false, true,
       [&](const std::u16string& source, const std::u16string& from, const std::u16string& to) {
         // The origin may lose its entries only once both have landed, so a refusal in the target
         // must leave it whole.
         return ShrEntryMove(nullptr, source.c_str(), nullptr, from.c_str(), to.c_str()) == 0;
       }},
      {"a move whose compiled entry cannot leave", true, false,
       [&](const std::u16string& source, const std::u16string& from, const std::u16string& to) {
         // Here both entries can land, and the refusal comes from the origin. What was put into
         // the target must then be taken back, although it is another file.
         return ShrEntryMove(nullptr, source.c_str(), nullptr, from.c_str(), to.c_str()) == 0;
       }},
      {"a move inside one library", true, false,
       [&](const std::u16string& source, const std::u16string& from, const std::u16string&) {
         // The new name ends in "srq" whichever kind is moved. The refusal holds all the same,
         // because the compiled entry under the old name cannot leave.
         return ShrEntryMove(nullptr, source.c_str(), u"renamed.srq", from.c_str(), from.c_str()) == 0;
       }},
  };
  int number = 0;
  for (const Case& c : cases) {
    for (const CompanionKind& kind : kCompanionKinds) {
      SCOPED_TRACE(std::string(c.name) + " " + kind.name);
      // Nine cases times three kinds give the tags 0 to 26, so no two runs share a file.
      std::string tag = std::to_string(number++);
      std::u16string from = NewLibrary("from" + tag + ".qxl"), to = NewLibrary("to" + tag + ".qxl");
      std::u16string source = Entry(u"o", kind.source), compiled = Entry(u"o", kind.compiled);
      // Written before the triggers are installed, which would refuse the compiled entries that
      // these writes make.
      for (const auto& library : {from, to}) ASSERT_TRUE(Write(library, source.c_str(), oldText, u"old note"));
      if (c.refuseInOrigin) RefuseCompiledEntries("from" + tag + ".qxl");
      if (c.refuseInTarget) RefuseCompiledEntries("to" + tag + ".qxl");
      // Taken after the triggers are in, as installing them changes the file; from here on, only
      // the change under test could alter the bytes.
      std::string fromBytes = ReadBytes("from" + tag + ".qxl"), toBytes = ReadBytes("to" + tag + ".qxl");

      EXPECT_FALSE(c.change(source, from, to));
      for (const auto& library : {from, to}) {
        ExpectEntry(library, source, oldText, u"old note");
        ExpectEntry(library, compiled, oldText, u"old note");
      }
      // Comparing the whole file also catches what the entry checks pass over, such as a stray
      // "other.srq" or "renamed.srq".
      EXPECT_EQ(fromBytes, ReadBytes("from" + tag + ".qxl"));
      EXPECT_EQ(toBytes, ReadBytes("to" + tag + ".qxl"));
    }
  }
}

TEST_F(CompanionTest, AWriteThatFailsInABatchUndoesOnlyItself) {
  const std::string oldText = Utf16(u"old");
  // Large enough that undoing the source takes many pages back, past any one block of the undo record.
  const std::string bigText = Utf16(std::u16string(150000, u'x'));
  const std::string before(300000, 'b'), after(300000, 'a');
  std::u16string path = NewLibrary("partial.qxl");
  ASSERT_TRUE(Write(path, u"o.srq", oldText, u"old note"));
  RefuseCompiledEntries("partial.qxl");
  HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READWRITE, 0);
  ASSERT_NE(nullptr, library);
  ASSERT_EQ(0, ShrLibraryBeginBatch(library));
  // The suffix "srw" has no compiled entry, so the triggers do not stand in the way of this write
  // or of the one after the failure.
  EXPECT_TRUE(Write(library, u"before.srw", before));
  // The source's data is accepted and its compiled entry refused, so this write has to be undone
  // inside a batch that goes on.
  EXPECT_FALSE(Write(library, u"o.srq", bigText, u"new note"));
  EXPECT_TRUE(Write(library, u"after.srw", after));
  // Read by path while the batch is open, so this shows the committed state; the same check after
  // the commit shows that the failed write left nothing to commit.
  ExpectEntry(path, u"o.srq", oldText, u"old note");
  ASSERT_EQ(0, ShrLibraryEndBatch(library, TRUE));
  ShrLibraryClose(library);
  ExpectEntry(path, u"o.srq", oldText, u"old note");
  ExpectEntry(path, u"o.qry", oldText, u"old note");
  // The earlier entry shows that the undo did not reach back too far, the later one that the batch
  // was still usable after it.
  EXPECT_EQ(before, Read(path, u"before.srw"));
  EXPECT_EQ(after, Read(path, u"after.srw"));
}

TEST_F(CompanionTest, ReadOnlyLibrariesRefuseAsBefore) {
  const std::string text = Utf16(u"text");
  for (const CompanionKind& kind : kCompanionKinds) {
    SCOPED_TRACE(kind.name);
    std::string file = std::string(kind.name) + "-locked.qxl";
    std::u16string path = NewLibrary(file), other = NewLibrary(std::string(kind.name) + "-other.qxl");
    std::u16string source = Entry(u"o", kind.source), compiled = Entry(u"o", kind.compiled);
    ASSERT_TRUE(Write(path, source.c_str(), text, u"note"));
    ASSERT_TRUE(Write(other, source.c_str(), Utf16(u"other"), u"other note"));

    HLIBRARY reader = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READ, 0);
    // The refusal comes when the entry is opened for writing, before any data is passed.
    EXPECT_EQ(-1, ShrEntryOpen(reader, source.c_str(), SHR_ENTRY_WRITE, nullptr));
    EXPECT_EQ(DWORD{ERROR_ACCESS_DENIED}, GetLastError());
    EXPECT_EQ(-1, ShrEntryDelete(reader, source.c_str()));
    EXPECT_EQ(DWORD{ERROR_ACCESS_DENIED}, GetLastError());
    ShrLibraryClose(reader);

    // From here the file itself is read-only, unlike above, where only the handle was opened for
    // reading.
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
    std::string bytes = ReadBytes(file);
    for (auto transfer : {ShrEntryCopy, ShrEntryMove}) {
      // The locked library is the target here, so neither a copy nor a move can write into it.
      EXPECT_EQ(-1, transfer(nullptr, source.c_str(), nullptr, other.c_str(), path.c_str()));
      EXPECT_EQ(DWORD{ERROR_ACCESS_DENIED}, GetLastError());
    }
    // A move out must delete from the locked origin, so it is refused even though the target could
    // be written.
    EXPECT_EQ(-1, ShrEntryMove(nullptr, source.c_str(), nullptr, path.c_str(), other.c_str()));
    EXPECT_EQ(DWORD{ERROR_ACCESS_DENIED}, GetLastError());
    EXPECT_EQ(bytes, ReadBytes(file));
    // Checked after three refused transfers: the failed move out must not have left its copy in
    // the target, nor the failed move in have taken anything from it.
    ExpectEntry(other, compiled, Utf16(u"other"), u"other note");

    ASSERT_EQ(0, ShrEntryCopy(nullptr, source.c_str(), nullptr, path.c_str(), other.c_str()))
        << "copying out only reads";
    // The locked library's compiled entry goes along with its source and replaces the one made
    // from "other".
    ExpectEntry(other, compiled, text, u"note");
    EXPECT_EQ(bytes, ReadBytes(file));
    // The attribute is taken off again at the end of each round, so that no read-only file is left
    // behind.
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL));
  }
}
