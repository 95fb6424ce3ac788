// server_setup.h - makes a server folder and registers the provider module, for the orvanta program and
// the tests.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "server.h"

namespace sccprovider {

// The provider name a registration uses when none is given.
inline constexpr char16_t kDefaultProviderName[] = u"SCC Folder Server";

// Makes the server folder (host path) with its users, its settings and the project folder. Users and
// settings files that exist are replaced; versions already there stay. False with the problem otherwise.
bool MakeServer(const std::string& folder, const std::vector<UserEntry>& users, const std::string& project,
                const ServerConfig& config, std::string& problem);

// A user given as NAME or NAME:PASSWORD.
UserEntry ParseUser(const std::string& text);

// The provider's registry key under HKEY_LOCAL_MACHINE.
std::u16string ProviderKeyOf(const std::u16string& providerName);

// Registers the module (a Windows path) under the provider name: the installed-provider value, the
// provider key's server name and path, and the current provider. numbers: further values of the provider
// key ("Capabilities", "CallbackFormat", ...). The provider key's "ProviderName" is the provider name.
bool RegisterProvider(const std::u16string& providerName, const std::u16string& modulePath,
                      const std::map<std::u16string, unsigned>& numbers, std::string& problem);

}  // namespace sccprovider
