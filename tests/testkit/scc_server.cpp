// scc_server.cpp - server folders and provider registrations for tests.
#include "testkit/scc_server.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>

#include "server_setup.h"

namespace testkit {

// Prepares what a test needs to use the SCC provider: a server folder with its users and one
// project, and a registered provider module found beside the test program. Failures are reported
// by fatal assertions, which leave only the helper itself, so a test that must not go on has to
// check for a fatal failure after the call.
void MakeSccServer(const std::string& folder, const std::vector<std::string>& users, const std::string& project,
                   bool multipleCheckout, bool caseSensitive) {
  std::vector<sccprovider::UserEntry> entries;
  for (const std::string& user : users) entries.push_back(sccprovider::ParseUser(user));
  std::string problem;
  ASSERT_TRUE(sccprovider::MakeServer(folder, entries, project, {multipleCheckout, caseSensitive}, problem)) << problem;
}

std::u16string BesideTests(const std::string& name) {
  // The link names the running executable, so the result does not depend on the current directory.
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe").parent_path() / name;
  return platform::FromHostPath(program.string());
}

void RegisterSccProvider(const std::u16string& providerName, const std::map<std::u16string, unsigned>& numbers,
                         const std::string& module) {
  std::u16string path = BesideTests(module);
  ASSERT_FALSE(path.empty()) << "no drive holds the test programs' folder";
  std::string problem;
  ASSERT_TRUE(sccprovider::RegisterProvider(providerName, path, numbers, problem)) << problem;
}

}  // namespace testkit
