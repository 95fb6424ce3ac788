// painter_bridge.h - the engine's road to the painter library: its factory, and one small wrapper per
// question the engine asks the user.
#pragma once

#include <memory>
#include <string>

#include "sourcecontrol_interfaces.h"

namespace SourceControlNS {

// The painter's CreateSourceControlInterface, or null when the library or the export is missing.
CreateSourceControlInterfaceFunc GetPainterLibraryFactory();

// A painter object of one call, given back through its own last operation.
template <typename Interface>
struct PainterRelease {
  void operator()(Interface* object) const { object->Release(); }
};
template <typename Interface>
using PainterObject = std::unique_ptr<Interface, PainterRelease<Interface>>;

PainterObject<ISourceControlUserUI> CreatePainterUserUI();
PainterObject<ISourceControlFile> CreatePainterFile();
PainterObject<ISourceControlCompiler> CreatePainterCompiler();

// A text of the painter's string table; empty when it lacks the id or there is no painter.
std::u16string LoadUserUIString(LONG id);

// Results of the questions: 0 the user confirmed; 1 cancelled, or no painter to ask.
enum : LONG { kConfirmed = 0, kNotConfirmed = 1 };

LONG AskCommitComment(const std::u16string& caption, const std::u16string& location, ITaskData* taskData,
                      std::u16string& comment, LONG& option, IUnknown* ideObject, LONG captionId);
LONG ConfirmAddToSourceControl(std::u16string& comment, IUnknown* ideObject, ITaskData* taskData);
LONG ConfirmAddLocalFolder(std::u16string& comment, IUnknown* ideObject, ITaskData* taskData);
LONG ConfirmUploadLibraries(std::u16string& comment, IUnknown* ideObject, ITaskData* taskData);
LONG ConfirmSvnCommit(ITaskData* taskData, std::u16string& comment, LONG& keepLocks, IUnknown* ideObject);
LONG ConfirmSvnGetLock(std::u16string& comment, IUnknown* ideObject, ITaskData* taskData);
LONG ConfirmGitCommit(std::u16string& comment, IUnknown* ideObject, ITaskData* taskData);
LONG ConfirmSvnResolve(IUnknown* ideObject, ITaskData* taskData);
LONG ConfirmSvnRevert(IUnknown* ideObject, ITaskData* taskData);
LONG ConfirmSvnReleaseLock(IUnknown* ideObject, ITaskData* taskData);
LONG ConfirmGitResolve(IUnknown* ideObject, ITaskData* taskData);
LONG ConfirmGitRevert(IUnknown* ideObject, ITaskData* taskData);

LONG AskSvnLogin(const std::u16string& workspacePath, IUnknown* ideObject);
LONG AskGitLogin(const std::u16string& workspacePath, IUnknown* ideObject);
LONG AskConnectWorkspace(IUnknown* ideObject);
LONG AskGitAuthor(GIT_USER_INFO& record, IUnknown* ideObject);
LONG ReadGitAuthorInfo(IUnknown* ideObject, std::u16string& author, std::u16string& email);

// Fills an empty list with the stored Subversion and Git records; false when it already held records.
bool LoadUserInfo(USER_INFO_LIST& list);
void ReleaseObjectArray(USER_INFO_LIST& list);
USER_INFO* FindObjectById(LONG kind, const USER_INFO_LIST& list);
// The workspace's "ServerURL"; 1 when set.
int GetServerUrlText(std::u16string& text);
// The folder of the IDE object's workspace file; 1 when its path was read.
int GetItemFolderText(IUnknown* ideObject, std::u16string& text);

}  // namespace SourceControlNS
