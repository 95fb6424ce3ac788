// source_control_compiler.cpp - the compiler service's export, reading and listing operations.
#include "sourcecontrolui/source_control_compiler.h"

#include <qxshr190.h>
#include <qxshr190/library_names.h>
#include <windows.h>

#include <algorithm>
#include <cstring>

#include "entrydialogs/exportfile/export_file.h"
#include "framework/framework_texts.h"
#include "framework/menus/source_control_engine.h"
#include "sourcecontrolui/commit_confirm_dialog.h"
#include "sourcecontrolui/library_listing.h"
#include "sourcecontrolui/workspace_readers.h"

namespace SourceControlNS {
namespace {

// Exports library entries to source files, hands out entry text and sizes, and lists the libraries
// of workspaces and targets and the objects of a library. The public operations return 1 or 0,
// check their context before use and turn exceptions into a failure result. Libraries are opened
// for reading through OpenedSourceLibrary, which closes them on each way out. A whole-library
// export collects the listing first, closes the library, and then sends each name through
// ExportEntrySource, which opens it again and writes through WriteSourceFile. The listing formats
// prepared by the constructor are shared by the export and the object listing.
constexpr UINT kCompilerCaptionId = 175;
constexpr UINT kCompilerTimePatternId = 30120;
constexpr UINT kReadOnlyMessageId = 1070;
constexpr UINT kNotSavedMessageId = 1071;
constexpr LONG kCompilerSystemSvn = 1;
constexpr LONG kCompilerSystemGit = 2;
constexpr DWORD kNormalAttributes = FILE_ATTRIBUTE_NORMAL;
constexpr int kCompilerMessageCapacity = 1024;
constexpr int kSourcePrefixLength = 3;  // a path's drive part, "C:\", is never created

constexpr char16_t kCollectionBlanks[] = u" \"\a\b\f\v\t\r\n";

// Closes the library on every path.
class OpenedSourceLibrary {
 public:
  // The context is dereferenced here, so callers must have checked it. A failed open leaves a null
  // handle, which they test through Get.
  OpenedSourceLibrary(IdeContext* context, LPCWSTR path, int mode) : m_handle(ShrLibraryOpen(context->pool, path, mode, 0)) {}
  ~OpenedSourceLibrary() {
    if (m_handle) ShrLibraryClose(m_handle);
  }
  // A copy would close the same handle a second time.
  OpenedSourceLibrary(const OpenedSourceLibrary&) = delete;
  OpenedSourceLibrary& operator=(const OpenedSourceLibrary&) = delete;
  HLIBRARY Get() const { return m_handle; }

 private:
  HLIBRARY m_handle;
};

// Stores the code if the caller wants one and returns 0, so a failing step can report and leave in
// one statement. In functions returning bool the 0 becomes false.
LONG FailCompilerStep(LONG* error, LONG code) {
  if (error) *error = code;
  return 0;
}

// Every missing level of the folder, from the first below the drive on.
bool CreateFolderPath(std::u16string folder) {
  // The loop only creates what stands before a backslash, so the closing one makes it reach the
  // last level. For "C:\a\b" the search starts at index 3 and yields "C:\a", then "C:\a\b".
  if (folder.empty() || folder.back() != u'\\') folder.push_back(u'\\');
  for (size_t at = folder.find(u'\\', kSourcePrefixLength); at != std::u16string::npos;
       at = folder.find(u'\\', at + 1)) {
    const std::u16string level = folder.substr(0, at);
    // Existing levels are passed over. A failure ends the walk, but the levels created before it
    // remain.
    if (!FolderExists(level) && !CreateDirectoryW(level.c_str(), nullptr)) return false;
  }
  return true;
}

// The ASCII punctuation after the blanks, without "$", "@" and "_", which belong to names.
std::u16string SeparatorCharacters() {
  // The double quote is absent here because the loop below adds it with the other punctuation.
  // That gives 8 blanks and 29 punctuation marks, 37 characters in all, well within the 260 they
  // are copied into.
  std::u16string separators = u" \a\b\f\v\t\r\n";
  for (char16_t c = u'!'; c <= u'~'; ++c)
    if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')) && c != u'$' &&
        c != u'@' && c != u'_')
      separators.push_back(c);
  return separators;
}

void CopyCutTo260(WCHAR (&destination)[260], std::u16string_view text) {
  // At most 259 characters are copied, which leaves the last place for the terminator.
  const size_t length = std::min<size_t>(text.size(), 259);
  std::copy_n(text.data(), length, destination);
  destination[length] = 0;
}

LPWSTR CompilerPoolBlock(IdeContext* context, size_t bytes) {
  return static_cast<LPWSTR>(ShrHeapAlloc(context->pool, bytes, 0));
}

std::u16string FormattedCompilerText(UINT id, const std::u16string& path, const LONG* code) {
  const std::u16string format = qxlib::LoadTextString(id, kCompilerMessageCapacity);
  WCHAR text[1024] = {};
  // The arguments must match the placeholders of the loaded text: a message without an error code
  // gets the path alone.
  if (code)
    wsprintfW(text, format.c_str(), path.c_str(), *code);
  else
    wsprintfW(text, format.c_str(), path.c_str());
  return text;
}

}  // namespace

bool FolderExists(const std::u16string& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  // The invalid value has all its bits set, so the folder bit alone would also test true for a
  // missing path.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

CSourceControlCompiler::CSourceControlCompiler() : m_context(SysGetContext()) {
  if (m_context) {
    // 128 bytes hold 64 wide characters, the capacity passed to ShrFormatDateTime. The two numbers
    // must change together.
    m_collection.listing.dateFormat = CompilerPoolBlock(m_context, 128);
    if (m_collection.listing.dateFormat) ShrFormatDateTime(u"[GENERAL]", m_collection.listing.dateFormat, 64);
    m_collection.listing.timeFormat = CompilerPoolBlock(m_context, 128);
    if (m_collection.listing.timeFormat)
      ShrFormatDateTime(qxlib::LoadTextString(kCompilerTimePatternId, qxlib::kShortTextCapacity).c_str(),
                        m_collection.listing.timeFormat, 64);
    m_collection.workBlock = ShrHeapAlloc(m_context->pool, 10000, 0);
  }
  CopyCutTo260(m_collection.version, u"3.0(19990112)");
  CopyCutTo260(m_collection.blanks, kCollectionBlanks);
  CopyCutTo260(m_collection.separators, SeparatorCharacters());
}

// A row that another program wrote under a name no entry can have is neither listed nor exported; the person
// learns which, once per library.
static void ReportRefusedEntry(HLIBRARY library, LPCWSTR path) {
  WCHAR refused[SHR_ENTRY_NAME_MAX + 1] = {};
  // Zero or a negative result means there is no refused name to show.
  if (ShrLibraryRefusedEntry(library, refused, SHR_ENTRY_NAME_MAX + 1) <= 0) return;
  const std::u16string text = std::u16string(path) + u"\r\n" + EntryFileRefusedText(refused);
  ShowSourceControlMessage(2, GetActiveWindow(), qxlib::LoadTextString(kCompilerCaptionId).c_str(), text.c_str());
}

bool WriteSourceFile(IdeContext* context, const std::u16string& path, LPCWSTR text, LONG bytes, DWORD attributes,
                     LONG encoding) {
  const std::u16string caption = qxlib::LoadTextString(kCompilerCaptionId);
  // The attributes are read before the file is opened, because both the choice of error message
  // and the restoring at the end need the earlier state.
  const DWORD previous = GetFileAttributesW(path.c_str());
  const bool existed = previous != INVALID_FILE_ATTRIBUTES;
  IState* state = nullptr;
  if (auto factory = qxlib::EngineFactoryIn(context ? context->engineModule : nullptr)) {
    state = static_cast<IState*>(factory(static_cast<SHORT>(qxlib::EngineObjectType::kState)));
    // When a factory exists but yields no state object, the function gives up before touching the
    // file.
    if (!state) return false;
  }
  bool written = false;
  // An existing file is emptied at this point, so a write that fails later does not leave the old
  // content behind.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, attributes, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    written = true;
    // An empty text still creates the file and counts as written.
    if (bytes > 0) {
      const int setting = 1;
      // The length arrives in bytes while the writer takes wide characters, so 20 bytes are passed
      // on as 10.
      written = ShrFileWriteText(context ? context->pool : nullptr, file, text, bytes / 2, &setting, 1,
                                 static_cast<DWORD>(encoding)) != 0;
    }
    SetEndOfFile(file);
    CloseHandle(file);
  } else {
    // The error code is fetched at once, before the calls below can overwrite it.
    const LONG code = static_cast<LONG>(GetLastError());
    const LONG system = state ? state->GetSystemType() : 0;
    std::u16string message;
    // The read-only message is used just for Subversion with an existing read-only file; other
    // failures under Subversion or Git show the error code.
    if (system == kCompilerSystemSvn && existed && (previous & FILE_ATTRIBUTE_READONLY))
      message = FormattedCompilerText(kReadOnlyMessageId, path, nullptr);
    else if (system == kCompilerSystemSvn || system == kCompilerSystemGit)
      message = FormattedCompilerText(kNotSavedMessageId, path, &code);
    ShowSourceControlMessage(2, GetActiveWindow(), caption.c_str(), message.c_str());
  }
  // A file that was already there gets its earlier attributes back, so the attributes parameter
  // lasts only for a new file.
  if (existed) SetFileAttributesW(path.c_str(), previous);
  return written;
}

LONG CSourceControlCompiler::ExportLibrarySources(LPCWSTR library, LPCWSTR folder, LONG* error, LONG encoding) {
  try {
    if (!m_context || !library || !folder) return FailCompilerStep(error, kCompilerNoArgument);
    // Here all missing levels are created, while ExportEntrySource creates just the last one.
    if (!FolderExists(folder) && !CreateFolderPath(folder)) return FailCompilerStep(error, kCompilerNoFolder);
    std::vector<std::u16string> lines;
    {
      // The inner block closes the library before the entries are exported, since each export
      // opens it again for itself.
      OpenedSourceLibrary opened(m_context, library, SHR_LIBRARY_READ);
      if (!opened.Get()) return FailCompilerStep(error, kCompilerNoLibrary);
      if (!CollectLibraryObjects(opened.Get(), m_collection.listing, lines)) return FailCompilerStep(error, kCompilerNoListBox);
      ReportRefusedEntry(opened.Get(), library);
    }
    for (const std::u16string& line : lines) {
      const std::u16string exportName = ExportNameOf(ListingEntryName(line));
      // Listing lines that have no export name are passed over without counting as a failure.
      if (exportName.empty()) continue;
      // The first entry that fails ends the export with the error code it has set. Files written
      // before it stay in the folder.
      if (!ExportEntrySource(library, exportName.c_str(), folder, kNormalAttributes, error, 0, encoding)) return 0;
    }
    return 1;
  } catch (...) {
    return FailCompilerStep(error, kCompilerNoArgument);
  }
}

LONG CSourceControlCompiler::ExportEntrySource(LPCWSTR library, LPCWSTR entry, LPCWSTR folder, LONG attributes,
                                               LONG* error, BYTE appendTmp, LONG encoding) {
  try {
    if (!m_context || !library || !entry || !folder) return FailCompilerStep(error, kCompilerNoArgument);
    if (!FolderExists(folder) && !CreateDirectoryW(folder, nullptr)) return FailCompilerStep(error, kCompilerNoFolder);
    std::u16string path;
    if (!JoinEntryFile(folder, entry, path)) return FailCompilerStep(error, kCompilerNotWritten);
    if (appendTmp) path += u".tmp";
    // The suffix is added before this test, so it counts towards the limit. MAX_PATH includes the
    // terminator, which leaves 259 characters for the path.
    if (path.size() >= MAX_PATH) return FailCompilerStep(error, kCompilerNoPath);
    OpenedSourceLibrary opened(m_context, library, SHR_LIBRARY_READ);
    if (!opened.Get()) return FailCompilerStep(error, kCompilerNoLibrary);
    LPWSTR text = nullptr;
    int bytes = 0;
    PL_UtilReadEntrySource(m_context->pool, opened.Get(), entry, &text, &bytes, nullptr);
    // Success is judged by the text pointer, not by a result code.
    if (!text) return FailCompilerStep(error, kCompilerNoText);
    const bool written = WriteSourceFile(m_context, path, text, bytes, static_cast<DWORD>(attributes), encoding);
    // The text came from the context's pool and is returned there whether or not the write
    // succeeded.
    ShrHeapFree(m_context->pool, text);
    return written ? 1 : FailCompilerStep(error, kCompilerNotWritten);
  } catch (...) {
    return FailCompilerStep(error, kCompilerNoArgument);
  }
}

LONG CSourceControlCompiler::ReadEntrySource(LPCWSTR library, LPCWSTR entry, LPWSTR* text, LONG* length,
                                             LONG* error) {
  try {
    // Both output pointers are required, but they are filled only on success.
    if (!m_context || !library || !entry || !text || !length) return FailCompilerStep(error, kCompilerNoArgument);
    OpenedSourceLibrary opened(m_context, library, SHR_LIBRARY_READ);
    if (!opened.Get()) return FailCompilerStep(error, kCompilerNoLibrary);
    int bytes = 0;
    PL_UtilReadEntrySource(m_context->pool, opened.Get(), entry, &m_entrySource, &bytes, nullptr);
    if (!m_entrySource) return FailCompilerStep(error, kCompilerNoText);
    // The size counts one wide character for each byte of the text, plus a terminator. A text of
    // 10 characters arrives as 20 bytes and gets a block of 42, more than the copy needs.
    const size_t blockBytes = (static_cast<size_t>(bytes) + 1) * sizeof(WCHAR);
    auto* copy = static_cast<LPWSTR>(ShrAlloc(blockBytes));
    if (!copy) return FailCompilerStep(error, kCompilerNoText);
    std::memset(copy, 0, blockBytes);
    // The copy stops at the text's own terminator, and the zeroed block supplies the closing null.
    // The length handed back is still the byte count, not the number of characters copied.
    for (int i = 0; i < bytes && m_entrySource[i]; ++i) copy[i] = m_entrySource[i];
    *text = copy;
    *length = bytes;
    return 1;
  } catch (...) {
    return FailCompilerStep(error, kCompilerNoArgument);
  }
}

bool CSourceControlCompiler::TargetLibraries(const std::u16string& target, std::vector<std::u16string>& libraries) {
  std::u16string name;
  std::u16string application;
  // A target that is missing on disk or cannot be parsed gives false, and the callers decide
  // whether that matters.
  if (GetFileAttributesW(target.c_str()) == INVALID_FILE_ATTRIBUTES ||
      !ParseTargetFile(target.c_str(), m_context, name, application, libraries))
    return false;
  // The application's own library is added after the ones in the target's list, so callbacks
  // receive it last.
  libraries.push_back(application);
  return true;
}

LONG CSourceControlCompiler::ReadWorkspaceLibraryList(LPCWSTR workspace, LibraryPathCallback callback) {
  try {
    if (!m_context || !callback) return 0;
    WorkspaceTargetList targets;
    if (!ParseWorkspaceTargets(workspace, m_context, targets)) return 0;
    for (const std::u16string& target : targets) {
      std::vector<std::u16string> libraries;
      // An unreadable target is skipped and the result is still 1. A library used by two targets
      // is reported once for each of them.
      if (!TargetLibraries(target, libraries)) continue;
      for (const std::u16string& library : libraries) callback(library.c_str(), u"");
    }
    return 1;
  } catch (...) {
    return 0;
  }
}

LONG CSourceControlCompiler::ReadTargetLibraryList(LPCWSTR target, LibraryPathCallback callback) {
  try {
    std::vector<std::u16string> libraries;
    // With a single target there is nothing to fall back on, so an unreadable one makes the call
    // fail.
    if (!m_context || !callback || !target || !TargetLibraries(target, libraries)) return 0;
    for (const std::u16string& library : libraries) callback(library.c_str(), u"");
    return 1;
  } catch (...) {
    return 0;
  }
}

bool CSourceControlCompiler::ListExportNames(const std::u16string& library, std::vector<std::u16string>& names,
                                             LONG& error) {
  std::vector<std::u16string> lines;
  {
    OpenedSourceLibrary opened(m_context, library.c_str(), SHR_LIBRARY_READ);
    if (!opened.Get()) return FailCompilerStep(&error, kCompilerNoLibrary);
    if (!CollectLibraryObjects(opened.Get(), m_collection.listing, lines)) return FailCompilerStep(&error, kCompilerNoListBox);
  }
  // A library without any listing lines is an error, but lines that yield no export names still
  // give success with an empty list.
  if (lines.empty()) return FailCompilerStep(&error, kCompilerNoEntries);
  for (const std::u16string& line : lines)
    if (std::u16string name = ExportNameOf(ListingEntryName(line)); !name.empty()) names.push_back(std::move(name));
  return true;
}

LONG CSourceControlCompiler::ListLibraryObjects(LPCWSTR library, ObjectNameCallback callback, void* context) {
  try {
    if (!m_context || !library || !callback) return 0;
    std::vector<std::u16string> names;
    LONG error = 0;
    if (!ListExportNames(library, names, error)) return 0;
    // The names are complete and the library is closed again before the first callback runs.
    for (const std::u16string& name : names) callback(name.c_str(), context);
    return 1;
  } catch (...) {
    return 0;
  }
}

// The reported size is the entry's recorded size plus twice the length of its binary companion
// plus 2. An entry of 1000 with a companion length of 50 gives 1102, and without a companion 1002.
LONG CSourceControlCompiler::GetLibraryEntryInfo(LPCWSTR library, LPCWSTR entry, LONG* time, LONG* size,
                                                 LONG* error) {
  try {
    if (!m_context || !library || !entry || !time || !size) return FailCompilerStep(error, kCompilerNoArgument);
    OpenedSourceLibrary opened(m_context, library, SHR_LIBRARY_READ);
    if (!opened.Get()) return FailCompilerStep(error, kCompilerNoLibrary);
    ShrEntryInfo info{};
    // A missing entry has no record to hand back.
    if (ShrEntryGetInfo(opened.Get(), entry, &info) != 0) return FailCompilerStep(error, kCompilerNoText);
    std::u16string companion(entry);
    // The companion has the entry's name with the last extension replaced, so "w_main.srw" leads
    // to "w_main.bin". A name without a point simply gets the new extension added.
    companion = companion.substr(0, companion.rfind(u'.')) + u".bin";
    LPWSTR binary = nullptr;
    int binaryLength = 0;
    // A missing companion is no failure; its length must be 0 for the sum below.
    if (ShrEntryReadBinaryText(opened.Get(), companion.c_str(), m_context->pool, &binary, &binaryLength) != 0)
      binaryLength = 0;
    if (binary) ShrHeapFree(m_context->pool, binary);
    *time = info.modifiedTime;
    *size = static_cast<LONG>(info.size) + 2 * binaryLength + 2;
    return 1;
  } catch (...) {
    return FailCompilerStep(error, kCompilerNoArgument);
  }
}

}  // namespace SourceControlNS
