// Bad sources end in an error with a line, never in a crash or a hang: empty, binary, truncated, very long
// lines, very large texts and deep nesting.
#include "source/source_model.h"

#include <random>

namespace {

using qxvm::ParseSource;
using qxvm::ParseSourceBytes;
using qxvm::SourceError;
using qxvm::SourceModel;
using namespace std::string_view_literals;

TEST(BadSource, StoredBytesThatAreNoSourceAreRefusedWithALine) {
  struct Case {
    const char* name;
    std::string bytes;
    int line;
    std::u16string_view message;
  };
  auto utf16 = [](std::u16string_view text) {
    return std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2);
  };
  const Case cases[] = {
      {"nothing", "", 1, u"empty source"},
      {"only the final NUL", std::string(2, '\0'), 1, u"empty source"},
      {"odd byte count", utf16(u"global long a\r\nglobal long b\r\n") + "x", 3, u"truncated"},
      {"cut inside a type", utf16(u"global type w from window\r\nlong a\r\nend ty"), 1, u"not closed"},
      {"control characters", utf16(u"global long a\r\nglobal \u0001long b\r\n"), 2, u"control character"},
      {"NUL inside the text", utf16(u"global long a\r\n\0global long b"sv), 2, u"control character"},
      {"a lone CR", utf16(u"global long a\rglobal long b\r\n"), 1, u"control character"},
      // A line that is no source is the error even after a line that does not parse, or a block left open.
      {"a bad line after an unexpected one", utf16(u"global long a\r\nnonsense here\r\nglobal string s = \"x\r\n"), 3,
       u"string not closed"},
      {"a bad line inside an open block", utf16(u"global type w from window\r\nlong a\r\n\u0002\r\n"), 3,
       u"control character"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SourceModel model;
    SourceError error;
    EXPECT_FALSE(ParseSourceBytes(c.bytes.data(), c.bytes.size(), {}, &model, &error));
    EXPECT_EQ(c.line, error.line);
    EXPECT_NE(std::u16string::npos, error.message.find(c.message)) << text::ToUtf8(error.message);
    EXPECT_TRUE(model.types.empty() && model.variables.empty());
  }
  // A stored entry ends with a NUL, which is not part of the text.
  std::string stored = utf16(u"global long a\r\n") + std::string(2, '\0');
  SourceModel model;
  SourceError error;
  EXPECT_TRUE(ParseSourceBytes(stored.data(), stored.size(), {}, &model, &error));
  EXPECT_EQ(1u, model.variables.size());
  EXPECT_FALSE(ParseSourceBytes(nullptr, 0, {}, &model, &error));
}

TEST(BadSource, RandomBytesNeverCrash) {
  std::mt19937 random(20261212);
  for (int round = 0; round < 200; ++round) {
    std::string bytes(1 + random() % 4000, '\0');
    for (auto& b : bytes) b = static_cast<char>(random());
    SourceModel model;
    SourceError error;
    if (!ParseSourceBytes(bytes.data(), bytes.size(), {}, &model, &error)) {
      EXPECT_GE(error.line, 1);
      EXPECT_FALSE(error.message.empty());
    }
  }
}

TEST(BadSource, LongLinesAndLargeTextsAreReadOrRefusedOnTheirLine) {
  SourceModel model;
  SourceError error;
  // A 100,000-character value is kept whole; 100,000 characters of nothing known are one bad line.
  std::u16string value(100000, u'x');
  ASSERT_TRUE(ParseSource(u"global string s = \"" + value + u"\"\r\n", {}, &model, &error));
  EXPECT_EQ(100002u, model.variables[0].value.size());
  EXPECT_FALSE(ParseSource(u"global long a\n" + std::u16string(100000, u'#') + u" (\n", {}, &model, &error));
  EXPECT_EQ(2, error.line);
  EXPECT_FALSE(ParseSource(u"global string s = \"" + value + u"\n", {}, &model, &error));
  EXPECT_EQ(1, error.line);

  // About 10 MB of stored text: many functions, then the same with its last closing line missing.
  std::u16string function = u"public function long of_f%(long al_a, ref string as_b)\r\nif al_a > 0 then\r\n"
                            u"  as_b = \"positive\"\r\nend if\r\nreturn al_a\r\nend function\r\n";
  std::u16string large;
  int count = 0;
  while (large.size() * 2 < 10'000'000) {
    std::u16string one = function;
    one.replace(one.find(u'%'), 1, text::FromUtf8(std::to_string(++count)));
    large += one;
  }
  ASSERT_TRUE(ParseSource(large, {}, &model, &error)) << text::ToUtf8(error.message);
  EXPECT_EQ(static_cast<size_t>(count), model.scripts.size());
  large.resize(large.rfind(u"end function"));
  EXPECT_FALSE(ParseSource(large, {}, &model, &error));
  EXPECT_EQ(6 * (count - 1) + 1, error.line);
  EXPECT_TRUE(model.scripts.empty());
  EXPECT_NE(std::u16string::npos, error.message.find(u"\"end function\""));

  // Deeply nested blocks need no deep recursion.
  std::u16string nested = u"public subroutine s ()\n";
  for (int i = 0; i < 100000; ++i) nested += u"if a then\n";
  for (int i = 0; i < 100000; ++i) nested += u"end if\n";
  EXPECT_TRUE(ParseSource(nested + u"end subroutine\n", {}, &model, &error));
  EXPECT_FALSE(ParseSource(nested.substr(0, nested.size() - 7) + u"end subroutine\n", {}, &model, &error));
  EXPECT_EQ(2, error.line);
}

}  // namespace
