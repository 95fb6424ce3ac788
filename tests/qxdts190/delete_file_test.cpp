// Deleting a file, as the source-control log does before it starts a new one.
#include <qxdts190.h>

#include "testkit/testkit.h"

namespace {

// Deletes through DtsDeleteFile in a sandbox drive and checks result and last error row by row.
// The rows share one disk and run in order: the first deletes sccs.log under an upper-case name,
// so the second finds nothing.
class DeleteFileTest : public testkit::DriveSandbox {};

TEST_F(DeleteFileTest, DeletesFilesOnlyAndSaysWhyNot) {
  MakeFile("sccs.log", "old log");
  std::filesystem::create_directory(HostPath() / "logs");
  struct Case {
    const char* what;
    std::u16string path;
    bool nullPath;
    LONG result;
    DWORD error;
  } cases[] = {
      {"a file", Path(u"SCCS.LOG"), false, 1, 0},
      {"the same file again", Path(u"sccs.log"), false, 0, ERROR_FILE_NOT_FOUND},
      {"a folder", Path(u"logs"), false, 0, ERROR_ACCESS_DENIED},
      {"an empty name", u"", false, 0, ERROR_INVALID_PARAMETER},
      {"no name", u"", true, 0, ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared first, so the 0 expected after a success shows that the call left no error.
    SetLastError(0);
    EXPECT_EQ(c.result, DtsDeleteFile(c.nullPath ? nullptr : c.path.c_str()));
    EXPECT_EQ(c.error, GetLastError());
  }
  EXPECT_FALSE(std::filesystem::exists(HostPath() / "sccs.log"));
  EXPECT_TRUE(std::filesystem::is_directory(HostPath() / "logs"));
}

}  // namespace
