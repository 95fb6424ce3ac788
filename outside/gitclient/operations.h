// operations.h - the work behind the exports, on a repository the caller has locked.
#pragma once

#include <string>
#include <vector>

#include "gitclient.h"
#include "repository.h"

namespace gitclient {

struct Remote;
using PathList = std::vector<std::string>;

// status.cpp
int SelectStatus(Repository& repo, const PathList& files, unsigned int& status);
int ListStatus(Repository& repo, const PathList& files, unsigned int options, GitStatusList& list);
// The flags status_list found for the list's entry; GIT_ENOTFOUND for an entry it did not list.
int ListedStatus(const GitStatusList& list, int index, unsigned int& status);
GitStatusList* NewStatusList();
void DeleteStatusList(GitStatusList* list);

// staging.cpp
int AddFiles(Repository& repo, const PathList& files, GitFileCallback callback, void* context);
int RemoveFiles(Repository& repo, const PathList& files, bool keepWorkFiles, GitFileCallback callback,
                void* context);
int ResolveFiles(Repository& repo, const PathList& files, GitFileCallback callback, void* context);
// The index entries of the files back to the last commit's: a file the commit lacks leaves the index.
int UnstageFiles(Repository& repo, const PathList& files);

// revert.cpp
int RevertFiles(Repository& repo, const PathList& files, GitFileProgressCallback callback, void* context);

// commit.cpp
int CommitFiles(Repository& repo, const PathList& files, const char* comment, GitFileCallback callback,
                void* context);
int MergeWaitingForCommit(Repository& repo, std::string* message);

// transfer.cpp
int CloneInto(const char* url, const char* folder, GitTransferCallback callback, void* context, Repository& out);
int PushBranch(Repository& repo, const char* url, GitTransferCallback callback, void* context);
int PullBranch(Repository& repo, const PathList& files, GitFileProgressCallback callback, void* context);
int ConnectRemote(const char* url, const char* user, const char* password, Remote& out);

// server_info.cpp
int StoreServerInfo(Repository& repo, const char* url, const char* user, const char* password);
int LoadServerInfo(Repository& repo, std::string& url, std::string& user, std::string& password);
int SaveSignature(Repository& repo, const char* author, const char* email);
int LoadSignature(Repository& repo, std::string& author, std::string& email);

// base_version.cpp
int WriteBaseTempFile(Repository& repo, const char* path, std::string& tempPath);
// Removes the folder of this process's base copies, with them.
void RemoveBaseCopies();
int BaseVersionOf(Repository& repo, const char* path, std::string& version);
bool CanShowDiff(Repository& repo, const char* path);
bool CanShowLog(Repository& repo, const char* path);

// Calls a file callback; GITCLIENT_ECANCELLED when it asks to stop.
int NotifyFile(GitFileCallback callback, void* context, const std::string& callerPath);

}  // namespace gitclient
