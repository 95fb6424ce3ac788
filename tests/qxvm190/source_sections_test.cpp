// The sections a library search walks: every header with its kind, every body through its closing line.
#include <qxvm190.h>

namespace {

// Runs source text through VmParseSourceSections and compares the resulting table, entry by entry,
// with a handwritten list of sections. Sections() makes the call, copies each entry into a Section
// and frees the results, so the tests compare plain values. A source that yields no text comes
// back as an empty list, after a check that the table and count were cleared.
struct Section {
  // In the expected tables 1 marks a body; the other values tell headers apart, such as 3 for a
  // type, 5 for a function and 6 for a subroutine.
  LONG kind;
  // Counted from 1 in the source, blank lines included.
  LONG line;
  std::u16string text;
  bool operator==(const Section&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Section;
// a failed comparison then prints readable text.
void PrintTo(const Section& s, std::ostream* out) {
  *out << s.kind << "@" << s.line << ":" << text::ToUtf8(s.text);
}

std::vector<Section> Sections(std::u16string_view source) {
  VmSourceSection* table = nullptr;
  // Starts at a value no result can have, so the zero expected on failure must have been written
  // by the call.
  LONG count = -1;
  LPWSTR text = VmParseSourceSections(nullptr, source.data(), static_cast<LONG>(source.size()), &table, &count, 0);
  std::vector<Section> sections;
  if (!text) {
    EXPECT_EQ(nullptr, table);
    EXPECT_EQ(0, count);
    return sections;
  }
  for (LONG i = 0; i < count; ++i) {
    EXPECT_EQ(0, table[i].text[table[i].length]) << "each text is also NUL-terminated";
    sections.push_back({table[i].kind, table[i].line, std::u16string(table[i].text, static_cast<size_t>(table[i].length))});
  }
  // Both blocks are the caller's to free, and only after the loop has copied the strings out.
  ShrFree(table);
  ShrFree(text);
  return sections;
}

TEST(SourceSections, EachHeaderHasItsKindAndEachBodyRunsThroughItsClosingLine) {
  const char16_t source[] =
      u"forward\r\nglobal type w_main from window\r\nend type\r\nend forward\r\n"
      u"\r\n"
      u"global type w_main from window\r\nstring Title = \"Main\"\r\nevent ue_go ()\r\nend type\r\n"
      u"global w_main w_main\r\n"
      u"shared variables\r\nlong sl_a\r\nend variables\r\n"
      u"type variables\r\nlong il_b\r\nend variables\r\n"
      u"global variables\nstring gs_c\nend variables\n"
      u"type prototypes\r\npublic function long of_a (long x)\r\nprivate subroutine of_b ()\r\nend prototypes\r\n"
      u"public function long of_a (long x)\r\n// why\r\n\r\nreturn x\r\nend function\r\n"
      u"private subroutine of_b ()\r\nend subroutine\r\n"
      u"on w_main.open\r\nif true then\r\nend if\r\nend on\r\n"
      u"on ue_go;\r\nend on\r\n";
  std::vector<Section> expected = {
      {2, 1, u"forward\r\nglobal type w_main from window\r\nend type\r\nend forward\r\n"},
      {3, 6, u"global type w_main from window\r\n"},
      {1, 7, u"string Title = \"Main\"\r\nevent ue_go ()\r\nend type\r\n"},
      {9, 10, u"global w_main w_main\r\n"},
      {1, 10, u"global w_main w_main\r\n"},
      {7, 11, u"shared variables\r\n"},
      {1, 12, u"long sl_a\r\nend variables\r\n"},
      {8, 14, u"type variables\r\n"},
      {1, 15, u"long il_b\r\nend variables\r\n"},
      {9, 17, u"global variables\r\n"},
      {1, 18, u"string gs_c\r\nend variables\r\n"},
      {2, 20, u"type prototypes\r\n"},
      {5, 21, u"public function long of_a (long x);"},
      {6, 22, u"private subroutine of_b ();"},
      {2, 23, u"end prototypes\r\n"},
      {5, 24, u"public function long of_a (long x);"},
      {1, 25, u"// why\r\n\r\nreturn x\r\nend function\r\n"},
      {6, 29, u"private subroutine of_b ();"},
      {1, 30, u"end subroutine\r\n"},
      {4, 31, u"on w_main.open\r\n"},
      {1, 32, u"if true then\r\nend if\r\nend on\r\n"},
      {4, 35, u"on ue_go;\r\n"},
      {1, 36, u"end on\r\n"},
  };
  EXPECT_EQ(expected, Sections(source));
}

// "prototypes" opens a block only after forward, type or global, as the parser reads it: elsewhere it is a
// name, and the section walk must not look for an "end prototypes" that never comes.
TEST(SourceSections, APrototypesNameOutsideItsBlockIsNoBlock) {
  std::vector<Section> expected = {
      {4, 1, u"on prototypes\r\n"},
      {1, 2, u"end on\r\n"},
      {8, 3, u"type variables\r\n"},
      {1, 4, u"long prototypes\r\nend variables\r\n"},
  };
  EXPECT_EQ(expected, Sections(u"on prototypes\r\nend on\r\ntype variables\r\nlong prototypes\r\nend variables\r\n"));
}

// The source is text with a length: a NUL inside a string literal is one of its characters.
TEST(SourceSections, ANulInAStringLiteralIsKeptWithTheRestOfItsSection) {
  using namespace std::string_literals;
  using namespace std::string_view_literals;
  // The s suffix keeps the full length; a plain literal would end at its first NUL when converted
  // to a string.
  std::vector<Section> expected = {
      {9, 1, u"global variables\r\n"},
      {1, 2, u"string gs_a = \"x\0y\"\r\nstring gs_b = 'z'\r\nend variables\r\n"s},
      {4, 5, u"on open\r\n"},
      {1, 6, u"gs_a = \"\0\"\r\nend on\r\n"s},
  };
  EXPECT_EQ(expected, Sections(u"global variables\r\nstring gs_a = \"x\0y\"\r\nstring gs_b = 'z'\r\nend variables\r\n"
                               u"on open\r\ngs_a = \"\0\"\r\nend on\r\n"sv));
}

TEST(SourceSections, ASourceThatDoesNotParseHasNone) {
  // There is no "end type" to close the block.
  EXPECT_TRUE(Sections(u"global type w from window\r\n").empty());
  EXPECT_TRUE(Sections(u"").empty());
  // Both outputs start out non-zero to show that the failing call resets them.
  VmSourceSection* table = reinterpret_cast<VmSourceSection*>(1);
  LONG count = 5;
  EXPECT_EQ(nullptr, VmParseSourceSections(nullptr, nullptr, 3, &table, &count, 0));
  EXPECT_EQ(nullptr, table);
  EXPECT_EQ(0, count);
}

}  // namespace
