// Library files: creation, the life of an entry, names without regard to case, read-only handles,
// listing and the source-control version of entries.
#include <algorithm>
#include <array>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>

#include "library_fixture.h"
#include "qxshr190/library_names.h"
#include "testkit/damaged_library.h"

using shrtest::LibraryFixture;

namespace {

// Adds nothing to the fixture; deriving from it gives these tests a suite name of their own.
class LibraryTest : public LibraryFixture {};

// A handle that shares its whole listings.
constexpr int kShared = SHR_LIBRARY_READWRITE | SHR_LIBRARY_SHARED_LISTING;

// One listed entry, with its texts copied into strings of its own, so that it can be kept and
// compared after the callback that was given the record has returned.
struct Listed {
  std::u16string name;
  std::u16string comment;
  DWORD size;
  WCHAR mark;
  LONG time;
};

// Collects a whole listing in the order the library gives it. The callback is a plain function and
// cannot capture, so the vector travels through the context pointer. A listing that fails is
// recorded as a test failure, but the function still returns what was collected, and the caller
// goes on with that.
std::vector<Listed> ListEx(HLIBRARY library, const char16_t* pattern) {
  std::vector<Listed> out;
  EXPECT_GE(ShrLibraryListEntriesEx(
                library, pattern,
                [](const ShrEntryListRecordEx* r, void* context) {
                  static_cast<std::vector<Listed>*>(context)->push_back(
                      {r->name, r->comment, r->size, r->mark, r->modifiedTime});
                  return 0;
                },
                &out),
            0);
  return out;
}

}  // namespace

TEST_F(LibraryTest, CreateMakesAnEmptyLibraryAndNeverReplacesAFile) {
  // Taken before the library is made: the creation time has to lie between this second and the one
  // in which it is checked below, both ends included.
  LONG before = static_cast<LONG>(std::time(nullptr));
  std::u16string path = NewLibrary("demo.qxl", u"Demo library");
  HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READ, 0);
  ASSERT_NE(nullptr, library);
  ShrLibraryInfo info{};
  ASSERT_EQ(0, ShrLibraryGetInfo(library, &info));
  EXPECT_EQ(std::u16string(u"Demo library"), info.comment);
  EXPECT_GE(info.createdTime, before);
  EXPECT_LE(info.createdTime, static_cast<LONG>(std::time(nullptr)));
  EXPECT_TRUE(Names(path).empty());
  ShrLibraryClose(library);

  // The refused second creation must leave the file as it was byte for byte, its comment included,
  // so the whole content is compared and not only the result code.
  std::string bytes = ReadBytes("demo.qxl");
  EXPECT_EQ(-1, ShrLibraryCreate(nullptr, path.c_str(), u"again"));
  EXPECT_EQ(DWORD{ERROR_FILE_EXISTS}, GetLastError());
  EXPECT_EQ(bytes, ReadBytes("demo.qxl"));
  // The refusal rests on a file being there, not on what it holds: a text file that is no library
  // is kept just the same.
  WriteBytes("notes.qxl", "not a library");
  EXPECT_EQ(-1, ShrLibraryCreate(nullptr, Win("notes.qxl").c_str(), nullptr));
  EXPECT_EQ("not a library", ReadBytes("notes.qxl"));
  EXPECT_EQ(-1, ShrLibraryCreate(nullptr, u"T:\\no such folder\\x.qxl", nullptr));
  // By now one creation has succeeded and three have failed, so the scan covers what both outcomes
  // leave in the folder.
  for (const auto& item : std::filesystem::directory_iterator(HostPath()))
    EXPECT_EQ(std::string::npos, item.path().string().find(".new-")) << "no temporary file is left behind";
}

TEST_F(LibraryTest, CommentCanBeChanged) {
  std::u16string path = NewLibrary("demo.qxl", u"old");
  HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READWRITE, 0);
  ShrLibraryInfo info{0, 0, u"new comment"};
  ASSERT_EQ(0, ShrLibrarySetInfo(library, &info));
  ShrLibraryClose(library);
  // A new handle is opened so that the comment is read back from the library and not from the
  // handle that set it.
  library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READ, 0);
  ASSERT_EQ(0, ShrLibraryGetInfo(library, &info));
  EXPECT_EQ(std::u16string(u"new comment"), info.comment);
  ShrLibraryClose(library);
}

TEST_F(LibraryTest, EntryLifeCycle) {
  std::u16string path = NewLibrary("demo.qxl");
  HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READWRITE, 0);
  ASSERT_NE(nullptr, library);
  std::string source(2500, 'x');
  // The length is given because the text starts with a zero byte, at which a plain C string would
  // end. With it the entry has 2503 bytes, among them a zero and 0xFF, and has to come back
  // without being cut or converted.
  source += std::string("\0\x01\xFF", 3);
  LONG before = static_cast<LONG>(std::time(nullptr));
  ASSERT_TRUE(Write(library, u"w_main.srw", source, u"Main window"));

  EXPECT_EQ(0, ShrEntryFind(library, u"w_main.srw"));
  ShrEntryHeader header{};
  ASSERT_EQ(0, ShrEntryReadInfo(library, u"w_main.srw", &header));
  EXPECT_EQ(source.size(), header.size);
  EXPECT_GE(header.modifiedTime, before);
  ShrEntryInfo info{};
  ASSERT_EQ(0, ShrEntryGetInfo(library, u"w_main.srw", &info));
  EXPECT_EQ(std::u16string(u"Main window"), info.comment);
  EXPECT_EQ(std::u16string(u"w_main.srw"), info.name);
  EXPECT_EQ(source.size(), info.size);
  EXPECT_EQ(source, Read(library, u"w_main.srw"));

  ASSERT_TRUE(Write(library, u"w_main.srw", "short"));  // no comment given: the stored one stays
  ASSERT_EQ(0, ShrEntryGetInfo(library, u"w_main.srw", &info));
  EXPECT_EQ(std::u16string(u"Main window"), info.comment);
  EXPECT_EQ(5u, info.size);
  // Data of no bytes still makes an entry: reading it gives an empty text, where a name that is
  // not there gives "<missing>". The comment given this time replaces the stored one.
  ASSERT_TRUE(Write(library, u"w_main.srw", "", u"now empty"));
  EXPECT_EQ("", Read(library, u"w_main.srw"));

  ASSERT_EQ(0, ShrEntryDelete(library, u"w_main.srw"));
  EXPECT_EQ(-1, ShrEntryFind(library, u"w_main.srw"));
  EXPECT_EQ(DWORD{ERROR_FILE_NOT_FOUND}, GetLastError());
  // Deleting, reading and asking for information all fail once the entry is gone; a second delete
  // is an error and not a silent success.
  EXPECT_EQ(-1, ShrEntryDelete(library, u"w_main.srw"));
  EXPECT_EQ(-1, ShrEntryOpen(library, u"w_main.srw", SHR_ENTRY_READ, nullptr));
  EXPECT_EQ(-1, ShrEntryGetInfo(library, u"w_main.srw", &info));
  ShrLibraryClose(library);
}

TEST_F(LibraryTest, EntryCallsCheckTheirState) {
  std::u16string path = NewLibrary("demo.qxl");
  HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READWRITE, 0);
  char buffer[4];
  // Reading, writing and closing work on the handle's current entry, the one ShrEntryOpen has set.
  // On a fresh handle there is none, so all three fail, even the close.
  EXPECT_EQ(-1, ShrEntryRead(library, buffer, 4)) << "no current entry";
  EXPECT_EQ(-1, ShrEntryWrite(library, "x", 1));
  EXPECT_EQ(-1, ShrEntryClose(library));
  const char16_t* badNames[] = {u"", u"tab\tname.srw"};
  for (auto bad : badNames) EXPECT_EQ(-1, ShrEntryOpen(library, bad, SHR_ENTRY_WRITE, nullptr));
  // One unit more than the longest name allowed. The name is refused, not shortened; a comment
  // that is too long is cut instead, as LongCommentsAreCut shows.
  std::u16string tooLong(SHR_ENTRY_NAME_MAX + 1, u'n');
  EXPECT_EQ(-1, ShrEntryOpen(library, tooLong.c_str(), SHR_ENTRY_WRITE, nullptr));
  // The name is a good one, written just below, so the refusal here is for the mode 7.
  EXPECT_EQ(-1, ShrEntryOpen(library, u"x.srw", 7, nullptr));
  ASSERT_TRUE(Write(library, u"x.srw", "data"));
  ASSERT_EQ(0, ShrEntryOpen(library, u"x.srw", SHR_ENTRY_READ, nullptr));
  EXPECT_EQ(-1, ShrEntryWrite(library, "y", 1)) << "an entry open for reading takes no writes";
  ShrLibraryClose(library);
  // A null handle makes a search fail, while closing one does nothing and must not crash.
  EXPECT_EQ(-1, ShrEntryFind(nullptr, u"x.srw"));
  ShrLibraryClose(nullptr);
}

// Names are cleared several characters at a time: a refused character counts wherever it stands, and the
// characters just outside the refused ranges, and surrogate pairs, are ordinary ones.
TEST_F(LibraryTest, EveryCharacterOfANameIsChecked) {
  std::u16string path = NewLibrary("demo.qxl");
  HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READ, 0);
  ASSERT_NE(nullptr, library);
  // The refused units are the ends of the control characters 0x01 to 0x1F and of the two surrogate
  // halves, 0xD800 to 0xDBFF and 0xDC00 to 0xDFFF. Zero is left out because it ends the name.
  const char16_t refused[] = {0x0001, 0x001F, 0xD800, 0xDBFF, 0xDC00, 0xDFFF};
  // The direct neighbours of those ranges are here: 0x20 after the control characters, 0xD7FF and
  // 0xE000 on either side of the surrogates. 0xF800 and 0xFFFF have all the bits set that 0xD800
  // has, so a check that tests those bits alone would refuse them wrongly.
  const char16_t ordinary[] = {0x0020, 0x007F, 0xD7FF, 0xE000, 0xF800, 0xFFFF};
  // A refused name is a wrong parameter; an ordinary one is looked for, and is not there.
  const auto opened = [&](const std::u16string& name) {
    // The result is not needed. The library is empty, so no open can succeed, and the last error
    // read next was set by this call.
    ShrEntryOpen(library, name.c_str(), SHR_ENTRY_READ, nullptr);
    return GetLastError() == ERROR_FILE_NOT_FOUND ? "looked for"
           : GetLastError() == ERROR_INVALID_PARAMETER ? "refused"
                                                        : "other";
  };
  // Nine units are one more than eight, so both whole groups of two, four or eight characters and
  // the ones left over after them get a bad character in each place.
  for (size_t length = 1; length <= 9; ++length) {
    for (size_t at = 0; at < length; ++at) {
      std::u16string name(length, u'n');
      for (char16_t c : refused) {
        name[at] = c;
        EXPECT_STREQ("refused", opened(name)) << length << " units, " << int{c} << " at " << at;
      }
      for (char16_t c : ordinary) {
        name[at] = c;
        EXPECT_STREQ("looked for", opened(name)) << length << " units, " << int{c} << " at " << at;
      }
      // A pair needs two units, so the last place of a name cannot hold one.
      if (at + 1 == length) continue;
      // 0xD83D 0xDE00 is the pair for U+1F600: 0x10000 + (0x3D << 10) + 0x200. Both halves lie in
      // the refused range when they stand alone, so the check has to look at the neighbour before
      // it refuses.
      name[at] = 0xD83D;
      name[at + 1] = 0xDE00;
      EXPECT_STREQ("looked for", opened(name)) << length << " units, a pair at " << at;
    }
  }
  ShrLibraryClose(library);
}

// An entry open for reading answers for itself, whether its handle asks for its comment at the first entry or
// only after reading others without it: its own comment, size and stored name, never another entry's.
TEST_F(LibraryTest, AnEntryOpenForReadingGivesItsOwnInformation) {
  std::u16string path = NewLibrary("demo.qxl");
  ASSERT_TRUE(Write(path, u"a.srw", "aa", u"first"));
  // Written without a comment, between two entries that have one: a comment left over from the
  // entry read before would show here in place of the empty text.
  ASSERT_TRUE(Write(path, u"b.srw", "bbb"));
  ASSERT_TRUE(Write(path, u"C.srw", "c", u"third"));
  struct Step {
    const char16_t* opened;
    bool asked;  // the whole information, or only the header
    const char16_t* name;
    // Null in the steps that read only the header, where it is not looked at.
    const char16_t* comment;
    std::string data;
  };
  // The steps of one inner list run on one handle in turn. The first handle asks for the whole
  // information from the start and comes back to a.srw at the end; the second reads two entries by
  // their headers alone and asks from the third on. Names are opened in another case at times, and
  // the stored spelling is expected back.
  const std::vector<std::vector<Step>> handles = {
      {{u"a.srw", true, u"a.srw", u"first", "aa"},
       {u"b.srw", true, u"b.srw", u"", "bbb"},
       {u"c.SRW", true, u"C.srw", u"third", "c"},
       {u"a.srw", true, u"a.srw", u"first", "aa"}},
      {{u"C.srw", false, u"C.srw", nullptr, "c"},
       {u"b.srw", false, u"b.srw", nullptr, "bbb"},
       {u"A.SRW", true, u"a.srw", u"first", "aa"},
       {u"b.srw", true, u"b.srw", u"", "bbb"},
       {u"c.srw", true, u"C.srw", u"third", "c"}},
  };
  for (size_t h = 0; h < handles.size(); ++h) {
    HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READ, 0);
    ASSERT_NE(nullptr, library);
    for (const Step& step : handles[h]) {
      SCOPED_TRACE("handle " + std::to_string(h) + ", " + text::ToUtf8(step.opened));
      ASSERT_EQ(0, ShrEntryOpen(library, step.opened, SHR_ENTRY_READ, nullptr));
      ShrEntryHeader header{};
      ASSERT_EQ(0, ShrEntryReadInfo(library, step.opened, &header));
      EXPECT_EQ(step.data.size(), header.size);
      if (step.asked) {
        ShrEntryInfo info{};
        ASSERT_EQ(0, ShrEntryGetInfo(library, step.opened, &info));
        EXPECT_EQ(std::u16string(step.name), info.name);
        EXPECT_EQ(std::u16string(step.comment), info.comment);
        EXPECT_EQ(step.data.size(), info.size);
      }
      std::string data(header.size, '\0');
      // The size in the header is all the buffer gets, so one read must return the whole entry:
      // fewer bytes or an error fails here.
      ASSERT_EQ(static_cast<int>(data.size()), ShrEntryRead(library, data.data(), header.size));
      EXPECT_EQ(step.data, data);
      ASSERT_EQ(0, ShrEntryClose(library));
    }
    ShrLibraryClose(library);
  }
}

TEST_F(LibraryTest, LongCommentsAreCut) {
  std::u16string path = NewLibrary("demo.qxl");
  // The comment has to be longer than SHR_COMMENT_MAX for the cut to show. Writing such an entry
  // still succeeds, and the first SHR_COMMENT_MAX characters are kept.
  std::u16string comment(400, u'c');
  ASSERT_TRUE(Write(path, u"a.srw", "x", comment.c_str()));
  HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READ, 0);
  ShrEntryInfo info{};
  ASSERT_EQ(0, ShrEntryGetInfo(library, u"a.srw", &info));
  EXPECT_EQ(comment.substr(0, SHR_COMMENT_MAX), info.comment);
  ShrLibraryClose(library);
}

// Names and comments of every length up to past two words of eight bytes, each with a character outside ASCII
// (of two, three and four bytes) in every place, and the same texts in ASCII: listed back as written, the
// pattern telling them apart by their suffix alone.
TEST_F(LibraryTest, ListingsGiveBackTextsOutsideAsciiWhereverTheCharacterSits) {
  std::u16string path = NewLibrary("demo.qxl");
  HLIBRARY writer = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READWRITE, 0);
  ASSERT_NE(nullptr, writer);
  std::vector<std::pair<std::u16string, std::u16string>> written, srw;
  // In UTF-8 these take two, three, four and one byte. For each of them the lengths 1 to 18 with
  // all their places make 1 + 2 + ... + 18 = 171 entries, 684 in all.
  for (const char16_t* other : {u"\u00e9", u"\u20ac", u"\U0001D11E", u"a"}) {
    for (size_t length = 1; length <= 18; ++length) {
      for (size_t place = 0; place < length; ++place) {
        std::u16string text = std::u16string(place, u'n') + other + std::u16string(length - place - 1, u'm');
        std::u16string name = text + (place % 2 ? u".win" : u".srw");
        ASSERT_TRUE(Write(writer, name.c_str(), "x", text.c_str())) << text::ToUtf8(name);
        written.emplace_back(name, text);
        if (place % 2 == 0) srw.emplace_back(name, text);
      }
    }
  }
  ShrLibraryClose(writer);
  HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READ, 0);
  auto listed = [&](const char16_t* pattern) {
    std::vector<std::pair<std::u16string, std::u16string>> out;
    for (const Listed& entry : ListEx(library, pattern)) out.emplace_back(entry.name, entry.comment);
    // Both sides are sorted the same way before they are compared, so this test is about the texts
    // and not about the order in which the library lists them.
    std::sort(out.begin(), out.end());
    return out;
  };
  std::sort(written.begin(), written.end());
  std::sort(srw.begin(), srw.end());
  EXPECT_EQ(written, listed(u"^.*$"));
  EXPECT_EQ(srw, listed(u".*srw$"));
  ShrLibraryClose(library);
}

TEST_F(LibraryTest, NamesCompareWithoutRegardToCase) {
  std::u16string path = NewLibrary("demo.qxl");
  ASSERT_TRUE(Write(path, u"W_Main.Win", "first"));
  ASSERT_TRUE(Write(path, u"Ärger.srw", "umlaut"));
  struct Case {
    const char16_t* name;
    const char* data;
  };
  // The case is ignored outside ASCII too: the umlaut in the last name is stored as a capital and
  // looked for as a small letter.
  const Case cases[] = {{u"w_main.win", "first"}, {u"W_MAIN.WIN", "first"}, {u"ärger.SRW", "umlaut"}};
  for (const auto& c : cases) EXPECT_EQ(c.data, Read(path, c.name)) << text::ToUtf8(c.name);

  ASSERT_TRUE(Write(path, u"w_main.win", "second"));  // the same entry, replaced
  EXPECT_EQ((std::vector<std::u16string>{u"W_Main.Win", u"Ärger.srw"}), Names(path)) << "the first spelling stays";
  EXPECT_EQ("second", Read(path, u"W_Main.Win"));
}

TEST_F(LibraryTest, ANameWithALoneSurrogateReachesNoEntry) {
  // Such a name would be stored as "x\uFFFD.srw": it must neither create, replace nor remove that entry.
  std::u16string path = NewLibrary("demo.qxl");
  // The entry a careless conversion would hit, since a lone surrogate commonly turns into U+FFFD.
  // Its data, its comment and its presence are checked again at the end.
  ASSERT_TRUE(Write(path, u"x\uFFFD.srw", "kept", u"old"));
  ASSERT_TRUE(Write(path, u"x\U0001F600.srw", "pair"));
  EXPECT_EQ("pair", Read(path, u"x\U0001F600.srw")) << "a surrogate pair is an ordinary character";
  HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READWRITE, 0);
  // A first half alone, a second half alone, two first halves in a row, and a first half at the
  // very end with nothing after it.
  const std::u16string lone[] = {u"x\xD800.srw", u"x\xDFFF.srw", u"x\xD83D\xD83D.srw", u"x.srw\xD800"};
  for (const std::u16string& name : lone) {
    SCOPED_TRACE(text::ToUtf8(name));
    EXPECT_EQ(-1, ShrEntryOpen(library, name.c_str(), SHR_ENTRY_WRITE, nullptr));
    EXPECT_EQ(-1, ShrEntryFind(library, name.c_str()));
    EXPECT_EQ(-1, ShrEntryWriteComment(library, name.c_str(), u"new"));
    EXPECT_EQ(-1, ShrEntryDelete(library, name.c_str()));
    // This is the error of the delete just above: for a delete, such a name counts as an entry
    // that is not there.
    EXPECT_EQ(DWORD{ERROR_FILE_NOT_FOUND}, GetLastError());
  }
  ShrLibraryClose(library);
  EXPECT_EQ("kept", Read(path, u"x\uFFFD.srw"));
  EXPECT_EQ((std::vector<std::u16string>{u"x\uFFFD.srw", u"x\U0001F600.srw"}), Names(path));
  library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READ, 0);
  ShrEntryInfo info{};
  ASSERT_EQ(0, ShrEntryGetInfo(library, u"x\uFFFD.srw", &info));
  EXPECT_EQ(std::u16string(u"old"), info.comment);
  ShrLibraryClose(library);
}

TEST_F(LibraryTest, AnEntryAppearsOnlyWhenItIsClosed) {
  std::u16string path = NewLibrary("demo.qxl");
  HLIBRARY writer = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READWRITE, 0);
  ASSERT_EQ(0, ShrEntryOpen(writer, u"new.srw", SHR_ENTRY_WRITE, u"c"));
  ASSERT_EQ(4, ShrEntryWrite(writer, "half", 4));
  // Read by path, apart from the writer's handle: the four bytes are written but the entry is not
  // closed, so others do not see it yet, not even as an empty or half-written one.
  EXPECT_EQ("<missing>", Read(path, u"new.srw"));
  ASSERT_EQ(0, ShrEntryClose(writer));
  EXPECT_EQ("half", Read(path, u"new.srw"));

  // Opening the next entry, or closing the library, ends the current one the same way.
  ASSERT_EQ(0, ShrEntryOpen(writer, u"second.srw", SHR_ENTRY_WRITE, nullptr));
  ShrEntryWrite(writer, "2", 1);
  // No ShrEntryClose comes before this. Opening the third entry has to store the second, and
  // closing the library below has to store the third.
  ASSERT_EQ(0, ShrEntryOpen(writer, u"third.srw", SHR_ENTRY_WRITE, nullptr));
  ShrEntryWrite(writer, "3", 1);
  ShrLibraryClose(writer);
  EXPECT_EQ("2", Read(path, u"second.srw"));
  EXPECT_EQ("3", Read(path, u"third.srw"));
}

// A library opened again soon after it was closed reads what its file holds now, whatever happened to the
// file in between. The two libraries are made alike, so that their files differ only in what they hold. A
// handle held open throughout changes the file with a commit of this process, before anything else does.
TEST_F(LibraryTest, ALibraryOpenedAgainReadsItsFileAsItIsNow) {
  // The ways the file changes between two openings. They differ in whether the same file is
  // written again or another one takes its name, and in whether the change comes from a library
  // call or from outside the library.
  enum class Change {
    kCopiedOver,
    kRenamedOver,
    kMadeAnew,
    kWrittenElsewhere,
    kWrittenThroughHeld,
    kHeldThenCopiedOver
  };
  struct Case {
    const char* what;
    Change change;
    const char* expected;
  };
  const Case cases[] = {
      {"the other library copied over it in place", Change::kCopiedOver, "other"},
      {"the other library renamed into its place", Change::kRenamedOver, "other"},
      {"deleted and made anew", Change::kMadeAnew, "anew"},
      {"written through another handle", Change::kWrittenElsewhere, "later"},
      {"written through a handle held open", Change::kWrittenThroughHeld, "later"},
      {"written through a handle held open, then copied over", Change::kHeldThenCopiedOver, "other"},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string library = "reopened" + std::to_string(index) + ".qxl";
    const std::string other = "other" + std::to_string(index++) + ".qxl";
    const std::u16string path = NewLibrary(library);
    // "mine!", "other" and "later" have five bytes each and the comments are the same, so after
    // most of the changes neither size nor comment tells the old entry from the new one; only its
    // data does.
    ASSERT_TRUE(Write(path, u"a.srw", "mine!", u"c"));
    ASSERT_TRUE(Write(NewLibrary(other), u"a.srw", "other", u"c"));
    const bool holds = c.change == Change::kWrittenThroughHeld || c.change == Change::kHeldThenCopiedOver;
    // Opened before the library is read, and kept open across the readings below, so that in two
    // of the cases the change comes from a handle older than they are.
    HLIBRARY held = holds ? ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READWRITE, 0) : nullptr;
    if (holds) {
      ASSERT_NE(nullptr, held);
    }
    // Opened, read and closed in both modes before the change. Whatever an opening might leave
    // behind for the next one then belongs to the old content and would show as "mine!" further
    // down.
    for (int mode : {SHR_LIBRARY_READ, SHR_LIBRARY_READWRITE}) {
      HLIBRARY opened = ShrLibraryOpen(nullptr, path.c_str(), mode, 0);
      ASSERT_NE(nullptr, opened);
      EXPECT_EQ("mine!", Read(opened, u"a.srw"));
      ShrLibraryClose(opened);
    }
    switch (c.change) {
      case Change::kCopiedOver:
        // Writes into the same file, where the rename in the next case puts another file under the
        // name. The stream is a temporary, so it is flushed and closed at the end of the
        // statement, before the library is opened again.
        std::ofstream(Host(library), std::ios::binary | std::ios::trunc) << ReadBytes(other);
        break;
      case Change::kRenamedOver:
        std::filesystem::rename(Host(other), Host(library));
        break;
      case Change::kMadeAnew:
        // The removal has to come first, because creating a library does not replace a file that
        // is there.
        std::filesystem::remove(Host(library));
        ASSERT_EQ(path, NewLibrary(library));
        ASSERT_TRUE(Write(path, u"a.srw", "anew", u"c"));
        break;
      case Change::kWrittenElsewhere:
        ASSERT_TRUE(Write(path, u"a.srw", "later", u"c"));
        break;
      case Change::kWrittenThroughHeld:
        ASSERT_TRUE(Write(held, u"a.srw", "later", u"c"));
        ShrLibraryClose(held);
        break;
      case Change::kHeldThenCopiedOver:
        // The commit of this process comes first and the copy after it, so the result must be
        // "other". A library remembered as of that commit would give "later" and fail.
        ASSERT_TRUE(Write(held, u"a.srw", "later", u"c"));
        ShrLibraryClose(held);
        std::ofstream(Host(library), std::ios::binary | std::ios::trunc) << ReadBytes(other);
        break;
    }
    for (int mode : {SHR_LIBRARY_READ, SHR_LIBRARY_READWRITE}) {
      HLIBRARY opened = ShrLibraryOpen(nullptr, path.c_str(), mode, 0);
      ASSERT_NE(nullptr, opened);
      EXPECT_EQ(c.expected, Read(opened, u"a.srw"));
      ShrLibraryClose(opened);
    }
    // What is written then lands in the file the library is now, and stays readable.
    ASSERT_TRUE(Write(path, u"b.srw", "added", u"c"));
    EXPECT_EQ((std::vector<std::u16string>{u"a.srw", u"b.srw"}), Names(path));
    EXPECT_EQ(c.expected, Read(path, u"a.srw"));
  }
}

TEST_F(LibraryTest, ReadOnlyHandleCannotChangeTheLibrary) {
  std::u16string path = NewLibrary("demo.qxl", u"keep");
  ASSERT_TRUE(Write(path, u"a.srw", "data", u"comment"));
  std::string bytes = ReadBytes("demo.qxl");
  // A mode of 0 opens the library for reading only, the same as SHR_LIBRARY_READ.
  for (int mode : {0, SHR_LIBRARY_READ}) {
    HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), mode, 0);
    ASSERT_NE(nullptr, library);
    EXPECT_EQ(-1, ShrEntryOpen(library, u"b.srw", SHR_ENTRY_WRITE, nullptr));
    EXPECT_EQ(DWORD{ERROR_ACCESS_DENIED}, GetLastError());
    EXPECT_EQ(-1, ShrEntryDelete(library, u"a.srw"));
    ShrLibraryInfo info{0, 0, u"changed"};
    EXPECT_EQ(-1, ShrLibrarySetInfo(library, &info));
    EXPECT_EQ("data", Read(library, u"a.srw"));
    ShrLibraryClose(library);
  }
  // Neither the refused changes nor the opening, reading and closing in between may touch the
  // file.
  EXPECT_EQ(bytes, ReadBytes("demo.qxl"));
}

TEST_F(LibraryTest, AReadOnlyLibraryFileIsReadButNeverChanged) {
  std::u16string path = NewLibrary("locked.qxl", u"keep");
  std::u16string other = NewLibrary("other.qxl");
  ASSERT_TRUE(Write(path, u"a.srw", "data", u"comment"));
  ASSERT_TRUE(Write(other, u"b.srw", "other data"));
  // The attribute is set once the library has its entry, and the bytes are taken after that, so
  // they are what each refused change has to leave in place.
  ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
  std::string bytes = ReadBytes("locked.qxl");

  for (int mode : {SHR_LIBRARY_WRITE, SHR_LIBRARY_READWRITE}) {
    SCOPED_TRACE(mode);
    // With the attribute set, a handle for writing is refused when it is opened and not at the
    // first change.
    EXPECT_EQ(nullptr, ShrLibraryOpen(nullptr, path.c_str(), mode, 0));
    EXPECT_EQ(DWORD{ERROR_ACCESS_DENIED}, GetLastError());
  }
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas below capture nothing; both paths come in as
    // arguments, and those that work inside the locked library leave the second unnamed.
    int (*change)(const std::u16string& locked, const std::u16string& other);
  };
  const Case changes[] = {
      {"copy into it",
       [](const std::u16string& locked, const std::u16string& other) {
         return ShrEntryCopy(nullptr, u"b.srw", nullptr, other.c_str(), locked.c_str());
       }},
      {"move into it",
       [](const std::u16string& locked, const std::u16string& other) {
         return ShrEntryMove(nullptr, u"b.srw", nullptr, other.c_str(), locked.c_str());
       }},
      {"move out of it",
       [](const std::u16string& locked, const std::u16string& other) {
         // Moving an entry out would also remove it from the locked library, so it is refused,
         // while the copy out further down is allowed.
         return ShrEntryMove(nullptr, u"a.srw", nullptr, locked.c_str(), other.c_str());
       }},
      {"rename inside it",
       [](const std::u16string& locked, const std::u16string&) {
         return ShrEntryMove(nullptr, u"a.srw", u"c.srw", locked.c_str(), locked.c_str());
       }},
      {"copy inside it",
       [](const std::u16string& locked, const std::u16string&) {
         return ShrEntryCopy(nullptr, u"a.srw", u"c.srw", locked.c_str(), locked.c_str());
       }},
      {"set a version",
       [](const std::u16string& locked, const std::u16string&) {
         return ShrEntrySetSccVersion(nullptr, locked.c_str(), u"a.srw", u"1.0");
       }},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.name);
    // These calls open the libraries by path themselves, and they have to report the same error as
    // a refused open does.
    EXPECT_EQ(-1, c.change(path, other));
    EXPECT_EQ(DWORD{ERROR_ACCESS_DENIED}, GetLastError());
  }

  EXPECT_EQ("data", Read(path, u"a.srw"));
  EXPECT_EQ((std::vector<std::u16string>{u"a.srw"}), Names(path));
  ASSERT_EQ(0, ShrEntryCopy(nullptr, u"a.srw", nullptr, path.c_str(), other.c_str())) << "copying out only reads";
  EXPECT_EQ("data", Read(other, u"a.srw"));
  // The refused move into the locked library must not have removed its source, so b.srw is still
  // in the other one.
  EXPECT_EQ("other data", Read(other, u"b.srw"));
  EXPECT_EQ(bytes, ReadBytes("locked.qxl"));

  ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL));
  EXPECT_TRUE(Write(path, u"a.srw", "changed")) << "writable again once the attribute is cleared";
}

TEST_F(LibraryTest, ListingByPattern) {
  std::u16string path = NewLibrary("demo.qxl");
  HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READWRITE, 0);
  // Written out of name order and in mixed case, so that the order of the listing has to come from
  // the library.
  for (auto [name, data, comment] : {std::tuple{u"w_main.win", "1", u"compiled"},
                                     {u"w_main.srw", "22", u"Main"},
                                     {u"w_about.win", "333", u""},
                                     {u"d_emp.srd", "4444", u"Employees"},
                                     {u"S_DATA.str", "5", u""},
                                     {u"Über.srw", "6", u"Ümlaut"}})
    ASSERT_TRUE(Write(library, name, data, comment));
  struct Case {
    const char16_t* pattern;
    std::vector<std::u16string> names;
  };
  const Case cases[] = {
      {u"^.*$", {u"d_emp.srd", u"S_DATA.str", u"w_about.win", u"w_main.srw", u"w_main.win", u"Über.srw"}},
      {u".*win$", {u"w_about.win", u"w_main.win"}},
      {u".*srw$", {u"w_main.srw", u"Über.srw"}},
      {u"^über", {u"Über.srw"}},
      {u"^[uü]", {u"Über.srw"}},
      {u".*STR$", {u"S_DATA.str"}},
      {u"^x", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.pattern));
    EXPECT_EQ(c.names, Names(path, c.pattern));
    // Starts at a value that no case expects, so a count that is not written shows, above all
    // where nothing matches.
    DWORD count = 99;
    EXPECT_EQ(static_cast<int>(c.names.size()), ShrLibraryMatchEntries(library, c.pattern, &count));
    EXPECT_EQ(c.names.size(), count);
  }
  std::vector<Listed> listed = ListEx(library, u".*srw$|.*srd$");
  ASSERT_EQ(3u, listed.size());
  EXPECT_EQ(u"Ümlaut", listed[2].comment);
  EXPECT_EQ(u"d_emp.srd", listed[0].name);
  EXPECT_EQ(u"Employees", listed[0].comment);
  EXPECT_EQ(4u, listed[0].size);
  // The mark of an entry without a source-control version; one that has a version is listed with
  // 'r'.
  EXPECT_EQ(u'x', listed[0].mark);
  // The time is in seconds, compared with the clock of now; a minute is left for a slow run.
  EXPECT_LE(std::abs(static_cast<long>(std::time(nullptr)) - listed[0].time), 60);

  int calls = 0;
  // A pattern that cannot be compiled fails before any entry is handed out, so the callback must
  // not run at all.
  EXPECT_EQ(-1, ShrLibraryListEntries(
                    library, u"(unclosed", [](const ShrEntryListRecord*, void* c) { return ++*static_cast<int*>(c); },
                    &calls));
  EXPECT_EQ(0, calls);
  EXPECT_EQ(-1, ShrLibraryMatchEntries(library, u"[", nullptr));
  ShrLibraryClose(library);
}

// Each listing is made through a handle that listed the library whole before, and after the change: what it
// lists is the library as the change left it, whoever made the change.
TEST_F(LibraryTest, AListingMadeAgainShowsEveryChangeMadeSince) {
  // Decides which handles are open around the change: the listing handle alone, a second one
  // beside it, or none, the listing handle being closed before the change and opened anew after
  // it.
  enum class Through { kThisHandle, kAnotherHandle, kAHandleOpenedAgain };
  struct Case {
    const char* what;
    Through through;
    // The lambdas return nothing, as the ASSERT macros require. One that fails leaves only the
    // lambda; the loop goes on to its listings.
    std::function<void(HLIBRARY changed, const std::u16string& path)> change;
    std::vector<std::u16string> expected;  // "<name> <comment> <mark>"
  };
  const std::vector<std::u16string> before = {u"a.srw first x", u"b.srw second x"};
  const Case cases[] = {
      {"an entry added through the same handle", Through::kThisHandle,
       [](HLIBRARY l, const std::u16string&) { ASSERT_TRUE(Write(l, u"c.srw", "3", u"third")); },
       {u"a.srw first x", u"b.srw second x", u"c.srw third x"}},
      {"an entry deleted through the same handle", Through::kThisHandle,
       [](HLIBRARY l, const std::u16string&) { ASSERT_EQ(0, ShrEntryDelete(l, u"a.srw")); },
       {u"b.srw second x"}},
      {"a comment replaced through the same handle", Through::kThisHandle,
       [](HLIBRARY l, const std::u16string&) { ASSERT_EQ(0, ShrEntryWriteComment(l, u"b.srw", u"new")); },
       {u"a.srw first x", u"b.srw new x"}},
      {"an entry added in a batch of the same handle, not yet committed", Through::kThisHandle,
       [](HLIBRARY l, const std::u16string&) {
         // The batch is left open on purpose. The listings that follow are made inside it and must
         // show the new entry, and the loop below rolls it back.
         ASSERT_EQ(0, ShrLibraryBeginBatch(l));
         ASSERT_TRUE(Write(l, u"c.srw", "3", u"third"));
       },
       {u"a.srw first x", u"b.srw second x", u"c.srw third x"}},
      {"an entry added through another handle held open", Through::kAnotherHandle,
       [](HLIBRARY l, const std::u16string&) { ASSERT_TRUE(Write(l, u"c.srw", "3", u"third")); },
       {u"a.srw first x", u"b.srw second x", u"c.srw third x"}},
      {"an entry deleted by path", Through::kAHandleOpenedAgain,
       [](HLIBRARY, const std::u16string& path) {
         // Makes its change through a handle of its own, opened and closed here, and leaves the
         // first argument alone: by then the listing handle has been closed.
         HLIBRARY other = ShrLibraryOpen(nullptr, path.c_str(), kShared, 0);
         ASSERT_EQ(0, ShrEntryDelete(other, u"b.srw"));
         ShrLibraryClose(other);
       },
       {u"a.srw first x"}},
      {"a source-control version recorded by path", Through::kAHandleOpenedAgain,
       [](HLIBRARY, const std::u16string& path) {
         // Recording a version leaves name and comment as they were but changes the mark from 'x'
         // to 'r', so a kept row would be out of date here although no entry came or went.
         ASSERT_EQ(0, ShrEntrySetSccVersion(nullptr, path.c_str(), u"a.srw", u"1.2"));
       },
       {u"a.srw first r", u"b.srw second x"}},
  };
  const auto listing = [](HLIBRARY library) {
    std::vector<std::u16string> lines;
    for (const Listed& entry : ListEx(library, u"^.*$"))
      lines.push_back(entry.name + u" " + entry.comment + u" " + std::u16string(1, entry.mark));
    return lines;
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::u16string path = NewLibrary("listed" + std::to_string(index++) + ".qxl");
    ASSERT_TRUE(Write(path, u"a.srw", "1", u"first"));
    ASSERT_TRUE(Write(path, u"b.srw", "2", u"second"));
    HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), kShared, 0);
    ASSERT_NE(nullptr, library);
    // Lists and counts the whole library before the change, so that the handle has rows to keep
    // which the change then makes stale.
    EXPECT_EQ(before, listing(library));
    DWORD count = 0;
    ASSERT_EQ(2, ShrLibraryMatchEntries(library, u"^.*$", &count));
    // Opened only after the first listing, so that the change comes from a handle the listing one
    // has not met before.
    HLIBRARY other = c.through == Through::kAnotherHandle
                         ? ShrLibraryOpen(nullptr, path.c_str(), kShared, 0)
                         : nullptr;
    // Closed before the change and opened again after it: the new handle must not take over the
    // rows the old one had.
    if (c.through == Through::kAHandleOpenedAgain) ShrLibraryClose(library);
    c.change(other ? other : library, path);
    if (c.through == Through::kAHandleOpenedAgain)
      library = ShrLibraryOpen(nullptr, path.c_str(), kShared, 0);
    EXPECT_EQ(static_cast<int>(c.expected.size()), ShrLibraryMatchEntries(library, u"^.*$", &count));
    EXPECT_EQ(c.expected, listing(library));
    // All names here end in srw, so this pattern has to count as many entries as the whole listing
    // does.
    EXPECT_EQ(static_cast<int>(c.expected.size()), ShrLibraryMatchEntries(library, u".*srw$", &count));
    // Ends a batch only where the case has left one open; in the others the call does not return 0
    // and the check is skipped. FALSE rolls back, after which the entry added in the batch must be
    // gone from the listing.
    if (ShrLibraryEndBatch(library, FALSE) == 0) {
      EXPECT_EQ(before, listing(library)) << "after the rollback";
    }
    if (other) ShrLibraryClose(other);
    ShrLibraryClose(library);
  }
}

// The listings by pattern of a handle that listed the library whole answer from the rows it keeps; they must
// take the rows the file's own listing takes (read inside a batch, where nothing is kept), case and
// characters outside ASCII included.
TEST_F(LibraryTest, AListingByPatternAfterAWholeOneTakesTheRowsTheFileTakes) {
  std::u16string path = NewLibrary("demo.qxl");
  for (const char16_t* name : {u"ab", u"win", u"n.win", u"w_main.win", u"w_main.srw", u"W_ABOUT.WIN", u"Über.srw",
                               u"x.süß", u"S_DATA.str", u"a.ßrw"})
    ASSERT_TRUE(Write(path, name, "1", u""));
  // Most of the patterns ask for an ending, some in the other case or with a character outside
  // ASCII. The dot in ".*n.win$" stands for any character, ".*x$" fits none of the names, and the
  // last two are of another shape: one bound to the start, one without any anchor.
  const char16_t* patterns[] = {u".*win$", u".*WIN$", u".*n.win$", u".*n$", u".*b$", u".*srw$", u".*ber.srw$",
                                u".*SÜß$", u".*str$", u".*ßRW$", u".*x$", u"^w_.*$", u"win"};
  HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), kShared, 0);
  ASSERT_NE(nullptr, library);
  const auto names = [&](const char16_t* pattern) {
    std::vector<std::u16string> listed;
    for (const Listed& entry : ListEx(library, pattern)) listed.push_back(entry.name);
    return listed;
  };
  std::vector<std::vector<std::u16string>> fromFile;
  // Nothing is written in this batch. It is there so that the rows are read from the file, and it
  // is ended before the whole listing is asked for.
  ASSERT_EQ(0, ShrLibraryBeginBatch(library));
  for (const char16_t* pattern : patterns) fromFile.push_back(names(pattern));
  ASSERT_EQ(0, ShrLibraryEndBatch(library, FALSE));
  DWORD count = 0;
  // Asking for all ten entries gives the handle its rows; it has to come before the loop, or the
  // patterns would not be answered from them.
  EXPECT_EQ(10, ShrLibraryMatchEntries(library, u"^.*$", &count));
  for (size_t i = 0; i < std::size(patterns); ++i) {
    SCOPED_TRACE(text::ToUtf8(patterns[i]));
    EXPECT_EQ(fromFile[i], names(patterns[i]));
    EXPECT_EQ(static_cast<int>(fromFile[i].size()), ShrLibraryMatchEntries(library, patterns[i], &count));
  }
  // A fixed answer for the first pattern: without it, two ways of listing that are wrong in the
  // same manner would pass.
  EXPECT_EQ((std::vector<std::u16string>{u"n.win", u"win", u"W_ABOUT.WIN", u"w_main.win"}), fromFile[0]);
  ShrLibraryClose(library);
}

// A callback that changes the library while a listing made before goes on: the rest of the listing is the
// library as it is then, as when the rows come from the file.
TEST_F(LibraryTest, ACallbackThatChangesTheLibraryMeetsTheRestAsItIsThen) {
  std::u16string path = NewLibrary("demo.qxl");
  for (const char16_t* name : {u"a.srw", u"b.srw", u"c.srw"}) ASSERT_TRUE(Write(path, name, "1", u""));
  HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), kShared, 0);
  // Lists the library whole first, so that the next listing on this handle starts from rows made
  // before the callback's changes.
  EXPECT_EQ(3u, ListEx(library, u"^.*$").size());
  struct Context {
    HLIBRARY library;
    std::vector<std::u16string> names;
  } context{library, {}};
  ShrLibraryListEntries(
      library, u"^.*$",
      [](const ShrEntryListRecord* record, void* c) {
        auto* ctx = static_cast<Context*>(c);
        ctx->names.push_back(record->name);
        // Both changes are made once, at the first entry: one takes away an entry still to come,
        // the other adds one that sorts behind b.srw, as '.' comes before '2'. The rest of the
        // listing must then leave out c.srw and bring b2.srw.
        if (ctx->names.size() == 1) {
          ShrEntryDelete(ctx->library, u"c.srw");
          Write(ctx->library, u"b2.srw", "2", u"");
        }
        return 0;
      },
      &context);
  EXPECT_EQ((std::vector<std::u16string>{u"a.srw", u"b.srw", u"b2.srw"}), context.names);
  ShrLibraryClose(library);
}

TEST_F(LibraryTest, ACallbackMayUseTheLibraryWhileItLists) {
  std::u16string path = NewLibrary("demo.qxl");
  ASSERT_TRUE(Write(path, u"a.srw", "1", u"first"));
  ASSERT_TRUE(Write(path, u"b.srw", "2", u"second"));
  HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READWRITE, 0);
  struct Context {
    HLIBRARY library;
    std::vector<std::u16string> comments;
  } context{library, {}};
  EXPECT_EQ(2, ShrLibraryListEntries(
                   library, u"^.*$",
                   [](const ShrEntryListRecord* record, void* c) {
                     auto* ctx = static_cast<Context*>(c);
                     ShrEntryInfo info{};
                     // Asks the same handle about the entry being listed and then deletes it. The
                     // listing has to survive both and go on to the second entry, so two are
                     // counted and the library is empty at the end.
                     ShrEntryGetInfo(ctx->library, record->name, &info);
                     ctx->comments.push_back(info.comment);
                     ShrEntryDelete(ctx->library, record->name);
                     return 0;
                   },
                   &context));
  EXPECT_EQ((std::vector<std::u16string>{u"first", u"second"}), context.comments);
  ShrLibraryClose(library);
  EXPECT_TRUE(Names(path).empty());
}

TEST_F(LibraryTest, SourceControlVersionOfEntries) {
  std::u16string path = NewLibrary("demo.qxl");
  ASSERT_TRUE(Write(path, u"w_main.srw", "src"));
  WCHAR version[MAX_PATH];
  // An entry without a version is no error: the call succeeds and gives an empty text. It fails
  // for a name that is not there, as setting one does below.
  ASSERT_EQ(0, ShrEntryGetSccVersion(nullptr, path.c_str(), u"w_main.srw", version));
  EXPECT_EQ(std::u16string(), version);
  ASSERT_EQ(0, ShrEntrySetSccVersion(nullptr, path.c_str(), u"W_MAIN.SRW", u"1.7"));
  ASSERT_TRUE(Write(path, u"w_main.srw", "rewritten"));  // writing the entry keeps its version
  ASSERT_EQ(0, ShrEntryGetSccVersion(nullptr, path.c_str(), u"w_main.srw", version));
  EXPECT_EQ(std::u16string(u"1.7"), version);
  HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READ, 0);
  auto listed = ListEx(library, u"^.*$");
  ShrLibraryClose(library);
  ASSERT_EQ(1u, listed.size());
  // The listing shows through the mark that the entry has a version; after a rewrite it has to
  // show it still.
  EXPECT_EQ(u'r', listed[0].mark);
  ASSERT_EQ(0, ShrEntryClearSccVersion(nullptr, path.c_str(), u"w_main.srw"));
  ASSERT_EQ(0, ShrEntryGetSccVersion(nullptr, path.c_str(), u"w_main.srw", version));
  EXPECT_EQ(std::u16string(), version);
  EXPECT_EQ(-1, ShrEntrySetSccVersion(nullptr, path.c_str(), u"missing.srw", u"1.0"));
  EXPECT_EQ(DWORD{ERROR_FILE_NOT_FOUND}, GetLastError());
}

// The versions a source-control command records: each record whose entry is there and whose version is set
// gives the entry that version; the others leave the library as it was.
TEST_F(LibraryTest, RecordedVersionsGoToTheEntriesThatAreThere) {
  struct Case {
    const char16_t* name;     // in the record
    const char16_t* version;  // in the record
    const char16_t* entry;    // the entry it is about, null when there is none
    const char16_t* stored;   // the entry's version afterwards
  };
  // Two records take effect, the second of them though its name is in another case. The other
  // three are skipped for an entry that is not there, an empty version and a null one.
  const Case cases[] = {
      {u"w_main.srw", u"1.7", u"w_main.srw", u"1.7"},
      {u"W_OTHER.SRW", u"2.0", u"w_other.srw", u"2.0"},
      {u"missing.srw", u"1.0", nullptr, nullptr},
      {u"w_blank.srw", u"", u"w_blank.srw", u"0.5"},
      {u"w_none.srw", nullptr, u"w_none.srw", u"0.5"},
  };
  std::u16string path = NewLibrary("demo.qxl");
  ShrPool* pool = ShrHeapCreate(0);
  ShrList* records = ShrListCreate(pool, 0);
  std::vector<std::array<LPWSTR, 4>> words;
  // The list keeps pointers into these arrays. Without the reserved room a later push_back could
  // move them, and the records added before would point to freed memory.
  words.reserve(std::size(cases));
  for (const Case& c : cases) {
    if (c.entry) {
      ASSERT_TRUE(Write(path, c.entry, "src"));
      // Starts from a known version, so that a skipped record shows as 0.5 and cannot be confused
      // with one that cleared the version.
      ASSERT_EQ(0, ShrEntrySetSccVersion(nullptr, path.c_str(), c.entry, u"0.5"));
    }
    // A record is an array of four text pointers with the name first and the version last; the two
    // in between are left null here.
    words.push_back({const_cast<LPWSTR>(c.name), nullptr, nullptr, const_cast<LPWSTR>(c.version)});
    ShrListAppend(records, words.back().data());
  }
  // The result is the number of versions recorded, not the number of records: 2 of 5.
  EXPECT_EQ(2, ShrLibraryCheckEntry(pool, path.c_str(), records));
  for (const Case& c : cases) {
    if (!c.entry) continue;
    SCOPED_TRACE(text::ToUtf8(c.name));
    WCHAR version[MAX_PATH];
    ASSERT_EQ(0, ShrEntryGetSccVersion(nullptr, path.c_str(), c.entry, version));
    EXPECT_EQ(std::u16string(c.stored), version);
  }
  EXPECT_EQ((std::vector<std::u16string>{u"w_blank.srw", u"w_main.srw", u"w_none.srw", u"w_other.srw"}), Names(path));
  EXPECT_EQ(0, ShrLibraryCheckEntry(pool, Win("absent.qxl").c_str(), records)) << "no library, nothing recorded";
  // The records are the arrays in words, which the vector frees. The list goes before the pool it
  // was made from.
  ShrListDestroy(records);
  ShrHeapDestroy(pool);
}

TEST_F(LibraryTest, ReadingSourceControlDataGivesTheVersionedEntriesInNameOrder) {
  std::u16string path = NewLibrary("demo.qxl");
  for (const char16_t* name : {u"w_main.srw", u"d_caf\u00e9.srd", u"a_app.sra", u"f_none.srf"})
    ASSERT_TRUE(Write(path, name, "src"));
  ASSERT_EQ(0, ShrEntrySetSccVersion(nullptr, path.c_str(), u"w_main.srw", u"1.12"));
  ASSERT_EQ(0, ShrEntrySetSccVersion(nullptr, path.c_str(), u"d_caf\u00e9.srd", u"1.3"));
  ASSERT_EQ(0, ShrEntrySetSccVersion(nullptr, path.c_str(), u"a_app.sra", u"2.1"));
  ShrPool* pool = ShrHeapCreate(0);
  ShrList* list = nullptr;
  ASSERT_EQ(0, ShrLibraryReadSccData(pool, path.c_str(), &list));
  ASSERT_NE(nullptr, list);
  std::vector<std::pair<std::string, std::u16string>> items;
  for (ShrListNode* node = list->first; node; node = node->next) {
    // The entry name is narrow text and the version is wide, which is why the two halves of the
    // pair have different types.
    auto* item = static_cast<ShrSccDataItem*>(node->data);
    items.emplace_back(item->entryName, item->version);
  }
  const std::vector<std::pair<std::string, std::u16string>> expected = {
      {"a_app.sra", u"2.1"}, {"d_caf\xe9.srd", u"1.3"}, {"w_main.srw", u"1.12"}};
  EXPECT_EQ(expected, items) << "library text in the code page; the unversioned entry left out";
  ShrListDestroyAll(list);

  ASSERT_EQ(0, ShrLibraryDeleteSccData(path.c_str()));
  // With no versions left the call still succeeds and gives a list, an empty one; null is kept for
  // failure.
  ASSERT_EQ(0, ShrLibraryReadSccData(pool, path.c_str(), &list));
  ASSERT_NE(nullptr, list);
  EXPECT_EQ(0u, ShrListCount(list));
  ShrListDestroyAll(list);

  MakeFile("plain.qxl", "not a library");
  for (const std::u16string& bad : {Win("missing.qxl"), Win("plain.qxl")}) {
    SCOPED_TRACE(text::ToUtf8(bad));
    // Set to something other than null, so the check below shows that a failed call clears the
    // pointer itself and does not leave the caller with an old one.
    list = reinterpret_cast<ShrList*>(1);
    EXPECT_EQ(-1, ShrLibraryReadSccData(pool, bad.c_str(), &list));
    EXPECT_EQ(nullptr, list);
    EXPECT_NE(0u, GetLastError());
  }
  ShrHeapDestroy(pool);
}

TEST_F(LibraryTest, AnEntrysCommentIsReplacedAlone) {
  std::u16string path = NewLibrary("demo.qxl");
  ASSERT_TRUE(Write(path, u"w_main.srw", "src", u"old note"));
  ASSERT_EQ(0, ShrEntrySetSccVersion(nullptr, path.c_str(), u"w_main.srw", u"2.1"));
  HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READ, 0);
  // Kept for the end of the test, where the size has to be the same after all the changes to the
  // comment.
  ShrEntryInfo before{};
  ASSERT_EQ(0, ShrEntryGetInfo(library, u"w_main.srw", &before));
  // Through a read-only handle nothing changes.
  EXPECT_EQ(-1, ShrEntryWriteComment(library, u"w_main.srw", u"new"));
  EXPECT_EQ(DWORD{ERROR_ACCESS_DENIED}, GetLastError());
  ShrLibraryClose(library);

  library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READWRITE, 0);
  ASSERT_EQ(0, ShrEntryWriteComment(library, u"W_MAIN.SRW", u"new note"));
  EXPECT_EQ(-1, ShrEntryWriteComment(library, u"missing.srw", u"x"));
  EXPECT_EQ(DWORD{ERROR_FILE_NOT_FOUND}, GetLastError());
  // The entry the handle is writing keeps the comment it is closed with.
  ASSERT_EQ(0, ShrEntryOpen(library, u"w_main.srw", SHR_ENTRY_WRITE, nullptr));
  // The comment of an entry being written is settled when it is closed, so changing it meanwhile
  // is refused with an error of its own.
  EXPECT_EQ(-1, ShrEntryWriteComment(library, u"w_main.srw", u"raced"));
  EXPECT_EQ(DWORD{ERROR_BUSY}, GetLastError());
  ShrLibraryClose(library);  // the empty rewrite is committed with the comment stored before

  library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READWRITE, 0);
  // The close above left the entry empty, so its three bytes are written again; without this the
  // comparisons of size and data below would fail.
  ASSERT_TRUE(Write(library, u"w_main.srw", "src"));
  std::u16string longComment(SHR_COMMENT_MAX + 20, u'c');
  ASSERT_EQ(0, ShrEntryWriteComment(library, u"w_main.srw", longComment.c_str()));
  ShrEntryInfo after{};
  ASSERT_EQ(0, ShrEntryGetInfo(library, u"w_main.srw", &after));
  ShrLibraryClose(library);
  EXPECT_EQ(longComment.substr(0, SHR_COMMENT_MAX), after.comment);
  EXPECT_EQ(before.size, after.size);
  EXPECT_EQ("src", Read(path, u"w_main.srw"));
  // The version set at the start has to outlast two rewrites of the entry and two changes of its
  // comment.
  WCHAR version[MAX_PATH];
  ASSERT_EQ(0, ShrEntryGetSccVersion(nullptr, path.c_str(), u"w_main.srw", version));
  EXPECT_EQ(std::u16string(u"2.1"), version);
}

TEST_F(LibraryTest, KindsOfFiles) {
  NewLibrary("app.qxl");
  // The extension is in capitals and is asked for below as "APP.qxd": neither the file name nor
  // the kind taken from it may depend on case.
  NewLibrary("app.QXD");
  // Has the extension of a library but not the content, so it must get no kind, the same as a file
  // that is missing.
  WriteBytes("notes.qxl", "text");
  struct Case {
    std::string name;
    WORD kind;
    int listable;
  };
  const Case cases[] = {{"app.qxl", SHR_KIND_LIBRARY, 1},
                        {"APP.qxd", SHR_KIND_RUNTIME_LIBRARY, 1},
                        {"notes.qxl", SHR_KIND_NONE, 0},
                        {"missing.qxl", SHR_KIND_NONE, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.kind, ShrObjectKind(nullptr, Win(c.name).c_str()));
    EXPECT_EQ(c.listable, ShrLibraryListable(nullptr, Win(c.name).c_str()));
  }
}

// A name that would put an entry's file outside its folder is no entry name: no write takes it, and a row
// another program wrote under one is neither found, read, copied nor listed, while the library's other entries
// stay as they are.
TEST_F(LibraryTest, ANameThatWouldLeaveItsFolderIsNoEntryName) {
  std::u16string path = NewLibrary("demo.qxl");
  ASSERT_TRUE(Write(path, u"w_main.srw", "main"));
  {
    HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READ, 0);
    WCHAR refused[SHR_ENTRY_NAME_MAX + 1] = {};
    // Before any such row is planted the call gives 0: the library's ordinary entry does not count
    // as refused.
    EXPECT_EQ(0, ShrLibraryRefusedEntry(library, refused, SHR_ENTRY_NAME_MAX + 1));
    ShrLibraryClose(library);
  }
  // Puts the row into the file directly, since the entry calls would not take such a name.
  ASSERT_TRUE(testkit::PlantEntryRow(Host("demo.qxl"), u"../y.win", "planted"));
  {
    HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READ, 0);
    WCHAR refused[SHR_ENTRY_NAME_MAX + 1] = {};
    // The result is the length of the refused name: "../y.win" has eight characters.
    EXPECT_EQ(8, ShrLibraryRefusedEntry(library, refused, SHR_ENTRY_NAME_MAX + 1));
    EXPECT_EQ(u"../y.win", std::u16string(refused));
    ShrLibraryClose(library);
  }
  // The rows planted in earlier rounds stay in the library, so the rounds add up. The call may
  // therefore name any one of them, and the loop asks only for a length above 0.
  for (const std::u16string& name : testkit::HostileEntryNames()) {
    SCOPED_TRACE(text::ToUtf8(name));
    HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READWRITE, 0);
    ASSERT_NE(nullptr, library);
    EXPECT_EQ(-1, ShrEntryOpen(library, name.c_str(), SHR_ENTRY_WRITE, nullptr)) << "written";
    // Closed before the row is planted and opened again after it, so that the checks run on a
    // handle that met the row when it was opened.
    ShrLibraryClose(library);
    ASSERT_TRUE(testkit::PlantEntryRow(Host("demo.qxl"), name, "planted"));
    library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READWRITE, 0);
    ASSERT_NE(nullptr, library);
    WCHAR refused[SHR_ENTRY_NAME_MAX + 1] = {};
    EXPECT_GT(ShrLibraryRefusedEntry(library, refused, SHR_ENTRY_NAME_MAX + 1), 0) << "the library does not say so";
    EXPECT_EQ(-1, ShrEntryFind(library, name.c_str())) << "found";
    EXPECT_EQ("<missing>", Read(library, name.c_str()));
    ShrEntryInfo info{};
    EXPECT_NE(0, ShrEntryGetInfo(library, name.c_str(), &info));
    ShrLibraryClose(library);
    // Tried both ways: first as the source, where the planted row must not be copied out under a
    // good name, then as the target, where a good entry must not be stored under the bad one.
    EXPECT_NE(0, ShrEntryCopy(nullptr, name.c_str(), u"copy.srw", path.c_str(), path.c_str()));
    EXPECT_NE(0, ShrEntryCopy(nullptr, u"w_main.srw", name.c_str(), path.c_str(), path.c_str()));
    // Checked in each round: neither the planted rows nor a copy.srw may be listed, and the one
    // good entry keeps its data.
    EXPECT_EQ(std::vector<std::u16string>{u"w_main.srw"}, Names(path));
    EXPECT_EQ("main", Read(path, u"w_main.srw"));
  }
  // A namespaced name is no drive.
  ASSERT_TRUE(Write(path, u"c::w_sales.srw", "sales"));
  EXPECT_EQ("sales", Read(path, u"c::w_sales.srw"));
}
