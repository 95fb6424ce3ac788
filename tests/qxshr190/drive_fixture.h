// drive_fixture.h - the drive sandbox with names given as plain text, as these tests use them.
#pragma once

#include <qxshr190.h>

#include <string>

#include "testkit/testkit.h"

namespace shrtest {

class DriveFixture : public testkit::DriveSandbox {
 protected:
  // The host path of a name on T:.
  std::string Host(const std::string& name) const { return (HostPath() / name).string(); }
  std::u16string Win(const std::string& name) const { return Path(text::FromUtf8(name)); }
  void WriteBytes(const std::string& name, const std::string& bytes) const { MakeFile(name, bytes); }
  std::string ReadBytes(const std::string& name) const { return HostContents(name); }
};

}  // namespace shrtest
