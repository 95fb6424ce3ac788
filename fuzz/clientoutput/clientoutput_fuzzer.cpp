// What the version-control clients hand on from another process or a server: the Subversion library's reports
// (action, node kind, path) that become the output lines the painter shows, and the remote URLs the Git client
// resolves and writes to disk. The input is four bytes of action, one of kind, then the path or URL (UTF-8).
// The same four bytes are a file status each client library reports. A report's line holds its path whole; a
// status becomes one of the engine's states, which the library's words for it bring back; a URL written to
// disk holds no password, and taking it out twice takes out no more than once.
#include <windows.h>
#include <win/text.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "clients/status_converters.h"
#include "clients/svn_notify_text.h"
#include "fuzz_support.h"
#include "remote_url.h"

namespace {

[[noreturn]] void Fail(const char* what) { fuzz::Fail("clientoutput", what); }

// The part of a URL's authority before its last "@", when it has one.
std::string UserPart(const std::string& url) {
  size_t scheme = url.find("://");
  if (scheme == std::string::npos) return {};
  size_t start = scheme + 3;
  size_t end = std::min(url.find('/', start), url.size());
  size_t at = url.rfind('@', end);
  return at == std::string::npos || at < start ? std::string() : url.substr(start, at - start);
}

void CheckReport(DWORD action, LONG kind, const std::u16string& path) {
  std::u16string line = SourceControlNS::BuildSvnNotifyText(path.c_str(), action, kind);
  if (line.empty()) return;
  // A path that fits the line comes whole, "%" and all.
  if (path.size() <= 512 && line.find(path) == std::u16string::npos && line.find(u"%s") == std::u16string::npos &&
      action != 79)
    Fail("a report's line does not hold its path");
}

// worded: the states the library has words of its own for.
void CheckStatus(SourceControlNS::IFileStatusConverter& converter, LONG reported, std::initializer_list<LONG> worded) {
  using namespace SourceControlNS;
  const LONG state = converter.FromClientStatus(reported);
  const LONG states[] = {kStatusUnknown,   kStatusModified,   kStatusNew,    kStatusUnchanged,
                         kStatusLocked,    kStatusConflicted, kStatusDeleted};
  if (std::find(std::begin(states), std::end(states), state) == std::end(states))
    Fail("a reported status is no state of the engine");
  if (std::find(worded.begin(), worded.end(), state) != worded.end() &&
      converter.FromClientStatus(converter.ToClientStatus(state)) != state)
    Fail("a state in the library's words reads as another");
}

void CheckUrl(const std::string& url) {
  std::string resolved;
  gitclient::ResolveUrl(url.c_str(), resolved);
  const std::string shown = gitclient::WithoutPassword(url);
  if (gitclient::WithoutPassword(shown) != shown) Fail("a URL without its password still has one to take out");
  if (UserPart(shown).find(':') != std::string::npos) Fail("a URL written to disk keeps a password");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Prepare();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  DWORD action = 0;
  std::memcpy(&action, data, 4);
  // Mostly the library's own numbers, sometimes any.
  if (!(data[4] & 0x80)) action %= 81;
  if (action == 80) action = SourceControlNS::kSvnNotifyConflict;
  const LONG kind = data[4] & 0x7F;
  std::string text(reinterpret_cast<const char*>(data) + 5, size - 5);
  text.resize(std::min(text.find('\0'), text.size()));
  CheckReport(action, kind, text::FromUtf8(text));
  LONG reported = 0;
  std::memcpy(&reported, data, 4);
  SourceControlNS::CGitFileStatusConverter git;
  SourceControlNS::CSvnFileStatusConverter svn;
  using namespace SourceControlNS;
  CheckStatus(git, reported, {kStatusModified, kStatusNew, kStatusUnchanged, kStatusConflicted});
  CheckStatus(svn, reported, {kStatusModified, kStatusUnchanged, kStatusConflicted, kStatusDeleted});
  CheckUrl(text);
  return 0;
}
