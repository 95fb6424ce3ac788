// profile_files.cpp - initialisation files kept as Windows keeps them: "[section]" lines, then "key=value"
// lines, sections and keys found without regard to case. A file read as UTF-16 (it starts with a byte-order
// mark) is written back so; any other file is read and written as UTF-8.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "win/error.h"
#include "win/files.h"
#include "win/sync.h"
#include "win/profile_files.h"
#include "win/text.h"

namespace {

// Reads and writes settings in INI files for the exported profile functions. Each call starts from
// the file itself: Load parses it into an IniFile, FindSection and KeyOf locate the entry, and
// CopyText or CopyList fills the caller's buffer. A writing call changes the same structure and
// Save then rewrites the file from it. No state is kept between calls, so a change exists only
// once Save has succeeded. Lines are stored as read, so comments and blank lines outlast a
// rewrite.
struct IniSection {
  std::u16string name;
  std::vector<std::u16string> lines;  // as they stand, without line ends
};

struct IniFile {
  bool utf16 = false;
  std::vector<std::u16string> preamble;  // lines before the first section
  std::vector<IniSection> sections;
};

std::u16string Trimmed(std::u16string_view text) {
  size_t first = text.find_first_not_of(u" \t");
  if (first == std::u16string_view::npos) return {};
  size_t last = text.find_last_not_of(u" \t");
  return std::u16string(text.substr(first, last - first + 1));
}

// Appends to bytes and returns false only when the file can't be opened, which Load turns into an
// empty IniFile.
bool ReadWhole(LPCWSTR path, std::string& bytes) {
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  char chunk[4096];
  DWORD read = 0;
  while (ReadFile(file, chunk, sizeof(chunk), &read, nullptr) && read > 0) bytes.append(chunk, read);
  CloseHandle(file);
  return true;
}

// A missing file reads as empty.
IniFile Load(LPCWSTR path) {
  IniFile ini;
  std::string bytes;
  if (!ReadWhole(path, bytes)) return ini;
  std::u16string text;
  // The casts matter where char is signed: a plain 0xFF byte would compare as -1 and the mark
  // would never match.
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE) {
    ini.utf16 = true;
    // The division drops an odd last byte: 7 bytes give (7 - 2) / 2 = 2 characters.
    text.resize((bytes.size() - 2) / 2);
    for (size_t i = 0; i < text.size(); ++i)
      text[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 + 2 * i]) |
                                      (static_cast<unsigned char>(bytes[3 + 2 * i]) << 8));
  } else {
    // Left in place, the UTF-8 mark would stand before the first "[" and hide that section header.
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
    text = text::FromUtf8(bytes);
  }
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find_first_of(u"\r\n", at);
    std::u16string line = text.substr(at, end == std::u16string::npos ? std::u16string::npos : end - at);
    at = end == std::u16string::npos ? text.size() : end + 1;
    // CR LF counts as one line end, and a lone CR or LF also ends a line. Without this step
    // "a\r\nb" would gain an empty line between a and b.
    if (end != std::u16string::npos && text[end] == u'\r' && at < text.size() && text[at] == u'\n') ++at;
    std::u16string trimmed = Trimmed(line);
    if (!trimmed.empty() && trimmed.front() == u'[') {
      size_t close = trimmed.find(u']');
      // "[ Main ]" gives the name "Main". Without a closing bracket the rest of the line is the
      // name.
      ini.sections.push_back({Trimmed(std::u16string_view(trimmed).substr(1, close == std::u16string::npos ? std::u16string::npos : close - 1)), {}});
    } else if (ini.sections.empty()) {
      ini.preamble.push_back(line);
    } else {
      // The untrimmed line is stored, so indentation survives a save; readers trim it themselves.
      ini.sections.back().lines.push_back(line);
    }
  }
  return ini;
}

// Builds the whole content in memory before opening the file, because CREATE_ALWAYS empties it.
// Each line is written with CR LF, whatever line end it was read with.
bool Save(LPCWSTR path, const IniFile& ini) {
  std::u16string text;
  for (const auto& line : ini.preamble) (text += line) += u"\r\n";
  for (const auto& section : ini.sections) {
    text += u"[" + section.name + u"]\r\n";
    for (const auto& line : section.lines) (text += line) += u"\r\n";
  }
  std::string bytes;
  if (ini.utf16) {
    bytes = "\xFF\xFE";
    for (char16_t c : text) {
      // Low byte first, matching the byte-order mark above and the way Load joins the pairs.
      bytes.push_back(static_cast<char>(c & 0xFF));
      bytes.push_back(static_cast<char>(c >> 8));
    }
  } else {
    bytes = text::ToUtf8(text);
  }
  HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  // A short write counts as failure, even if WriteFile itself succeeds.
  bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size();
  CloseHandle(file);
  return ok;
}

// The first of several sections with the same name wins. The pointer aims into ini.sections, so
// adding or erasing a section makes it stale.
IniSection* FindSection(IniFile& ini, std::u16string_view name) {
  for (auto& section : ini.sections)
    if (text::EqualNoCase(section.name, name)) return &section;
  return nullptr;
}

// The key of a "key=value" line, trimmed; nothing for comments and lines without "=".
std::optional<std::u16string> KeyOf(const std::u16string& line) {
  std::u16string trimmed = Trimmed(line);
  if (trimmed.empty() || trimmed.front() == u';') return std::nullopt;
  size_t equals = trimmed.find(u'=');
  if (equals == std::u16string::npos) return std::nullopt;
  // Splits at the first "=": "a = b = c" has the key "a". A line such as "=x" has an empty key,
  // which is not the same as no key.
  return Trimmed(std::u16string_view(trimmed).substr(0, equals));
}

// The line must contain "=", which callers ensure by getting a key from KeyOf first.
std::u16string ValueOf(const std::u16string& line) {
  // Trimming comes before the quotes are dropped, so blanks inside them survive: the value part of
  // `k = " x "` becomes " x " with both blanks.
  std::u16string value = Trimmed(std::u16string_view(line).substr(line.find(u'=') + 1));
  // Windows drops one pair of enclosing quotes.
  if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return value;
}

// Copies a list of texts, each ending in 0, with a final 0; cut lists end in two 0 characters and answer
// size - 2, as Windows does.
DWORD CopyList(const std::vector<std::u16string>& items, LPWSTR buffer, DWORD size) {
  if (!buffer || size == 0) return 0;
  // Handled apart because size - 2 below would wrap round: DWORD is unsigned.
  if (size == 1) {
    buffer[0] = 0;
    return 0;
  }
  DWORD at = 0;
  for (const auto& item : items) {
    // The 2 stands for this item's own 0 and the final 0 of the list.
    if (at + item.size() + 2 > size) {
      DWORD room = size - 2 - at;
      std::copy_n(item.data(), std::min<size_t>(room, item.size()), buffer + at);
      at += std::min<DWORD>(room, static_cast<DWORD>(item.size()));
      buffer[at] = 0;
      buffer[at + 1] = 0;
      return size - 2;
    }
    std::copy(item.begin(), item.end(), buffer + at);
    at += static_cast<DWORD>(item.size());
    buffer[at++] = 0;
  }
  // The final 0 is not counted: "a" and "bc" fill five characters with their terminators, and 5 is
  // returned.
  buffer[at] = 0;
  return at;
}

// Cuts the text to fit and returns the length without the terminator: "hello" with size 4 stores
// "hel" and returns 3.
DWORD CopyText(std::u16string_view text, LPWSTR buffer, DWORD size) {
  if (!buffer || size == 0) return 0;
  DWORD count = static_cast<DWORD>(std::min<size_t>(text.size(), size - 1));
  std::copy_n(text.data(), count, buffer);
  buffer[count] = 0;
  return count;
}

bool CheckPath(LPCWSTR path) {
  if (path && *path) return true;
  SetLastError(ERROR_INVALID_PARAMETER);
  return false;
}

}  // namespace

// A null section lists the section names and a null key lists the keys of the section. Otherwise
// the first line with a matching key gives the value.
WINBASEAPI DWORD WINAPI GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR buffer,
                                                 DWORD size, LPCWSTR path) {
  if (!CheckPath(path)) return CopyText(u"", buffer, size);
  IniFile ini = Load(path);
  if (!section) {
    std::vector<std::u16string> names;
    for (const auto& s : ini.sections) names.push_back(s.name);
    return CopyList(names, buffer, size);
  }
  IniSection* found = FindSection(ini, text::View(section));
  if (found && !key) {
    std::vector<std::u16string> keys;
    for (const auto& line : found->lines)
      if (auto name = KeyOf(line)) keys.push_back(*name);
    return CopyList(keys, buffer, size);
  }
  // The key is not null when it is compared here: a found section with a null key has already
  // returned its list.
  if (found)
    for (const auto& line : found->lines)
      if (auto name = KeyOf(line); name && text::EqualNoCase(*name, text::View(key)))
        return CopyText(ValueOf(line), buffer, size);
  // Reached when the section or key is absent. A line "key=" does not get here: it returns an
  // empty text, not the default.
  SetLastError(ERROR_FILE_NOT_FOUND);
  return CopyText(Trimmed(text::View(defaultValue)), buffer, size);
}

// A null key deletes the section, a null value deletes the key, and otherwise the key is set, with
// its section added if needed.
WINBASEAPI BOOL WINAPI WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR path) {
  if (!CheckPath(path) || !section) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  IniFile ini = Load(path);
  IniSection* found = FindSection(ini, text::View(section));
  if (!key) {
    // Deleting what isn't there succeeds without rewriting the file.
    if (!found) return TRUE;
    // Subtracting data() turns the pointer into the index that erase needs.
    ini.sections.erase(ini.sections.begin() + (found - ini.sections.data()));
    return Save(path, ini);
  }
  if (!found) {
    if (!value) return TRUE;
    ini.sections.push_back({section, {}});
    // Taken after push_back, which may move the sections in memory.
    found = &ini.sections.back();
  }
  auto& lines = found->lines;
  for (size_t i = 0; i < lines.size(); ++i) {
    auto name = KeyOf(lines[i]);
    if (!name || !text::EqualNoCase(*name, text::View(key))) continue;
    // The key keeps the spelling it has in the file: writing 2 to "NAME" turns "Name = 1" into
    // "Name=2". Only the first match is changed.
    if (value)
      lines[i] = *name + u"=" + value;
    else
      lines.erase(lines.begin() + static_cast<ptrdiff_t>(i));
    return Save(path, ini);
  }
  if (!value) return TRUE;
  // After the last key, before the blank lines that close the section.
  size_t at = lines.size();
  while (at > 0 && Trimmed(lines[at - 1]).empty()) --at;
  // With the lines "a=1" and "", at is 1, so "b=2" lands between them.
  lines.insert(lines.begin() + static_cast<ptrdiff_t>(at), std::u16string(key) + u"=" + value);
  return Save(path, ini);
}

WINBASEAPI DWORD WINAPI GetPrivateProfileSectionW(LPCWSTR section, LPWSTR buffer, DWORD size, LPCWSTR path) {
  if (!CheckPath(path) || !section) return CopyList({}, buffer, size);
  IniFile ini = Load(path);
  std::vector<std::u16string> lines;
  if (IniSection* found = FindSection(ini, text::View(section)))
    for (const auto& line : found->lines) {
      std::u16string trimmed = Trimmed(line);
      // Unlike the key list, this keeps lines without "=".
      if (!trimmed.empty() && trimmed.front() != u';') lines.push_back(trimmed);
    }
  return CopyList(lines, buffer, size);
}

// Replaces all lines of the section, comments included; a null list removes the section.
WINBASEAPI BOOL WINAPI WritePrivateProfileSectionW(LPCWSTR section, LPCWSTR lines, LPCWSTR path) {
  if (!CheckPath(path) || !section) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  IniFile ini = Load(path);
  IniSection* found = FindSection(ini, text::View(section));
  if (!lines) {
    if (found) ini.sections.erase(ini.sections.begin() + (found - ini.sections.data()));
    return Save(path, ini);
  }
  std::vector<std::u16string> replaced;
  // The list ends at an empty text: "a=1\0b=2\0\0" gives two lines. A list that starts with 0
  // leaves the section empty.
  for (LPCWSTR at = lines; *at; at += text::Length(at) + 1) replaced.emplace_back(at);
  if (!found) {
    ini.sections.push_back({section, {}});
    found = &ini.sections.back();
  }
  found->lines = std::move(replaced);
  return Save(path, ini);
}
