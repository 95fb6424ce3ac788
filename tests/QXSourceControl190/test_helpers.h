// test_helpers.h - small objects and registry readers several of the engine's tests share.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "sourcecontrol_interfaces.h"
#include "ISourceControl/Workflow/task_dispatch.h"

namespace enginetest {

// A named object that counts how often objects of its kind were destroyed.
class Tracked final : public SourceControlNS::INamedObject {
 public:
  explicit Tracked(int* destroyed) : m_destroyed(destroyed) {}
  ~Tracked() override { ++*m_destroyed; }

 private:
  int* m_destroyed;
};

// Stands in for the task framework and records what reaches it.
class RecordingDispatcher final : public SourceControlNS::ITaskDispatcher {
 public:
  void Dispatch(LONG command, IUnknown* items, IUnknown* view) override {
    commands.push_back(command);
    lastItems = items;
    lastView = view;
  }
  void CancelAll(DWORD milliseconds) override { cancelWaits.push_back(milliseconds); }
  void Shutdown() override { ++shutdowns; }

  std::vector<LONG> commands;
  std::vector<DWORD> cancelWaits;
  IUnknown* lastItems = nullptr;
  IUnknown* lastView = nullptr;
  int shutdowns = 0;
};

// A text value below HKEY_CURRENT_USER, or "<none>".
inline std::u16string ReadRegistryText(const char16_t* key, const char16_t* name) {
  WCHAR buffer[1100] = {};
  DWORD bytes = sizeof(buffer);
  if (RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_REG_SZ, nullptr, buffer, &bytes) != ERROR_SUCCESS)
    return u"<none>";
  return buffer;
}

inline bool RegistryKeyExists(const char16_t* path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

}  // namespace enginetest
