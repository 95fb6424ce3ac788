// What a reader sees of an RTF document: text, paragraphs, tabs, escapes, characters by number and by code
// page, hidden destinations; bad documents read without harm; plain text written as RTF reads back unchanged.
#include "rtf_text.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace {

// Checks the RTF reader and the writer of plain text against tables of documents and the text each
// should give. Documents in the tables are read as UTF-16 and, where the conversion allows it,
// once more as code page bytes, and both forms must give the same text. Hidden data is tried at
// many lengths, malformed input must still give a defined text, and plain text has to survive
// being written as RTF and read back.
struct ReadCase {
  const char* name;
  std::u16string_view rtf;
  std::u16string_view plain;
};

TEST(RtfText, ReadsWhatTheDocumentShows) {
  const ReadCase cases[] = {
      {"paragraphs", uR"({\rtf1\ansi Hello\par World\par})", u"Hello\r\nWorld\r\n"},
      {"line ends of the text itself", u"{\\rtf1 one\r\ntwo\nthree}", u"onetwothree"},
      {"a backslash before a line end", u"{\\rtf1 a\\\r\nb}", u"a\r\nb"},
      {"groups and formatting", uR"({\rtf1 {\b Orv}{\i\cf15 anta} x\fs52  y})", u"Orvanta x y"},
      {"the delimiter blank", uR"({\rtf1 \tab a\tab  b\line c})", u"\ta\t b\r\nc"},
      {"control symbols", uR"({\rtf1 a\~b\-c\_d\{\}\\\|})", u"a\u00A0bc\u2011d{}\\"},
      {"named characters", uR"({\rtf1 \emdash\endash\bullet\lquote\rquote\ldblquote\rdblquote})",
       u"\u2014\u2013\u2022\u2018\u2019\u201C\u201D"},
      {"table cells", uR"({\rtf1 a\cell b\cell\row})", u"a\tb\t\r\n"},
      {"code page bytes", uR"({\rtf1\ansi caf\'e9 \'80})", u"caf\u00E9 \u20AC"},
      {"symbol font bytes", uR"({\rtf1{\fonttbl{\f0 Times;}{\f2\fcharset2 Symbol;}}a{\f2\super \'e2}\'e9})",
       u"a\uF0E2\u00E9"},
      {"default symbol font", uR"({\rtf1\deff2{\fonttbl{\f2\fcharset2 Symbol;}}\'e2\plain\'e2})", u"\uF0E2\uF0E2"},
      {"characters by number", uR"({\rtf1 \u8364?uro \u-3913?})", u"\u20ACuro \uF0B7"},
      {"longer stand-ins", uR"({\rtf1\uc2 \u8364ab c{\uc0\u65 x}})", u"\u20AC c" u"Ax"},
      {"a byte as stand-in", uR"({\rtf1 \u8212\'97!})", u"\u2014!"},
      {"hidden destinations",
       uR"({\rtf1{\info{\title QX Browser Output}{\author Quindle}}{\colortbl;\red0\green0\blue0;})"
       uR"({\stylesheet{\s0 Normal;}}{\*\generator Riched;}{\pict\wmetafile8 0100090000}shown})",
       u"shown"},
      {"binary data", uR"({\rtf1 x\bin3 {}\y})", u"xy"},
      {"stand-ins, groups and data in hidden text",
       uR"({\rtf1{\*\x \u8364ab{y}\par}c{\pict 0a\bin2 {}1b{\*\z 2c}3d}d{\fonttbl{\f0 Times;}}e})", u"cde"},
      {"words of hidden text that act beyond it",
       uR"({\rtf1{\fonttbl{\f2\fcharset2 Symbol;}}{\pict\picw5\deff2 0a}\'e2})", u"\uF0E2"},
      {"binary data after words of hidden text", uR"({\rtf1 x{\pict\picw5\bin1 }hidden}z})", u"xz"},
      {"a stand-in in hidden text", uR"({\rtf1{\pict\picw5\u65 \bin1 }x}y})", u"xy"},
      {"a font table in hidden text", uR"({\rtf1{\*\x{\fonttbl{\f3\fcharset2 Symbol;}}}\f3\'e2})", u"\uF0E2"},
      {"words of any case and number in hidden text", uR"({\rtf1{\pict\picscalex-50\Foo12 ab\'4a}c})", u"c"},
      {"code page text", u"{\\rtf1 caf\u00E9 {\\pict \u00E9}\\tab \u00E9t\u00E9}", u"caf\u00E9 \t\u00E9t\u00E9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.plain, qxrtc::RtfPlainText(c.rtf));
    // The same document as bytes of the code page reads the same.
    bool lossy = false;
    std::string bytes = text::ToAnsi(c.rtf, &lossy);
    // Bytes that lost a character in the conversion are another document, so they are not
    // compared.
    if (!lossy) EXPECT_EQ(c.plain, qxrtc::RtfPlainText(std::string_view(bytes)));
  }
}

TEST(RtfText, HiddenDataEndsAtItsFirstBraceOrBackslashWhereverItFalls) {
  // Data of every length around the blocks the reader looks at together, ended by each of the three.
  for (size_t length = 0; length <= 70; ++length) {
    const std::u16string data(length, u'a');
    const struct {
      std::u16string_view end;
      std::u16string plain;
    } ends[] = {{u"}", u"x"}, {u"{}}", u"x"}, {u"\\par}", u"x"}};
    for (const auto& end : ends) {
      SCOPED_TRACE(testing::Message() << length << " characters of data before " << text::ToUtf8(end.end));
      EXPECT_EQ(end.plain, qxrtc::RtfPlainText(u"{{\\pict " + data + std::u16string(end.end) + u"x}"));
      // The input stops inside the hidden data, with both groups still open, and gives no text.
      EXPECT_EQ(u"", qxrtc::RtfPlainText(u"{{\\pict " + data));
      const std::string bytes = text::ToAnsi(u"{{\\pict " + data + std::u16string(end.end) + u"x}");
      EXPECT_EQ(end.plain, qxrtc::RtfPlainText(std::string_view(bytes)));
      // The eight bytes are the two braces, \pict and its blank. With a length of 3 the view is
      // cut to 11 bytes, just before the end mark.
      EXPECT_EQ(u"", qxrtc::RtfPlainText(std::string_view(bytes).substr(0, 8 + length)));
    }
  }
}

TEST(RtfText, BadDocumentsReadWithoutHarm) {
  // A hundred thousand groups that are never closed: the reader has to cope with that depth and
  // still reach the text.
  std::u16string deep(100000, u'{');
  deep += u"deep";
  std::u16string binary;
  for (int i = 0; i < 0x10000; i += 7) binary += static_cast<char16_t>(i);
  const ReadCase cases[] = {
      {"empty", u"", u""},
      {"not RTF", u"plain text", u"plain text"},
      {"cut in a byte escape", uR"({\rtf1 a\')", u"a"},
      {"half a byte escape", uR"({\rtf1 a\'4)", u"a4"},
      {"cut after a backslash", u"{\\rtf1 a\\", u"a"},
      {"a number without a word", uR"({\rtf1 \u)", u""},
      {"unbalanced braces", u"}}}}abc{{{", u"abc"},
      {"a negative stand-in count", uR"({\rtf1\uc-5\u65 x})", u"Ax"},
      {"huge parameters", uR"({\rtf1 \u99999999999999?\bin99999999999 x})", u"\uFFFF"},
      {"a long word", uR"({\rtf1 \abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz x})", u"x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.plain, qxrtc::RtfPlainText(c.rtf));
    EXPECT_EQ(c.plain, qxrtc::RtfPlainText(std::string_view(text::ToAnsi(c.rtf))));
  }
  EXPECT_EQ(u"deep", qxrtc::RtfPlainText(deep));
  EXPECT_EQ(u"deep", qxrtc::RtfPlainText(std::string_view(text::ToAnsi(deep))));
  std::string bytes;
  for (int i = 0; i < 0x100; ++i) bytes += static_cast<char>(i);
  // Reading the bytes directly must match reading them after conversion, for each of the 256
  // values.
  EXPECT_EQ(qxrtc::RtfPlainText(text::FromAnsi(bytes)), qxrtc::RtfPlainText(std::string_view(bytes)));
  qxrtc::RtfPlainText(binary);  // anything may come out, as long as something does
}

TEST(RtfText, PlainTextWrittenAsRtfReadsBackUnchanged) {
  // The reader drops bare line ends in a document, so the writer has to put the lone \r and \n in
  // some other form for them to come back. The last text looks like an escape and must return as
  // the characters it is made of.
  const std::u16string_view texts[] = {
      u"",
      u"one line",
      u"a\r\nb\r\n\r\n",
      u"a lone \r and a lone \n",
      u"\t{braces} and \\backslashes\\",
      u"\u20AC, \u00E9, \uF0E2, \u0001, \uFFFF",
      u"?\\u65?",
  };
  for (std::u16string_view plain : texts) {
    std::u16string rtf = qxrtc::RtfDocumentOf(plain);
    EXPECT_TRUE(rtf.starts_with(u"{\\rtf1")) << text::ToUtf8(rtf);
    EXPECT_EQ(plain, qxrtc::RtfPlainText(rtf)) << text::ToUtf8(rtf);
  }
}

}  // namespace
