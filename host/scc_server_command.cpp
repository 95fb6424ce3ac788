// scc_server_command.cpp - "orvanta scc-server DIR --user NAME[:PASSWORD]... --project NAME".
#include "scc_server_command.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "server_setup.h"

namespace {

constexpr char kUsage[] = "usage: orvanta scc-server DIR --user NAME[:PASSWORD]... --project NAME\n";

}  // namespace

// Parses the arguments, checks the provider module and both path conversions, then makes the
// server folder and registers the provider. Returns 2 for a bad command line, 1 when a later step
// fails and 0 on success.
int RunSccServerCommand(int argc, char** argv) {
  std::string folder, project;
  std::vector<sccprovider::UserEntry> users;
  for (int i = 2; i < argc; ++i) {
    // An option that ends the command line has no value, so it matches no branch below and is
    // reported as unexpected.
    bool hasValue = i + 1 < argc;
    if (!std::strcmp(argv[i], "--user") && hasValue) {
      users.push_back(sccprovider::ParseUser(argv[++i]));
    } else if (!std::strcmp(argv[i], "--project") && hasValue) {
      // The last --project wins, whereas each --user adds another entry.
      project = argv[++i];
    } else if (argv[i][0] != '-' && folder.empty()) {
      // Only one folder is taken: in "scc-server a b", b falls through to the error.
      folder = argv[i];
    } else {
      std::fprintf(stderr, "orvanta: scc-server: unexpected argument \"%s\"\n%s", argv[i], kUsage);
      return 2;
    }
  }
  if (folder.empty() || users.empty() || project.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  std::error_code error;
  // Normalising is purely textual: "/srv/x/../y" becomes "/srv/y" without following symbolic
  // links.
  std::filesystem::path absolute = std::filesystem::absolute(folder, error).lexically_normal();
  std::filesystem::path module = std::filesystem::read_symlink("/proc/self/exe", error).parent_path() / "sccprovider.so";
  if (!std::filesystem::exists(module)) {
    std::fprintf(stderr, "orvanta: scc-server: the provider %s is missing\n", module.c_str());
    return 1;
  }
  // Registration and the connect hint need the IDE's form of these paths; MakeServer takes the
  // host form.
  std::u16string serverPath = platform::FromHostPath(absolute.string()),
                 modulePath = platform::FromHostPath(module.string());
  if (serverPath.empty() || modulePath.empty()) {
    std::fprintf(stderr, "orvanta: scc-server: %s lies on no drive the IDE knows\n", absolute.c_str());
    return 1;
  }
  std::string problem;
  // The short circuit keeps the provider unregistered when making the server folder fails.
  if (!sccprovider::MakeServer(absolute.string(), users, project, {}, problem) ||
      !sccprovider::RegisterProvider(sccprovider::kDefaultProviderName, modulePath, {}, problem)) {
    std::fprintf(stderr, "orvanta: scc-server: %s\n", problem.c_str());
    return 1;
  }
  std::printf("Server folder %s with project %s and %zu user(s).\n", absolute.c_str(), project.c_str(), users.size());
  std::printf("Registered provider \"%s\": %s\n", text::ToUtf8(sccprovider::kDefaultProviderName).c_str(),
              text::ToUtf8(modulePath).c_str());
  std::printf("Connect with the aux project path %s and project %s; settings in %s/config.\n",
              text::ToUtf8(serverPath).c_str(), project.c_str(), absolute.c_str());
  return 0;
}
