// client_library.h - what the Git and Subversion adapters share in binding an outside client library:
// the painter's proxy settings, the other builds of a library, and path lists as a call takes them.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "clients/client_interfaces.h"

namespace SourceControlNS {

struct ProxySettings {
  std::u16string url;
  std::u16string user;
  std::u16string password;
  LONG port = 80;
  LONG timeout = 0;
};

// The proxy the user set in the painter; false when there is no painter to ask or it gives none.
bool ReadProxySettings(ProxySettings& settings);

// The full paths of the builds of a client library that lie in the folder: the files that the pattern
// ("gitclient*.dll") names, the default build left out. Empty when the folder is not one.
std::vector<std::u16string> ListOtherLibraryBuilds(const std::u16string& folder, const char16_t* pattern,
                                                   const char16_t* defaultName);

// A path list as the Git client library takes it: zero-terminated UTF-8 texts, in list order.
class Utf8PathArray {
 public:
  explicit Utf8PathArray(const PathList& paths);
  const char* const* Data() const { return m_pointers.data(); }
  int Count() const { return static_cast<int>(m_pointers.size()); }

 private:
  std::vector<std::string> m_texts;
  std::vector<const char*> m_pointers;
};

// A path list as the Subversion client library takes it: the caller's own zero-terminated texts.
class WidePathArray {
 public:
  explicit WidePathArray(const PathList& paths);
  const char16_t* const* Data() const { return m_pointers.data(); }
  int Count() const { return static_cast<int>(m_pointers.size()); }

 private:
  std::vector<const char16_t*> m_pointers;
};

}  // namespace SourceControlNS
