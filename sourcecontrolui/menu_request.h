// menu_request.h - what every source-control menu does around its own entries: read the provider item, reach
// the IDE context and the engine's helper, collect the entries in a fresh list and hand the list over whole.
#pragma once

#include <ide_services.h>
#include <qxsys190/context.h>

#include "framework/holders/interface_ptr.h"
#include "framework/holders/list_object_ptr.h"
#include "providers/item_menu.h"
#include "sourcecontrol_interfaces.h"

class CUB_ProviderItem;

namespace SourceControlNS {

// The engine's commands: label (a text of this module) and command number.
struct EngineEntry {
  UINT label;
  LONG command;
};
inline constexpr EngineEntry kConnectToWorkspace{118, 1643}, kAddToSourceControl{119, 1644},
    kGitPush{203, 1645}, kGitCommit{202, 1646}, kGitPull{204, 1648}, kGitRevert{205, 1654},
    kGitResolve{206, 1652}, kGitDiff{208, 1662}, kGitShowLog{209, 1664}, kSvnCommit{195, 1647},
    kSvnUpdate{196, 1649}, kSvnRevert{199, 1653}, kSvnResolve{198, 1651}, kSvnGetLock{200, 1659},
    kSvnReleaseLock{201, 1660}, kSvnDiff{193, 1661}, kSvnShowLog{194, 1663}, kRefresh{243, 1655},
    kGitUploadQxl{244, 1657}, kSvnUploadQxl{244, 1656}, kOpenContainingFolder{263, 1665};

// The helper's answers a menu gates entries on.
enum class HelperTest { kInWorkspace, kGitDiff, kGitLog, kSvnDiff, kSvnLog };

class MenuRequest {
 public:
  explicit MenuRequest(IUnknown* item);

  // The item is a provider item; HasServices: it also has a service container.
  [[nodiscard]] bool HasItem() const { return m_item != nullptr; }
  [[nodiscard]] bool HasServices() const { return Services() != nullptr; }
  [[nodiscard]] IQX_ServiceContainer* Services() const;
  [[nodiscard]] IStringObject* Url() const;
  [[nodiscard]] IStringObject* Label() const;
  [[nodiscard]] IStringObject* TypeText() const;
  [[nodiscard]] IUnknown* Item() const { return m_given; }
  [[nodiscard]] IdeContext* Context() const { return m_context; }
  [[nodiscard]] DWORD Flags() const { return m_context ? m_context->ContextFlags : 0; }
  // The "path" of the item's URL; empty when absent.
  [[nodiscard]] std::u16string Path() const;
  // Whether the item's "Type" property answers and equals the text, ignoring case.
  [[nodiscard]] bool TypeIs(std::u16string_view type) const;

  // The engine's helper of the context's engine module; null when any step is missing.
  [[nodiscard]] IHelper* Helper() const { return m_helper; }
  // A helper test for the item; false without a helper.
  [[nodiscard]] bool Passes(HelperTest test) const;

  qxlib::ItemMenu& Menu() { return m_menu; }
  // Adds an engine command.
  qxlib::ItemMenu& Add(const EngineEntry& entry) { return m_menu.Add(entry.label, entry.command); }
  // A separator after the last entry so far.
  void SeparateLast();
  // Appends the commands that registered services offer for the kind of item.
  void AppendServiceCommands(LPCWSTR kind);

  // The entries go to the caller's list when every one was made; E_FAIL otherwise, with nothing handed over.
  HRESULT HandOver(IUnknown* commands);

 private:
  IUnknown* m_given;
  CUB_ProviderItem* m_item = nullptr;
  IdeContext* m_context = nullptr;
  IHelper* m_helper = nullptr;
  ListObjectPtr m_list;
  qxlib::ItemMenu m_menu;
};

// The workspace's SCC client state of the menus: connected at all, state 1 or 4, and state 2 or 3.
struct OlderSccState {
  explicit OlderSccState(IQX_ServiceContainer* services) : connection(services) {}
  [[nodiscard]] bool Answered() const { return connection.Client() != nullptr; }
  [[nodiscard]] bool Connected() const { return connection.State() == 1 || connection.State() == 4; }
  [[nodiscard]] bool Pending() const { return connection.Busy(); }
  qxlib::SccConnection connection;
};

}  // namespace SourceControlNS
