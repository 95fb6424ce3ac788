// workspace_solution.cpp - the workspace's C# solution file and the folder it names.
#include "workspace_solution.h"

#include <win/text.h>

namespace qxhost {
namespace {

// Holds one solution path and cuts the name and the folder of its file from it on request. Adding
// replaces the path and removing empties it, after which both getters answer E_FAIL. The lock
// covers only the path itself: the getters copy it, then cut and allocate unlocked.
HRESULT SharedText(const std::u16string& text, LPWSTR* out) {
  if (!out) return E_POINTER;
  *out = static_cast<LPWSTR>(ShrAlloc((text.size() + 1) * sizeof(WCHAR)));
  if (!*out) return E_OUTOFMEMORY;
  lstrcpynW(*out, text.c_str(), static_cast<int>(text.size() + 1));
  return S_OK;
}

}  // namespace

HRESULT WorkspaceSolution::AddSolution(LPCWSTR path) {
  if (!path || !*path) return E_INVALIDARG;
  std::lock_guard guard(m_lock);
  m_solution = path;
  return S_OK;
}

HRESULT WorkspaceSolution::RemoveSolution() {
  std::lock_guard guard(m_lock);
  m_solution.clear();
  return S_OK;
}

HRESULT WorkspaceSolution::GetFolderName(LPWSTR* name) {
  std::u16string solution;
  {
    std::lock_guard guard(m_lock);
    solution = m_solution;
  }
  if (name) *name = nullptr;
  if (solution.empty()) return E_FAIL;
  // Without a backslash rfind gives npos, and npos + 1 wraps to 0, so the whole text is the file
  // name. C:\work\shop.v2.sln gives shop.v2.sln here and shop.v2 below, as only the last dot
  // counts.
  std::u16string file = solution.substr(solution.rfind(u'\\') + 1);
  size_t dot = file.rfind(u'.');
  return SharedText(dot == std::u16string::npos ? file : file.substr(0, dot), name);
}

HRESULT WorkspaceSolution::GetFolderPath(LPWSTR* path) {
  std::u16string solution;
  {
    std::lock_guard guard(m_lock);
    solution = m_solution;
  }
  if (path) *path = nullptr;
  size_t slash = solution.rfind(u'\\');
  // A bare shop.sln has a name but no folder, so it fails here though GetFolderName answers it.
  if (solution.empty() || slash == std::u16string::npos) return E_FAIL;
  return SharedText(solution.substr(0, slash), path);
}

}  // namespace qxhost
