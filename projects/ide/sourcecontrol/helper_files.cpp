// helper_files.cpp - the helper's operations on single files and items: server probes, menu gates,
// deletion through the client, the merge message, workspace membership and hand-offs to the painter's
// compiler service.
#include "helper.h"

#include "client_factory.h"
#include "error_texts.h"
#include "ide_queries.h"
#include "object_sources.h"
#include "output.h"
#include "painter_bridge.h"
#include "paths.h"
#include "resource_strings.h"

namespace SourceControlNS {
namespace {

// The texts of one deletion, by step.
struct DeleteTexts {
  UINT start, progress, success, errorPrefix, failure, end;
  const char16_t *startDefault, *progressDefault, *successDefault, *errorPrefixDefault, *failureDefault, *endDefault;
  LONG errorKind;
};

constexpr DeleteTexts kSvnDelete = {460, 461, 462, 119, 463, 464,
                                    u"SVN delete", u"SVN client is deleting files. Please wait...",
                                    u"SVN delete success", u"SVN client error code: ", u"Failed to do SVN delete.",
                                    u"SVN delete completed.", kSvnError};
constexpr DeleteTexts kGitDelete = {340, 341, 342, 118, 343, 344,
                                    u"Git delete", u"Git client is deleting file. Please wait...",
                                    u"Git delete success.", u"Git client error code: ", u"Failed to do Git delete.",
                                    u"Git delete completed.", kGitError};

void Line(UINT id, const char16_t* defaultText, LONG kind) {
  WriteOutputMessage(LoadResourceString(defaultText, id), kind);
}

// Writes the start and end lines around the client's delete; 1 after a successful delete, else -1.
template <typename Delete>
LONG DeleteThroughClient(const DeleteTexts& texts, LPCWSTR path, bool haveClient, Delete&& remove) {
  Line(texts.start, texts.startDefault, kOutputStart);
  LONG result = -1;
  if (haveClient && IsExistingFile(path)) {
    Line(texts.progress, texts.progressDefault, kOutputProgress);
    LONG lastResult = 0;
    if (remove(lastResult) == 0) {
      Line(texts.success, texts.successDefault, kOutputProgress);
      result = 1;
    } else {
      WriteOutputMessage(LoadResourceString(texts.errorPrefixDefault, texts.errorPrefix) +
                             GetErrorText(texts.errorKind, lastResult),
                         kOutputProgress);
      Line(texts.failure, texts.failureDefault, kOutputProgress);
    }
  }
  Line(texts.end, texts.endDefault, kOutputEnd);
  return result;
}

// The gate of a menu entry: the client's answer for the item's path, -1 when it cannot be asked.
template <typename Client, typename Ask>
LONG AskClientAboutItem(CHelper* helper, const char16_t* name, IUnknown* owner, IUnknown* item, Ask&& ask) {
  if (!owner || !item) return -1;
  std::u16string path;
  if (!GetItemPath(owner, item, path)) return -1;
  Client* client = helper->GetObjectAs<Client>(name);
  return client ? ask(client, path) : -1;
}

LONG ImportAndCompileThroughPainter(IUnknown* owner, LONG mode, const std::u16string& path,
                                    const std::u16string& target) {
  if (auto compiler = CreatePainterCompiler()) compiler->ImportAndCompile(owner, mode, path.c_str(), target.c_str());
  return 1;
}

}  // namespace

LONG CHelper::ListSvnRepository(LPCWSTR user, LPCWSTR password, LPCWSTR url) {
  if (!user || !password || !url) return -1;
  std::unique_ptr<ISvnClient> client = CreateSvnClient();
  return client ? client->List(user, password, url) : -1;
}

LONG CHelper::SvnUrlHasWorkspace(LPCWSTR url, LPCWSTR user, LPCWSTR password) {
  if (!user || !password || !url) return -1;
  std::unique_ptr<ISvnClient> client = CreateSvnClient();
  if (!client) return -1;
  LONG rc = client->List(user, password, url);
  return rc == 0 ? client->IsFileSuffixExistByUrl(url, u".qxw", 0) : rc;
}

LONG CHelper::TestGitConnection(LPCWSTR user, LPCWSTR password, LPCWSTR url) {
  if (!user || !password || !url) return -1;
  std::unique_ptr<IGitClient> client = CreateGitClient();
  return client ? client->TestConnection(user, password, url) : -1;
}

LONG CHelper::GetSvnLockInfo(IUnknown* owner, IUnknown* item, LPWSTR, BYTE* lockable, BYTE* locked) {
  return AskClientAboutItem<ISvnClient>(this, kSvnClientName, owner, item, [&](ISvnClient* client, auto& path) {
    std::u16string lockOwner, comment;
    BYTE first = 0, second = 0;
    LONG rc = client->GetLockInfo(path.c_str(), &first, &second, lockOwner, comment);
    if (lockable) *lockable = first;
    if (locked) *locked = second;
    return rc;
  });
}

LONG CHelper::CanShowSvnDiff(IUnknown* owner, IUnknown* item) {
  return AskClientAboutItem<ISvnClient>(this, kSvnClientName, owner, item, [](ISvnClient* client, auto& path) {
    return static_cast<LONG>(client->IsCanShowDiff(path.c_str()));
  });
}

LONG CHelper::CanShowSvnLog(IUnknown* owner, IUnknown* item) {
  return AskClientAboutItem<ISvnClient>(this, kSvnClientName, owner, item, [](ISvnClient* client, auto& path) {
    return static_cast<LONG>(client->IsCanShowLog(path.c_str()));
  });
}

LONG CHelper::CanShowGitDiff(IUnknown* owner, IUnknown* item) {
  return AskClientAboutItem<IGitClient>(this, kGitClientName, owner, item, [](IGitClient* client, auto& path) {
    return static_cast<LONG>(client->IsCanShowDiff(path.c_str()));
  });
}

LONG CHelper::CanShowGitLog(IUnknown* owner, IUnknown* item) {
  return AskClientAboutItem<IGitClient>(this, kGitClientName, owner, item, [](IGitClient* client, auto& path) {
    return static_cast<LONG>(client->IsCanShowLog(path.c_str()));
  });
}

LONG CHelper::SvnDelete(LPCWSTR path) {
  if (!path) return -1;
  auto* client = GetObjectAs<ISvnClient>(kSvnClientName);
  return DeleteThroughClient(kSvnDelete, path, client != nullptr, [&](LONG& lastResult) {
    LONG rc = client->Delete(path, 0, 0);
    lastResult = client->GetLastResult();
    return rc;
  });
}

LONG CHelper::GitDelete(LPCWSTR path) {
  if (!path) return -1;
  auto* client = GetObjectAs<IGitClient>(kGitClientName);
  return DeleteThroughClient(kGitDelete, path, client != nullptr, [&](LONG& lastResult) {
    LONG rc = client->Remove(path, nullptr, nullptr);
    lastResult = client->GetLastResult();
    return rc;
  });
}

// FIXME: the diff viewers need the platform's process start, which the layer does not offer yet.
void CHelper::ShowSvnDiff(LPCWSTR, LONG) {}
void CHelper::ShowGitDiff(LPCWSTR, LONG) {}

LONG CHelper::GetGitMergeMessageLength(LONG* length) {
  auto* client = GetObjectAs<IGitClient>(kGitClientName);
  if (!client) return 0;
  std::u16string message;
  LONG answer = client->IsNeedMergeCommit(&message);
  if (length) *length = static_cast<LONG>(message.size());
  return answer;
}

LONG CHelper::GetGitMergeMessage(LPWSTR buffer) {
  auto* client = GetObjectAs<IGitClient>(kGitClientName);
  if (!client) return 0;
  std::u16string message;
  LONG answer = client->IsNeedMergeCommit(&message);
  if (answer && buffer) message.copy(buffer, message.size());
  return answer;
}

LONG CHelper::IsItemInWorkspace(IUnknown* owner, IUnknown* item) {
  if (!owner || !item) return 0;
  std::u16string workspacePath, itemPath;
  QueryIdeItem(owner, workspacePath);
  if (!GetItemPath(owner, item, itemPath)) return 0;
  // A path inside the workspace folder, not merely one that contains its text.
  return IsPathInFolder(itemPath, GetParentPath(workspacePath)) ? 1 : 0;
}

LONG CHelper::ImportAndCompile1(IUnknown* owner, std::u16string sourcePath) {
  return ImportAndCompileThroughPainter(owner, 1, sourcePath, u"");
}

LONG CHelper::ImportAndCompile2(IUnknown* owner, std::u16string sourcePath) {
  return ImportAndCompileThroughPainter(owner, 2, sourcePath, u"");
}

LONG CHelper::ImportIntoLibrary(IUnknown* owner, IUnknown* target, std::u16string sourcePath) {
  std::u16string library = GetLibraryOfSourceFile(sourcePath);
  if (library.empty()) return 0;
  WCHAR targetPath[MAX_PATH + 1] = {};
  if (auto file = CreatePainterFile()) file->GetItemTarget(target, targetPath);
  return ImportAndCompileThroughPainter(owner, 3, library, targetPath);
}

}  // namespace SourceControlNS
