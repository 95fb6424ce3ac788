// fake_ide.cc - a stand-in for the painter library, whose compiler service writes real export files.
#include "fake_ide.h"

#include <module_export.h>

#include <qxhost/workspace_files.h>
#include <qxshr190.h>
#include <qxsys190.h>
#include <qxvm190.h>
#include <windows.h>

#include <new>

using namespace SourceControlNS;

namespace fakeide {
namespace {

// The state is created on first use and never deleted, so code that still runs while the process
// shuts down finds it alive. Callers share this one instance, and State::Reset clears it between
// uses instead of replacing it.
State& TheState() {
  static State* state = new State;
  return *state;
}

// The size counts UTF-16 units including the terminator, so a longer text is cut: size 5 with
// "abcdef" stores "abcd" and a 0 at index 4. A null buffer or a size of 0 or less writes nothing.
void Copy(LPWSTR buffer, LONG size, const std::u16string& text) {
  if (!buffer || size <= 0) return;
  size_t count = std::min<size_t>(text.size(), static_cast<size_t>(size) - 1);
  text.copy(buffer, count);
  buffer[count] = 0;
}

// Adds the service objects to liveObjects for exactly as long as they exist. The counter is atomic
// and needs no lock, and State::Reset leaves it alone because objects may outlive a reset. The
// protected, non-virtual destructor keeps anyone from deleting through this base.
class Counted {
 protected:
  Counted() { ++TheState().liveObjects; }
  ~Counted() { --TheState().liveObjects; }
};

// Answers come from the shared state at the moment of the call, so a test may change them after
// the object was made. A dialog with no function set answers 0, as if the user had cancelled; the
// commit dialogs fall back to commitAnswer instead.
class UserUI final : public ISourceControlUserUI, Counted {
 public:
  HRESULT GetPubWorkspaceMenu(IUnknown* item, IUnknown*) override { return Menu("pub", item); }
  HRESULT GetGitMenu(IUnknown* item, IUnknown*) override { return Menu("git", item); }
  HRESULT GetSvnMenu(IUnknown* item, IUnknown*) override { return Menu("svn", item); }
  LONG SelectSystemType(LONG* system, LONG* upload, IUnknown*) override {
    return TheState().systemDialog ? TheState().systemDialog(system, upload) : 0;
  }
  LONG ShowLoginDialog(IUnknown*, LONG system, USER_INFO_LIST* records, LPCWSTR caption) override {
    // Stored before the dialog function runs, so that function can already read it. The connect
    // dialog writes the same field, so it holds the caption of whichever was shown last.
    TheState().loginCaption = caption ? caption : u"";
    return TheState().loginDialog ? TheState().loginDialog(system, records) : 0;
  }
  LONG ShowConnectWorkspaceDialog(IUnknown*, LONG, USER_INFO_LIST* records, LPCWSTR caption) override {
    TheState().loginCaption = caption ? caption : u"";
    return TheState().connectDialog ? TheState().connectDialog(records) : 0;
  }
  LONG ShowCommitDialog(LPWSTR comment, LONG capacity, LONG* option, IUnknown* ideObject, ITaskData* taskData,
                        LPCWSTR caption, LPCWSTR location, LONG captionId) override {
    State& s = TheState();
    // Caption and location become strings here, so neither may be null. The call is recorded
    // before the dialog function runs, which lets that function find its own entry at the back of
    // the list.
    s.commitDialogs.push_back({caption, location, captionId, true, taskData, ideObject});
    // The comment and the option are filled in whatever the answer will be, so a cancelled dialog
    // also leaves them in the caller's buffers.
    Copy(comment, capacity, s.commitComment);
    if (option) *option = s.commitOption;
    return s.commitDialog ? s.commitDialog(taskData) : s.commitAnswer;
  }
  LONG ShowCommitDialogNoComment(IUnknown* ideObject, ITaskData* taskData, LPCWSTR caption, LPCWSTR location,
                                 LONG captionId) override {
    State& s = TheState();
    s.commitDialogs.push_back({caption, location, captionId, false, taskData, ideObject});
    return s.commitDialog ? s.commitDialog(taskData) : s.commitAnswer;
  }
  LONG ShowSettingsDialog(IUnknown*, LONG, LONG, LPCWSTR) override { return 0; }
  LONG ShowGitUserInfoDialog(IUnknown*, LPWSTR author, LONG authorSize, LPWSTR email, LONG emailSize,
                             LONG) override {
    return TheState().authorDialog ? TheState().authorDialog(author, authorSize, email, emailSize) : 0;
  }
  LONG LoadString(LPWSTR buffer, LONG size, LONG id) override {
    auto found = TheState().strings.find(id);
    // An empty string counts as a missing one: the answer is 0 and the buffer stays as it was.
    if (found == TheState().strings.end() || found->second.empty()) return 0;
    Copy(buffer, size, found->second);
    return 1;
  }
  // There is no reference count: one Release ends the object, and its pointer is invalid
  // afterwards.
  void Release() override { delete this; }

 private:
  HRESULT Menu(const char* which, IUnknown* item) {
    TheState().lastMenu = which;
    TheState().lastMenuItem = item;
    return TheState().menuAnswer;
  }
};

class File final : public ISourceControlFile, Counted {
 public:
  LONG GetItemPath(IUnknown*, IUnknown* context, IUnknown* item, LPWSTR buffer, LONG capacity) override {
    // Recorded before the lookup, so calls for items without a path are listed too.
    TheState().itemPathContexts.push_back(context);
    auto found = TheState().itemPaths.find(item);
    if (found == TheState().itemPaths.end() || found->second.empty()) return 0;
    Copy(buffer, capacity, found->second);
    return 1;
  }
  LONG ScanItemFiles(IUnknown*, IUnknown*, IUnknown* selection, ItemPathCallback callback, void* context,
                     LONG* flag) override {
    if (!selection || !callback) return 0;
    // The flag is set before the first callback, so the callback may already rely on it.
    if (flag) *flag = TheState().scanFlag;
    // The callback runs synchronously and gets pointers into scannedPaths, so it must copy what it
    // keeps and must not change that vector. With no paths the answer is still 1.
    for (const auto& path : TheState().scannedPaths) callback(path.c_str(), context);
    return 1;
  }
  LONG GetItemTarget(IUnknown*, LPWSTR buffer) override {
    // No size is passed in, so the caller's buffer must hold MAX_PATH units.
    Copy(buffer, MAX_PATH, TheState().itemTarget);
    return 1;
  }
  LONG IsWorkspaceItem(IUnknown* item) override { return Contains(TheState().workspaceItems, item); }
  LONG IsTargetItem(IUnknown* item) override { return Contains(TheState().targetItems, item); }
  LONG GetProxySettings(LPWSTR url, LONG urlSize, LONG* port, LPWSTR user, LONG userSize, LPWSTR password,
                        LONG passwordSize, LONG* timeout) override {
    State& s = TheState();
    // A zero answer leaves every output untouched; a non-zero one is handed back as it is, not
    // turned into 1.
    if (!s.proxyAnswer) return 0;
    Copy(url, urlSize, s.proxyUrl);
    Copy(user, userSize, s.proxyUser);
    Copy(password, passwordSize, s.proxyPassword);
    if (port) *port = s.proxyPort;
    if (timeout) *timeout = s.proxyTimeout;
    return s.proxyAnswer;
  }
  LONG GetSetting(LPCWSTR key, LPWSTR buffer) override {
    auto found = TheState().settings.find(key ? key : u"");
    if (found == TheState().settings.end() || found->second.empty()) return 0;
    Copy(buffer, MAX_PATH, found->second);
    return 1;
  }
  LONG SetSetting(LPCWSTR, LPCWSTR) override { return 0; }
  void Release() override { delete this; }

 private:
  // Compares pointers only, so an item matches just when the very same interface pointer was
  // registered.
  static LONG Contains(const std::vector<IUnknown*>& items, IUnknown* item) {
    for (IUnknown* candidate : items)
      if (candidate == item) return 1;
    return 0;
  }
};

using ReadEntrySourceFunc = decltype(&PL_UtilReadEntrySource);

// The painter's own composition of an export text, from the real painter library.
ReadEntrySourceFunc ReadEntrySource() {
  // Resolved once, on the first call, and the result is kept, a null included. The library is
  // never freed, which keeps the function pointer valid.
  static ReadEntrySourceFunc read = [] {
    HMODULE painter = LoadLibraryW(u"QXLIB190.dll");
    return QX_EXPORT(painter, PL_UtilReadEntrySource);
  }();
  return read;
}

bool MakeFolders(const std::u16string& folder) {
  // Expects a path that starts with a drive, as the search begins at index 4 and so skips the
  // root. For "C:\a\b" it finds the backslash at index 4, creates "C:\a", and the call after the
  // loop creates "C:\a\b".
  for (size_t at = 3; (at = folder.find(u'\\', at + 1)) != std::u16string::npos;)
    CreateDirectoryW(folder.substr(0, at).c_str(), nullptr);
  CreateDirectoryW(folder.c_str(), nullptr);
  // Creating a folder that already exists fails, so the results above are ignored and only the
  // final state of the path decides.
  DWORD attributes = GetFileAttributesW(folder.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Writes the source entry of the open library into the folder as the painter does: the composed export
// text in UTF-8. 0 or the painter's error code.
LONG WriteSourceFile(ShrPool* pool, HLIBRARY library, const std::u16string& entry, const std::u16string& folder) {
  // Each step has its own code: 301 for the folder, 307 for the export text, 308 for creating or
  // writing the file.
  if (!MakeFolders(folder)) return 301;
  ReadEntrySourceFunc read = ReadEntrySource();
  LPWSTR text = nullptr;
  int bytes = 0;
  if (!read || read(pool, library, entry.c_str(), &text, &bytes, nullptr) != 2 || !text) return 307;
  // As the painter names export files: a namespaced entry's ":" as "~".
  const std::u16string path = folder + u"\\" + ExportFileNameOnDisk(entry);
  // CREATE_ALWAYS replaces an earlier export of the same entry, so no tail of a longer old text
  // remains.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 308;
  // The reader reports bytes while the writer takes UTF-16 units, hence the halving: 10 bytes are
  // 5 units. The handle is closed before the result is looked at, so both outcomes release it.
  int written = ShrFileWriteText(pool, file, text, bytes / 2, nullptr, 0, SHR_ENCODING_UTF8);
  CloseHandle(file);
  return written ? 0 : 308;
}

// The painter's import pipeline: a list of export files into their libraries, compiled, with a rebuild mode.
using ImportAndRebuildFunc = decltype(&PL_UtilImportAndRebuild);

ImportAndRebuildFunc ImportAndRebuild() {
  static ImportAndRebuildFunc import = [] {
    HMODULE painter = LoadLibraryW(u"QXLIB190.dll");
    return QX_EXPORT(painter, PL_UtilImportAndRebuild);
  }();
  return import;
}

// The painter's import record: entry, library, export file, three words of its callers, the failed pass's
// message and the flags (1 selected).
struct ImportRecord {
  // The painter gets this record as a bare pointer, so the order and width of the fields are the
  // contract. The strings are borrowed and must outlive the import.
  LPWSTR entryName;
  LPWSTR libraryPath;
  LPWSTR filePath;
  void* reserved[3];
  INT_PTR statusMessage;
  INT_PTR flags;
};

// Imports one export file into its library through the painter with the host's context; a context without a
// session of the virtual machine gets one over the library for the call, so that the import can compile.
LONG ImportOneFile(LPCWSTR source, LPCWSTR library, LONG* error) {
  ImportAndRebuildFunc import = ImportAndRebuild();
  IdeContext* host = SysGetContext();
  if (!import || !host || !source || !library) {
    if (error) *error = 7077;
    return 0;
  }
  // Works on a copy, so a session opened below never shows up in the host's own context.
  IdeContext context = *host;
  void* session = nullptr;
  if (!context.vm) {
    const LPCWSTR libraries[] = {library};
    session = VmOpenSession(nullptr, 0, libraries, 1, context.pool, 0, nullptr, nullptr);
    context.vm = session;
  }
  std::u16string name = source;
  // Without a backslash rfind gives npos, and npos + 1 wraps to 0, so a bare file name is taken
  // whole; "C:\x\w_main.srw" gives "w_main.srw" to convert back to an entry name.
  name = ExportNameOfFile(name.substr(name.rfind(u'\\') + 1));
  // Writable local copies, because the record takes non-const pointers; they must stay in scope
  // until the import returns.
  std::u16string libraryPath = library, filePath = source;
  ImportRecord record{name.data(), libraryPath.data(), filePath.data(), {}, 0, 1};
  ShrList* items = ShrListCreate(context.pool, 0);
  ShrListAppend(items, &record);
  LONG answer = import(&context, nullptr, nullptr, 1, items, 0);
  ShrListDestroy(items);
  // Only a session opened here is freed; one that came with the host's context still belongs to
  // the host.
  if (session) ShrHeapFree(context.pool, session);
  // The import leaves its reason in the record, so this is read after the call; 7077 stands in
  // when it left none. On success the error is not written.
  if (!answer && error) *error = record.statusMessage ? static_cast<LONG>(record.statusMessage) : 7077;
  return answer ? 1 : 0;
}

// Gives each call a pool of its own that goes away on every return path. The methods close their
// library explicitly first, while the pool is still there.
struct Pool {
  ShrPool* pool = ShrHeapCreate(0);
  ~Pool() { ShrHeapDestroy(pool); }
};

int CollectSourceEntry(const ShrEntryListRecord* record, void* context) {
  std::u16string name = record->name;
  size_t dot = name.rfind(u'.');
  // Accepts names ending in ".sr" plus exactly one character, in lower case: "w_main.srw" has its
  // dot at 6 and length 10, which is 6 + 4. Skipped entries return 1 as well.
  if (dot != std::u16string::npos && name.size() == dot + 4 && name.compare(dot + 1, 2, u"sr") == 0)
    static_cast<std::vector<std::u16string>*>(context)->push_back(name);
  return 1;
}

class Compiler final : public ISourceControlCompiler, Counted {
 public:
  LONG ExportLibrarySources(LPCWSTR library, LPCWSTR folder, LONG* error, LONG) override {
    State& s = TheState();
    s.compilerCalls.push_back({"export-library", library, folder, 0});
    Pool pool;
    HLIBRARY opened = ShrLibraryOpen(pool.pool, library, SHR_LIBRARY_READ, 0);
    if (!opened) return Fail(error, 302);
    std::vector<std::u16string> entries;
    ShrLibraryListEntries(opened, u"^.*$", &CollectSourceEntry, &entries);
    LONG code = MakeFolders(folder) ? 0 : 301;
    // Stops at the first entry that fails and reports its code; files written before it stay in
    // the folder. A library without source entries succeeds once the folder exists.
    for (size_t i = 0; code == 0 && i < entries.size(); ++i) code = WriteSourceFile(pool.pool, opened, entries[i], folder);
    ShrLibraryClose(opened);
    return code ? Fail(error, code) : 1;
  }
  LONG ImportAndCompile(IUnknown*, LONG mode, LPCWSTR path, LPCWSTR target) override {
    TheState().compilerCalls.push_back({"import-and-compile", path, target, mode});
    return 1;
  }
  LONG ExportEntrySource(LPCWSTR library, LPCWSTR entry, LPCWSTR folder, LONG, LONG* error, BYTE, LONG) override {
    // The record has two text fields for three arguments, so entry and folder are joined, as in
    // "w_main.srw|C:\out".
    TheState().compilerCalls.push_back({"export-entry", library, std::u16string(entry) + u"|" + folder, 0});
    Pool pool;
    HLIBRARY opened = ShrLibraryOpen(pool.pool, library, SHR_LIBRARY_READ, 0);
    if (!opened) return Fail(error, 302);
    LONG code = WriteSourceFile(pool.pool, opened, entry, folder);
    ShrLibraryClose(opened);
    return code ? Fail(error, code) : 1;
  }
  LONG ImportAndCompileFile(LPCWSTR source, LPCWSTR library, LONG* error, IUnknown* ideObject, LPCWSTR target) override {
    State& s = TheState();
    s.compilerCalls.push_back({"import-file", source, library, 0, target ? target : u"<none>", ideObject});
    // Runs before importAnswer is read, so the hook can still decide how this import ends.
    if (s.duringImport) s.duringImport();
    if (!s.importAnswer) {
      if (error) *error = s.importError;
      return 0;
    }
    return s.importForReal ? ImportOneFile(source, library, error) : s.importAnswer;
  }
  LONG ReadEntrySource(LPCWSTR, LPCWSTR, LPWSTR*, LONG*, LONG*) override { return 0; }
  LONG ReadWorkspaceLibraryList(LPCWSTR workspace, LibraryPathCallback callback) override {
    TheState().compilerCalls.push_back({"workspace-libraries", workspace ? workspace : u"", u"", 0});
    qxhost::WorkspaceDefinition definition;
    if (!workspace || !callback || !qxhost::ReadWorkspaceFile(workspace, definition).empty()) return 0;
    // Goes through the method below, so every target adds its own "target-libraries" record. Its
    // answer is ignored: a target that can't be read contributes no libraries and the workspace
    // still answers 1. A library shared by two targets is reported twice.
    for (const auto& target : definition.targets) ReadTargetLibraryList(target.c_str(), callback);
    return 1;
  }
  LONG ReadTargetLibraryList(LPCWSTR target, LibraryPathCallback callback) override {
    TheState().compilerCalls.push_back({"target-libraries", target ? target : u"", u"", 0});
    qxhost::TargetDefinition definition;
    if (!target || !callback || !qxhost::ReadTargetFile(target, definition).empty()) return 0;
    for (const auto& library : definition.libraries) callback(library.c_str(), u"");
    return 1;
  }
  LONG ListLibraryObjects(LPCWSTR library, ObjectNameCallback callback, void* context) override {
    TheState().compilerCalls.push_back({"list", library, u"", 0});
    // Unlike ScanItemFiles, an empty list is answered with 0.
    if (TheState().libraryObjects.empty()) return 0;
    for (const auto& name : TheState().libraryObjects) callback(name.c_str(), context);
    return 1;
  }
  LONG GetLibraryEntryInfo(LPCWSTR, LPCWSTR, LONG*, LONG*, LONG*) override { return 0; }
  void Release() override { delete this; }

 private:
  // Returns 0 so that callers can set the code and leave in one statement; a null error pointer is
  // accepted.
  static LONG Fail(LONG* error, LONG code) {
    if (error) *error = code;
    return 0;
  }
};

}  // namespace

}  // namespace fakeide

// C linkage keeps the names unmangled and default visibility keeps them exported, so they can be
// looked up by name in the loaded library.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

FAKE_EXPORT fakeide::State* FakeIde_State() { return &fakeide::TheState(); }

// ---- The painter library ----

FAKE_EXPORT void* CreateSourceControlInterface(SHORT type) {
  if (fakeide::TheState().factoryReturnsNull) return nullptr;
  switch (type) {
    // The cast to the interface comes before the conversion to void*, because the caller can only
    // cast back to that same interface type. With nothrow, exhausted memory gives null instead of
    // an exception leaving a C function.
    case 0: return static_cast<ISourceControlUserUI*>(new (std::nothrow) fakeide::UserUI());
    case 1: return static_cast<ISourceControlFile*>(new (std::nothrow) fakeide::File());
    case 2: return static_cast<ISourceControlCompiler*>(new (std::nothrow) fakeide::Compiler());
    default: return nullptr;
  }
}

FAKE_EXPORT LONG PL_UtilWriteSmsLog(LPCWSTR text, LONG level, LONG mode) {
  std::function<void(const std::u16string&)> after;
  {
    std::lock_guard<std::mutex> guard(fakeide::TheState().lock);
    fakeide::TheState().lines.push_back({text ? text : u"", level, mode});
    // Copied under the lock but called after it is released: the mutex is not recursive, so a hook
    // that calls TakeLines or QX_EnableIDE would otherwise deadlock.
    after = fakeide::TheState().afterLine;
  }
  if (after) after(text ? text : u"");
  return 1;
}

FAKE_EXPORT HRESULT QX_TreeBrowser_OnNotify(IUnknown* browser) {
  if (!browser) return E_FAIL;
  fakeide::TheState().notifiedBrowsers.push_back(browser);
  return fakeide::TheState().notifyAnswer;
}

// ---- The IDE's virtual-machine library ----

FAKE_EXPORT LONG QX_EnableIDE(LONG flag) {
  // The history and the switch change under one lock, so QX_IsEnableIDE on another thread never
  // sees a half-made update.
  std::lock_guard<std::mutex> guard(fakeide::TheState().lock);
  fakeide::TheState().enableCalls.push_back(flag);
  fakeide::TheState().ideEnabled = flag;
  return 1;
}

FAKE_EXPORT LONG QX_IsEnableIDE() {
  std::lock_guard<std::mutex> guard(fakeide::TheState().lock);
  return fakeide::TheState().ideEnabled;
}
