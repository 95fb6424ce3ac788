// Text files of any origin read with encoding detection, the way export files and sources are read: the first
// input byte sets how many characters each read asks for, the rest is the file. Reads end, never give more
// characters than the file has bytes, and the text read writes back in the detected encoding and reads back
// the same (HEXASCII included).
#include <qxshr190.h>
#include <windows.h>

#include <string>

#include "fuzz_support.h"

namespace {

[[noreturn]] void Fail(const char* what) { fuzz::Fail("textfile", what); }

// The whole text from the file's start, read in pieces of maxChars; false when the reads do not end.
bool ReadAll(LPCWSTR path, int maxChars, DWORD& encoding, std::u16string& text, size_t fileSize) {
  HANDLE file = CreateFileW(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) Fail("cannot open the file");
  std::u16string block(static_cast<size_t>(maxChars) + 1, u'\0');
  bool ended = false;
  // Each read takes at least one byte, so a file of n bytes ends within n + 1 reads.
  for (size_t reads = 0; reads <= fileSize + 1; ++reads) {
    void* address = block.data();
    int read = ShrFileReadText(nullptr, 0, file, &address, maxChars, 1, &encoding, 0);
    if (read < 0 || read > maxChars) Fail("a read answers more than it was asked");
    if (read == 0) {
      ended = true;
      break;
    }
    text.append(block.data(), static_cast<size_t>(read));
  }
  CloseHandle(file);
  return ended;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Prepare();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  int maxChars = 1 + data[0] % 64 * (data[0] >= 128 ? 64 : 1);
  const std::string host = fuzz::Prepare().drive + "/text.txt";
  if (!fuzz::WriteHostFile(host, data + 1, size - 1)) Fail("cannot write the file");

  DWORD encoding = SHR_ENCODING_DETECT;
  std::u16string text;
  if (!ReadAll(u"T:\\text.txt", maxChars, encoding, text, size - 1)) Fail("the reads do not end");
  if (text.size() > size - 1) Fail("more characters than the file has bytes");
  if (encoding != SHR_ENCODING_ANSI && encoding != SHR_ENCODING_UTF8 && encoding != SHR_ENCODING_UNICODE_LE &&
      encoding != SHR_ENCODING_HEXASCII)
    Fail("detection answers no encoding");

  HANDLE out = CreateFileW(u"T:\\again.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (out == INVALID_HANDLE_VALUE) Fail("cannot create the copy");
  int written = ShrFileWriteText(nullptr, out, text.data(), static_cast<int>(text.size()), nullptr, 0, encoding);
  CloseHandle(out);
  // ANSI cannot hold every character an ANSI file decodes to; the writer then refuses, which is its promise.
  if (!written) {
    if (encoding != SHR_ENCODING_ANSI) Fail("the text read does not write back");
    return 0;
  }
  DWORD again = encoding;
  std::u16string reread;
  if (!ReadAll(u"T:\\again.txt", 4000, again, reread, 5 * text.size() + 16)) Fail("the copy's reads do not end");
  if (reread != text) Fail("the text written back reads differently");
  return 0;
}
