// index_edit.h - changes to the index that reach the disk whole or not at all.
#pragma once

#include <string>
#include <vector>

#include "git_ptr.h"
#include "repository.h"

namespace gitclient {

class IndexEdit {
 public:
  IndexEdit() = default;
  ~IndexEdit();
  IndexEdit(const IndexEdit&) = delete;
  IndexEdit& operator=(const IndexEdit&) = delete;

  // Fails while another program holds the index lock, or when the index cannot be read.
  int Begin(Repository& repo);
  git_index* Get() const { return m_index.Get(); }
  int Write();
  // Nothing was changed: the index stays as read, with nothing to throw away.
  void Unchanged() { m_written = true; }

 private:
  IndexPtr m_index;
  bool m_written = false;
};

// What an edit of some files' index entries starts from: the index opened for the edit, the files as work-tree
// paths and the last commit's tree (none before the first commit).
int BeginFileEdit(Repository& repo, const std::vector<std::string>& files, IndexEdit& edit,
                  std::vector<WorkPath>& places, TreePtr& head);

}  // namespace gitclient
