// source_test_support.h - what the source model's tests share: classes known beyond the text, and a table of
// texts that must be refused on a given line.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "source/source_model.h"

namespace vmtest {

// Classes another entry or the machine itself would declare; names compare without regard to case.
inline qxvm::SourceParseOptions KnownClasses(std::set<std::u16string> names) {
  qxvm::SourceParseOptions options;
  options.isKnownClass = [names = std::move(names)](std::u16string_view name) {
    std::u16string lower(name);
    for (auto& c : lower)
      if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    return names.count(lower) > 0;
  };
  return options;
}

struct RefusedSource {
  const char* name;
  std::u16string_view text;
  int line;
  std::u16string_view message;  // a part of it
};

template <size_t N>
void ExpectRefused(const RefusedSource (&cases)[N], const qxvm::SourceParseOptions& options = {}) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    qxvm::SourceModel model;
    qxvm::SourceError error;
    EXPECT_FALSE(qxvm::ParseSource(c.text, options, &model, &error));
    EXPECT_EQ(c.line, error.line);
    EXPECT_NE(std::u16string::npos, error.message.find(c.message)) << text::ToUtf8(error.message);
  }
}

}  // namespace vmtest
