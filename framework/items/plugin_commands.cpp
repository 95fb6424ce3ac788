// plugin_commands.cpp - the commands that registered plug-in services add to an item's context menu.
#include <ide_plugin_registry.h>
#include <qxsys190/context.h>

#include <new>

#include "framework/items/provider_item.h"
#include "framework/items/provider_services.h"
#include "framework/url/url_parts.h"
#include "framework/utilities/service_query.h"

namespace {

// Command numbers 20200 to 20299 belong to plug-in commands; more would take the numbers of others.
constexpr LONG kFirstPluginCommand = 20200;
constexpr LONG kPluginCommandCount = 100;

// Walks the commands of one plug-in service after another, numbering them across services.
class PluginCommandCollector {
 public:
  // Full: every plug-in command number is taken. Failed: an action could not be made, which ends the whole
  // walk at once.
  enum class Outcome { Continue, Full, Failed };

  // Keeps borrowed pointers and takes no references, so the item, its services and the command
  // collection must outlive the collector.
  PluginCommandCollector(IQX_ServiceContainer* services, IStringObject* itemUrl, StringObjectPtr& pluginUrl,
                         ICollectionObject* commands, LPCWSTR contextKind)
      : m_services(services), m_itemUrl(itemUrl), m_pluginUrl(pluginUrl), m_commands(commands),
        m_contextKind(contextKind) {}

  Outcome CollectService(IQX_PluginRegistry* registry, LPCWSTR key);
  // The last action made so far gets the separator after it.
  void MarkSeparator();

 private:
  InterfacePtr<IQX_PluginCommandProvider> ProviderOf(LPCWSTR serviceId);
  Outcome CollectCommand(IQX_PluginCommand* command, LPCWSTR serviceId);

  IQX_ServiceContainer* m_services;
  IStringObject* m_itemUrl;
  // Refers to the item's own field, so the pairs added during the walk are still there once the
  // collector is gone.
  StringObjectPtr& m_pluginUrl;
  ICollectionObject* m_commands;
  LPCWSTR m_contextKind;
  // Runs on across services and grows only after an action was made; it gives both the index in
  // the URL pair and the offset of the command number.
  LONG m_count = 0;
  // Kept from one service to the next, so a service that adds nothing just marks the same action
  // again.
  InterfacePtr<IUnknown> m_lastAction;
};

// Wants the type to be "user" and a nonzero State in the subkey: for key K that is K\Schemora. A
// value that cannot be read counts as not enabled.
bool IsEnabledUserService(IQX_PluginRegistry* registry, LPCWSTR key) {
  StringObjectPtr type;
  if (FAILED(registry->GetStringValue(key, u"Type", type.Out())) || !type) return false;
  if (text::View(type.GetText()) != u"user") return false;
  std::u16string stateKey = std::u16string(key) + u"\\Schemora";
  DWORD state = 0;
  return SUCCEEDED(registry->GetNumberValue(stateKey.c_str(), u"State", &state)) && state != 0;
}

// Goes from the class id text to the registered service's IDispatch and from there to the command
// interface. Every failure gives an empty holder, on which CollectService skips the service.
InterfacePtr<IQX_PluginCommandProvider> PluginCommandCollector::ProviderOf(LPCWSTR serviceId) {
  CLSID service;
  if (FAILED(CLSIDFromString(serviceId, &service))) return {};
  InterfacePtr<IDispatch> registered;
  if (FAILED(SysGetRegisteredService(m_services, service, IID_IDispatch, reinterpret_cast<void**>(registered.Out()))) ||
      !registered)
    return {};
  InterfacePtr<IQX_PluginCommandProvider> provider;
  if (FAILED(registered->QueryInterface(IID_IQX_PluginCommandProvider, reinterpret_cast<void**>(provider.Out()))))
    provider.Reset();
  return provider;
}

PluginCommandCollector::Outcome PluginCommandCollector::CollectService(IQX_PluginRegistry* registry, LPCWSTR key) {
  if (!IsEnabledUserService(registry, key)) return Outcome::Continue;
  StringObjectPtr serviceId;
  if (FAILED(registry->GetStringValue(key, u"SRVCID", serviceId.Out())) || !serviceId.GetText())
    return Outcome::Continue;
  InterfacePtr<IQX_PluginCommandProvider> provider = ProviderOf(serviceId.GetText());
  if (!provider) return Outcome::Continue;

  BSTR kind = SysAllocString(m_contextKind);
  InterfacePtr<IQX_PluginGroupEnum> groups;
  HRESULT result = provider->GetCommandGroups(kind, groups.Out());
  SysFreeString(kind);
  if (FAILED(result) || !groups) return Outcome::Continue;

  // The holders are declared inside the loops, so each group and command is released before the
  // next is fetched. A group that cannot list its commands is passed over and the walk goes on.
  for (;;) {
    InterfacePtr<IQX_PluginCommandGroup> group;
    if (groups->Next(group.Out()) != S_OK || !group) break;
    InterfacePtr<IQX_PluginCommandEnum> commands;
    if (FAILED(group->GetCommands(commands.Out())) || !commands) continue;
    for (;;) {
      InterfacePtr<IQX_PluginCommand> command;
      if (commands->Next(command.Out()) != S_OK || !command) break;
      if (Outcome outcome = CollectCommand(command.Get(), serviceId.GetText()); outcome != Outcome::Continue)
        return outcome;
    }
  }
  return Outcome::Continue;
}

PluginCommandCollector::Outcome PluginCommandCollector::CollectCommand(IQX_PluginCommand* command,
                                                                       LPCWSTR serviceId) {
  LONG commandId = 0;
  if (FAILED(command->GetCommandId(&commandId))) return Outcome::Continue;
  QX_PluginCommandInfo info = {};
  info.mask = kPluginCommandText;
  if (FAILED(command->GetInfo(&info))) info.text = nullptr;
  // The label is made from a copy of the text, so the BSTR can be freed right after it. Null and
  // empty text both leave the label empty.
  StringObjectPtr label(info.text && *info.text ? info.text : nullptr);
  SysFreeString(info.text);
  if (!label) return Outcome::Continue;  // a command without text has no menu entry
  // Tested after the label, so commands without text use up no number. Full comes only when a
  // 101st labelled command turns up; exactly 100 still end with Continue.
  if (m_count >= kPluginCommandCount) return Outcome::Full;

  // The index ties a menu command to its service: with m_count 1, service S and command id 7 the
  // URL gains "&srvcid1=S&cmdid1=7", and the action below gets number 20201.
  StringObjectPtr pair(text::Format(u"&srvcid%d=%s&cmdid%d=%d", m_count, serviceId, m_count, commandId).c_str());
  m_pluginUrl = m_pluginUrl.Concat(pair);
  InterfacePtr<IUnknown> action;
  if (!LP_CreateLibraryPainterActionFromLabel ||
      FAILED(LP_CreateLibraryPainterActionFromLabel(m_services, m_itemUrl, label.Get(), kFirstPluginCommand + m_count,
                                                    IID_IQX_Action, reinterpret_cast<void**>(action.Out()))) ||
      !action)
    return Outcome::Failed;
  ++m_count;
  // Without a collection the actions are still made and numbered, and the URL is still filled.
  if (m_commands) m_commands->Append(action.Get());
  m_lastAction = action;
  return Outcome::Continue;
}

// Runs after a whole service, when the last action made is the end of that service's block in the
// menu. An action without a property set gets no separator.
void PluginCommandCollector::MarkSeparator() {
  if (!m_lastAction) return;
  InterfacePtr<IQX_PropertySet> properties;
  if (FAILED(m_lastAction->QueryInterface(IID_IQX_PropertySet, reinterpret_cast<void**>(properties.Out()))) ||
      !properties)
    return;
  StringObjectPtr name(u"InsertSeparatorAfter");
  properties->SetLongProperty(name.Get(), 1);
}

}  // namespace

void CUB_ProviderItem::AppendServiceCommands(ICollectionObject* commands, LPCWSTR contextKind) {
  InterfacePtr<IQX_PluginRegistry> registry =
      qxlib::QueryServiceAs<IQX_PluginRegistry>(m_services.Get(), IID_IQX_PluginRegistry);
  if (!registry) return;
  // Starts the URL afresh, so pairs from an earlier call do not pile up and the indexes begin at 0
  // again, in step with the new collector. GetPropertyNamed hands this field out as "PluginURL".
  m_pluginUrl.Assign(u"service:\\qxp");
  PluginCommandCollector collector(m_services.Get(), m_url.Get(), m_pluginUrl, commands, contextKind);
  try {
    for (DWORD index = 0;; ++index) {
      StringObjectPtr key;
      if (FAILED(registry->EnumServiceKey(index, key.Out())) || !key.GetText()) break;
      PluginCommandCollector::Outcome outcome = collector.CollectService(registry.Get(), key.GetText());
      // Failed leaves before the separator is set, while Full still marks the last action that got
      // a number.
      if (outcome == PluginCommandCollector::Outcome::Failed) return;
      collector.MarkSeparator();
      if (outcome == PluginCommandCollector::Outcome::Full) return;
    }
  } catch (const std::bad_alloc&) {
    // Out of memory: the commands appended so far stay.
  }
}
