// status.cpp - status of single files and the status list of folders.
#include <optional>
#include <string>

#include "errors.h"
#include "file_status.h"
#include "git_ptr.h"
#include "operations.h"

namespace gitclient {

namespace {

class StatusListObject final : public GitStatusList {
 public:
  void Clear() override {
    m_entries.clear();
    m_flags.clear();
  }
  void Append(const char* path) override { Add(path, std::nullopt); }
  int Count() const override { return static_cast<int>(m_entries.size()); }
  std::string Entry(int index) const override {
    if (index < 0 || index >= Count()) return {};
    return m_entries[index];
  }

  void Add(const char* path, std::optional<unsigned int> flags) {
    m_entries.emplace_back(path ? path : "");
    m_flags.push_back(flags);
  }
  // The flags the listing found, none for an entry appended from outside.
  std::optional<unsigned int> Flags(int index) const {
    if (index < 0 || index >= Count()) return std::nullopt;
    return m_flags[index];
  }

 private:
  std::vector<std::string> m_entries;
  std::vector<std::optional<unsigned int>> m_flags;
};

const char* PathOfEntry(const git_status_entry& entry) {
  const git_diff_delta* delta = entry.index_to_workdir ? entry.index_to_workdir : entry.head_to_index;
  if (!delta) return nullptr;
  return delta->new_file.path ? delta->new_file.path : delta->old_file.path;
}

}  // namespace

int SelectStatus(Repository& repo, const PathList& files, unsigned int& status) {
  std::vector<WorkPath> places;
  if (int error = ResolveWorkPaths(repo, files, places); error < 0) return error;
  IndexPtr index;
  if (int error = LoadIndex(repo, index); error < 0) return error;
  TreePtr head;
  if (int error = HeadTree(repo, head); error < 0) return error;
  FileStatusRules rules;
  if (int error = rules.Load(repo.git.Get(), index.Get()); error < 0) return FailFromGit(error);
  unsigned int all = 0;
  for (auto& place : places) {
    if (IsFolder(place)) continue;
    unsigned int flags = 0;
    if (PlainFileStatus(repo.git.Get(), index.Get(), head.Get(), rules, repo.workdir, place.relative, flags)) {
      all |= flags;
      continue;
    }
    int error = git_status_file(&flags, repo.git.Get(), place.relative.c_str());
    if (error == GIT_EAMBIGUOUS) {
      continue;  // a folder that is gone from the disk but still has files in the index
    }
    if (error == GIT_ENOTFOUND) return Fail(GIT_ENOTFOUND, "Git does not know '" + place.relative + "'");
    if (error < 0) return FailFromGit(error);
    all |= flags;
  }
  status = all;
  return 0;
}

int ListStatus(Repository& repo, const PathList& files, unsigned int options, GitStatusList& list) {
  std::vector<WorkPath> places;
  if (int error = ResolveWorkPaths(repo, files, places); error < 0) return error;
  if (int error = CheckIndexReadable(repo); error < 0) return error;
  std::vector<const char*> specs;
  bool whole = places.empty();
  for (auto& place : places) {
    if (place.relative.empty()) whole = true;
    specs.push_back(place.relative.c_str());
  }

  git_status_options status = GIT_STATUS_OPTIONS_INIT;
  status.show = GIT_STATUS_SHOW_INDEX_AND_WORKDIR;
  // Keeping the index's file times current is what keeps the next status from reading every file again.
  status.flags = GIT_STATUS_OPT_INCLUDE_UNTRACKED | GIT_STATUS_OPT_RECURSE_UNTRACKED_DIRS |
                 GIT_STATUS_OPT_UPDATE_INDEX | options;
  if (!whole) {
    // Names are literal: a "[" in a file name is not a pattern.
    status.flags |= GIT_STATUS_OPT_DISABLE_PATHSPEC_MATCH;
    status.pathspec.strings = const_cast<char**>(specs.data());
    status.pathspec.count = specs.size();
  }
  StatusListPtr found;
  int error = git_status_list_new(found.Out(), repo.git.Get(), &status);
  if (error == GIT_ELOCKED) {
    // Someone else is writing the index: the status is still wanted, only the refresh is not kept.
    status.flags &= ~GIT_STATUS_OPT_UPDATE_INDEX;
    error = git_status_list_new(found.Out(), repo.git.Get(), &status);
  }
  if (error < 0) return FailFromGit(error);

  list.Clear();
  // The list keeps each file's flags too, so that callers need not ask for every file again.
  auto* own = dynamic_cast<StatusListObject*>(&list);
  size_t count = git_status_list_entrycount(found.Get());
  for (size_t i = 0; i < count; ++i) {
    const git_status_entry* entry = git_status_byindex(found.Get(), i);
    const char* path = entry ? PathOfEntry(*entry) : nullptr;
    if (!path) continue;
    const std::string callerPath = CallerPathOf(repo, path);
    if (own)
      own->Add(callerPath.c_str(), static_cast<unsigned int>(entry->status));
    else
      list.Append(callerPath.c_str());
  }
  return 0;
}

int ListedStatus(const GitStatusList& list, int index, unsigned int& status) {
  const auto* own = dynamic_cast<const StatusListObject*>(&list);
  std::optional<unsigned int> flags = own ? own->Flags(index) : std::nullopt;
  if (!flags) return Fail(GIT_ENOTFOUND, "the list holds no status for entry " + std::to_string(index));
  status = *flags;
  return 0;
}

GitStatusList* NewStatusList() { return new StatusListObject; }
void DeleteStatusList(GitStatusList* list) { delete static_cast<StatusListObject*>(list); }

}  // namespace gitclient
