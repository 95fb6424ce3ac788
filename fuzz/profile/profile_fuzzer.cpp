// The profile as the user may have edited it: any bytes in profile.ini. Reading never fails; a file that is not
// a profile is kept aside byte for byte; writing a value keeps every other line, so putting a value in and
// taking it out again leaves what the first removal left.
#include <qxsys190.h>

#include <string>

#include "fuzz_support.h"

namespace {

[[noreturn]] void Fail(const char* what) { fuzz::Fail("profile", what); }

constexpr char16_t kSection[] = u"Fuzz";
constexpr char16_t kKey[] = u"Probe";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Prepare();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = qxsys::ProfilePath();
  if (!fuzz::WriteHostFile(path, data, size)) Fail("cannot write the profile");

  WCHAR buffer[64];
  SysReadProfileString(nullptr, kSection, kKey, u"none", buffer, 64);
  SysReadProfileInt(nullptr, kSection, kKey, 7);

  auto aside = fuzz::TakeFiles(fuzz::Prepare().home, "profile.ini.corrupt-");
  if (aside.size() > 1) Fail("one profile was set aside more than once");
  if (aside.size() == 1 && aside[0] != std::string(reinterpret_cast<const char*>(data), size))
    Fail("the profile set aside is not the file as it was");

  // Out, in and out again: the second removal must leave the file the first one left.
  std::string removed;
  for (int round = 0; round < 2; ++round) {
    if (!SysWriteProfileString(nullptr, kSection, kKey, u"42")) Fail("a value cannot be written");
    if (SysReadProfileInt(nullptr, kSection, kKey, 0) != 42) Fail("the value written does not read back");
    if (!SysWriteProfileString(nullptr, kSection, kKey, nullptr)) Fail("a value cannot be removed");
    if (SysReadProfileString(nullptr, kSection, kKey, u"gone", buffer, 64) != 4) Fail("a removed value still reads");
    std::string now = fuzz::ReadHostFile(path);
    if (round == 1 && now != removed) Fail("writing and removing a value changed the other lines");
    removed = now;
  }
  if (!fuzz::TakeFiles(fuzz::Prepare().home, "profile.ini.corrupt-").empty())
    Fail("a profile the system wrote reads as corrupt");
  // The IDE's host takes these events; here nobody does.
  qxsys::TakeIdeEvents();
  return 0;
}
