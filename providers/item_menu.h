// item_menu.h - how the workspace, target and project items build their context menus, read their
// workspace's SCC connection and keep this module's icons under a key.
#pragma once

#include <ide_services.h>

#include "framework/holders/interface_ptr.h"
#include "framework/holders/string_object_ptr.h"
#include "framework/utilities/source_control_client.h"
#include "providers/actions.h"

namespace qxlib {

using ActionCreator = HRESULT (*)(IQX_ServiceContainer*, IStringObject*, REFIID, void**);

// Appends actions to a command list until one cannot be made; Ok() says whether all were.
class ItemMenu {
 public:
  ItemMenu(IQX_ServiceContainer* services, IStringObject* url, ICollectionObject* list)
      : m_services(services), m_url(url), m_list(list) {}
  // A library-painter action of a label and a command.
  ItemMenu& Add(UINT label, LONG command);
  // An action a builder or factory makes.
  ItemMenu& Add(ActionCreator create);
  // The last action added gets a separator after it, or is shown disabled.
  ItemMenu& Separator();
  ItemMenu& Disable();
  [[nodiscard]] bool Ok() const { return m_ok; }

 private:
  ItemMenu& Append(HRESULT result);
  IQX_ServiceContainer* m_services;
  IStringObject* m_url;
  ICollectionObject* m_list;
  InterfacePtr<IQX_PropertySet> m_last;
  bool m_ok = true;
};

// The SCC client of the workspace and its connection record, when there is one.
class SccConnection {
 public:
  explicit SccConnection(IQX_ServiceContainer* services);
  [[nodiscard]] bool Connected() const { return m_record != nullptr; }
  // The connection's state, read anew: 1 and 4 offer commands, 2 and 3 (busy) do not.
  [[nodiscard]] LONG State() const { return m_record ? m_record->connected : 0; }
  [[nodiscard]] bool Busy() const { return State() == 2 || State() == 3; }
  // The option word of the workspace's source-control record; 0 without one.
  [[nodiscard]] DWORD Features() const;
  [[nodiscard]] bool HasRecord() const { return m_record && m_record->provider; }
  [[nodiscard]] bool Multiple() const;
  [[nodiscard]] IQX_SourceControl* Client() const { return m_client.Get(); }

 private:
  InterfacePtr<IQX_SourceControl> m_client;
  QX_SccConnection* m_record = nullptr;
};

// The state image of a file's source-control status as the SCC client words it (-1 and 0: unknown), with
// whether the provider allows checkouts by several users; -1 for a file not under control.
LONG SccStateImage(LONG status, bool multiple);

// Adds this module's icon to the browsers' image list and registers its index under the key; -1 when
// there is no image list or icon.
LONG AddKeyedIcon(IQX_ServiceContainer* services, const GUID& key, WORD icon);

}  // namespace qxlib
