// metadata_reader.h - an assembly's metadata file (the form qxmt190.h states) read into its types.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace qxmt {

struct MetaMember {
  std::u16string name;
  std::u16string fullName;
  std::u16string text;  // what the browsers show: "GetTotal(int currency) returns decimal", "int Count"
};

struct MetaField {
  std::u16string name;
  LONG value = 0;
};

enum class MetaKind { Class, Struct, Enum };

struct MetaType {
  MetaKind kind = MetaKind::Class;
  std::u16string name;
  std::u16string fullName;
  std::vector<MetaMember> properties;
  std::vector<MetaMember> methods;
  std::vector<MetaField> fields;
  std::vector<MetaType> nested;
};

struct MetaAssembly {
  std::u16string name;
  std::vector<MetaType> types;  // the types no type encloses, of every namespace, in file order
};

struct MetaError {
  int line = 0;  // 1-based; 0 for the file as a whole
  std::u16string message;
};

// Reads the file's bytes. False with the first problem: an empty or binary file, a declaration out of place or
// malformed, a block left open (a truncated file).
bool ReadMetadata(std::string_view bytes, MetaAssembly* assembly, MetaError* error);

}  // namespace qxmt
