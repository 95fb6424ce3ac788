// settings_exports.cpp - the SCC settings of the current workspace as Orvalang reads and stores them, and the
// Git/Subversion settings dialog it opens.
#include "scc/settings_exports.h"

#include <ide_objects.h>
#include <ide_services.h>
#include <qxsys190.h>
#include <win/text.h>

#include <array>
#include <optional>
#include <string>

#include "framework/holders/interface_ptr.h"
#include "framework/menus/source_control_engine.h"
#include "framework/module_instance.h"
#include "scc/orvalang_call.h"
#include "scc/source_control_exports.h"
#include "sourcecontrolui/source_control_user_ui.h"

namespace {

// Moves the workspace's source-control settings between Orvalang call frames and the stored
// configuration, and opens the settings dialog for Git or Subversion. The setter compares the
// stored connection with the new one before writing, since the outcome decides whether the IDE
// reconnects, reopens the project or does nothing. A successful store is followed by the engine,
// the options and then the IDE call, in that order. The getter fills its reference arguments from
// the workspace's properties, or with defaults built from the workspace file's folder. The exports
// here return 1 and hand their outcome over as the frame's integer result.
constexpr UINT kTextAdvancedSettings = 906;
constexpr int kCaptionCapacity = 260;
constexpr LONG kStateOffline = 2;
constexpr char16_t kDefaultLogName[] = u"\\qxsms.log";
constexpr char16_t kNoProvider[] = u"(None)";

using OptionalText = std::optional<std::u16string>;

// Reads the next text argument; nullopt for a null one. Counts a null into *anyNull when given.
OptionalText ReadText(VmCallFrame* frame, bool* anyNull) {
  LONG isNull = 0;
  LPCWSTR text = VmGetArgText(frame, &isNull);
  if (isNull) {
    if (anyNull) *anyNull = true;
    return std::nullopt;
  }
  // The null flag decides, not the pointer: a null pointer without the flag becomes an empty text,
  // so absent and empty stay apart for Changed and for the store.
  return std::u16string(text ? text : u"");
}

LONG ReadBoolean(VmCallFrame* frame, bool* anyNull) {
  LONG isNull = 0;
  LONG value = VmGetArg(frame, &isNull);
  if (isNull && anyNull) *anyNull = true;
  return value ? 1 : 0;
}

LONG ReadLong(VmCallFrame* frame, bool* anyNull) {
  LONG isNull = 0;
  LONG value = VmGetArgOut(frame, &isNull);
  if (isNull && anyNull) *anyNull = true;
  return value;
}

LPCWSTR PointerOf(const OptionalText& text) { return text ? text->c_str() : nullptr; }

// Changed: present over absent, absent over present, or two texts that differ beyond letter case.
bool Changed(LPCWSTR stored, const OptionalText& argument) {
  // With a side missing, the answer is whether exactly one is missing: two nulls give false, a
  // null stored text against an empty argument gives true. The comparison below then has two real
  // texts.
  if (!stored || !argument) return (stored != nullptr) != argument.has_value();
  return !text::EqualNoCase(stored, *argument);
}

InterfacePtr<IQX_SourceControl> ClientOf(IUnknown* workspace) {
  InterfacePtr<IQX_SourceControl> client;
  if (workspace && QX_GetSourceControl && FAILED(QX_GetSourceControl(workspace, client.Out()))) client.Reset();
  return client;
}

bool IsOffline(IQX_SourceControl* client) {
  QX_SccConnection* pair = nullptr;
  return client && SUCCEEDED(client->GetConnection(&pair)) && pair && pair->connected == kStateOffline;
}

InterfacePtr<IQX_Workspace> IdeWorkspaceOf(IUnknown* workspace) {
  InterfacePtr<IQX_Workspace> ide;
  if (!workspace || FAILED(workspace->QueryInterface(IID_IQX_IdeWorkspace, reinterpret_cast<void**>(ide.Out()))))
    ide.Reset();
  return ide;
}

std::u16string TextOf(IStringObject* string) {
  LPCWSTR buffer = nullptr;
  if (!string || FAILED(string->GetBuffer(&buffer)) || !buffer) return {};
  return buffer;
}

// A property's text; empty when the properties give none.
std::u16string PropertyText(IQX_SourceControlProperties* properties,
                            HRESULT (IQX_SourceControlProperties::*getter)(IStringObject**)) {
  InterfacePtr<IStringObject> value;
  if (FAILED((properties->*getter)(value.Out()))) return {};
  return TextOf(value.Get());
}

LONG PropertyNumber(IQX_SourceControlProperties* properties, HRESULT (IQX_SourceControlProperties::*getter)(LONG*)) {
  // Starts at 0 because the getter's result is not looked at: a getter that fails without writing
  // leaves 0.
  LONG value = 0;
  (properties->*getter)(&value);
  return value;
}

// Hands the engine the workspace's system: a provider that is neither Git nor Subversion makes it drop the
// workspace's Git and Subversion settings. The source-control object is the engine's and is kept.
void TellEngineSystem(LPCWSTR provider) {
  CreateSourceControlInterfaceFunc factory = qxlib::EngineFactory();
  auto* engine = factory ? static_cast<SourceControlNS::ISourceControl*>(
                               factory(static_cast<SHORT>(qxlib::EngineObjectType::kSourceControl)))
                         : nullptr;
  if (engine) engine->SetSystemType(provider);
}

// What the IDE is asked to do after a store: kReconnect leads to ReconnectSourceControl, kReopen
// to OpenSourceControlProject with the new texts, kNothing to neither.
enum class AfterStore { kNothing, kReconnect, kReopen };

}  // namespace

namespace qxlib {

// Subversion is looked for first, so a name holding both words picks it; "git" in lower case
// matches neither and returns 0 before the caption is loaded. The dialog's answer is cut to its
// low 16 bits and sign-extended, so 0xFFFF comes back as -1.
LONG ShowAdvancedOptions(SourceControlNS::ISourceControlUserUI& ui, LPCWSTR systemName) {
  std::u16string_view name = systemName ? text::View(systemName) : std::u16string_view();
  LONG system = 0;
  if (name.find(u"SVN") != std::u16string_view::npos)
    system = SourceControlNS::kSystemSubversion;
  else if (name.find(u"Git") != std::u16string_view::npos)
    system = SourceControlNS::kSystemGit;
  if (!system) return 0;
  std::u16string caption = LoadModuleText(kTextAdvancedSettings, kCaptionCapacity);
  InterfacePtr<IUnknown> workspace = InterfacePtr<IUnknown>::Adopt(SysGetWorkspace(nullptr));
  return static_cast<SHORT>(ui.ShowSettingsDialog(workspace.Get(), system, 0, caption.c_str()));
}

}  // namespace qxlib

QX_ORVALANG_EXPORT(pl_setsourcecontrolinfo) {
  bool anyNull = false;
  // Each read takes the next argument, so this order is the script's argument order. Separate
  // declarators are evaluated left to right, which the arguments of one function call would not
  // guarantee.
  OptionalText provider = ReadText(frame, &anyNull), userId = ReadText(frame, &anyNull),
               project = ReadText(frame, &anyNull), auxProject = ReadText(frame, &anyNull),
               localRoot = ReadText(frame, &anyNull);
  SCC_OptionSettings options{};
  options.logging = ReadBoolean(frame, &anyNull);
  OptionalText logFile = ReadText(frame, &anyNull);
  options.logAppend = ReadLong(frame, &anyNull);
  options.checkinComments = ReadBoolean(frame, &anyNull);
  options.offline = ReadBoolean(frame, &anyNull);
  options.deleteGeneratedFiles = ReadBoolean(frame, &anyNull);
  options.refreshRate = ReadLong(frame, &anyNull);
  options.diffFiles = ReadBoolean(frame, &anyNull);
  // A null clobber flag does not make the result null.
  options.clobberFiles = ReadBoolean(frame, nullptr);
  // Compared and stored without one trailing backslash.
  if (localRoot && localRoot->ends_with(u'\\')) localRoot->pop_back();

  // The stored texts are allocated in this private pool and go with it, so the comparisons and the
  // hadProject flag must be done before ShrHeapDestroy.
  ShrPool* pool = ShrHeapCreate(0);
  LPWSTR stored[5] = {};
  SCC_ReadConnectionSettings(pool, nullptr, &stored[0], &stored[1], &stored[2], &stored[3], &stored[4]);
  InterfacePtr<IUnknown> workspace = InterfacePtr<IUnknown>::Adopt(SysGetWorkspace(nullptr));
  AfterStore after = AfterStore::kNothing;
  // The stored array holds provider, user, project, auxiliary project and local root, so index 4
  // is the root. A changed provider, user or root, or an offline client, outweighs a changed
  // project: a new project alone gives kReopen, a new project and a new user give kReconnect.
  if (Changed(stored[0], provider) || Changed(stored[1], userId) || Changed(stored[4], localRoot) ||
      IsOffline(ClientOf(workspace.Get()).Get()))
    after = AfterStore::kReconnect;
  else if (Changed(stored[2], project) || Changed(stored[3], auxProject))
    after = AfterStore::kReopen;
  const bool hadProject = stored[2] != nullptr;
  ShrHeapDestroy(pool);

  LONG result = -1;
  if (SCC_StoreConnectionSettings(nullptr, PointerOf(provider), PointerOf(userId), PointerOf(project),
                                  PointerOf(auxProject), PointerOf(localRoot))) {
    result = 0;
    // Only once the store succeeded: the engine then drops the Git/Subversion settings, before a
    // reconnect finds it attached to them.
    TellEngineSystem(PointerOf(provider));
    // "(None)" removed the section: writing the options would bring it back, and the workspace would still
    // count as configured for source control.
    if (!provider || !text::EqualNoCase(*provider, kNoProvider)) {
      // options.logFile borrows the object's pointer, so this holder has to live until
      // SCC_WriteOptionSettings returns. With a null log file the field keeps its initial null.
      InterfacePtr<IStringObject> logFileObject;
      if (logFile && SUCCEEDED(ShrStringCreate(logFile->c_str(), logFileObject.Out())))
        options.logFile = logFileObject.Get();
      SCC_WriteOptionSettings(nullptr, &options);
    }
    // Comes after the options are written, so a reconnect meets the complete new settings. Without
    // an IDE workspace the settings are stored and nothing is reconnected.
    if (InterfacePtr<IQX_Workspace> ide = IdeWorkspaceOf(workspace.Get())) {
      if (after == AfterStore::kReconnect)
        ide->ReconnectSourceControl();
      else if (after == AfterStore::kReopen)
        ide->OpenSourceControlProject(hadProject ? 1 : 0, PointerOf(provider), PointerOf(userId), PointerOf(project),
                                      PointerOf(auxProject), PointerOf(localRoot));
    }
  }
  qxlib::SetIntegerResult(frame, result, anyNull);
  return 1;
}

QX_ORVALANG_EXPORT(pl_getsourcecontrolinfo) {
  LONG nulls[14] = {};
  std::array<const VmValueRecord*, 14> arguments{};
  for (size_t i = 0; i < arguments.size(); ++i) arguments[i] = VmGetArgValue(frame, &nulls[i]);
  bool anyNull = false;
  // Stops at index 12, so a null clobber flag, index 13, does not make the result null, just as in
  // the setter.
  for (size_t i = 0; i < 13; ++i) anyNull = anyNull || nulls[i];
  auto storeText = [&](size_t index, const std::u16string& value) {
    qxlib::StoreRefText(frame, arguments[index], value.c_str(), frame ? frame->stringMode : 0);
  };
  auto storeBoolean = [&](size_t index, LONG value) {
    if (arguments[index]->handle) VmStoreBoolean(frame, arguments[index]->handle, value ? 1 : 0, 0);
  };
  auto storeLong = [&](size_t index, LONG value) {
    if (arguments[index]->handle) VmStoreLong(frame, arguments[index]->handle, value, 0);
  };

  LONG result = -1;
  InterfacePtr<IUnknown> workspace = InterfacePtr<IUnknown>::Adopt(SysGetWorkspace(nullptr));
  InterfacePtr<IQX_SourceControlProperties> properties;
  if (workspace && SUCCEEDED(QX_GetSourceControlProperties(workspace.Get(), properties.Out())) && properties) {
    IQX_SourceControlProperties* p = properties.Get();
    storeText(0, PropertyText(p, &IQX_SourceControlProperties::GetProvider));
    storeText(1, PropertyText(p, &IQX_SourceControlProperties::GetUserId));
    storeText(2, PropertyText(p, &IQX_SourceControlProperties::GetProject));
    storeText(3, PropertyText(p, &IQX_SourceControlProperties::GetAuxProject));
    storeText(4, PropertyText(p, &IQX_SourceControlProperties::GetLocalRoot));
    storeBoolean(5, PropertyNumber(p, &IQX_SourceControlProperties::GetLogging));
    InterfacePtr<IStringObject> logFile;
    // A missing log file is passed on as a null text, so the script can tell it from an empty
    // name; the other text properties turn into empty strings through PropertyText.
    if (SUCCEEDED(p->GetLogFile(logFile.Out())) && logFile)
      storeText(6, TextOf(logFile.Get()));
    else if (arguments[6]->handle)
      VmSetRefString(frame, arguments[6]->handle, nullptr, 0);
    storeLong(7, PropertyNumber(p, &IQX_SourceControlProperties::GetLogAppend));
    storeBoolean(8, PropertyNumber(p, &IQX_SourceControlProperties::GetCheckinComments));
    storeBoolean(9, PropertyNumber(p, &IQX_SourceControlProperties::GetOffline));
    storeBoolean(10, PropertyNumber(p, &IQX_SourceControlProperties::GetDelGenFiles));
    storeLong(11, PropertyNumber(p, &IQX_SourceControlProperties::GetRefreshRate));
    storeBoolean(12, PropertyNumber(p, &IQX_SourceControlProperties::GetDiffFiles));
    storeBoolean(13, PropertyNumber(p, &IQX_SourceControlProperties::GetClobberFiles));
    result = 0;
  } else if (InterfacePtr<IQX_Workspace> ide = IdeWorkspaceOf(workspace.Get())) {
    // Without properties the arguments still get defaults, but result stays at -1, so the caller
    // can tell defaults from stored settings.
    InterfacePtr<IStringObject> file;
    std::u16string folder;
    if (SUCCEEDED(ide->GetFileObject(file.Out())) && file) {
      std::u16string path = TextOf(file.Get());
      // The folder text is this function's to free, so it is copied into folder first.
      LPWSTR folderText = ShrPathFolder(path.c_str());
      folder = folderText ? folderText : u"";
      ShrFree(folderText);
    }
    // kDefaultLogName begins with a backslash, so a trailing one is dropped here: "C:\work\"
    // becomes "C:\work" and the log file "C:\work\qxsms.log".
    if (folder.ends_with(u'\\')) folder.pop_back();
    // Provider, user, project and auxiliary project stay as the caller passed them.
    storeText(4, folder);
    storeBoolean(5, 1);
    storeText(6, folder + kDefaultLogName);
    storeLong(7, 1);
    storeBoolean(8, 0);
    storeBoolean(9, 0);
    storeBoolean(10, 1);
    storeLong(11, 5);
    storeBoolean(12, 0);
    storeBoolean(13, 0);
  }
  qxlib::SetIntegerResult(frame, result, anyNull);
  return 1;
}

// A null name reaches ShowAdvancedOptions as a null pointer, which picks no system: no dialog
// opens, the value is 0 and the null is reported with it.
QX_ORVALANG_EXPORT(pl_sourcecontroladvancedoptions) {
  bool anyNull = false;
  OptionalText name = ReadText(frame, &anyNull);
  SourceControlNS::CSourceControlUserUI ui;
  qxlib::SetIntegerResult(frame, qxlib::ShowAdvancedOptions(ui, PointerOf(name)), anyNull);
  return 1;
}
