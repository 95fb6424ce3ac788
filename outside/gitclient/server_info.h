// server_info.h - the credentials setserverinfo stored, for the operations that reach the server.
#pragma once

#include "network.h"
#include "repository.h"

namespace gitclient {

// Empty when none are stored or they cannot be read.
Credentials StoredCredentials(Repository& repo);

}  // namespace gitclient
