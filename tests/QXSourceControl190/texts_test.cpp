// The engine's string table and the texts of error codes.
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "output/error_texts.h"
#include "output/resource_strings.h"

using namespace SourceControlNS;

// Checks the texts that LoadResourceString finds by id and those that GetErrorText finds by kind
// and code. The two fall back differently: an id the table lacks gives an empty text, while an
// unknown error gives its number as text. The last test looks up errors from eight threads at once
// to show that they don't disturb each other's results.
TEST(EngineStrings, TextsKeepTheirExactFormIncludingTrailingBlanksAndLineFeeds) {
  struct Case {
    UINT id;
    std::u16string text;
  };
  // Placeholders such as %d and %s come back unfilled, and the blank at the end of 128 belongs to
  // the text, so an edit that trims the table fails here.
  const Case cases[] = {
      {101, u"en"},
      {128, u"Committing file: "},
      {143, u"Failed to log on to the server: "},
      {166, u"SVN client has finished finding files. %d file(s) found."},
      {496, u"Update \nUpdate the selected files to the latest version and then lock.Note that the update won't "
            u"apply to any file that you did not select."},
      {499, u"Locking failed because a newer version exists!\n Do you want to Update and try again?"},
      {567, u"It is not a valid Win32 application."},
      {715, u"Authentication error."},
      {791, u"Error occurred due to one of the following reasons. \n1. Failed to commit the file, because the file "
            u"was moved to another location.  \n2. Target is a URL, but URLs cannot be commit targets. \n3. Target "
            u"is not under version control. \n4. Illegal target for the requested operation."},
      {797, u"Cannot add target, because no parent directory is found or the target does not exist."},
      {829, u"Failed to open the project file."},
      {1029, u"Releasing lock on the file: %s."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(c.text, LoadResourceString(u"default", c.id));
  }
}

TEST(EngineStrings, AnIdTheTableLacksGivesTheEmptyTextNotTheDefault) {
  // The list takes in 0 and also 1030, the number right after 1029, which the table does have.
  for (UINT id : {133u, 730u, 786u, 1006u, 1030u, 0u}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(u"", LoadResourceString(u"a default", id));
  }
}


TEST(ErrorTexts, LooksUpByKindAndFallsBackToTheNumber) {
  struct Case {
    LONG kind;
    LONG code;
    std::u16string text;
  };
  // The kind is part of the key: -16 is an authentication error for Git but plain "-16" for kind
  // 0, and code 0 is "No error." only for the engine's kind, while kind 4 gives "0".
  const Case cases[] = {
      {kGitError, -16, u"Authentication error."},
      {kGitError, -2, u"-2"},
      {kGitError, -27, u"-27"},
      {kGitError, -32, u"Internal only."},
      {kGitError, -304, u"Generic error."},
      {kGitError, -307, u"No file update."},
      {kSvnError, 170001, u"Authorization failed."},
      {kSvnError, 155010, u"The node '%s' was not found."},
      {kSvnError, 720183, u"Failed to create the directory."},
      {kSvnError, 1, u"1"},
      {kEngineError, 300, u"NULL pointer."},
      {kEngineError, 319, u"Failed to open the project file."},
      {kEngineError, 999, u"999"},
      {kEngineError, 0, u"No error."},
      {4, 0, u"0"},
      {0, -16, u"-16"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << "/" << c.code);
    EXPECT_EQ(c.text, GetErrorText(c.kind, c.code));
  }
}

TEST(ErrorTexts, ThreadsGetTheirOwnTextsWhileOthersLookUp) {
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([t, &wrong] {
      for (int i = 0; i < 2000; ++i) {
        // Neighbouring threads start with opposite kinds and every thread switches on each round,
        // so lookups of both texts keep running side by side.
        const bool git = (t + i) % 2 == 0;
        std::u16string text = git ? GetErrorText(kGitError, -16) : GetErrorText(kEngineError, 302);
        // The threads only count mismatches, and the single check comes after all of them have
        // been joined, when the count is final.
        if (text != (git ? u"Authentication error." : u"Failed to open the QXL.")) ++wrong;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(0, wrong.load());
}
