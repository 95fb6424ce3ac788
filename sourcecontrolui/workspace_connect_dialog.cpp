// workspace_connect_dialog.cpp - the log-on and Connect to Workspace dialog.
#include "sourcecontrolui/workspace_connect_dialog.h"

#include <qxsys190/ide_messages.h>
#include <url_credentials.h>
#include <win/paths.h>
#include <win/shell.h>

#include <algorithm>
#include <iterator>

#include "framework/framework_texts.h"
#include "framework/menus/source_control_engine.h"
#include "framework/module_instance.h"
#include "sourcecontrolui/commit_confirm_dialog.h"
#include "sourcecontrolui/dialog_helpers.h"
#include "sourcecontrolui/source_control_file.h"

namespace SourceControlNS {
namespace {

constexpr int kMessageCapacity = 260;
constexpr int kSetTextCapacity = 200;
constexpr int kCheckoutCapacity = MAX_PATH;
constexpr int kFooterNameLength = 120;
constexpr WORD kSmallIcon = 1072;
constexpr LONG kWarningKind = 2;
constexpr LONG kSuccessKind = 1;
// Nonzero, so callers take it as a failure, and ReportEngineResult shows its general message for
// it.
constexpr LONG kNoEngine = -1;

// Ids of string resources, loaded either into the message table or directly where a text is
// needed.
enum : UINT {
  kCaptionSourceControl = 175,
  kUrlEmpty = 174,
  kNameEmpty = 180,
  kConnectionSucceeded = 181,
  kCannotConnect = 182,
  kUrlInvalid = 183,
  kAuthorEmpty = 184,
  kEmailEmpty = 185,
  kOperationFailed = 186,
  kCaptionLogin = 187,
  kCaptionTestConnection = 188,
  kWorkspaceNotFound = 242,
  kCheckoutEmpty = 189,
  kFolderMissing = 191,
  kTextSubversion = 111,
  kTextGit = 112,
  kHintRepositoryName = 115,
  kGroupConnect = 118,
  kGroupLogin = 142,
  kFooterSubversion = 908,
  kFooterGit = 909,
};

// The position here is the index into m_messages, which holds kMessageCount (14) texts. A new id
// needs that count raised as well.
constexpr UINT kMessageIds[] = {kCaptionSourceControl, kUrlEmpty,           kNameEmpty,       kConnectionSucceeded,
                                kCannotConnect,        kUrlInvalid,         kAuthorEmpty,     kEmailEmpty,
                                kOperationFailed,      kCaptionLogin,       kCaptionTestConnection,
                                kWorkspaceNotFound,    kCheckoutEmpty,      kFolderMissing};

// Where each control's text lives in the records; -1 where the system keeps none.
struct FieldRow {
  int control;
  int git;
  int svnLogin;
  int svnConnect;
};
// The constructor reads row 1 as the repository name, so that row must keep its place. Only the
// URL differs between the two Subversion modes: log-on uses kUrl, connect uses kServerUrl.
constexpr FieldRow kFieldRows[] = {
    {kWsUrl, GIT_USER_INFO::kUrl, SVN_USER_INFO::kUrl, SVN_USER_INFO::kServerUrl},
    {kWsRepositoryName, GIT_USER_INFO::kRepository, SVN_USER_INFO::kRepository, SVN_USER_INFO::kRepository},
    {kWsUserId, GIT_USER_INFO::kUserName, SVN_USER_INFO::kUserName, SVN_USER_INFO::kUserName},
    {kWsPassword, GIT_USER_INFO::kPassword, SVN_USER_INFO::kPassword, SVN_USER_INFO::kPassword},
    {kWsAuthorName, GIT_USER_INFO::kAuthor, -1, -1},
    {kWsAuthorEmail, GIT_USER_INFO::kEmail, -1, -1},
    {kWsCheckoutFolder, GIT_USER_INFO::kLocalFolder, SVN_USER_INFO::kLocalFolder, SVN_USER_INFO::kLocalFolder},
};

// Any system other than Git is read with the Subversion columns; for Git the mode makes no
// difference.
int FieldOf(const FieldRow& row, LONG system, LONG mode) {
  if (system == kSystemGit) return row.git;
  return mode == CDownloadAndUploadWorkspaceDialog::kLogin ? row.svnLogin : row.svnConnect;
}

// The pointer leads into the record itself, so writing through it changes the caller's data. The
// field index must come from the column of the record's own kind, which holds because
// CurrentRecord looks records up by m_system. Null means no record or a field that system does not
// keep.
WCHAR* RecordField(USER_INFO* record, int field) {
  if (!record || field < 0) return nullptr;
  if (record->GetKind() == kSystemGit) return static_cast<GIT_USER_INFO*>(record)->fields[field];
  return static_cast<SVN_USER_INFO*>(record)->fields[field];
}

bool IsDirectory(const std::u16string& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsDriveLetter(WCHAR c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

}  // namespace

// The name is copied from the record of the starting system and shown in log-on mode before the
// fields are filled.
CDownloadAndUploadWorkspaceDialog::CDownloadAndUploadWorkspaceDialog(IdeContext* owner, LONG system, LONG mode,
                                                                     USER_INFO_LIST* records)
    : CSourceControlDialog(owner, qxlib::ModuleInstance()),
      m_system(system == 0 ? kSystemSubversion : system),
      m_mode(mode == 0 ? kConnect : mode),
      m_records(records) {
  m_templateId = 101;
  if (const WCHAR* name = RecordField(CurrentRecord(), FieldOf(kFieldRows[1], m_system, m_mode)); name && name[0]) {
    std::u16string_view text(name);
    // Cut to MAX_PATH - 1 characters so that the zero-initialised array keeps its terminator.
    text = text.substr(0, MAX_PATH - 1);
    std::copy(text.begin(), text.end(), m_workspaceName);
  }
}

// Defined here because the header only forward-declares CHintTextEdit, and unique_ptr needs the
// complete type to delete it.
CDownloadAndUploadWorkspaceDialog::~CDownloadAndUploadWorkspaceDialog() = default;

// Looked up afresh on each call, since the user can change m_system in connect mode. The result
// may be null, and the users of the record allow for that.
USER_INFO* CDownloadAndUploadWorkspaceDialog::CurrentRecord() const {
  return FindUserInfoByKind(m_records, m_system);
}

// For WM_CTLCOLOREDIT, lParam is the edit control and wParam its device context, and the result is
// a background brush. Returning 0 leaves the other edit fields, and the name field without a hint,
// to the default colours.
INT_PTR CDownloadAndUploadWorkspaceDialog::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_CTLCOLOREDIT) return CSourceControlDialog::OnMessage(message, wParam, lParam);
  if (!m_hint || reinterpret_cast<HWND>(lParam) != GetDlgItem(m_dialog, kWsRepositoryName)) return 0;
  return reinterpret_cast<INT_PTR>(m_hint->GetTextColour(reinterpret_cast<HDC>(wParam)));
}

void CDownloadAndUploadWorkspaceDialog::LoadMessages() {
  for (size_t i = 0; i < std::size(kMessageIds); ++i)
    m_messages[i] = qxlib::LoadModuleText(kMessageIds[i], kMessageCapacity);
}

// The id must be one listed in kMessageIds; there is no fallback text for others.
const std::u16string& CDownloadAndUploadWorkspaceDialog::Message(UINT id) const {
  const UINT* found = std::find(std::begin(kMessageIds), std::end(kMessageIds), id);
  return m_messages[found - std::begin(kMessageIds)];
}

// The order matters. Messages are loaded before the validator takes them, the heights are measured
// before anything moves, the hint exists before the fields are filled, and the footer comes last
// because it reads the repository name.
BOOL CDownloadAndUploadWorkspaceDialog::OnInitDialog() {
  LoadMessages();
  m_validator.SetWindow(m_dialog);
  for (auto [control, message] : {std::pair{kWsUrl, kUrlEmpty}, {kWsRepositoryName, kNameEmpty},
                                  {kWsCheckoutFolder, kCheckoutEmpty}, {kWsAuthorName, kAuthorEmpty},
                                  {kWsAuthorEmail, kEmailEmpty}})
    m_validator.AddMessage(static_cast<UINT>(control), Message(message));

  SetWindowTextW(m_dialog, m_title.c_str());
  SetFieldText(kWsUpperGroup, qxlib::LoadTextString(m_mode == kConnect ? kGroupConnect : kGroupLogin,
                                                    kSetTextCapacity).c_str());
  const std::u16string systemText = qxlib::LoadTextString(m_system == kSystemGit ? kTextGit : kTextSubversion,
                                                          kSetTextCapacity);
  SetFieldText(kWsSystemName, systemText.c_str());

  const RECT author = ChildRectInParent(m_dialog, GetDlgItem(m_dialog, kWsAuthorName));
  const RECT local = ChildRectInParent(m_dialog, GetDlgItem(m_dialog, kWsLocalGroup));
  const RECT footer = ChildRectInParent(m_dialog, GetDlgItem(m_dialog, kWsFooter));
  // The height is taken from the top of the author name field to the bottom of the lower group.
  // With the field at 200 and the group ending at 260, the layout shifts by 60 each time the
  // system changes.
  m_authorHeight = local.bottom - author.top;
  m_footerHeight = footer.bottom - footer.top;
  // The template is drawn for Git, so only another system needs a shift. Calling this for Git
  // would enlarge the dialog by the author rows it already has.
  if (m_system != kSystemGit) LayOutForSystem();
  LayOutForMode();
  m_laidOutSystem = m_system;

  // OnSystemChanged reads index 0 as Subversion, so the two entries must keep this order.
  HWND list = GetDlgItem(m_dialog, kWsSystemList);
  for (UINT id : {kTextSubversion, kTextGit})
    SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(qxlib::LoadTextString(id, kSetTextCapacity).c_str()));
  SendMessageW(list, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(systemText.c_str()));

  // A log-on is for a given workspace, so its name and folder are shown but locked. No hint is
  // created in this mode, and later code takes a null m_hint to mean that the name field holds
  // plain text.
  if (m_mode == kLogin) {
    EnableWindow(GetDlgItem(m_dialog, kWsCheckoutFolder), FALSE);
    EnableWindow(GetDlgItem(m_dialog, kWsBrowse), FALSE);
    SetDlgItemTextW(m_dialog, kWsRepositoryName, m_workspaceName);
    EnableWindow(GetDlgItem(m_dialog, kWsRepositoryName), FALSE);
  } else {
    m_hint = std::make_unique<CHintTextEdit>();
    m_hint->AttachToItem(m_dialog, kWsRepositoryName,
                         qxlib::LoadTextString(kHintRepositoryName, kSetTextCapacity).c_str());
  }
  FillFromRecord();
  SetFooter();

  SysInitDialog(m_owner, m_dialog);
  if (HICON icon = static_cast<HICON>(LoadImageW(m_instance, MAKEINTRESOURCEW(kSmallIcon), IMAGE_ICON, 16, 16, 0)))
    SendMessageW(m_dialog, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
  return TRUE;
}

// Hiding and disabling go together because a control that is merely hidden can still be reached
// through its keyboard mnemonic.
void CDownloadAndUploadWorkspaceDialog::ShowControl(int id, bool show) {
  HWND control = GetDlgItem(m_dialog, id);
  ShowWindow(control, show ? SW_SHOW : SW_HIDE);
  EnableWindow(control, show ? TRUE : FALSE);
}

// SetWindowPos places a child in its parent's client coordinates, hence the conversion before the
// offset is added.
void CDownloadAndUploadWorkspaceDialog::MoveControl(int id, int offset) {
  HWND control = GetDlgItem(m_dialog, id);
  const RECT rect = ChildRectInParent(m_dialog, control);
  SetWindowPos(control, nullptr, rect.left, rect.top + offset, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The screen rectangle serves only for the size; the position is left alone. A height that would
// go below zero becomes 0.
void CDownloadAndUploadWorkspaceDialog::ResizeHeight(HWND window, int offset) {
  RECT rect{};
  GetWindowRect(window, &rect);
  SetWindowPos(window, nullptr, 0, 0, rect.right - rect.left, std::max(0, static_cast<int>(rect.bottom - rect.top) + offset),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The author rows belong to Git only: the lower group and the dialog grow or shrink by their height.
void CDownloadAndUploadWorkspaceDialog::LayOutForSystem() {
  // The shifts are relative to the current layout, so a second run for the same system would move
  // everything twice.
  if (m_system == m_laidOutSystem) return;
  const int offset = m_system == kSystemGit ? m_authorHeight : -m_authorHeight;
  ResizeHeight(GetDlgItem(m_dialog, kWsLocalGroup), offset);
  ResizeHeight(m_dialog, offset);
  // These lie below the group that changes height, so they move by the same amount: with an author
  // height of 60, up 60 for Subversion and down 60 again for Git.
  for (int id : {int(kWsFooter), IDOK, IDCANCEL}) MoveControl(id, offset);
  SysInitDialog(m_owner, m_dialog);
  const bool git = m_system == kSystemGit;
  for (int id : {kWsAuthorNameLabel, kWsAuthorEmailLabel, kWsAuthorName, kWsAuthorEmail}) ShowControl(id, git);
  m_laidOutSystem = m_system;
}

// Meant to run once, from OnInitDialog: the shifts are relative and nothing guards against a
// repeat. In connect mode the footer is reduced to zero height and the buttons move up into its
// place. The system is then picked from the list, while a log-on shows it as fixed text.
void CDownloadAndUploadWorkspaceDialog::LayOutForMode() {
  const bool connect = m_mode == kConnect;
  if (connect) {
    ResizeHeight(GetDlgItem(m_dialog, kWsFooter), -m_footerHeight);
    ResizeHeight(m_dialog, -m_footerHeight);
    MoveControl(IDOK, -m_footerHeight);
    MoveControl(IDCANCEL, -m_footerHeight);
  }
  ShowControl(kWsSystemList, connect);
  ShowControl(kWsSystemName, !connect);
}

void CDownloadAndUploadWorkspaceDialog::SetFieldText(int id, LPCWSTR text) { SetDlgItemTextW(m_dialog, id, text); }

// The capacity includes the terminator, so 260 yields at most 259 characters. GetDlgItemTextW
// returns the length without it, and the resize drops the unused rest.
std::u16string CDownloadAndUploadWorkspaceDialog::FieldText(int id, int capacity) const {
  std::u16string text(static_cast<size_t>(capacity), u'\0');
  text.resize(static_cast<size_t>(GetDlgItemTextW(m_dialog, id, text.data(), capacity)));
  return text;
}

// While the hint shows the field reads as empty.
std::u16string CDownloadAndUploadWorkspaceDialog::RepositoryName() const {
  if (!m_hint) return FieldText(kWsRepositoryName);
  WCHAR text[kFieldCapacity] = {};
  m_hint->GetText(text, kFieldCapacity);
  text[kFieldCapacity - 1] = 0;
  return text;
}

// Runs at start and after each change of system. Without a record the fields keep what they show,
// and so do fields the new system has no column for.
void CDownloadAndUploadWorkspaceDialog::FillFromRecord() {
  USER_INFO* record = CurrentRecord();
  if (!record) return;
  for (const FieldRow& row : kFieldRows) {
    const WCHAR* text = RecordField(record, FieldOf(row, m_system, m_mode));
    if (!text || !GetDlgItem(m_dialog, row.control)) continue;
    if (row.control != kWsRepositoryName || !m_hint) {
      SetFieldText(row.control, text);
    } else if (text[0]) {
      m_hint->Update(0);
      SetFieldText(row.control, text);
    } else {
      m_hint->Update(1);  // a field showing its hint already keeps it
    }
  }
  TakeCredentialsOutOfUrl();
}

// A user and password typed into the URL move into their own fields where those are empty: the URL field, the
// record and the engine then have the URL without them, and the password is kept as the Password field's is.
void CDownloadAndUploadWorkspaceDialog::TakeCredentialsOutOfUrl() {
  const std::u16string typed = FieldText(kWsUrl);
  const UrlCredentials parts = SplitUrlCredentials(typed);
  // An unchanged URL carried no credentials, so the fields are left as they are.
  if (parts.url == typed) return;
  // Each field is judged on its own. A value already present wins, and its counterpart from the
  // URL is dropped.
  if (FieldText(kWsUserId).empty()) SetFieldText(kWsUserId, parts.user.c_str());
  if (FieldText(kWsPassword).empty()) SetFieldText(kWsPassword, parts.password.c_str());
  SetFieldText(kWsUrl, parts.url.c_str());
}

// Only the Subversion text contains the repository name. That name is cut to 120 characters, which
// together with a format of up to 260 fits the buffer of 520.
void CDownloadAndUploadWorkspaceDialog::SetFooter() {
  std::u16string footer;
  if (m_system == kSystemGit) {
    footer = qxlib::LoadTextString(kFooterGit, kMessageCapacity);
  } else {
    const std::u16string format = qxlib::LoadTextString(kFooterSubversion, kMessageCapacity);
    const std::u16string name = RepositoryName().substr(0, kFooterNameLength);
    WCHAR text[kMessageCapacity * 2] = {};
    FormatText(text, kMessageCapacity * 2, format.c_str(), name.c_str());
    footer = text;
  }
  SetFieldText(kWsFooter, footer.c_str());
}

// Stores only the record of the system selected at the end. It is called from OnDestroy; OnOk does
// not write the record itself.
void CDownloadAndUploadWorkspaceDialog::WriteBackRecord() {
  USER_INFO* record = CurrentRecord();
  if (!record) return;
  const bool git = m_system == kSystemGit;
  for (const FieldRow& row : kFieldRows) {
    if (row.control == kWsCheckoutFolder) continue;  // the engine learns it from the hand-over
    // A Subversion log-on keeps the workspace name the engine gave.
    if (!git && row.control == kWsRepositoryName && m_mode == kLogin) continue;
    WCHAR* field = RecordField(record, FieldOf(row, m_system, m_mode));
    if (!field) continue;
    const std::u16string text = row.control == kWsRepositoryName ? RepositoryName() : FieldText(row.control);
    // Longer text is cut so that the terminator still fits into the record's fixed array.
    const size_t length = std::min(text.size(), static_cast<size_t>(kFieldCapacity - 1));
    std::copy_n(text.begin(), length, field);
    field[length] = 0;
  }
}

// The credentials leave the URL before the record is written, so the stored URL is without them.
// The hint object goes last because RepositoryName still reads through it during the write.
BOOL CDownloadAndUploadWorkspaceDialog::OnDestroy() {
  if (m_hint) m_hint->Update(0);
  TakeCredentialsOutOfUrl();
  WriteBackRecord();
  m_hint.reset();
  return 0;
}

// A focusId of 0 leaves the focus alone, for messages that no single field can cure. The header
// gives the default caption as 175, which must stay equal to kCaptionSourceControl.
void CDownloadAndUploadWorkspaceDialog::Warn(UINT messageId, int focusId, UINT captionId) {
  ShowSourceControlMessage(kWarningKind, m_dialog, Message(captionId).c_str(), Message(messageId).c_str());
  if (focusId) FocusAndSelect(focusId);
}

// Expects a nonzero code; callers handle 0 as success beforehand. Codes not listed, kNoEngine
// among them, get the general message under the log-in caption.
void CDownloadAndUploadWorkspaceDialog::ReportEngineResult(LONG code) {
  switch (code) {
    case 4: return Warn(kAuthorEmpty, kWsAuthorName);
    case 5: return Warn(kEmailEmpty, kWsAuthorEmail);
    case 7: return Warn(kCannotConnect, 0);
    case 8: return Warn(kUrlInvalid, kWsUrl);
    case 16:
    case 20: return Warn(kWorkspaceNotFound, kWsCheckoutFolder);
    default: return Warn(kOperationFailed, 0, kCaptionLogin);
  }
}

BOOL CDownloadAndUploadWorkspaceDialog::OnCommand(int code, int id, HWND control) {
  switch (id) {
    case kWsSystemList:
      if (code == CBN_SELCHANGE && m_mode == kConnect) OnSystemChanged();
      return TRUE;
    case kWsRepositoryName:
      // The hint is updated both when the field gains the focus and when it loses it.
      if (m_hint && (code == EN_SETFOCUS || code == EN_KILLFOCUS)) m_hint->Update(-1);
      return TRUE;
    case kWsBrowse:
      if (code == BN_CLICKED) OnBrowse();
      return TRUE;
    case kWsTestConnection:
      if (code == BN_CLICKED) OnTestConnection();
      return TRUE;
    default:
      return CSourceControlDialog::OnCommand(code, id, control);
  }
}

// The layout changes first, then the fields are reloaded from the new system's record, replacing
// what was typed wherever that record has a field. The footer needs no refresh, as this runs in
// connect mode only, where it has no height.
void CDownloadAndUploadWorkspaceDialog::OnSystemChanged() {
  const LRESULT selected = SendMessageW(GetDlgItem(m_dialog, kWsSystemList), CB_GETCURSEL, 0, 0);
  m_system = selected == 0 ? kSystemSubversion : kSystemGit;
  LayOutForSystem();
  FillFromRecord();
}

void CDownloadAndUploadWorkspaceDialog::OnBrowse() {
  // The folder picker's title is the text of the dialog's own control 1038. The string must
  // outlive the call, since BROWSEINFOW only points to it.
  const std::u16string title = FieldText(1038, kMessageCapacity);
  BROWSEINFOW info{};
  info.hwndOwner = m_dialog;
  info.lpszTitle = title.c_str();
  // BIF_NEWDIALOGSTYLE requires OLE to be initialised on the calling thread.
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_DONTGOBELOWDOMAIN | BIF_EDITBOX | BIF_NEWDIALOGSTYLE;
  PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
  if (!chosen) return;
  WCHAR path[MAX_PATH] = {};
  // Fails for a choice that is not a file system folder, and the field then keeps its text. The id
  // list belongs to the caller and is freed either way.
  if (SHGetPathFromIDListW(chosen, path)) SetFieldText(kWsCheckoutFolder, path);
  CoTaskMemFree(chosen);
}

// The URL and, in connect mode or on OK, the repository name must be filled.
bool CDownloadAndUploadWorkspaceDialog::CheckConnectFields(bool nameInBothModes) {
  if (FieldText(kWsUrl).empty()) {
    Warn(kUrlEmpty, kWsUrl);
    return false;
  }
  if ((nameInBothModes || m_mode == kConnect) && RepositoryName().empty()) {
    Warn(kNameEmpty, kWsRepositoryName);
    return false;
  }
  return true;
}

// Tries the connection with the typed values and hands nothing over, so OK still has to do that.
void CDownloadAndUploadWorkspaceDialog::OnTestConnection() {
  TakeCredentialsOutOfUrl();
  if (!CheckConnectFields(false)) return;
  const std::u16string user = FieldText(kWsUserId), password = FieldText(kWsPassword), url = FieldText(kWsUrl);
  IHelper* helper = qxlib::EngineHelper();
  LONG result = kNoEngine;
  if (helper)
    result = m_system == kSystemSubversion ? helper->ListSvnRepository(user.c_str(), password.c_str(), url.c_str())
                                           : helper->TestGitConnection(user.c_str(), password.c_str(), url.c_str());
  if (result != 0) return ReportEngineResult(result);
  ShowSourceControlMessage(kSuccessKind, m_dialog, Message(kCaptionTestConnection).c_str(),
                           Message(kConnectionSucceeded).c_str());
}

// Every missing folder of the path is made, from the shortest; false at the first that cannot be.
bool CDownloadAndUploadWorkspaceDialog::MakeCheckoutFolder(const std::u16string& typed) {
  if (typed.size() < 4 || !IsDriveLetter(typed[0]) || typed[1] != u':') return false;
  std::u16string path = typed;
  if (path.back() != u'\\') path += u'\\';
  for (size_t at = 4; at < path.size(); ++at) {
    if (path[at] != u'\\') continue;
    const std::u16string prefix = path.substr(0, at + 1);
    // A file of the same name is not a directory, so creation is tried, fails and ends the loop.
    // Folders made before that point remain.
    if (!IsDirectory(prefix) && !CreateDirectoryW(prefix.c_str(), nullptr)) return false;
  }
  return true;
}

// Only text starting with a slash is mapped. If the mapping gives nothing, the typed text is
// returned, and MakeCheckoutFolder then refuses it for want of a drive letter.
std::u16string CDownloadAndUploadWorkspaceDialog::CheckoutFolder() const {
  const std::u16string typed = FieldText(kWsCheckoutFolder, kCheckoutCapacity);
  if (typed.empty() || typed[0] != u'/') return typed;
  const std::u16string mapped = platform::FromHostPath(text::ToUtf8(typed));
  return mapped.empty() ? typed : mapped;
}

// Checks run from cheap to costly, and any failure returns with the dialog still open for
// correction. The folder is created before HandOver passes its path to the engine.
void CDownloadAndUploadWorkspaceDialog::OnOk() {
  TakeCredentialsOutOfUrl();
  if (!CheckConnectFields(true)) return;
  // The folder is needed only when connecting, and the author's name and email only for Git.
  std::vector<UINT> required;
  if (m_mode == kConnect) required.push_back(kWsCheckoutFolder);
  if (m_system == kSystemGit) required.insert(required.end(), {kWsAuthorName, kWsAuthorEmail});
  std::u16string message;
  UINT failed = 0;
  if (!m_validator.CheckFields(required, message, failed)) {
    ShowSourceControlMessage(kWarningKind, m_dialog, Message(kCaptionSourceControl).c_str(), message.c_str());
    FocusAndSelect(static_cast<int>(failed));
    return;
  }
  if (m_mode == kConnect && !MakeCheckoutFolder(CheckoutFolder()))
    return Warn(kFolderMissing, kWsCheckoutFolder);
  const LONG result = HandOver();
  if (result != 0) return ReportEngineResult(result);
  EndDialog(m_dialog, 1);
}

// Returns 0 on success and otherwise a code for ReportEngineResult. The mode and the system decide
// which engine call receives the values; the checkout folder is passed in connect mode only.
LONG CDownloadAndUploadWorkspaceDialog::HandOver() {
  IHelper* helper = qxlib::EngineHelper();
  if (!helper) return kNoEngine;
  const std::u16string user = FieldText(kWsUserId), password = FieldText(kWsPassword), url = FieldText(kWsUrl);
  const std::u16string author = FieldText(kWsAuthorName), email = FieldText(kWsAuthorEmail);
  if (m_mode == kLogin) {
    if (m_system == kSystemGit)
      return helper->SetServerInfoChecked(kSystemGit, user.c_str(), password.c_str(), url.c_str(), author.c_str(),
                                          email.c_str());
    return helper->SetServerInfo(kSystemSubversion, user.c_str(), password.c_str(), url.c_str());
  }
  const std::u16string folder = NormalisedPath(CheckoutFolder());
  if (m_system == kSystemGit)
    return helper->SetServerInfoWithGitUser(kSystemGit, user.c_str(), password.c_str(), url.c_str(), folder.c_str(),
                                            author.c_str(), email.c_str());
  // Listing the workspace file itself shows that it can be reached before anything is set. Its
  // code is returned unchanged if it is not 0.
  const std::u16string workspaceUrl = url + u"/" + RepositoryName() + u".qxw";
  const LONG listed = helper->ListSvnRepository(user.c_str(), password.c_str(), workspaceUrl.c_str());
  if (listed != 0) return listed;
  // Cutting at the last slash gives the folder that holds the workspace file. The name app leads
  // back to the typed URL, while sub/app leads to its subfolder sub.
  const std::u16string folderUrl = workspaceUrl.substr(0, workspaceUrl.rfind(u'/'));
  return helper->SetServerInfoWithLocalPath(kSystemSubversion, user.c_str(), password.c_str(), folderUrl.c_str(),
                                            folder.c_str());
}

}  // namespace SourceControlNS
