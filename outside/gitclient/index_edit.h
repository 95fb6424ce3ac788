// index_edit.h - changes to the index that reach the disk whole or not at all.
#pragma once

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

}  // namespace gitclient
