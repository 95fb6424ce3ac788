// drive_fixture.h - a sandbox with a temporary folder mapped as drive T:.
#pragma once

#include <qxshr190.h>

#include <fstream>
#include <string>

#include "testkit/testkit.h"

namespace shrtest {

class DriveFixture : public testkit::Sandbox {
 protected:
  void SetUp() override {
    Sandbox::SetUp();
    platform::MapDrive(u'T', m_folder.Path().string());
  }
  void TearDown() override {
    platform::UnmapDrive(u'T');
    Sandbox::TearDown();
  }
  // The host path of a name on T:.
  std::string Host(const std::string& name) const { return (m_folder.Path() / name).string(); }
  std::u16string Win(const std::string& name) const { return u"T:\\" + text::FromUtf8(name); }
  void WriteBytes(const std::string& name, const std::string& bytes) const {
    std::ofstream(Host(name), std::ios::binary) << bytes;
  }
  std::string ReadBytes(const std::string& name) const {
    std::ifstream in(Host(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  testkit::TempFolder m_folder;
};

}  // namespace shrtest
