// client_factory.cpp - making the client adapters and status converters of each system.
#include "clients/client_factory.h"

#include <mutex>

#include "clients/git_client.h"
#include "clients/status_converters.h"
#include "clients/svn_client.h"

namespace SourceControlNS {
namespace {

// Hands out Git and Subversion clients and their status converters. The Create functions share one
// template, which picks the maker from a process-wide table guarded by a lock, or builds the
// engine's own class when that entry is null. Replacing the table affects later creations and
// leaves existing objects alone.
std::mutex& MakersLock() {
  static std::mutex lock;
  return lock;
}

ClientMakers& Makers() {
  static ClientMakers makers;
  return makers;
}

// The maker a test put in place, else the engine's own object.
template <typename Object, typename Made>
std::unique_ptr<Object> Make(std::unique_ptr<Object> (*ClientMakers::*which)()) {
  std::unique_ptr<Object> (*maker)() = nullptr;
  {
    // The lock covers just the copy of the pointer. The maker runs after it is let go, so one that
    // calls back into these functions does not deadlock on the non-recursive mutex.
    std::lock_guard<std::mutex> guard(MakersLock());
    maker = Makers().*which;
  }
  if (maker) return maker();
  return std::make_unique<Made>();
}

}  // namespace

std::unique_ptr<IGitClient> CreateGitClient() { return Make<IGitClient, CGitClient>(&ClientMakers::git); }
std::unique_ptr<ISvnClient> CreateSvnClient() { return Make<ISvnClient, CSvnClient>(&ClientMakers::svn); }
std::unique_ptr<IFileStatusConverter> CreateGitStatusConverter() {
  return Make<IFileStatusConverter, CGitFileStatusConverter>(&ClientMakers::gitConverter);
}
std::unique_ptr<IFileStatusConverter> CreateSvnStatusConverter() {
  return Make<IFileStatusConverter, CSvnFileStatusConverter>(&ClientMakers::svnConverter);
}

void SetClientMakersForTesting(const ClientMakers& makers) {
  std::lock_guard<std::mutex> guard(MakersLock());
  Makers() = makers;
}

}  // namespace SourceControlNS
