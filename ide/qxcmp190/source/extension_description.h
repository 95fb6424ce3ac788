// extension_description.h - the objects an extension module describes, and the sources made of them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qxcmp {

struct ExtensionArgument {
  bool byRef = false;
  std::u16string type;
  std::u16string name;
};

struct ExtensionFunction {
  bool subroutine = false;
  std::u16string returnType;  // functions only
  std::u16string name;
  std::vector<ExtensionArgument> arguments;
};

struct ExtensionObject {
  std::u16string name;
  std::u16string ancestor;
  std::vector<ExtensionFunction> functions;
};

// Reads a description as qxcmp190.h gives its syntax; false when the text breaks it or declares no object.
bool ParseExtensionDescription(std::u16string_view text, std::vector<ExtensionObject>* objects);

// The user object source of an object whose functions the module file provides.
std::u16string ExtensionObjectSource(const ExtensionObject& object, std::u16string_view moduleFile);

}  // namespace qxcmp
