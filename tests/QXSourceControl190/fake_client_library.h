// fake_client_library.h - a scripted stand-in of a client library, loaded for one test with a fresh script.
#pragma once

#include <module_export.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fakeclients/fake_client_script.h"
#include "bridges/library_binding.h"

namespace enginetest {

inline constexpr char16_t kFakeGitLibrary[] = u"qxtestgitclient.dll";
inline constexpr char16_t kFakeGitStartupOnly[] = u"qxtestgitclient_startup.dll";
inline constexpr char16_t kFakeSvnLibrary[] = u"qxtestsvnclient.dll";
inline constexpr char16_t kFakeSvnStartupOnly[] = u"qxtestsvnclient_startup.dll";

// Holds its own reference, so the script can be read after the adapter let the library go.
class FakeClientLibrary {
 public:
  explicit FakeClientLibrary(const std::u16string& name) : m_module(LoadLibraryW(name.c_str())) {
    auto script = QX_EXPORT(m_module, FakeClient_Script);
    if (script) m_script = script();
    if (m_script) m_script->Reset();
  }
  ~FakeClientLibrary() {
    if (m_module) FreeLibrary(m_module);
  }
  FakeClientLibrary(const FakeClientLibrary&) = delete;
  FakeClientLibrary& operator=(const FakeClientLibrary&) = delete;

  bool Loaded() const { return m_script != nullptr; }
  fakeclient::Script& Script() { return *m_script; }
  std::filesystem::path File() const { return platform::ModuleHostPath(m_module); }

 private:
  HMODULE m_module;
  fakeclient::Script* m_script = nullptr;
};

}  // namespace enginetest
