// library.h - start-up, shut-down and the handles the library has handed out.
#pragma once

#include "gitclient.h"
#include "git_ptr.h"
#include "handle_table.h"
#include "network.h"
#include "repository.h"

namespace gitclient {

// A connection made by remote_connect.
struct Remote {
  std::unique_ptr<NetworkSession> session;  // the connection's callbacks point at it
  RemotePtr git;
  ~Remote() {
    if (git) git_remote_disconnect(git.Get());
  }
};

HandleTable<GitRepoHandle, Repository>& Repositories();
HandleTable<GitRemoteHandle, Remote>& Remotes();

int StartLibrary();
// The last shut-down releases every handle still open before libgit2 goes.
int ShutdownLibrary();
bool IsLibraryStarted();

}  // namespace gitclient
