// Base64 through CryptBinaryToStringW and CryptStringToBinaryW.
#include <gtest/gtest.h>
#include <windows.h>

#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// Runs Base64 text through both directions of the conversion. Encode and Decode make the usual
// pair of calls, one with a null buffer to learn the size and one to fill a buffer of that size,
// and check the reported counts on the way, so the tests built on them cover the size rules too.
// Tests of short buffers, explicit lengths and refusals call the functions directly, because they
// need control over the arguments or expect failure.
Bytes BytesOf(std::string_view s) { return Bytes(s.begin(), s.end()); }

// Encodes the way callers do: ask the size, then fill a buffer of exactly that size.
std::u16string Encode(const Bytes& data, DWORD flags) {
  // The size asked for includes the terminator: "f" without line breaks needs 5, four characters
  // and the null.
  DWORD size = 0;
  EXPECT_TRUE(CryptBinaryToStringW(data.data(), DWORD(data.size()), flags, nullptr, &size));
  // Filled with a visible character so that the null checked below must have been written by the
  // call.
  std::u16string text(size, u'#');
  DWORD written = size;
  EXPECT_TRUE(CryptBinaryToStringW(data.data(), DWORD(data.size()), flags, text.data(), &written));
  // On success the count leaves the terminator out, so "f" gives 4 where the size query gave 5.
  EXPECT_EQ(size - 1, written);
  EXPECT_EQ(u'\0', text[written]);
  text.resize(written);
  return text;
}

// Decodes the same way; false when the text is refused.
bool Decode(std::u16string_view text, Bytes& out) {
  DWORD size = 0;
  // A view need not end in a null, while a length of 0 in the calls below means "up to the
  // terminator".
  std::u16string terminated(text);
  // The size query already reads the text, so malformed text is refused here and out keeps its old
  // content.
  if (!CryptStringToBinaryW(terminated.c_str(), 0, CRYPT_STRING_BASE64, nullptr, &size, nullptr, nullptr)) return false;
  out.assign(size, 0);
  // Both start at values a successful call must change: nothing is skipped, and the format used is
  // reported.
  DWORD skipped = 99, used = 0;
  // For empty text out.data() may be null, which makes this a second size query; it has to succeed
  // all the same.
  EXPECT_TRUE(CryptStringToBinaryW(terminated.c_str(), 0, CRYPT_STRING_BASE64, out.data(), &size, &skipped, &used));
  EXPECT_EQ(out.size(), size);
  EXPECT_EQ(0u, skipped);
  EXPECT_EQ(DWORD{CRYPT_STRING_BASE64}, used);
  return true;
}

}  // namespace

TEST(Base64, EncodesTheStandardVectors) {
  struct Case {
    std::string plain;
    std::u16string encoded;
  };
  // The lengths cover no padding, one and two padding signs. The last case reaches the two signs
  // of the alphabet: FB FF splits into 62, 63 and 60, which are "+", "/" and "8".
  const Case cases[] = {
      {"", u""},
      {"f", u"Zg=="},
      {"fo", u"Zm8="},
      {"foo", u"Zm9v"},
      {"foob", u"Zm9vYg=="},
      {"fooba", u"Zm9vYmE="},
      {"foobar", u"Zm9vYmFy"},
      {"\xFB\xFF", u"+/8="},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.plain);
    EXPECT_EQ(c.encoded, Encode(BytesOf(c.plain), CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF));
    // With breaks allowed even a short line ends in one, but empty input gives no line and so no
    // break.
    EXPECT_EQ(c.encoded.empty() ? c.encoded : c.encoded + u"\r\n", Encode(BytesOf(c.plain), CRYPT_STRING_BASE64));
    Bytes decoded;
    ASSERT_TRUE(Decode(c.encoded, decoded));
    EXPECT_EQ(BytesOf(c.plain), decoded);
  }
}

TEST(Base64, BreaksLinesEverySixtyFourCharacters) {
  struct Case {
    const char* name;
    size_t bytes;
    DWORD flags;
    std::vector<size_t> lineLengths;  // each line, without its break
    std::u16string lineBreak;
  };
  // Three bytes make four characters, so 48 bytes fill a line of 64 exactly and 49 spill 4 onto
  // the next. Without breaks 100 bytes need 34 groups, 136 characters.
  const Case cases[] = {
      {"one full line", 48, CRYPT_STRING_BASE64, {64}, u"\r\n"},
      {"full line and a bit", 49, CRYPT_STRING_BASE64, {64, 4}, u"\r\n"},
      {"two full lines", 96, CRYPT_STRING_BASE64, {64, 64}, u"\r\n"},
      {"line feeds only", 49, CRYPT_STRING_BASE64 | CRYPT_STRING_NOCR, {64, 4}, u"\n"},
      {"no breaks", 100, CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF, {136}, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes data(c.bytes, 0x5A);
    std::u16string text = Encode(data, c.flags);
    std::u16string expected;
    size_t at = 0;
    for (size_t length : c.lineLengths) {
      // Builds the expected text from the output's own pieces, so this checks where the breaks
      // fall; the decoding below checks the content.
      expected += text.substr(at, length) + c.lineBreak;
      EXPECT_EQ(std::u16string::npos, text.substr(at, length).find_first_of(u"\r\n"));
      // For 49 bytes the second line starts at 64 + 2 = 66, and the text ends at 66 + 4 + 2 = 72.
      at += length + c.lineBreak.size();
    }
    EXPECT_EQ(expected, text);
    Bytes decoded;
    ASSERT_TRUE(Decode(text, decoded));
    EXPECT_EQ(data, decoded);
  }
}

TEST(Base64, RoundTripsBinaryDataOfEveryLength) {
  // A fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::mt19937 random(1234);
  // Covers all remainders of three many times, and full lines at 48, 96, 144 and 192 bytes.
  for (size_t length = 0; length <= 200; ++length) {
    SCOPED_TRACE(length);
    Bytes data(length);
    for (auto& b : data) b = static_cast<BYTE>(random());
    for (DWORD flags : {DWORD{CRYPT_STRING_BASE64}, DWORD{CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF}}) {
      Bytes decoded;
      ASSERT_TRUE(Decode(Encode(data, flags), decoded));
      ASSERT_EQ(data, decoded);
    }
  }
  // Holds each byte value once, which random data does not guarantee.
  Bytes every(256);
  for (size_t i = 0; i < every.size(); ++i) every[i] = static_cast<BYTE>(i);
  Bytes decoded;
  ASSERT_TRUE(Decode(Encode(every, CRYPT_STRING_BASE64), decoded));
  EXPECT_EQ(every, decoded);
}

TEST(Base64, TooSmallBuffersFailWithTheSizeNeeded) {
  const Bytes data = BytesOf("foobar");
  WCHAR text[16];
  DWORD size = 8;  // "Zm9vYmFy" needs 9 with the terminator
  EXPECT_FALSE(CryptBinaryToStringW(data.data(), 6, CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF, text, &size));
  EXPECT_EQ(DWORD{ERROR_MORE_DATA}, GetLastError());
  EXPECT_EQ(9u, size);

  BYTE bytes[8];
  // The count passed in is the limit, not the array's real size: 5 is one short of "foobar", and
  // the failing call puts 6 in its place.
  DWORD byteCount = 5;
  EXPECT_FALSE(CryptStringToBinaryW(u"Zm9vYmFy", 0, CRYPT_STRING_BASE64, bytes, &byteCount, nullptr, nullptr));
  EXPECT_EQ(DWORD{ERROR_MORE_DATA}, GetLastError());
  EXPECT_EQ(6u, byteCount);
  // An exact fit is enough, since decoded bytes get no terminator.
  byteCount = 6;
  EXPECT_TRUE(CryptStringToBinaryW(u"Zm9vYmFy", 0, CRYPT_STRING_BASE64, bytes, &byteCount, nullptr, nullptr));
  EXPECT_EQ("foobar", std::string(bytes, bytes + byteCount));
}

TEST(Base64, SkipsBlanksAndHonoursAnExplicitLength) {
  struct Case {
    const char* name;
    std::u16string text;
    DWORD length;
  };
  // Length 0 reads up to the terminator; otherwise reading stops after that many characters. The
  // last text is 13 units long with a null at index 8, and its length of 8 stops just before it.
  const Case cases[] = {
      {"line breaks", u"Zm9v\r\nYmFy\r\n", 0},
      {"blanks and tabs anywhere", u" Zm 9v\tYm\nFy ", 0},
      {"length stops before garbage", u"Zm9vYmFy!!!", 8},
      {"length covers the terminator's place", std::u16string(u"Zm9vYmFy\0Zg==", 13), 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BYTE bytes[16];
    DWORD count = sizeof bytes;
    ASSERT_TRUE(CryptStringToBinaryW(c.text.c_str(), c.length, CRYPT_STRING_BASE64, bytes, &count, nullptr, nullptr));
    EXPECT_EQ("foobar", std::string(bytes, bytes + count));
  }
}

TEST(Base64, MalformedTextIsRefused) {
  // Among the faults are missing, surplus or misplaced padding, text after the padding, the
  // URL-style signs "-" and "_", a letter outside ASCII and an embedded null.
  const std::u16string cases[] = {
      u"Z",         u"Zg",   u"Zg=",      u"Zm9vY", u"Zm9v!",    u"=Zm9",       u"Z===",
      u"Zg===",     u"Zm=v", u"Zg==Zg==", u"Zg==x", u"Zm9v-_8=", u"Zm9v\u00e9", std::u16string(u"Zm9v\0", 5),
      u"Zm9vYg===",
  };
  for (const auto& text : cases) {
    SCOPED_TRACE(testing::PrintToString(text::ToUtf8(text)));
    // More room than any of these texts could need, so a refusal cannot be about space.
    DWORD size = 64;
    BYTE bytes[64];
    // Cleared so that a code left by the previous case cannot satisfy the check below.
    SetLastError(0);
    // The length is passed explicitly so that the null in "Zm9v\0" counts as text; with length 0
    // that case would end there and decode as "foo".
    EXPECT_FALSE(
        CryptStringToBinaryW(text.c_str(), DWORD(text.size()), CRYPT_STRING_BASE64, bytes, &size, nullptr, nullptr));
    EXPECT_EQ(DWORD{ERROR_INVALID_DATA}, GetLastError());
  }
}

TEST(Base64, BadArgumentsAreRefused) {
  BYTE data[1] = {1};
  DWORD size = 0;
  EXPECT_FALSE(CryptBinaryToStringW(data, 1, 4 /* hexadecimal */, nullptr, &size));
  EXPECT_EQ(DWORD{ERROR_INVALID_PARAMETER}, GetLastError());
  // With no size pointer there is nowhere to report a result, so even a size query fails.
  EXPECT_FALSE(CryptBinaryToStringW(data, 1, CRYPT_STRING_BASE64, nullptr, nullptr));
  EXPECT_FALSE(CryptBinaryToStringW(nullptr, 1, CRYPT_STRING_BASE64, nullptr, &size));
  EXPECT_FALSE(CryptStringToBinaryW(u"Zg==", 0, CRYPT_STRING_BASE64, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(DWORD{ERROR_INVALID_PARAMETER}, GetLastError());
  EXPECT_FALSE(CryptStringToBinaryW(nullptr, 0, CRYPT_STRING_BASE64, nullptr, &size, nullptr, nullptr));
}
