// settings_pages.cpp - the diff viewer and show-log pages of the source-control settings dialog.
#include "sourcecontrolui/settings_pages.h"

#include "sourcecontrolui/source_control_file.h"

namespace SourceControlNS {
namespace {

// Runs the diff viewer and show-log pages of the settings dialog as child dialogs over the stored
// settings. Create must come before SetUp, since SetUp works on the page window; Procedure then
// routes that window's messages to the page object's virtual methods. SetUp reads the stored keys
// into the fields, the user's changes stay in the controls, and Save checks the program path
// before it writes. Which keys are used depends on the system number, and a system other than
// Subversion or Git has none, so nothing is read or written for it.
enum PageControl : int {
  kDiffTitle = 120,
  kDiffProgramPath = 121,
  kDiffBrowse = 122,
  kDiffToolList = 125,
  kDiffArguments = 126,
  kDiffExecutable = 128,
  kDiffNote = 131,
  kLogTitle = 127,
  // This is the same number as kDiffExecutable. The two controls sit on different pages, and each
  // lookup goes through its own page window, so they do not clash.
  kLogProgramPath = 128,
  kLogBrowse = 129,
  kLogDescription = 136,
};
constexpr UINT kArgumentsHintText = 904;
constexpr UINT kToolNameHintText = 905;
constexpr UINT kSvnLogDescription = 900;
constexpr UINT kGitLogDescription = 901;
constexpr UINT kKnownToolNote = 1068;
constexpr UINT kOtherToolNote = 1069;
// Index of the "Other" row in DiffToolTable: one default row, then eight named tools in rows 1 to
// 8, then "Other" in row 9. Adding or removing a tool means changing this number too.
constexpr int kOtherTool = 9;
constexpr int kFieldCapacity = 260;
constexpr int kChooserCapacity = 520;
// Character output and clip precision of the pages' title font.
constexpr BYTE kTitleOutputPrecision = 2;
constexpr BYTE kTitleClipPrecision = 1;

// The profile keys of one system's diff settings.
struct DiffKeys {
  LPCWSTR toolName, tools, program, arguments;
};
constexpr DiffKeys kSvnDiffKeys = {u"SvnToolName", u"SVNDiffTools", u"SvnDiffProgram", u"SvnDiffProgramArguments"};
constexpr DiffKeys kGitDiffKeys = {u"GitToolName", u"GitDiffTools", u"GitDiffProgram", u"GitDiffProgramArguments"};

// The result is null for a system without keys, so callers test it before use.
const DiffKeys* DiffKeysOf(LONG system) {
  return system == kSystemSubversion ? &kSvnDiffKeys : system == kSystemGit ? &kGitDiffKeys : nullptr;
}

LPCWSTR LogKeyOf(LONG system) {
  return system == kSystemSubversion ? u"SvnShowLogProgram" : system == kSystemGit ? u"GitShowLogProgram" : nullptr;
}

// The pages read and write through the same settings object the engine asks.
std::u16string ReadSetting(LPCWSTR key) {
  // The buffer starts zeroed, so a lookup that writes nothing into it reads as an empty string.
  WCHAR value[kFieldCapacity] = {};
  auto* file = new CSourceControlFile;
  if (!file) return {};
  file->GetSetting(key, value);
  file->Release();
  return value;
}

void WriteSetting(LPCWSTR key, const std::u16string& value) {
  auto* file = new CSourceControlFile;
  if (!file) return;
  file->SetSetting(key, value.c_str());
  file->Release();
}

}  // namespace

std::vector<DiffTool> DiffToolTable(LONG system) {
  if (system != kSystemSubversion && system != kSystemGit) return {};
  std::vector<DiffTool> tools;
  if (system == kSystemSubversion)
    tools.push_back({u"Default (TortoiseSVN 1.9.7)", u"TortoiseProc.exe", u"/command:diff /path:%mine"});
  else
    tools.push_back({u"Default (TortoiseGit 2.6.0.0)", u"TortoiseGitProc.exe", u"/command:diff /path:%mine"});
  // Only row 0 differs between the two systems. The rows below it are shared, which keeps
  // kOtherTool right for both.
  tools.insert(tools.end(),
               {{u"Araxis Merge 2018.4988", u"Compare.exe", u"/max /wait /title1:%bname /title2:%yname %base %mine"},
                {u"Beyond Compare 4.2.4", u"BCompare.exe", u"%base %mine /lefttitle=%bname /righttitle=%yname"},
                {u"DiffMerge 4.2.0", u"sgdm.exe", u"-nosplash -t1=%bname -t2=%yname %base %mine"},
                {u"ExamDiff Pro 9.0.1.8", u"ExamDiff.exe", u"%base %mine /dn1:%bname /dn2:%yname"},
                {u"KDiff3 0.9.98", u"kdiff3.exe", u"%base %mine  --L1 %bname --L2 %yname"},
                {u"SemanticMerge 2.0.120.0", u"semanticmergetool.exe", u"-s=%base -d=%mine"},
                {u"UltraCompare 18.00.0.47", u"uc.exe", u"%base %mine -title1 %bname -title2 %yname"},
                {u"WinMerge 2.14.0.0", u"WinMergeU.exe", u"-e -ub -dl %bname -dr %yname %base %mine"},
                {u"Other", u"", u""}});
  return tools;
}

bool IsValidProgramPath(const std::u16string& path) {
  if (path.empty()) return true;
  // A path that names nothing on disk is refused whatever its extension.
  if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return false;
  // The extension runs from the last point on, even when that point lies in a folder's name.
  const size_t point = path.rfind(u'.');
  // The npos test must come first, because compare throws when its start lies beyond the string.
  // The comparison is case-sensitive: "C:\Tools\diff.exe" passes, while "C:\Tools\diff.EXE" and
  // "C:\Tools\diff" do not.
  return point != std::u16string::npos && path.compare(point, std::u16string::npos, u".exe") == 0;
}

CSettingsPage::CSettingsPage(HINSTANCE instance, LONG system, UINT templateId, int pathId, LPCWSTR chooserTitle)
    : m_instance(instance), m_system(system), m_templateId(templateId), m_pathId(pathId), m_chooserTitle(chooserTitle) {}

CSettingsPage::~CSettingsPage() {
  // OnDestroy clears the handle after deleting the font, so this deletes only a font that is still
  // held.
  if (m_titleFont) DeleteObject(m_titleFont);
}

bool CSettingsPage::Create(HWND dialog) {
  // The object's address travels as the creation parameter, and Procedure stores it in the window.
  // The object must therefore outlive the window. WM_INITDIALOG arrives inside this call, while
  // m_page is still null, which is why filling the page is left to SetUp.
  m_page = CreateDialogParamW(m_instance, MAKEINTRESOURCEW(m_templateId), dialog, Procedure,
                              reinterpret_cast<LPARAM>(this));
  return m_page != nullptr;
}

INT_PTR CALLBACK CSettingsPage::Procedure(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(page, DWLP_USER, lParam);
    // Returning 0 keeps the system from moving the keyboard focus into the page.
    return 0;
  }
  auto* self = reinterpret_cast<CSettingsPage*>(GetWindowLongPtrW(page, DWLP_USER));
  // Messages that arrive before WM_INITDIALOG find no stored object and get the default handling.
  if (!self) return 0;
  switch (message) {
    case WM_CLOSE:
      return 0;
    case WM_DESTROY:
      self->OnDestroy();
      return 0;
    case WM_COMMAND:
      return self->OnCommand(HIWORD(wParam), LOWORD(wParam));
    case WM_CTLCOLOREDIT:
      // For this message a dialog procedure returns the brush itself, and null leaves the default
      // colours.
      return reinterpret_cast<INT_PTR>(self->OnEditColour(reinterpret_cast<HWND>(lParam), reinterpret_cast<HDC>(wParam)));
    default:
      return 0;
  }
}

void CSettingsPage::OnDestroy() {
  if (m_titleFont) DeleteObject(m_titleFont);
  m_titleFont = nullptr;
}

void CSettingsPage::SetTitleFont(int titleId) {
  // The font is created once and kept. WM_SETFONT does not hand it over to the control, so the
  // page has to delete it itself.
  if (!m_titleFont)
    m_titleFont = CreateFontW(-14, -7, 0, 0, 500, FALSE, FALSE, FALSE, DEFAULT_CHARSET, kTitleOutputPrecision,
                              kTitleClipPrecision, DEFAULT_QUALITY, DEFAULT_PITCH, u"微软雅黑");
  SendDlgItemMessageW(m_page, titleId, WM_SETFONT, reinterpret_cast<WPARAM>(m_titleFont), TRUE);
}

void CSettingsPage::ChooseProgram() {
  WCHAR file[kChooserCapacity] = {};
  OPENFILENAMEW choice{};
  choice.lStructSize = sizeof(choice);
  choice.hwndOwner = GetActiveWindow();
  // The filter is a list of label and pattern pairs that ends in two nulls; the literal's own
  // terminator supplies the second one.
  choice.lpstrFilter = u"Programs(*.exe)\0*.exe\0all files\0*.*\0";
  choice.nFilterIndex = 1;
  choice.lpstrFile = file;
  choice.nMaxFile = kChooserCapacity;
  choice.lpstrTitle = m_chooserTitle;
  choice.Flags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
  // When the user cancels, the path field keeps its text.
  if (GetOpenFileNameW(&choice)) SetDlgItemTextW(m_page, m_pathId, file);
}

std::u16string CSettingsPage::Text(int id) const {
  WCHAR text[kFieldCapacity] = {};
  // Text longer than 259 characters is cut to fit the buffer.
  GetDlgItemTextW(m_page, id, text, kFieldCapacity);
  return text;
}

std::u16string CSettingsPage::ModuleText(UINT id) const {
  WCHAR text[1024] = {};
  LoadStringW(m_instance, id, text, 1024);
  return text;
}

std::u16string CSettingsPage::ProgramPath() const { return Text(m_pathId); }

CDiffViewerPage::CDiffViewerPage(HINSTANCE instance, LONG system)
    : CSettingsPage(instance, system, 120, kDiffProgramPath, u"Select show diff application") {}

void CDiffViewerPage::SetUp() {
  // The table has to be filled first, because FindStoredTool and ApplyTool both search or index
  // it.
  m_tools = DiffToolTable(m_system);
  SetTitleFont(kDiffTitle);
  m_argumentsHint.AttachToItem(m_page, kDiffArguments, ModuleText(kArgumentsHintText).c_str());
  m_executableHint.AttachToItem(m_page, kDiffExecutable, ModuleText(kToolNameHintText).c_str());
  m_storedIndex = FindStoredTool();
  ApplyTool(m_storedIndex);
  HWND list = GetDlgItem(m_page, kDiffToolList);
  for (const DiffTool& tool : m_tools) SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(tool.label.c_str()));
  // ApplyTool above already asked for this row, but the list was still empty then, so the
  // selection is made again now that the rows exist. Row numbers in the list are used as indexes
  // into m_tools, so both must keep the same order.
  SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(m_storedIndex), 0);
}

// The first row whose label holds the stored label; "Other" when none does (an empty value matches row 0).
int CDiffViewerPage::FindStoredTool() const {
  const DiffKeys* keys = DiffKeysOf(m_system);
  if (!keys) return 0;
  const std::u16string stored = ReadSetting(keys->tools);
  for (size_t i = 0; i < m_tools.size(); ++i)
    if (m_tools[i].label.find(stored) != std::u16string::npos) return static_cast<int>(i);
  return kOtherTool;
}

void CDiffViewerPage::ApplyTool(int index) {
  const DiffKeys* keys = DiffKeysOf(m_system);
  // CB_GETCURSEL gives -1 when nothing is selected, and that value is turned away here along with
  // a row past the end of the table.
  if (!keys || index < 0 || index >= static_cast<int>(m_tools.size())) return;
  const std::u16string toolName = ReadSetting(keys->toolName);
  const std::u16string program = ReadSetting(keys->program);
  const std::u16string arguments = ReadSetting(keys->arguments);
  // Selecting from code sends no CBN_SELCHANGE, so this does not call back into ApplyTool through
  // OnCommand.
  SendDlgItemMessageW(m_page, kDiffToolList, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  HWND executable = GetDlgItem(m_page, kDiffExecutable);
  HWND argumentsEdit = GetDlgItem(m_page, kDiffArguments);
  // A known tool brings its own program name and arguments, so both fields show the table's values
  // and are locked against typing.
  if (index != kOtherTool) {
    SendMessageW(executable, EM_SETREADONLY, TRUE, 0);
    SendMessageW(argumentsEdit, EM_SETREADONLY, TRUE, 0);
    m_executableHint.Update(0);
    m_argumentsHint.Update(0);
    SetWindowTextW(executable, m_tools[static_cast<size_t>(index)].executable.c_str());
    SetWindowTextW(argumentsEdit, m_tools[static_cast<size_t>(index)].arguments.c_str());
  } else {
    SendMessageW(executable, EM_SETREADONLY, FALSE, 0);
    SendMessageW(argumentsEdit, EM_SETREADONLY, FALSE, 0);
    // The stored name and arguments are the user's own only if "Other" was the stored choice.
    // Otherwise they belong to a known tool, and the fields show their hints instead.
    const bool ownTool = m_storedIndex == kOtherTool;
    auto showStoredOrHint = [&](CHintTextEdit& hint, HWND edit, const std::u16string& stored) {
      if (ownTool && !stored.empty()) {
        hint.Update(0);
        SetWindowTextW(edit, stored.c_str());
      } else {
        hint.Update(1);
      }
    };
    showStoredOrHint(m_executableHint, executable, toolName);
    showStoredOrHint(m_argumentsHint, argumentsEdit, arguments);
  }
  SetDlgItemTextW(m_page, kDiffNote, ModuleText(index != kOtherTool ? kKnownToolNote : kOtherToolNote).c_str());
  // The stored path belongs to the stored tool, so any other choice empties the field. With row 5
  // stored, picking row 8 clears the path and picking row 5 again brings it back.
  if (index != m_storedIndex)
    SetDlgItemTextW(m_page, kDiffProgramPath, u"");
  else if (!program.empty())
    SetDlgItemTextW(m_page, kDiffProgramPath, program.c_str());
}

bool CDiffViewerPage::Save() {
  const DiffKeys* keys = DiffKeysOf(m_system);
  const std::u16string path = Text(kDiffProgramPath);
  // An empty path counts as success but writes nothing, so choosing another tool without giving
  // its program leaves the stored settings unchanged.
  if (!keys || path.empty()) return true;
  // This check stands before the first write, so a refused path leaves all four keys as they were.
  if (!IsValidProgramPath(path)) return false;
  const std::u16string label = Text(kDiffToolList);
  const std::u16string executable = Text(kDiffExecutable);
  const std::u16string arguments = Text(kDiffArguments);
  // The edit may be showing its hint text, which must not be stored as a program name. It is
  // compared with the same module string that SetUp attached, and an empty value is stored in its
  // place.
  const bool namedTool = executable != ModuleText(kToolNameHintText) && !executable.empty() &&
                         IsWindowVisible(GetDlgItem(m_page, kDiffExecutable));
  WriteSetting(keys->toolName, namedTool ? executable : std::u16string());
  WriteSetting(keys->tools, label);
  WriteSetting(keys->program, path);
  WriteSetting(keys->arguments, arguments == ModuleText(kArgumentsHintText) ? std::u16string() : arguments);
  return true;
}

INT_PTR CDiffViewerPage::OnCommand(int code, int id) {
  switch (id) {
    case kDiffBrowse:
      if (code == BN_CLICKED) ChooseProgram();
      return 1;
    case kDiffToolList:
      if (code == CBN_SELCHANGE)
        ApplyTool(static_cast<int>(SendDlgItemMessageW(m_page, kDiffToolList, CB_GETCURSEL, 0, 0)));
      return 1;
    case kDiffArguments:
    case kDiffExecutable:
      if (code == EN_SETFOCUS || code == EN_KILLFOCUS) (id == kDiffArguments ? m_argumentsHint : m_executableHint).Update(-1);
      return 1;
    default:
      return 1;
  }
}

void CDiffViewerPage::OnDestroy() {
  // WM_DESTROY reaches the page before its child controls are destroyed, so the edits still exist
  // while the hints are switched off and released. The base class then deletes the title font.
  m_argumentsHint.Update(0);
  m_executableHint.Update(0);
  m_argumentsHint.ReleaseResources();
  m_executableHint.ReleaseResources();
  CSettingsPage::OnDestroy();
}

HBRUSH CDiffViewerPage::OnEditColour(HWND edit, HDC dc) {
  if (edit == m_argumentsHint.Window()) return m_argumentsHint.GetTextColour(dc);
  if (edit == m_executableHint.Window()) return m_executableHint.GetTextColour(dc);
  // Other edits, such as the program path, keep their default colours.
  return nullptr;
}

CShowLogPage::CShowLogPage(HINSTANCE instance, LONG system)
    : CSettingsPage(instance, system, 123, kLogProgramPath, u"Select show log application") {}

void CShowLogPage::SetUp() {
  LoadProgram();
  SetTitleFont(kLogTitle);
  // For any other system the description from the template stays in place.
  if (m_system == kSystemSubversion || m_system == kSystemGit)
    SetDlgItemTextW(m_page, kLogDescription,
                    ModuleText(m_system == kSystemSubversion ? kSvnLogDescription : kGitLogDescription).c_str());
  LoadProgram();
}

void CShowLogPage::LoadProgram() {
  LPCWSTR key = LogKeyOf(m_system);
  // The temporary string lives until the end of the full statement, so its pointer stays valid
  // during the call.
  SetDlgItemTextW(m_page, kLogProgramPath, key ? ReadSetting(key).c_str() : u"");
}

bool CShowLogPage::Save() {
  LPCWSTR key = LogKeyOf(m_system);
  const std::u16string path = Text(kLogProgramPath);
  // Emptying the field does not erase the stored program; the page reports success and leaves the
  // key alone.
  if (!key || path.empty()) return true;
  if (!IsValidProgramPath(path)) return false;
  WriteSetting(key, path);
  return true;
}

INT_PTR CShowLogPage::OnCommand(int code, int id) {
  if (id == kLogBrowse && code == BN_CLICKED) ChooseProgram();
  return 0;
}

}  // namespace SourceControlNS
