// resource_file.cpp - a resource file's files put into a runtime library as entries, so that the built
// application finds its pictures and other files inside the library.
#include <qxshr190.h>
#include <win/text.h>

#include <string>
#include <vector>

namespace {

// Longest file a resource file may name: what an entry holds comfortably in memory.
constexpr DWORD kMaxResourceBytes = 64u << 20;

int Fail(DWORD error) {
  SetLastError(error);
  return -1;
}

// The whole text of the resource file, in whichever of the export encodings it is written.
bool ReadListText(LPCWSTR path, std::u16string& out, DWORD& error) {
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error = GetLastError();
    return false;
  }
  DWORD encoding = SHR_ENCODING_DETECT;
  constexpr int kPiece = 4096;
  std::vector<WCHAR> block(kPiece + 1);
  void* address = block.data();
  SetLastError(0);
  for (int read; (read = ShrFileReadText(nullptr, 0, file, &address, kPiece, 1, &encoding, 0)) > 0;)
    out.append(block.data(), static_cast<size_t>(read));
  error = GetLastError();
  CloseHandle(file);
  // The end of the file answers 0 with no error, or with the end-of-file one.
  return error == 0 || error == ERROR_HANDLE_EOF;
}

// The names the file lists, one a line; blank lines are skipped and each name is listed once.
std::vector<std::u16string> ListedNames(std::u16string_view list) {
  std::vector<std::u16string> names;
  for (size_t at = 0; at <= list.size();) {
    size_t end = list.find_first_of(u"\r\n", at);
    if (end == std::u16string_view::npos) end = list.size();
    std::u16string line(list.substr(at, end - at));
    at = end + 1;
    line.push_back(0);
    line.resize(static_cast<size_t>(ShrStrTrim(line.data(), SHR_TRIM_BOTH)));
    if (line.empty()) continue;
    bool seen = false;
    for (const auto& name : names) seen = seen || text::EqualNoCase(name, line);
    if (!seen) names.push_back(std::move(line));
  }
  return names;
}

bool ReadBytes(LPCWSTR path, std::string& out, DWORD& error) {
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error = GetLastError();
    return false;
  }
  DWORD high = 0;
  DWORD size = GetFileSize(file, &high);
  bool read = false;
  if (high != 0 || size > kMaxResourceBytes) {
    error = ERROR_ARITHMETIC_OVERFLOW;
  } else {
    out.resize(size);
    DWORD got = 0;
    read = ReadFile(file, out.data(), size, &got, nullptr) && got == size;
    if (!read) error = GetLastError() ? GetLastError() : ERROR_READ_FAULT;
  }
  CloseHandle(file);
  return read;
}

// Stores every listed file as an entry named as the list names it, all or none.
int StoreListed(LPCWSTR runtimeLibrary, LPCWSTR folder, const std::vector<std::u16string>& names) {
  HLIBRARY library = ShrLibraryOpen(nullptr, runtimeLibrary, SHR_LIBRARY_READWRITE, 0);
  if (!library) return -1;
  if (ShrLibraryBeginBatch(library) != 0) {
    DWORD error = GetLastError();
    ShrLibraryClose(library);
    return Fail(error);
  }
  DWORD error = 0;
  std::string bytes;
  for (const std::u16string& name : names) {
    LPWSTR path = ShrPathResolve(folder, name.c_str());
    bool read = path && ReadBytes(path, bytes, error);
    ShrFree(path);
    if (!path) error = ERROR_NOT_ENOUGH_MEMORY;
    if (!read) break;
    if (ShrEntryOpen(library, name.c_str(), SHR_ENTRY_WRITE, nullptr) != 0 ||
        ShrEntryWrite(library, bytes.data(), static_cast<DWORD>(bytes.size())) != static_cast<int>(bytes.size()) ||
        ShrEntryClose(library) != 0) {
      error = GetLastError() ? GetLastError() : ERROR_WRITE_FAULT;
      break;
    }
  }
  if (ShrLibraryEndBatch(library, error == 0) != 0 && error == 0) error = GetLastError();
  ShrLibraryClose(library);
  return error ? Fail(error) : 0;
}

}  // namespace

SHRAPI int ShrAddResourceFile(void*, HWND, LPCWSTR runtimeLibrary, LPCWSTR resourceFile) {
  if (!runtimeLibrary || !resourceFile) return Fail(ERROR_INVALID_PARAMETER);
  if (!*resourceFile) return 0;  // no resource file: nothing to add
  try {
    std::u16string list;
    DWORD error = 0;
    if (!ReadListText(resourceFile, list, error)) return Fail(error ? error : ERROR_READ_FAULT);
    std::vector<std::u16string> names = ListedNames(list);
    for (const auto& name : names) {
      if (name.size() > SHR_ENTRY_NAME_MAX) return Fail(ERROR_FILENAME_EXCED_RANGE);
      // A ";" would make the name two paths for the resolver.
      if (name.find(u';') != std::u16string::npos) return Fail(ERROR_INVALID_NAME);
    }
    LPWSTR folder = ShrPathFolder(resourceFile);
    int result = StoreListed(runtimeLibrary, folder ? folder : u"", names);
    ShrFree(folder);
    return result;
  } catch (const std::bad_alloc&) {
    return Fail(ERROR_NOT_ENOUGH_MEMORY);
  }
}
