// Assembly metadata files (".qxm") of any origin, as the .NET browsers read them. A refused file names its
// problem and keeps no types. A read file follows the form's naming: a type's full name ends with its name after
// the names that enclose it, a member's adds its own. Written back in the form and read again, it gives the
// same types.
#include <string>
#include <string_view>
#include <win/text.h>

#include "fuzz_support.h"
#include "metadata_reader.h"

namespace {

// Takes an input through one round trip: read, check, write as text, read again, compare. An input
// the reader refuses is only checked for its problem and for leftovers, and the run ends there. An
// accepted assembly passes CheckType type by type before WriteAssembly runs, because the writer
// cuts each namespace out of a full name and relies on the name rule already checked. SameType
// then compares the two trees. Fail does not return, so code after a check may count on what it
// established.
[[noreturn]] void Fail(const char* what) { fuzz::Fail("metadata", what); }

// Goes down the tree with each type's full name as the next outer. An empty outer marks a
// top-level type, whose name may follow a namespace: "B" passes with the full name "A.B". Nested
// inside it, "C" must be exactly "A.B.C".
void CheckType(const qxmt::MetaType& type, const std::u16string& outer, int depth) {
  // Top-level types start at depth 1, so 32 levels pass and the 33rd fails, before the recursion
  // goes further.
  if (depth > 32) Fail("types nest deeper than the form allows");
  if (type.name.empty()) Fail("a type without a name");
  if (outer.empty() ? !(type.fullName == type.name || type.fullName.ends_with(u"." + type.name))
                    : type.fullName != outer + u"." + type.name)
    Fail("a type's full name is not its enclosing names and its own");
  if (type.kind == qxmt::MetaKind::Enum && (!type.properties.empty() || !type.methods.empty() || !type.nested.empty()))
    Fail("an enumeration holds more than fields");
  if (type.kind != qxmt::MetaKind::Enum && !type.fields.empty()) Fail("a class or structure holds fields");
  for (const auto* members : {&type.properties, &type.methods})
    for (const auto& member : *members)
      if (member.name.empty() || member.fullName != type.fullName + u"." + member.name) Fail("a member's full name");
  for (const auto& nested : type.nested) CheckType(nested, type.fullName, depth + 1);
}

// The type as the form writes it.
void WriteType(const qxmt::MetaType& type, std::u16string* out) {
  const char16_t* keyword = type.kind == qxmt::MetaKind::Enum     ? u"enum"
                            : type.kind == qxmt::MetaKind::Struct ? u"struct"
                                                                  : u"class";
  *out += std::u16string(keyword) + u" " + type.name + u"\n";
  for (const auto& property : type.properties) *out += u"property " + property.text + u"\n";
  for (const auto& method : type.methods) *out += u"method " + method.text + u"\n";
  // The number is written in decimal; name and value are also all that SameType compares of a
  // field.
  for (const auto& field : type.fields) *out += u"field " + field.name + u" = " + text::FromUtf8(std::to_string(field.value)) + u"\n";
  // Nested types go before the "end" line, while the enclosing type is still open, and without a
  // namespace of their own.
  for (const auto& nested : type.nested) WriteType(nested, out);
  *out += u"end " + std::u16string(keyword) + u"\n";
}

std::string WriteAssembly(const qxmt::MetaAssembly& assembly) {
  std::u16string out = u"assembly " + assembly.name + u"\n";
  for (const auto& type : assembly.types) {
    // What precedes the name: "A.B.C" with the name "C" leaves "A.B.", and "A.B" once the dot is
    // popped. The subtraction needs a full name at least as long as the name, which CheckType
    // ensures.
    std::u16string space = type.fullName.substr(0, type.fullName.size() - type.name.size());
    if (!space.empty()) {
      space.pop_back();  // its dot
      out += u"namespace " + space + u"\n";
    }
    WriteType(type, &out);
    if (!space.empty()) out += u"end namespace\n";
  }
  out += u"end assembly\n";
  return text::ToUtf8(out);
}

bool SameMembers(const std::vector<qxmt::MetaMember>& a, const std::vector<qxmt::MetaMember>& b) {
  if (a.size() != b.size()) return false;
  // Members are compared by position, so a changed order counts as a difference.
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].name != b[i].name || a[i].fullName != b[i].fullName || a[i].text != b[i].text) return false;
  return true;
}

bool SameType(const qxmt::MetaType& a, const qxmt::MetaType& b) {
  if (a.kind != b.kind || a.name != b.name || a.fullName != b.fullName || !SameMembers(a.properties, b.properties) ||
      !SameMembers(a.methods, b.methods) || a.fields.size() != b.fields.size() || a.nested.size() != b.nested.size())
    return false;
  // The sizes compared above keep the index within both lists, here and for the nested types.
  for (size_t i = 0; i < a.fields.size(); ++i)
    if (a.fields[i].name != b.fields[i].name || a.fields[i].value != b.fields[i].value) return false;
  for (size_t i = 0; i < a.nested.size(); ++i)
    if (!SameType(a.nested[i], b.nested[i])) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Prepare();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qxmt::MetaAssembly assembly;
  qxmt::MetaError error;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (!qxmt::ReadMetadata(bytes, &assembly, &error)) {
    if (error.message.empty()) Fail("a refusal without its problem");
    if (!assembly.types.empty() || !assembly.name.empty()) Fail("a refused file kept types");
    if (error.line < 0) Fail("a problem on a negative line");
    return 0;
  }
  if (assembly.name.empty()) Fail("an assembly without a name");
  for (const auto& type : assembly.types) CheckType(type, u"", 1);
  qxmt::MetaAssembly again;
  if (!qxmt::ReadMetadata(WriteAssembly(assembly), &again, &error)) Fail("the written form does not read again");
  // Equal counts are settled first, since the loop below indexes both lists by one count.
  if (again.name != assembly.name || again.types.size() != assembly.types.size()) Fail("read again, the types differ");
  for (size_t i = 0; i < again.types.size(); ++i)
    if (!SameType(again.types[i], assembly.types[i])) Fail("read again, a type differs");
  return 0;
}
