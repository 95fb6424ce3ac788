// action_rules.cpp - the painter's target, library-delete and source-control commands: a fixed label and
// command number each, and the rule that decides once, when the action is made, whether it is enabled.
#include "framework/browser/painter_service.h"
#include "framework/providers/provider_interfaces.h"
#include "framework/utilities/item_utilities.h"
#include "framework/utilities/source_control_client.h"
#include "providers/actions.h"
#include "providers/provider_support.h"

namespace qxlib {
namespace {

// The item of the action's URL and the painter, which the enabling tests need; either may be missing.
struct ActionSubject {
  InterfacePtr<IUB_ProviderItem> item;
  bool painter = false;

  ActionSubject(IQX_ServiceContainer* services, IStringObject* url) {
    InterfacePtr<IUB_ProviderManager> manager =
        QueryServiceAs<IUB_ProviderManager>(services, IID_IUB_ProviderManager);
    if (!manager || !url || FAILED(manager->CreateItem(url, item.Out()))) item.Reset();
    painter = HasService(services, kPainterService);
  }
  bool Ready() const { return item && painter; }
};

bool UrlTypeIs(IStringObject* url, UINT id) {
  ItemUrl parsed = ItemUrl::Parse(url);
  return parsed.IsValid() && TypeIs(parsed.Get(kUrlType), id);
}

// The tests that may enable a source-control command, in order; each only while it is still disabled.
LONG SourceControlTests(IQX_ServiceContainer* services, IStringObject* url, bool workspaceTest) {
  ActionSubject subject(services, url);
  if (!subject.Ready()) return 0;
  ItemUtilities utilities(IdeContextOf(services), services);
  IUnknown* item = subject.item.Get();
  if (utilities.ResolveItemUrlPath(item)) return 1;
  if (utilities.FindItemByPath(item) || utilities.FindTargetOfItem(item)) return 1;
  if (UrlTypeIs(url, kTextTargets) && utilities.FindTargetItem(item)) return 1;
  if (workspaceTest && UrlTypeIs(url, kTextWorkspaces) && utilities.FindWorkspaceItem(item)) return 1;
  return 0;
}

// Whether the client is connected; for the differences and history commands, whether the connection is
// in a working state and its provider offers the feature.
bool ConnectionTest(IQX_ServiceContainer* services, DWORD feature) {
  if (!QX_GetSourceControl) return false;
  InterfacePtr<IQX_SourceControl> client;
  if (FAILED(QX_GetSourceControl(services, client.Out())) || !client) return false;
  if (!feature) {
    LONG connected = 0;
    return SUCCEEDED(client->IsConnected(&connected)) && connected;
  }
  QX_SccConnection* connection = nullptr;
  if (FAILED(client->GetConnection(&connection)) || !connection) return false;
  if (connection->connected != 1 && connection->connected != 4) return false;
  auto* provider = static_cast<QX_SccProviderRecord*>(connection->provider);
  return provider && (provider->features & feature);
}

LONG LibraryDeleteRule(IQX_ServiceContainer* services, IStringObject* url) {
  ActionSubject subject(services, url);
  if (!subject.Ready()) return 1;
  ItemUtilities utilities(IdeContextOf(services), services);
  InterfacePtr<IQX_Target> target;
  if (!utilities.ResolveItemUrlPath(subject.item.Get(), target.Out()) || !target) return 1;
  StringObjectPtr path;
  if (FAILED(target->GetPath(path.Out())) || !path) return 1;
  return QX_IsTargetEditable ? QX_IsTargetEditable(services, path.Get()) : 1;
}

constexpr DWORD kFeatureHistory = 0x1;
constexpr DWORD kFeatureDifferences = 0x200;

}  // namespace

RuledPainterAction::RuledPainterAction(IQX_ServiceContainer* services, IStringObject* itemUrl, UINT labelId,
                                       LONG commandId, ActionRule rule)
    : CLP_LibraryPainterAction(services, itemUrl, labelId, commandId) {
  switch (rule) {
    case ActionRule::None:
      break;
    case ActionRule::WorkspaceEditable:
      m_isEnabled = QX_IsWorkspaceEditable ? QX_IsWorkspaceEditable(services) : 1;
      break;
    case ActionRule::LibraryDelete:
      m_isEnabled = LibraryDeleteRule(services, itemUrl);
      break;
    case ActionRule::SourceControl:
    case ActionRule::SourceControlNoWorkspaceTest:
    case ActionRule::Differences:
    case ActionRule::History: {
      DWORD feature = rule == ActionRule::Differences ? kFeatureDifferences
                      : rule == ActionRule::History   ? kFeatureHistory
                                                      : 0;
      m_isEnabled = ConnectionTest(services, feature)
                        ? SourceControlTests(services, itemUrl, rule != ActionRule::SourceControlNoWorkspaceTest)
                        : 0;
      break;
    }
  }
}

}  // namespace qxlib

namespace {

HRESULT CreateRuledAction(IQX_ServiceContainer* services, IStringObject* itemUrl, UINT labelId, LONG commandId,
                          qxlib::ActionRule rule, REFIID riid, void** out) {
  return qxlib::CreateAndQuery<qxlib::RuledPainterAction>(riid, out, services, itemUrl, labelId, commandId, rule);
}

}  // namespace

// One row per painter action class: its creator, label, command number and enabling rule.
#define QX_DEFINE_ACTION_CREATOR(name, label, command, rule)                                     \
  HRESULT name(IQX_ServiceContainer* services, IStringObject* itemUrl, REFIID riid, void** out) { \
    return CreateRuledAction(services, itemUrl, label, command, qxlib::ActionRule::rule, riid, out); \
  }
QX_DEFINE_ACTION_CREATOR(LP_CreateRemoveTargetAction, 30527, 20098, WorkspaceEditable)  // CLP_RemoveTargetAction
QX_DEFINE_ACTION_CREATOR(LP_CreateLibraryDeleteAction, 30460, 20012, LibraryDelete)  // CLP_LibraryDeleteAction
QX_DEFINE_ACTION_CREATOR(LP_CreateGetLatestAction, 30540, 20104, SourceControl)  // CLP_GetLatestAction
QX_DEFINE_ACTION_CREATOR(LP_CreateCheckInAction, 30474, 1622, SourceControl)  // CLP_CheckInAction
QX_DEFINE_ACTION_CREATOR(LP_CreateCheckOutAction, 30475, 1624, SourceControl)  // CLP_CheckOutAction
QX_DEFINE_ACTION_CREATOR(LP_CreateUndoCheckOutAction, 30539, 20023, SourceControl)  // CLP_UndoCheckOutAction
QX_DEFINE_ACTION_CREATOR(LP_CreateCompareDifferencesAction, 30476, 1632, Differences)  // CLP_CompareDifferencesAction
QX_DEFINE_ACTION_CREATOR(LP_CreateShowHistoryAction, 30477, 20036, History)  // CLP_ShowHistoryAction
QX_DEFINE_ACTION_CREATOR(LP_CreateRunSccAction, 30241, 1634, SourceControl)  // CLP_RunSCC
QX_DEFINE_ACTION_CREATOR(LP_CreateRefreshStatusAction, 30668, 20058, SourceControl)  // CLP_RefreshStatus
QX_DEFINE_ACTION_CREATOR(LP_CreateSccPropertiesAction, 30676, 20110, SourceControlNoWorkspaceTest)  // CLP_SccProperties
QX_DEFINE_ACTION_CREATOR(LP_CreateSccRemoveAction, 30677, 20030, SourceControlNoWorkspaceTest)  // CLP_SccRemove
QX_DEFINE_ACTION_CREATOR(LP_CreateBackupSccStatusCacheAction, 30683, 20115, SourceControl)  // CLP_BackupSccStatusCacheAction
#undef QX_DEFINE_ACTION_CREATOR
