// exe_project.cpp - "default.srj", where the wizard remembers its choices: the settings of the first page
// ("EXE:" and the four version lines) and one "OBJ:" line per item. Fields are separated by commas and are
// not quoted, so a title or microhelp with a comma comes back whole only because the surplus fields of a
// line are given to the one free text of its form.
#include <qxshr190.h>

#include "entrydialogs/exewizard/exe_wizard.h"

namespace qxlib::exe {
namespace {

constexpr UINT kFirstKey = 4190;
constexpr UINT kKeyCount = 10;
enum Key { kExe = 0, kObj = 3, kProductText = 6, kProductNumber = 7, kFileText = 8, kFileNumber = 9 };
constexpr size_t kPathLimit = 259;
constexpr size_t kVersionLimit = 383;

// The number a field starts with, as _wtoi reads it: blanks, a sign, digits; 0 when there is none.
LONG LeadingNumber(std::u16string_view field) {
  size_t at = field.find_first_not_of(u" \t");
  if (at == std::u16string_view::npos) return 0;
  bool negative = field[at] == u'-';
  if (field[at] == u'-' || field[at] == u'+') ++at;
  long long value = 0;
  for (; at < field.size() && field[at] >= u'0' && field[at] <= u'9' && value < 0x80000000LL; ++at)
    value = value * 10 + (field[at] - u'0');
  return static_cast<LONG>(negative ? -value : value);
}

std::vector<std::u16string> SplitFields(std::u16string_view value) {
  std::vector<std::u16string> fields;
  size_t start = 0;
  while (true) {
    size_t comma = value.find(u',', start);
    fields.emplace_back(value.substr(start, comma == std::u16string_view::npos ? std::u16string_view::npos : comma - start));
    if (comma == std::u16string_view::npos) return fields;
    start = comma + 1;
  }
}

std::u16string JoinFields(const std::vector<std::u16string>& fields, size_t first, size_t end) {
  std::u16string joined;
  for (size_t i = first; i < end; ++i) {
    if (i > first) joined += u',';
    joined += fields[i];
  }
  return joined;
}

std::u16string Cut(std::u16string value, size_t limit) {
  if (value.size() > limit) value.resize(limit);
  return value;
}

// name, icon, title, visual style; a title with commas takes what lies between the icon and the flag.
void ReadExeLine(std::u16string_view value, ExeProject& project) {
  std::vector<std::u16string> fields = SplitFields(value);
  project.hasExe = true;
  project.fileName = Cut(fields[0], kPathLimit);
  if (fields.size() < 2) return;
  project.hasIcon = true;
  project.iconPath = Cut(fields[1], kPathLimit);
  if (fields.size() < 3) return;
  project.hasTitle = true;
  size_t titleEnd = fields.size() > 4 ? fields.size() - 1 : 3;
  project.title = Cut(JoinFields(fields, 2, std::min(titleEnd, fields.size())), kPathLimit);
  if (fields.size() < 4) return;
  project.hasVisualStyle = true;
  project.visualStyle = LeadingNumber(fields.back());
}

// name, kind letter, toolbar text, microhelp, picture, hide; a microhelp with commas takes the surplus, the
// picture and hide flag being read from the right.
void ReadObjLine(std::u16string_view value, ExeProject& project) {
  std::vector<std::u16string> fields = SplitFields(value);
  if (fields.size() < 5) return;
  ExeProjectItem item;
  item.name = fields[0];
  item.kind = fields[1].empty() ? u'\0' : fields[1][0];
  item.toolbarText = fields[2];
  if (fields.size() <= 6) {
    item.microhelp = fields[3];
    item.picture = fields[4];
    item.hide = fields.size() == 6 ? LeadingNumber(fields[5]) : 0;
  } else {
    item.hide = LeadingNumber(fields.back());
    item.picture = fields[fields.size() - 2];
    item.microhelp = JoinFields(fields, 3, fields.size() - 2);
  }
  project.items.push_back(std::move(item));
}

}  // namespace

ExeProject ParseExeProject(std::u16string_view projectText) {
  std::u16string keys[kKeyCount];
  for (UINT i = 0; i < kKeyCount; ++i) keys[i] = LoadModuleString(kFirstKey + i);
  ExeProject project;
  size_t at = 0;
  // A line ends at CR; text after the last CR is not a line.
  for (size_t cr; (cr = projectText.find(u'\r', at)) != std::u16string_view::npos; at = cr + 2) {
    std::u16string_view line = projectText.substr(at, cr - at);
    for (UINT i = 0; i < kKeyCount; ++i) {
      if (keys[i].empty() || line.substr(0, keys[i].size()) != keys[i]) continue;
      std::u16string_view value = line.substr(keys[i].size());
      switch (i) {
        case kExe: ReadExeLine(value, project); break;
        case kObj: ReadObjLine(value, project); break;
        case kProductText: case kProductNumber: case kFileText: case kFileNumber:
          project.hasVersions[i - kProductText] = true;
          project.versions[i - kProductText] = Cut(std::u16string(value), kVersionLimit);
          break;
        default: break;
      }
      break;
    }
    if (cr + 1 >= projectText.size()) break;
  }
  return project;
}

std::u16string FormatExeProject(const ExeProject& project) {
  auto key = [](Key k) { return LoadModuleString(kFirstKey + k); };
  std::u16string out = u"\r\n";
  out += key(kExe) + project.fileName + u"," + project.iconPath + u"," + project.title + u"," +
         text::Format(u"%d", static_cast<int>(project.visualStyle)) + u"\r\n";
  const Key versionKeys[] = {kProductText, kProductNumber, kFileText, kFileNumber};
  for (int i = 0; i < 4; ++i) out += key(versionKeys[i]) + project.versions[i] + u"\r\n";
  for (const auto& item : project.items)
    out += key(kObj) + item.name + u"," + std::u16string(1, item.kind) + u"," + item.toolbarText + u"," +
           item.microhelp + u"," + item.picture + u"," + text::Format(u"%d", static_cast<int>(item.hide)) + u"\r\n";
  return out;
}

bool ReadEntryText(ShrPool* pool, LPCWSTR library, std::u16string_view entry, std::u16string* value) {
  HLIBRARY handle = library && *library ? ShrLibraryOpen(pool, library, SHR_LIBRARY_READ, 0) : nullptr;
  if (!handle) return false;
  std::u16string name(entry);
  bool found = false;
  ShrEntryHeader header = {};
  if (ShrEntryReadInfo(handle, name.c_str(), &header) == 0 && ShrEntryOpen(handle, name.c_str(), SHR_ENTRY_READ, nullptr) == 0) {
    std::u16string read(header.size / sizeof(char16_t) + 1, u'\0');
    int bytes = ShrEntryRead(handle, read.data(), static_cast<DWORD>(read.size() * sizeof(char16_t)));
    read.resize(bytes > 0 ? static_cast<size_t>(bytes) / sizeof(char16_t) : 0);
    *value = std::move(read);
    ShrEntryClose(handle);
    found = true;
  }
  ShrLibraryClose(handle);
  return found;
}

bool ReadExeProjectText(ShrPool* pool, LPCWSTR library, std::u16string* projectText) {
  return ReadEntryText(pool, library, LoadModuleString(30029), projectText);
}

}  // namespace qxlib::exe
