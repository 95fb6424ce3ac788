// status_converters.h - the engine's file states in the words of each client library, and back.
#pragma once

#include "clients/client_interfaces.h"

namespace SourceControlNS {

// Engine file states.
enum : LONG {
  kStatusUnknown = 0,
  kStatusModified = 1,
  kStatusNew = 3,
  kStatusUnchanged = 4,
  kStatusLocked = 14,
  kStatusConflicted = 15,
  kStatusDeleted = 16,
};

// Git status flags, or-ed: index new, modified and deleted; work tree new, modified and deleted; unreadable;
// conflicted. No flag means unchanged.
class CGitFileStatusConverter final : public IFileStatusConverter {
 public:
  LONG ToClientStatus(LONG status) override;
  LONG FromClientStatus(LONG status) override;
};

// Subversion working-copy states, and the adapter's own 15 for a normal file that this copy holds locked.
class CSvnFileStatusConverter final : public IFileStatusConverter {
 public:
  LONG ToClientStatus(LONG status) override;
  LONG FromClientStatus(LONG status) override;
};

}  // namespace SourceControlNS
