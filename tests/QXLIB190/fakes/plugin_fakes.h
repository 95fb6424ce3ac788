// plugin_fakes.h - a plug-in registry with services whose commands the test lists, each service object
// registered with the IDE under its class identifier as a plug-in's would be.
#pragma once

#include <ide_plugin_registry.h>
#include <qxshr190/services.h>

#include <memory>
#include <string>
#include <vector>

namespace fakes {

struct PluginCommandSetup {
  LONG id = 0;
  const char16_t* text = nullptr;  // null: the command has no text
};

struct PluginServiceSetup {
  std::u16string key;
  std::u16string type = u"user";
  DWORD state = 1;
  bool hasState = true;
  std::u16string serviceId;  // the SRVCID text, a class identifier
  bool registered = true;    // whether the IDE knows the service object
  std::vector<std::vector<PluginCommandSetup>> groups;
};

// A command a service object was asked to run: its service's identifier, the plug-in's number, the item URL.
struct PluginExecution {
  std::u16string serviceId;
  LONG command = 0;
  std::u16string itemUrl;
};

// Offers the registry in the container and registers every service object with the IDE; undoes both when
// it goes.
class PluginSetup {
 public:
  PluginSetup(IQX_ServiceContainer* services, std::vector<PluginServiceSetup> setups);
  ~PluginSetup();
  PluginSetup(const PluginSetup&) = delete;
  PluginSetup& operator=(const PluginSetup&) = delete;

  // The context kinds the service objects were asked for, in order.
  const std::vector<std::u16string>& KindsAsked() const;
  // The commands run on the service objects, in order.
  const std::vector<PluginExecution>& Executed() const;

  struct State;

 private:
  IQX_ServiceContainer* m_services;
  std::shared_ptr<State> m_state;
};

}  // namespace fakes
