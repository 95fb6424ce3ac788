// Orvalang sources and compiled entries from libraries of any origin. The input is parsed as a stored source
// entry (UTF-16 little-endian); a source that parses compiles into an entry that decodes back. The same bytes
// are also decoded as a compiled entry, which the machine reads from libraries it did not write.
#include <string>

#include "fuzz_support.h"
#include "source/compiled_entry.h"
#include "source/source_model.h"

namespace {

[[noreturn]] void Fail(const char* what) { fuzz::Fail("orvalang", what); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Prepare();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qxvm::CompiledEntry decoded;
  qxvm::DecodeCompiledEntry(data, size, &decoded);

  qxvm::SourceParseOptions options;
  qxvm::SourceModel model;
  qxvm::SourceError error;
  if (!qxvm::ParseSourceBytes(data, size, options, &model, &error)) {
    if (error.line < 0) Fail("an error on a negative line");
    return 0;
  }
  std::string source(reinterpret_cast<const char*>(data), size);
  std::string compiled = qxvm::EncodeCompiledEntry(u'u', 1, qxvm::SourceDigest(source), model);
  qxvm::CompiledEntry entry;
  if (!qxvm::DecodeCompiledEntry(compiled.data(), compiled.size(), &entry)) Fail("a compiled entry does not decode");
  if (entry.model.scripts.size() != model.scripts.size() || entry.model.variables.size() != model.variables.size() ||
      entry.model.types.size() != model.types.size())
    Fail("the compiled entry lost declarations");
  return 0;
}
