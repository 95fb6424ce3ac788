// RTF documents of any origin (the rich-text control's pasted and stored texts), as UTF-16 little-endian. Any
// text gives a plain text; the control's own writer gives a document whose plain text is exactly that one, so
// written and read again it comes back unchanged. The input read as plain text must come back as well, and so
// must a part of it written with its formats and tables.
#include <string>

#include "fuzz_support.h"
#include "rtf_text.h"

namespace {

[[noreturn]] void Fail(const char* what) { fuzz::Fail("rtf", what); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Prepare();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u16string input = fuzz::Utf16Of(data, size);
  std::u16string plain = qxrtc::RtfPlainText(input);
  if (qxrtc::RtfPlainText(qxrtc::RtfDocumentOf(plain)) != plain) Fail("a read text does not come back through its document");
  if (qxrtc::RtfPlainText(qxrtc::RtfDocumentOf(input)) != input) Fail("a text does not come back through its document");
  // A part written again with its formats reads back as that part in those formats.
  const qxrtc::RtfContent content = qxrtc::RtfRead(input);
  if (content.plain != plain) Fail("the formats change the text read");
  const size_t first = size ? data[0] % (plain.size() + 1) : 0, last = plain.size() - first / 2;
  if (first <= last) {
    const qxrtc::RtfContent part = qxrtc::RtfRead(qxrtc::RtfDocumentOf(content, first, last));
    if (part.plain != plain.substr(first, last - first)) Fail("a part does not come back through its document");
    for (const qxrtc::RtfRun& run : part.runs) {
      const size_t at = first + run.start;
      for (const qxrtc::RtfRun& shown : content.runs)
        if (shown.start <= at && at < shown.start + shown.length && !(shown.format == run.format))
          Fail("a part comes back in another format");
    }
  }
  return 0;
}
