// RTF documents of any origin (the rich-text control's pasted and stored texts), as UTF-16 little-endian. Any
// text gives a plain text; the control's own writer gives a document whose plain text is exactly that one, so
// written and read again it comes back unchanged. The input read as plain text must come back as well.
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
  return 0;
}
