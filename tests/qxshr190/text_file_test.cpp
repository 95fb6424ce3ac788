// Text files in the export encodings: writing, reading back, detection, and reads in small pieces.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drive_fixture.h"

using shrtest::DriveFixture;

namespace {

struct Encoded {
  DWORD encoding;
  const char* name;
};
// ANSI is the one entry that cannot hold all the characters used below, so tests with such text
// skip it or give it a shorter text.
const Encoded kEncodings[] = {{SHR_ENCODING_ANSI, "ANSI"},
                              {SHR_ENCODING_UTF8, "UTF8"},
                              {SHR_ENCODING_UNICODE_LE, "Unicode LE"},
                              {SHR_ENCODING_HEXASCII, "HEXASCII"}};

// Open, Write and Read take a plain file name that Win turns into a path. Write and Read close the
// handle they open, so a test can write a file and read it back without sharing a file pointer
// between the two.
class TextFileTest : public DriveFixture {
 protected:
  // The caller owns the handle and closes it. ShrOpenFile reports failure as -1, which is recorded
  // as a test failure without stopping the test.
  HANDLE Open(const std::string& name, UINT style) {
    ShrFileRecord record;
    INT_PTR h = ShrOpenFile(Win(name).c_str(), &record, style);
    EXPECT_NE(-1, h) << name;
    return reinterpret_cast<HANDLE>(h);
  }
  bool Write(const std::string& name, const std::u16string& text, DWORD encoding) {
    HANDLE file = Open(name, OF_CREATE | OF_WRITE);
    int setting = 0;
    int ok = ShrFileWriteText(nullptr, file, text.c_str(), static_cast<int>(text.size()), &setting, setting, encoding);
    // The handle is closed before the result is returned, and AnsiRefusesTextItCannotHold reads
    // the last error after that. Nothing that changes the last error may be added after the write.
    CloseHandle(file);
    return ok != 0;
  }
  // Reads a whole file in pieces of at most piece characters; reports the encoding found.
  std::u16string Read(const std::string& name, int piece, DWORD& encoding) {
    HANDLE file = Open(name, OF_READ);
    // Reading starts with detection. Once the call has stored the encoding it found in this
    // variable, the later pieces pass that one back in.
    encoding = SHR_ENCODING_DETECT;
    std::vector<WCHAR> buffer(static_cast<size_t>(piece));
    // A block that is not null makes the call fill the caller's buffer, so no pool is needed.
    void* block = buffer.data();
    std::u16string all;
    // The result is the number of characters stored, and 0 means the end of the file or a failure.
    // A failed read thus ends the loop and shows up as missing text. Appending by count keeps
    // characters that follow an embedded zero.
    for (int n; (n = ShrFileReadText(nullptr, 0, file, &block, piece, 1, &encoding, 0)) > 0;)
      all.append(buffer.data(), static_cast<size_t>(n));
    CloseHandle(file);
    return all;
  }
};

}  // namespace

TEST_F(TextFileTest, EachEncodingReadsBackWhatItWrote) {
  const std::u16string latin = u"$QXExportHeader$w_main.srw\r\nforward\r\n\tcafé ~r~n `tick` €\r\n";
  // The zero is added as a single character, because a literal containing it would end there when
  // turned into a string. It checks that reading and writing go by length and not by terminator.
  const std::u16string world = latin + u"漢字 Ελληνικά \U0001F600 " + u'\0' + u" end";
  for (const auto& e : kEncodings) {
    const std::u16string& text = e.encoding == SHR_ENCODING_ANSI ? latin : world;
    SCOPED_TRACE(e.name);
    ASSERT_TRUE(Write("out.txt", text, e.encoding));
    DWORD found = 0;
    EXPECT_EQ(text, Read("out.txt", 4000, found));
    EXPECT_EQ(e.encoding, found);
  }
}

TEST_F(TextFileTest, SmallPiecesNeverSplitACharacter) {
  // The text mixes characters of one to four UTF-8 bytes with backticks and digits that look like
  // a HEXASCII escape but must come back literally.
  const std::u16string text = u"a€漢\U0001F600`b\r\nÄ`0041`";
  for (const auto& e : kEncodings) {
    if (e.encoding == SHR_ENCODING_ANSI) continue;
    ASSERT_TRUE(Write("pieces.txt", text, e.encoding));
    // Two is the smallest piece that can hold a surrogate pair. The pair stands at units 3 and 4,
    // so a full second piece of two, units 2 and 3, would end in its middle.
    for (int piece : {2, 3, 5, 7}) {
      SCOPED_TRACE(std::string(e.name) + " piece " + std::to_string(piece));
      DWORD found = 0;
      EXPECT_EQ(text, Read("pieces.txt", piece, found));
      EXPECT_EQ(e.encoding, found);
    }
  }
}

// Files longer than the bytes looked at to tell the encoding, read in pieces smaller and larger than those
// bytes, with the encoding found or given; and after a piece the pointer stands at the first byte not taken.
TEST_F(TextFileTest, LongFilesReadInPiecesOfAnySize) {
  std::u16string text;
  // The running number makes the lines differ, so a piece lost or read twice changes the result.
  // The local variable does not hide the namespace in text::FromUtf8, because a name before :: is
  // looked up without regard to variables.
  for (int line = 0; text.size() < 9000; ++line) text += u"line " + text::FromUtf8(std::to_string(line)) + u" é漢€\r\n";
  for (const auto& e : kEncodings) {
    if (e.encoding == SHR_ENCODING_ANSI) continue;
    ASSERT_TRUE(Write("long.txt", text, e.encoding));
    // DWORD{} gives both elements the same type, which the braced list needs for its type to be
    // deduced.
    for (DWORD given : {DWORD{SHR_ENCODING_DETECT}, e.encoding}) {
      // The text is little more than 9000 units long, so 20000 takes it in a single piece while
      // the others need several.
      for (int piece : {700, 2047, 2048, 4096, 5000, 20000}) {
        SCOPED_TRACE(std::string(e.name) + (given == SHR_ENCODING_DETECT ? " found" : " given") + " piece " +
                     std::to_string(piece));
        HANDLE file = Open("long.txt", OF_READ);
        std::vector<WCHAR> buffer(static_cast<size_t>(piece));
        void* block = buffer.data();
        // Each file starts from a fresh copy, because the call can write over the encoding and
        // given is needed again for the next piece size.
        DWORD encoding = given;
        std::u16string all;
        for (int n; (n = ShrFileReadText(nullptr, 0, file, &block, piece, 1, &encoding, 0)) > 0;)
          all.append(buffer.data(), static_cast<size_t>(n));
        CloseHandle(file);
        EXPECT_EQ(text, all);
        EXPECT_EQ(e.encoding, encoding);
      }
    }
  }
  // UTF-8 of plain ASCII: one byte a character, so the first piece stops well before the bytes read.
  ASSERT_TRUE(Write("ascii.txt", u"abcdefghij", SHR_ENCODING_UTF8));
  HANDLE file = Open("ascii.txt", OF_READ);
  WCHAR buffer[4];
  void* block = buffer;
  DWORD encoding = SHR_ENCODING_DETECT;
  ASSERT_EQ(4, ShrFileReadText(nullptr, 0, file, &block, 4, 1, &encoding, 0));
  EXPECT_EQ(u"abcd", std::u16string(buffer, 4));
  char rest[16] = {};
  DWORD got = 0;
  // The plain platform read continues from the file pointer. That has to be byte 7, after three
  // mark bytes and four one-byte characters, whatever was read ahead.
  ASSERT_TRUE(ReadFile(file, rest, sizeof rest, &got, nullptr));
  EXPECT_EQ("efghij", std::string(rest, got));
  CloseHandle(file);
}

TEST_F(TextFileTest, HexAsciiIsPlainAsciiOnDisk) {
  ASSERT_TRUE(Write("hex.srw", u"name `x` 漢字\r\n", SHR_ENCODING_HEXASCII));
  std::string bytes = ReadBytes("hex.srw");
  // The loop variable is unsigned because a signed char of 0x80 or more would be negative and pass
  // the check.
  for (unsigned char c : bytes) EXPECT_LT(c, 0x80);
  // A backtick followed by four hex digits stands for one code unit. The backtick itself is
  // written as `0060, so one in the text cannot be mistaken for the start of an escape.
  EXPECT_EQ("`HEXASCII`name `0060x`0060 `6F22`5B57\r\n", bytes);
}

TEST_F(TextFileTest, DetectionFromTheFirstBytes) {
  struct Case {
    const char* name;
    // This is a std::string because the UTF-16 row contains a zero byte; that row gives its
    // length, 6, explicitly.
    std::string bytes;
    DWORD encoding;
    std::u16string text;
  };
  // A mark decides when there is one. Without it, valid multibyte UTF-8 is read as UTF-8, and the
  // rest, plain ASCII and the empty file included, as ANSI. "`0041" therefore stays literal
  // without the HEXASCII mark. Some literals are split because a letter such as e right after \x9F
  // would be read as another hex digit.
  const Case cases[] = {
      {"utf-16 mark",
       std::string("\xFF\xFE"
                   "A\0\x22\x6F",
                   6),
       SHR_ENCODING_UNICODE_LE, u"A漢"},
      {"utf-8 mark",
       "\xEF\xBB\xBF"
       "Gr\xC3\xBC\xC3\x9F"
       "e",
       SHR_ENCODING_UTF8, u"Grüße"},
      {"hexascii mark", "`HEXASCII`a`00E9", SHR_ENCODING_HEXASCII, u"aé"},
      {"utf-8 without mark",
       "Gr\xC3\xBC\xC3\x9F"
       "e",
       SHR_ENCODING_UTF8, u"Grüße"},
      {"windows-1252",
       "Gr\xFC\xDF"
       "e \x80",
       SHR_ENCODING_ANSI, u"Grüße €"},
      {"ascii", "plain `0041", SHR_ENCODING_ANSI, u"plain `0041"},
      {"empty", "", SHR_ENCODING_ANSI, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes("detect.txt", c.bytes);
    DWORD found = 0;
    EXPECT_EQ(c.text, Read("detect.txt", 100, found));
    EXPECT_EQ(c.encoding, found);
  }
}

TEST_F(TextFileTest, AGivenEncodingIsUsedAndItsMarkSkipped) {
  ASSERT_TRUE(Write("known.txt", u"Grüße", SHR_ENCODING_UTF8));
  HANDLE file = Open("known.txt", OF_READ);
  WCHAR buffer[16];
  void* block = buffer;
  DWORD encoding = SHR_ENCODING_UTF8;
  // The result 5 counts the characters of the text alone; the mark is neither counted nor stored
  // in the buffer.
  ASSERT_EQ(5, ShrFileReadText(nullptr, 0, file, &block, 16, 1, &encoding, 0));
  EXPECT_EQ(u"Grüße", std::u16string(buffer, 5));
  EXPECT_EQ(0, ShrFileReadText(nullptr, 0, file, &block, 16, 1, &encoding, 0)) << "end of the file";
  CloseHandle(file);
}

TEST_F(TextFileTest, ABlockIsTakenFromThePoolWhenNoneIsGiven) {
  ASSERT_TRUE(Write("pool.txt", u"abc", SHR_ENCODING_UNICODE_LE));
  ShrPool* pool = ShrHeapCreate(0);
  HANDLE file = Open("pool.txt", OF_READ);
  void* block = nullptr;
  DWORD encoding = SHR_ENCODING_DETECT;
  ASSERT_EQ(3, ShrFileReadText(pool, 0, file, &block, 10, 1, &encoding, 0));
  // The call has put the address of a block from the pool into block, so the text must be compared
  // before the pool is destroyed.
  EXPECT_EQ(u"abc", std::u16string(static_cast<WCHAR*>(block), 3));
  CloseHandle(file);
  ShrHeapDestroy(pool);
}

TEST_F(TextFileTest, AnsiRefusesTextItCannotHold) {
  EXPECT_FALSE(Write("ansi.txt", u"漢字", SHR_ENCODING_ANSI));
  EXPECT_EQ(1113u, GetLastError());
  // Creating the file has already succeeded, so it exists but must hold no bytes, not even a mark.
  EXPECT_EQ("", ReadBytes("ansi.txt")) << "nothing half-written";
}

TEST_F(TextFileTest, SecondWriteAppendsWithoutASecondMark) {
  HANDLE file = Open("two.txt", OF_CREATE | OF_WRITE);
  ASSERT_TRUE(ShrFileWriteText(nullptr, file, u"ab", 2, nullptr, 0, SHR_ENCODING_UTF8));
  // Both writes use one handle, and only the first puts the mark: three mark bytes and four
  // letters make up the file.
  ASSERT_TRUE(ShrFileWriteText(nullptr, file, u"cd", 2, nullptr, 0, SHR_ENCODING_UTF8));
  CloseHandle(file);
  EXPECT_EQ(
      "\xEF\xBB\xBF"
      "abcd",
      ReadBytes("two.txt"));
}

TEST_F(TextFileTest, BadArgumentsFail) {
  HANDLE file = Open("bad.txt", OF_CREATE | OF_READWRITE);
  EXPECT_EQ(0, ShrFileWriteText(nullptr, file, u"x", 1, nullptr, 0, 16));
  EXPECT_EQ(0, ShrFileWriteText(nullptr, reinterpret_cast<HANDLE>(0x4444), u"x", 1, nullptr, 0, SHR_ENCODING_UTF8));
  WCHAR buffer[4];
  void* block = buffer;
  DWORD encoding = 7;
  EXPECT_EQ(0, ShrFileReadText(nullptr, 0, file, &block, 4, 1, &encoding, 0));
  // The encoding is made valid again so that the wide flag, now 0, is the one argument at fault.
  encoding = SHR_ENCODING_DETECT;
  EXPECT_EQ(0, ShrFileReadText(nullptr, 0, file, &block, 4, 0, &encoding, 0)) << "only wide reads";
  CloseHandle(file);
}

// The exporter creates its file with CreateFileW, then writes and sets the end of the file.
TEST_F(TextFileTest, HandlesOfThePlatformFiles) {
  std::u16string path = Win("w_main.srw");
  HANDLE out = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, out);
  // The count is 26 units for the header line, 2 for the line end and 1 for the last character,
  // without the terminator.
  ASSERT_TRUE(
      ShrFileWriteText(nullptr, out, u"$QXExportHeader$w_main.srw\r\n漢", 29, nullptr, 0, SHR_ENCODING_UNICODE_LE));
  // SetEndOfFile cuts at the file pointer, so the text survives whole only if the write left the
  // pointer behind its last byte.
  ASSERT_TRUE(SetEndOfFile(out));
  CloseHandle(out);
  HANDLE in = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, in);
  WCHAR buffer[64];
  void* block = buffer;
  DWORD encoding = SHR_ENCODING_DETECT;
  ASSERT_EQ(29, ShrFileReadText(nullptr, 0, in, &block, 64, 1, &encoding, 0));
  EXPECT_EQ(u"$QXExportHeader$w_main.srw\r\n漢", std::u16string(buffer, 29));
  EXPECT_EQ(DWORD{SHR_ENCODING_UNICODE_LE}, encoding);
  CloseHandle(in);
}
