// reg_info.cpp - each workspace's source-control settings in the registry, under "SourceControlVersion2".
#include "settings/reg_info.h"

#include "helper.h"
#include "paths/paths.h"
#include "state.h"

namespace SourceControlNS {
namespace {

// Copies a fixed list of settings between the in-memory state object and text values in the
// registry, and deletes those values again. Each class method first asks the helper for a root and
// key path, then works on a key built from these and the workspace's path. Load and Save walk the
// same name list through the read and write functions, which get root and path as parameters and
// never ask the helper themselves. No key stays open between calls.
constexpr char16_t kSettingsKey[] = u"SourceControlVersion2";
constexpr char16_t kLegacyKey[] = u"SourceControl";
// Limit for reading, terminator included; writing has no such limit.
constexpr DWORD kValueCharacters = 260;

// In writing and reading order. The password is never stored here.
constexpr const char16_t* kStoredSettings[] = {u"Type",           u"Name",        u"ServerURL",      u"LocalPath",
                                               u"Author",         u"email",       u"LogAllActivity", u"LogFilePath",
                                               u"AppenOverWrite", u"Comments",    u"RefreshRate"};

// The helper's root and key path; false when either is missing.
bool GetRoot(HKEY& root, std::u16string& keyPath) {
  CHelper* helper = CHelper::GetInstance();
  if (!helper) return false;
  root = helper->GetRootKey();
  if (!root) return false;
  helper->GetWorkspaceKey(keyPath);
  return !keyPath.empty();
}

// The workspace path has to become one key name: a backslash left in it would be taken as a
// separator and spread the path over nested keys.
std::u16string WorkspaceKeyName(std::u16string workspace) {
  MakeRegistrySafePath(workspace);
  return workspace;
}

}  // namespace

std::u16string RegInfoKeyPath(const std::u16string& keyPath, const std::u16string& workspace,
                              const std::u16string& subkey) {
  std::u16string path = keyPath + u"\\" + WorkspaceKeyName(workspace);
  if (!subkey.empty()) path += u"\\" + subkey;
  return path;
}

int WriteRegInfoValue(const std::u16string& name, const std::u16string& text, const std::u16string& workspace,
                      HKEY root, const std::u16string& keyPath, const std::u16string& subkey) {
  if (!root || name.empty() || workspace.empty() || keyPath.empty()) return 0;
  HKEY key = nullptr;
  // Creating also opens an existing key and adds missing keys along the path, so the first save of
  // a workspace needs no preparation.
  if (RegCreateKeyExW(root, RegInfoKeyPath(keyPath, workspace, subkey).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                      &key, nullptr) != ERROR_SUCCESS)
    return 0;
  // The size is in bytes and counts the terminator: "Git" gives (3 + 1) * 2 = 8.
  const DWORD bytes = static_cast<DWORD>((text.size() + 1) * sizeof(char16_t));
  LONG rc = RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), bytes);
  RegCloseKey(key);
  return rc == ERROR_SUCCESS ? 1 : 0;
}

// On failure text keeps what it held, so callers must look at the result and not at the text.
int ReadRegInfoValue(const std::u16string& name, std::u16string& text, const std::u16string& workspace, HKEY root,
                     const std::u16string& keyPath, const std::u16string& subkey) {
  if (!root || name.empty() || workspace.empty() || keyPath.empty()) return 0;
  RegistryKey key;
  key.Open(root, RegInfoKeyPath(keyPath, workspace, subkey), KEY_READ);
  if (!key.Get()) return 0;
  // The extra element stays zero because the query is told of 260 characters only; data stored
  // without a terminator therefore still ends inside the buffer.
  WCHAR buffer[kValueCharacters + 1] = {};
  DWORD bytes = kValueCharacters * sizeof(WCHAR);
  DWORD type = 0;
  if (RegQueryValueExW(key.Get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer), &bytes) !=
          ERROR_SUCCESS ||
      type != REG_SZ)
    return 0;
  text = buffer;
  return 1;
}

void CSourceControlRegInfo::Remove(std::u16string workspace) {
  HKEY root = nullptr;
  std::u16string keyPath;
  if (!GetRoot(root, keyPath)) return;
  RegistryKey key;
  // The empty subkey opens the workspace's own key; only the two named trees below it are deleted,
  // so its other contents stay.
  key.Open(root, RegInfoKeyPath(keyPath, workspace, u""), KEY_WRITE);
  if (!key.Get()) return;
  RegDeleteTreeW(key.Get(), kLegacyKey);
  RegDeleteTreeW(key.Get(), kSettingsKey);
}

void CSourceControlRegInfo::RemoveCurrentKey(const std::u16string& workspace) {
  HKEY root = nullptr;
  std::u16string keyPath;
  if (!GetRoot(root, keyPath)) return;
  RegistryKey key;
  key.Open(root, RegInfoKeyPath(keyPath, workspace, u""), KEY_WRITE);
  if (key.Get()) RegDeleteTreeW(key.Get(), kSettingsKey);
}

LONG CSourceControlRegInfo::RemoveLegacyKey(const std::u16string& workspace) {
  HKEY root = nullptr;
  std::u16string keyPath;
  if (!GetRoot(root, keyPath)) return -1;
  RegistryKey key;
  key.Open(root, RegInfoKeyPath(keyPath, workspace, u""), KEY_WRITE);
  if (!key.Get()) return -1;
  LONG rc = RegDeleteTreeW(key.Get(), kLegacyKey);
  // A legacy key that was never there counts as removed. A workspace key that cannot be opened has
  // already given -1 above.
  return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND ? 0 : -1;
}

LONG CSourceControlRegInfo::Load(const std::u16string& workspace) {
  HKEY root = nullptr;
  std::u16string keyPath;
  if (!GetRoot(root, keyPath)) return -1;
  LONG result = -1;
  CState* state = CState::GetInstance();
  for (const char16_t* name : kStoredSettings) {
    std::u16string text;
    // A missing or unreadable value is skipped and the state keeps its earlier text for that name,
    // as nothing is cleared before loading.
    if (!ReadRegInfoValue(name, text, workspace, root, keyPath, kSettingsKey)) continue;
    if (state) state->SetText(name, text);
    result = 0;
  }
  return result;
}

LONG CSourceControlRegInfo::Save(const std::u16string& workspace) {
  HKEY root = nullptr;
  std::u16string keyPath;
  if (!GetRoot(root, keyPath)) return -1;
  CState* state = CState::GetInstance();
  LONG result = 0;
  for (const char16_t* name : kStoredSettings) {
    std::u16string text = state ? state->GetText(name) : std::u16string();
    // A failed write does not end the loop: the remaining settings are still written, and those
    // already written are not taken back.
    if (!WriteRegInfoValue(name, text, workspace, root, keyPath, kSettingsKey)) result = -1;
  }
  return result;
}

}  // namespace SourceControlNS
