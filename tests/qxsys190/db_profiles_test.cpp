// db_profiles_test.cpp - the IDE's database profiles: kept in the data folder, one of them current, each
// exported as a section of an initialisation file.
#include <qxsys190.h>

#include "testkit/testkit.h"

namespace {

// Gives each test a profile service and the profiles object it hands out. Both are references
// owned by the fixture and are released before the sandbox is taken down.
class DBProfilesTest : public testkit::DriveSandbox {
 protected:
  void SetUp() override {
    DriveSandbox::SetUp();
    ASSERT_EQ(S_OK, SysCreateDBProfileService(&m_service));
    // Asked for by its place in the interface, not by name, so that a change in the order of the
    // operations is noticed; the first test also uses GetProfiles.
    ASSERT_EQ(S_OK, testkit::CallSlot<HRESULT>(m_service, 8, &m_profiles)) << "the profiles are operation 8";
  }
  void TearDown() override {
    // TearDown runs even when an assertion in SetUp has failed, so either pointer may still be
    // null here.
    if (m_profiles) m_profiles->Release();
    if (m_service) m_service->Release();
    DriveSandbox::TearDown();
  }
  IQX_DBProfileService* m_service = nullptr;
  IQX_DBProfiles* m_profiles = nullptr;
};

TEST_F(DBProfilesTest, ProfilesAreKeptAndOneIsCurrent) {
  // The "x" shows that GetCurrent really writes an empty name when no profile is current.
  WCHAR name[32] = u"x";
  EXPECT_EQ(S_OK, m_profiles->GetCurrent(name, 32));
  EXPECT_EQ(u"", std::u16string(name)) << "none yet";
  EXPECT_EQ(E_INVALIDARG, m_profiles->SetCurrent(u"demo")) << "an unknown profile";
  ASSERT_EQ(S_OK, m_profiles->SetValue(u"demo", u"DBMS", u"ODBC"));
  // Profile names match without regard to case, so "DEMO" finds "demo". The current name is kept
  // as it was given here, which is why "DEMO" is read back below.
  ASSERT_EQ(S_OK, m_profiles->SetCurrent(u"DEMO"));
  // Another service object reads what this one kept.
  IQX_DBProfileService* other = nullptr;
  ASSERT_EQ(S_OK, SysCreateDBProfileService(&other));
  IQX_DBProfiles* profiles = nullptr;
  ASSERT_EQ(S_OK, other->GetProfiles(&profiles));
  EXPECT_EQ(S_OK, testkit::CallSlot<HRESULT>(profiles, 5, name, LONG{32})) << "the current name is operation 5";
  EXPECT_EQ(u"DEMO", std::u16string(name));
  WCHAR value[32] = {};
  EXPECT_EQ(S_OK, profiles->GetValue(u"demo", u"dbms", value, 32));
  EXPECT_EQ(u"ODBC", std::u16string(value));
  // A key that the profile lacks is answered with S_FALSE, which is not a failure code, so
  // SUCCEEDED alone would not notice it.
  EXPECT_EQ(S_FALSE, profiles->GetValue(u"demo", u"Lock", value, 32));
  profiles->Release();
  other->Release();
  EXPECT_EQ(E_INVALIDARG, m_profiles->SetValue(u"Current", u"x", u"y")) << "the name of the store's own section";
}

TEST_F(DBProfilesTest, AProfileIsExportedAsItsSection) {
  ASSERT_EQ(S_OK, m_profiles->SetValue(u"demo", u"DBMS", u"ODBC"));
  ASSERT_EQ(S_OK, m_profiles->SetValue(u"demo", u"DBParm", u"ConnectString='DSN=demo'"));
  std::u16string ini = Path(u"app.ini");
  // The run begun here is ended by Batch(0) at the end of the test; a second end then finds no run
  // open.
  EXPECT_EQ(S_OK, testkit::CallSlot<HRESULT>(m_profiles, 16, LONG{1})) << "a run of exports begins";
  EXPECT_EQ(S_OK, testkit::CallSlot<HRESULT>(m_profiles, 14, u"demo", ini.c_str(), LONG{1}, LONG{0}));
  // The keys follow in the order in which they were set, and the equals sign inside the value is
  // written as it is.
  EXPECT_EQ("[demo]\r\nDBMS=ODBC\r\nDBParm=ConnectString='DSN=demo'\r\n", HostContents("app.ini"));
  // Without overwrite a section that is there stays.
  ASSERT_EQ(S_OK, m_profiles->SetValue(u"demo", u"DBMS", u"SQLite"));
  // The third argument is now 0. The profile already holds "SQLite", but the file keeps its old
  // section and S_FALSE reports that nothing was replaced.
  EXPECT_EQ(S_FALSE, m_profiles->Export(u"demo", ini.c_str(), 0, 0));
  EXPECT_EQ(std::string::npos, HostContents("app.ini").find("SQLite"));
  EXPECT_EQ(E_INVALIDARG, m_profiles->Export(u"missing", ini.c_str(), 1, 0));
  EXPECT_EQ(S_OK, m_profiles->Batch(0));
  EXPECT_EQ(E_UNEXPECTED, m_profiles->Batch(0)) << "an end without a begin";
}

}  // namespace
