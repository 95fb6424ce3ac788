// case_map.cpp - the folders of the local project as the file system spells them, for providers that need
// file names in their on-disk case. Spellings come from the parent folders' listings; the current
// directory is never changed (the queue thread asks too) and symbolic links are not followed.
#include <win/text.h>

#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "entrydialogs/log/sms_log.h"
#include "framework/utilities/path_policy.h"
#include "scc/source_control.h"

struct SccCaseMap {
  std::mutex lock;
  std::unordered_map<std::u16string, std::u16string> folders;  // lower case -> as on disk
};

namespace {

constexpr size_t kCaseMapPathCapacity = 300;

// The entry of the folder whose name equals the one given without regard to case, as the folder lists it;
// empty when there is none.
std::u16string CaseMapListedName(const std::u16string& folder, std::u16string_view name) {
  WIN32_FIND_DATAW found = {};
  HANDLE search = FindFirstFileW((folder + u"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return {};
  std::u16string spelled;
  do {
    if (text::EqualNoCase(found.cFileName, name)) {
      spelled = found.cFileName;
      // An exact match wins over another entry that differs only in case.
      if (spelled == name) break;
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return spelled;
}

// The folder path as the file system spells it, one component at a time from the drive; empty when a
// component cannot be found.
std::u16string CaseMapSpelling(std::u16string_view path) {
  size_t start = path.find(u'\\');
  if (start == std::u16string_view::npos) return {};
  std::u16string spelled(path.substr(0, start));
  while (start < path.size()) {
    size_t end = path.find(u'\\', start + 1);
    if (end == std::u16string_view::npos) end = path.size();
    std::u16string_view part = path.substr(start + 1, end - start - 1);
    if (!part.empty()) {
      std::u16string listed = CaseMapListedName(spelled.empty() ? std::u16string(u"\\") : spelled, part);
      if (listed.empty()) return {};
      spelled += u"\\" + listed;
    }
    start = end;
  }
  return spelled;
}

}  // namespace

void CQX_SourceControl::BuildCaseMap(LPCWSTR localPath) {
  if (!localPath || !*localPath) return;
  auto* map = new (std::nothrow) SccCaseMap;
  if (!map) return;
  const bool logged = LogLevel() > 2;
  auto add = [&](const std::u16string& spelled) {
    if (spelled.size() >= kCaseMapPathCapacity) return false;
    if (!map->folders.emplace(text::ToLower(spelled), spelled).second) return false;
    if (logged) PL_UtilWriteSmsLog((u"Adding Case Sensitivity Path: " + spelled).c_str(), 0, 3);
    return true;
  };
  std::u16string root = CaseMapSpelling(localPath);
  if (root.empty()) root = localPath;
  add(root);
  // Depth first, without recursion; links are not entered, so a link back up cannot loop.
  std::vector<std::u16string> pending{root};
  while (!pending.empty()) {
    std::u16string folder = std::move(pending.back());
    pending.pop_back();
    WIN32_FIND_DATAW found = {};
    HANDLE search = FindFirstFileW((folder + u"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) continue;
    do {
      const std::u16string_view name = found.cFileName;
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
          name == u"." || name == u"..")
        continue;
      std::u16string child = folder + u"\\" + std::u16string(name);
      if (add(child)) pending.push_back(std::move(child));
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  m_caseMap = map;
}

void CQX_SourceControl::DestroyCaseMap() {
  delete m_caseMap;
  m_caseMap = nullptr;
}

HRESULT CQX_SourceControl::GetCaseSensitiveFileName(LPCWSTR name, LPWSTR buffer) {
  if (!name || !buffer) return E_FAIL;
  const std::u16string given(text::View(name));
  buffer[0] = 0;
  // The answer must fit the caller's buffer whole: a cut name would be another file to the provider.
  if (given.size() >= kCaseMapPathCapacity) {
    PL_UtilWriteSmsLog((u"GetCaseSensitiveFileName error: " + qxlib::PathTooLongText(given)).c_str(), 1, 1);
    return E_FAIL;
  }
  auto answer = [&](const std::u16string& text, HRESULT result) {
    std::char_traits<char16_t>::copy(buffer, text.c_str(), text.size() + 1);
    if (LogLevel() > 2)
      PL_UtilWriteSmsLog(((SUCCEEDED(result) ? u"GetCaseSensitiveFileName: " : u"GetCaseSensitiveFileName error: ") +
                          text)
                             .c_str(),
                         0, 3);
    return result;
  };
  const size_t slash = given.rfind(u'\\');
  if (!m_caseMap || slash == std::u16string::npos) return answer(given, E_FAIL);
  const std::u16string folder = given.substr(0, slash);
  const std::u16string key = text::ToLower(folder);
  std::u16string spelled;
  {
    std::lock_guard hold(m_caseMap->lock);
    if (auto known = m_caseMap->folders.find(key); known != m_caseMap->folders.end()) spelled = known->second;
  }
  if (spelled.empty()) {
    spelled = CaseMapSpelling(folder);
    if (spelled.empty()) return answer(given, E_FAIL);
    std::lock_guard hold(m_caseMap->lock);
    m_caseMap->folders.emplace(key, spelled);
  }
  const std::u16string result = spelled + given.substr(slash);
  if (result.size() >= kCaseMapPathCapacity) {
    PL_UtilWriteSmsLog((u"GetCaseSensitiveFileName error: " + qxlib::PathTooLongText(result)).c_str(), 1, 1);
    return E_FAIL;
  }
  return answer(result, S_OK);
}
