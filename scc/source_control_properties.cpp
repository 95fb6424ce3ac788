// source_control_properties.cpp - the SCC client's settings object.
#include "scc/source_control_properties.h"

#include <ide_objects.h>
#include <qxsys190.h>

#include "framework/utilities/service_query.h"

namespace {

// The section the IDE keeps the client's own profile values in.
constexpr char16_t kLibrarySection[] = u"library";

// Asks for the service container first and tries the object's own context interface only when
// there is none. Null when the object is null or offers neither.
IdeContext* IdeContextOfObject(IUnknown* object) {
  if (!object) return nullptr;
  InterfacePtr<IQX_ServiceContainer> services;
  if (SUCCEEDED(object->QueryInterface(IID_IQX_ServiceContainer, reinterpret_cast<void**>(services.Out()))) && services)
    return qxlib::IdeContextOf(services.Get());
  void* context = nullptr;
  if (SUCCEEDED(object->QueryInterface(IID_IQX_IdeContext, &context))) return static_cast<IdeContext*>(context);
  return nullptr;
}

// The caller owns the returned reference. A null text gives a null object, so an absent setting
// stays distinct from an empty one.
IStringObject* NewText(LPCWSTR text) {
  IStringObject* object = nullptr;
  if (text) ShrStringCreate(text, &object);
  return object;
}

// Reads "LastProvider" and "LastProject" of the current workspace; false when either is missing.
bool ReadLastConnection(InterfacePtr<IStringObject>& provider, InterfacePtr<IStringObject>& project) {
  // Adopt takes over the reference from SysGetWorkspace, so it is released on every return path.
  InterfacePtr<IUnknown> workspace = InterfacePtr<IUnknown>::Adopt(SysGetWorkspace(nullptr));
  InterfacePtr<IQX_WorkspaceSettings> store;
  InterfacePtr<IQX_WorkspaceSettingsKey> key;
  if (!workspace || FAILED(SysOpenWorkspaceSettings(nullptr, workspace.Get(), KEY_READ, store.Out())) ||
      FAILED(store->OpenKey(u"SourceControl", KEY_READ, key.Out())))
    return false;
  return SUCCEEDED(key->GetText(u"LastProvider", provider.Out())) && SUCCEEDED(key->GetText(u"LastProject", project.Out()));
}

// A missing held text or a failed comparison counts as a difference, so doubt leads to "changed".
bool Differs(IStringObject* held, IStringObject* last) {
  if (!held) return true;
  LONG result = 1;
  return FAILED(held->Compare(last, &result)) || result != 0;
}

}  // namespace

// The member initialisers set m_ideContext before the body runs, which ReadProfile depends on.
// SetLogging has to follow SCC_ReadOptionSettings, because it takes the logging switch from the
// options just read.
CQX_SourceControlProperties::CQX_SourceControlProperties(IUnknown* ideObject, LPCWSTR provider, LPCWSTR userId,
                                                         LPCWSTR project, LPCWSTR auxProject, LPCWSTR localRoot,
                                                         LPCWSTR credentialText)
    : m_ideContext(IdeContextOfObject(ideObject)),
      m_provider(NewText(provider)),
      m_userId(NewText(userId)),
      m_project(NewText(project)),
      m_auxProject(NewText(auxProject)),
      m_localRoot(NewText(localRoot)),
      m_credentialText(NewText(credentialText ? credentialText : u"")) {
  SCC_ReadOptionSettings(nullptr, &m_options);
  SetLogging(m_options.logging);
  m_options.maxArraySize = ReadProfile(u"sccmaxarraysize", 25);
  m_textOutLevel = 1;
  InterfacePtr<IStringObject> lastProvider, lastProject;
  // Without a complete stored connection there is nothing to compare with, and connectionChanged
  // keeps the value it had.
  if (ReadLastConnection(lastProvider, lastProject))
    m_options.connectionChanged =
        Differs(m_provider, lastProvider.Get()) || Differs(m_project, lastProject.Get()) ? 1 : 0;
  m_mapRefresh = ReadProfile(u"sccqxgrefresh", 10);
}

CQX_SourceControlProperties::~CQX_SourceControlProperties() {
  for (IStringObject* text : {m_provider, m_userId, m_project, m_auxProject, m_localRoot, m_credentialText, m_options.logFile})
    if (text) text->Release();
}

HRESULT CQX_SourceControlProperties::QueryInterface(REFIID riid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!IsSameIid(riid, IID_IUnknown) && !IsSameIid(riid, IID_IQX_SourceControlProperties)) return E_NOINTERFACE;
  *out = static_cast<IQX_SourceControlProperties*>(this);
  AddRef();
  return S_OK;
}

// fetch_add returns the count before the change, so 1 is added to report the new one; Release does
// the same with subtraction.
ULONG CQX_SourceControlProperties::AddRef() { return static_cast<ULONG>(m_references.fetch_add(1) + 1); }

ULONG CQX_SourceControlProperties::Release() {
  LONG left = m_references.fetch_sub(1) - 1;
  if (left == 0) delete this;
  return static_cast<ULONG>(left);
}

HRESULT CQX_SourceControlProperties::Give(LONG value, LONG* out) {
  if (!out) return E_FAIL;
  *out = value;
  return S_OK;
}

// Replaces a held text. The new reference is taken before the old one is dropped, and setting the
// same object again changes no count. A null text clears the field.
HRESULT CQX_SourceControlProperties::Keep(IStringObject*& field, IStringObject* text) {
  if (field == text) return S_OK;
  if (text) text->AddRef();
  if (field) field->Release();
  field = text;
  return S_OK;
}

// An unset field is handed out as null with S_OK; GetLogFile differs in that it reports E_FAIL
// when no file is set.
HRESULT CQX_SourceControlProperties::HandOut(IStringObject* field, IStringObject** out) {
  if (!out) return E_FAIL;
  *out = field;
  if (field) field->AddRef();
  return S_OK;
}

LONG CQX_SourceControlProperties::ReadProfile(LPCWSTR key, LONG defaultValue) const {
  return SysReadProfileInt(m_ideContext, kLibrarySection, key, defaultValue);
}

HRESULT CQX_SourceControlProperties::GetLogFile(IStringObject** out) {
  if (!out) return E_FAIL;
  *out = m_options.logFile;
  if (!m_options.logFile) return E_FAIL;
  m_options.logFile->AddRef();
  return S_OK;
}

// Setting a file also switches logging on. Null is refused, so the log file cannot be cleared this
// way.
HRESULT CQX_SourceControlProperties::SetLogFile(IStringObject* file) {
  if (!file) return E_FAIL;
  Keep(m_options.logFile, file);
  return SetLogging(1);
}

// Any non-zero value is stored as 1. Switching on reads the level from the profile, with 1 as the
// default; switching off forces level 0.
HRESULT CQX_SourceControlProperties::SetLogging(LONG on) {
  m_options.logging = on ? 1 : 0;
  m_options.logLevel = on ? ReadProfile(u"sccloglevel", 1) : 0;
  return S_OK;
}

HRESULT CQX_SourceControlProperties::SetUnattended(LONG unattended, LONG offline) {
  m_unattended = unattended;
  m_unattendedOffline = offline;
  return S_OK;
}

// Repeats the constructor's reading of the options, including the profile values laid over them.
// The refresh value and the comparison with the last connection are not redone. The profile steps
// run even when the reading fails, and its result is returned.
HRESULT CQX_SourceControlProperties::ReloadOptions() {
  HRESULT result = SCC_ReadOptionSettings(nullptr, &m_options);
  SetLogging(m_options.logging);
  m_options.maxArraySize = ReadProfile(u"sccmaxarraysize", 25);
  return result;
}
