// registry_fixture.h - a sandboxed home plus small helpers for registry tests.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "testkit/testkit.h"

using Bytes = std::vector<BYTE>;

// The bytes Windows stores for a string written with its terminator.
inline Bytes StringBytes(std::u16string_view s) {
  Bytes bytes((s.size() + 1) * sizeof(char16_t));
  std::memcpy(bytes.data(), s.data(), s.size() * sizeof(char16_t));
  return bytes;
}

template <typename T>
Bytes NumberBytes(T number) {
  Bytes bytes(sizeof number);
  std::memcpy(bytes.data(), &number, sizeof number);
  return bytes;
}

class RegistryTest : public testkit::Sandbox {
 protected:
  void TearDown() override {
    for (HKEY key : m_open) RegCloseKey(key);
    testkit::Sandbox::TearDown();
  }

  // Creates (or opens) a key with full access; closed at the end of the test.
  HKEY Create(HKEY root, const char16_t* path, REGSAM access = KEY_ALL_ACCESS) {
    HKEY key = nullptr;
    EXPECT_EQ(ERROR_SUCCESS, RegCreateKeyExW(root, path, 0, nullptr, 0, access, nullptr, &key, nullptr));
    m_open.push_back(key);
    return key;
  }

  HKEY Open(HKEY root, const char16_t* path, REGSAM access = KEY_READ) {
    HKEY key = nullptr;
    EXPECT_EQ(ERROR_SUCCESS, RegOpenKeyExW(root, path, 0, access, &key));
    m_open.push_back(key);
    return key;
  }

  static void Set(HKEY key, const char16_t* name, DWORD type, const Bytes& data) {
    ASSERT_EQ(ERROR_SUCCESS,
              RegSetValueExW(key, name, 0, type, data.data(), static_cast<DWORD>(data.size())));
  }

  // The stored type and bytes of a value, read the two-call way: size first, then data.
  static LSTATUS Query(HKEY key, const char16_t* name, DWORD& type, Bytes& data) {
    DWORD size = 0;
    if (LSTATUS rc = RegQueryValueExW(key, name, nullptr, &type, nullptr, &size); rc != ERROR_SUCCESS) return rc;
    data.assign(size, 0xCD);
    LSTATUS rc = RegQueryValueExW(key, name, nullptr, &type, data.data(), &size);
    data.resize(size);
    return rc;
  }

  static bool KeyExists(HKEY root, const char16_t* path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
  }

  std::filesystem::path HivePath(const char* stem) const { return Home() / "registry" / (std::string(stem) + ".hive"); }

 private:
  std::vector<HKEY> m_open;
};
