// "orvanta scc-server" as a new user runs it, then a connection the way the client makes one: through the
// registry, the loaded module and the functions it exports by name; and the basic module's smaller set.
#include <module_export.h>
#include <fstream>

#include "scc_fixture.h"

namespace scctest {
namespace {

// Runs the command that sets up a server, then follows the client's way in from registry values to
// a loaded module and functions looked up by name. ReadRegistryText gives an empty string when a
// value cannot be read, and the key it finds first leads to the module's path. The context made by
// initialize is passed to every later call and ends with uninitialize, before the module is freed.
// The second test loads the smaller module directly, checks which names it exports and runs one
// query through it.
std::u16string ReadRegistryText(const std::u16string& key, const std::u16string& name) {
  WCHAR buffer[512];
  // RegGetValueW counts in bytes, not characters, so this is the whole buffer's size. A value
  // longer than 511 characters fails the call and reads as empty.
  DWORD size = sizeof buffer;
  if (RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), name.c_str(), RRF_RT_REG_SZ, nullptr, buffer, &size) !=
      ERROR_SUCCESS)
    return {};
  return buffer;
}

class Registration : public SccTest {};

TEST_F(Registration, SccServerCommandMakesAServerAClientConnectsTo) {
  std::filesystem::path folder = HostPath() / "team";
  std::filesystem::path output = HostPath() / "out.txt", errors = HostPath() / "err.txt";
  ASSERT_EQ(0, testkit::RunProgramBesideTests("orvanta", {"scc-server", folder.string(), "--user", "alice", "--user",
                                                          "bob:s3cret", "--project", "web"},
                                              output, errors))
      << HostContents("err.txt");
  EXPECT_NE(std::string::npos, HostContents("out.txt").find("Registered provider \"SCC Folder Server\""));
  // One user to a line, with the password after a colon; alice was given none, so her line is the
  // bare name.
  EXPECT_EQ("alice\nbob:s3cret\n", HostContents("team/users"));

  // What the client reads: the installed provider, its key, the module.
  std::u16string key = ReadRegistryText(u"SOFTWARE\\SourceCodeControlProvider\\InstalledSCCProviders",
                                        u"SCC Folder Server");
  ASSERT_FALSE(key.empty());
  EXPECT_EQ(key, ReadRegistryText(u"SOFTWARE\\SourceCodeControlProvider", u"ProviderRegKey"));
  EXPECT_EQ(u"SCC Folder Server", ReadRegistryText(key, u"SCCServerName"));
  std::u16string modulePath = ReadRegistryText(key, u"SCCServerPath");
  HMODULE module = LoadLibraryW(modulePath.c_str());
  ASSERT_NE(nullptr, module) << text::ToUtf8(modulePath);
  auto initialize = QX_EXPORT(module, SccInitialize);
  auto credentials = QX_EXPORT(module, SccSetCredentials);
  auto open = QX_EXPORT(module, SccOpenProject);
  auto add = QX_EXPORT(module, SccAdd);
  auto uninitialize = QX_EXPORT(module, SccUninitialize);
  // Checked before the first call, since calling through a null function pointer would crash the
  // test program instead of failing the test.
  ASSERT_TRUE(initialize && credentials && open && add && uninitialize);

  LPVOID context = nullptr;
  char name[32], label[32];
  LONG caps = 0, a = 0, b = 0;
  ASSERT_EQ(SCC_OK, initialize(&context, nullptr, "Orvanta", name, &caps, label, &a, &b));
  EXPECT_STREQ("SCC Folder Server", name);
  std::string aux = text::ToAnsi(platform::FromHostPath(folder.string()));
  // Must come before open, because bob has a password and opening the project without it is
  // refused.
  credentials(context, "bob", "s3cret", "web", aux.c_str(), 0);
  char user[66] = "bob", project[261] = "web", auxText[261] = {};
  // std::string::copy writes no terminator. The zeroed array and the limit of one byte less than
  // its size leave a zero at the end.
  aux.copy(auxText, sizeof auxText - 1);
  ASSERT_EQ(SCC_OK, open(context, nullptr, user, project, "T:\\bob", auxText, nullptr, nullptr, 0));
  MakeFile("bob/page.srw", "page\n");
  LPCSTR names[] = {"T:\\bob\\page.srw"};
  LONG flags[] = {0};
  EXPECT_EQ(SCC_OK, add(context, nullptr, 1, names, "first page", flags, nullptr));
  EXPECT_TRUE(std::filesystem::exists(folder / "web" / "page.srw" / "v1.1"));
  // The context has to end while the module is still loaded, as the function pointer leads into
  // its code.
  uninitialize(context);
  FreeLibrary(module);

  // Bad input: a clear message, nothing written.
  EXPECT_EQ(2, testkit::RunProgramBesideTests("orvanta", {"scc-server", (HostPath() / "none").string(), "--project",
                                                          "web"},
                                              output, errors));
  // A command without any user ends with exit code 2 and the usage text, while the unusable user
  // name below ends with 1 and a message of its own.
  EXPECT_NE(std::string::npos, HostContents("err.txt").find("usage: orvanta scc-server"));
  EXPECT_FALSE(std::filesystem::exists(HostPath() / "none"));
  EXPECT_EQ(1, testkit::RunProgramBesideTests("orvanta", {"scc-server", (HostPath() / "none").string(), "--user",
                                                          "two words", "--project", "web"},
                                              output, errors));
  EXPECT_NE(std::string::npos, HostContents("err.txt").find("not a user name"));
}

TEST_F(Registration, TheBasicModuleLeavesOutTheExtendedCallsAndTheListsAndChoosers) {
  HMODULE module = LoadLibraryW(testkit::BesideTests("sccprovider-basic.so").c_str());
  ASSERT_NE(nullptr, module);
  for (const char* name : {"SccQueryInfoEx", "SccCheckoutEx", "SccCheckinEx", "SccUncheckoutEx", "SccPopulateList",
                           "SccGetProjPath", "SccAddFromScc"})
    EXPECT_EQ(nullptr, GetProcAddress(module, name)) << name;
  for (const char* name : {"SccGetVersion", "SccInitialize", "SccUninitialize", "SccOpenProject", "SccCloseProject",
                           "SccGet", "SccCheckout", "SccCheckin", "SccUncheckout", "SccAdd", "SccRemove", "SccRename",
                           "SccDiff", "SccHistory", "SccProperties", "SccRunScc", "SccGetCommandOptions",
                           "SccQueryInfo", "SccGetEvents", "SccSetOption", "SccSetCredentials",
                           "SccIsMultiCheckoutEnabled"})
    EXPECT_NE(nullptr, GetProcAddress(module, name)) << name;
  // It works as the full one does.
  auto initialize = QX_EXPORT(module, SccInitialize);
  auto open = QX_EXPORT(module, SccOpenProject);
  auto query = QX_EXPORT(module, SccQueryInfo);
  auto uninitialize = QX_EXPORT(module, SccUninitialize);
  LPVOID context = nullptr;
  char name[32], label[32];
  LONG caps = 0, a = 0, b = 0;
  ASSERT_EQ(SCC_OK, initialize(&context, nullptr, "Orvanta", name, &caps, label, &a, &b));
  // alice has no password on the fixture's server, so this connection opens without setting
  // credentials.
  char user[66] = "alice", project[261] = "proj", aux[261] = "T:\\server";
  ASSERT_EQ(SCC_OK, open(context, nullptr, user, project, "T:\\alice", aux, nullptr, nullptr, 0));
  LPCSTR names[] = {"T:\\alice\\nothing.srw"};
  // Starts at a value that is not the expected status, so a query that leaves it untouched is
  // noticed.
  LONG status = -5;
  EXPECT_EQ(SCC_OK, query(context, 1, names, &status));
  EXPECT_EQ(SCC_STATUS_NOTCONTROLLED, status);
  uninitialize(context);
  FreeLibrary(module);
}

}  // namespace
}  // namespace scctest
