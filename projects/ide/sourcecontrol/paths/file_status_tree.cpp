// file_status_tree.cpp - the tree of folders and files with their states for the painter's dialogs.
#include "paths/file_status_tree.h"

#include <algorithm>

#include "paths/paths.h"
#include "state.h"
#include "clients/status_converters.h"

namespace SourceControlNS {
namespace {

struct FileValues {
  LONG status;
  LONG extra;
};

bool FitsNode(const std::u16string& path) { return path.size() < MAX_PATH; }

FileStatusNode* NewNode(const std::u16string& path, LONG kind, LONG status, LONG extra) {
  auto* node = new FileStatusNode{};
  std::copy(path.begin(), path.end(), node->path);
  node->kind = kind;
  node->status = status;
  node->extra = extra;
  node->checked = 1;
  return node;
}

LONG TreeStatusFromState(const std::u16string& path) {
  CState* state = CState::GetInstance();
  return TreeStatusOf(state ? state->GetFileStatus(path.c_str()) : kStatusUnknown);
}

FileStatusNode* NewFolderNode(const std::u16string& path) {
  return NewNode(path, kNodeFolder, TreeStatusFromState(path), 0);
}

void AppendChild(FileStatusNode* parent, FileStatusNode* child) {
  child->parent = parent;
  if (!parent->firstChild) {
    parent->firstChild = child;
    return;
  }
  FileStatusNode* last = parent->firstChild;
  while (last->next) last = last->next;
  last->next = child;
  child->previous = last;
}

// The folders made so far; files never join it.
class FolderList {
 public:
  explicit FolderList(FileStatusNode* root) : m_folders{root} {}

  FileStatusNode* Find(const std::u16string& path) const {
    for (FileStatusNode* folder : m_folders)
      if (path == folder->path) return folder;
    return nullptr;
  }
  FileStatusNode* FindOrAdd(const std::u16string& path) {
    if (FileStatusNode* folder = Find(path)) return folder;
    m_folders.push_back(NewFolderNode(path));
    return m_folders.back();
  }

  // Hangs every folder under the folder of its parent path. A folder that finds none lies outside the root
  // and nobody could reach it: it goes, with what hangs below it.
  FileStatusNode* LinkBelowRoot() {
    FileStatusNode* root = m_folders.front();
    for (FileStatusNode* folder : m_folders) {
      if (folder == root) continue;  // the root stays the top, whatever folder its parent path names
      FileStatusNode* parent = Find(GetParentPath(folder->path));
      if (parent && parent != folder) AppendChild(parent, folder);
    }
    std::vector<FileStatusNode*> unreachable;
    for (FileStatusNode* folder : m_folders)
      if (folder != root && !folder->parent) unreachable.push_back(folder);
    for (FileStatusNode* folder : unreachable) FreeFileStatusTree(folder);
    return root;
  }

 private:
  std::vector<FileStatusNode*> m_folders;
};

template <typename Item, typename PathOf, typename ValuesOf>
void Collect(FileStatusNode** out, std::u16string rootFolder, const std::vector<Item>& items, PathOf pathOf,
             ValuesOf valuesOf) {
  if (!out || *out || items.empty()) return;
  while (rootFolder.size() > 1 && rootFolder.back() == u'\\') rootFolder.pop_back();
  if (!FitsNode(rootFolder)) return;
  FolderList folders(NewNode(rootFolder, kNodeFolder, kTreeNone, 0));
  for (const Item& item : items) {
    const std::u16string& path = pathOf(item);
    if (path.empty() || !FitsNode(path)) continue;
    const bool isFolder = IsExistingFolder(path);
    // The folders from the path's own up to the root's level, each once.
    std::u16string folder = isFolder ? path : GetParentPath(path);
    if (IsExistingFolder(folder)) {
      while (folder.size() > rootFolder.size()) {
        folders.FindOrAdd(folder);
        folder = GetParentPath(folder);
        if (folder.empty()) break;
      }
    }
    if (isFolder) {
      folders.FindOrAdd(path);
      continue;
    }
    const FileValues values = valuesOf(item);
    AppendChild(folders.FindOrAdd(GetParentPath(path)), NewNode(path, kNodeFile, values.status, values.extra));
  }
  *out = folders.LinkBelowRoot();
}

}  // namespace

LONG TreeStatusOf(LONG engineStatus) {
  switch (engineStatus) {
    case kStatusModified: return kTreeModified;
    case kStatusNew: return kTreeNew;
    case kStatusConflicted: return kTreeConflicted;
    case kStatusDeleted: return kTreeDeleted;
    default: return kTreeNone;
  }
}

void CollectFilesWithStatus(FileStatusNode** root, const std::u16string& rootFolder,
                            const std::vector<std::u16string>& paths) {
  Collect(
      root, rootFolder, paths, [](const std::u16string& path) -> const std::u16string& { return path; },
      [](const std::u16string& path) { return FileValues{TreeStatusFromState(path), 0}; });
}

void CollectFilesWithStatusSvn(FileStatusNode** root, const std::u16string& rootFolder,
                               const std::vector<SvnStatusEntry>& entries) {
  Collect(
      root, rootFolder, entries, [](const SvnStatusEntry& entry) -> const std::u16string& { return entry.path; },
      [](const SvnStatusEntry& entry) { return FileValues{TreeStatusOf(entry.status), entry.extra}; });
}

void CollectCheckedPaths(std::vector<std::u16string>& paths, const FileStatusNode* node) {
  for (; node; node = node->next) {
    if (node->checked) paths.emplace_back(node->path);
    CollectCheckedPaths(paths, node->firstChild);
  }
}

void FreeFileStatusTree(FileStatusNode* node) {
  std::vector<FileStatusNode*> pending{node};
  while (!pending.empty()) {
    FileStatusNode* current = pending.back();
    pending.pop_back();
    if (!current) continue;
    pending.push_back(current->next);
    pending.push_back(current->firstChild);
    delete current;
  }
}

}  // namespace SourceControlNS
