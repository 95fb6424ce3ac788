// client_factory.cpp - making the client adapters and status converters of each system.
#include "client_factory.h"

#include <mutex>

namespace SourceControlNS {
namespace {

std::mutex& MakersLock() {
  static std::mutex lock;
  return lock;
}

ClientMakers& Makers() {
  static ClientMakers makers;
  return makers;
}

template <typename Object>
std::unique_ptr<Object> Make(std::unique_ptr<Object> (*ClientMakers::*which)()) {
  std::unique_ptr<Object> (*maker)() = nullptr;
  {
    std::lock_guard<std::mutex> guard(MakersLock());
    maker = Makers().*which;
  }
  // FIXME: the adapters over the Git and Subversion client libraries are not part of the engine yet;
  // until they are, only a maker put in place by a test yields a client, and set-up reports no client.
  return maker ? maker() : nullptr;
}

}  // namespace

std::unique_ptr<IGitClient> CreateGitClient() { return Make(&ClientMakers::git); }
std::unique_ptr<ISvnClient> CreateSvnClient() { return Make(&ClientMakers::svn); }
std::unique_ptr<IFileStatusConverter> CreateGitStatusConverter() { return Make(&ClientMakers::gitConverter); }
std::unique_ptr<IFileStatusConverter> CreateSvnStatusConverter() { return Make(&ClientMakers::svnConverter); }

void SetClientMakersForTesting(const ClientMakers& makers) {
  std::lock_guard<std::mutex> guard(MakersLock());
  Makers() = makers;
}

}  // namespace SourceControlNS
