// url_test_strings.h - string objects for the framework's tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "framework/holders/string_object_ptr.h"

namespace qxtest {

inline StringObjectPtr Str(const char16_t* text) {
  StringObjectPtr string(text);
  EXPECT_TRUE(string) << "no string object";
  return string;
}

// The held text; "<none>" for an empty holder, so that a missing value shows in a failure.
inline std::u16string TextOf(const StringObjectPtr& string) {
  LPCWSTR text = string.GetText();
  return text ? text : u"<none>";
}

}  // namespace qxtest
