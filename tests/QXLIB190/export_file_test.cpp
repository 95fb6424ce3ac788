// The export file: an entry of every kind exported in every encoding and read back into another library,
// the header check, the binary section's lines and sizes, the marker at piece boundaries, and a write that
// replaces the old file only when it succeeded.
#include <automation.h>
#include <win/text.h>

#include <fstream>
#include <string>
#include <vector>

#include "entry_test_support.h"
#include "entrydialogs/exportfile/export_file.h"
#include "entrydialogs/naming/entry_naming.h"
#include "testkit/automation_guard.h"

namespace {

using namespace std::string_literals;
using Bytes = std::vector<unsigned char>;

// One library object as the tests give it to Store and expect it back. An empty binary means that
// Store writes no ".bin" entry for it.
struct StoredObject {
  std::u16string source;  // as stored, NUL and all
  std::u16string comment;
  Bytes binary;
};

// Gives test bytes 3, 10, 17 and so on, wrapping at 256: the byte at index 36 is 255 and the next
// is 6. The order is fixed, so a lost or swapped byte shows up in a comparison.
Bytes Sequence(size_t count) {
  Bytes bytes(count);
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<unsigned char>(i * 7 + 3);
  return bytes;
}

// What the file keeps of a stored source: all but a final NUL and the blank before it.
std::u16string ExpectedSource(const StoredObject& object) {
  std::u16string text = object.source;
  // The blank goes only together with a NUL: "x = 1 \0" becomes "x = 1", while "x = 1 " without
  // the NUL keeps its blank. Line ends before the NUL stay, so "return 1\r\n\0" becomes "return
  // 1\r\n".
  if (!text.empty() && text.back() == u'\0') {
    text.pop_back();
    if (!text.empty() && text.back() == u' ') text.pop_back();
  }
  return text;
}

// Gives each test two fresh libraries, one to export from and one to import into, and an "out"
// directory for the files between them. The encoding word is shared state outside the fixture, so
// it is reset on both sides of a test.
class ExportFileTest : public entrytest::EntryFixture {
 protected:
  void SetUp() override {
    // The base fixture goes first, because the paths and the context used below depend on it.
    EntryFixture::SetUp();
    m_guard = std::make_unique<testkit::AutomationGuard>();
    m_from = Path(u"from.qxl");
    m_into = Path(u"into.qxl");
    ASSERT_EQ(0, ShrLibraryCreate(m_context.pool, m_from.c_str(), u"from"));
    ASSERT_EQ(0, ShrLibraryCreate(m_context.pool, m_into.c_str(), u"into"));
    CreateDirectoryW(Path(u"out").c_str(), nullptr);
    qxlib::ExportEncodingWord() = 0;
  }
  void TearDown() override {
    // Taken down in the reverse order of SetUp: the guard goes before the base fixture it was
    // created after.
    m_guard.reset();
    qxlib::ExportEncodingWord() = 0;
    EntryFixture::TearDown();
  }

  // Writes the source entry with its comment and, when there is binary data, the ".bin" entry
  // beside it. An empty binary leaves a ".bin" entry from before in place. A failed ASSERT in here
  // returns from this helper only, and the calling test runs on.
  void Store(const std::u16string& library, const std::u16string& object, WCHAR letter, const StoredObject& stored) {
    HLIBRARY handle = ShrLibraryOpen(m_context.pool, library.c_str(), SHR_LIBRARY_READWRITE, 0);
    ASSERT_NE(nullptr, handle);
    std::u16string source = object + u".sr" + letter;
    ASSERT_EQ(0, ShrEntryOpen(handle, source.c_str(), SHR_ENTRY_WRITE, stored.comment.c_str()));
    // An empty source skips the write, so opening and closing alone make an entry of no bytes. The
    // size is passed in bytes, two for each character.
    if (!stored.source.empty())
      ShrEntryWrite(handle, stored.source.data(), static_cast<DWORD>(stored.source.size() * sizeof(char16_t)));
    ASSERT_EQ(0, ShrEntryClose(handle));
    if (!stored.binary.empty()) {
      std::u16string binary = object + u".bin";
      ASSERT_EQ(0, ShrEntryOpen(handle, binary.c_str(), SHR_ENTRY_WRITE, nullptr));
      ShrEntryWrite(handle, stored.binary.data(), static_cast<DWORD>(stored.binary.size()));
      ASSERT_EQ(0, ShrEntryClose(handle));
    }
    ShrLibraryClose(handle);
  }

  // Data and comment of an entry; false when it is missing.
  bool Load(const std::u16string& library, const std::u16string& name, Bytes* data, std::u16string* comment) {
    HLIBRARY handle = ShrLibraryOpen(m_context.pool, library.c_str(), SHR_LIBRARY_READ, 0);
    if (!handle) return false;
    ShrEntryInfo info{};
    // The information is asked for first, because its size decides how much to read. A missing
    // entry stops here and is never opened.
    bool found = ShrEntryGetInfo(handle, name.c_str(), &info) == 0 &&
                 ShrEntryOpen(handle, name.c_str(), SHR_ENTRY_READ, nullptr) == 0;
    if (found) {
      data->assign(info.size, 0);
      // An entry of size 0 counts as found without a read. A read that returns fewer bytes than
      // the entry's size makes the result false.
      if (info.size) found = ShrEntryRead(handle, data->data(), info.size) == static_cast<int>(info.size);
      ShrEntryClose(handle);
      if (comment) *comment = info.comment;
    }
    ShrLibraryClose(handle);
    return found;
  }

  // A missing entry is recorded as a test failure and comes back as an empty string, so the
  // caller's comparison still runs. The size is in bytes and is halved to count UTF-16 units.
  std::u16string LoadText(const std::u16string& library, const std::u16string& name, std::u16string* comment) {
    Bytes data;
    EXPECT_TRUE(Load(library, name, &data, comment)) << text::ToUtf8(name);
    return std::u16string(reinterpret_cast<const char16_t*>(data.data()), data.size() / 2);
  }

  // The second library holds the object's source, comment and binary entry as given.
  void ExpectStored(const std::u16string& object, WCHAR letter, const StoredObject& stored) {
    // Compares with the values exactly as given, without the trimming of ExpectedSource. The
    // ".bin" entry must exist, so this suits only objects stored with binary data.
    std::u16string comment;
    EXPECT_EQ(stored.source, LoadText(m_into, object + u".sr" + letter, &comment));
    EXPECT_EQ(stored.comment, comment);
    Bytes binary;
    EXPECT_TRUE(Load(m_into, object + u".bin", &binary, nullptr));
    EXPECT_EQ(stored.binary, binary);
  }

  // Exports the entry "<object>.<suffix>" of the first library (or the one given) with the painter's writer.
  int Export(const std::u16string& entry, const std::u16string& path, BOOL noPrompt = TRUE,
             const std::u16string& from = {}) {
    // Fills in only the context, the pool, the library and the entry name, and leaves the rest of
    // the record zero. The library is opened for reading, as exporting changes nothing in it.
    PainterRecord painter{};
    painter.context = &m_context;
    painter.pool = m_context.pool;
    painter.library = ShrLibraryOpen(m_context.pool, (from.empty() ? m_from : from).c_str(), SHR_LIBRARY_READ, 0);
    painter.entryName = ShrHeapStrDup(m_context.pool, entry.c_str(), 0);
    int result = qxlib::WriteExportFile(&painter, path.c_str(), noPrompt);
    // The directory may still be null after the export, which becomes an empty string here. It is
    // copied out because the record ends with this call.
    m_lastExportDirectory = painter.lastExportDirectory ? painter.lastExportDirectory : u"";
    ShrLibraryClose(painter.library);
    return result;
  }

  // Reads the file into the second library under the name its header gives; the name, empty when none.
  std::u16string Import(const std::u16string& path, BOOL* read) {
    // Header and contents are read through the same handle. When the header names no entry, the
    // library is not opened and *read is left untouched, so callers set it to FALSE beforehand.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(INVALID_HANDLE_VALUE, file);
    WCHAR name[MAX_PATH] = {};
    std::u16string result;
    if (qxlib::ReadExportHeader(nullptr, file, TRUE, name)) {
      result = name;
      // Cuts at the last dot, so "w_lf.srw" gives "w_lf.bin".
      std::u16string binary = result.substr(0, result.rfind(u'.')) + u".bin";
      HLIBRARY library = ShrLibraryOpen(m_context.pool, m_into.c_str(), SHR_LIBRARY_WRITE, 0);
      *read = qxlib::ReadExportFileIntoLibrary(library, file, name, binary.c_str());
      ShrLibraryClose(library);
    }
    CloseHandle(file);
    return result;
  }

  // The length is passed explicitly, so a NUL inside the text is written like any other character.
  // Some of the comment line cases rely on this.
  void WriteFileText(const std::u16string& path, std::u16string_view text, DWORD encoding) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    ASSERT_TRUE(ShrFileWriteText(nullptr, file, text.data(), static_cast<int>(text.size()), nullptr, 0, encoding));
    CloseHandle(file);
  }

  // Writes the text as the export file of that name and reads it into the second library: true when the
  // header named it and it was read whole.
  bool ImportText(const std::u16string& fileName, std::u16string_view text, DWORD encoding) {
    std::u16string path = Path(u"out\\" + fileName);
    WriteFileText(path, text, encoding);
    BOOL read = FALSE;
    // The left side of && is finished before the right side is looked at, so read already holds
    // the outcome of Import. False can mean either a refused header or a failed read.
    return Import(path, &read) == fileName && read;
  }

  // Stores the object, exports it in the given encoding, imports the file into the second library
  // and compares all three parts. Some tests call it again for the same name, so the import must
  // also replace what an earlier round left.
  void ExpectRoundTrip(const std::u16string& object, WCHAR letter, const StoredObject& stored, DWORD encoding) {
    Store(m_from, object, letter, stored);
    WCHAR suffix[8] = {};
    // Gets the compiled suffix for the kind's letter, because the export is asked for by the
    // compiled name: for the letter "w" that is "win".
    PL_SetName(suffix, 8, letter, 1);
    std::u16string path = Path(u"out\\" + object + u".sr" + letter);
    // The writer is given no encoding argument, so the shared word has to be set before Export is
    // called.
    qxlib::ExportEncodingWord() = encoding;
    ASSERT_EQ(qxlib::kExportWritten, Export(object + u"." + suffix, path));
    BOOL read = FALSE;
    ASSERT_EQ(object + u".sr" + letter, Import(path, &read));
    ASSERT_TRUE(read);
    std::u16string comment;
    EXPECT_EQ(ExpectedSource(stored), LoadText(m_into, object + u".sr" + letter, &comment));
    // An object stored without a comment comes back with a single blank as its comment.
    EXPECT_EQ(stored.comment.empty() ? u" " : stored.comment, comment);
    Bytes binary;
    bool hasBinary = Load(m_into, object + u".bin", &binary, nullptr);
    // Presence is checked apart from the contents: without binary data there must be no ".bin"
    // entry at all, not merely an empty one.
    EXPECT_EQ(!stored.binary.empty(), hasBinary);
    EXPECT_EQ(stored.binary, binary);
  }

  std::unique_ptr<testkit::AutomationGuard> m_guard;
  std::u16string m_from, m_into, m_lastExportDirectory;
};

// Four encodings times eleven kinds make 44 rounds. The round number picks source, comment and
// binary size, so the combinations shift from one kind to the next.
TEST_F(ExportFileTest, EveryKindInEveryEncodingComesBackAsItWas) {
  const std::u16string kLetters = u"adfjmpqsuwx";
  const DWORD kEncodings[] = {SHR_ENCODING_ANSI, SHR_ENCODING_HEXASCII, SHR_ENCODING_UNICODE_LE, SHR_ENCODING_UTF8};
  const std::u16string kSources[] = {
      u"forward\r\nglobal type w from window\r\nend type\r\n",  // ends with CR LF
      u"event open;\r\nx = 1",                                   // ends without
      u"end type\r\n \0"s,                                       // a blank before the NUL
      u"return 1\r\n\0"s,
      u"",
      u"a ~ tilde\nand LF alone\rand CR alone",
  };
  const std::u16string kComments[] = {u"", u"plain", u"two\r\nlines ~ and ~~ tilde", u"cr\ronly and lf\nonly"};
  // The binary section holds groups of four bytes. Sizes 1 and 3 leave a group part filled, 4
  // fills it exactly, 5 begins a second one, and 10000 needs many lines.
  const size_t kBinarySizes[] = {0, 1, 3, 4, 5, 10000};
  int round = 0;
  for (DWORD encoding : kEncodings) {
    for (char16_t letter : kLetters) {
      StoredObject stored;
      // Sources and binary sizes both have six entries, so the same pairs meet in each pass. The
      // next test crosses sizes with endings for that reason.
      stored.source = kSources[round % std::size(kSources)];
      // These characters are kept from the ANSI rounds because an export fails when ANSI cannot
      // hold the text. Elsewhere they also move a final NUL into the middle of the source, where
      // it must survive, so only the ANSI rounds test the dropping of a final NUL.
      if (encoding != SHR_ENCODING_ANSI) stored.source += u" é€漢";
      stored.comment = kComments[round % std::size(kComments)];
      stored.binary = Sequence(kBinarySizes[round % std::size(kBinarySizes)]);
      std::u16string object = u"o_" + text::FromUtf8(std::to_string(round));
      SCOPED_TRACE(text::ToUtf8(object + u" " + letter) + " encoding " + std::to_string(encoding));
      ExpectRoundTrip(object, letter, stored, encoding);
      ++round;
    }
  }
}

TEST_F(ExportFileTest, StoredSourceEndingsAreDroppedAsTheFileDoes) {
  // Each binary size with each source ending, so every size meets a source with and without CR LF.
  const size_t kBinarySizes[] = {0, 1, 3, 4, 5, 10000};
  const std::u16string kSources[] = {u"x = 1\r\n", u"x = 1", u"x = 1 \0"s};
  int round = 0;
  for (size_t size : kBinarySizes) {
    for (const std::u16string& source : kSources) {
      std::u16string object = u"e_" + text::FromUtf8(std::to_string(round++));
      SCOPED_TRACE(text::ToUtf8(object));
      ExpectRoundTrip(object, u'w', {source, u"c", Sequence(size)}, SHR_ENCODING_UTF8);
    }
  }
}

// A source's own line ends before a binary section come back, and the object exported again from where it was
// read makes the same file byte for byte.
TEST_F(ExportFileTest, SourceEndingsBeforeABinarySectionSurviveTheRoundTrip) {
  // The file puts a line end of its own before the marker. Reading must take off that one and no
  // more, even when the source ends with two line ends, with half of one, or is empty.
  const std::u16string kSources[] = {u"x = 1\r\n", u"x = 1\r\n\r\n", u"x = 1\n", u"x = 1\r", u"\r\n", u""};
  for (DWORD encoding : {SHR_ENCODING_UTF8, SHR_ENCODING_UNICODE_LE, SHR_ENCODING_HEXASCII}) {
    for (const std::u16string& source : kSources) {
      SCOPED_TRACE(testing::PrintToString(text::ToUtf8(source)) + " encoding " + std::to_string(encoding));
      ExpectRoundTrip(u"w_end", u'w', {source, u"c", Sequence(10)}, encoding);
      // The encoding word still holds the value set by the round trip. The two files have
      // different names and must still be equal, so the header has to carry the entry's name and
      // not the file's.
      ASSERT_EQ(qxlib::kExportWritten, Export(u"w_end.win", Path(u"out\\again.srw"), TRUE, m_into));
      EXPECT_EQ(HostContents("out/w_end.srw"), HostContents("out/again.srw"));
    }
  }
}

// A file written with no line end of its own before the marker still reads: the source's last line end is
// taken for it, as it always was, and the binary entry comes back whole.
TEST_F(ExportFileTest, FileWithTheMarkerRightAfterTheSourceStillReads) {
  ASSERT_TRUE(ImportText(u"w_o.srw",
                         u"$QXExportHeader$w_o.srw\r\nx = 1\r\ny = 2\r\n" SHR_BINARY_MARKER
                         u"\r\n4 bytes\r\n0004030201\r\n",
                         SHR_ENCODING_UTF8));
  // Only the last CR LF is taken as the marker's. The one between the two lines stays.
  EXPECT_EQ(u"x = 1\r\ny = 2", LoadText(m_into, u"w_o.srw", nullptr));
  Bytes binary;
  ASSERT_TRUE(Load(m_into, u"w_o.bin", &binary, nullptr));
  // In the data line "0004030201" the first two digits are a prefix. The other eight are the
  // number 0x04030201, stored with its lowest byte first, which gives 1, 2, 3, 4.
  EXPECT_EQ((Bytes{1, 2, 3, 4}), binary);
}

TEST_F(ExportFileTest, MarkerAtPieceBoundariesIsFound) {
  constexpr size_t kMarkerLength = std::u16string_view(SHR_BINARY_MARKER).size();
  // The header is counted into the marker's position. The object is stored without a comment
  // because a comment line would move the marker further on.
  const std::u16string header = u"$QXExportHeader$w_cut.srw\r\n";
  // Where the marker starts in the file's characters: inside the first piece's end, ending exactly at it,
  // right at the next piece, and one past it.
  // The pieces are as large as the file up to a limit: only a longer file meets the limit's boundary.
  constexpr size_t kLimit = qxlib::kLargestPieceChars;
  const size_t kStarts[] = {3990,   4000 - kMarkerLength, 4000,       4001,          3999,
                            7995,   kLimit - 10,          kLimit - kMarkerLength, kLimit, kLimit + 1};
  for (size_t start : kStarts) {
    SCOPED_TRACE(start);
    // Header, source and the CR LF before the marker must add up to the start. The header has 27
    // characters, so for a start of 4000 the source gets 3971: 27 + 3971 + 2 = 4000.
    std::u16string source(start - header.size() - 2, u'x');
    // Breaks the filler into lines of 80 characters, so that the source is not one endless line.
    for (size_t i = 80; i < source.size(); i += 81) source[i] = u'\n';
    ExpectRoundTrip(u"w_cut", u'w', {source, u"", Sequence(9)}, SHR_ENCODING_UNICODE_LE);
  }
}

TEST_F(ExportFileTest, LfOnlyFileReadsBackWithExactBinarySize) {
  StoredObject stored{u"line one\r\nline two\r\n", u"kept", Sequence(10000)};
  Store(m_from, u"w_lf", u'w', stored);
  std::u16string path = Path(u"out\\w_lf.srw");
  // In UTF-8 the byte 0x0D stands for nothing but a carriage return, which lets the loop below
  // strip bytes without harming other characters.
  qxlib::ExportEncodingWord() = SHR_ENCODING_UTF8;
  ASSERT_EQ(qxlib::kExportWritten, Export(u"w_lf.win", path));
  std::string bytes = HostContents("out/w_lf.srw");
  std::string lfOnly;
  for (char c : bytes)
    if (c != '\r') lfOnly += c;
  // Overwrites the exported file at the same path, so that Import reads the version without
  // carriage returns.
  MakeFile("out/w_lf.srw", lfOnly);

  BOOL read = FALSE;
  ASSERT_EQ(u"w_lf.srw", Import(path, &read));
  EXPECT_TRUE(read);
  EXPECT_EQ(u"line one\nline two\n", LoadText(m_into, u"w_lf.srw", nullptr))
      << "only the line end put before the marker goes";
  Bytes binary;
  ASSERT_TRUE(Load(m_into, u"w_lf.bin", &binary, nullptr));
  // All 10000 bytes must come back exactly, although the file shrank by one byte for each carriage
  // return taken out.
  EXPECT_EQ(stored.binary, binary);
}

// Covers sections that still read successfully. The data ends at the first line that does not
// decode, and that whole line is dropped: "0008G70605" adds nothing, not even the digits before
// the G.
TEST_F(ExportFileTest, BinaryLinesStopAtWhatIsNotData) {
  const std::u16string kStart = u"$QXExportHeader$w_b.srw\r\nsource\r\n" SHR_BINARY_MARKER u"\r\n";
  struct Case {
    const char* name;
    std::u16string section;
    Bytes stored;
  };
  // In the first case the group 00030201 gives 1, 2, 3, 0 and the size line cuts off the last
  // byte. Without a size line the padding cannot be told from data, so the second case keeps the
  // 0.
  const Case kCases[] = {
      {"size line cuts the padding", u"3 bytes\r\n0000030201\r\n", {1, 2, 3}},
      {"no size line keeps whole groups", u"0000030201\r\n", {1, 2, 3, 0}},
      {"bad hex ends the data", u"8 bytes\r\n000403020108070605\r\n00ZZ\r\n0001010101\r\n", {1, 2, 3, 4, 5, 6, 7, 8}},
      {"a line that is not hex mid-line", u"0004030201\r\n0008G70605\r\n", {1, 2, 3, 4}},
      {"an end line ends the data", u"0004030201\r\n1000000000\r\n0008070605\r\n", {1, 2, 3, 4}},
      {"a short last group keeps its digits as the low ones", u"00030201\r\n", {1, 2, 3, 0}},
      // U+0130's low seven bits spell "0": a character beyond ASCII is no digit, whatever its low bits.
      {"a character beyond ASCII ends the data", u"0004030201\r\n000807060\u0130\r\n", {1, 2, 3, 4}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(ImportText(u"w_b.srw", kStart + c.section, SHR_ENCODING_UNICODE_LE));
    EXPECT_EQ(u"source", LoadText(m_into, u"w_b.srw", nullptr));
    Bytes binary;
    ASSERT_TRUE(Load(m_into, u"w_b.bin", &binary, nullptr));
    EXPECT_EQ(c.stored, binary);
  }
}

// A section whose data does not hold exactly the bytes its size line declares, or that begins with neither a
// size line nor data, is a damaged file: nothing of it is stored.
TEST_F(ExportFileTest, BinarySectionNotMatchingItsCountFailsTheRead) {
  // The new source differs from the old one, so a read that stored the source before it found the
  // damage would be noticed.
  const std::u16string kStart = u"$QXExportHeader$w_b.srw\r\nnew source\r\n" SHR_BINARY_MARKER u"\r\n";
  struct Case {
    const char* name;
    std::u16string section;
  };
  // More bytes than declared are accepted only as padding in the last group. Three bytes from one
  // group read well in the test before, but 4 bytes declared with two groups on the line, or with
  // another data line further on, fail.
  const Case kCases[] = {
      {"size larger than the data", u"100 bytes\r\n0004030201"},
      {"no data at all", u"8 bytes\r\n"},
      {"bad hex before the count", u"8 bytes\r\n0004030201\r\n00ZZ\r\n"},
      {"a line cut inside a group", u"8 bytes\r\n00040302010807"},
      {"an end line before the count", u"8 bytes\r\n0004030201\r\n1000000000\r\n0008070605\r\n"},
      {"a character beyond ASCII before the count", u"8 bytes\r\n0004030201\r\n000807060\u0146\r\n"},
      {"a character from U+8000 on before the count", u"8 bytes\r\n0004030201\r\n000807060\uFF36\r\n"},
      {"a line with more groups than the count needs", u"4 bytes\r\n000403020108070605\r\n"},
      {"a data line after the count", u"4 bytes\r\n0004030201\r\n\r\n0008070605\r\n"},
      {"a size line with a letter for a digit", u"1O bytes\r\n0004030201\r\n0008070605\r\n"},
      {"a size line spelled wrong", u"8 byte\r\n0004030201\r\n0008070605\r\n"},
      {"nothing after the marker line", u""},
      {"only blank lines after the marker line", u"\r\n\r\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Stored anew for each case, so that no case depends on what the one before left in the
    // library.
    Store(m_into, u"w_b", u'w', {u"old source", u"old", Sequence(20)});
    EXPECT_FALSE(ImportText(u"w_b.srw", kStart + c.section, SHR_ENCODING_UNICODE_LE));
    ExpectStored(u"w_b", u'w', {u"old source", u"old", Sequence(20)});
  }
}

// Three files go in under one open batch, with the damaged one in the middle. Its failure must
// undo its own changes only: the file before it stays, and the one after it still goes in.
TEST_F(ExportFileTest, FilesReadInOneBatchGoInTogetherAndADamagedOneChangesNothing) {
  Store(m_into, u"w_b", u'w', {u"old source", u"old", Sequence(20)});
  struct File {
    const char16_t* name;
    std::u16string text;
    BOOL read;
  };
  const File kFiles[] = {
      {u"w_a.srw", u"$QXExportHeader$w_a.srw\r\nfirst\r\n" SHR_BINARY_MARKER u"\r\n4 bytes\r\n0004030201\r\n", TRUE},
      {u"w_b.srw", u"$QXExportHeader$w_b.srw\r\ncut\r\n" SHR_BINARY_MARKER u"\r\n100 bytes\r\n0004030201\r\n", FALSE},
      {u"w_c.srw", u"$QXExportHeader$w_c.srw\r\n$QXExportComments$third one\r\nthird", TRUE},
  };
  HLIBRARY library = ShrLibraryOpen(m_context.pool, m_into.c_str(), SHR_LIBRARY_WRITE, 0);
  ASSERT_NE(nullptr, library);
  // The batch is opened here, outside the reads, so a read must neither end it nor abandon it when
  // it fails.
  ASSERT_EQ(0, ShrLibraryBeginBatch(library));
  for (const File& f : kFiles) {
    SCOPED_TRACE(text::ToUtf8(f.name));
    std::u16string path = Path(u"out\\" + std::u16string(f.name));
    WriteFileText(path, f.text, SHR_ENCODING_UTF8);
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    WCHAR name[MAX_PATH] = {};
    ASSERT_TRUE(qxlib::ReadExportHeader(nullptr, file, TRUE, name));
    // The three names are three characters long before the dot, so "w_a.srw" gives "w_a.bin".
    std::u16string binary = std::u16string(name).substr(0, 3) + u".bin";
    EXPECT_EQ(f.read, qxlib::ReadExportFileIntoLibrary(library, file, name, binary.c_str()));
    CloseHandle(file);
  }
  ASSERT_EQ(0, ShrLibraryEndBatch(library, TRUE)) << "the damaged file left the batch to be committed";
  ShrLibraryClose(library);
  // The file has no comment line, so the stored comment is a single blank.
  ExpectStored(u"w_a", u'w', {u"first", u" ", {1, 2, 3, 4}});
  ExpectStored(u"w_b", u'w', {u"old source", u"old", Sequence(20)});
  EXPECT_EQ(u"third", LoadText(m_into, u"w_c.srw", nullptr));
}

TEST_F(ExportFileTest, CommentsLineIsReadOrTakenAsSource) {
  struct Case {
    const char* name;
    std::u16string file;
    std::u16string source;
    std::u16string comment;
  };
  // The limit of 255 counts characters after the escapes are resolved. In the last case 254
  // letters and "~r" make 255, so the carriage return is kept and the "d" after it is cut.
  const Case kCases[] = {
      {"no comments line", u"$QXExportHeader$f_c.srf\r\nbody", u"body", u" "},
      {"second line is source", u"$QXExportHeader$f_c.srf\r\n$QXExportComment\r\nbody",
       u"$QXExportComment\r\nbody", u" "},
      {"comment over 255 is cut", u"$QXExportHeader$f_c.srf\r\n$QXExportComments$" + std::u16string(300, u'c') +
       u"\r\nbody", u"body", std::u16string(255, u'c')},
      {"escaped comment", u"$QXExportHeader$f_c.srf\r\n$QXExportComments$a~r~nb~~\r\nbody", u"body", u"a\r\nb~"},
      {"a comment ends at a NUL", u"$QXExportHeader$f_c.srf\r\n$QXExportComments$ab\0cd\r\nbody"s, u"body", u"ab"},
      {"an escape after a NUL is not read",
       u"$QXExportHeader$f_c.srf\r\n$QXExportComments$ab\0c~r\r\nbody"s, u"body", u"ab"},
      {"an escape at the last kept character",
       u"$QXExportHeader$f_c.srf\r\n$QXExportComments$" + std::u16string(254, u'c') + u"~rd\r\nbody", u"body",
       std::u16string(254, u'c') + u"\r"},
  };
  // The cases share one entry name, so each import replaces the entry of the case before. A
  // comment left over from an earlier case would show up in the comparison.
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(ImportText(u"f_c.srf", c.file, SHR_ENCODING_UTF8));
    std::u16string comment;
    EXPECT_EQ(c.source, LoadText(m_into, u"f_c.srf", &comment));
    EXPECT_EQ(c.comment, comment);
  }
}

// The header must name an entry with a known source extension on its first line. Path parts,
// control characters, an empty name and half a surrogate pair are refused, while a complete pair
// is accepted. The header word itself is matched with its case.
TEST_F(ExportFileTest, HeaderNamesOnlyAnEntryOfAKind) {
  struct Case {
    std::u16string file;
    int result;
    std::u16string withExtension;
    std::u16string withoutExtension;
  };
  // The longest accepted name has 255 characters. With the four of ".srw" and the closing NUL that
  // makes 260, which exactly fills a MAX_PATH buffer. One character more is refused.
  const Case kCases[] = {
      {u"$QXExportHeader$w_main.srw\r\nx", 1, u"w_main.srw", u"w_main"},
      {u"$QXExportHeader$d_grid.srd", 1, u"d_grid.srd", u"d_grid"},
      {u"$QXExportHeader$w_main.txt\r\nx", 0, u"", u""},
      {u"$QXExportHeader$w_main.srz\r\nx", 0, u"", u""},
      {u"$QXExportHeader$w_main.srwx\r\nx", 0, u"", u""},
      {u"$QXExportHeader$..\\..\\x.srw\r\n", 0, u"", u""},
      {u"$QXExportHeader$.srw\r\n", 0, u"", u""},
      {u"$QXExportHeader$w_main\r\nno dot", 0, u"", u""},
      {u"$QXExportHeader$w_main\r\nnext.srw\r\n", 0, u"", u""},
      {u"$QXExportHeader$w_\x11main.srw\r\n", 0, u"", u""},
      {u"$QXExportHeader$w_\xDEDEmain.srw\r\n", 0, u"", u""},
      {u"$QXExportHeader$w_main\xD83D.srw\r\n", 0, u"", u""},
      {u"$QXExportHeader$w_\U0001F600.srw\r\n", 1, u"w_\U0001F600.srw", u"w_\U0001F600"},
      {u"$qxexportheader$w_main.srw\r\n", 0, u"", u""},
      {u"$QXExportHeader$" + std::u16string(256, u'n') + u".srw\r\n", 0, u"", u""},
      {u"$QXExportHeader$" + std::u16string(255, u'n') + u".srw\r\n", 1, std::u16string(255, u'n') + u".srw",
       std::u16string(255, u'n')},
  };
  std::u16string path = Path(u"out\\h.txt");
  for (const Case& c : kCases) {
    SCOPED_TRACE(text::ToUtf8(c.file.substr(0, 40)));
    WriteFileText(path, c.file, SHR_ENCODING_UNICODE_LE);
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    // The header is read twice through one handle without moving it back in between, so the result
    // must not depend on where the handle stands.
    for (BOOL keep : {TRUE, FALSE}) {
      // The buffer starts with other text, so a refused header must clear it and not just leave it
      // alone.
      WCHAR name[MAX_PATH] = u"junk";
      EXPECT_EQ(c.result, qxlib::ReadExportHeader(nullptr, file, keep, name));
      EXPECT_EQ(keep ? c.withExtension : c.withoutExtension, std::u16string(name));
    }
    CloseHandle(file);
  }
}

// Calls the reader directly, without ReadExportHeader, so that the test itself can choose the name
// of the binary entry.
TEST_F(ExportFileTest, FailedReadKeepsTheOldEntries) {
  Store(m_into, u"w_keep", u'w', {u"old source", u"old comment", Sequence(20)});
  std::u16string path = Path(u"out\\w_keep.srw");
  WriteFileText(path,
                u"$QXExportHeader$w_keep.srw\r\nnew source\r\n" SHR_BINARY_MARKER u"\r\n4 bytes\r\n0004030201\r\n",
                SHR_ENCODING_UTF8);
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  HLIBRARY library = ShrLibraryOpen(m_context.pool, m_into.c_str(), SHR_LIBRARY_WRITE, 0);
  // A binary entry that cannot be written fails the read after the source was written.
  EXPECT_FALSE(qxlib::ReadExportFileIntoLibrary(library, file, u"w_keep.srw", u""));
  ShrLibraryClose(library);
  CloseHandle(file);
  // The new source was already written when the binary entry failed, so finding the old source,
  // comment and binary shows that the read is undone as a whole.
  ExpectStored(u"w_keep", u'w', {u"old source", u"old comment", Sequence(20)});
}

TEST_F(ExportFileTest, ANameWithALoneSurrogateIsReadIntoNoEntry) {
  // Stored, the name would become "q_\uFFFD.srq": the read must neither replace that entry nor claim success.
  Store(m_into, u"q_\uFFFD", u'q', {u"SELECT kept", u"old comment", Sequence(12)});
  std::u16string path = Path(u"out\\q.srq");
  WriteFileText(path, u"$QXExportHeader$q_\xDEDE.srq\r\nSELECT new\r\n", SHR_ENCODING_UNICODE_LE);
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  WCHAR name[MAX_PATH] = {};
  // The header check already refuses this name.
  EXPECT_EQ(0, qxlib::ReadExportHeader(nullptr, file, TRUE, name));
  HLIBRARY library = ShrLibraryOpen(m_context.pool, m_into.c_str(), SHR_LIBRARY_WRITE, 0);
  // Passes the name straight to the reader, past the header check, so the reader has to refuse it
  // on its own account.
  EXPECT_FALSE(qxlib::ReadExportFileIntoLibrary(library, file, u"q_\xDEDE.srq", u"q_\xDEDE.bin"));
  ShrLibraryClose(library);
  CloseHandle(file);
  ExpectStored(u"q_\uFFFD", u'q', {u"SELECT kept", u"old comment", Sequence(12)});
}

// A file without a marker means an object without binary data. Were the old ".bin" entry kept, the
// new source would be paired with data that belongs to the old one.
TEST_F(ExportFileTest, ImportWithoutBinaryRemovesTheOldBinaryEntry) {
  Store(m_into, u"w_old", u'w', {u"old", u"", Sequence(8)});
  ASSERT_TRUE(ImportText(u"w_old.srw", u"$QXExportHeader$w_old.srw\r\nnew", SHR_ENCODING_UTF8));
  EXPECT_EQ(u"new", LoadText(m_into, u"w_old.srw", nullptr));
  Bytes binary;
  EXPECT_FALSE(Load(m_into, u"w_old.bin", &binary, nullptr));
}

// The steps share one file and build on each other: after each refusal or failure it must still
// read "old file", and only the last export may change it.
TEST_F(ExportFileTest, WriteReplacesTheFileOnlyWhenAskedAndAble) {
  Store(m_from, u"w_r", u'w', {u"new text", u"", {}});
  std::u16string path = Path(u"out\\w_r.srw");
  MakeFile("out/w_r.srw", "old file");

  m_guard->OnMessageBox(u"This file already exists. Replace it?", IDNO);
  EXPECT_EQ(qxlib::kExportDeclined, Export(u"w_r.win", path, FALSE));
  EXPECT_EQ("old file", HostContents("out/w_r.srw"));
  // The directory is remembered even though the replacement was declined.
  EXPECT_EQ(Path(u"out\\"), m_lastExportDirectory);

  // This export passes TRUE for noPrompt, so no question appears and the failure comes from the
  // read-only file itself.
  ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(qxlib::kExportFailed, Export(u"w_r.win", path));
  EXPECT_EQ("old file", HostContents("out/w_r.srw"));
  // The attribute must be cleared here, or the next two failures would prove nothing about the
  // missing entry and the encoding.
  ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL));

  EXPECT_EQ(qxlib::kExportFailed, Export(u"w_missing.win", path)) << "no source entry";
  EXPECT_EQ("old file", HostContents("out/w_r.srw"));

  qxlib::ExportEncodingWord() = SHR_ENCODING_ANSI;
  Store(m_from, u"w_wide", u'w', {u"漢", u"", {}});
  EXPECT_EQ(qxlib::kExportFailed, Export(u"w_wide.win", path)) << "ANSI cannot hold it";
  EXPECT_EQ("old file", HostContents("out/w_r.srw"));

  m_guard->OnMessageBox(u"This file already exists. Replace it?", IDYES);
  EXPECT_EQ(qxlib::kExportWritten, Export(u"w_r.win", path, FALSE));
  // The object has no comment and no binary data, so the file holds just the header line and the
  // text, with no line end added after it.
  EXPECT_EQ("$QXExportHeader$w_r.srw\r\nnew text", HostContents("out/w_r.srw"));

  // Nothing is left behind beside the file.
  WIN32_FIND_DATAW found{};
  HANDLE find = FindFirstFileW(Path(u"out\\*").c_str(), &found);
  std::vector<std::u16string> names;
  do {
    // Passes over the "." and ".." entries of the listing. A working file left by one of the
    // failed exports above would show up as a second name.
    if (found.cFileName[0] != u'.') names.push_back(found.cFileName);
  } while (FindNextFileW(find, &found));
  FindClose(find);
  EXPECT_EQ(std::vector<std::u16string>{u"w_r.srw"}, names);
}

// Every UTF-16 unit at every place of a whole group of eight digits and of a last group cut to seven: the line
// decodes only when the unit is a hex digit, and then to the group's value, least significant byte first.
TEST(ExportBinaryLineTest, AUnitIsADigitOnlyWhenItIsHexWhereverItStands) {
  // Gives the digit's value, or -1 for a unit that is no hex digit. It compares whole code points,
  // so a character whose low bits merely look like a digit gets -1.
  auto hexValue = [](char32_t unit) -> int {
    if (unit >= u'0' && unit <= u'9') return static_cast<int>(unit - u'0');
    if (unit >= u'A' && unit <= u'F') return static_cast<int>(unit - u'A' + 10);
    if (unit >= u'a' && unit <= u'f') return static_cast<int>(unit - u'a' + 10);
    return -1;
  };
  int wrong = 0;
  for (int length : {8, 7}) {
    for (int place = 0; place < length; ++place) {
      // A whole group before the cut one, so that the group tried is the line's last only when it is cut.
      std::u16string line =
          length == 8 ? u"00" + std::u16string(8, u'5') + u"3C3C3C3C" : u"00C3C3C3C3" + std::u16string(7, u'5');
      // The unit tried goes into the first group, after the two prefix digits, or into the cut
      // second group, after the prefix and eight more digits.
      const size_t at = (length == 8 ? 2 : 10) + static_cast<size_t>(place);
      // The counter is wider than 16 bits on purpose: a char16_t would wrap from 0xFFFF to 0 and
      // the loop would never end.
      for (char32_t unit = 0; unit <= 0xFFFF; ++unit) {
        // A line end at the very end of the line is taken off it, as a line's own end is.
        if (at + 1 == line.size() && (unit == u'\r' || unit == u'\n')) continue;
        line[at] = static_cast<char16_t>(unit);
        // Filled with ones so that bytes the decoder did not write do not pass for zeros it should
        // have written.
        BYTE bytes[8] = {1, 1, 1, 1, 1, 1, 1, 1};
        int digits = qxlib::DecodeBinaryLine(line.data(), bytes, static_cast<int>(line.size()));
        const int value = hexValue(unit);
        uint32_t expected = 0;
        // Builds the group's number digit by digit. An A in the first place gives 0xA5555555 for a
        // whole group and 0x0A555555 for one of seven digits, which fill the low places. For a
        // unit that is no digit the result is not used.
        for (int i = 0; i < length; ++i) expected = (expected << 4) | static_cast<uint32_t>(i == place ? value : 5);
        const BYTE* group = length == 8 ? bytes : bytes + 4;
        const uint32_t got = group[0] | group[1] << 8 | group[2] << 16 | static_cast<uint32_t>(group[3]) << 24;
        // One bad unit rejects the whole line, so 0 is expected even when the group before it is
        // good. A good line counts 16 digits in both layouts, as the cut group counts as a full
        // one.
        const bool right = value < 0 ? digits == 0 : digits == 16 && got == expected;
        // Nearly a million lines are tried, so only the first five mismatches are printed, while
        // all of them are counted for the check at the end.
        if (!right && ++wrong <= 5)
          ADD_FAILURE() << "length " << length << ", place " << place << ", unit U+" << std::hex
                        << static_cast<uint32_t>(unit) << ": " << std::dec << digits << " digits, value " << std::hex
                        << got << " for " << expected;
      }
    }
  }
  EXPECT_EQ(0, wrong);
}

TEST_F(ExportFileTest, ComposerReportsMissingEntries) {
  // Both outputs start with values that are neither null nor zero, to show that the call resets
  // them even when there is no library to read from.
  LPWSTR text = reinterpret_cast<LPWSTR>(1);
  int bytes = 7;
  EXPECT_EQ(1, PL_UtilReadEntrySource(m_context.pool, nullptr, u"w.srw", &text, &bytes, nullptr));
  EXPECT_EQ(nullptr, text);
  EXPECT_EQ(0, bytes);
  HLIBRARY library = ShrLibraryOpen(m_context.pool, m_from.c_str(), SHR_LIBRARY_READ, 0);
  EXPECT_EQ(1, PL_UtilReadEntrySource(m_context.pool, library, u"w_none.srw", &text, &bytes, nullptr));
  ShrLibraryClose(library);

  Store(m_from, u"w_c", u'w', {u"body", u"the comment", Sequence(2)});
  library = ShrLibraryOpen(m_context.pool, m_from.c_str(), SHR_LIBRARY_READ, 0);
  LPWSTR comment = nullptr;
  ASSERT_EQ(2, PL_UtilReadEntrySource(m_context.pool, library, u"w_c.srw", &text, &bytes, &comment));
  // The text and the comment are used after the library is closed, so they must not point into
  // anything that the library handle owns.
  ShrLibraryClose(library);
  std::u16string whole(text, static_cast<size_t>(bytes) / 2);
  // The two bytes are 3 and 10. As a group with its lowest byte first they are 0x00000A03, and
  // with the two prefix digits the line becomes "0000000A03".
  EXPECT_EQ(u"$QXExportHeader$w_c.srw\r\n$QXExportComments$the comment\r\nbody\r\n" SHR_BINARY_MARKER
            u"\r\n2 bytes\r\n0000000A03\r\n",
            whole);
  EXPECT_EQ(u"the comment", std::u16string(comment));
}

}  // namespace
