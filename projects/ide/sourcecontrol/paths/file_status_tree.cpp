// file_status_tree.cpp - the tree of folders and files with their states for the painter's dialogs.
#include "paths/file_status_tree.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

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

// The folders made so far, each with its last child so that a child is appended in constant time; files never
// join it.
class FolderList {
 public:
  explicit FolderList(FileStatusNode* root) : m_folders{root} { m_byPath.emplace(root->path, root); }

  FileStatusNode* Find(const std::u16string& path) const {
    auto found = m_byPath.find(path);
    return found == m_byPath.end() ? nullptr : found->second;
  }
  FileStatusNode* FindOrAdd(const std::u16string& path) {
    auto [at, added] = m_byPath.try_emplace(path, nullptr);
    if (added) {
      at->second = NewFolderNode(path);
      m_folders.push_back(at->second);
    }
    return at->second;
  }
  // Whether the folder exists, each folder looked at on the disk once.
  bool Exists(const std::u16string& path) {
    auto [at, added] = m_exists.try_emplace(path, false);
    if (added) at->second = IsExistingFolder(path);
    return at->second;
  }
  // Whether the path is a folder on the disk, told by one listing of its parent folder: a tree of thousands of
  // files then reads each folder once instead of resolving every file's whole path. A name the listing cannot
  // settle (a link, a name Windows trims, a folder that cannot be listed) is looked at on its own.
  bool IsFolder(const std::u16string& path) {
    const size_t slash = path.rfind(u'\\');
    if (slash == std::u16string::npos || slash + 1 >= path.size() || path.back() == u'.' || path.back() == u' ')
      return IsExistingFolder(path);
    auto [at, added] = m_listings.try_emplace(path.substr(0, slash));
    if (added) at->second = ListingOf(at->first);
    const Listing& listing = at->second;
    if (!listing.listed) return IsExistingFolder(path);
    std::u16string name = path.substr(slash + 1);
    CharLowerBuffW(name.data(), static_cast<DWORD>(name.size()));
    if (listing.folders.count(name)) return true;
    return listing.links.count(name) && IsExistingFolder(path);
  }

  void AppendChild(FileStatusNode* parent, FileStatusNode* child) {
    child->parent = parent;
    FileStatusNode*& last = m_lastChild[parent];
    if (last) {
      last->next = child;
      child->previous = last;
    } else {
      parent->firstChild = child;
    }
    last = child;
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
  std::vector<FileStatusNode*> m_folders;  // in the order first met
  std::unordered_map<std::u16string, FileStatusNode*> m_byPath;
  std::unordered_map<FileStatusNode*, FileStatusNode*> m_lastChild;
  std::unordered_map<std::u16string, bool> m_exists;

  struct Listing {
    bool listed = false;
    std::unordered_set<std::u16string> folders;  // lower-cased names
    std::unordered_set<std::u16string> links;
  };
  static Listing ListingOf(const std::u16string& folder) {
    Listing listing;
    WIN32_FIND_DATAW found;
    const std::u16string pattern = folder + u"\\*";
    HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return listing;
    do {
      std::u16string name(found.cFileName);
      CharLowerBuffW(name.data(), static_cast<DWORD>(name.size()));
      if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
        listing.links.insert(std::move(name));
      else if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        listing.folders.insert(std::move(name));
    } while (FindNextFileW(search, &found));
    FindClose(search);
    listing.listed = true;
    return listing;
  }
  std::unordered_map<std::u16string, Listing> m_listings;  // by folder path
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
    const bool isFolder = folders.IsFolder(path);
    // The folders from the path's own up to the root's level, each once.
    std::u16string folder = isFolder ? path : GetParentPath(path);
    if (folders.Exists(folder) && !folders.Find(folder)) {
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
    folders.AppendChild(folders.FindOrAdd(GetParentPath(path)),
                        NewNode(path, kNodeFile, values.status, values.extra));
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

void CollectFilesWithKnownStatus(FileStatusNode** root, const std::u16string& rootFolder,
                                 const std::vector<FileStatusEntry>& entries) {
  Collect(
      root, rootFolder, entries, [](const FileStatusEntry& entry) -> const std::u16string& { return entry.path; },
      [](const FileStatusEntry& entry) { return FileValues{TreeStatusOf(entry.status), entry.extra}; });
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
