// workspace_files.cpp - reading and writing workspace and target files. The files are 8-bit text with
// quoted paths relative to the file's folder, in the form the system's own readers take line by line.
#include <qxhost/workspace_files.h>

#include <qxshr190.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace qxhost {
namespace {

std::u16string FolderOf(const std::u16string& path) {
  size_t slash = path.find_last_of(u"\\/");
  return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash + 1);
}

bool IsDriveLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// A drive, a colon and a separator, or a share: "C:\a", "\\server\a". "C:a" names a folder of the
// drive that depends on the process, and "/:/" no drive at all.
bool IsAbsolute(std::u16string_view path) {
  return (path.size() >= 3 && IsDriveLetter(path[0]) && path[1] == u':' && (path[2] == u'\\' || path[2] == u'/')) ||
         path.starts_with(u"\\\\") || path.starts_with(u"//");
}

// Whether a path made full starts with a drive and a backslash, or a share, and holds no other colon.
bool IsFullPath(std::u16string_view path) {
  const bool drive = path.size() >= 3 && IsDriveLetter(path[0]) && path[1] == u':' && path[2] == u'\\';
  if (!drive && !path.starts_with(u"\\\\")) return false;
  size_t colon = path.find(u':');
  return colon == std::u16string_view::npos || (colon == 1 && path.find(u':', 2) == std::u16string_view::npos);
}

// Doubled separators inside a relative path stand for one.
std::u16string CollapseSeparators(std::u16string path) {
  for (size_t at; (at = path.find(u"\\\\")) != std::u16string::npos;) path.erase(at, 1);
  for (size_t at; (at = path.find(u"//")) != std::u16string::npos;) path.erase(at, 1);
  return path;
}

// One path of a file, made full against the file's folder as the system's readers make it. The resolver takes a
// ";"-separated list, and a Windows name may hold a semicolon: it goes over as a character the path lacks.
std::u16string Resolve(const std::u16string& folder, const std::u16string& value) {
  std::u16string path = IsAbsolute(value) ? value : CollapseSeparators(value);
  char16_t standIn = u'\uE000';
  while (path.find(standIn) != std::u16string::npos && standIn != u'\uFFFF') ++standIn;
  std::replace(path.begin(), path.end(), u';', standIn);
  LPWSTR resolved = ShrPathResolve(folder.c_str(), path.c_str());
  if (!resolved) throw std::bad_alloc();
  std::u16string full(resolved);
  ShrFree(resolved);
  std::replace(full.begin(), full.end(), standIn, u';');
  return full;
}

std::vector<std::u16string> SplitPath(const std::u16string& path) {
  std::vector<std::u16string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find_first_of(u"\\/", start);
    if (end == std::u16string::npos) end = path.size();
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

bool OnOneDrive(const std::u16string& folder, const std::u16string& path) {
  auto from = SplitPath(folder);
  auto to = SplitPath(path);
  return !from.empty() && !to.empty() && text::EqualNoCase(from[0], to[0]);
}

// The path as seen from folder: "sub\a.qxt", "..\other\a.qxt"; unchanged on another drive.
std::u16string Relative(const std::u16string& folder, const std::u16string& path) {
  if (!OnOneDrive(folder, path)) return path;
  auto from = SplitPath(folder);
  auto to = SplitPath(path);
  size_t common = 0;
  while (common < from.size() && common + 1 < to.size() && text::EqualNoCase(from[common], to[common])) ++common;
  std::u16string relative;
  for (size_t i = common; i < from.size(); ++i) relative += u"..\\";
  for (size_t i = common; i < to.size(); ++i) relative += to[i] + (i + 1 < to.size() ? u"\\" : u"");
  return relative;
}

// The file's lines, or the reason why it cannot be read as lines of text.
std::u16string ReadLines(const std::u16string& path, std::vector<std::u16string>& lines) {
  std::string host;
  if (path.empty() || !platform::ToHostPath(path, host)) return u"The path " + ShownPath(path) + u" is not valid.";
  std::ifstream file(host, std::ios::binary);
  if (!file || std::filesystem::is_directory(host)) return u"The file " + ShownPath(path) + u" cannot be opened.";
  std::stringstream buffer;
  buffer << file.rdbuf();
  std::string bytes = buffer.str();
  if (bytes.empty()) return u"The file " + ShownPath(path) + u" is empty.";
  std::u16string content = text::FromUtf8(bytes);
  if (bytes.find('\0') != std::string::npos || text::ToUtf8(content) != bytes)
    return u"The file " + ShownPath(path) + u" is not a text file.";
  size_t start = 0;
  while (start < content.size()) {
    size_t end = content.find(u'\n', start);
    if (end == std::u16string::npos) end = content.size();
    std::u16string line = content.substr(start, end - start);
    if (!line.empty() && line.back() == u'\r') line.pop_back();
    if (line.size() > kMaxLineLength)
      return u"Line " + text::FromUtf8(std::to_string(lines.size() + 1)) + u" of " + ShownPath(path) +
             u" is longer than 10,240 characters.";
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return {};
}

// The text between the first and the last double quote; false when the line holds fewer than two.
bool QuotedValue(const std::u16string& line, std::u16string& value) {
  size_t first = line.find(u'"');
  size_t last = line.rfind(u'"');
  if (first == std::u16string::npos || last == first) return false;
  value = line.substr(first + 1, last - first - 1);
  return true;
}

std::u16string LineProblem(const std::u16string& path, size_t index, std::u16string_view what) {
  return u"Line " + text::FromUtf8(std::to_string(index + 1)) + u" of " + ShownPath(path) + u" " + std::u16string(what);
}

// A path value of line index made full against the file's folder; false with the problem when it names no
// file (a colon where no drive can be, a drive without a separator).
bool ResolveValue(const std::u16string& file, const std::u16string& folder, size_t index, const std::u16string& value,
                  std::u16string& full, std::u16string& problem) {
  std::u16string separated = value;
  std::replace(separated.begin(), separated.end(), u'/', u'\\');
  full = Resolve(folder, separated);
  if (IsFullPath(full)) return true;
  problem = LineProblem(file, index, u"holds \"" + value + u"\", which is not a full or relative path.");
  return false;
}

std::u16string Trimmed(std::u16string_view line) {
  size_t first = line.find_first_not_of(u" \t");
  if (first == std::u16string_view::npos) return {};
  size_t last = line.find_last_not_of(u" \t");
  return std::u16string(line.substr(first, last - first + 1));
}

// Whether a line is the marker alone (as written, or ended by ";"), without regard to case or blanks round
// it: a marker inside a quoted name ("my@endgame.qxt") is part of the name.
bool IsMarkerLine(std::u16string_view line, std::u16string_view marker) {
  std::u16string lower = text::ToLower(Trimmed(line));
  if (!lower.empty() && lower.back() == u';') lower.pop_back();
  return Trimmed(lower) == marker;
}

// The files start with their format line, "Save Format v1.0".
bool HasFormatHeader(const std::vector<std::u16string>& lines) {
  if (lines.empty()) return false;
  std::u16string_view first = lines[0];
  if (first.starts_with(u"\uFEFF")) first.remove_prefix(1);
  return text::ToLower(Trimmed(first)).starts_with(u"save format v");
}

bool WriteText(const std::u16string& path, const std::u16string& content) {
  std::string host;
  if (!platform::ToHostPath(path, host)) return false;
  // Replaced whole, so that a reader never sees half a file.
  std::string temp = host + ".tmp";
  {
    std::ofstream file(temp, std::ios::binary | std::ios::trunc);
    file << text::ToUtf8(content);
    if (!file.flush()) {
      SetLastError(ERROR_WRITE_FAULT);
      return false;
    }
  }
  std::error_code error;
  std::filesystem::rename(temp, host, error);
  if (error) {
    std::filesystem::remove(temp, error);
    SetLastError(ERROR_WRITE_FAULT);
    return false;
  }
  return true;
}

// The system reads a workspace's targets and a target's application library as paths below the file's
// folder, whatever they hold: one on another drive cannot be written so that it reads back.
bool AllOnTheDriveOf(const std::u16string& folder, const std::vector<const std::u16string*>& paths) {
  for (const std::u16string* path : paths) {
    if (!path->empty() && !OnOneDrive(folder, *path)) {
      SetLastError(ERROR_NOT_SAME_DEVICE);
      return false;
    }
  }
  return true;
}

std::atomic<bool> g_namesByHostPath{false};

}  // namespace

void NameFilesByHostPath(bool on) { g_namesByHostPath = on; }

std::u16string ShownPath(const std::u16string& path) {
  std::string host;
  if (!g_namesByHostPath || !platform::ToHostPath(path, host)) return path;
  return text::FromUtf8(host);
}

std::u16string WithoutExtension(const std::u16string& path) {
  size_t dot = path.rfind(u'.');
  size_t slash = path.find_last_of(u"\\/");
  if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash)) return path;
  return path.substr(0, dot);
}

std::u16string ReadWorkspaceFile(const std::u16string& path, WorkspaceDefinition& out) {
  std::vector<std::u16string> lines;
  if (auto problem = ReadLines(path, lines); !problem.empty()) return problem;
  if (!HasFormatHeader(lines))
    return u"The file " + ShownPath(path) + u" is not a workspace: its first line is not \"Save Format v1.0\".";
  std::u16string folder = FolderOf(path);
  WorkspaceDefinition read{path, {}, {}};
  size_t line = 1;
  while (line < lines.size() && !IsMarkerLine(lines[line], u"@begin targets")) ++line;
  if (line >= lines.size()) return u"The workspace " + ShownPath(path) + u" has no target block.";
  bool ended = false;
  std::u16string problem;
  for (++line; line < lines.size(); ++line) {
    if (IsMarkerLine(lines[line], u"@end")) {
      ended = true;
      break;
    }
    std::u16string value, target;
    if (!QuotedValue(lines[line], value) || value.empty())
      return LineProblem(path, line, u"is not a target line with a quoted path.");
    if (!ResolveValue(path, folder, line, value, target, problem)) return problem;
    read.targets.push_back(std::move(target));
  }
  if (!ended) return u"The target block of " + ShownPath(path) + u" has no end.";
  for (++line; line < lines.size(); ++line) {
    std::u16string value;
    if (text::ToLower(lines[line]).find(u"defaulttarget") != std::u16string::npos && QuotedValue(lines[line], value) &&
        !ResolveValue(path, folder, line, value, read.currentTarget, problem))
      return problem;
  }
  out = std::move(read);
  return {};
}

std::u16string ReadTargetFile(const std::u16string& path, TargetDefinition& out) {
  std::vector<std::u16string> lines;
  if (auto problem = ReadLines(path, lines); !problem.empty()) return problem;
  std::u16string folder = FolderOf(path);
  TargetDefinition read{path, {}, {}, {}};
  std::vector<std::u16string> listed;
  for (size_t line = 0; line < lines.size(); ++line) {
    std::u16string lower = text::ToLower(lines[line]);
    const bool isName = lower.find(u"appname") != std::u16string::npos;
    const bool isLibrary = !isName && lower.find(u"applib") != std::u16string::npos;
    const bool isList = !isName && !isLibrary && lower.find(u"liblist") != std::u16string::npos;
    const bool isAssemblies = !isName && !isLibrary && !isList && lower.find(u"assemblies") != std::u16string::npos;
    // Kind and folder lines are this host's own; readers that do not know them pass them over.
    const bool isKind = !isName && !isLibrary && !isList && !isAssemblies && lower.rfind(u"kind ", 0) == 0;
    const bool isFolder = !isName && !isLibrary && !isList && !isAssemblies && lower.rfind(u"folder ", 0) == 0;
    if (!isName && !isLibrary && !isList && !isAssemblies && !isKind && !isFolder) continue;
    std::u16string value;
    if (!QuotedValue(lines[line], value)) return LineProblem(path, line, u"has a key but no quoted value.");
    if (isKind) {
      read.kind = std::strtol(text::ToUtf8(value).c_str(), nullptr, 10);
    } else if (isFolder) {
      read.folder = Resolve(folder, value);
    } else if (isName) {
      read.applicationName = text::ToLower(value);
    } else if (isLibrary) {
      read.applicationLibrary = Resolve(folder, value);
    } else {
      std::vector<std::u16string>& pieces = isList ? listed : read.assemblies;
      size_t start = 0;
      while (start <= value.size()) {
        size_t end = value.find(u';', start);
        if (end == std::u16string::npos) end = value.size();
        if (end > start) pieces.push_back(Resolve(folder, value.substr(start, end - start)));
        start = end + 1;
      }
    }
  }
  if (read.applicationLibrary.empty() && read.folder.empty()) return u"The target " + ShownPath(path) + u" names no application library.";
  read.libraries = std::move(listed);
  out = std::move(read);
  return {};
}

bool WriteWorkspaceFile(const WorkspaceDefinition& workspace) {
  std::u16string folder = FolderOf(workspace.path);
  std::vector<const std::u16string*> paths{&workspace.currentTarget};
  for (const auto& target : workspace.targets) paths.push_back(&target);
  if (!AllOnTheDriveOf(folder, paths)) return false;
  std::u16string content = u"Save Format v1.0\r\n@begin Targets\r\n";
  for (const auto& target : workspace.targets) content += u" 0 \"" + Relative(folder, target) + u"\";\r\n";
  content += u"@end;\r\n";
  if (!workspace.currentTarget.empty())
    content += u"DefaultTarget \"" + Relative(folder, workspace.currentTarget) + u"\";\r\n";
  return WriteText(workspace.path, content);
}

bool WriteTargetFile(const TargetDefinition& target) {
  std::u16string folder = FolderOf(target.path);
  // The library list may name libraries anywhere: its pieces are resolved one by one, full ones kept.
  if (!AllOnTheDriveOf(folder, {&target.applicationLibrary})) return false;
  std::u16string list;
  for (const auto& library : target.libraries) list += (list.empty() ? u"" : u";") + Relative(folder, library);
  std::u16string content = u"Save Format v1.0\r\nappname \"" + target.applicationName + u"\";\r\napplib \"" +
                           Relative(folder, target.applicationLibrary) + u"\";\r\nliblist \"" + list + u"\";\r\n";
  std::u16string assemblies;
  for (const auto& file : target.assemblies) assemblies += (assemblies.empty() ? u"" : u";") + Relative(folder, file);
  if (!assemblies.empty()) content += u"assemblies \"" + assemblies + u"\";\r\n";
  if (target.kind != 0) content += u"kind \"" + text::FromUtf8(std::to_string(target.kind)) + u"\";\r\n";
  if (!target.folder.empty()) content += u"folder \"" + Relative(folder, target.folder) + u"\";\r\n";
  return WriteText(target.path, content);
}

std::u16string ReadProjectFile(const std::u16string& path, ProjectDefinition& out) {
  std::vector<std::u16string> lines;
  if (auto problem = ReadLines(path, lines); !problem.empty()) return problem;
  std::u16string folder = FolderOf(path);
  ProjectDefinition read{path, {}};
  for (const auto& line : lines) {
    size_t first = line.find_first_not_of(u" \t");
    if (first == std::u16string::npos) continue;
    size_t last = line.find_last_not_of(u" \t");
    read.libraries.push_back(Resolve(folder, line.substr(first, last - first + 1)));
  }
  out = std::move(read);
  return {};
}

bool WriteProjectFile(const ProjectDefinition& project) {
  std::u16string folder = FolderOf(project.path);
  std::u16string content;
  for (const auto& library : project.libraries) content += Relative(folder, library) + u"\r\n";
  return WriteText(project.path, content);
}

}  // namespace qxhost
