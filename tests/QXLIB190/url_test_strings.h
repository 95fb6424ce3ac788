// url_test_strings.h - string objects for the framework's tests.
#pragma once

#include <gtest/gtest.h>
#include <qxshr190.h>

#include <string>

namespace qxtest {

inline platform::ComRef<IStringObject> Str(const char16_t* text) {
  platform::ComRef<IStringObject> string;
  EXPECT_EQ(S_OK, ShrStringCreate(text, string.Out()));
  return string;
}

// The text of a string object; "<none>" for null, so that a missing value shows in a failure.
inline std::u16string TextOf(IStringObject* string) {
  LPCWSTR buffer = nullptr;
  if (!string || FAILED(string->GetBuffer(&buffer)) || !buffer) return u"<none>";
  return buffer;
}

}  // namespace qxtest
