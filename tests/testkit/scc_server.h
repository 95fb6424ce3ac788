// scc_server.h - a server folder for the SCC provider and the provider's registration, in the test's own
// registry.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace testkit {

// Makes the server folder (host path) with users given as NAME or NAME:PASSWORD and one project.
// Settings: "multiple-checkout", "case-sensitive" (0 or 1).
void MakeSccServer(const std::string& folder, const std::vector<std::string>& users, const std::string& project,
                   bool multipleCheckout = false, bool caseSensitive = false);

// Registers the provider module beside the test program (sccprovider.so unless named) under a provider
// name, with further values of its key, and makes it the current provider.
void RegisterSccProvider(const std::u16string& providerName, const std::map<std::u16string, unsigned>& numbers = {},
                         const std::string& module = "sccprovider.so");

// The Windows path of a file beside the running test program.
std::u16string BesideTests(const std::string& name);

}  // namespace testkit
