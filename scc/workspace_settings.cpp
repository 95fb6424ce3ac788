// workspace_settings.cpp - the workspace's "SourceControl" settings: the connection texts and the options.
#include <qxsys190.h>
#include <win/text.h>

#include <iterator>
#include <optional>
#include <string>

#include "framework/holders/interface_ptr.h"
#include "scc/source_control_exports.h"

namespace {

// Reads and writes the source-control section of a workspace's settings store: the connection
// texts and the numeric options. Readers reach the section through OpenSection and get nothing
// when it is absent; writers open the store themselves and create the section if need be. A writer
// changes the store first and only then passes the new values to the live source-control client,
// so a failed store write never reaches that client.
constexpr char16_t kSection[] = u"SourceControl";
constexpr REGSAM kReadAccess = 0x20019;
constexpr REGSAM kWriteAccess = 0x20006;

// The store of the workspace file at the path, or of the current workspace for a null path.
InterfacePtr<IQX_WorkspaceSettings> OpenStore(LPCWSTR workspacePath, REGSAM access) {
  InterfacePtr<IUnknown> workspace = InterfacePtr<IUnknown>::Adopt(SysGetWorkspace(nullptr));
  InterfacePtr<IQX_WorkspaceSettings> store;
  // A path is enough without an open workspace. With neither, the empty pointer is the failure
  // result that callers test for.
  if (!workspacePath && !workspace) return store;
  // The reset makes a non-null result mean a successful open, whatever the failed call left in the
  // slot.
  if (FAILED(SysOpenWorkspaceSettings(workspacePath, workspace.Get(), access, store.Out()))) store.Reset();
  return store;
}

// A store that does not open and a section that is absent both come back as a null key, so callers
// cannot tell the two apart.
InterfacePtr<IQX_WorkspaceSettingsKey> OpenSection(LPCWSTR workspacePath) {
  InterfacePtr<IQX_WorkspaceSettingsKey> key;
  InterfacePtr<IQX_WorkspaceSettings> store = OpenStore(workspacePath, kReadAccess);
  if (store && FAILED(store->OpenKey(kSection, kReadAccess, key.Out()))) key.Reset();
  return key;
}

// Leaves field as it was when the read fails. SCC_ReadOptionSettings relies on this to keep its
// defaults for missing values, which is why the call fills a local first.
void ReadNumber(IQX_WorkspaceSettingsKey* key, LPCWSTR name, LONG& field) {
  LONG value = 0;
  if (SUCCEEDED(key->GetNumber(name, &value))) field = value;
}

// The text as a pool copy into *out (when asked), null when the value is missing.
void ReadText(ShrPool* pool, IQX_WorkspaceSettingsKey* key, LPCWSTR name, LPWSTR* out) {
  if (!out) return;
  *out = nullptr;
  InterfacePtr<IStringObject> value;
  LPCWSTR text = nullptr;
  // The copy is made while value is still held, so the caller's text does not depend on the string
  // object's lifetime.
  if (SUCCEEDED(key->GetText(name, value.Out())) && value && SUCCEEDED(value->GetBuffer(&text)) && text)
    *out = ShrHeapStrDup(pool, text, 0);
}

// Taking the setter as a member pointer lets one helper serve all five connection properties. A
// null text is set as an empty string, the same form in which SCC_StoreConnectionSettings stores
// it.
void SetPropertyText(IQX_SourceControlProperties* properties, HRESULT (IQX_SourceControlProperties::*setter)(IStringObject*),
                     LPCWSTR text) {
  InterfacePtr<IStringObject> value;
  if (SUCCEEDED(ShrStringCreate(text ? text : u"", value.Out()))) (properties->*setter)(value.Get());
}

// The connection texts in the order they are written.
constexpr LPCWSTR kConnectionNames[] = {u"Provider", u"UserID", u"Project", u"AuxProject", u"LocalRoot"};

// Unlike ReadText, this returns a copy that needs no pool, and nullopt keeps a missing value apart
// from one stored as empty.
std::optional<std::u16string> StoredText(IQX_WorkspaceSettingsKey* key, LPCWSTR name) {
  InterfacePtr<IStringObject> value;
  LPCWSTR text = nullptr;
  if (FAILED(key->GetText(name, value.Out())) || !value || FAILED(value->GetBuffer(&text)) || !text) return std::nullopt;
  return std::u16string(text);
}

// Gives null for a null client or one without the properties interface; callers take that as
// nothing live to update.
InterfacePtr<IQX_SourceControlProperties> PropertiesOf(IQX_SourceControl* client) {
  InterfacePtr<IQX_SourceControlProperties> properties;
  if (client) client->QueryInterface(IID_IQX_SourceControlProperties, reinterpret_cast<void**>(properties.Out()));
  return properties;
}

}  // namespace

// Returns 1 once the section is open, even if single values are missing; those come back null. On
// 0 none of the out pointers has been written, so callers must not read them unless they set them
// beforehand.
extern "C" LONG SCC_ReadConnectionSettings(ShrPool* pool, LPCWSTR workspacePath, LPWSTR* provider, LPWSTR* userId,
                                           LPWSTR* project, LPWSTR* auxProject, LPWSTR* localRoot) {
  InterfacePtr<IQX_WorkspaceSettingsKey> key = OpenSection(workspacePath);
  if (!key) return 0;
  ReadText(pool, key.Get(), u"Provider", provider);
  ReadText(pool, key.Get(), u"UserID", userId);
  ReadText(pool, key.Get(), u"Project", project);
  ReadText(pool, key.Get(), u"AuxProject", auxProject);
  ReadText(pool, key.Get(), u"LocalRoot", localRoot);
  return 1;
}

// Every field gets its default before the store is opened, so the struct is filled even when
// E_FAIL is returned. Only a null options pointer leaves nothing set.
extern "C" HRESULT SCC_ReadOptionSettings(LPCWSTR workspacePath, SCC_OptionSettings* options) {
  if (!options) return E_POINTER;
  options->logging = 1;
  options->checkinComments = 0;
  options->offline = 0;
  options->deleteGeneratedFiles = 1;
  options->logAppend = 1;
  options->refreshRate = 5;
  options->diffFiles = 0;
  options->clobberFiles = 0;
  options->connectionChanged = 0;
  // The old reference is dropped here, so logFile must come in either null or valid; an
  // uninitialised pointer would be released as if it were an object.
  if (options->logFile) options->logFile->Release();
  options->logFile = nullptr;
  InterfacePtr<IQX_WorkspaceSettingsKey> key = OpenSection(workspacePath);
  if (!key) return E_FAIL;
  ReadNumber(key.Get(), u"Logging", options->logging);
  // The call writes straight into the field, which then holds the reference. The slot was cleared
  // above, so no live reference is overwritten.
  key->GetText(u"LogFile", &options->logFile);
  ReadNumber(key.Get(), u"LogAppend", options->logAppend);
  ReadNumber(key.Get(), u"CheckinComments", options->checkinComments);
  ReadNumber(key.Get(), u"Offline", options->offline);
  ReadNumber(key.Get(), u"DelGenFiles", options->deleteGeneratedFiles);
  ReadNumber(key.Get(), u"ClobberFiles", options->clobberFiles);
  ReadNumber(key.Get(), u"RefreshRate", options->refreshRate);
  ReadNumber(key.Get(), u"DiffFiles", options->diffFiles);
  return S_OK;
}

extern "C" HRESULT SCC_WriteOptionSettings(LPCWSTR workspacePath, const SCC_OptionSettings* options) {
  if (!options) return E_POINTER;
  InterfacePtr<IQX_WorkspaceSettings> store = OpenStore(workspacePath, kWriteAccess);
  InterfacePtr<IQX_WorkspaceSettingsKey> key;
  // Nothing written is a failure the caller must hear of.
  if (!store || FAILED(store->CreateKey(kSection, kWriteAccess, key.Out()))) return E_FAIL;
  LPCWSTR logFile = nullptr;
  if (options->logFile) options->logFile->GetBuffer(&logFile);
  // Rates outside 1 to 600 are stored as 5, the reader's own default: 0 and 601 both become 5,
  // while 600 is kept. The caller's struct is not changed.
  LONG rate = options->refreshRate < 1 || options->refreshRate > 600 ? 5 : options->refreshRate;
  // The chain stops at the first write that fails, so the values after it keep what the store
  // held.
  bool written = SUCCEEDED(key->SetNumber(u"Logging", options->logging)) &&
                 SUCCEEDED(key->SetText(u"LogFile", logFile ? logFile : u"")) &&
                 SUCCEEDED(key->SetNumber(u"LogAppend", options->logAppend)) &&
                 SUCCEEDED(key->SetNumber(u"CheckinComments", options->checkinComments)) &&
                 SUCCEEDED(key->SetNumber(u"Offline", options->offline)) &&
                 SUCCEEDED(key->SetNumber(u"DelGenFiles", options->deleteGeneratedFiles)) &&
                 SUCCEEDED(key->SetNumber(u"ClobberFiles", options->clobberFiles)) &&
                 SUCCEEDED(key->SetNumber(u"RefreshRate", rate)) && SUCCEEDED(key->SetNumber(u"DiffFiles", options->diffFiles));
  if (!written) return E_FAIL;
  InterfacePtr<IQX_SourceControl> client = qxlib::WorkspaceSourceControl();
  if (InterfacePtr<IQX_SourceControlProperties> properties = PropertiesOf(client.Get())) properties->ReloadOptions();
  QX_SccConnection* pair = nullptr;
  // The delete option is also copied into the live binding. A missing link on the way to it is no
  // error, since the store already holds the value.
  if (client && SUCCEEDED(client->GetConnection(&pair)) && pair && pair->provider && pair->provider->binding)
    pair->provider->binding->deleteAllowed = options->deleteGeneratedFiles;
  return S_OK;
}

extern "C" LONG SCC_StoreConnectionSettings(LPCWSTR workspacePath, LPCWSTR provider, LPCWSTR userId, LPCWSTR project,
                                            LPCWSTR auxProject, LPCWSTR localRoot) {
  InterfacePtr<IQX_WorkspaceSettings> store = OpenStore(workspacePath, kWriteAccess);
  if (!store) return 0;
  // This provider text, in any letter case, stands for no connection. The whole section goes, and
  // the options with it, because both live under kSection.
  if (provider && text::EqualNoCase(provider, u"(None)")) {
    store->DeleteKey(kSection);
    return 1;
  }
  InterfacePtr<IQX_WorkspaceSettingsKey> key;
  // Existence must be tested before CreateKey, since afterwards an old section and a new one look
  // alike. The answer decides which undo path a failed write takes.
  const bool existed = SUCCEEDED(store->OpenKey(kSection, kReadAccess, key.Out())) && key;
  key.Reset();
  if (FAILED(store->CreateKey(kSection, kWriteAccess, key.Out()))) return 0;
  // Same order as kConnectionNames: the index alone pairs a text with its name, so both lists must
  // change together.
  const LPCWSTR texts[] = {provider, userId, project, auxProject, localRoot};
  std::optional<std::u16string> previous[std::size(kConnectionNames)];
  if (existed)
    for (size_t i = 0; i < std::size(kConnectionNames); ++i) previous[i] = StoredText(key.Get(), kConnectionNames[i]);
  // Stop at the first value that does not write (each write rewrites the whole store, so the fault is the
  // store's) and put back what was written: the section never mixes two connections and still equals the
  // live texts, which are left alone.
  for (size_t i = 0; i < std::size(kConnectionNames); ++i) {
    if (SUCCEEDED(key->SetText(kConnectionNames[i], texts[i] ? texts[i] : u""))) continue;
    // If Project at index 2 fails, for example, the undo loop below covers only indexes 0 and 1,
    // Provider and UserID.
    if (!existed) {
      // The section was created by this call, so deleting it loses nothing older.
      store->DeleteKey(kSection);
    } else {
      // NOTE: the store cannot drop one value: one that was missing comes back empty.
      for (size_t j = 0; j < i; ++j) key->SetText(kConnectionNames[j], previous[j].value_or(u"").c_str());
    }
    return 0;
  }
  // Reached only when all five texts are stored. Without a live client the call still succeeds.
  InterfacePtr<IQX_SourceControl> client = qxlib::WorkspaceSourceControl();
  if (InterfacePtr<IQX_SourceControlProperties> properties = PropertiesOf(client.Get())) {
    SetPropertyText(properties.Get(), &IQX_SourceControlProperties::SetProvider, provider);
    SetPropertyText(properties.Get(), &IQX_SourceControlProperties::SetUserId, userId);
    SetPropertyText(properties.Get(), &IQX_SourceControlProperties::SetProject, project);
    SetPropertyText(properties.Get(), &IQX_SourceControlProperties::SetAuxProject, auxProject);
    SetPropertyText(properties.Get(), &IQX_SourceControlProperties::SetLocalRoot, localRoot);
  }
  return 1;
}
