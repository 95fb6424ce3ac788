// refresh_fixture.h - alice's client of the workspace on the folder-server provider, bound to the host as
// the painter finds it, with bob working through the provider in his own folder; the journal's status calls
// and what the frame is told after a refresh.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "scc/source_control.h"
#include "scc_fixture.h"

namespace scctest {

// One status call of the provider as the journal shows it.
struct RefreshProviderCall {
  std::string function;
  long files = 0;
  long result = 0;
  bool operator==(const RefreshProviderCall&) const = default;
};
inline void PrintTo(const RefreshProviderCall& call, std::ostream* out) {
  *out << call.function << "(" << call.files << ") = " << call.result;
}

class RefreshFixture : public SccFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  struct ClientOptions {
    bool interactive = false;       // an interactive connection starts the first refresh
    bool multithreaded = true;      // "sccmultithread"
    const char16_t* maxArraySize = u"25";
    const char16_t* diffStrategy = u"0";
    bool extended = true;           // the provider with the extended calls
    const char16_t* logLevel = u"1";  // "sccloglevel"; the log goes to T:\log\scc.log
    std::map<std::u16string, unsigned> numbers;  // further values of the provider's key
    std::u16string providerName;    // the name the provider gives itself; its default when empty
    std::u16string registeredAs;    // the name the provider is installed under; kProvider when empty
  };
  // alice's client, connected and bound to the host; the journal starts empty after it.
  void ConnectAlice(const ClientOptions& options);
  void ConnectAlice() { ConnectAlice(ClientOptions{}); }

  // Files in alice's folder, added to the server through her client.
  std::vector<std::u16string> AddAliceFiles(const std::vector<std::string>& names);
  static std::vector<LPCWSTR> Pointers(const std::vector<std::u16string>& paths);

  // bob's session through the fixture's connection record, in T:\bob.
  void ConnectBob();
  // bob's provider call of the one file of his folder; the provider's code.
  long Bob(SmsFunction which, const std::string& name);

  // The provider's status calls (SccQueryInfo, SccQueryInfoEx) since the last look; other lines are dropped.
  std::vector<RefreshProviderCall> StatusCalls();
  // The number of the journal's lines of a function since the last look.
  size_t CallsOf(const std::vector<std::string>& journal, const std::string& function) const;

  // Hands the files to the client as the painter's Refresh Status does: a block on a worker, to slot 20.
  void RefreshAsThePainter(const std::vector<std::u16string>& paths);
  // Pumps the UI thread until the client is idle with no queue thread; false after ten seconds.
  bool WaitUntilIdle();
  // The cached status of a file; -2 when it is not cached.
  LONG CachedStatus(const std::u16string& path, std::u16string* version = nullptr);

  CQX_SourceControl* m_scc = nullptr;
  DWORD m_previousStep = 1000;
};

// One provider call of a connection on one file (a full path): get, check out, check in, remove or add, with
// bob's comments; the provider's code, -999 without a binding.
long ProviderFileCall(const SMS_Binding* binding, SmsFunction which, const std::u16string& file);
// Pumps the UI thread until the client is idle with no queue thread; false after ten seconds.
bool WaitUntilClientIdle(CQX_SourceControl* client);

// The counts the frame was told after each refresh (0x44D).
std::vector<LPARAM> TakeRefreshedCounts();

}  // namespace scctest
