// painter_bridge.cpp - the engine's road to the painter library.
#include "bridges/painter_bridge.h"

#include <module_export.h>

#include "config.h"
#include "settings/credentials.h"
#include "bridges/ide_queries.h"
#include "bridges/library_binding.h"
#include "paths/paths.h"
#include "settings/settings.h"

namespace SourceControlNS {
namespace {

// The count passed to the painter. The buffers hold one character more and start zeroed, so a text
// of the full 1000 characters still ends in a terminator.
constexpr LONG kTextCapacity = 1000;

// Each number has two uses: it selects the caption text in LoadUserUIString, and the commit
// dialogs receive it as an argument beside that text.
enum CaptionId : LONG {
  kCaptionConnectWorkspace = 210,
  kCaptionAddToSourceControl = 211,
  kCaptionAddLocalFolder = 212,
  kCaptionSvnLogin = 220,
  kCaptionSvnResolve = 221,
  kCaptionSvnRevert = 222,
  kCaptionSvnCommit = 223,
  kCaptionSvnGetLock = 224,
  kCaptionSvnReleaseLock = 225,
  kCaptionGitLogin = 230,
  kCaptionGitCommit = 231,
  kCaptionGitResolve = 232,
  kCaptionGitRevert = 233,
  kCaptionUploadLibraries = 244,
};

// The cast is unchecked, so the type number must belong to the interface asked for. Without a
// factory the holder is empty, and callers have to test it before use.
template <typename Interface>
PainterObject<Interface> CreatePainterObject(SHORT type) {
  CreateSourceControlInterfaceFunc create = GetPainterLibraryFactory();
  return PainterObject<Interface>(create ? static_cast<Interface*>(create(type)) : nullptr);
}

// Adding a local folder shows the folder of the IDE item; the other captions show the configured
// server address. If the lookup fails the location is empty and the dialog is still shown.
std::u16string LocationText(LONG captionId, IUnknown* ideObject) {
  std::u16string location;
  if (captionId == kCaptionAddLocalFolder)
    GetItemFolderText(ideObject, location);
  else
    GetServerUrlText(location);
  return location;
}

// Joins the caption and location that belong to the id, then leaves the dialog and its results to
// AskCommitComment.
LONG ConfirmWithComment(LONG captionId, std::u16string& comment, LONG& option, IUnknown* ideObject,
                        ITaskData* taskData) {
  return AskCommitComment(LoadUserUIString(captionId), LocationText(captionId, ideObject), taskData, comment, option,
                          ideObject, captionId);
}

// For questions whose callers have no use for the dialog's option: its value is received and
// discarded.
LONG ConfirmWithComment(LONG captionId, std::u16string& comment, IUnknown* ideObject, ITaskData* taskData) {
  LONG dropped = 0;
  return ConfirmWithComment(captionId, comment, dropped, ideObject, taskData);
}

// The counterpart for questions without a comment. A painter that cannot be created counts as a
// refusal, so no operation goes ahead unasked.
LONG ConfirmById(LONG captionId, IUnknown* ideObject, ITaskData* taskData) {
  auto ui = CreatePainterUserUI();
  if (!ui) return kNotConfirmed;
  std::u16string caption = LoadUserUIString(captionId);
  std::u16string location = LocationText(captionId, ideObject);
  return ui->ShowCommitDialogNoComment(ideObject, taskData, caption.c_str(), location.c_str(), captionId)
             ? kConfirmed
             : kNotConfirmed;
}

// Owns the records of a list for one question.
class UserInfoList {
 public:
  // LoadUserInfo accepts only an empty list, which the member's initializer guarantees before this
  // body runs.
  UserInfoList() { LoadUserInfo(m_list); }
  ~UserInfoList() { ReleaseObjectArray(m_list); }
  UserInfoList(const UserInfoList&) = delete;
  UserInfoList& operator=(const UserInfoList&) = delete;
  USER_INFO_LIST* Get() { return &m_list; }
  // The cast relies on the kind: the record found under the Subversion kind must be an
  // SVN_USER_INFO. The pointer belongs to the list and ends with it; the same holds for the Git
  // record below.
  SVN_USER_INFO* Svn() { return static_cast<SVN_USER_INFO*>(FindObjectById(kSystemSubversion, m_list)); }
  GIT_USER_INFO* Git() { return static_cast<GIT_USER_INFO*>(FindObjectById(kSystemGit, m_list)); }

 private:
  USER_INFO_LIST m_list{nullptr, 0};
};

template <typename Record>
void FillFromWorkspace(Record* record, const std::u16string& workspacePath) {
  // Without a workspace path the stored repository and folder stay. Otherwise both are overwritten
  // before the dialog opens, so it offers values taken from the open workspace.
  if (!record || workspacePath.empty()) return;
  SetUserInfoField(record->fields[Record::kRepository], GetFileBaseName(workspacePath));
  std::u16string folder = workspacePath;
  ReplaceByExistingParent(folder);
  SetUserInfoField(record->fields[Record::kLocalFolder], folder);
}

// The log-on dialog of one system over the stored records; the system's record is saved when confirmed.
template <typename Record>
LONG AskLogOn(LONG system, LONG captionId, const std::u16string& workspacePath, IUnknown* ideObject,
              int (*save)(const Record&)) {
  // The list owns the records through the dialog and the save. On a refusal it frees them unsaved,
  // so the values filled in above do not reach the settings.
  UserInfoList list;
  auto* record = static_cast<Record*>(FindObjectById(system, *list.Get()));
  FillFromWorkspace(record, workspacePath);
  std::u16string caption = LoadUserUIString(captionId);
  auto ui = CreatePainterUserUI();
  // The dialog gets the whole list, with the system telling it which record is meant; just that
  // system's record is saved afterwards.
  if (!ui || !ui->ShowLoginDialog(ideObject, system, list.Get(), caption.c_str())) return kNotConfirmed;
  if (record) save(*record);
  return kConfirmed;
}

}  // namespace

// PainterModule keeps the library loaded, so a call here repeats only the lookup of the export,
// and the function stays valid after the return.
CreateSourceControlInterfaceFunc GetPainterLibraryFactory() {
  return QX_EXPORT(PainterModule(), CreateSourceControlInterface);
}

// The numbers 0, 1 and 2 are the factory's types for the user interface, file and compiler
// objects; each must stay paired with its interface.
PainterObject<ISourceControlUserUI> CreatePainterUserUI() { return CreatePainterObject<ISourceControlUserUI>(0); }
PainterObject<ISourceControlFile> CreatePainterFile() { return CreatePainterObject<ISourceControlFile>(1); }
PainterObject<ISourceControlCompiler> CreatePainterCompiler() {
  return CreatePainterObject<ISourceControlCompiler>(2);
}

// Gives an empty text when the painter or the string is not available, so a dialog may open
// without a caption but callers need no error path.
std::u16string LoadUserUIString(LONG id) {
  auto ui = CreatePainterUserUI();
  if (!ui) return {};
  WCHAR buffer[kTextCapacity + 1] = {};
  if (!ui->LoadString(buffer, kTextCapacity, id)) return {};
  return buffer;
}

LONG AskCommitComment(const std::u16string& caption, const std::u16string& location, ITaskData* taskData,
                      std::u16string& comment, LONG& option, IUnknown* ideObject, LONG captionId) {
  // Cleared first so that a missing painter does not leave the caller with an older comment. The
  // option keeps its former value in that case.
  comment.clear();
  auto ui = CreatePainterUserUI();
  if (!ui) return kNotConfirmed;
  WCHAR buffer[kTextCapacity + 1] = {};
  LONG flag = 0;
  LONG answer = ui->ShowCommitDialog(buffer, kTextCapacity, &flag, ideObject, taskData, caption.c_str(),
                                     location.c_str(), captionId);
  // Both results are handed over before the answer is looked at, so a cancelled dialog can also
  // change them. Callers must go by the return value.
  comment = buffer;
  option = flag;
  return answer ? kConfirmed : kNotConfirmed;
}

LONG ConfirmAddToSourceControl(std::u16string& comment, IUnknown* ideObject, ITaskData* taskData) {
  return ConfirmWithComment(kCaptionAddToSourceControl, comment, ideObject, taskData);
}

// The caption id does more than name the dialog here: it makes LocationText show the item's folder
// in place of the server address.
LONG ConfirmAddLocalFolder(std::u16string& comment, IUnknown* ideObject, ITaskData* taskData) {
  return ConfirmWithComment(kCaptionAddLocalFolder, comment, ideObject, taskData);
}

LONG ConfirmUploadLibraries(std::u16string& comment, IUnknown* ideObject, ITaskData* taskData) {
  return ConfirmWithComment(kCaptionUploadLibraries, comment, ideObject, taskData);
}

// The one confirmation here that passes the dialog's option on to its caller, as keepLocks.
LONG ConfirmSvnCommit(ITaskData* taskData, std::u16string& comment, LONG& keepLocks, IUnknown* ideObject) {
  return ConfirmWithComment(kCaptionSvnCommit, comment, keepLocks, ideObject, taskData);
}

LONG ConfirmSvnGetLock(std::u16string& comment, IUnknown* ideObject, ITaskData* taskData) {
  return ConfirmWithComment(kCaptionSvnGetLock, comment, ideObject, taskData);
}

LONG ConfirmGitCommit(std::u16string& comment, IUnknown* ideObject, ITaskData* taskData) {
  return ConfirmWithComment(kCaptionGitCommit, comment, ideObject, taskData);
}

// The resolve, revert and release-lock questions share ConfirmById and differ only in the caption
// id.
LONG ConfirmSvnResolve(IUnknown* ideObject, ITaskData* taskData) {
  return ConfirmById(kCaptionSvnResolve, ideObject, taskData);
}
LONG ConfirmSvnRevert(IUnknown* ideObject, ITaskData* taskData) {
  return ConfirmById(kCaptionSvnRevert, ideObject, taskData);
}
LONG ConfirmSvnReleaseLock(IUnknown* ideObject, ITaskData* taskData) {
  return ConfirmById(kCaptionSvnReleaseLock, ideObject, taskData);
}
LONG ConfirmGitResolve(IUnknown* ideObject, ITaskData* taskData) {
  return ConfirmById(kCaptionGitResolve, ideObject, taskData);
}
LONG ConfirmGitRevert(IUnknown* ideObject, ITaskData* taskData) {
  return ConfirmById(kCaptionGitRevert, ideObject, taskData);
}

// Record type, system and save function must name the same system, because AskLogOn casts the
// record found by kind to this type.
LONG AskSvnLogin(const std::u16string& workspacePath, IUnknown* ideObject) {
  return AskLogOn<SVN_USER_INFO>(kSystemSubversion, kCaptionSvnLogin, workspacePath, ideObject, &SaveSvnUserInfo);
}

LONG AskGitLogin(const std::u16string& workspacePath, IUnknown* ideObject) {
  return AskLogOn<GIT_USER_INFO>(kSystemGit, kCaptionGitLogin, workspacePath, ideObject, &SaveGitUserInfo);
}

// Unlike the log-on dialogs, this one fills in nothing from a workspace. When confirmed it saves
// the Subversion and the Git record, although the call names Subversion as its system.
LONG AskConnectWorkspace(IUnknown* ideObject) {
  UserInfoList list;
  std::u16string caption = LoadUserUIString(kCaptionConnectWorkspace);
  auto ui = CreatePainterUserUI();
  if (!ui || !ui->ShowConnectWorkspaceDialog(ideObject, kSystemSubversion, list.Get(), caption.c_str()))
    return kNotConfirmed;
  if (SVN_USER_INFO* svn = list.Svn()) SaveSvnUserInfo(*svn);
  if (GIT_USER_INFO* git = list.Git()) SaveGitUserInfo(*git);
  return kConfirmed;
}

// The dialog writes straight into the caller's record, so edits may remain there after a refusal;
// saving is up to the caller.
LONG AskGitAuthor(GIT_USER_INFO& record, IUnknown* ideObject) {
  auto ui = CreatePainterUserUI();
  if (!ui) return kNotConfirmed;
  LONG answer = ui->ShowGitUserInfoDialog(ideObject, record.fields[GIT_USER_INFO::kAuthor], USER_INFO::kFieldLength,
                                          record.fields[GIT_USER_INFO::kEmail], USER_INFO::kFieldLength, 0);
  // The dialog may fill a field to the brim; the last character stays the terminator.
  record.fields[GIT_USER_INFO::kAuthor][USER_INFO::kFieldLength - 1] = 0;
  record.fields[GIT_USER_INFO::kEmail][USER_INFO::kFieldLength - 1] = 0;
  return answer ? kConfirmed : kNotConfirmed;
}

// Author and email are handed back whatever the answer, and without a painter they are the stored
// values. Only a confirmed answer writes them to the settings.
LONG ReadGitAuthorInfo(IUnknown* ideObject, std::u16string& author, std::u16string& email) {
  auto record = std::make_unique<GIT_USER_INFO>();
  LoadGitUserInfo(*record);
  LONG answer = AskGitAuthor(*record, ideObject);
  author = record->fields[GIT_USER_INFO::kAuthor];
  email = record->fields[GIT_USER_INFO::kEmail];
  if (answer == kConfirmed) SaveGitUserInfo(*record);
  return answer;
}

bool LoadUserInfo(USER_INFO_LIST& list) {
  // A filled list is refused, since overwriting its pointers would leak the records it owns.
  if (list.count != 0 || list.records) return false;
  // The holders own the records while the settings are read, so an exception there frees them.
  // Ownership passes to the list when the array is made.
  auto svn = std::make_unique<SVN_USER_INFO>();
  auto git = std::make_unique<GIT_USER_INFO>();
  LoadSvnUserInfo(*svn);
  LoadGitUserInfo(*git);
  list.records = new USER_INFO*[2]{svn.release(), git.release()};
  list.count = 2;
  return true;
}

// Leaves the list null and zero, so a second call does nothing and LoadUserInfo accepts the list
// again.
void ReleaseObjectArray(USER_INFO_LIST& list) {
  for (LONG i = 0; i < list.count; ++i) delete list.records[i];
  delete[] list.records;
  list.records = nullptr;
  list.count = 0;
}

// Null entries are skipped and the first record of the kind wins. The list still owns it, so the
// caller must not delete it or use it after ReleaseObjectArray.
USER_INFO* FindObjectById(LONG kind, const USER_INFO_LIST& list) {
  for (LONG i = 0; i < list.count; ++i) {
    if (list.records[i] && list.records[i]->GetKind() == kind) return list.records[i];
  }
  return nullptr;
}

int GetServerUrlText(std::u16string& text) {
  text.clear();
  WCHAR buffer[USER_INFO::kFieldLength] = {};
  CConfig config;
  // GetProperty reports success as 0, the reverse of this function's own 1 for success.
  if (config.GetProperty(kSettingServerUrlAgain, kKindText, buffer, USER_INFO::kFieldLength) != 0) return 0;
  text = buffer;
  return 1;
}

int GetItemFolderText(IUnknown* ideObject, std::u16string& text) {
  // QueryIdeItem has already emptied the text when it fails, so no stale path is left for the
  // caller.
  if (!QueryIdeItem(ideObject, text)) return 0;
  ResolveFolderPath(text);
  return 1;
}

}  // namespace SourceControlNS
