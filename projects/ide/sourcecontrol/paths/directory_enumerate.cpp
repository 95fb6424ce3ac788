// directory_enumerate.cpp - the walks that find library source folders and the files of a workspace's tree.
#include "paths/directory_enumerate.h"

#include <sys/stat.h>

#include "output/error_texts.h"
#include "output/output.h"
#include "bridges/painter_bridge.h"
#include "paths/paths.h"
#include "output/resource_strings.h"

namespace SourceControlNS {
namespace {

// Walks folder trees depth first and hands the paths it finds to the callback. One walk reports
// only library source folders; the other reports files and folders, and a library file sends it
// through mapping, export and then a nested walk of the exported folder. Both walks share one set
// of visited folders that is not cleared, so a second walk of the same folder on the same object
// finds nothing. The root has to be set before a walk meets libraries, because their source
// folders are built from it.
constexpr LONG kExportEncoding = 4;

struct Entry {
  std::u16string path;
  bool folder;
};

// The entries of a folder, names beginning with "." left out.
std::vector<Entry> ListFolder(const std::u16string& folder) {
  std::vector<Entry> entries;
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW((folder + u"\\*.*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return entries;
  do {
    // This also drops "." and "..", which would lead the walks back to the folder itself and its
    // parent. In a do-while loop, continue still evaluates the condition, so the search moves on.
    if (data.cFileName[0] == u'.') continue;
    entries.push_back({folder + u"\\" + data.cFileName, (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
  } while (FindNextFileW(find, &data));
  FindClose(find);
  return entries;
}

}  // namespace

void CDirectoryEnumerateCallback::OnFile(const std::u16string& path) {
  ReportFindingFile(path);
  m_paths.push_back(path);
}

void CDirectoryEnumerate::SetRoot(const std::u16string& root) {
  m_root = root;
  if (m_root.empty() || m_root.back() != u'\\') m_root += u'\\';
}

// stat follows links, so device and inode number identify the folder whatever path led to it. A
// folder that cannot be looked up counts as visited and is skipped.
bool CDirectoryEnumerate::FirstVisit(const std::u16string& folder) {
  std::string host;
  struct stat st {};
  if (!platform::ToHostPath(folder, host) || ::stat(host.c_str(), &st) != 0) return false;
  return m_visited.insert({static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)})
      .second;
}

void CDirectoryEnumerate::Enumerate(const std::u16string& folder) {
  if (!FirstVisit(folder)) return;
  for (const Entry& entry : ListFolder(folder)) {
    if (IsLibrarySourceFolder(entry.path)) m_callback->OnFile(entry.path);
    if (entry.folder) Enumerate(entry.path);
  }
}

void CDirectoryEnumerate::EnumerateSources(const std::u16string& folder) {
  if (!FirstVisit(folder)) return;
  for (const Entry& entry : ListFolder(folder)) {
    const bool sourceFolder = IsLibrarySourceFolder(entry.path);
    if (IsLibraryFile(entry.path) && !entry.folder) {
      MapLibraryToSourceAndDecompose(entry.path);
      // The library itself comes after its sources, and only when libraries are not skipped.
      if (!m_skipLibraries) m_callback->OnFile(entry.path);
    } else if (!sourceFolder) {
      m_callback->OnFile(entry.path);
    }
    if (entry.folder && !sourceFolder) EnumerateSources(entry.path);
  }
}

void CDirectoryEnumerate::MapLibraryToSourceAndDecompose(const std::u16string& library) {
  if (!StartsWithNoCase(library, m_root)) return;
  std::u16string sourceFolder = m_root + u"ws_objects\\" + library.substr(m_root.size()) + u".src";
  CreateDirectoryTree(sourceFolder + u"\\");
  DecomposeLibrary(library, sourceFolder);
}

void CDirectoryEnumerate::DecomposeLibrary(const std::u16string& library, const std::u16string& sourceFolder) {
  LONG error = 0;
  auto compiler = CreatePainterCompiler();
  if (compiler && compiler->ExportLibrarySources(library.c_str(), sourceFolder.c_str(), &error, kExportEncoding)) {
    m_callback->OnFile(sourceFolder);
  } else {
    // The painter's decomposition reports engine codes, so their texts are the engine's.
    WriteOutputMessage(LoadResourceString(u"Decompose qxl:", 154) + library +
                           text::Format(u"\terrorcode:%s.", GetErrorText(kEngineError, error).c_str()),
                       kOutputProgress);
  }
  // Runs after a failed export too, so sources already in the folder are still reported, though
  // the folder itself is not.
  EnumerateSources(sourceFolder);
}

}  // namespace SourceControlNS
