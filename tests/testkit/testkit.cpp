// testkit.cpp - temporary folders and the per-test sandbox.
#include "testkit/testkit.h"

#include <cstdlib>
#include <random>
#include <system_error>

namespace testkit {

TempFolder::TempFolder() {
  std::random_device rd;
  auto base = std::filesystem::temp_directory_path();
  for (int attempt = 0;; ++attempt) {
    auto candidate = base / ("orvanta-test-" + std::to_string(rd()) + "-" + std::to_string(attempt));
    std::error_code ec;
    if (std::filesystem::create_directory(candidate, ec)) {
      m_path = candidate;
      return;
    }
  }
}

TempFolder::~TempFolder() {
  std::error_code ec;
  std::filesystem::remove_all(m_path, ec);
}

void Sandbox::SetUp() {
  m_home = std::make_unique<TempFolder>();
  if (const char* old = std::getenv("ORVANTA_HOME")) {
    m_hadHome = true;
    m_savedHome = old;
  }
  ::setenv("ORVANTA_HOME", m_home->Path().c_str(), 1);
}

void Sandbox::TearDown() {
  if (m_hadHome)
    ::setenv("ORVANTA_HOME", m_savedHome.c_str(), 1);
  else
    ::unsetenv("ORVANTA_HOME");
  m_home.reset();
}

}  // namespace testkit
