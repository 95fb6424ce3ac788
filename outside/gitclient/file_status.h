// file_status.h - the status of one plain file worked out from its entries alone.
#pragma once

#include <git2.h>
#include <sys/stat.h>

#include <string>

#include "git_ptr.h"

namespace gitclient {

// What libgit2's status reads from the configuration and the index before it compares a file.
struct FileStatusRules {
  bool usable = false;  // false: settings this shortcut does not follow are on
  bool trustModeBits = true;
  bool trustCtime = true;
  bool indexStamped = false;
  struct stat indexStat {};

  int Load(git_repository* git, git_index* index);
};

// libgit2's status flags of a file (relative to the work tree) from HEAD's tree (null before the first
// commit), the index and the file's stat; false when the file is not a plain case and libgit2 must answer.
bool PlainFileStatus(git_repository* git, git_index* index, git_tree* head, const FileStatusRules& rules,
                     const std::string& workdir, const std::string& relative, unsigned int& status);

}  // namespace gitclient
