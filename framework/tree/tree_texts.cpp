// tree_texts.cpp - texts of the tree browser from the module's string table.
#include "framework/tree/tree_texts.h"

#include "framework/module_instance.h"

namespace qxlib {
namespace {

constexpr int kTextCapacity = 256;

}  // namespace

std::u16string LoadTreeText(UINT id) {
  WCHAR text[kTextCapacity] = {};
  int length = LoadStringW(ModuleInstance(), id, text, kTextCapacity);
  return std::u16string(text, length > 0 ? static_cast<size_t>(length) : 0);
}

bool TypeIsText(const StringObjectPtr& type, UINT id) {
  return type && text::EqualNoCase(text::View(type.GetText()), LoadTreeText(id));
}

}  // namespace qxlib
