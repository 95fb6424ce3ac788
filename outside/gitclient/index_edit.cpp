// index_edit.cpp - an index edit is written once, or thrown away by reading the index again.
#include "index_edit.h"

#include "errors.h"

namespace gitclient {

IndexEdit::~IndexEdit() {
  // The repository keeps its index object: what was not written must not linger there for the next operation.
  if (m_index && !m_written) git_index_read(m_index.Get(), 1);
}

int IndexEdit::Begin(Repository& repo) {
  if (int error = CheckIndexUnlocked(repo); error < 0) return error;
  return LoadIndex(repo, m_index);
}

int IndexEdit::Write() {
  if (int error = git_index_write(m_index.Get()); error < 0) return FailFromGit(error);
  m_written = true;
  return 0;
}

int BeginFileEdit(Repository& repo, const std::vector<std::string>& files, IndexEdit& edit,
                  std::vector<WorkPath>& places, TreePtr& head) {
  if (int error = edit.Begin(repo); error < 0) return error;
  if (int error = ResolveWorkPaths(repo, files, places); error < 0) return error;
  return HeadTree(repo, head);
}

}  // namespace gitclient
