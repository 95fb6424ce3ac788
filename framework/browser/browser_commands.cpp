// browser_commands.cpp - what the browser tells its subscribers, and the commands of its context menu:
// item commands and display choices by menu command id.
#include "framework/browser/browser.h"
#include "framework/browser/browser_support.h"
#include "framework/browser/notification_data.h"
#include "framework/holders/shared_allocation.h"

namespace {

// One display choice of the context menu: the child type under the parent type, and whether the entry
// was check-marked (the child type shown) when the menu was built.
struct DisplayChoice : qxlib::SharedAllocation {
  StringObjectPtr parentType;
  StringObjectPtr childType;
  LONG marked = 0;
};

using TableValue = CUB_HashTable<WORD>::Value;

// The values of a command table, copied out before the table is emptied.
std::vector<TableValue> ValuesOf(const CUB_HashTable<WORD>& table) {
  int count = table.Count();
  std::vector<WORD> keys(static_cast<size_t>(count));
  std::vector<TableValue> values(static_cast<size_t>(count));
  if (count > 0) table.GetAll(keys.data(), values.data());
  return values;
}

}  // namespace

BOOL CUB_Browser::Notify(LONG event, IUB_ProviderItem* item) {
  if (!m_notificationsEnabled || !m_publisher) return 0;
  InterfacePtr<IUB_BrowserNotificationData> data;
  if (FAILED(CreateBrowserNotificationData(IID_IUB_BrowserNotificationData, static_cast<IUB_Browser*>(this), item,
                                           reinterpret_cast<void**>(data.Out()))))
    return 0;
  LONG eventWord = event;
  HRESULT result = m_publisher->Publish(static_cast<IQX_Subscriber*>(this), event,
                                        reinterpret_cast<LPARAM>(data.Get()), &eventWord);
  return SUCCEEDED(result);
}

HRESULT CUB_Browser::BroadcastRefresh() {
  InterfacePtr<IQX_Publisher> target = (ContextFlags() & qxlib::kWorkspaceFlags) ? EventSource() : m_publisher;
  if (!target) return E_FAIL;
  return target->Publish(nullptr, qxlib::kRefreshBroadcastEvent, 0, nullptr);
}

void CUB_Browser::AddCommandAction(WORD id, IQX_Action* action) {
  if (!action) return;
  auto previous = reinterpret_cast<IQX_Action*>(m_commandActions.Lookup(id));
  action->AddRef();
  if (!m_commandActions.Set(id, reinterpret_cast<TableValue>(action))) {
    action->Release();
    return;
  }
  if (previous != reinterpret_cast<IQX_Action*>(CUB_HashTable<WORD>::kMissing)) previous->Release();
}

void CUB_Browser::ClearCommandActions() {
  std::vector<TableValue> actions = ValuesOf(m_commandActions);
  m_commandActions.RemoveAll();
  for (TableValue action : actions) reinterpret_cast<IQX_Action*>(action)->Release();
}

void CUB_Browser::AddDisplayChoice(WORD id, IStringObject* parentType, IStringObject* childType, LONG marked) {
  auto* choice = new DisplayChoice;
  if (!choice) return;
  choice->parentType = StringObjectPtr::Share(parentType);
  choice->childType = StringObjectPtr::Share(childType);
  choice->marked = marked;
  TableValue previous = m_commandChoices.Lookup(id);
  if (!m_commandChoices.Set(id, reinterpret_cast<TableValue>(choice))) {
    delete choice;
    return;
  }
  if (previous != CUB_HashTable<WORD>::kMissing) delete reinterpret_cast<DisplayChoice*>(previous);
}

void CUB_Browser::ClearDisplayChoices() {
  std::vector<TableValue> choices = ValuesOf(m_commandChoices);
  m_commandChoices.RemoveAll();
  for (TableValue choice : choices) delete reinterpret_cast<DisplayChoice*>(choice);
}

void CUB_Browser::ExecuteMenuCommand(WORD id) {
  TableValue value = m_commandActions.Lookup(id);
  if (value != CUB_HashTable<WORD>::kMissing) {
    // The action may build another menu while it runs, which empties the table.
    InterfacePtr<IQX_Action> action(reinterpret_cast<IQX_Action*>(value));
    action->Execute();
  }
  ClearCommandActions();
}

void CUB_Browser::ApplyTypeChoice(WORD id) {
  TableValue value = m_commandChoices.Lookup(id);
  if (value != CUB_HashTable<WORD>::kMissing) {
    auto* choice = reinterpret_cast<DisplayChoice*>(value);
    if (m_typeMaps.ApplyTypeChoice(choice->parentType.Get(), choice->childType.Get(), choice->marked) == S_OK)
      Rebuild(0, nullptr);
  }
  ClearDisplayChoices();
}
