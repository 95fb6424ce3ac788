// testkit.h - fixtures every test program shares.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace testkit {

// A fresh temporary folder, removed with everything in it when the object goes.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& Path() const { return m_path; }

 private:
  std::filesystem::path m_path;
};

// Each test gets its own ORVANTA_HOME, so nothing it writes touches the user's data or another test.
class Sandbox : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  const std::filesystem::path& Home() const { return m_home->Path(); }

 private:
  std::unique_ptr<TempFolder> m_home;
  std::string m_savedHome;
  bool m_hadHome = false;
};

}  // namespace testkit
