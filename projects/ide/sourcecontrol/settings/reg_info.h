// reg_info.h - each workspace's source-control settings in the registry, under "SourceControlVersion2".
#pragma once

#include <windows.h>

#include <string>

#include "sourcecontrol_interfaces.h"

namespace SourceControlNS {

// One open registry key, closed when the holder goes.
class RegistryKey {
 public:
  RegistryKey() = default;
  ~RegistryKey() {
    if (m_key) RegCloseKey(m_key);
  }
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;
  // Null when the key cannot be opened.
  HKEY Open(HKEY root, const std::u16string& path, REGSAM access) {
    if (RegOpenKeyExW(root, path.c_str(), 0, access, &m_key) != ERROR_SUCCESS) m_key = nullptr;
    return m_key;
  }
  HKEY* Out() { return &m_key; }
  HKEY Get() const { return m_key; }

 private:
  HKEY m_key = nullptr;
};

class ISourceControlRegInfo : public INamedObject {
 public:
  virtual void Remove(std::u16string workspace) = 0;
  virtual void RemoveCurrentKey(const std::u16string& workspace) = 0;
  virtual LONG Load(const std::u16string& workspace) = 0;
  virtual LONG Save(const std::u16string& workspace) = 0;
};

// Moves the settings between the workspace's key and the state object. The root and the key path come from
// the helper (CreateRegInfo); the workspace's key is named by its file path with "\" turned into "$".
class CSourceControlRegInfo final : public ISourceControlRegInfo {
 public:
  // Deletes the settings and the older "SourceControl" key, each when present.
  void Remove(std::u16string workspace) override;
  void RemoveCurrentKey(const std::u16string& workspace) override;
  // 0 when at least one value was read into the state, -1 otherwise.
  LONG Load(const std::u16string& workspace) override;
  // 0 when every value was written, -1 when the root or key path is missing or a write failed.
  LONG Save(const std::u16string& workspace) override;
  // Deletes the older "SourceControl" key only; 0 when it is gone afterwards.
  LONG RemoveLegacyKey(const std::u16string& workspace);
};

// The settings key of a workspace: key path, workspace key name and subkey, joined by "\".
std::u16string RegInfoKeyPath(const std::u16string& keyPath, const std::u16string& workspace,
                              const std::u16string& subkey);
// 1 when written; 0 without touching the registry when the root or a text is missing.
int WriteRegInfoValue(const std::u16string& name, const std::u16string& text, const std::u16string& workspace,
                      HKEY root, const std::u16string& keyPath, const std::u16string& subkey);
// 1 when read; a value longer than 259 characters is not read.
int ReadRegInfoValue(const std::u16string& name, std::u16string& text, const std::u16string& workspace, HKEY root,
                     const std::u16string& keyPath, const std::u16string& subkey);

}  // namespace SourceControlNS
