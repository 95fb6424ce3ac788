// fake_engine.h - what the scripted stand-in of the source-control engine answers, and what it was asked.
// Shared by the stand-in (qxtestengine.so) and the tests, which reach its script through the stand-in's
// export FakeEngine_Script. Tests use FakeEngine below: it loads the stand-in and makes it the engine of an
// IDE context.
#pragma once

#include <module_export.h>
#include <qxsys190/context.h>
#include <windows.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace fakeengine {

// The name under which tests load the stand-in; the platform finds it beside the test program.
inline constexpr char16_t kModuleName[] = u"qxtestengine.dll";

// One command that the helper's GetContextMenu appends. A property left empty is one the command does not
// answer (its read fails).
struct Command {
  std::optional<LONG> menuCommandId;
  std::optional<std::u16string> label;
  std::optional<LONG> enabled = 1;
  std::optional<LONG> separatorAfter = 0;
};

// One call of the factory, the state or the helper: the operation's name, the object it was given (not
// referenced: compare it, never use it after the test let it go) and a number it was given.
struct Call {
  std::string name;
  IUnknown* subject = nullptr;
  LONG value = 0;
  std::u16string text;  // the compiler's calls: "<library>|<entry>"
};

struct Script {
  // What CreateSourceControlInterface hands out: type 1 the state, type 3 the helper; null when switched off
  // here, and for every other type.
  bool handsOutState = true;
  // Type 0, the source-control object: its ExecuteCommand records "SourceControl.ExecuteCommand" with the
  // view host, the command and "items=N" for the N selected items.
  bool handsOutSourceControl = true;
  bool handsOutHelper = true;
  // Type 4, a compiler object per call: ExportObjects records "<library>|<entry>" and answers exportAnswer;
  // ListObjects lists the library's entries as the library holds them.
  bool handsOutCompiler = true;
  LONG exportAnswer = 0;
  // The state's operation 0: 0 none, 1 Subversion, 2 Git.
  LONG system = 0;
  // The helper's IsBusy.
  LONG busy = 0;
  // Type 2, a configuration object per call (freed by its Release, recorded as "Config.Release"): its
  // GetComments answers commentsRequired.
  bool handsOutConfig = true;
  LONG commentsRequired = 0;
  // The helper's Git merge message: with a merge pending, both forms answer 1 and give the message.
  bool mergePending = false;
  std::u16string mergeMessage;
  // GetContextMenu appends the menu of the state's system (0 stands for the plain source-control menu) and
  // answers S_OK; E_FAIL for a null item or a system without a menu here. A set answer is returned instead,
  // with nothing appended.
  std::map<LONG, std::vector<Command>> menus;
  std::optional<HRESULT> menuAnswer;
  // When set, GetContextMenu asks the painter's user-interface callbacks that this factory makes instead, by
  // the system, as the engine does.
  void* (*painterFactory)(SHORT type) = nullptr;
  // What the helper's operations answer by name ("IsItemInWorkspace", "CanShowGitDiff", ...); 0 when unset.
  // GetSvnLockInfo also gives these two flags.
  std::map<std::string, LONG> helperAnswers;
  BYTE lockable = 0;
  BYTE locked = 0;
  // Where an executed command posts WM_COMMAND with its "MenuCommandID", as the painter's commands do; none
  // when null.
  HWND commandWindow = nullptr;

  std::vector<Call> calls;
  std::vector<LONG> executed;  // the "MenuCommandID" of each command executed
  int liveCommands = 0;        // commands made and not yet released

  // The calls of that name, in order.
  std::vector<Call> CallsOf(const std::string& name) const {
    std::vector<Call> found;
    std::copy_if(calls.begin(), calls.end(), std::back_inserter(found),
                 [&](const Call& call) { return call.name == name; });
    return found;
  }
  int CountOf(const std::string& name) const { return static_cast<int>(CallsOf(name).size()); }
  // Back to the start; commands still alive stay counted.
  void Reset() {
    int live = liveCommands;
    *this = Script();
    liveCommands = live;
  }
};

}  // namespace fakeengine

// The stand-in's script.
extern "C" __attribute__((visibility("default"))) fakeengine::Script* FakeEngine_Script();
// A command of the kind GetContextMenu appends, with one reference for the caller; tests give items the same
// commands.
extern "C" __attribute__((visibility("default"))) IUnknown* FakeEngine_CreateCommand(const fakeengine::Command* command);

namespace fakeengine {

// The stand-in loaded, its script reset, and made the engine of a context for the object's life. The module
// stays loaded afterwards, as the IDE keeps its engine: commands it made may still be held elsewhere.
class FakeEngine {
 public:
  explicit FakeEngine(IdeContext* context = SysGetContext()) : m_context(context) {
    m_module = LoadLibraryW(kModuleName);
    if (!m_module) return;
    auto scriptOf = QX_EXPORT(m_module, FakeEngine_Script);
    m_createCommand = QX_EXPORT(m_module, FakeEngine_CreateCommand);
    m_script = scriptOf ? scriptOf() : nullptr;
    if (m_script) m_script->Reset();
    if (m_context) m_previous = m_context->engineModule;
    Attach();
  }
  ~FakeEngine() {
    if (m_context) m_context->engineModule = m_previous;
    if (m_script) m_script->Reset();
  }
  FakeEngine(const FakeEngine&) = delete;
  FakeEngine& operator=(const FakeEngine&) = delete;

  // False when the stand-in could not be loaded (it must lie beside the test program).
  bool Loaded() const { return m_module && m_script && m_createCommand; }
  HMODULE Module() const { return m_module; }
  // The context's engine is the stand-in (Attach) or none (Detach); the script stays usable either way.
  void Attach() {
    if (m_context) m_context->engineModule = m_module;
  }
  void Detach() {
    if (m_context) m_context->engineModule = nullptr;
  }
  // A command as the engine's are, with one reference for the caller; null when not loaded.
  IUnknown* CreateCommand(const Command& command) const { return m_createCommand ? m_createCommand(&command) : nullptr; }
  Script* operator->() { return m_script; }
  Script& operator*() { return *m_script; }

 private:
  IdeContext* m_context;
  HMODULE m_module = nullptr;
  HMODULE m_previous = nullptr;
  Script* m_script = nullptr;
  decltype(&FakeEngine_CreateCommand) m_createCommand = nullptr;
};

}  // namespace fakeengine
