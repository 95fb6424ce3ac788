// fake_engine.cc - a scripted stand-in of the source-control engine: its factory export hands out a state
// whose system the test sets and a helper that records what it is asked and fills context menus with the
// test's commands.
#include "fake_engine.h"

#include <qxshr190.h>
#include <qxshr190/objects.h>

#include <string>
#include <vector>

#include "framework/browser/action_interface.h"
#include "sourcecontrol_interfaces.h"

// Plays the engine behind one exported factory, which picks an object by type number. The objects
// hold almost nothing themselves: they take their answers from a single shared script and append
// what they are asked to its call log. A test fetches that script through its own export, sets
// answers and switches before running the code under test, and reads the log afterwards. State,
// helper and source control are lasting single objects, while configuration and compiler objects
// are created per request and delete themselves on release. Context menus come from a fixed
// answer, the painter's own callbacks, or commands listed in the script.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using fakeengine::Call;
using fakeengine::Command;

// Created on first use, so the script is ready whichever function is called first, and every fake
// object sees the same one.
fakeengine::Script& TheScript() {
  static fakeengine::Script script;
  return script;
}

// Stores the subject as a bare pointer and takes no reference here. The call's text stays empty;
// ExecuteCommand of the source control fills it in afterwards.
void Record(const char* name, IUnknown* subject = nullptr, LONG value = 0) {
  TheScript().calls.push_back(Call{name, subject, value, {}});
}

void RecordText(const char* name, LPCWSTR text, LONG value) {
  // A string cannot be built from a null pointer, so null is logged as empty text and looks the
  // same as an empty argument.
  TheScript().calls.push_back(Call{name, nullptr, value, text ? std::u16string(text) : std::u16string()});
}

// A null object, a failed GetBuffer and a null buffer all give an empty string, so the property
// getters can compare names without checking first. A null name then simply matches no property.
std::u16string TextOf(IStringObject* text) {
  LPCWSTR buffer = nullptr;
  return text && SUCCEEDED(text->GetBuffer(&buffer)) && buffer ? std::u16string(buffer) : std::u16string();
}

// A context-menu command as the painter's commands are: named properties and an Execute that posts the
// command's number to the painter window.
class FakeCommand final : public IQX_PropertySet, public IQX_Action {
 public:
  // Counts the command as live until its last Release, which lets a test notice a reference that
  // was kept too long.
  explicit FakeCommand(Command command) : m_command(std::move(command)) { ++TheScript().liveCommands; }

  HRESULT QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // Both bases lead to IUnknown, so the cast has to name one. IUnknown is answered through
    // IQX_PropertySet each time, because COM requires the same pointer for every such query on an
    // object.
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IQX_PropertySet))
      *out = static_cast<IQX_PropertySet*>(this);
    else if (IsEqualIID(riid, IID_IQX_Action))
      *out = static_cast<IQX_Action*>(this);
    else
      return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++m_references; }
  ULONG Release() override {
    // The count is copied to a local because the member no longer exists after the delete, yet its
    // value must still be returned.
    ULONG left = --m_references;
    if (left == 0) {
      --TheScript().liveCommands;
      delete this;
    }
    return left;
  }

  HRESULT GetProperty(IStringObject* name, IStringObject** value) override {
    if (!value) return E_POINTER;
    *value = nullptr;
    // Label is the one text property. A command scripted without a label fails here, which differs
    // from having an empty label.
    if (TextOf(name) != u"Label" || !m_command.label) return E_FAIL;
    return ShrStringCreate(m_command.label->c_str(), value);
  }
  HRESULT SetProperty(IStringObject*, IStringObject*) override { return E_FAIL; }
  HRESULT Reserved5(void*) override { return E_NOTIMPL; }
  HRESULT Reserved6(void*) override { return E_NOTIMPL; }
  HRESULT GetLongProperty(IStringObject* name, LONG* value) override {
    if (!value) return E_POINTER;
    std::u16string wanted = TextOf(name);
    // Points at the optional value rather than reading it, so an unknown name (null pointer) and a
    // property the script left unset both end in E_FAIL. With enabled set to 0, IsEnabled succeeds
    // and gives 0; with enabled unset, it fails.
    const std::optional<LONG>* found = wanted == u"MenuCommandID"          ? &m_command.menuCommandId
                                       : wanted == u"IsEnabled"            ? &m_command.enabled
                                       : wanted == u"InsertSeparatorAfter" ? &m_command.separatorAfter
                                                                           : nullptr;
    if (!found || !*found) return E_FAIL;
    *value = **found;
    return S_OK;
  }
  HRESULT SetLongProperty(IStringObject*, LONG) override { return E_FAIL; }
  HRESULT Reserved9(void*, void*) override { return E_NOTIMPL; }
  HRESULT Reserved10(void*, void*) override { return E_NOTIMPL; }

  HRESULT Execute() override {
    LONG id = m_command.menuCommandId.value_or(0);
    // Logged before the window check, so a test can see the execution even when no command window
    // is set. A command without an id is logged as 0.
    TheScript().executed.push_back(id);
    // Posting returns at once, and the window handles the command later from its message loop.
    // Only the low 16 bits of the id travel: 0x12345 arrives as 0x2345, while the log above keeps
    // the whole number.
    if (HWND window = TheScript().commandWindow) PostMessageW(window, WM_COMMAND, MAKEWPARAM(id, 0), 0);
    return S_OK;
  }
  HRESULT CanExecute(LONG* can) override {
    if (!can) return E_POINTER;
    *can = m_command.enabled.value_or(0);
    return S_OK;
  }

 private:
  // Private so that outside code cannot delete a command or put one on the stack; Release is the
  // way to end it.
  ~FakeCommand() = default;

  Command m_command;
  // Starts at one, the reference owned by whoever created the command.
  ULONG m_references = 1;
};

class FakeState final : public SourceControlNS::IState {
 public:
  LONG GetSystemType() override {
    Record("GetSystemType");
    return TheScript().system;
  }
  LONG GetSystemTypeText(LPWSTR buffer, LONG size) override {
    Record("GetSystemTypeText");
    if (buffer && size > 0) *buffer = 0;
    return 0;
  }
  LONG IsActive() override {
    Record("IsActive");
    // Derived from the same setting that GetSystemType returns, so the two answers cannot
    // disagree.
    return TheScript().system != SourceControlNS::kSystemNone;
  }
  LONG SetFileStatus(LPCWSTR, LONG status) override {
    Record("SetFileStatus", nullptr, status);
    return 0;
  }
  LONG GetItemStatusOfHost(IUnknown* item) override {
    Record("GetItemStatusOfHost", item);
    return 0;
  }
  LONG GetItemStatus(IUnknown*, IUnknown* item) override {
    Record("GetItemStatus", item);
    return 0;
  }
  LONG GetFileStatus(LPCWSTR) override {
    Record("GetFileStatus");
    return 0;
  }
  LONG GetFileStatusEx(LPCWSTR, LONG* value) override {
    Record("GetFileStatusEx");
    if (value) *value = 0;
    return 0;
  }
  LONG RefreshPainter(void*) override {
    Record("RefreshPainter");
    return 0;
  }
  // A single instance, as the engine's state is.
  void Release() override { Record("State.Release"); }
};

class FakeHelper final : public SourceControlNS::IHelper {
 public:
  LONG Initialize(SourceControlNS::SourceControlHostRecord*) override { return Note("Initialize"); }
  LONG Uninitialize() override { return Note("Uninitialize"); }
  // Kept without a reference: the test compares the pointer only.
  LONG RegisterTreeviewObserver(IUnknown* owner) override { return Note("RegisterTreeviewObserver", owner); }
  IUnknown* GetTreeviewOwner() override {
    Record("GetTreeviewOwner");
    // The owner is looked up in the call log instead of a field, so it is null until a
    // registration has been recorded, and the first one found is the answer.
    auto registered = TheScript().CallsOf("RegisterTreeviewObserver");
    return registered.empty() ? nullptr : registered.front().subject;
  }
  LONG CreateRegInfo(HKEY, LPCWSTR) override { return Note("CreateRegInfo"); }
  HKEY GetRootKey() override {
    Record("GetRootKey");
    return nullptr;
  }
  void GetWorkspaceKey(std::u16string& key) override {
    Record("GetWorkspaceKey");
    key.clear();
  }
  void SetSourceControlParam(LONG value) override { Record("SetSourceControlParam", nullptr, value); }
  void SetObject(std::u16string, SourceControlNS::INamedObject* object) override {
    Record("SetObject");
    // The helper takes ownership of the object and frees it immediately; nothing is kept, and
    // GetObject answers null for every name.
    delete object;
  }
  SourceControlNS::INamedObject* GetObject(std::u16string) override {
    Record("GetObject");
    return nullptr;
  }
  IUnknown* GetHostConfig() override {
    Record("GetHostConfig");
    return nullptr;
  }
  void GetSystemLibraryName(std::u16string& name) override {
    Record("GetSystemLibraryName");
    name.clear();
  }
  void GetPainterLibraryName(std::u16string& name) override {
    Record("GetPainterLibraryName");
    name.clear();
  }
  void SetBusy(LONG flag) override {
    Record("SetBusy", nullptr, flag);
    // Kept in the script, so IsBusy returns the last flag set here and a test can also preset it.
    TheScript().busy = flag;
  }
  LONG IsBusy() override {
    Record("IsBusy");
    return TheScript().busy;
  }
  LONG SetServerInfoChecked(LONG, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR) override {
    return Note("SetServerInfoChecked");
  }
  LONG SetServerInfoWithGitUser(LONG, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR) override {
    return Note("SetServerInfoWithGitUser");
  }
  LONG SetServerInfoWithLocalPath(LONG, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR) override {
    return Note("SetServerInfoWithLocalPath");
  }
  LONG SetServerInfo(LONG, LPCWSTR, LPCWSTR, LPCWSTR) override { return Note("SetServerInfo"); }

  HRESULT GetContextMenu(IUnknown* item, IUnknown* actions) override {
    fakeengine::Script& script = TheScript();
    // Recorded before any answer is chosen, so failing requests appear in the log too, with the
    // system in force at the time.
    Record("GetContextMenu", item, script.system);
    // The sources are tried in a fixed order: a set menuAnswer wins over the painter factory, and
    // the factory wins over the listed menus. With the first set, no command is added to the
    // caller's collection.
    if (script.menuAnswer) return *script.menuAnswer;
    if (script.painterFactory) return PainterMenu(script, item, actions);
    auto menu = script.menus.find(script.system);
    // A system with no listed menu is a failure; one listed with zero commands succeeds and adds
    // nothing.
    if (!item || menu == script.menus.end()) return E_FAIL;
    ICollectionObject* list = nullptr;
    // A successful query returns a reference, which the Release after the loop gives back.
    if (!actions || FAILED(actions->QueryInterface(IID_ICollectionObject, reinterpret_cast<void**>(&list))))
      return E_FAIL;
    for (const Command& command : menu->second) {
      auto* made = new FakeCommand(command);
      list->Append(static_cast<IQX_PropertySet*>(made));
      // Drops the reference the command was created with, so that only references taken by the
      // collection keep it alive. Without this the live count would never return to zero.
      made->Release();
    }
    list->Release();
    return S_OK;
  }
  void ExecuteCommand(IUnknown* view, LONG command) override { Record("ExecuteCommand", view, command); }
  LONG ListSvnRepository(LPCWSTR, LPCWSTR, LPCWSTR) override { return Note("ListSvnRepository"); }
  LONG SvnUrlHasWorkspace(LPCWSTR, LPCWSTR, LPCWSTR) override { return Note("SvnUrlHasWorkspace"); }
  LONG GetSvnLockInfo(IUnknown*, IUnknown* item, LPWSTR, BYTE* lockable, BYTE* locked) override {
    // The two flags come from the script and are written whatever the return value is; that value
    // is scripted separately under GetSvnLockInfo.
    if (lockable) *lockable = TheScript().lockable;
    if (locked) *locked = TheScript().locked;
    return Note("GetSvnLockInfo", item);
  }
  LONG CanShowSvnDiff(IUnknown*, IUnknown* item) override { return Note("CanShowSvnDiff", item); }
  LONG CanShowSvnLog(IUnknown*, IUnknown* item) override { return Note("CanShowSvnLog", item); }
  LONG SvnDelete(LPCWSTR) override { return Note("SvnDelete"); }
  void ShowSvnDiff(LPCWSTR path, LONG mode) override { RecordText("ShowSvnDiff", path, mode); }
  LONG TestGitConnection(LPCWSTR, LPCWSTR, LPCWSTR) override { return Note("TestGitConnection"); }
  // The message without a terminating zero, as the engine writes it.
  LONG GetGitMergeMessage(LPWSTR buffer) override {
    const fakeengine::Script& script = TheScript();
    // The buffer must have room for as many characters as GetGitMergeMessageLength reports. A
    // message of 7 characters fills 7 and leaves the eighth untouched, so the caller has to end
    // the string itself.
    if (script.mergePending && buffer) script.mergeMessage.copy(buffer, script.mergeMessage.size());
    Record("GetGitMergeMessage");
    return script.mergePending ? 1 : 0;
  }
  LONG GetGitMergeMessageLength(LONG* length) override {
    const fakeengine::Script& script = TheScript();
    // Excludes any terminating zero. Without a pending merge the length is 0, and so is the return
    // value.
    if (length) *length = script.mergePending ? static_cast<LONG>(script.mergeMessage.size()) : 0;
    Record("GetGitMergeMessageLength");
    return script.mergePending ? 1 : 0;
  }
  LONG CanShowGitDiff(IUnknown*, IUnknown* item) override { return Note("CanShowGitDiff", item); }
  LONG CanShowGitLog(IUnknown*, IUnknown* item) override { return Note("CanShowGitLog", item); }
  LONG GitDelete(LPCWSTR) override { return Note("GitDelete"); }
  void ShowGitDiff(LPCWSTR path, LONG mode) override { RecordText("ShowGitDiff", path, mode); }
  LONG IsItemInWorkspace(IUnknown*, IUnknown* item) override { return Note("IsItemInWorkspace", item); }
  // A single instance, as the engine's helper is.
  void Release() override { Record("Helper.Release"); }
  LONG ImportAndCompile1(IUnknown* owner, std::u16string) override { return Note("ImportAndCompile1", owner); }
  LONG ImportAndCompile2(IUnknown* owner, std::u16string) override { return Note("ImportAndCompile2", owner); }
  LONG ImportIntoLibrary(IUnknown* owner, IUnknown*, std::u16string) override {
    return Note("ImportIntoLibrary", owner);
  }
  LONG UnregisterTreeviewObserver(IUnknown* owner) override { return Note("UnregisterTreeviewObserver", owner); }

 private:
  // The painter's menu of the state's system, as the engine asks its user-interface callbacks.
  static HRESULT PainterMenu(const fakeengine::Script& script, IUnknown* item, IUnknown* actions) {
    // The cast is unchecked, so the factory's result for 0 must point to exactly this interface.
    auto* ui = static_cast<SourceControlNS::ISourceControlUserUI*>(script.painterFactory(0));
    if (!ui) return E_FAIL;
    // System 1 asks for the Svn menu and 2 for the Git menu; every other value, 0 included, goes
    // to the workspace menu.
    HRESULT result = script.system == 1   ? ui->GetSvnMenu(item, actions)
                     : script.system == 2 ? ui->GetGitMenu(item, actions)
                                          : ui->GetPubWorkspaceMenu(item, actions);
    // Gives back the factory's reference after the menu call has finished with the object.
    ui->Release();
    return result;
  }
  // Records the call and answers what the script sets for it, else 0, what the engine answers for success.
  static LONG Note(const char* name, IUnknown* subject = nullptr) {
    Record(name, subject);
    // Answers are keyed by the name that is logged: setting SvnDelete to 5 makes that method
    // return 5 and leaves GitDelete at 0.
    auto answer = TheScript().helperAnswers.find(name);
    return answer == TheScript().helperAnswers.end() ? 0 : answer->second;
  }
};

// Made per call and freed by its last operation, as the engine's compiler is.
class FakeCompiler final : public SourceControlNS::ICompiler {
 public:
  LONG ExportObjects(LPCWSTR library, LPCWSTR entry, BYTE exportName) override {
    // The export flag goes into the call's value and the names into its text, as in
    // app.qxl|w_main. Both names must be non-null, because each is read as a string.
    TheScript().calls.push_back(Call{"ExportObjects", nullptr, exportName, std::u16string(library) + u"|" + entry});
    return TheScript().exportAnswer;
  }
  LONG ImportObjects(LPCWSTR, LPCWSTR, LONG, BYTE, void*, void*) override { return -1; }
  LONG Reserved2() override { return -1; }
  LONG Reserved3() override { return -1; }
  // Records "<library>|<entry>" of the source file to remove; answers 0.
  LONG DeleteObjectSource(LPCWSTR library, LPCWSTR entry) override {
    TheScript().calls.push_back(
        Call{"DeleteObjectSource", nullptr, 0, std::u16string(text::View(library)) + u"|" + std::u16string(text::View(entry))});
    return 0;
  }
  LONG ListObjects(LPCWSTR path, LPWSTR* names, LONG* count) override {
    Record("ListObjects");
    // A null path and a library that does not open both give -1, with count and names untouched.
    HLIBRARY library = path ? ShrLibraryOpen(nullptr, path, SHR_LIBRARY_READ, 0) : nullptr;
    if (!library) return -1;
    std::vector<std::u16string> found;
    // The pattern matches names of any length, so no entry is filtered out by name.
    ShrLibraryListEntries(
        library, u"^.*$",
        [](const ShrEntryListRecord* record, void* into) {
          // The callback is a plain function without captures, so the vector reaches it through
          // the untyped argument.
          static_cast<std::vector<std::u16string>*>(into)->emplace_back(record->name);
          return 1;
        },
        &found);
    ShrLibraryClose(library);
    // Names and count are independent, so a caller can first pass null names to learn the count
    // and then call again with that many buffers.
    if (count) *count = static_cast<LONG>(found.size());
    if (names)
      for (size_t i = 0; i < found.size(); ++i) {
        // Each buffer needs the name's length plus one: copy writes no terminator, and the next
        // line adds it.
        found[i].copy(names[i], found[i].size());
        names[i][found[i].size()] = 0;
      }
    return 0;
  }
  void Release() override {
    // Recorded before the delete; the object must not be used after this call.
    Record("Compiler.Release");
    delete this;
  }
};

// Made per call and freed by its last operation, as the engine's configuration object is.
class FakeConfig final : public SourceControlNS::IConfig {
 public:
  LONG GetAppendOverwrite(LONG* value) override {
    if (value) *value = 0;
    return 0;
  }
  LONG GetLogFilePath(LPWSTR buffer, LONG size) override {
    if (buffer && size > 0) *buffer = 0;
    return 0;
  }
  // Apart from Release, this is the one configuration call that is logged. The others answer zero
  // or empty text without leaving a trace.
  LONG GetComments() override {
    Record("GetComments");
    return TheScript().commentsRequired;
  }
  LONG GetLogAllActivity() override { return 0; }
  LONG ApplyServerInfo() override { return 0; }
  LONG GetProperty(LONG, LONG, void*, LONG) override { return 0; }
  LONG SetProperty(LONG, LONG, const void*, LONG) override { return 0; }
  void Release() override {
    Record("Config.Release");
    delete this;
  }
};

// Type 0: records each command with the view host it came with and the items selected.
class FakeSourceControl final : public SourceControlNS::ISourceControl {
 public:
  LONG Open(IUnknown* workspace) override { return Note("Open", workspace); }
  LONG Close(IUnknown* workspace) override { return Note("Close", workspace); }
  LONG SetSystemType(LPCWSTR) override { return Note("SetSystemType"); }
  LONG ExecuteCommand(IUnknown* items, IUnknown* view, LONG command) override {
    // Must come before the counting, because the item count is later written into this newest log
    // entry.
    Record("SourceControl.ExecuteCommand", view, command);
    // The selected items, counted without consuming the enumerator for the caller.
    auto* enumerator = static_cast<IEnumObjects*>(items);
    int count = 0;
    if (enumerator) {
      // Counting starts from the first item wherever the caller left the enumerator.
      enumerator->Reset();
      for (IUnknown* item = nullptr; enumerator->Next(1, &item, nullptr) == S_OK && item; item = nullptr) {
        // Next hands out a reference with each item, and only the number is wanted, so it is
        // returned at once.
        item->Release();
        ++count;
      }
      enumerator->Reset();
    }
    // Two selected items are logged as items=2, and a null enumerator as items=0.
    TheScript().calls.back().text = std::u16string(u"items=") + static_cast<char16_t>(u'0' + count);
    // The caller's reference passes with the command, as it does to the engine's task.
    if (items) items->Release();
    return 0;
  }
  void CancelAllTasks() override { Record("CancelAllTasks"); }
  void Release() override { Record("SourceControl.Release"); }

 private:
  static LONG Note(const char* name, IUnknown* subject = nullptr) {
    Record(name, subject);
    return 0;
  }
};

// These three are shared by all callers. Their Release only records the call, so a pointer stays
// usable afterwards and repeated requests return the same object.
FakeState g_state;
FakeHelper g_helper;
FakeSourceControl g_sourceControl;

}  // namespace

FAKE_EXPORT void* CreateSourceControlInterface(SHORT type) {
  // Logged before the switches are checked, so refused requests and unknown types are visible as
  // well.
  Record("CreateSourceControlInterface", nullptr, type);
  const fakeengine::Script& script = TheScript();
  // Each object is cast to its interface before it becomes an untyped pointer, because the
  // receiver can only cast back to that same interface. A type whose switch is off falls through
  // to null.
  if (type == 0 && script.handsOutSourceControl) return static_cast<SourceControlNS::ISourceControl*>(&g_sourceControl);
  if (type == 1 && script.handsOutState) return static_cast<SourceControlNS::IState*>(&g_state);
  // A new object for each request; the caller must release it, since nothing here keeps the
  // pointer.
  if (type == 2 && script.handsOutConfig) return static_cast<SourceControlNS::IConfig*>(new FakeConfig);
  if (type == 3 && script.handsOutHelper) return static_cast<SourceControlNS::IHelper*>(&g_helper);
  if (type == 4 && script.handsOutCompiler) return static_cast<SourceControlNS::ICompiler*>(new FakeCompiler);
  return nullptr;
}

// Returns the live script, not a copy, so changes made through the pointer affect the next call
// into the engine.
FAKE_EXPORT fakeengine::Script* FakeEngine_Script() { return &TheScript(); }

FAKE_EXPORT IUnknown* FakeEngine_CreateCommand(const fakeengine::Command* command) {
  if (!command) return nullptr;
  // The command copies its description, so the argument may go away afterwards. The caller owns
  // the single reference and must release it.
  return static_cast<IQX_PropertySet*>(new FakeCommand(*command));
}
