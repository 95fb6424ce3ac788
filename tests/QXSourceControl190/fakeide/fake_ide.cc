// fake_ide.cc - a stand-in for the painter library and the IDE's system library.
#include "fake_ide.h"

#include <windows.h>

#include <new>

using namespace SourceControlNS;

namespace fakeide {
namespace {

State& TheState() {
  static State* state = new State;
  return *state;
}

void Copy(LPWSTR buffer, LONG size, const std::u16string& text) {
  if (!buffer || size <= 0) return;
  size_t count = std::min<size_t>(text.size(), static_cast<size_t>(size) - 1);
  text.copy(buffer, count);
  buffer[count] = 0;
}

class Counted {
 protected:
  Counted() { ++TheState().liveObjects; }
  ~Counted() { --TheState().liveObjects; }
};

class UserUI final : public ISourceControlUserUI, Counted {
 public:
  HRESULT GetPubWorkspaceMenu(IUnknown* item, IUnknown*) override { return Menu("pub", item); }
  HRESULT GetGitMenu(IUnknown* item, IUnknown*) override { return Menu("git", item); }
  HRESULT GetSvnMenu(IUnknown* item, IUnknown*) override { return Menu("svn", item); }
  LONG SelectSystemType(LONG*, LONG*, IUnknown*) override { return 0; }
  LONG ShowLoginDialog(IUnknown*, LONG system, USER_INFO_LIST* records, LPCWSTR caption) override {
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
    s.commitDialogs.push_back({caption, location, captionId, true, taskData, ideObject});
    Copy(comment, capacity, s.commitComment);
    if (option) *option = s.commitOption;
    return s.commitDialog ? s.commitDialog(taskData) : s.commitAnswer;
  }
  LONG ShowCommitDialogNoComment(IUnknown* ideObject, ITaskData* taskData, LPCWSTR caption, LPCWSTR location,
                                 LONG captionId) override {
    State& s = TheState();
    s.commitDialogs.push_back({caption, location, captionId, false, taskData, ideObject});
    return s.commitAnswer;
  }
  LONG ShowSettingsDialog(IUnknown*, LONG, LONG, LPCWSTR) override { return 0; }
  LONG ShowGitUserInfoDialog(IUnknown*, LPWSTR author, LONG authorSize, LPWSTR email, LONG emailSize,
                             LONG) override {
    return TheState().authorDialog ? TheState().authorDialog(author, authorSize, email, emailSize) : 0;
  }
  LONG LoadString(LPWSTR buffer, LONG size, LONG id) override {
    auto found = TheState().strings.find(id);
    if (found == TheState().strings.end() || found->second.empty()) return 0;
    Copy(buffer, size, found->second);
    return 1;
  }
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
    TheState().itemPathContexts.push_back(context);
    auto found = TheState().itemPaths.find(item);
    if (found == TheState().itemPaths.end() || found->second.empty()) return 0;
    Copy(buffer, capacity, found->second);
    return 1;
  }
  LONG ScanItemFiles(IUnknown*, IUnknown*, IUnknown* selection, ItemPathCallback callback, void* context,
                     LONG* flag) override {
    if (!selection || !callback) return 0;
    if (flag) *flag = 0;
    for (const auto& path : TheState().scannedPaths) callback(path.c_str(), context);
    return 1;
  }
  LONG GetItemTarget(IUnknown*, LPWSTR buffer) override {
    Copy(buffer, MAX_PATH, TheState().itemTarget);
    return 1;
  }
  LONG IsWorkspaceItem(IUnknown* item) override { return Contains(TheState().workspaceItems, item); }
  LONG IsTargetItem(IUnknown* item) override { return Contains(TheState().targetItems, item); }
  LONG GetProxySettings(LPWSTR url, LONG urlSize, LONG* port, LPWSTR user, LONG userSize, LPWSTR password,
                        LONG passwordSize, LONG* timeout) override {
    State& s = TheState();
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
  static LONG Contains(const std::vector<IUnknown*>& items, IUnknown* item) {
    for (IUnknown* candidate : items)
      if (candidate == item) return 1;
    return 0;
  }
};

class Compiler final : public ISourceControlCompiler, Counted {
 public:
  LONG ExportLibrarySources(LPCWSTR library, LPCWSTR folder, LONG* error, LONG) override {
    State& s = TheState();
    s.compilerCalls.push_back({"export-library", library, folder, 0});
    if (!s.exportAnswer) {
      if (error) *error = s.exportError;
      return 0;
    }
    for (const auto& name : s.exportFiles) {
      std::u16string path = std::u16string(folder) + u"\\" + name;
      HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    }
    return 1;
  }
  LONG ImportAndCompile(IUnknown*, LONG mode, LPCWSTR path, LPCWSTR target) override {
    TheState().compilerCalls.push_back({"import-and-compile", path, target, mode});
    return 1;
  }
  LONG ExportEntrySource(LPCWSTR library, LPCWSTR entry, LPCWSTR folder, LONG, LONG* error, BYTE, LONG) override {
    State& s = TheState();
    s.compilerCalls.push_back({"export-entry", library, std::u16string(entry) + u"|" + folder, 0});
    if (!s.entryExportAnswer) {
      if (error) *error = s.exportError;
      return 0;
    }
    // The painter writes the entry's source into the folder.
    std::u16string path = std::u16string(folder) + u"\\" + entry;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      const char content[] = "exported\n";
      DWORD written = 0;
      WriteFile(file, content, sizeof content - 1, &written, nullptr);
      CloseHandle(file);
    }
    return s.entryExportAnswer;
  }
  LONG ImportAndCompileFile(LPCWSTR source, LPCWSTR library, LONG* error, IUnknown*, LPCWSTR) override {
    State& s = TheState();
    s.compilerCalls.push_back({"import-file", source, library, 0});
    if (s.duringImport) s.duringImport();
    if (!s.importAnswer && error) *error = s.importError;
    return s.importAnswer;
  }
  LONG ReadEntrySource(LPCWSTR, LPCWSTR, LPWSTR*, LONG*, LONG*) override { return 0; }
  LONG ReadWorkspaceLibraryList(LPCWSTR, LibraryPathCallback) override { return 0; }
  LONG ReadTargetLibraryList(LPCWSTR, LibraryPathCallback) override { return 0; }
  LONG ListLibraryObjects(LPCWSTR library, ObjectNameCallback callback, void* context) override {
    TheState().compilerCalls.push_back({"list", library, u"", 0});
    if (TheState().libraryObjects.empty()) return 0;
    for (const auto& name : TheState().libraryObjects) callback(name.c_str(), context);
    return 1;
  }
  LONG GetLibraryEntryInfo(LPCWSTR, LPCWSTR, LONG*, LONG*, LONG*) override { return 0; }
  void Release() override { delete this; }
};

}  // namespace

}  // namespace fakeide

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

FAKE_EXPORT fakeide::State* FakeIde_State() { return &fakeide::TheState(); }

// ---- The painter library ----

FAKE_EXPORT void* CreateSourceControlInterface(SHORT type) {
  if (fakeide::TheState().factoryReturnsNull) return nullptr;
  switch (type) {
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

// ---- The IDE's system library ----

FAKE_EXPORT LONG QX_SetSourceControlParam(LONG value, void* hostRecord) {
  fakeide::TheState().sourceControlParams.push_back({value, hostRecord});
  return 0;
}

FAKE_EXPORT LONG QX_Refresh_Painter_SrcCtrl(IUnknown* workspace, void* painter) {
  fakeide::TheState().refreshedPainters.push_back({workspace, painter});
  return 0;
}

FAKE_EXPORT void** QX_GetPainters_SrcCtrl(IUnknown*, LONG* count) {
  auto& paths = fakeide::TheState().openPainters;
  *count = static_cast<LONG>(paths.size());
  if (paths.empty()) return nullptr;
  void** painters = new void*[paths.size()];
  for (size_t i = 0; i < paths.size(); ++i) painters[i] = &paths[i];
  return painters;
}

FAKE_EXPORT LONG QX_GetPainterFullPath_SrcCtrl(void* painter, LPWSTR buffer, LONG size) {
  fakeide::Copy(buffer, size, *static_cast<std::u16string*>(painter));
  return 1;
}

FAKE_EXPORT void QX_FreePainters_SrcCtrl(void** painters, LONG) { delete[] painters; }

FAKE_EXPORT LONG QX_SourceControl_SetAutoClearOutput(LONG on) {
  fakeide::TheState().workspaceCalls.push_back("autoclear " + std::to_string(on));
  return fakeide::TheState().autoClearAnswer;
}

FAKE_EXPORT LONG QX_CloseWorkspace_SrcCtrl(IUnknown* context) {
  fakeide::TheState().workspaceCalls.push_back(context ? "close" : "close null");
  return fakeide::TheState().closeAnswer;
}

FAKE_EXPORT LONG QX_OpenWorkspace_SrcCtrl(IUnknown* context, LPCWSTR path) {
  fakeide::TheState().workspaceCalls.push_back((context ? "open " : "open null ") + text::ToUtf8(text::View(path)));
  return fakeide::TheState().openAnswer;
}

FAKE_EXPORT LONG QX_IsObjectSrcSame(IUnknown*, LPCWSTR, LONG, LPCWSTR) { return fakeide::TheState().objectSourceSame; }

// ---- The IDE's virtual-machine library ----

FAKE_EXPORT LONG QX_EnableIDE(LONG flag) {
  std::lock_guard<std::mutex> guard(fakeide::TheState().lock);
  fakeide::TheState().enableCalls.push_back(flag);
  fakeide::TheState().ideEnabled = flag;
  return 1;
}

FAKE_EXPORT LONG QX_IsEnableIDE() {
  std::lock_guard<std::mutex> guard(fakeide::TheState().lock);
  return fakeide::TheState().ideEnabled;
}
