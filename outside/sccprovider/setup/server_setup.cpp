// server_setup.cpp - the server folder's first files and the provider's registry values.
#include "server_setup.h"

#include <windows.h>

#include <filesystem>

namespace sccprovider {

namespace {

constexpr char16_t kProviderRoot[] = u"SOFTWARE\\SourceCodeControlProvider";
constexpr char16_t kInstalledProviders[] = u"SOFTWARE\\SourceCodeControlProvider\\InstalledSCCProviders";
// Ends in a backslash because ProviderKeyOf appends the provider name directly.
constexpr char16_t kProviderKeys[] = u"SOFTWARE\\Orvanta\\SccProviders\\";

// The size passed is in bytes and includes the terminating null that REG_SZ data needs: a
// three-character value is written as (3 + 1) * 2 = 8 bytes.
bool SetText(HKEY key, const char16_t* name, const std::u16string& value) {
  return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                        static_cast<DWORD>((value.size() + 1) * sizeof(char16_t))) == ERROR_SUCCESS;
}

// Creates the key if it is missing, otherwise opens it with its values intact. On success the
// caller must close the handle.
bool OpenForWriting(const std::u16string& path, HKEY& key) {
  return RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) ==
         ERROR_SUCCESS;
}

}  // namespace

// Splits at the first colon only, so "ann:a:b" gives the password "a:b". "ann:" gives an empty
// password, while "ann" gives none at all. Names are not checked here; MakeServer does that.
UserEntry ParseUser(const std::string& text) {
  size_t colon = text.find(':');
  UserEntry user{text.substr(0, colon), std::nullopt};
  if (colon != std::string::npos) user.password = text.substr(colon + 1);
  return user;
}

// All input is checked before the disk is touched, so a refused user or project name leaves an
// existing server unchanged.
bool MakeServer(const std::string& folder, const std::vector<UserEntry>& users, const std::string& project,
                const ServerConfig& config, std::string& problem) {
  if (users.empty()) {
    problem = "a server needs at least one user";
    return false;
  }
  std::string lines;
  for (const UserEntry& user : users) {
    // ReadUsers ends the name at the first colon and reports the whole file as damaged if a name
    // is empty or holds a blank.
    if (user.name.empty() || user.name.find_first_of(" \t:") != std::string::npos) {
      problem = "not a user name: \"" + user.name + "\"";
      return false;
    }
    lines += user.name + (user.password ? ":" + *user.password : "") + "\n";
  }
  if (!Server::ValidProjectName(project)) {
    problem = "not a project name: \"" + project + "\"";
    return false;
  }
  std::error_code error;
  // An existing folder is not an error, so the error code is tested rather than the return value.
  std::filesystem::create_directories(folder, error);
  if (error) {
    problem = "cannot create " + folder + ": " + error.message();
    return false;
  }
  // ReadConfig accepts just these two keys with the values 0 or 1.
  std::string settings = std::string("multiple-checkout=") + (config.multipleCheckout ? "1" : "0") +
                         "\ncase-sensitive=" + (config.caseSensitive ? "1" : "0") + "\n";
  ServerError made;
  if (!WriteFileAtomically(folder + "/users", lines) || !WriteFileAtomically(folder + "/config", settings) ||
      !Server(folder, project).CreateProject(made)) {
    problem = "cannot write the server files in " + folder;
    return false;
  }
  return true;
}

std::u16string ProviderKeyOf(const std::u16string& providerName) { return kProviderKeys + providerName; }

bool RegisterProvider(const std::u16string& providerName, const std::u16string& modulePath,
                      const std::map<std::u16string, unsigned>& numbers, std::string& problem) {
  std::u16string keyPath = ProviderKeyOf(providerName);
  HKEY installed = nullptr, root = nullptr, key = nullptr;
  // A registration starts from a fresh key: values of an earlier one do not linger.
  RegDeleteTreeW(HKEY_LOCAL_MACHINE, keyPath.c_str());
  // Each step runs only if the previous ones succeeded, so a handle is never used before it is
  // opened. Values already written stay after a failure.
  bool ok = OpenForWriting(kInstalledProviders, installed) && SetText(installed, providerName.c_str(), keyPath);
  ok = ok && OpenForWriting(kProviderRoot, root) && SetText(root, u"ProviderRegKey", keyPath);
  ok = ok && OpenForWriting(keyPath, key) && SetText(key, u"SCCServerName", providerName) &&
       SetText(key, u"SCCServerPath", modulePath) && SetText(key, u"ProviderName", providerName);
  for (const auto& [name, value] : numbers) {
    DWORD data = value;
    ok = ok && RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data) ==
                   ERROR_SUCCESS;
  }
  // Handles that were never reached are still null and are skipped.
  for (HKEY open : {installed, root, key})
    if (open) RegCloseKey(open);
  if (!ok) problem = "cannot write the registry under HKEY_LOCAL_MACHINE\\" + text::ToUtf8(keyPath);
  return ok;
}

}  // namespace sccprovider
