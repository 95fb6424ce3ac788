// client_library.cpp - what the Git and Subversion adapters share in binding an outside client library.
#include "clients/client_library.h"

#include "bridges/painter_bridge.h"
#include "paths/paths.h"

namespace SourceControlNS {

// Supplies the client adapters with proxy settings read from the painter, the paths of alternative
// library builds, and path lists laid out as arrays of C strings.
bool ReadProxySettings(ProxySettings& settings) {
  PainterObject<ISourceControlFile> file = CreatePainterFile();
  if (!file) return false;
  WCHAR url[MAX_PATH] = {};
  WCHAR user[MAX_PATH] = {};
  WCHAR password[MAX_PATH] = {};
  LONG port = 80;
  LONG timeout = 0;
  if (!file->GetProxySettings(url, MAX_PATH, &port, user, MAX_PATH, password, MAX_PATH, &timeout)) return false;
  // The painter fills the buffers; the last character stays a terminator whatever it wrote.
  url[MAX_PATH - 1] = user[MAX_PATH - 1] = password[MAX_PATH - 1] = u'\0';
  settings.url = url;
  settings.user = user;
  settings.password = password;
  settings.port = port;
  settings.timeout = timeout;
  return true;
}

std::vector<std::u16string> ListOtherLibraryBuilds(const std::u16string& folder, const char16_t* pattern,
                                                   const char16_t* defaultName) {
  std::vector<std::u16string> paths;
  if (folder.empty() || !IsExistingFolder(folder)) return paths;
  std::vector<std::u16string> names;
  // The pattern and the default name both go through ModuleFileName, so the comparison below sets
  // like against like when it leaves the default build out.
  ListFilesMatching(folder, platform::ModuleFileName(pattern), names);
  const std::u16string defaultFile = platform::ModuleFileName(defaultName);
  for (const std::u16string& name : names)
    if (name != defaultFile) paths.push_back(folder + u"\\" + name);
  return paths;
}

Utf8PathArray::Utf8PathArray(const PathList& paths) {
  m_texts.reserve(paths.size());
  for (const std::u16string& path : paths) m_texts.push_back(text::ToUtf8(path));
  // Pointers are taken in a second pass, once m_texts has stopped growing: a reallocation would
  // move the strings, and short ones keep their characters inside the object.
  for (const std::string& path : m_texts) m_pointers.push_back(path.c_str());
}

WidePathArray::WidePathArray(const PathList& paths) {
  // Nothing is copied, so the caller's list must outlive this object and stay unchanged meanwhile.
  for (const std::u16string& path : paths) m_pointers.push_back(path.c_str());
}

}  // namespace SourceControlNS
