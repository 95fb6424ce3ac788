// export_writer.cpp - composing an entry's export text and writing it to a file.
#include <qxsys190/profile.h>
#include <win/text.h>

#include <random>
#include <string>

#include "entrydialogs/exportfile/export_file.h"
#include "entrydialogs/naming/entry_naming.h"

namespace {

constexpr UINT kReplaceQuestionId = 30210;
constexpr DWORD kDefaultExportEncoding = SHR_ENCODING_UNICODE_LE;

// The name with its suffix switched to the form of the kind letter that the suffix names.
std::u16string SwitchEntrySuffix(std::u16string_view name, WCHAR letter, LONG form) {
  size_t dot = name.rfind(u'.');
  std::u16string result(name.substr(0, dot == std::u16string_view::npos ? name.size() : dot));
  WCHAR suffix[8] = {};
  PL_SetName(suffix, 8, letter, form);
  return result + u'.' + suffix;
}

LPWSTR ReplaceExportDirectory(ShrPool* pool, LPWSTR old, std::u16string_view text) {
  if (old) ShrHeapFree(pool, old);
  return ShrHeapStrDup(pool, std::u16string(text).c_str(), 0);
}

// The temporary file sits beside the target, so the rename that replaces the target stays on one volume. It
// is made and opened at once: a name taken by someone else is skipped.
HANDLE CreateTemporaryBeside(std::u16string_view folder, std::u16string* name) {
  static UINT next = std::random_device{}();
  std::u16string where = folder.empty() ? std::u16string(u".") : std::u16string(folder);
  for (int attempt = 0; attempt < 100; ++attempt) {
    WCHAR temp[MAX_PATH] = {};
    UINT number = (next++ & 0xFFFF) | 1;
    if (!GetTempFileNameW(where.c_str(), u"qxe", number, temp)) return INVALID_HANDLE_VALUE;
    HANDLE file = CreateFileW(temp, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      *name = temp;
      return file;
    }
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) return INVALID_HANDLE_VALUE;
  }
  return INVALID_HANDLE_VALUE;
}

int WriteTextReplacing(LPCWSTR path, std::u16string_view folder, LPCWSTR text, int chars, int setting) {
  DWORD attributes = GetFileAttributesW(path);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) return qxlib::kExportFailed;
  std::u16string temp;
  HANDLE file = CreateTemporaryBeside(folder, &temp);
  if (file == INVALID_HANDLE_VALUE) return qxlib::kExportFailed;
  DWORD encoding = qxlib::ExportEncodingWord() ? qxlib::ExportEncodingWord() : kDefaultExportEncoding;
  bool written = ShrFileWriteText(nullptr, file, text, chars, &setting, setting, encoding) != 0;
  written = SetEndOfFile(file) && written;
  written = CloseHandle(file) && written;
  if (written && MoveFileExW(temp.c_str(), path, MOVEFILE_REPLACE_EXISTING)) return qxlib::kExportWritten;
  DeleteFileW(temp.c_str());
  return qxlib::kExportFailed;
}

}  // namespace

QX_ENTRY_EXPORT int PL_UtilReadEntrySource(ShrPool* pool, HLIBRARY library, LPCWSTR sourceName, LPWSTR* text,
                                           int* bytes, LPWSTR* comment) {
  if (text) *text = nullptr;
  if (bytes) *bytes = 0;
  if (comment) *comment = nullptr;
  if (!library || !sourceName || !text || !bytes) return 1;
  try {
    std::u16string name(text::View(sourceName).substr(0, MAX_PATH - 1));
    LPWSTR composed = nullptr;
    int chars = 0;
    ShrEntryInfo info{};
    if (ShrComposeExportText(library, name.c_str(), pool, &composed, &chars, &info) != 0) return 1;
    if (comment) *comment = ShrHeapStrDup(pool, info.comment, 0);
    *text = composed;
    *bytes = chars * static_cast<int>(sizeof(WCHAR));
    return 2;
  } catch (const std::bad_alloc&) {
    return 1;
  }
}

namespace qxlib {

DWORD& ExportEncodingWord() {
  static DWORD word = 0;
  return word;
}

int WriteExportFile(PainterRecord* painter, LPCWSTR path, BOOL noPrompt) {
  if (!painter || !path || !painter->entryName) return kExportFailed;
  try {
    int setting = SysReadProfileInt(painter->context, u"library", u"libraryexportfiletype", 0);
    std::u16string_view target = text::View(path);
    size_t slash = target.rfind(u'\\');
    std::u16string_view folder = slash == std::u16string_view::npos ? std::u16string_view{} : target.substr(0, slash + 1);
    painter->lastExportDirectory = ReplaceExportDirectory(painter->pool, painter->lastExportDirectory, folder);
    if (!folder.empty())
      painter->exportDialogDirectory = ReplaceExportDirectory(painter->pool, painter->exportDialogDirectory, folder);

    if (!noPrompt && GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES &&
        PL_UtilMessageBoxId(painter->owner, kReplaceQuestionId, MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION) == IDNO)
      return kExportDeclined;

    std::u16string_view entry = text::View(painter->entryName);
    size_t dot = entry.rfind(u'.');
    WCHAR letter = dot == std::u16string_view::npos ? 0 : KindLetterOfSuffix(entry.substr(dot + 1));
    std::u16string sourceName = SwitchEntrySuffix(entry, letter, kNameSourceSuffix);
    LPWSTR composed = nullptr;
    int bytes = 0;
    int result = PL_UtilReadEntrySource(painter->pool, painter->library, sourceName.c_str(), &composed, &bytes, nullptr);
    if (!composed) return result == kExportWritten ? kExportFailed : result;
    result = WriteTextReplacing(path, folder, composed, bytes / static_cast<int>(sizeof(WCHAR)), setting);
    ShrHeapFree(painter->pool, composed);
    return result;
  } catch (const std::bad_alloc&) {
    return kExportFailed;
  }
}

}  // namespace qxlib
