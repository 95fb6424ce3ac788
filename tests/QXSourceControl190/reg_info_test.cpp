// Each workspace's source-control settings under "SourceControlVersion2".
#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "settings/reg_info.h"
#include "test_helpers.h"

using namespace SourceControlNS;
using namespace enginetest;

namespace {

// Checks how a workspace's settings travel between the engine's state and the registry. Save
// writes the state under a key named after the workspace's path, and Load brings it back; both
// return 0 on success and -1 on failure. Tests of a round trip call ClearSettings in between, so
// that what they find afterwards can only have come from the registry.
constexpr char16_t kWorkspace[] = u"C:\\apps\\sales.qxw";
// The workspace's path forms a single key name, with its backslashes turned into dollar signs
// because the registry separates keys by backslashes.
constexpr char16_t kSettingsPath[] = u"Software\\Orvanta\\EngineTest\\Workspace\\C:$apps$sales.qxw\\SourceControlVersion2";
constexpr char16_t kLegacyPath[] = u"Software\\Orvanta\\EngineTest\\Workspace\\C:$apps$sales.qxw\\SourceControl";



// Creates missing parent keys as well. Closing the handle leaves the key in place.
void MakeKey(const char16_t* path) {
  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr));
  RegCloseKey(key);
}

}  // namespace

class RegInfoTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The settings object is fetched from the helper, so the engine has to be initialized first.
    InitializeEngine();
    m_regInfo = Helper().GetObjectAs<CSourceControlRegInfo>(kRegInfoName);
    ASSERT_NE(nullptr, m_regInfo);
  }

  // The password is filled in on purpose, so that a Save that wrote it would be noticed.
  void FillState() {
    const char16_t* settings[][2] = {{u"Type", u"Git"},           {u"Name", u"ann"},
                                     {u"ServerURL", u"https://s"}, {u"LocalPath", u"C:\\apps"},
                                     {u"Author", u"Ann"},          {u"email", u"ann@example.com"},
                                     {u"LogAllActivity", u"1"},    {u"LogFilePath", u"C:\\apps\\log.txt"},
                                     {u"AppenOverWrite", u"2"},    {u"Comments", u"1"},
                                     {u"RefreshRate", u"30"},      {u"Password", u"secret"}};
    for (auto& setting : settings) State().SetText(setting[0], setting[1]);
  }

  std::shared_ptr<CSourceControlRegInfo> m_regInfo;
};

TEST_F(RegInfoTest, SavedSettingsLoadBackAndThePasswordStaysOut) {
  FillState();
  ASSERT_EQ(0, m_regInfo->Save(kWorkspace));
  EXPECT_EQ(u"https://s", ReadRegistryText(kSettingsPath, u"ServerURL"));
  EXPECT_EQ(u"<none>", ReadRegistryText(kSettingsPath, u"Password"));

  State().ClearSettings();
  // Load must leave this password alone, since the registry holds none to replace it.
  State().SetText(u"Password", u"typed");
  ASSERT_EQ(0, m_regInfo->Load(kWorkspace));
  const char16_t* expected[][2] = {{u"Type", u"Git"},          {u"Name", u"ann"},         {u"ServerURL", u"https://s"},
                                   {u"LocalPath", u"C:\\apps"}, {u"Author", u"Ann"},       {u"email", u"ann@example.com"},
                                   {u"LogAllActivity", u"1"},   {u"AppenOverWrite", u"2"}, {u"Comments", u"1"},
                                   {u"RefreshRate", u"30"},     {u"Password", u"typed"},
                                   {u"LogFilePath", u"C:\\apps\\log.txt"}};
  for (auto& setting : expected) EXPECT_EQ(setting[1], State().GetText(setting[0])) << text::ToUtf8(setting[0]);
}

TEST_F(RegInfoTest, AWorkspaceNeverSavedLoadsNothingAndKeepsTheState) {
  State().SetText(u"Type", u"Git");
  // Without a key for the workspace, Load fails and must not clear or change what the state
  // already holds.
  EXPECT_EQ(-1, m_regInfo->Load(u"C:\\apps\\other.qxw"));
  EXPECT_EQ(u"Git", State().GetText(u"Type"));
}

TEST_F(RegInfoTest, AValueLongerThan259CharactersIsNotReadBack) {
  // Saving 300 characters succeeds, and so does the later Load, but this value comes back empty
  // while the shorter name beside it is read normally.
  State().SetText(u"LocalPath", std::u16string(300, u'x'));
  State().SetText(u"Name", u"ann");
  ASSERT_EQ(0, m_regInfo->Save(kWorkspace));
  State().ClearSettings();
  ASSERT_EQ(0, m_regInfo->Load(kWorkspace));
  EXPECT_EQ(u"", State().GetText(u"LocalPath"));
  EXPECT_EQ(u"ann", State().GetText(u"Name"));
}

TEST_F(RegInfoTest, RemoveDeletesTheSettingsWhetherOrNotTheOlderKeyExists) {
  FillState();
  ASSERT_EQ(0, m_regInfo->Save(kWorkspace));
  m_regInfo->Remove(kWorkspace);
  EXPECT_FALSE(RegistryKeyExists(kSettingsPath));

  ASSERT_EQ(0, m_regInfo->Save(kWorkspace));
  // The first Remove ran without the older key, this one runs with it; now both keys have to go.
  MakeKey(kLegacyPath);
  m_regInfo->Remove(kWorkspace);
  EXPECT_FALSE(RegistryKeyExists(kSettingsPath));
  EXPECT_FALSE(RegistryKeyExists(kLegacyPath));

  ASSERT_EQ(0, m_regInfo->Save(kWorkspace));
  m_regInfo->RemoveCurrentKey(kWorkspace);
  EXPECT_FALSE(RegistryKeyExists(kSettingsPath));
}

TEST_F(RegInfoTest, SaveReportsWhenSettingsCannotBeWritten) {
  FillState();
  // A root the registry does not know: every write fails.
  Helper().CreateRegInfo(reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x1234)), kRegistryKey);
  // Fetched again after CreateRegInfo, because m_regInfo still holds the object made for the
  // earlier root.
  auto regInfo = Helper().GetObjectAs<CSourceControlRegInfo>(kRegInfoName);
  EXPECT_EQ(-1, regInfo->Save(kWorkspace));

  // With no root at all, Load has to fail as well as Save.
  Helper().CreateRegInfo(nullptr, kRegistryKey);
  regInfo = Helper().GetObjectAs<CSourceControlRegInfo>(kRegInfoName);
  EXPECT_EQ(-1, regInfo->Save(kWorkspace));
  EXPECT_EQ(-1, regInfo->Load(kWorkspace));
  EXPECT_FALSE(RegistryKeyExists(kSettingsPath));
}

TEST(RegInfoPaths, TheWorkspaceKeyIsItsPathWithDollarSigns) {
  EXPECT_EQ(u"K\\Workspace\\C:$apps$sales.qxw\\SourceControlVersion2",
            RegInfoKeyPath(u"K\\Workspace", u"C:\\apps\\sales.qxw", u"SourceControlVersion2"));
}

TEST_F(RegInfoTest, AWorkspaceWhoseKeyPathPassesAFixedBufferKeepsItsSettings) {
  // A key name within the registry's limit of 255 characters, in a key path far longer than 260.
  std::u16string deep = u"C:\\" + std::u16string(120, u'd') + u"\\" + std::u16string(110, u'e') + u"\\w.qxw";
  // The workspace path makes one key name of 3 + 120 + 1 + 110 + 1 + 5 = 240 characters. This
  // check makes sure that the whole key path really passes 260, as the test would otherwise prove
  // nothing.
  ASSERT_GT(RegInfoKeyPath(std::u16string(kRegistryKey) + u"\\Workspace", deep, u"SourceControlVersion2").size(), 260u);
  State().SetText(u"ServerURL", u"https://deep");
  ASSERT_EQ(0, m_regInfo->Save(deep));
  State().ClearSettings();
  ASSERT_EQ(0, m_regInfo->Load(deep));
  EXPECT_EQ(u"https://deep", State().GetText(u"ServerURL"));
}
