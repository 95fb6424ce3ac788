// diff_viewer.cpp - the command lines of the configured diff viewers and their start.
#include "bridges/diff_viewer.h"

#include <vector>

#include "paths/paths.h"

namespace SourceControlNS {
namespace {

// An empty text still becomes a pair of marks, so a missing base file holds its argument position
// and the working file does not slide into it.
std::u16string Quoted(const std::u16string& text) { return u"\"" + text + u"\""; }

// A title in quotation marks, held to its buffer: a long file name is cut, never the closing mark.
std::u16string QuotedTitle(const std::u16string& title) {
  // One character is kept back for the terminator and two for the marks: with MAX_PATH at 260, a
  // title keeps at most 257 characters and the quoted text at most 259.
  constexpr size_t kTitleChars = MAX_PATH - 1 - 2;
  return Quoted(title.size() > kTitleChars ? title.substr(0, kTitleChars) : title);
}

// Left to right; the search goes on after each inserted text, so a replacement is never replaced again.
void ReplaceAll(std::u16string& text, std::u16string_view what, const std::u16string& with) {
  for (size_t at = text.find(what); at != std::u16string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
}

// One of the two is enough: arguments that name only %mine place their own files, so PlaceFiles
// appends nothing and the base is left out of the command.
bool HasFilePlaceholder(const std::u16string& command) {
  return command.find(kBasePlaceholder) != std::u16string::npos ||
         command.find(kMinePlaceholder) != std::u16string::npos;
}

// The program in quotation marks, a blank and the arguments.
std::u16string CommandOf(const DiffSettings& settings) { return Quoted(settings.program) + u" " + settings.arguments; }

// Puts base and working file where the arguments ask for them, else after the arguments.
void PlaceFiles(std::u16string& command, const std::u16string& quotedBase, const std::u16string& quotedMine) {
  if (!HasFilePlaceholder(command)) {
    command += u" " + quotedBase + u" " + quotedMine;
    return;
  }
  ReplaceAll(command, kBasePlaceholder, quotedBase);
  ReplaceAll(command, kMinePlaceholder, quotedMine);
}

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

}  // namespace

// The files are placed first and the titles last, so both title placeholders are gone from the
// result whether or not the settings use them. An empty base drops the revision from its title:
// "a.c : Working Base" instead of "a.c : Working Base, Revision 12".
std::u16string BuildSvnDiffCommand(const DiffSettings& settings, const std::u16string& path,
                                   const std::u16string& base, LONG baseRevision, LONG mode) {
  std::u16string command = CommandOf(settings);
  const std::u16string quotedMine = Quoted(path);
  PlaceFiles(command, Quoted(base), quotedMine);
  const std::u16string fileName = GetFileNamePart(path);
  const std::u16string baseTitle =
      QuotedTitle(base.empty() ? text::Format(u"%s : Working Base", fileName.c_str())
                               : text::Format(u"%s : Working Base, Revision %d", fileName.c_str(), baseRevision));
  const std::u16string mineTitle = QuotedTitle(text::Format(u"%s : Working Copy", fileName.c_str()));
  // Mode 1 without a base names the working file a second time, as the /path2 argument.
  if (base.empty() && mode == 1) command += u" /path2:" + quotedMine;
  ReplaceAll(command, kBaseNamePlaceholder, baseTitle);
  ReplaceAll(command, kMineNamePlaceholder, mineTitle);
  return command;
}

std::u16string BuildGitDiffCommand(const DiffSettings& settings, const std::u16string& path,
                                   const std::u16string& base, LONG mode) {
  std::u16string command = CommandOf(settings);
  const std::u16string quotedBase = Quoted(base);
  const std::u16string quotedMine = Quoted(path);
  std::u16string copy;
  // MakeNumberedCopy stands last in the condition because it creates a file: it runs only in mode
  // 2 and when a placeholder can take the name. If it yields no copy, the ordinary command below
  // is built.
  if (mode == 2 && HasFilePlaceholder(command) && MakeNumberedCopy(base, copy)) {
    // With base name.00f.ext, %mine becomes "name.010.ext", %base becomes "name.00f.ext", and
    // /path2 repeats the base. The working file's path does not appear in this command.
    ReplaceAll(command, kMinePlaceholder, Quoted(copy));
    ReplaceAll(command, kBasePlaceholder, quotedBase);
    return command + u" /path2:" + quotedBase;
  }
  PlaceFiles(command, quotedBase, quotedMine);
  if (base.empty() && mode == 1) command += u" /path2:" + quotedMine;
  // This command carries no titles, so their placeholders are removed.
  ReplaceAll(command, kBaseNamePlaceholder, u"");
  ReplaceAll(command, kMineNamePlaceholder, u"");
  return command;
}

int MakeNumberedCopy(const std::u16string& name, std::u16string& copy) {
  const size_t extensionDot = name.rfind(u'.');
  // A dot at index 0 leaves no room for a counter in front of it.
  if (name.empty() || extensionDot == std::u16string::npos || extensionDot == 0) return 0;
  const size_t counterDot = name.rfind(u'.', extensionDot - 1);
  // At least three characters must lie between the dots. In name.00f.ext the dots are at 4 and 8,
  // and 4 + 4 just fits. Further characters before the extension are not read and are dropped from
  // the new name.
  if (counterDot == std::u16string::npos || counterDot + 4 > extensionDot) return 0;
  unsigned counter = 0;
  for (size_t i = counterDot + 1; i < counterDot + 4; ++i) {
    int digit = HexDigit(name[i]);
    if (digit < 0) return 0;
    // The digits 0, 0, f add up to 15; one more, printed as three hexadecimal digits, gives .010.
    counter = counter * 16 + static_cast<unsigned>(digit);
  }
  std::u16string candidate =
      name.substr(0, counterDot) + text::Format(u".%3.3x", counter + 1) + name.substr(extensionDot);
  // OPEN_ALWAYS takes a file that already exists and keeps its content; only a missing one is
  // created empty. The handle is closed at once, since just the name is needed.
  HANDLE file = CreateFileW(candidate.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  CloseHandle(file);
  copy = std::move(candidate);
  return 1;
}

DWORD StartDiffViewer(const std::u16string& command) {
  // CreateProcessW may write into its command line, so it gets a terminated copy. With no
  // application name passed, the program is read from the start of this text, which is why
  // CommandOf puts it in quotation marks.
  std::vector<WCHAR> writable(command.begin(), command.end());
  writable.push_back(0);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, writable.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return GetLastError();
  // Closing both handles does not end the viewer; it only gives up this process's hold on it.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return 0;
}

}  // namespace SourceControlNS
