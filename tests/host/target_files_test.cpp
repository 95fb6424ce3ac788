// target_files_test.cpp - the workspace and target files the host writes, read back by a reader that
// keeps to the system's own rules: 8-bit text read line by line in pieces of at most 10,239 characters,
// lines lower-cased but for their last character, keys found anywhere in a line, values between the
// first and the last double quote, every path put behind the file's folder, and the library list handed
// to the IDE library's path resolution before it is split.
#include <qxshr190.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host_fixture.h"

namespace {

// Counted in UTF-16 units after decoding, with the line's own LF included: a line of 10,239
// characters and its LF comes as two pieces, the second holding just the LF.
constexpr size_t kPieceLength = 10239;

// The file's lines as the system reads them: CR LF arrives as LF, each line keeps its end, and a line
// longer than one read comes as several.
std::vector<std::u16string> SystemLines(const std::string& bytes) {
  std::u16string content = text::FromUtf8(bytes);
  // Only the CR is erased and the search starts over, so CR CR LF also ends as a single LF. A CR
  // with no LF behind it stays in the text.
  for (size_t at; (at = content.find(u"\r\n")) != std::u16string::npos;) content.erase(at, 1);
  std::vector<std::u16string> lines;
  for (size_t start = 0; start < content.size();) {
    // The end lies one past the LF, so text that ends with a LF gives no empty last line, and a
    // last line without one runs to the end of the text.
    size_t end = content.find(u'\n', start);
    end = end == std::u16string::npos ? content.size() : end + 1;
    for (size_t piece = start; piece < end; piece += kPieceLength)
      lines.push_back(content.substr(piece, std::min(kPieceLength, end - piece)));
    start = end;
  }
  return lines;
}

// With a LF at the end the whole text is lowered, since the LF is the last character. Without one
// the last letter keeps its case: "APPLIB" becomes "appliB", in which no key is found. The size
// test also keeps an empty line from calling back().
std::u16string LowerButLast(std::u16string line) {
  if (line.size() > 1) line = text::ToLower(line.substr(0, line.size() - 1)) + line.back();
  return line;
}

// Leaves value alone when the line has no quote. With a single quote the value is the rest of the
// line, its LF included; with more than two, the inner ones stay in the value.
bool Quoted(const std::u16string& line, std::u16string& value) {
  size_t first = line.find(u'"');
  if (first == std::u16string::npos) return false;
  size_t last = line.rfind(u'"');
  value = last == first ? line.substr(first + 1) : line.substr(first + 1, last - first - 1);
  return true;
}

// The separator stays on the prefix: "T:\sub\tools.qxt" gives "T:\sub\". A slash counts only where
// there is no backslash at all, and a path with neither comes back whole.
std::u16string FolderPrefix(const std::u16string& path) {
  size_t cut = path.rfind(u'\\');
  if (cut == std::u16string::npos) cut = path.rfind(u'/');
  return cut == std::u16string::npos ? path : path.substr(0, cut + 1);
}

// Each search starts at the beginning again, so a run of any length shrinks to one separator. A
// pair of unlike separators, "\/", is kept.
std::u16string Collapsed(std::u16string text) {
  for (size_t at; (at = text.find(u"\\\\")) != std::u16string::npos;) text.erase(at, 1);
  for (size_t at; (at = text.find(u"//")) != std::u16string::npos;) text.erase(at, 1);
  return text;
}

// Adds to out without clearing it. An empty piece between two semicolons is kept but an empty rest
// is not: "a;;b;" gives "a", "" and "b".
void SplitLibraryList(const std::u16string& list, const std::u16string& applicationLibrary,
                      std::vector<std::u16string>& out) {
  size_t start = 0;
  for (size_t end; (end = list.find(u';', start)) != std::u16string::npos; start = end + 1) {
    std::u16string piece = list.substr(start, end - start);
    if (!text::EqualNoCase(piece, applicationLibrary)) out.push_back(piece);
  }
  std::u16string rest = list.substr(start);
  if (!rest.empty() && !text::EqualNoCase(rest, applicationLibrary)) out.push_back(rest);
}

class TargetFilesTest : public HostTest {
 protected:
  std::vector<std::u16string> Lines(const std::u16string& path) {
    std::string host;
    EXPECT_TRUE(platform::ToHostPath(path, host));
    return SystemLines(HostContents(std::filesystem::path(host).lexically_relative(HostPath())));
  }

  std::vector<std::u16string> ParseWorkspaceTargets(const std::u16string& path) {
    std::vector<std::u16string> targets;
    std::u16string prefix = FolderPrefix(path);
    auto lines = Lines(path);
    size_t at = 0;
    while (at < lines.size() && LowerButLast(lines[at]).find(u"@begin targets") == std::u16string::npos) ++at;
    // Steps over the begin line. If the block was not found, at is already past the last line and
    // the result is empty.
    for (++at; at < lines.size(); ++at) {
      std::u16string value;
      // The end marker is looked for in the raw line, so its case matters here, and anywhere in
      // it, inside a quoted name too.
      if (lines[at].find(u"@end") != std::u16string::npos || !Quoted(lines[at], value)) break;
      targets.push_back(Collapsed(prefix + value));
    }
    return targets;
  }

  struct Target {
    std::u16string name, applicationLibrary;
    std::vector<std::u16string> libraries;
  };
  Target ParseTargetFile(const std::u16string& path) {
    Target target;
    std::u16string prefix = FolderPrefix(path);
    for (const auto& raw : Lines(path)) {
      std::u16string line = LowerButLast(raw);
      // One line serves one key, and the first match in this order wins: a line with both "applib"
      // and "liblist" in it sets the application library.
      bool name = line.find(u"appname") != std::u16string::npos;
      bool library = !name && line.find(u"applib") != std::u16string::npos;
      bool list = !name && !library && line.find(u"liblist") != std::u16string::npos;
      if (!name && !library && !list) continue;
      std::u16string value;
      if (!Quoted(line, value)) break;
      if (name) {
        target.name = value;
      } else if (library) {
        target.applicationLibrary = Collapsed(prefix + value);
      } else {
        LPWSTR resolved = ShrStrDupPool(prefix.c_str(), Collapsed(value).c_str());
        EXPECT_NE(nullptr, resolved);
        if (!resolved) break;
        // The application library must have been read by now, or it would not be left out of the
        // list; its line has to stand before the list's in the file.
        SplitLibraryList(resolved, target.applicationLibrary, target.libraries);
        ShrFree(resolved);
      }
    }
    return target;
  }

  static void ExpectSamePaths(const std::vector<std::u16string>& expected, const std::vector<std::u16string>& read) {
    ASSERT_EQ(expected.size(), read.size());
    for (size_t i = 0; i < expected.size(); ++i)
      EXPECT_TRUE(text::EqualNoCase(expected[i], read[i])) << text::ToUtf8(expected[i]) << " read as "
                                                            << text::ToUtf8(read[i]);
  }
};

}  // namespace

TEST_F(TargetFilesTest, TheSystemsReaderFindsWhatTheHostWrote) {
  const qxhost::TargetDefinition targets[] = {
      {Path(u"app.qxt"), u"orders", Path(u"app.qxl"), {Path(u"app.qxl"), Path(u"shared.qxl"), Path(u"lib\\x.qxl")}},
      {Path(u"sub\\deep\\tools.qxt"),
       u"tools",
       Path(u"sub\\deep\\tools.qxl"),
       {Path(u"shared.qxl"), Path(u"sub\\other\\y.qxl"), u"C:\\elsewhere\\far.qxl", Path(u"sub\\deep\\tools.qxl")}},
  };
  std::filesystem::create_directories(HostPath() / "sub" / "deep");
  for (const auto& target : targets) ASSERT_TRUE(qxhost::WriteTargetFile(target)) << GetLastError();
  qxhost::WorkspaceDefinition workspace{Path(u"demo.qxw"), {targets[0].path, targets[1].path}, targets[1].path};
  ASSERT_TRUE(qxhost::WriteWorkspaceFile(workspace));

  ExpectSamePaths(workspace.targets, ParseWorkspaceTargets(workspace.path));
  for (const auto& target : targets) {
    SCOPED_TRACE(text::ToUtf8(target.path));
    Target read = ParseTargetFile(target.path);
    EXPECT_EQ(target.applicationName, read.name);
    EXPECT_TRUE(text::EqualNoCase(target.applicationLibrary, read.applicationLibrary))
        << text::ToUtf8(read.applicationLibrary);
    // The callers' library set: the list, then the application library, which the list does not repeat.
    std::vector<std::u16string> expected;
    // For the first target this gives shared.qxl, lib\x.qxl and then app.qxl, which moves from
    // first place to last.
    for (const auto& library : target.libraries)
      if (!text::EqualNoCase(library, target.applicationLibrary)) expected.push_back(library);
    expected.push_back(target.applicationLibrary);
    read.libraries.push_back(read.applicationLibrary);
    ExpectSamePaths(expected, read.libraries);

    // The host's own reader agrees.
    qxhost::TargetDefinition hostRead;
    ASSERT_EQ(u"", qxhost::ReadTargetFile(target.path, hostRead));
    // Unlike the parser above, the host's reader keeps the application library at its own place in
    // the list.
    ExpectSamePaths(target.libraries, hostRead.libraries);
  }
}

TEST_F(TargetFilesTest, PathsTheSystemsReaderCannotTakeAreRefused) {
  // Both files exist beforehand with known contents, so the last two checks show that a refused
  // write changes neither.
  std::string before = "untouched";
  MakeFile("app.qxt", before);
  MakeFile("demo.qxw", before);
  SetLastError(0);
  EXPECT_FALSE(qxhost::WriteTargetFile({Path(u"app.qxt"), u"app", u"C:\\elsewhere\\app.qxl", {}}));
  EXPECT_EQ(DWORD{ERROR_NOT_SAME_DEVICE}, GetLastError());
  SetLastError(0);
  EXPECT_FALSE(qxhost::WriteWorkspaceFile({Path(u"demo.qxw"), {u"C:\\elsewhere\\app.qxt"}, {}}));
  EXPECT_EQ(DWORD{ERROR_NOT_SAME_DEVICE}, GetLastError());
  EXPECT_EQ(before, HostContents("app.qxt"));
  EXPECT_EQ(before, HostContents("demo.qxw"));
}
