// gridlet_description.h - a Gridlet read from the first library of a list that holds it.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <string_view>

#include "source/form_model.h"

namespace qxgte {

// What GteCreateDescription hands out and GteCreateControl consumes. The form is shared with the control
// made from it, which outlives the description.
struct GridletDescription {
  static constexpr DWORD kTag = 0x44544751;  // "QGTD"
  DWORD tag = kTag;
  std::u16string library;  // the library it was read from
  std::u16string name;
  std::shared_ptr<const qxvm::GridletForm> form;
};

// The description behind a creation parameter, or null when it is not one.
GridletDescription* DescriptionFromHandle(void* handle);

// Reads the Gridlet from the libraries in list order. Null with last error set: ERROR_FILE_NOT_FOUND when none
// holds it, ERROR_INVALID_DATA when the first that does holds one that cannot be read.
std::unique_ptr<GridletDescription> ReadGridletDescription(const LPCWSTR* libraries, LONG count,
                                                           std::u16string_view name);

}  // namespace qxgte
