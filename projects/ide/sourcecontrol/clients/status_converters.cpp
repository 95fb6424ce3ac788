// status_converters.cpp - the engine's file states in the words of each client library, and back.
#include "clients/status_converters.h"

namespace SourceControlNS {
namespace {

// Translates file states between the engine's numbers and those of the Git and Subversion
// libraries, with one converter class per library and nothing kept between calls. Git reports
// or-ed flags, so that direction tests bits in a fixed order, while Subversion reports a single
// number and needs only a switch. Several client states fold into one engine state, so a round
// trip may not give back the same value: Subversion's 4 becomes kStatusNew, which goes back as 2.
enum : LONG {
  kGitIndexNew = 0x1,
  kGitIndexModified = 0x2,
  kGitIndexDeleted = 0x4,
  kGitWorkTreeNew = 0x80,
  kGitWorkTreeModified = 0x100,
  kGitWorkTreeDeleted = 0x200,
  kGitUnreadable = 0x1000,
  kGitConflicted = 0x8000,
};

enum : LONG {
  kSvnUnversioned = 2,
  kSvnNormal = 3,
  kSvnAdded = 4,
  kSvnMissing = 5,
  kSvnDeleted = 6,
  kSvnModified = 8,
  kSvnConflicted = 10,
  kSvnNormalLocked = 15,
};

}  // namespace

LONG CGitFileStatusConverter::ToClientStatus(LONG status) {
  switch (status) {
    case kStatusModified: return kGitWorkTreeModified;
    case kStatusNew: return kGitWorkTreeNew;
    case kStatusUnchanged: return 0;
    case kStatusConflicted: return kGitConflicted;
    default: return -1;
  }
}

// The first flag that matches wins: a file deleted from the index is deleted whatever else it shows.
LONG CGitFileStatusConverter::FromClientStatus(LONG status) {
  if (status & kGitIndexDeleted) return kStatusDeleted;
  if (status & (kGitIndexNew | kGitWorkTreeNew)) return kStatusNew;
  if (status & (kGitWorkTreeModified | kGitIndexModified)) return kStatusModified;
  if (status & (kGitUnreadable | kGitWorkTreeDeleted)) return kStatusNew;
  if (status & kGitConflicted) return kStatusConflicted;
  if (status == 0) return kStatusUnchanged;
  // Reached when only bits outside the flags above are set: 0x400 alone matches no test and is not
  // 0, so the answer is kStatusUnknown.
  return kStatusUnknown;
}

LONG CSvnFileStatusConverter::ToClientStatus(LONG status) {
  switch (status) {
    case kStatusModified: return kSvnModified;
    case kStatusUnchanged: return kSvnNormal;
    case kStatusConflicted: return kSvnConflicted;
    case kStatusDeleted: return kSvnDeleted;
    default: return kSvnUnversioned;
  }
}

LONG CSvnFileStatusConverter::FromClientStatus(LONG status) {
  switch (status) {
    case kSvnUnversioned:
    case kSvnAdded:
    case kSvnMissing: return kStatusNew;
    case kSvnNormal: return kStatusUnchanged;
    case kSvnDeleted: return kStatusDeleted;
    case kSvnModified: return kStatusModified;
    case kSvnConflicted: return kStatusConflicted;
    case kSvnNormalLocked: return kStatusLocked;
    default: return kStatusUnknown;
  }
}

}  // namespace SourceControlNS
