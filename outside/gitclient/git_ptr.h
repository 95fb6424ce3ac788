// git_ptr.h - owning holders of libgit2 objects, so every early return frees what was made.
#pragma once

#include <git2.h>

namespace gitclient {

// Holds one libgit2 object and frees it with the matching function when it goes out of scope.
// Ownership can move but not be copied, as two holders would free the same object twice.
template <typename T, void (*Free)(T*)>
class GitPtr {
 public:
  GitPtr() = default;
  explicit GitPtr(T* p) : m_p(p) {}
  ~GitPtr() { Reset(); }
  GitPtr(const GitPtr&) = delete;
  GitPtr& operator=(const GitPtr&) = delete;
  GitPtr(GitPtr&& other) noexcept : m_p(other.Release()) {}
  GitPtr& operator=(GitPtr&& other) noexcept {
    // Without this test a self-move would free the object and leave the holder empty.
    if (this != &other) {
      Reset();
      m_p = other.Release();
    }
    return *this;
  }

  // For libgit2's out-parameters: frees what is held first.
  T** Out() {
    // The returned address points into this holder, which must therefore stay in place until
    // libgit2 has written to it.
    Reset();
    return &m_p;
  }
  // Lends the pointer; the holder still frees it.
  T* Get() const { return m_p; }
  T* operator->() const { return m_p; }
  explicit operator bool() const { return m_p != nullptr; }
  // Hands ownership to the caller, who must now free the object.
  T* Release() {
    T* p = m_p;
    m_p = nullptr;
    return p;
  }
  void Reset() {
    if (m_p) Free(m_p);
    m_p = nullptr;
  }

 private:
  T* m_p = nullptr;
};

using AnnotatedCommitPtr = GitPtr<git_annotated_commit, git_annotated_commit_free>;
using BlobPtr = GitPtr<git_blob, git_blob_free>;
using CommitPtr = GitPtr<git_commit, git_commit_free>;
using ConfigPtr = GitPtr<git_config, git_config_free>;
using DiffPtr = GitPtr<git_diff, git_diff_free>;
using IndexPtr = GitPtr<git_index, git_index_free>;
using ObjectPtr = GitPtr<git_object, git_object_free>;
using ReferencePtr = GitPtr<git_reference, git_reference_free>;
using RemotePtr = GitPtr<git_remote, git_remote_free>;
using RepositoryPtr = GitPtr<git_repository, git_repository_free>;
using SignaturePtr = GitPtr<git_signature, git_signature_free>;
using StatusListPtr = GitPtr<git_status_list, git_status_list_free>;
using TreePtr = GitPtr<git_tree, git_tree_free>;
using TreeEntryPtr = GitPtr<git_tree_entry, git_tree_entry_free>;

// A git_buf that is disposed of when it goes.
struct GitBuffer {
  // libgit2 expects a buffer to be initialised before its first use.
  git_buf buf = GIT_BUF_INIT;
  GitBuffer() = default;
  ~GitBuffer() { git_buf_dispose(&buf); }
  // A copy would share the memory, and both destructors would dispose of it.
  GitBuffer(const GitBuffer&) = delete;
  GitBuffer& operator=(const GitBuffer&) = delete;
};

}  // namespace gitclient
