// item_menu.cpp - context menus, the SCC connection and keyed icons of the workspace, target and project items.
#include "providers/item_menu.h"

#include "framework/module_instance.h"
#include "framework/utilities/service_query.h"

namespace qxlib {

// Builds menus by chained calls, reads the source-control connection, turns status bits into image
// numbers and registers icons. Each Add empties m_last, has an action made into it and lets Append
// put it on the list. The first failure clears m_ok for good, so later Adds make nothing, while
// actions already appended stay.
ItemMenu& ItemMenu::Append(HRESULT result) {
  if (FAILED(result) || !m_last) {
    m_ok = false;
    m_last.Reset();
    return *this;
  }
  m_list->Append(m_last.Get());
  return *this;
}

ItemMenu& ItemMenu::Add(UINT label, LONG command) {
  m_last.Reset();
  if (!m_ok) return *this;
  return Append(LP_CreatePainterAction(m_services, m_url, label, command, IID_IQX_PropertySet,
                                       reinterpret_cast<void**>(m_last.Out())));
}

ItemMenu& ItemMenu::Add(ActionCreator create) {
  m_last.Reset();
  if (!m_ok) return *this;
  return Append(create(m_services, m_url, IID_IQX_PropertySet, reinterpret_cast<void**>(m_last.Out())));
}

// Works on the action still held in m_last, so it must come before the next Add. After a failed or
// skipped Add m_last is empty and no earlier action is changed.
ItemMenu& ItemMenu::Separator() {
  if (m_last) m_last->SetLongProperty(StringObjectPtr(u"InsertSeparatorAfter").Get(), 1);
  return *this;
}

ItemMenu& ItemMenu::Disable() {
  if (m_last) m_last->SetLongProperty(StringObjectPtr(u"IsEnabled").Get(), 0);
  return *this;
}

SccConnection::SccConnection(IQX_ServiceContainer* services) {
  if (!QX_GetSourceControl || FAILED(QX_GetSourceControl(services, m_client.Out())) || !m_client) {
    m_client.Reset();
    return;
  }
  // The client is kept even without a record, so Multiple() can still ask it while Features()
  // gives 0.
  if (FAILED(m_client->GetConnection(&m_record))) m_record = nullptr;
}

DWORD SccConnection::Features() const {
  return HasRecord() ? static_cast<const QX_SccProviderRecord*>(m_record->provider)->features : 0;
}

bool SccConnection::Multiple() const {
  LONG multiple = 0;
  return m_client && SUCCEEDED(m_client->IsMultiCheckout(&multiple)) && multiple;
}

// The first matching test wins, so the order matters: the current user's checkout hides another
// user's unless multiple is set. 0x1001 gives 1, 0x5001 gives 8, and 0x1004 with multiple gives
// 11.
LONG SccStateImage(LONG status, bool multiple) {
  constexpr LONG kControlled = 0x1, kOtherUser = 0x4, kExclusive = 0x8, kOutOfDate = 0x20, kDeleted = 0x40,
                 kCurrentUser = 0x1000, kDiffNotDone = 0x4000;
  if (status == -1 || status == 0 || (status & kDeleted)) return 3;
  if (status & kCurrentUser) {
    if (multiple && (status & kOtherUser)) return 11;
    return (status & kDiffNotDone) ? 8 : 1;
  }
  if (status & kOtherUser) {
    // With multiple set, 0x24 gives 13; the exclusive bit added, 0x2C, falls through to 7.
    if (multiple && !(status & kExclusive)) return (status & kOutOfDate) ? 13 : (status & kDiffNotDone) ? 14 : 12;
    return (status & kOutOfDate) ? 7 : (status & kDiffNotDone) ? 9 : 2;
  }
  if (status & kControlled) return (status & kOutOfDate) ? 5 : (status & kDiffNotDone) ? 10 : 4;
  return -1;
}

LONG AddKeyedIcon(IQX_ServiceContainer* services, const GUID& key, WORD icon) {
  InterfacePtr<IQX_ImageListService> images = QueryServiceAs<IQX_ImageListService>(services, IID_IQX_ImageListService);
  HICON loaded = LoadIconW(ModuleInstance(), MAKEINTRESOURCEW(icon));
  LONG index = -1;
  // A failed AddIcon may have changed index, so it goes back to -1 and no key is registered below.
  if (images && loaded && FAILED(images->AddIcon(loaded, &index))) index = -1;
  if (loaded) DestroyIcon(loaded);
  if (images && index >= 0) images->RegisterKey(reinterpret_cast<const BYTE*>(&key), index);
  return index;
}

}  // namespace qxlib
