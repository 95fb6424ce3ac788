// Dates read from files and settings: ShrParseDateTime leaves its result untouched on a text it refuses, and a
// date it accepts, written again with the IDE's general pattern, reads back as the same time. The input is also
// a pattern for the formatters, which write within the capacity they are given and end what they write. Each
// input byte is one character, held in a buffer of exactly its length, so any read past its end is caught.
#include <qxshr190.h>

#include <memory>
#include <string>

#include "fuzz_support.h"

namespace {

[[noreturn]] void Fail(const char* what) { fuzz::Fail("datetime", what); }

bool Same(const ShrTime& a, const ShrTime& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute &&
         a.second == b.second;
}

// A formatter's result in a buffer of capacity characters, checked for its bounds.
template <typename Format>
void CheckBounded(int capacity, Format format) {
  std::unique_ptr<char16_t[]> out(new char16_t[static_cast<size_t>(capacity)]);
  const int length = format(out.get(), capacity);
  if (length < 0 || length >= capacity) Fail("a formatter gave a length outside its buffer");
  if (out[static_cast<size_t>(length)] != 0) Fail("a formatter did not end its text");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Prepare();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<char16_t[]> text(new char16_t[size + 1]);
  for (size_t i = 0; i < size; ++i) text[i] = data[i];
  text[size] = 0;

  const ShrTime untouched{1, 2, 3, 4, 5, 6};
  ShrTime parsed = untouched;
  if (!ShrParseDateTime(text.get(), &parsed)) {
    if (!Same(parsed, untouched)) Fail("a refused text changed the result");
  } else {
    char16_t pattern[64];
    ShrFormatDateTime(u"[GENERAL] [TIME]", pattern, 64);
    char16_t written[64];
    ShrFormatFileTime(&parsed, pattern, written, 64);
    ShrTime again = untouched;
    if (!ShrParseDateTime(written, &again)) Fail("an accepted date, written again, does not read");
    if (!Same(parsed, again) || ShrCompareTime(&parsed, &again) != 0) Fail("an accepted date read back as another");
  }

  const ShrTime sample{124, 0, 5, 9, 7, 3};
  for (int capacity : {1, 2, 7, 64}) {
    CheckBounded(capacity, [&](char16_t* out, int room) { return ShrFormatDateTime(text.get(), out, room); });
    CheckBounded(capacity, [&](char16_t* out, int room) { return ShrFormatFileTime(&sample, text.get(), out, room); });
  }
  return 0;
}
