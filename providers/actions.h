// actions.h - the commands of an item's context menu: the action base with its named properties, the
// library-painter action that posts its command number to the painter window, and the painter's target,
// library-delete and source-control commands with the rule that enables each.
#pragma once

#include <qxshr190/services.h>

#include "framework/browser/action_interface.h"
// Declared weak for the framework first, so that the definition here stays the one weak symbol in any batch.
#include "framework/items/provider_services.h"
#include "framework/holders/interface_ptr.h"
#include "framework/holders/string_object_ptr.h"
#include "framework/utilities/counted_object.h"

// The action's table: the command slots, then its deleting destructor (slot 5).
struct IQX_ActionObject : IQX_Action {
  virtual void DeletingDestructor(UINT flags) = 0;
};

class CUB_Action : public qxlib::CountedObject<IQX_ActionObject, IQX_PropertySet> {
 public:
  CUB_Action(IQX_ServiceContainer* services, IStringObject* itemUrl, UINT labelId);

  HRESULT QueryInterface(REFIID riid, void** out) override;
  ULONG AddRef() override { return CountedObject::AddRef(); }
  ULONG Release() override { return CountedObject::Release(); }

  // IQX_Action: every action runs its own command; the base's CanExecute shows that the question is not
  // answered.
  HRESULT Execute() override = 0;
  HRESULT CanExecute(LONG* can) override;

  // IQX_PropertySet: "Label", the image names (through GetLongProperty), "IsEnabled", "InsertSeparatorAfter".
  HRESULT GetProperty(IStringObject* name, IStringObject** value) override;
  HRESULT SetProperty(IStringObject* name, IStringObject* value) override;
  HRESULT Reserved5(void* argument) override;
  HRESULT Reserved6(void* argument) override;
  HRESULT GetLongProperty(IStringObject* name, LONG* value) override;
  HRESULT SetLongProperty(IStringObject* name, LONG value) override;
  HRESULT Reserved9(void* first, void* second) override;
  HRESULT Reserved10(void* first, void* second) override;

 protected:
  InterfacePtr<IQX_ServiceContainer> m_services;
  StringObjectPtr m_itemUrl;
  StringObjectPtr m_label;
  LONG m_insertSeparatorAfter = 0;
  LONG m_isEnabled = 1;
};

class CLP_LibraryPainterAction : public CUB_Action {
 public:
  CLP_LibraryPainterAction(IQX_ServiceContainer* services, IStringObject* itemUrl, UINT labelId, LONG commandId);
  // The label object replaces the loaded one; null leaves no label.
  CLP_LibraryPainterAction(IQX_ServiceContainer* services, IStringObject* itemUrl, IStringObject* label,
                           LONG commandId);

  // Posts WM_COMMAND with the command's low 16 bits to the painter window; E_FAIL without a painter.
  HRESULT Execute() override;
  // Also "MenuCommandID".
  HRESULT GetLongProperty(IStringObject* name, LONG* value) override;

 protected:
  LONG m_commandId;
};

namespace qxlib {

// How a derived action decides whether it is enabled, once, when it is made.
enum class ActionRule {
  None,               // enabled
  WorkspaceEditable,  // the workspace file may be edited
  LibraryDelete,      // the library is not of a target that may not be edited
  SourceControl,      // connected, tests 1 to 4
  SourceControlNoWorkspaceTest,  // connected, tests 1 to 3
  Differences,        // connected with the differences feature, tests 1 to 4
  History,            // connected with the history feature, tests 1 to 4
};

// A library-painter action with a rule applied to its enabled state.
class RuledPainterAction : public CLP_LibraryPainterAction {
 public:
  RuledPainterAction(IQX_ServiceContainer* services, IStringObject* itemUrl, UINT labelId, LONG commandId,
                     ActionRule rule);
};

}  // namespace qxlib

#define QX_PROVIDER_API extern "C" __attribute__((visibility("default")))

QX_PROVIDER_API HRESULT LP_CreatePainterAction(IQX_ServiceContainer* services, IStringObject* itemUrl, UINT labelId, LONG commandId,
                               REFIID riid, void** out);
QX_PROVIDER_API HRESULT LP_CreateLibraryPainterActionFromLabel(IQX_ServiceContainer* services, IStringObject* itemUrl,
                                                               IStringObject* label, LONG commandId, REFIID riid, void** out);
#define QX_DECLARE_ACTION_CREATOR(name) \
  QX_PROVIDER_API HRESULT name(IQX_ServiceContainer* services, IStringObject* itemUrl, REFIID riid, void** out);
QX_DECLARE_ACTION_CREATOR(LP_CreateRemoveTargetAction)
QX_DECLARE_ACTION_CREATOR(LP_CreateLibraryDeleteAction)
QX_DECLARE_ACTION_CREATOR(LP_CreateGetLatestAction)
QX_DECLARE_ACTION_CREATOR(LP_CreateCheckInAction)
QX_DECLARE_ACTION_CREATOR(LP_CreateCheckOutAction)
QX_DECLARE_ACTION_CREATOR(LP_CreateUndoCheckOutAction)
QX_DECLARE_ACTION_CREATOR(LP_CreateCompareDifferencesAction)
QX_DECLARE_ACTION_CREATOR(LP_CreateShowHistoryAction)
QX_DECLARE_ACTION_CREATOR(LP_CreateRunSccAction)
QX_DECLARE_ACTION_CREATOR(LP_CreateRefreshStatusAction)
QX_DECLARE_ACTION_CREATOR(LP_CreateSccPropertiesAction)
QX_DECLARE_ACTION_CREATOR(LP_CreateSccRemoveAction)
QX_DECLARE_ACTION_CREATOR(LP_CreateBackupSccStatusCacheAction)
#undef QX_DECLARE_ACTION_CREATOR
