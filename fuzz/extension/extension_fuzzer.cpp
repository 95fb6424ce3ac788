// The description text an extension module hands over (its GetDescription export), as UTF-16 little-endian.
// A description that is read gives, for each object, the user object source the library takes: that source
// parses, declares the object as its one global type and one prototype per function of the description; only a
// function declared twice keeps it from compiling, which the import then reports.
#include <win/text.h>

#include <string>
#include <vector>

#include "fuzz_support.h"
#include "source/extension_description.h"
#include "source/source_model.h"

namespace {

[[noreturn]] void Fail(const char* what) { fuzz::Fail("extension", what); }

// A function declared twice with the same argument types: its source does not compile, and the import says
// so with the compile's messages.
bool DeclaresAFunctionTwice(const qxcmp::ExtensionObject& object) {
  auto key = [](const qxcmp::ExtensionFunction& function) {
    std::u16string written = text::ToLower(function.name) + u"(";
    for (const auto& argument : function.arguments) written += text::ToLower(argument.type) + u",";
    return written;
  };
  for (size_t i = 0; i < object.functions.size(); ++i)
    for (size_t j = i + 1; j < object.functions.size(); ++j)
      if (key(object.functions[i]) == key(object.functions[j])) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Prepare();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u16string description = fuzz::Utf16Of(data, size);
  std::vector<qxcmp::ExtensionObject> objects;
  // A refused description is answered as one: its caller reads no object of it.
  if (!qxcmp::ParseExtensionDescription(description, &objects)) return 0;
  if (objects.empty()) Fail("a description read without objects");
  for (const auto& object : objects) {
    std::u16string source = qxcmp::ExtensionObjectSource(object, u"T:\\extension.dll");
    qxvm::SourceModel model;
    qxvm::SourceError error;
    if (!qxvm::ParseSource(source, {}, &model, &error)) {
      if (DeclaresAFunctionTwice(object)) continue;
      Fail("the source of a described object does not parse");
    }
    if (model.types.size() != 1 || !text::EqualNoCase(model.types[0].name, object.name) || !model.types[0].global)
      Fail("the source does not declare the described object");
    if (model.prototypes.size() != object.functions.size()) Fail("the source lost a described function");
  }
  return 0;
}
