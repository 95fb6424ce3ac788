// The export header, the comment and the binary section, read back the way the export file reader reads.
#include <cstdlib>
#include <random>

#include "library_fixture.h"

using shrtest::LibraryFixture;

namespace {

// The reader's decoding of one data line: nothing for an end line, else groups of eight digits after the
// two-character tag, each a 32-bit value stored least significant byte first.
std::vector<unsigned char> DecodeLine(std::u16string line) {
  std::vector<unsigned char> bytes;
  if (line.empty() || line[0] == u'1') return bytes;
  while (!line.empty() && (line.back() == u'\r' || line.back() == u'\n')) line.pop_back();
  if (line.size() < 2) return bytes;
  for (size_t at = 2; at < line.size(); at += 8) {
    uint32_t value = static_cast<uint32_t>(std::strtoul(text::ToUtf8(line.substr(at, 8)).c_str(), nullptr, 16));
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
  }
  return bytes;
}

class ExportTest : public LibraryFixture {};

}  // namespace

TEST_F(ExportTest, HeaderAndCommentsLine) {
  struct Case {
    const char16_t* name;
    const char16_t* comment;
    const char16_t* header;
  };
  const Case cases[] = {
      {u"w_main.srw", u"Main window", u"$QXExportHeader$w_main.srw\r\n$QXExportComments$Main window\r\n"},
      {u"d_emp.srq", u"", u"$QXExportHeader$d_emp.srq\r\n"},
      {u"f_x.srf", u"two\r\nlines ~r~", u"$QXExportHeader$f_x.srf\r\n$QXExportComments$two~r~nlines ~~r~~\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.name));
    ShrEntryInfo info{};
    lstrcpyW(info.name, c.name);
    lstrcpyW(info.comment, c.comment);
    WCHAR block[2000];
    int length = -1;
    EXPECT_EQ(static_cast<int>(text::Length(c.header)), ShrFormatExportHeader(nullptr, info, block, &length));
    EXPECT_EQ(std::u16string(c.header), std::u16string(block, static_cast<size_t>(length)));

    // What the importer does with the comments line: the rest of the line up to the first CR, decoded.
    std::u16string text(block);
    size_t comments = text.find(u"$QXExportComments$");
    if (comments == std::u16string::npos) continue;
    size_t start = comments + 18;
    std::u16string onLine = text.substr(start, text.find(u'\r', start) - start);
    LPWSTR decoded = ShrDecodeExportComment(nullptr, onLine.c_str());
    EXPECT_EQ(std::u16string(c.comment), decoded);
    ShrHeapFree(nullptr, decoded);
  }
  EXPECT_EQ(-1, ShrFormatExportHeader(nullptr, ShrEntryInfo{}, nullptr, nullptr));
}

TEST_F(ExportTest, CommentsFromOtherWritersKeepUnknownEscapes) {
  LPWSTR decoded = ShrDecodeExportComment(nullptr, u"50~ off ~x~");
  EXPECT_EQ(std::u16string(u"50~ off ~x~"), decoded);
  ShrHeapFree(nullptr, decoded);
  EXPECT_EQ(nullptr, ShrDecodeExportComment(nullptr, nullptr));
}

TEST_F(ExportTest, BinarySectionTextIsExact) {
  std::u16string path = NewLibrary("exact.qxl");
  HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READWRITE, 0);
  const std::u16string head = std::u16string(SHR_BINARY_MARKER) + u"\r\n";
  struct Case {
    std::string data;
    std::u16string text;  // after the marker line
  };
  std::vector<Case> cases = {
      {"\xAB", u"1 bytes\r\n00000000AB\r\n"},
      {"\x01\x02\x03\x04", u"4 bytes\r\n0004030201\r\n"},
      {"\x01\x02\x03\x04\xF0\x0E", u"6 bytes\r\n000403020100000EF0\r\n"},
  };
  // A full line of 499 groups, and the next one begun with its own tag. Appended, not in the list: GCC's -O2
  // bounds check takes a long text made inside a list's initializer for an overrun.
  Case full;
  full.data.assign(1996, '\x11');
  full.data += '\x7F';
  full.text = u"1997 bytes\r\n00";
  full.text.append(3992, u'1');
  full.text += u"\r\n000000007F\r\n";
  cases.push_back(std::move(full));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data.size());
    ASSERT_TRUE(Write(library, u"w_main.bin", c.data));
    LPWSTR raw = nullptr;
    int length = 0;
    ASSERT_EQ(0, ShrEntryReadBinaryText(library, u"w_main.bin", nullptr, &raw, &length));
    EXPECT_EQ(head + c.text, std::u16string(raw, static_cast<size_t>(length)));
    EXPECT_EQ(u'\0', raw[length]);
    ShrHeapFree(nullptr, raw);
  }
  ShrLibraryClose(library);
}

TEST_F(ExportTest, BinarySectionReadsBackInLinePieces) {
  std::u16string path = NewLibrary("bin.qxl");
  HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READWRITE, 0);
  std::mt19937 random(5);
  for (size_t size : {size_t{1}, size_t{4}, size_t{1996}, size_t{1997}, size_t{3992}, size_t{10001}}) {
    SCOPED_TRACE(size);
    std::string data(size, '\0');
    for (auto& c : data) c = static_cast<char>(random());
    ASSERT_TRUE(Write(library, u"w_main.bin", data));
    ShrPool* pool = ShrHeapCreate(0);
    LPWSTR raw = nullptr;
    int length = 0;
    ASSERT_EQ(0, ShrEntryReadBinaryText(library, u"w_main.bin", pool, &raw, &length));
    std::u16string section(raw, static_cast<size_t>(length));
    ShrHeapDestroy(pool);

    const std::u16string marker = SHR_BINARY_MARKER;
    ASSERT_EQ(marker + u"\r\n", section.substr(0, marker.size() + 2));
    // The reader skips the marker line and the one after it, then takes pieces of 3996 characters.
    size_t at = section.find(u"\r\n", marker.size() + 2) + 2;
    std::vector<unsigned char> back;
    for (; at < section.size(); at += SHR_BINARY_LINE_LENGTH) {
      std::u16string piece = section.substr(at, SHR_BINARY_LINE_LENGTH);
      if (at + SHR_BINARY_LINE_LENGTH < section.size()) {
        EXPECT_EQ(u"\r\n", piece.substr(piece.size() - 2)) << "every full line ends at its CR LF";
      }
      auto bytes = DecodeLine(piece);
      back.insert(back.end(), bytes.begin(), bytes.end());
    }
    std::string padded = data + std::string((4 - size % 4) % 4, '\0');
    EXPECT_EQ(padded, std::string(back.begin(), back.end()));
  }
  LPWSTR none = reinterpret_cast<LPWSTR>(0x1);
  int length = 5;
  EXPECT_EQ(-1, ShrEntryReadBinaryText(library, u"missing.bin", nullptr, &none, &length));
  EXPECT_EQ(nullptr, none);
  EXPECT_EQ(0, length);
  ASSERT_TRUE(Write(library, u"empty.bin", ""));
  EXPECT_EQ(-1, ShrEntryReadBinaryText(library, u"empty.bin", nullptr, &none, &length));
  ShrLibraryClose(library);
}
