// source_options_support_test.cpp - the library lists the command dialog reads from a target.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scc/source_options_support.h"

namespace {

// The list is split at semicolons and empty pieces are dropped wherever they stand:
// ";C:\ws\a.qxl;" gives one library and ";;" none. The vectors are compared element by element, so
// order counts too.
TEST(SourceOptionsSupportTest, LibraryListsKeepEveryLibraryPastEmptyPieces) {
  struct Case {
    std::u16string list;
    std::vector<std::u16string> libraries;
  } cases[] = {
      {u"C:\\ws\\a.qxl;;C:\\ws\\b.qxl", {u"C:\\ws\\a.qxl", u"C:\\ws\\b.qxl"}},
      {u";C:\\ws\\a.qxl;", {u"C:\\ws\\a.qxl"}},
      {u"C:\\ws\\a.qxl", {u"C:\\ws\\a.qxl"}},
      {u"", {}},
      {u";;", {}},
  };
  for (const Case& test : cases) EXPECT_EQ(test.libraries, qxlib::scc::SplitLibraryList(test.list));
}

}  // namespace
