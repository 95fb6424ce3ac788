// binding_test.cpp - connecting to the provider: the registry, loading, initialising, opening and closing
// its project, the titles, the hints, the function table and the flags the connection carries.
#include <automation.h>
#include <win/registry.h>
#include <win/text.h>

#include <filesystem>

#include "scc/source_control_exports.h"
#include "scc_fixture.h"
#include "testkit/automation_guard.h"

namespace scctest {
namespace {

// Relative to HKEY_LOCAL_MACHINE; some of the expected log lines put that root in front and others
// do not.
constexpr char16_t kInstalled[] = u"SOFTWARE\\SourceCodeControlProvider\\InstalledSCCProviders";

// Writes the value, or deletes it when the pointer is null; a pointer to an empty string stores an
// empty value, which is a different case. The key must exist already. A failed ASSERT leaves this
// helper but not the calling test.
void SetRegistryText(const std::u16string& key, const std::u16string& name, const std::u16string* value) {
  HKEY open = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_ALL_ACCESS, &open));
  // REG_SZ data is sized in bytes with its terminator: a text of 4 characters is stored as (4 + 1)
  // * 2 = 10 bytes.
  if (value)
    RegSetValueExW(open, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value->c_str()),
                   static_cast<DWORD>((value->size() + 1) * sizeof(char16_t)));
  else
    RegDeleteValueW(open, name.c_str());
  RegCloseKey(open);
}

// Matches a whole line, not a part of one, and ignores whatever else was logged around it.
bool Contains(const std::vector<std::u16string>& lines, const std::u16string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Turns the lines into one UTF-8 text, which the checks print when a comparison fails.
std::string Join(const std::vector<std::u16string>& lines) {
  std::string all;
  for (const auto& line : lines) all += text::ToUtf8(line) + "\n";
  return all;
}

using BindingTest = SccFixture;

TEST_F(BindingTest, RegistryAndModuleFailuresAreLoggedOnceAndLeaveNothingLoaded) {
  const std::u16string key = ProviderKey(kProvider);
  struct Case {
    const char* name;
    std::u16string provider;
    std::function<void()> arrange;
    HRESULT result;
    std::vector<std::u16string> lines;
  };
  const std::u16string missing = Path(u"bin\\nothing.dll");
  // The path in the log line depends on what is absent: an unknown provider is named under the
  // installed list, a deleted key by the list with its root, and a deleted value by the provider's
  // own key. The lambdas hold key and missing by reference, so both must stay alive through the
  // loop.
  const Case cases[] = {
      {"no such installed provider", u"Nobody", [] {}, kSmsRegistryFailed,
       {std::u16string(u"Unable to Read Registry Value: ") + kInstalled + u"\\Nobody"}},
      {"the re-registration hint", u"DU Dovezi", [] {}, kSmsRegistryFailed,
       {std::u16string(u"Unable to Read Registry Value: ") + kInstalled + u"\\DU Dovezi",
        u"To reregister: Open a DOS box, make Morrak\\Shared\\Orvanta your current directory, and run REGSVR32 "}},
      {"the provider's key is gone", kProvider, [&] { RegDeleteTreeW(HKEY_LOCAL_MACHINE, key.c_str()); },
       kSmsRegistryFailed, {std::u16string(u"Unable to Read Registry Value: HKEY_LOCAL_MACHINE\\") + kInstalled}},
      {"no server name", kProvider, [&] { SetRegistryText(key, u"SCCServerName", nullptr); }, kSmsRegistryFailed,
       {u"Unable to Read Registry Value: " + key + u"\\SCCServerName"}},
      {"no server path", kProvider, [&] { SetRegistryText(key, u"SCCServerPath", nullptr); }, kSmsRegistryFailed,
       {u"Unable to Read Registry Value: " + key + u"\\SCCServerPath"}},
      {"a path to no module", kProvider, [&] { SetRegistryText(key, u"SCCServerPath", &missing); }, kSmsLoadFailed,
       {u"Unable to Load SCC Provider DLL: " + missing}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Registering comes before arranging: it puts back what the previous case deleted or changed,
    // so each case breaks one thing only.
    Register(kProvider);
    c.arrange();
    // Counted after the arrangement, so the comparison covers just the lines Connect adds, and a
    // repeated line would fail it.
    size_t before = PaneLines().size();
    EXPECT_EQ(c.result, Connect(c.provider));
    std::vector<std::u16string> lines = PaneLinesSince(before);
    EXPECT_EQ(c.lines, lines) << Join(lines);
    // A failed connection still hands back a binding, though without a module or feature flags.
    // The caller has to disconnect it, which sets the pointer to null.
    ASSERT_TRUE(m_connection.binding);
    EXPECT_EQ(nullptr, m_connection.binding->module);
    EXPECT_EQ(0u, m_connection.features);
    SMS_Disconnect(&m_connection);
    EXPECT_EQ(nullptr, m_connection.binding);
  }
}

TEST_F(BindingTest, InitialiseAndOpenFailuresGiveTheirCodesAndOfflineTexts) {
  struct Case {
    const char* name;
    LONG initialize;  // 0: the provider initialises
    std::string inject;
    HRESULT result;
    std::u16string line;
    std::u16string user = u"alice";
    std::u16string project = u"proj";
  };
  // The first three cases fail in SccInitialize and the rest in SccOpenProject. An injected line
  // gives the function, the number of the call and its answer, so "SccOpenProject 1 -8" makes the
  // first open answer -8. Two cases inject nothing and fail through an unknown project or user
  // instead.
  const Case cases[] = {
      {"not authorised to initialise", -26, "", kSmsInitializeFailed, u"User Not Authorized to Perform SccInitialize()"},
      {"initialisation failed", -1, "", kSmsInitializeFailed, u"Initialization of SccInitialize() Failed"},
      {"another initialisation failure", -8, "", kSmsInitializeFailed, u"Nonspecific Error Performing SccInitialize()"},
      {"open: initialisation failed", 0, "SccOpenProject 1 -1\n", kSmsProjectNotOpen,
       u"Initialization of SCC Folder Server failed."},
      {"open: unknown project", 0, "", kSmsProjectNotOpen, u"Cannot create project nope.", u"alice", u"nope"},
      {"open: access failed", 0, "SccOpenProject 1 -8\n", kSmsProjectNotOpen,
       u"Access to SCC Provider failed during SccOpenProject.  Try again."},
      {"open: unknown user", 0, "", kSmsProjectNotOpen, u"User name carol is invalid.", u"carol"},
      {"open: project syntax", 0, "SccOpenProject 1 -23\n", kSmsProjectNotOpen, u"Project syntax error in SccOpenProject."},
      {"open: invalid path", 0, "SccOpenProject 1 -24\n", kSmsProjectNotOpen,
       u"Invalid file path specified to SccOpenProject."},
      {"open: not authorised", 0, "SccOpenProject 1 -26\n", kSmsProjectNotOpen,
       u"User Not Authorized to perform SccOpenProject."},
      {"open: cancelled, nothing logged", 0, "SccOpenProject 1 2\n", kSmsProjectNotOpen, u""},
      {"open: another failure", 0, "SccOpenProject 1 -15\n", kSmsProjectNotOpen,
       u"Nonspecific Error performing SccOpenProject."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The registry value is unsigned, so a negative code travels as its 32-bit pattern: -26 is
    // stored as 0xFFFFFFE6. For 0 no value is registered and the provider initialises normally.
    Register(kProvider, c.initialize ? std::map<std::u16string, unsigned>{{u"InitializeResult", static_cast<unsigned>(c.initialize)}}
                                     : std::map<std::u16string, unsigned>{});
    Inject(c.inject);
    size_t before = PaneLines().size();
    EXPECT_EQ(c.result, Connect(kProvider, 1, 1, c.user, c.project));
    std::vector<std::u16string> lines = PaneLinesSince(before);
    // The offline texts end with a second line, "Source control is in offline mode.".
    std::vector<std::u16string> expected;
    // This gives one line for a failed initialisation, two for a failed open and none for a
    // cancelled open, because both conditions need a text.
    if (!c.line.empty()) expected.push_back(c.line);
    if (!c.line.empty() && c.initialize == 0) expected.push_back(u"Source control is in offline mode.");
    EXPECT_EQ(expected, lines) << Join(lines);
    EXPECT_EQ(0, SMS_IsProjectOpen(&m_connection));
    // Initialised or not, the binding stays for the caller to disconnect.
    ASSERT_TRUE(m_connection.binding);
    // Unlike the registry and load failures, these happen after the module was loaded, so it is
    // still held here and disconnecting has to follow.
    EXPECT_NE(nullptr, m_connection.binding->module);
    SMS_Disconnect(&m_connection);
  }
}

TEST_F(BindingTest, TitlesComeFromTheProviderNameOfAThirtyTwoByteBuffer) {
  const std::u16string longName = u"ProviderWithAVeryLongNameOfFortyCharsXYZ";
  struct Case {
    const char* name;
    std::u16string registered;
    const std::u16string* providerName;  // what SccInitialize reports; null: the registered name
    std::u16string connectionTitle;
    std::u16string bindingTitle;
  };
  const std::u16string empty;
  // A buffer of 32 bytes holds 31 characters and the terminator, so the 40-character name is
  // expected to end in "OfFort".
  const std::u16string thirtyOne = longName.substr(0, 31);
  const Case cases[] = {
      {"a long name is cut to 31", longName, nullptr, u"SCC - " + thirtyOne, u"SCC API - " + thirtyOne},
      {"an empty name reads 0", u"Nameless", &empty, u"SCC - 0", u"SCC API - 0"},
      {"a plain name", kProvider, nullptr, u"SCC - SCC Folder Server", u"SCC API - SCC Folder Server"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Register(c.registered);
    // Done after Register so that it replaces the registered name. Null skips the step, while the
    // pointer to the empty text stores an empty name, for which both titles show 0.
    if (c.providerName) SetRegistryText(ProviderKey(c.registered), u"ProviderName", c.providerName);
    EXPECT_EQ(0, Connect(c.registered));
    EXPECT_EQ(c.connectionTitle, std::u16string(m_connection.displayText));
    EXPECT_EQ(c.bindingTitle, std::u16string(m_connection.binding->title));
    EXPECT_EQ(u"alice", std::u16string(m_connection.userId));
    SMS_Disconnect(&m_connection);
  }
}

TEST_F(BindingTest, DisconnectClosesAnOpenProjectBeforeUninitialising) {
  ASSERT_EQ(0, Connect());
  EXPECT_EQ(1, SMS_IsProjectOpen(&m_connection));
  // Throws away the calls made while connecting, so the journal below holds the work of the
  // disconnect alone.
  TakeJournal();
  SMS_Disconnect(&m_connection);
  EXPECT_EQ(nullptr, m_connection.binding);
  std::vector<std::string> journal = TakeJournal();
  ASSERT_EQ(2u, journal.size());
  // The fields are separated by tabs and the last one is the provider's answer. The order matters:
  // the project is closed while the provider is still initialised.
  EXPECT_EQ("SccCloseProject\t0\t0\t0", journal[0]);
  EXPECT_EQ("SccUninitialize\t0\t0\t0", journal[1]);
  // A disconnected connection and a null one both count as having no open project, so callers may
  // ask without checking first.
  EXPECT_EQ(0, SMS_IsProjectOpen(&m_connection));
  EXPECT_EQ(0, SMS_IsProjectOpen(nullptr));
}

TEST_F(BindingTest, CloseProjectFailuresAreLoggedInTheirWords) {
  struct Case {
    const char* name;
    LONG result;
    std::u16string line;
    LONG open;  // the project-open flag after the call
  };
  // Any answer other than 0 leaves the project flagged as open, a cancelled close (2) included,
  // and each of them logs one line.
  const Case cases[] = {
      {"closed", 0, u"", 0},
      {"cancelled", 2, u"SccCloseProject() operation was canceled before completion.", 1},
      {"not authorised", -26, u"User Not Authorized to Perform SccCloseProject()", 1},
      {"not open", -25, u"Project proj is not open.", 1},
      {"another failure", -8, u"Nonspecific Error Performing SccCloseProject()", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(0, Connect());
    // For -26 this builds "SccCloseProject 1 -26", which hits the first close of this connection.
    // It is injected after Connect, which must succeed.
    Inject(c.result ? "SccCloseProject 1 " + std::to_string(c.result) + "\n" : "");
    size_t before = PaneLines().size();
    // The provider's own code comes back unchanged, not one of the kSms results that Connect
    // gives.
    EXPECT_EQ(c.result, SMS_CloseProject(&m_connection, m_connection.binding->settings, nullptr));
    std::vector<std::u16string> lines = PaneLinesSince(before);
    EXPECT_EQ(c.line.empty() ? std::vector<std::u16string>{} : std::vector<std::u16string>{c.line}, lines) << Join(lines);
    EXPECT_EQ(c.open, SMS_IsProjectOpen(&m_connection));
    SMS_Disconnect(&m_connection);
  }
}

TEST_F(BindingTest, AnOutdatedNativeProviderGetsTheUpgradeHint) {
  const std::u16string key = ProviderKey(kProvider);
  struct Case {
    const char* file;
    bool hint;
  };
  // The hint depends on the module's file name: 190 gets none, while 170 and the name without a
  // number do. The mixed spellings show that letter case does not matter.
  for (const Case& c : {Case{"VIZUZ170", true}, Case{"vizuz190", false}, Case{"vizuz", true}}) {
    SCOPED_TRACE(c.file);
    std::filesystem::create_directories(HostPath() / "bin");
    // The same test provider is copied under each name, found beside the running test program and
    // not through the working directory. An existing copy is overwritten, so a repeated run does
    // not fail here.
    std::filesystem::copy_file(std::filesystem::read_symlink("/proc/self/exe").parent_path() / "sccprovider.so",
                               HostPath() / "bin" / (std::string(c.file) + ".so"),
                               std::filesystem::copy_options::overwrite_existing);
    Register(kProvider);
    // The registry names a .DLL although the file on disk ends in .so; Connect must still load it,
    // so the extension is translated on the way.
    const std::u16string path = Path(u"bin\\" + text::FromUtf8(c.file) + u".DLL");
    SetRegistryText(key, u"SCCServerPath", &path);
    size_t before = PaneLines().size();
    // The hint is advice and not an error: the connection succeeds with or without it.
    EXPECT_EQ(0, Connect(kProvider, 0));
    std::vector<std::u16string> lines = PaneLinesSince(before);
    std::vector<std::u16string> expected;
    if (c.hint)
      expected = {u"To upgrade to the current DU Dovezi release: ",
                  u"Open a DOS box, make Morrak\\Shared\\Orvanta your current directory, and run REGSVR32 VIZUZ190.DLL"};
    EXPECT_EQ(expected, lines) << Join(lines);
    SMS_Disconnect(&m_connection);
  }
}

TEST_F(BindingTest, ExtensionsAreBoundOnlyWhenAllowedAndTheStatusQueryIsThere) {
  BindClient();
  struct Case {
    const char* name;
    int extensions;  // the profile's "sccextensions"; -1 unset
    std::string module;
    bool extended, populate;
  };
  // Two separate reasons leave the four extended functions unbound: the profile setting is 0, or
  // the module lacks them. The second case keeps kSccPopulateList, so the setting does not govern
  // that function; the basic build loses it as well.
  const Case cases[] = {
      {"default", -1, "sccprovider.so", true, true},
      {"extensions off", 0, "sccprovider.so", false, true},
      {"the basic build", 1, "sccprovider-basic.so", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Written before Connect, which decides what to bind. A null value stands for the unset
    // default, and the result then matches extensions being allowed.
    SysWriteProfileString(nullptr, u"library", u"sccextensions",
                          c.extensions < 0 ? nullptr : text::FromUtf8(std::to_string(c.extensions)).c_str());
    Register(kProvider, {}, c.module);
    ASSERT_EQ(0, Connect(kProvider, 0));
    const SMS_Binding& binding = *m_connection.binding;
    // These four are expected to be bound or missing together.
    for (int f : {kSccQueryInfoEx, kSccCheckoutEx, kSccCheckinEx, kSccUncheckoutEx})
      EXPECT_EQ(c.extended, binding.functions[f] != nullptr) << f;
    EXPECT_EQ(c.populate, binding.functions[kSccPopulateList] != nullptr);
    // The three functions checked from here on must be bound in every case, even with the basic
    // build.
    EXPECT_NE(nullptr, binding.functions[kSccSetCredentials]);
    EXPECT_NE(nullptr, binding.functions[kSccIsMultiCheckoutEnabled]);
    EXPECT_NE(nullptr, binding.functions[kSccInitialize]);
    // The log line tells the two reasons apart: it appears for the setting and not for a module
    // without the functions.
    bool disabledLine = Contains(LogLines(), u"Scc extensions disabled.");
    EXPECT_EQ(c.extensions == 0, disabledLine);
    SMS_Disconnect(&m_connection);
    // The log file outlives the connection. Left in place, the "disabled" line of the second case
    // would still be found in the third, which expects none.
    std::filesystem::remove(HostPath() / "log" / "scc.log");
  }
}

TEST_F(BindingTest, CapabilityFlagsFollowTheProviderAndItsFunctions) {
  struct Case {
    const char* name;
    unsigned capabilities;
    std::string module;
    DWORD features;
  };
  // Flag 0x2 is set in every case, and each capability adds its own bit: history gives 0x2 + 0x1 =
  // 0x3, differences 0x2 + 0x200 = 0x202. With all of them the sum is 0x1F03. Adding from the
  // archive also needs the function in the module, so the basic build stays at 0x2.
  const Case cases[] = {
      {"nothing announced", 0, "sccprovider.so", 0x2},
      {"history", SCC_CAP_HISTORY, "sccprovider.so", 0x3},
      {"differences", SCC_CAP_DIFF, "sccprovider.so", 0x202},
      {"own tool", SCC_CAP_RUNSCC, "sccprovider.so", 0x402},
      {"properties", SCC_CAP_PROPERTIES, "sccprovider.so", 0x1002},
      {"query information", SCC_CAP_QUERYINFO, "sccprovider.so", 0x102},
      {"add from the archive", SCC_CAP_ADDFROMSCC, "sccprovider.so", 0x802},
      {"add from the archive without the function", SCC_CAP_ADDFROMSCC, "sccprovider-basic.so", 0x2},
      {"all", 0x04FF, "sccprovider.so", 0x1F03},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Register(kProvider, {{u"Capabilities", c.capabilities}}, c.module);
    ASSERT_EQ(0, Connect(kProvider, 0));
    // The whole mask is compared, so a stray extra flag fails as well as a missing one.
    EXPECT_EQ(c.features, m_connection.features);
    // The raw capabilities are kept as the provider announced them, even where the matching
    // feature was withheld for lack of a function.
    EXPECT_EQ(static_cast<LONG>(c.capabilities), m_connection.binding->capabilities);
    SMS_Disconnect(&m_connection);
  }
}

TEST_F(BindingTest, AdvancedOptionFlagsComeFromTheProbeOfEachCommand) {
  // The probe asks 10, 1, 2, 3, 4, 5, 0 and 7 in this order: the second call (check out) answers 0.
  Inject("SccGetCommandOptions 2 0\n");
  // The probe runs while connecting, which is why the answer had to be injected before this call.
  ASSERT_EQ(0, Connect());
  struct Case {
    LONG command;
    LONG flag;
  };
  // Command 1 has no flag because its probe was answered with 0; 6, 8, 9 and 11 have none because
  // they are not asked about. The remaining commands keep the provider's usual answer and get 1.
  const Case cases[] = {{0, 1}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 0}, {7, 1}, {8, 0}, {9, 0}, {10, 1}, {11, 0}};
  for (const Case& c : cases) EXPECT_EQ(c.flag, SMS_HasAdvancedOptions(&m_connection, c.command)) << c.command;
  SMS_Disconnect(&m_connection);
  EXPECT_EQ(0, SMS_HasAdvancedOptions(&m_connection, 0));
}

TEST_F(BindingTest, AdvancedOptionsAreShownInTheProvidersWindowOverTheActiveWindow) {
  ASSERT_EQ(0, Connect());
  HWND owner = CreateWindowExW(0, u"Static", u"Owner", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr,
                               nullptr, nullptr);
  ASSERT_NE(nullptr, owner);
  // No owner is passed to SMS_ShowAdvancedOptions, so the active window is what the dialog has to
  // pick up.
  SetActiveWindow(owner);
  ASSERT_EQ(owner, GetActiveWindow());
  struct Case {
    const char* name;
    LONG command;
    std::u16string caption;  // empty: no window
    std::u16string button;
    LONG shown;
    long result;  // the provider's answer in its journal
  };
  // A cancelled dialog and an unsupported command both come back as 0 to the caller; the journal
  // still tells them apart by the provider's answer.
  const Case cases[] = {
      {"get, confirmed", SCC_COMMAND_GET, u"Get Options", u"OK", 1, SCC_OK},
      {"check in, cancelled", SCC_COMMAND_CHECKIN, u"Check In Options", u"Cancel", 0, SCC_I_OPERATIONCANCELED},
      {"the options command", SCC_COMMAND_OPTIONS, u"Source Control Options", u"OK", 1, SCC_OK},
      {"a command without options", 11, u"", u"", 0, SCC_E_OPNOTSUPPORTED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the probe calls made by Connect and anything from the previous case, so that exactly
    // one call is expected afterwards.
    TakeJournal();
    LPCMDOPTS options = nullptr;
    {
      testkit::AutomationGuard guard;
      HWND shownOver = nullptr;
      // The handler has to be in place before the call, since a modal dialog does not return until
      // a button is clicked. Without a caption none is installed, and shownOver stays null.
      if (!c.caption.empty())
        guard.OnDialog(c.caption, [&](const automation::Modal& modal) {
          shownOver = modal.owner;
          EXPECT_TRUE(automation::ClickButton(modal.window, c.button));
        });
      EXPECT_EQ(c.shown, SMS_ShowAdvancedOptions(&m_connection, c.command, &options));
      EXPECT_EQ(c.caption.empty() ? nullptr : owner, shownOver);
    }
    // The options pointer is filled in when the user confirms and stays null after a cancel or an
    // unsupported command.
    EXPECT_EQ(c.shown == 1, options != nullptr);
    EXPECT_EQ(std::vector<std::string>{"SccGetCommandOptions\t0\t" + std::to_string(c.command) + "\t" +
                                       std::to_string(c.result)},
              TakeJournal());
  }
  DestroyWindow(owner);
  SMS_Disconnect(&m_connection);
  // After the disconnect there is no provider left to ask, so the answer is 0.
  LPCMDOPTS options = nullptr;
  EXPECT_EQ(0, SMS_ShowAdvancedOptions(&m_connection, SCC_COMMAND_GET, &options));
}

TEST_F(BindingTest, ATextOutsideTheCodePageNeverReachesTheProvider) {
  // U+0100 has no place in the code page. The connection is refused and the log names the field
  // and quotes the text, where a silent replacement would have sent a different user id.
  EXPECT_EQ(kSmsProjectNotOpen, Connect(kProvider, 1, 1, u"al\u0100ce"));
  std::vector<std::u16string> lines = PaneLines();
  // Contains is used because other lines may be logged as well.
  EXPECT_TRUE(Contains(lines, u"Cannot pass the user id to the SCC provider: \"al\u0100ce\" has a character outside the code page."))
      << Join(lines);
  EXPECT_EQ(0, SMS_IsProjectOpen(&m_connection));
}

TEST_F(BindingTest, AConnectionTextLongerThanItsFieldIsRefusedNotCut) {
  struct Case {
    const char* name;
    std::u16string user;
    std::u16string local;
    std::u16string line;
  };
  // One character more than the user id field accepts, as the expected "is too long" line shows.
  const std::u16string user66(66, u'u');
  // Pads the path to exactly 261 characters whatever the length of the test folder's own path,
  // which is subtracted first.
  const std::u16string local261 = Path(u"alice\\") + std::u16string(261 - Path(u"alice\\").size(), u'p');
  const Case cases[] = {
      {"a user id of 66 characters", user66, Path(u"alice"),
       u"Cannot pass the user id to the SCC provider: \"" + user66 + u"\" is too long."},
      {"a local path of 261 characters", u"alice", local261,
       u"Cannot pass the local project path to the SCC provider: \"" + local261 + u"\" is too long."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Register(kProvider);
    TakeJournal();
    const size_t before = PaneLines().size();
    EXPECT_EQ(kSmsProjectNotOpen, SMS_Connect(&m_connection, kProvider, c.user.c_str(), u"proj", Path(u"server").c_str(),
                                              c.local.c_str(), 1, 1));
    const std::vector<std::u16string> lines = PaneLinesSince(before);
    EXPECT_TRUE(Contains(lines, c.line)) << Join(lines);
    EXPECT_EQ(0, SMS_IsProjectOpen(&m_connection));
    // The text must be refused before the provider is asked to open anything, so no journal entry
    // may mention SccOpenProject.
    for (const std::string& call : TakeJournal()) EXPECT_EQ(std::string::npos, call.find("SccOpenProject")) << call;
    SMS_Disconnect(&m_connection);
  }
  // One character less fits its field and opens the project.
  Register(kProvider);
  // The limit lies between 260 and 261: the same path without its last character connects and
  // opens the project.
  EXPECT_EQ(0, SMS_Connect(&m_connection, kProvider, u"alice", u"proj", Path(u"server").c_str(),
                           local261.substr(0, 260).c_str(), 1, 1));
  EXPECT_EQ(1, SMS_IsProjectOpen(&m_connection));
  SMS_Disconnect(&m_connection);
}

TEST_F(BindingTest, OnlyTheWorkspaceClientsOwnConnectionStoresItsTexts) {
  BoundClient* client = BindClient();
  LPWSTR provider = nullptr;
  // Another caller's connection for one query leaves the workspace's settings alone.
  ASSERT_EQ(0, Connect());
  // The 0 means that nothing was stored, although the connection before it succeeded with full
  // texts.
  EXPECT_EQ(0, SCC_ReadConnectionSettings(m_pool, nullptr, &provider, nullptr, nullptr, nullptr, nullptr));
  SMS_Disconnect(&m_connection);
  // The workspace client's own connection writes them.
  client->pair.connected = 1;
  // The client must point at this very connection before Connect runs, as that is what marks the
  // connection as its own and gets the texts stored.
  client->pair.provider = &m_connection;
  ASSERT_EQ(0, Connect());
  LPWSTR user = nullptr, project = nullptr, aux = nullptr, local = nullptr;
  // All five texts come back as they were given to Connect, so a later session can reconnect from
  // them.
  ASSERT_EQ(1, SCC_ReadConnectionSettings(m_pool, nullptr, &provider, &user, &project, &aux, &local));
  EXPECT_EQ(std::u16string(kProvider), provider);
  EXPECT_EQ(u"alice", std::u16string(user));
  EXPECT_EQ(u"proj", std::u16string(project));
  EXPECT_EQ(Path(u"server"), std::u16string(aux));
  EXPECT_EQ(Path(u"alice"), std::u16string(local));
  // The log level of the client's properties goes to the binding.
  EXPECT_EQ(1, m_connection.binding->logLevel);
  // The connection belongs to the fixture, so the client must not keep a pointer to it after the
  // test.
  client->pair.provider = nullptr;
}

}  // namespace
}  // namespace scctest
