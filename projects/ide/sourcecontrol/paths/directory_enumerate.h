// directory_enumerate.h - the walks that find library source folders and the files of a workspace's tree.
#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

#include <windows.h>

namespace SourceControlNS {

class IDirectoryEnumerateCallback {
 public:
  virtual ~IDirectoryEnumerateCallback() = default;
  virtual void OnFile(const std::u16string& path) = 0;
  virtual const std::vector<std::u16string>& GetResults() = 0;
};

// Collects the paths found, in the order found, writing the painter's "Finding file" line for each.
class CDirectoryEnumerateCallback final : public IDirectoryEnumerateCallback {
 public:
  void OnFile(const std::u16string& path) override;
  const std::vector<std::u16string>& GetResults() override { return m_paths; }

 private:
  std::vector<std::u16string> m_paths;
};

class IDirectoryEnumerate {
 public:
  virtual ~IDirectoryEnumerate() = default;
  virtual void Enumerate(const std::u16string& folder) = 0;
  virtual void EnumerateSources(const std::u16string& folder) = 0;
};

// Names beginning with "." are never entered. A folder reached a second time (through a link) is not
// walked again, so linked loops end.
class CDirectoryEnumerate final : public IDirectoryEnumerate {
 public:
  explicit CDirectoryEnumerate(IDirectoryEnumerateCallback* callback) : m_callback(callback) {}

  // The workspace folder, below which "ws_objects" holds the library sources.
  void SetRoot(const std::u16string& root);
  void SetSkipLibraries(bool skip) { m_skipLibraries = skip; }

  // Hands every library source folder below the folder to the callback.
  void Enumerate(const std::u16string& folder) override;
  // Hands every file and folder below the folder to the callback; each library is first decomposed into
  // its source folder, whose files follow. Library source folders met on the way are not entered.
  void EnumerateSources(const std::u16string& folder) override;

  // Makes the library's source folder below the root and has the painter write the library's objects
  // into it.
  void MapLibraryToSourceAndDecompose(const std::u16string& library);
  void DecomposeLibrary(const std::u16string& library, const std::u16string& sourceFolder);

 private:
  bool FirstVisit(const std::u16string& folder);

  IDirectoryEnumerateCallback* m_callback;
  std::u16string m_root;
  bool m_skipLibraries = true;
  std::set<std::pair<unsigned long long, unsigned long long>> m_visited;
};

}  // namespace SourceControlNS
