// client_factory.h - making the client adapters and status converters of each system.
#pragma once

#include <memory>

#include "clients/client_interfaces.h"

namespace SourceControlNS {

// The engine's own adapters and converters, or what a test put in place.
std::unique_ptr<IGitClient> CreateGitClient();
std::unique_ptr<ISvnClient> CreateSvnClient();
std::unique_ptr<IFileStatusConverter> CreateGitStatusConverter();
std::unique_ptr<IFileStatusConverter> CreateSvnStatusConverter();

// Tests put their own makers in place; null arguments restore the engine's.
struct ClientMakers {
  std::unique_ptr<IGitClient> (*git)() = nullptr;
  std::unique_ptr<ISvnClient> (*svn)() = nullptr;
  std::unique_ptr<IFileStatusConverter> (*gitConverter)() = nullptr;
  std::unique_ptr<IFileStatusConverter> (*svnConverter)() = nullptr;
};
void SetClientMakersForTesting(const ClientMakers& makers);

}  // namespace SourceControlNS
