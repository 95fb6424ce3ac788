// sms_target_file.cpp - what the client reads of a target file (its projects, application and library
// list) and the libraries it creates after a refresh. Target files are single-byte texts.
#include <win/text.h>

#include <cstring>
#include <string>
#include <vector>

#include "entrydialogs/log/sms_log.h"
#include "framework/holders/interface_ptr.h"
#include "scc/sms_binding.h"

namespace {

constexpr LONG kTargetCannotOpen = -27;
constexpr LONG kTargetNotValid = -28;
// Characters without the terminator: the application name and library buffers passed in must hold
// 260.
constexpr size_t kTargetTextLimit = 259;

// The position of the key at or after from, compared without regard to case; npos when absent.
size_t FindKey(const std::string& bytes, size_t from, std::string_view key) {
  // Adding to the position, instead of subtracting the key's length from the size, keeps a text
  // shorter than the key from wrapping around.
  for (size_t at = from; at + key.size() <= bytes.size(); ++at) {
    size_t i = 0;
    // The casts matter: tolower is undefined for negative values, which bytes above 127 are where
    // char is signed.
    while (i < key.size() && std::tolower(static_cast<unsigned char>(bytes[at + i])) ==
                                 std::tolower(static_cast<unsigned char>(key[i])))
      ++i;
    if (i == key.size()) return at;
  }
  return std::string::npos;
}

// Reads the project names between "@begin Projects" and "@end"; the position after the "@end", or npos when
// the block is missing or not ended (then the later keys are searched from the start).
size_t ReadProjects(const std::string& bytes, ShrList* projects, bool& tooLong) {
  size_t begin = FindKey(bytes, 0, "@begin Projects");
  if (begin == std::string::npos) return std::string::npos;
  size_t end = FindKey(bytes, begin, "@end");
  if (end == std::string::npos) return std::string::npos;
  std::string name;
  bool inside = false;
  // 15 is the length of "@begin Projects", as 4 below is that of "@end".
  for (size_t at = begin + 15; at < end; ++at) {
    char c = bytes[at];
    if (c == '"' && at + 1 < end && bytes[at + 1] == '"') {
      // A doubled quote is a character of the name, never its end.
      if (inside) name += '"';
      // Together with the loop's own step this passes both quotes. Outside a name a pair adds
      // nothing, so an empty name yields no entry.
      ++at;
      continue;
    }
    if (c == '"') {
      if (inside) {
        // The name is still appended; the flag makes ParseTargetBytes reject the file afterwards,
        // so the list can hold names even when reading fails.
        if (name.size() > kTargetTextLimit) tooLong = true;
        std::u16string wide = text::FromAnsi(name);
        // The copy comes from the list's own pool, so it must be released there.
        LPWSTR copy = ShrHeapStrDup(projects->pool, wide.c_str(), 0);
        if (copy) ShrListAppend(projects, copy);
        name.clear();
      }
      inside = !inside;
      continue;
    }
    if (!inside) continue;
    if (c == '\\' && at + 1 < end && bytes[at + 1] == '\\') {
      // A run of backslash pairs still stands for one backslash.
      while (at + 1 < end && bytes[at] == '\\' && bytes[at + 1] == '\\') at += 2;
      // Steps back because the loop advances again. Four backslashes at 10 to 13 move at to 14,
      // then back to 13, and add one; of three, the last is left over and added as a second.
      --at;
      name += '\\';
      continue;
    }
    name += c;
  }
  // Lets the caller search the later keys past the block, so a project name containing one of them
  // is not mistaken for it.
  return end + 4;
}

// After the key and an opening quote: the text up to the next quote; npos when the key is absent.
size_t QuotedValue(const std::string& bytes, size_t from, std::string_view key, std::string& value) {
  size_t at = FindKey(bytes, from, key);
  if (at == std::string::npos) return std::string::npos;
  at += key.size();
  // The opening quote is optional. Without a closing one the value runs to the end of the text.
  if (at < bytes.size() && bytes[at] == '"') ++at;
  size_t close = bytes.find('"', at);
  if (close == std::string::npos) close = bytes.size();
  value = bytes.substr(at, close - at);
  // The position of the closing quote, from which the caller looks for its next key.
  return close;
}

// Halves each run of backslashes: "\\\\srv\\app.qxl" becomes "\\srv\app.qxl", so the leading pair
// of a network path survives.
std::string OneBackslashPerPair(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\\') ++i;
  }
  return out;
}

// Reduces a run of whatever length to one backslash, where OneBackslashPerPair would leave two of
// four.
std::string OneBackslashPerRun(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != '\\' || out.empty() || out.back() != '\\') out += c;
  return out;
}

// Each key is searched from the end of the one before, so appname, applib and liblist must stand
// in that order. The buffers are written after all checks have passed.
LONG ParseTargetBytes(const std::string& bytes, IStringObject** libraryList, LPWSTR applicationLibrary,
                      LPWSTR applicationName, ShrList* projects) {
  size_t from = 0;
  if (projects) {
    bool tooLong = false;
    size_t after = ReadProjects(bytes, projects, tooLong);
    if (tooLong) return kTargetNotValid;
    if (after != std::string::npos) from = after;
  }
  std::string name, library, list;
  size_t at = QuotedValue(bytes, from, "appname ", name);
  if (at == std::string::npos) return kTargetNotValid;
  at = QuotedValue(bytes, at, "applib ", library);
  if (at == std::string::npos) return kTargetNotValid;
  library = OneBackslashPerPair(library);
  size_t key = FindKey(bytes, at, "liblist ");
  if (key == std::string::npos) return kTargetNotValid;
  size_t start = key + 8;
  if (start < bytes.size() && bytes[start] == '"') ++start;
  // The library list ends with its line, not at the next quote as the other values do.
  size_t lineEnd = bytes.find_first_of("\r\n", start);
  list = bytes.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
  // Drops the closing quote but keeps the semicolon: a.qxl;b.qxl"; becomes a.qxl;b.qxl; and
  // SMS_ParseEntryList skips the empty piece this leaves.
  if (list.size() >= 2 && list.compare(list.size() - 2, 2, "\";") == 0) list.replace(list.size() - 2, 2, ";");
  list = OneBackslashPerRun(list);
  // An empty application name is refused, an empty library is not. The limits keep the copies
  // below within the callers' buffers.
  if (name.empty() || name.size() > kTargetTextLimit || library.size() > kTargetTextLimit) return kTargetNotValid;
  std::u16string wideName = text::FromAnsi(name), wideLibrary = text::FromAnsi(library);
  std::memcpy(applicationName, wideName.c_str(), (wideName.size() + 1) * sizeof(WCHAR));
  std::memcpy(applicationLibrary, wideLibrary.c_str(), (wideLibrary.size() + 1) * sizeof(WCHAR));
  return ShrStringCreate(text::FromAnsi(list).c_str(), libraryList);
}

}  // namespace

extern "C" LONG SMS_ReadTargetFile(LPCWSTR targetPath, IStringObject** libraryList, LPWSTR applicationLibrary,
                                   LPWSTR applicationName, ShrList* projects) {
  // The outputs are emptied before the arguments are tested, so each early return leaves them
  // defined. The project list is optional and is not emptied.
  if (libraryList) *libraryList = nullptr;
  if (applicationLibrary) applicationLibrary[0] = 0;
  if (applicationName) applicationName[0] = 0;
  if (!targetPath || !libraryList || !applicationLibrary || !applicationName) return kTargetNotValid;
  // Share mode 0 lets nobody else open the file during the read; a file already open elsewhere
  // gives kTargetCannotOpen.
  HANDLE file = CreateFileW(targetPath, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return kTargetCannotOpen;
  DWORD size = GetFileSize(file, nullptr);
  std::string bytes(size == INVALID_FILE_SIZE ? 0 : size, '\0');
  DWORD read = 0;
  // An empty file or a short read counts as not valid, so the parser sees complete contents.
  bool whole = size != INVALID_FILE_SIZE && size > 0 && ReadFile(file, bytes.data(), size, &read, nullptr) && read == size;
  CloseHandle(file);
  if (!whole) return kTargetNotValid;
  return ParseTargetBytes(bytes, libraryList, applicationLibrary, applicationName, projects);
}

// Splits the list at semicolons and appends each library as a lower-case path, resolved against
// the target's folder. The application library is resolved in place, even when there is no
// collection to fill.
extern "C" LONG SMS_ParseEntryList(LPCWSTR targetPath, LPCWSTR libraryList, IUnknown* collection,
                                   LPWSTR applicationLibrary) {
  InterfacePtr<ICollectionObject> libraries;
  if (collection) collection->QueryInterface(IID_ICollectionObject, reinterpret_cast<void**>(libraries.Out()));
  LPWSTR folder = ShrPathFolder(targetPath ? targetPath : u"");
  std::u16string list = libraryList ? libraryList : u"";
  size_t start = 0;
  // For "a;b" start goes 0, 2, 4 and the loop ends past the size of 3; a trailing semicolon gives
  // one more, empty piece, which is skipped.
  while (libraries && start <= list.size()) {
    size_t end = list.find(u';', start);
    if (end == std::u16string::npos) end = list.size();
    std::u16string piece = list.substr(start, end - start);
    start = end + 1;
    if (piece.empty()) continue;
    LPWSTR resolved = ShrPathResolve(folder ? folder : u"", piece.c_str());
    if (!resolved) continue;
    InterfacePtr<IStringObject> path;
    if (SUCCEEDED(ShrStringCreate(text::ToLower(resolved).c_str(), path.Out()))) libraries->Append(path.Get());
    ShrFree(resolved);
  }
  if (applicationLibrary && *applicationLibrary) {
    if (LPWSTR resolved = ShrPathResolve(folder ? folder : u"", applicationLibrary)) {
      // A longer path is cut to 259 characters so that the terminator fits the caller's buffer.
      size_t length = std::min<size_t>(text::Length(resolved), kTargetTextLimit);
      std::memcpy(applicationLibrary, resolved, length * sizeof(WCHAR));
      applicationLibrary[length] = 0;
      ShrFree(resolved);
    }
  }
  ShrFree(folder);
  return 0;
}

// Creates the libraries that do not exist yet. One failure makes the answer E_FAIL, but the
// remaining libraries are still tried and the failed paths are collected for the caller.
extern "C" LONG SMS_CreateRefreshedEntry(LPCWSTR, IEnumObjects* libraries, IUnknown* failed, ShrPool* pool) {
  if (!libraries) return 0;
  InterfacePtr<ICollectionObject> failures;
  if (failed) failed->QueryInterface(IID_ICollectionObject, reinterpret_cast<void**>(failures.Out()));
  LONG result = 0;
  // The enumerator may have been walked already; without this the libraries passed before would be
  // left out.
  libraries->Reset();
  IUnknown* next = nullptr;
  while (libraries->Next(1, &next, nullptr) == S_OK && next) {
    InterfacePtr<IUnknown> item = InterfacePtr<IUnknown>::Adopt(next);
    InterfacePtr<IStringObject> path;
    LPCWSTR text = nullptr;
    if (FAILED(item->QueryInterface(IID_IStringObject, reinterpret_cast<void**>(path.Out()))) || !path ||
        FAILED(path->GetBuffer(&text)) || !text)
      continue;
    // Whatever already exists at the path is left alone and is not counted as a failure.
    if (GetFileAttributesW(text) != INVALID_FILE_ATTRIBUTES) continue;
    if (ShrLibraryCreate(pool, text, u"Created from Source Control Refresh Operation") == 0) {
      PL_UtilWriteSmsLog((u"Successfully created library: " + std::u16string(text)).c_str(), 1, 3);
      continue;
    }
    PL_UtilWriteSmsLog((u"Unable to create library: " + std::u16string(text)).c_str(), 1, 3);
    if (failures) failures->Append(path.Get());
    result = E_FAIL;
  }
  return result;
}
