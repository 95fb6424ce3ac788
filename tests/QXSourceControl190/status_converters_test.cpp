// The engine's file states in the words of the Git and Subversion client libraries.
#include <gtest/gtest.h>

#include "clients/status_converters.h"

using namespace SourceControlNS;

namespace {

struct Case {
  LONG in;
  LONG out;
};

void ExpectConversions(LONG (IFileStatusConverter::*convert)(LONG), IFileStatusConverter& converter,
                       std::initializer_list<Case> cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "0x" << std::hex << c.in);
    EXPECT_EQ(c.out, (converter.*convert)(c.in));
  }
}

TEST(GitStatusConverter, FromTheLibrarysFlagsTheFirstMatchWins) {
  CGitFileStatusConverter git;
  ExpectConversions(&IFileStatusConverter::FromClientStatus, git,
                    {
                        {0, 4},                // unchanged
                        {0x4, 16},             // deleted from the index
                        {0x4 | 0x80, 16},      // ... whatever else the file shows
                        {0x4 | 0x8000, 16},
                        {0x1, 3},              // new in the index
                        {0x80, 3},             // new in the work tree
                        {0x1 | 0x100, 3},      // new wins over modified
                        {0x100, 1},            // modified in the work tree
                        {0x2, 1},              // modified in the index
                        {0x2 | 0x200, 1},      // modified wins over deleted in the work tree
                        {0x200, 3},            // deleted in the work tree: to be added again
                        {0x1000, 3},           // unreadable
                        {0x8000, 15},          // conflicted
                        {0x8000 | 0x100, 1},   // modified is tested before conflicted
                        {0x4000, 0},           // ignored: no state of the engine
                        {0x8, 0},              // renamed in the index
                    });
}

TEST(GitStatusConverter, ToTheLibrarysFlags) {
  CGitFileStatusConverter git;
  ExpectConversions(&IFileStatusConverter::ToClientStatus, git,
                    {{1, 0x100}, {3, 0x80}, {4, 0}, {15, 0x8000}, {0, -1}, {14, -1}, {16, -1}, {2, -1}});
}

TEST(SvnStatusConverter, FromTheWorkingCopyStates) {
  CSvnFileStatusConverter svn;
  ExpectConversions(&IFileStatusConverter::FromClientStatus, svn,
                    {
                        {2, 3},    // unversioned
                        {4, 3},    // added
                        {5, 3},    // missing
                        {3, 4},    // normal
                        {6, 16},   // deleted
                        {8, 1},    // modified
                        {10, 15},  // conflicted
                        {15, 14},  // normal and locked here
                        {1, 0},    // none
                        {7, 0},    // replaced
                        {9, 0},    // merged
                        {11, 0},   // ignored
                        {14, 0},   // incomplete
                        {0, 0},
                        {-1, 0},
                    });
}

TEST(SvnStatusConverter, ToTheWorkingCopyStatesWithUnversionedForTheRest) {
  CSvnFileStatusConverter svn;
  ExpectConversions(&IFileStatusConverter::ToClientStatus, svn,
                    {{1, 8}, {4, 3}, {15, 10}, {16, 6}, {3, 2}, {14, 2}, {0, 2}, {-1, 2}});
}

}  // namespace
