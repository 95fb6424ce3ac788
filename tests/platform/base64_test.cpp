// Base64 conversion between binary data and text.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::u16string Encode(const std::string& bytes, DWORD flags) {
  const auto* data = reinterpret_cast<const BYTE*>(bytes.data());
  DWORD chars = 0;
  EXPECT_TRUE(CryptBinaryToStringW(data, static_cast<DWORD>(bytes.size()), flags, nullptr, &chars));
  std::u16string out(chars, u'\0');
  EXPECT_TRUE(CryptBinaryToStringW(data, static_cast<DWORD>(bytes.size()), flags, out.data(), &chars));
  out.resize(chars);
  return out;
}

bool Decode(const std::u16string& text, std::string& bytes) {
  DWORD size = 0;
  if (!CryptStringToBinaryW(text.c_str(), 0, CRYPT_STRING_BASE64, nullptr, &size, nullptr, nullptr)) return false;
  std::vector<BYTE> out(size);
  if (!CryptStringToBinaryW(text.c_str(), 0, CRYPT_STRING_BASE64, out.data(), &size, nullptr, nullptr)) return false;
  bytes.assign(out.begin(), out.begin() + size);
  return true;
}

}  // namespace

TEST(Base64, EncodesAndDecodesTheStandardVectors) {
  struct Case {
    std::string bytes;
    std::u16string text;
  };
  const Case cases[] = {{"", u""},         {"f", u"Zg=="},         {"fo", u"Zm8="},
                        {"foo", u"Zm9v"}, {"foob", u"Zm9vYg=="},  {"fooba", u"Zm9vYmE="},
                        {"foobar", u"Zm9vYmFy"}, {std::string("\0\xFF\x10", 3), u"AP8Q"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.text));
    EXPECT_EQ(c.text, Encode(c.bytes, CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF));
    std::string decoded;
    ASSERT_TRUE(Decode(c.text, decoded));
    EXPECT_EQ(c.bytes, decoded);
  }
}

TEST(Base64, BreaksLinesAtSixtyFourCharactersUnlessAskedNotTo) {
  std::string bytes(60, 'x');  // 80 characters of text
  std::u16string lines = Encode(bytes, CRYPT_STRING_BASE64);
  ASSERT_EQ(84u, lines.size());
  EXPECT_EQ(u"\r\n", lines.substr(64, 2));
  EXPECT_EQ(u"\r\n", lines.substr(82, 2));
  EXPECT_EQ(std::u16string::npos, Encode(bytes, CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF).find(u'\n'));
  std::string back;
  ASSERT_TRUE(Decode(lines, back));
  EXPECT_EQ(bytes, back);
}

TEST(Base64, RefusesTextThatIsNotBase64) {
  const std::u16string bad[] = {u"Zm9v!", u"Z", u"Zg=a", u"Zg===", u"Zm9=v"};
  for (const auto& text : bad) {
    SCOPED_TRACE(text::ToUtf8(text));
    std::string out;
    EXPECT_FALSE(Decode(text, out));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_DATA), GetLastError());
  }
}

TEST(Base64, ReportsTheSizeNeededWhenTheBufferIsTooSmall) {
  const BYTE data[] = {1, 2, 3, 4};
  DWORD chars = 4;
  WCHAR small[4];
  EXPECT_FALSE(CryptBinaryToStringW(data, 4, CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF, small, &chars));
  EXPECT_EQ(static_cast<DWORD>(ERROR_MORE_DATA), GetLastError());
  EXPECT_EQ(9u, chars);  // eight characters and the terminator

  BYTE out[2];
  DWORD size = sizeof(out);
  EXPECT_FALSE(CryptStringToBinaryW(u"AQIDBA==", 0, CRYPT_STRING_BASE64, out, &size, nullptr, nullptr));
  EXPECT_EQ(static_cast<DWORD>(ERROR_MORE_DATA), GetLastError());
  EXPECT_EQ(4u, size);
}
