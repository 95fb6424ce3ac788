// workspace_readers.cpp - ParseWorkspaceTargets, ParseTargetFile and SplitLibraryList.
#include "sourcecontrolui/workspace_readers.h"

#include <qxshr190.h>
#include <win/crt_files.h>
#include <windows.h>

#include <cstdio>

namespace SourceControlNS {
namespace {

// Reads workspace and target files as text, one line at a time, and pulls out the quoted values
// that follow known keywords. Both parsers create a LineReader, give up with 0 if it did not open,
// and join relative values to the folder of the file they read. Lines are lowered before keywords
// are looked for, while the target lines of a workspace keep their case. Results are added to the
// caller's lists, which are not cleared first.
constexpr int kReaderLineCapacity = 10240;

// One open file and the pool's line buffer, both given back on every path.
class LineReader {
 public:
  LineReader(LPCWSTR path, IdeContext* context) : m_pool(context ? context->pool : nullptr) {
    if (!context || !path || !*path) return;
    m_file = _wfopen(path, u"r");
    // The buffer is requested after the file has opened. If the allocation fails, IsOpen is false
    // and the destructor still closes the file.
    if (m_file)
      m_line = static_cast<LPWSTR>(ShrHeapAlloc(m_pool, kReaderLineCapacity * sizeof(WCHAR), 0));
  }
  ~LineReader() {
    if (m_line) ShrHeapFree(m_pool, m_line);
    if (m_file) std::fclose(m_file);
  }
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  bool IsOpen() const { return m_file && m_line; }
  // The next piece of at most 10239 characters, line end kept; empty pieces are skipped. False at the end.
  bool Next(std::u16string& line) {
    // Needs IsOpen to be true, since neither the buffer nor the file is checked here. A line
    // longer than the buffer comes back in several pieces, and the parsers treat each piece as a
    // line of its own.
    while (fgetws(m_line, kReaderLineCapacity, m_file)) {
      line = m_line;
      if (!line.empty()) return true;
    }
    return false;
  }

 private:
  ShrPool* m_pool;
  FILE* m_file = nullptr;
  LPWSTR m_line = nullptr;
};

// The last character, normally the line end, keeps its case.
void LowerAllButLast(std::u16string& line) {
  // Writing i + 1 < size instead of i < size - 1 keeps an empty line from wrapping the unsigned
  // size around.
  for (size_t i = 0; i + 1 < line.size(); ++i) line[i] = text::ToLower(line[i]);
}

// Between the first and the last quote; after a single quote, the rest of the line.
std::u16string QuotedLineValue(const std::u16string& line) {
  // Callers check LineHasQuote first. For example, appname "demo"; gives demo, and with more than
  // two quotes the inner ones stay in the value.
  const size_t first = line.find(u'"');
  const size_t last = line.rfind(u'"');
  if (last == first) return line.substr(first + 1);
  return line.substr(first + 1, last - first - 1);
}

std::u16string FileFolderPrefix(std::u16string_view path) {
  size_t cut = path.rfind(u'\\');
  if (cut == std::u16string_view::npos) cut = path.rfind(u'/');
  if (cut == std::u16string_view::npos) return std::u16string(path);
  return std::u16string(path.substr(0, cut + 1));
}

bool LineHas(const std::u16string& line, std::u16string_view key) { return line.find(key) != std::u16string::npos; }
bool LineHasQuote(const std::u16string& line) { return LineHas(line, u"\""); }

}  // namespace

std::u16string CollapseDoubledSeparators(std::u16string text) {
  // One pass per separator, so a backslash next to a slash is left as it is. With three
  // backslashes between a and b, the second and third are dropped because the collapsed text
  // already ends in one.
  for (char16_t separator : {u'\\', u'/'}) {
    std::u16string collapsed;
    collapsed.reserve(text.size());
    for (char16_t c : text)
      if (c != separator || collapsed.empty() || collapsed.back() != separator) collapsed.push_back(c);
    text = std::move(collapsed);
  }
  return text;
}

LONG SplitLibraryList(std::u16string_view list, std::u16string_view applicationLibrary,
                      std::vector<std::u16string>& libraries) {
  while (!list.empty()) {
    const size_t end = list.find(u';');
    const std::u16string_view piece = list.substr(0, end);
    // With a.qxl as application library, the list "A.qxl;b.qxl;" adds just b.qxl: the first piece
    // is equal apart from case, and after the last semicolon nothing is left to loop over.
    if (!text::EqualNoCase(piece, applicationLibrary)) libraries.emplace_back(piece);
    if (end == std::u16string_view::npos) break;
    list.remove_prefix(end + 1);
  }
  return 1;
}

LONG ParseWorkspaceTargets(LPCWSTR path, IdeContext* context, WorkspaceTargetList& targets) {
  LineReader reader(path, context);
  if (!reader.IsOpen()) return 0;
  const std::u16string prefix = FileFolderPrefix(path);
  std::u16string line;
  bool inBlock = false;
  while (!inBlock && reader.Next(line)) {
    LowerAllButLast(line);
    inBlock = LineHas(line, u"@begin targets");
  }
  while (inBlock && reader.Next(line)) {
    // These lines are not lowered, so the marker is matched in lower case; a line without a quote
    // ends the block as well.
    if (LineHas(line, u"@end") || !LineHasQuote(line)) break;
    targets.push_back(CollapseDoubledSeparators(prefix + QuotedLineValue(line)));
  }
  return 1;
}

LONG ParseTargetFile(LPCWSTR path, IdeContext* context, std::u16string& applicationName,
                     std::u16string& applicationLibrary, std::vector<std::u16string>& libraries) {
  LineReader reader(path, context);
  if (!reader.IsOpen()) return 0;
  const std::u16string prefix = FileFolderPrefix(path);
  std::u16string line;
  while (reader.Next(line)) {
    // The whole line is lowered, values included, so the names and paths taken from it come out in
    // lower case.
    LowerAllButLast(line);
    const bool isName = LineHas(line, u"appname");
    // The first match wins: a line containing appname is never read as one of the other two keys,
    // even if its value contains their words.
    const bool isLibrary = !isName && LineHas(line, u"applib");
    const bool isList = !isName && !isLibrary && LineHas(line, u"liblist");
    if (!isName && !isLibrary && !isList) continue;
    if (!LineHasQuote(line)) break;
    const std::u16string value = QuotedLineValue(line);
    if (isName) {
      applicationName = value;
    } else if (isLibrary) {
      applicationLibrary = CollapseDoubledSeparators(prefix + value);
    } else {
      LPWSTR resolved = ShrStrDupPool(prefix.c_str(), CollapseDoubledSeparators(value).c_str());
      if (!resolved) return 0;
      // The list is compared with the application library known at this moment, so an applib line
      // has to come before liblist for its library to be left out.
      const LONG split = SplitLibraryList(resolved, applicationLibrary, libraries);
      ShrFree(resolved);
      if (!split) return 0;
    }
  }
  return 1;
}

}  // namespace SourceControlNS
