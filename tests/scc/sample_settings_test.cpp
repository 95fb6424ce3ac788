// sample_settings_test.cpp - "orvanta sample DIR --scc SERVER --user NAME" binds the sample to a server.
#include <win/text.h>

#include "scc/source_control_exports.h"
#include "testkit/testkit.h"

namespace {

// The host path as the program names it: on C:, which maps to the root by default.
std::u16string OnDriveC(const std::filesystem::path& host) {
  std::u16string path = u"C:" + text::FromUtf8(host.string());
  for (char16_t& c : path)
    if (c == u'/') c = u'\\';
  return path;
}

class SampleSccSettingsTest : public testkit::Sandbox {};

TEST_F(SampleSccSettingsTest, TheSampleNamesTheServerTheUserAndItsFolder) {
  testkit::TempFolder folder;
  std::filesystem::path sample = folder.Path() / "sample", server = folder.Path() / "server";
  ASSERT_EQ(0, testkit::RunProgramBesideTests("orvanta", {"sample", sample.string(), "--scc", server.string(), "--user", "alice"},
                                              folder.Path() / "out.txt", folder.Path() / "err.txt"));
  ShrPool* pool = ShrHeapCreate(0);
  LPWSTR provider = nullptr, user = nullptr, project = nullptr, aux = nullptr, local = nullptr;
  ASSERT_EQ(1, SCC_ReadConnectionSettings(pool, OnDriveC(sample / "sample.qxw").c_str(), &provider, &user, &project,
                                          &aux, &local));
  EXPECT_EQ(u"SCC Folder Server", std::u16string(provider));
  EXPECT_EQ(u"alice", std::u16string(user));
  EXPECT_EQ(u"sample", std::u16string(project));
  EXPECT_EQ(OnDriveC(server), std::u16string(aux));
  EXPECT_EQ(OnDriveC(sample), std::u16string(local));
  ShrHeapDestroy(pool);
  EXPECT_EQ(2, testkit::RunProgramBesideTests("orvanta", {"sample", sample.string(), "--scc", server.string()},
                                              folder.Path() / "out.txt", folder.Path() / "err.txt"));
}

}  // namespace
