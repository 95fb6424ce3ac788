// query_exports.cpp - the source-control questions Orvalang code asks of the current workspace: editable
// files, the connected provider's advanced options, whether the workspace is connected with given settings,
// and which system and providers it uses; and the entry points kept for scripts that call them but do nothing.
#include "scc/query_exports.h"

#include <qxsys190.h>
#include <win/text.h>

#include <optional>
#include <string>

#include "framework/browser/browser_support.h"
#include "framework/holders/interface_ptr.h"
#include "framework/menus/source_control_engine.h"
#include "scc/orvalang_call.h"
#include "scc/provider_list.h"
#include "scc/source_control_exports.h"

namespace {

constexpr LONG kOptionsCommand = 10;
constexpr size_t kSystemNameCapacity = 260;
constexpr LONG kEngineTypeSetting = 0;
constexpr LONG kEngineTextKind = 0;

InterfacePtr<IQX_SourceControlProperties> WorkspaceProperties() {
  InterfacePtr<IQX_SourceControlProperties> properties;
  InterfacePtr<IUnknown> workspace = InterfacePtr<IUnknown>::Adopt(SysGetWorkspace(nullptr));
  if (!workspace || FAILED(QX_GetSourceControlProperties(workspace.Get(), properties.Out()))) properties.Reset();
  return properties;
}

// The connection record of the workspace's client; null without a client or a connection.
SMS_Connection* WorkspaceConnection() {
  QX_SccConnection* pair = nullptr;
  InterfacePtr<IQX_SourceControl> client = qxlib::WorkspaceSourceControl();
  if (!client || FAILED(client->GetConnection(&pair)) || !pair) return nullptr;
  return pair->provider;
}

// A text of the properties; nothing when the properties hold none.
std::optional<std::u16string> PropertyText(IQX_SourceControlProperties* properties,
                                           HRESULT (IQX_SourceControlProperties::*getter)(IStringObject**)) {
  InterfacePtr<IStringObject> value;
  LPCWSTR text = nullptr;
  if (FAILED((properties->*getter)(value.Out())) || !value || FAILED(value->GetBuffer(&text)) || !text)
    return std::nullopt;
  return std::u16string(text);
}

// Reads the next text argument and compares it with the expected one exactly; a null argument never matches
// and is noted, since it makes the result null.
bool NextArgumentEquals(VmCallFrame* frame, const std::u16string& expected, bool* wasNull = nullptr) {
  LONG isNull = 0;
  LPCWSTR argument = VmGetArgText(frame, &isNull);
  if (isNull && wasNull) *wasNull = true;
  return !isNull && expected == argument;
}

// The engine's "Type" setting of the workspace; nothing without an engine or when it has no answer.
std::optional<std::u16string> EngineSystemTypeSetting() {
  CreateSourceControlInterfaceFunc factory = qxlib::EngineFactory();
  auto* config = factory ? static_cast<SourceControlNS::IConfig*>(factory(
                               static_cast<SHORT>(qxlib::EngineObjectType::kConfig)))
                         : nullptr;
  if (!config) return std::nullopt;
  WCHAR type[kSystemNameCapacity] = {};
  LONG read = config->GetProperty(kEngineTypeSetting, kEngineTextKind, type, kSystemNameCapacity);
  config->Release();
  if (read != 0) return std::nullopt;
  type[kSystemNameCapacity - 1] = 0;
  return std::u16string(type);
}

IQX_ServiceContainer* ContextServices() {
  IdeContext* context = SysGetContext();
  return context ? context->serviceProvider : nullptr;
}

}  // namespace

QX_ORVALANG_EXPORT(pl_isworkspaceeditable) {
  qxlib::SetBooleanResult(frame, QX_IsWorkspaceEditable(ContextServices()), false);
  return 1;
}

QX_ORVALANG_EXPORT(pl_istargeteditable) {
  LONG isNull = 0;
  LPCWSTR path = VmGetArgText(frame, &isNull);
  InterfacePtr<IStringObject> target;
  if (FAILED(ShrStringCreate(path, target.Out()))) target.Reset();
  // A null path asks nothing: the answer is null, as for every function given a null argument.
  const LONG editable = isNull ? 0 : QX_IsTargetEditable(ContextServices(), target.Get());
  qxlib::SetBooleanResult(frame, editable, isNull != 0);
  return 1;
}

QX_ORVALANG_EXPORT(pl_supportadvancedoptions) {
  LONG supported = 0;
  bool argumentNull = false;
  SMS_Connection* connection = WorkspaceConnection();
  if (connection && SMS_IsProjectOpen(connection)) {
    InterfacePtr<IQX_SourceControlProperties> properties = WorkspaceProperties();
    std::optional<std::u16string> provider =
        properties ? PropertyText(properties.Get(), &IQX_SourceControlProperties::GetProvider) : std::nullopt;
    if (provider && NextArgumentEquals(frame, *provider, &argumentNull))
      supported = SMS_HasAdvancedOptions(connection, kOptionsCommand);
  }
  qxlib::SetBooleanResult(frame, supported ? 1 : 0, argumentNull);
  return 1;
}

QX_ORVALANG_EXPORT(pl_getadvancedoptions) {
  LONG shown = 0;
  if (SMS_Connection* connection = WorkspaceConnection()) {
    LPCMDOPTS options = nullptr;
    shown = SMS_ShowAdvancedOptions(connection, kOptionsCommand, &options);
  }
  qxlib::SetBooleanResult(frame, shown ? 1 : 0, false);
  return 1;
}

QX_ORVALANG_EXPORT(pl_issourceconnected) {
  bool connected = false;
  bool argumentNull = false;
  SMS_Connection* connection = WorkspaceConnection();
  if (connection && SMS_IsProjectOpen(connection)) {
    if (InterfacePtr<IQX_SourceControlProperties> properties = WorkspaceProperties()) {
      // The aux project path is not compared; the first difference ends the reading.
      connected = true;
      for (auto getter : {&IQX_SourceControlProperties::GetProvider, &IQX_SourceControlProperties::GetUserId,
                          &IQX_SourceControlProperties::GetProject, &IQX_SourceControlProperties::GetLocalRoot}) {
        std::optional<std::u16string> expected = PropertyText(properties.Get(), getter);
        if (!expected || !NextArgumentEquals(frame, *expected, &argumentNull)) {
          connected = false;
          break;
        }
      }
    }
  }
  qxlib::SetBooleanResult(frame, connected ? 1 : 0, argumentNull);
  return 1;
}

QX_ORVALANG_EXPORT(PL_GetSourceControlSystemType) {
  LONG isNull = 0;
  const VmValueRecord* argument = VmGetArgValue(frame, &isNull);
  bool argumentNull = (argument->flags & VM_VALUE_NULL) != 0;
  WCHAR name[kSystemNameCapacity] = {};
  SourceControlNS::IState* state = qxlib::EngineState();
  if (!state || state->GetSystemTypeText(name, kSystemNameCapacity) != 0) name[0] = 0;
  name[kSystemNameCapacity - 1] = 0;
  qxlib::StoreRefText(frame, argument, name, 0);
  qxlib::SetIntegerResult(frame, 0, argumentNull);
  return 1;
}

// The engine's system, else the workspace's provider, else the machine's default provider.
QX_ORVALANG_EXPORT(pl_getdefaultsourceprovider) {
  LONG isNull = 0;
  const VmValueRecord* argument = VmGetArgValue(frame, &isNull);
  bool argumentNull = (argument->flags & VM_VALUE_NULL) != 0;
  std::optional<std::u16string> answer = EngineSystemTypeSetting();
  if (!answer) {
    if (InterfacePtr<IQX_SourceControlProperties> properties = WorkspaceProperties())
      answer = PropertyText(properties.Get(), &IQX_SourceControlProperties::GetProvider).value_or(u"");
  }
  if (!answer) {
    ShrPool* pool = qxlib::ContextPool(frame);
    LPWSTR name = nullptr;
    if (SCC_GetDefaultProviderName(pool, &name) && name) answer = std::u16string(name);
    ShrHeapFree(pool, name);
  }
  if (!answer) {
    qxlib::SetIntegerResult(frame, -1, true);
    return 1;
  }
  qxlib::StoreRefText(frame, argument, answer->c_str(), frame->stringMode);
  qxlib::SetIntegerResult(frame, 0, argumentNull);
  return 1;
}

QX_ORVALANG_EXPORT(pl_getsourceproviders) {
  qxlib::WaitCursor wait;
  LONG isNull = 0;
  const VmValueRecord* argument = VmGetArgValue(frame, &isNull);
  bool argumentNull = (argument->flags & VM_VALUE_NULL) != 0;
  qxlib::VmTextArray names(frame);
  ShrList* providers = SCC_ListInstalledProviders(frame->pool);
  if (!providers) {
    qxlib::SetIntegerResult(frame, -1, true);
    return 1;
  }
  for (ShrListNode* node = providers->first; node; node = node->next)
    if (auto* record = static_cast<SCC_ProviderRecord*>(node->data)) names.Append(record->name);
  names.StoreInto(argument);
  qxlib::SetIntegerResult(frame, 0, argumentNull);
  ShrListDestroyAll(providers);
  return 1;
}

// Placeholders: scripts may call them; they read nothing and leave the result as it was.
QX_ORVALANG_EXPORT(pl_getsourcedworkspaces) { return 1; }
QX_ORVALANG_EXPORT(pl_getsourcedqxobjects) { return 1; }
QX_ORVALANG_EXPORT(pl_getsourcecontrolledworkspace) { return 1; }
QX_ORVALANG_EXPORT(pl_migratesourcedapplication) { return 1; }
QX_ORVALANG_EXPORT(pl_migrateqxnativesource) { return 1; }
