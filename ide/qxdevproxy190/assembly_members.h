// assembly_members.h - the types and methods an assembly's metadata declares, as the metadata library reads
// them.
#pragma once

#include <string>
#include <vector>

namespace qxdevproxy {

struct AssemblyMethod {
  std::u16string fullName;  // "Sales.Order.GetTotal"
  std::u16string text;      // "GetTotal(int currency) returns decimal"
};

struct AssemblyType {
  std::u16string fullName;  // "Sales.Order", nested types joined with "."
  std::vector<AssemblyMethod> methods;
};

// The assembly's types in the metadata's order, each followed by its nested types. False when the metadata
// library is missing or refuses the file (missing, unreadable or malformed).
bool ReadAssemblyTypes(const std::u16string& metadataPath, std::vector<AssemblyType>* types);

}  // namespace qxdevproxy
