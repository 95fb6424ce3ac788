// sms_binding.cpp - finding, loading, initialising and disconnecting the SCC API provider, and opening and
// closing its project.
#include "scc/sms_binding.h"

#include <qxsys190.h>
#include <win/text.h>

#include <cstring>
#include <string>

#include "entrydialogs/log/sms_log.h"
#include "framework/holders/interface_ptr.h"
#include "framework/module_instance.h"
#include "scc/source_control_exports.h"

namespace {

// Binds a connection to the SCC API provider that the registry names and carries it through
// initialisation, project opening and release. SMS_Connect drives the sequence: it allocates the
// binding and its settings, has SMS_BindProvider load the DLL and fill the function table,
// initialises the provider, derives the feature flags and opens the project if asked. Later calls
// fetch provider functions from that table and either fail or skip the step when one is missing.
// The binding stays on the connection after a failed bind or initialisation, and SMS_Disconnect
// closes, uninitialises, unloads and frees in that order.
constexpr UINT kTextSearchingRegistry = 7005;
constexpr UINT kTextApiTitle = 7006;
constexpr UINT kTextRegistryValue = 7007;
constexpr UINT kTextServerName = 7008;
constexpr UINT kTextServerPath = 7009;
constexpr UINT kTextLoadingProvider = 7010;
constexpr UINT kTextLoadFailed = 7011;
constexpr UINT kTextConnecting = 7012;
constexpr UINT kTextNotAuthorized = 7013;
constexpr UINT kTextNonspecific = 7014;
constexpr UINT kTextInitFailed = 7015;
constexpr UINT kTextInitSucceeded = 7016;
constexpr UINT kTextCanceled = 7031;
constexpr UINT kTextProjectNotOpen = 7043;
constexpr UINT kTextInstalledProviders = 7057;
constexpr UINT kTextRegsvrHint = 7202;
constexpr UINT kTextReregister = 7203;
constexpr UINT kTextUpgrade = 7204;
constexpr UINT kIdeStatusIdle = 150;

constexpr char kCallerName[] = "Orvanta";
constexpr int kProviderNameBuffer = 32;
constexpr int kTitleCapacity = 121;
constexpr size_t kConnectionTitleLength = 39;

// The position in this table is the index into binding->functions, so its order has to match the
// kScc constants; a name in the wrong place would be called through another function's signature.
const char* const kFunctionNames[kSmsFunctionCount] = {
    "SccGetVersion", "SccInitialize", "SccUninitialize", "SccOpenProject", "SccCloseProject", "SccGet",
    "SccCheckout", "SccCheckin", "SccUncheckout", "SccAdd", "SccRemove", "SccRename", "SccDiff", "SccHistory",
    "SccProperties", "SccRunScc", "SccGetCommandOptions", "SccPopulateList", "SccQueryInfo", "SccGetEvents",
    "SccGetProjPath", "SccAddFromScc", "SccSetOption", "SccQueryInfoEx", "SccCheckoutEx", "SccCheckinEx",
    "SccUncheckoutEx", "SccSetCredentials", "SccIsMultiCheckoutEnabled"};

// Copies at most size - 1 characters and always ends the field.
template <size_t N>
void CopyField(WCHAR (&field)[N], LPCWSTR text) {
  size_t length = text ? text::Length(text) : 0;
  if (length > N - 1) length = N - 1;
  if (length) std::memcpy(field, text, length * sizeof(WCHAR));
  field[length] = 0;
}

void LogMessage(UINT id, LPCWSTR insert) {
  PL_UtilLogMessageId(qxlib::ModuleInstance(), 1, 1, id, insert ? insert : u"");
}

void ShowStatus(IdeContext* context, UINT id, LPCWSTR insert) {
  SysShowStatus(context, qxlib::ModuleInstance(), id, 0, insert);
}

void RestoreStatus(IdeContext* context) {
  SysShowStatus(context, context ? context->statusModule : nullptr, kIdeStatusIdle, 0, nullptr);
}

HWND OwnerWindowOf(IdeContext* context) { return context ? context->frameWindow : nullptr; }

// A provider text (multibyte, at most the buffer) as the binding's field; "0" for an empty one.
template <size_t N>
void StoreProviderText(WCHAR (&field)[N], const char* text) {
  // strnlen bounds the read at 32 bytes, so a provider that fills its buffer without a terminator
  // is not read past the end.
  std::u16string wide = text::FromAnsi(std::string_view(text, strnlen(text, kProviderNameBuffer)));
  CopyField(field, wide.empty() ? u"0" : wide.c_str());
}

// The workspace client's properties, referenced; empty when the current workspace has no client.
InterfacePtr<IQX_SourceControlProperties> WorkspaceProperties() {
  InterfacePtr<IUnknown> workspace = InterfacePtr<IUnknown>::Adopt(SysGetWorkspace(nullptr));
  InterfacePtr<IQX_SourceControlProperties> properties;
  if (workspace) QX_GetSourceControlProperties(workspace.Get(), properties.Out());
  return properties;
}

// "vizuz" and a version other than 190 names an outdated native provider: say how to upgrade it.
void ReportOutdatedProvider(const WCHAR* serverPath) {
  // The file name is taken after the last backslash and compared without letter case:
  // "C:\x\VIZUZ190.DLL" passes, "vizuz170.dll" and a bare "vizuz" get the two log lines, and a
  // name that does not start with "vizuz" returns at once.
  std::u16string_view path(serverPath);
  size_t slash = path.find_last_of(u'\\');
  std::u16string_view file = slash == std::u16string_view::npos ? path : path.substr(slash + 1);
  if (file.size() < 5 || !text::EqualNoCase(file.substr(0, 5), u"vizuz")) return;
  if (file.size() >= 8 && text::EqualNoCase(file.substr(5, 3), u"190")) return;
  PL_UtilWriteSmsLog(qxlib::LoadModuleText(kTextUpgrade, 260).c_str(), 1, 1);
  std::u16string line = qxlib::LoadModuleText(kTextRegsvrHint, 260) + u"VIZUZ" + u"190" + u".DLL";
  PL_UtilWriteSmsLog(line.c_str(), 1, 1);
}

}  // namespace

namespace qxlib {

IdeContext* SmsIdeContext(const SMS_Connection* connection) {
  return connection ? static_cast<IdeContext*>(connection->ideContext) : nullptr;
}

// The log line of a connection text that cannot reach the provider as it is.
static void LogRefusedText(LPCWSTR what, LPCWSTR text, bool lossy) {
  std::u16string line = u"Cannot pass " + std::u16string(what) + u" to the SCC provider: \"" +
                        std::u16string(text ? text : u"") +
                        (lossy ? u"\" has a character outside the code page." : u"\" is too long.");
  PL_UtilWriteSmsLog(line.c_str(), 1, 1);
}

bool SmsToMultibyte(LPCWSTR text, char* buffer, size_t size, LPCWSTR what) {
  // Emptied first, so a refused text leaves an empty buffer rather than old bytes. The size test
  // below counts converted bytes, since one character can become two in a multibyte code page: a
  // buffer of 66 takes 65 bytes and refuses 66.
  buffer[0] = 0;
  bool lossy = false;
  std::string bytes = text::ToAnsi(text ? std::u16string_view(text) : std::u16string_view(), &lossy);
  // A changed or cut text would reach the provider as another user, project or file: refuse it instead.
  if (lossy || bytes.size() >= size) {
    LogRefusedText(what, text, lossy);
    return false;
  }
  std::memcpy(buffer, bytes.c_str(), bytes.size() + 1);
  return true;
}

}  // namespace qxlib

extern "C" void SMS_ReportRegistryError(LPCWSTR key, LPCWSTR valueName) {
  WCHAR format[kTitleCapacity] = {};
  LoadStringW(qxlib::ModuleInstance(), kTextRegistryValue, format, kTitleCapacity);
  std::u16string line = text::Format(format, key ? key : u"", u"\\", valueName ? valueName : u"");
  if (line.size() > kTitleCapacity - 1) line.resize(kTitleCapacity - 1);
  PL_UtilWriteSmsLog(line.c_str(), 1, 1);
  if (valueName && text::EqualNoCase(valueName, u"DU Dovezi")) {
    std::u16string hint = qxlib::LoadModuleText(kTextReregister, 260) + qxlib::LoadModuleText(kTextRegsvrHint, 260);
    if (hint.size() > 259) hint.resize(259);
    PL_UtilWriteSmsLog(hint.c_str(), 1, 1);
  }
}

// Goes through two registry steps: the installed-providers key maps the provider's name to that
// provider's own key, and this second key holds the server name and path. A failure logs what was
// looked for and returns early; whatever was filled in by then stays in the binding until
// SMS_Disconnect frees it.
extern "C" LONG SMS_BindProvider(SMS_Connection* connection, LPCWSTR provider) {
  if (!provider || !connection || !connection->binding) return kSmsRegistryFailed;
  SMS_Binding* binding = connection->binding;
  SMS_ConnectionSettings* settings = binding->settings;
  std::u16string installed = qxlib::LoadModuleText(kTextInstalledProviders, 261);
  InterfacePtr<IShrRegKey> root;
  InterfacePtr<IStringObject> keyText;
  // Points into keyText's buffer, so it is copied into the settings while that holder is alive.
  LPCWSTR providerKey = nullptr;
  if (FAILED(ShrRegOpenKey(HKEY_LOCAL_MACHINE, installed.c_str(), 0x20019, root.Out())) ||
      FAILED(root->GetString(provider, keyText.Out())) || FAILED(keyText->GetBuffer(&providerKey)) || !providerKey) {
    SMS_ReportRegistryError(installed.c_str(), provider);
    return kSmsRegistryFailed;
  }
  CopyField(settings->providerName, provider);
  CopyField(settings->providerKey, providerKey);
  InterfacePtr<IShrRegKey> key;
  if (FAILED(ShrRegOpenKey(HKEY_LOCAL_MACHINE, settings->providerKey, 0x20019, key.Out()))) {
    SMS_ReportRegistryError(u"HKEY_LOCAL_MACHINE", installed.c_str());
    return kSmsRegistryFailed;
  }
  for (UINT valueId : {kTextServerName, kTextServerPath}) {
    std::u16string name = qxlib::LoadModuleText(valueId, 261);
    InterfacePtr<IStringObject> value;
    LPCWSTR text = nullptr;
    if (FAILED(key->GetString(name.c_str(), value.Out())) || FAILED(value->GetBuffer(&text)) || !text) {
      SMS_ReportRegistryError(settings->providerKey, name.c_str());
      return kSmsRegistryFailed;
    }
    if (valueId == kTextServerName)
      CopyField(binding->serverName, text);
    else
      CopyField(binding->serverPath, text);
  }
  ShowStatus(qxlib::SmsIdeContext(connection), kTextLoadingProvider, nullptr);
  // The module has to stay loaded as long as the binding is used, because the function table
  // points into it; SMS_Disconnect unloads it.
  binding->module = LoadLibraryW(binding->serverPath);
  if (!binding->module) {
    LogMessage(kTextLoadFailed, binding->serverPath);
    return kSmsLoadFailed;
  }
  // A function that the DLL does not export leaves a null entry, which is no error here: the code
  // that wants it decides what its absence means. The loop stops before kSccQueryInfoEx because
  // the profile setting read next can turn the extended calls off.
  for (int i = 0; i < kSccQueryInfoEx; ++i) binding->functions[i] = GetProcAddress(binding->module, kFunctionNames[i]);
  if (SysReadProfileInt(qxlib::SmsIdeContext(connection), u"library", u"sccextensions", 1) == 0) {
    PL_UtilWriteSmsLog(u"Scc extensions disabled.", 0, 3);
  } else {
    binding->functions[kSccQueryInfoEx] = GetProcAddress(binding->module, kFunctionNames[kSccQueryInfoEx]);
    // The other extended calls are used only together with the extended status query.
    if (binding->functions[kSccQueryInfoEx])
      for (int i = kSccCheckoutEx; i <= kSccUncheckoutEx; ++i)
        binding->functions[i] = GetProcAddress(binding->module, kFunctionNames[i]);
  }
  for (int i : {kSccSetCredentials, kSccIsMultiCheckoutEnabled})
    binding->functions[i] = GetProcAddress(binding->module, kFunctionNames[i]);
  ReportOutdatedProvider(binding->serverPath);
  return 0;
}

// The provider writes its context, capabilities and comment lengths straight into the binding,
// while its name and label arrive as multibyte text and are converted on success. Returns the
// provider's own code, or -1 when SccInitialize is not exported.
extern "C" LONG SMS_Initialize(SMS_Connection*, SMS_Binding* binding, HWND owner) {
  auto initialize = qxlib::SmsProviderFunction<decltype(&SccInitialize)>(binding, kSccInitialize);
  if (!initialize) return -1;
  char name[kProviderNameBuffer] = {};
  char label[kProviderNameBuffer] = {};
  LONG result = initialize(&binding->providerContext, owner, kCallerName, name, &binding->capabilities, label,
                           &binding->checkoutCommentLength, &binding->commentLength);
  if (result == SCC_OK) {
    StoreProviderText(binding->providerName, name);
    StoreProviderText(binding->auxPathLabel, label);
    return result;
  }
  UINT message = result == SCC_E_NOTAUTHORIZED ? kTextNotAuthorized
                 : result == SCC_E_INITIALIZEFAILED ? kTextInitFailed
                                                    : kTextNonspecific;
  LogMessage(message, u"SccInitialize()");
  return result;
}

// A text longer than its field would be cut, and the cut text is another user, project or folder: refused, with
// its log line.
template <size_t N>
static bool FitsField(const WCHAR (&)[N], LPCWSTR text, LPCWSTR what) {
  // N counts the terminator, so a text fits while its length is below N: a field of 66 takes 65
  // characters. Null counts as fitting and is later copied as an empty text.
  if (!text || text::Length(text) < N) return true;
  qxlib::LogRefusedText(what, text, false);
  return false;
}

extern "C" LONG SMS_CopyConnectionStrings(SMS_Connection*, SMS_ConnectionSettings* settings, LPCWSTR provider,
                                          LPCWSTR userId, LPCWSTR project, LPCWSTR auxProject, LPCWSTR localPath) {
  if (!settings) return 0;
  // All five are checked before the first is copied, so a refusal leaves the settings as they were
  // and not half replaced. The function returns 1 when copied and 0 when refused, unlike the SCC
  // calls around it, where SCC_OK is the success.
  if (!FitsField(settings->providerName, provider, u"the provider") ||
      !FitsField(settings->userId, userId, u"the user id") ||
      !FitsField(settings->projectName, project, u"the project") ||
      !FitsField(settings->auxProjectPath, auxProject, u"the aux project path") ||
      !FitsField(settings->localProjectPath, localPath, u"the local project path"))
    return 0;
  CopyField(settings->providerName, provider);
  CopyField(settings->userId, userId);
  CopyField(settings->projectName, project);
  CopyField(settings->auxProjectPath, auxProject);
  CopyField(settings->localProjectPath, localPath);
  return 1;
}

extern "C" void SMS_ProbeCommandOptions(SMS_Binding* binding) {
  if (!binding) return;
  // Cleared first, so that a probe that ends early leaves no flags from a project opened before.
  std::memset(binding->advancedOptions, 0, sizeof binding->advancedOptions);
  auto options = qxlib::SmsProviderFunction<decltype(&SccGetCommandOptions)>(binding, kSccGetCommandOptions);
  if (!options || !binding->providerContext) return;
  // Flag places: add, remove, check in, check out, undo check out, history, get, options.
  static constexpr struct {
    LONG command;
    int place;
  } kProbes[] = {{10, 7}, {1, 3}, {2, 2}, {3, 4}, {4, 0}, {5, 1}, {0, 6}, {7, 5}};
  // Each pair asks about one command and sets its place on SCC_I_ADV_SUPPORT: {1, 3} asks about
  // command 1, check out, and sets advancedOptions[3]. Another answer leaves the place at 0.
  for (const auto& probe : kProbes)
    if (options(binding->providerContext, nullptr, probe.command, nullptr) == SCC_I_ADV_SUPPORT)
      binding->advancedOptions[probe.place] = 1;
}

extern "C" LONG SMS_OpenProject(SMS_Connection* connection, SMS_ConnectionSettings* settings, HWND owner, LONG flags) {
  SMS_Binding* binding = connection ? connection->binding : nullptr;
  auto open = qxlib::SmsProviderFunction<decltype(&SccOpenProject)>(binding, kSccOpenProject);
  if (!open || !settings) return SCC_E_NONSPECIFICERROR;
  // These are outputs as well as inputs: the provider may write a changed user, project or
  // auxiliary path into them, so they are full-size arrays. All four are converted before the
  // provider is called, and one refused text ends the opening with nothing sent.
  char user[66], project[261], local[261], aux[261];
  if (!qxlib::SmsToMultibyte(settings->userId, user, sizeof user, u"the user id") ||
      !qxlib::SmsToMultibyte(settings->projectName, project, sizeof project, u"the project") ||
      !qxlib::SmsToMultibyte(settings->localProjectPath, local, sizeof local, u"the local project path") ||
      !qxlib::SmsToMultibyte(settings->auxProjectPath, aux, sizeof aux, u"the aux project path"))
    return SCC_E_NONSPECIFICERROR;
  // Runs before SccOpenProject, so that an unattended session has its credentials in place when
  // the project is opened. It takes both the provider's function and the workspace's unattended
  // flag; without a stored text the call is still made, with a null credential.
  if (auto credentials = qxlib::SmsProviderFunction<decltype(&SccSetCredentials)>(binding, kSccSetCredentials)) {
    InterfacePtr<IQX_SourceControlProperties> properties = WorkspaceProperties();
    LONG unattended = 0;
    if (properties && SUCCEEDED(properties->GetUnattended(&unattended)) && unattended) {
      InterfacePtr<IStringObject> credential;
      LPCWSTR text = nullptr;
      LPSTR converted = nullptr;
      if (SUCCEEDED(properties->GetCredentialText(credential.Out())) && credential &&
          SUCCEEDED(credential->GetBuffer(&text)) && text && *text)
        converted = ShrWideToMb(connection->pool, text, nullptr);
      credentials(binding->providerContext, user, converted, project, aux, 0);
      if (converted) ShrHeapFree(connection->pool, converted);
    }
  }
  LPTEXTOUTPROC textOut = (binding->capabilities & SCC_CAP_TEXTOUT) ? &SMS_TextOut : nullptr;
  LONG result = open(binding->providerContext, owner, user, project, local, aux, nullptr, textOut, flags);
  if (result == SCC_OK) {
    binding->projectOpen = 1;
    // The provider may have changed them.
    CopyField(settings->userId, text::FromAnsi(user).c_str());
    CopyField(settings->projectName, text::FromAnsi(project).c_str());
    CopyField(settings->auxProjectPath, text::FromAnsi(aux).c_str());
    SMS_ProbeCommandOptions(binding);
    return result;
  }
  // A cancelled opening is returned without a log line, as it is not treated as a failure.
  if (result == SCC_I_OPERATIONCANCELED) return result;
  static constexpr struct {
    LONG result;
    UINT message;
  } kOpenFailures[] = {{-1, 7065}, {-3, 7067}, {-8, 7070}, {-21, 7066}, {-23, 7068}, {-24, 7071}, {-26, 7069}};
  // 7072 serves the codes outside the table, with the function's name as insert. For example, -3
  // gives message 7067 with the project name, and -8 gives 7070 with "SccOpenProject".
  UINT message = 7072;
  for (const auto& failure : kOpenFailures)
    if (failure.result == result) message = failure.message;
  LPCWSTR insert = message == 7065 ? binding->providerName
                   : message == 7067 ? settings->projectName
                   : message == 7066 ? settings->userId
                                     : u"SccOpenProject";
  LogMessage(message, insert);
  return result;
}

// On success projectOpen drops to 0. A cancel or a refusal leaves it set, as the project was not
// closed, and logs its own message; the provider's code goes back to the caller in each case.
extern "C" LONG SMS_CloseProject(SMS_Connection* connection, SMS_ConnectionSettings* settings, HWND) {
  SMS_Binding* binding = connection ? connection->binding : nullptr;
  auto close = qxlib::SmsProviderFunction<decltype(&SccCloseProject)>(binding, kSccCloseProject);
  if (!close) return SCC_E_PROJNOTOPEN;
  LONG result = close(binding->providerContext);
  if (result == SCC_OK)
    binding->projectOpen = 0;
  else if (result == SCC_I_OPERATIONCANCELED)
    LogMessage(kTextCanceled, u"SccCloseProject()");
  else if (result == SCC_E_NOTAUTHORIZED)
    LogMessage(kTextNotAuthorized, u"SccCloseProject()");
  else if (result == SCC_E_PROJNOTOPEN)
    LogMessage(kTextProjectNotOpen, settings ? settings->projectName : u"");
  else
    LogMessage(kTextNonspecific, u"SccCloseProject()");
  return result;
}

extern "C" LONG SMS_Connect(SMS_Connection* connection, LPCWSTR provider, LPCWSTR userId, LPCWSTR project,
                            LPCWSTR auxProject, LPCWSTR localPath, LONG openProject, LONG deleteAllowed) {
  if (!connection) return kSmsRegistryFailed;
  IdeContext* context = qxlib::SmsIdeContext(connection);
  ShowStatus(context, kTextSearchingRegistry, nullptr);
  LONG result = 0;
  auto* binding = static_cast<SMS_Binding*>(ShrHeapAlloc(connection->pool, sizeof(SMS_Binding), 0));
  auto* settings =
      binding ? static_cast<SMS_ConnectionSettings*>(ShrHeapAlloc(connection->pool, sizeof(SMS_ConnectionSettings), 0))
              : nullptr;
  if (!binding || !settings) {
    if (binding) ShrHeapFree(connection->pool, binding);
    RestoreStatus(context);
    return E_OUTOFMEMORY;
  }
  // Later code relies on the zeroes: null function entries mean "not exported", a null provider
  // context means "not initialised", and SMS_Disconnect tests projectOpen, module,
  // buildListContext and spareBlock before it acts on them.
  std::memset(binding, 0, sizeof *binding);
  std::memset(settings, 0, sizeof *settings);
  binding->settings = settings;
  // Attached before the bind, since SMS_BindProvider works through connection->binding. The early
  // returns below leave it attached, so the caller still has to disconnect after a failure.
  connection->binding = binding;
  LoadStringW(qxlib::ModuleInstance(), kTextApiTitle, binding->title, kTitleCapacity);
  result = SMS_BindProvider(connection, provider);
  if (result < 0) {
    RestoreStatus(context);
    return result;
  }
  ShowStatus(context, kTextConnecting, binding->serverName);
  HWND owner = OwnerWindowOf(context);
  if (SMS_Initialize(connection, binding, owner) != 0) {
    RestoreStatus(context);
    return kSmsInitializeFailed;
  }
  ShowStatus(context, kTextInitSucceeded, binding->providerName);
  std::u16string title = std::u16string(binding->title) + binding->providerName;
  CopyField(binding->title, title.c_str());
  binding->deleteAllowed = deleteAllowed;
  // Apart from history, which goes by the capability bit alone, a feature needs both the
  // provider's capability bit and the exported function: SCC_CAP_DIFF without SccDiff gives no
  // kSmsFeatureDiff.
  DWORD features = kSmsFeatureInitialized;
  LONG caps = binding->capabilities;
  if (caps & SCC_CAP_HISTORY) features |= kSmsFeatureHistory;
  if (binding->functions[kSccDiff] && (caps & SCC_CAP_DIFF)) features |= kSmsFeatureDiff;
  if (binding->functions[kSccRunScc] && (caps & SCC_CAP_RUNSCC)) features |= kSmsFeatureRunScc;
  if (binding->functions[kSccProperties] && (caps & SCC_CAP_PROPERTIES)) features |= kSmsFeatureProperties;
  if (binding->functions[kSccQueryInfo] && (caps & SCC_CAP_QUERYINFO)) features |= kSmsFeatureQueryInfo;
  if (binding->functions[kSccAddFromScc] && (caps & SCC_CAP_ADDFROMSCC)) features |= kSmsFeatureAddFromScc;
  connection->features = features;
  // A refused text does not undo the initialisation: the provider stays loaded with its features
  // set, and the result says that the project is not open.
  if (!SMS_CopyConnectionStrings(connection, settings, provider, userId, project, auxProject, localPath)) {
    result = kSmsProjectNotOpen;
  } else if (openProject) {
    if (SMS_OpenProject(connection, settings, owner, 0) != SCC_OK) {
      result = kSmsProjectNotOpen;
    } else if (InterfacePtr<IQX_SourceControlProperties> properties = WorkspaceProperties()) {
      LONG level = 0;
      binding->logLevel = SUCCEEDED(properties->GetLogLevel(&level)) ? level : 0;
      LONG unattended = 0;
      properties->GetUnattended(&unattended);
      // Only the workspace client's own connection speaks for the workspace: one that another caller makes
      // for a single query must not overwrite the workspace's settings.
      if (!unattended && qxlib::IsWorkspaceClientConnection(connection))
        SCC_StoreConnectionSettings(nullptr, provider, userId, project, auxProject, localPath);
    }
  }
  // Taken from the settings rather than from the argument, as the provider may have replaced the
  // user id while opening the project.
  CopyField(connection->userId, settings->userId);
  std::u16string shown = u"SCC - " + std::u16string(binding->providerName);
  if (shown.size() > kConnectionTitleLength) shown.resize(kConnectionTitleLength);
  CopyField(connection->displayText, shown.c_str());
  RestoreStatus(context);
  return result;
}

extern "C" LONG SMS_IsProjectOpen(SMS_Connection* connection) {
  return connection && connection->binding ? connection->binding->projectOpen : 0;
}

// Returns at once without a binding and clears the pointer at the end, so a second call finds
// nothing to do.
extern "C" void SMS_Disconnect(SMS_Connection* connection) {
  if (!connection || !connection->binding) return;
  SMS_Binding* binding = connection->binding;
  // The project is closed and the provider uninitialised while its DLL is still loaded, since both
  // calls run code inside it. The close also reads binding->settings, which is therefore freed
  // later.
  if (binding->projectOpen) SMS_CloseProject(connection, binding->settings, GetActiveWindow());
  if (auto uninitialize = qxlib::SmsProviderFunction<decltype(&SccUninitialize)>(binding, kSccUninitialize);
      uninitialize && binding->providerContext)
    uninitialize(binding->providerContext);
  if (binding->module) FreeLibrary(binding->module);
  binding->module = nullptr;
  // A list context still attached is freed from the inside out: its results and name lengths are
  // reached through it, so the context itself goes last, and all of it before the binding that
  // points to it.
  if (auto* left = static_cast<SMS_BuildListContext*>(binding->buildListContext)) {
    SMS_FreeList(connection, left->results);
    ShrHeapFree(connection->pool, left->nameLengths);
    ShrHeapFree(connection->pool, left);
  }
  ShrHeapFree(connection->pool, binding->settings);
  if (binding->spareBlock) ShrHeapFree(connection->pool, binding->spareBlock);
  ShrHeapFree(connection->pool, binding);
  connection->binding = nullptr;
}
