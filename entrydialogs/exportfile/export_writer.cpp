// export_writer.cpp - composing an entry's export text and writing it to a file.
#include <qxsys190/profile.h>
#include <win/text.h>

#include <algorithm>
#include <string>

#include "entrydialogs/exportfile/export_file.h"
#include "entrydialogs/naming/entry_naming.h"
#include "framework/utilities/replace_file.h"

namespace {

constexpr UINT kReplaceQuestionId = 30210;
constexpr DWORD kDefaultExportEncoding = SHR_ENCODING_UNICODE_LE;
// The header service writes into a block of 4000 bytes.
constexpr size_t kHeaderBlockChars = 2000;

// The binary section's text, a pool block freed with it.
struct BinaryText {
  explicit BinaryText(ShrPool* owner) : pool(owner) {}
  ~BinaryText() {
    if (text) ShrHeapFree(pool, text);
  }
  BinaryText(const BinaryText&) = delete;
  BinaryText& operator=(const BinaryText&) = delete;
  ShrPool* pool;
  LPWSTR text = nullptr;
  int chars = 0;
};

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

// A read-only target is not replaced: the rename refuses it, and the temporary file goes.
int WriteTextReplacing(LPCWSTR path, LPCWSTR text, int chars, int setting) {
  DWORD encoding = qxlib::ExportEncodingWord() ? qxlib::ExportEncodingWord() : kDefaultExportEncoding;
  auto written = qxlib::WriteFileReplacing(path, [&](HANDLE file) {
    return ShrFileWriteText(nullptr, file, text, chars, &setting, setting, encoding) != 0;
  });
  return written == qxlib::ReplaceResult::kReplaced ? qxlib::kExportWritten : qxlib::kExportFailed;
}

// As PL_UtilReadEntrySource; with keepRead the read's lock is kept a moment for the next export to join.
int ReadEntrySource(ShrPool* pool, HLIBRARY library, LPCWSTR sourceName, LPWSTR* text, int* bytes, LPWSTR* comment,
                    bool keepRead) {
  if (text) *text = nullptr;
  if (bytes) *bytes = 0;
  if (comment) *comment = nullptr;
  if (!library || !sourceName || !text || !bytes) return 1;
  try {
    std::u16string name(text::View(sourceName).substr(0, MAX_PATH - 1));
    // "<object>.sr<letter>": the letter is the name's last character.
    std::u16string binaryName = SwitchEntrySuffix(name, name.empty() ? 0 : name.back(), kNameCompanionSuffix);
    BinaryText binary(pool);
    // Both entries are read under one lock of the library, and from the same state of it.
    ShrLibraryReadScope together(library, keepRead);
    ShrEntryReadBinaryText(library, binaryName.c_str(), pool, &binary.text, &binary.chars);

    if (ShrEntryOpen(library, name.c_str(), SHR_ENTRY_READ, nullptr) != 0) return 1;
    ShrEntryInfo info{};
    if (ShrEntryGetInfo(library, name.c_str(), &info) != 0) {
      ShrEntryClose(library);
      return 1;
    }
    WCHAR header[kHeaderBlockChars];
    int headerChars = 0;
    ShrFormatExportHeader(pool, info, header, &headerChars);
    const size_t headerLength = static_cast<size_t>(std::clamp(headerChars, 0, static_cast<int>(kHeaderBlockChars)));

    // The text is put together in the block it is handed back in: the header, the source read straight
    // behind it, the binary section. Room for an odd last byte too: the entry's size need not be a whole
    // number of characters.
    const size_t sourceRoom = (static_cast<size_t>(info.size) + 1) / sizeof(WCHAR);
    const size_t binaryChars = binary.text && binary.chars > 0 ? static_cast<size_t>(binary.chars) : 0;
    const size_t room = headerLength + sourceRoom + (binaryChars ? 2 + binaryChars : 0) + 1;
    auto* block = static_cast<LPWSTR>(ShrHeapAlloc(pool, room * sizeof(WCHAR), 0));
    if (!block) {
      ShrEntryClose(library);
      return 1;
    }
    std::copy_n(header, headerLength, block);
    int read = info.size == 0 ? 0 : ShrEntryRead(library, block + headerLength, info.size);
    ShrEntryClose(library);
    together.End();
    if (read < 0) {
      ShrHeapFree(pool, block);
      return 1;
    }
    size_t length = headerLength + static_cast<size_t>(read) / sizeof(WCHAR);
    // The stored text ends with a NUL, often after a blank; neither belongs in the file.
    if (length > headerLength && block[length - 1] == u'\0') {
      --length;
      if (length > headerLength && block[length - 1] == u' ') --length;
    }
    if (binaryChars) {
      // The reader drops the line end before the marker: it always goes there, so that a source ending with
      // CR LF keeps it.
      block[length++] = u'\r';
      block[length++] = u'\n';
      length = static_cast<size_t>(std::copy_n(binary.text, binaryChars, block + length) - block);
    }
    block[length] = 0;
    if (comment) *comment = ShrHeapStrDup(pool, info.comment, 0);
    *text = block;
    *bytes = static_cast<int>(length * sizeof(WCHAR));
    return 2;
  } catch (const std::bad_alloc&) {
    return 1;
  }
}

}  // namespace

QX_ENTRY_EXPORT int PL_UtilReadEntrySource(ShrPool* pool, HLIBRARY library, LPCWSTR sourceName, LPWSTR* text,
                                           int* bytes, LPWSTR* comment) {
  return ReadEntrySource(pool, library, sourceName, text, bytes, comment, false);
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
    // Exports come in runs, one entry each: the next one joins this one's read of the library.
    int result = ReadEntrySource(painter->pool, painter->library, sourceName.c_str(), &composed, &bytes, nullptr, true);
    if (!composed) return result == kExportWritten ? kExportFailed : result;
    result = WriteTextReplacing(path, composed, bytes / static_cast<int>(sizeof(WCHAR)), setting);
    ShrHeapFree(painter->pool, composed);
    return result;
  } catch (const std::bad_alloc&) {
    return kExportFailed;
  }
}

}  // namespace qxlib
