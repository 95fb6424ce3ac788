// provider_windows.cpp - the provider's dialogs: command options, log-in, history, text reports, the
// project chooser and the file chooser. The templates are the module's own, registered on first use.
#include "provider_windows.h"

#include <windows.h>

#include "archive_operations.h"

namespace sccprovider {

namespace {

// Shows the provider's modal dialogs and hands the user's choices back to the caller. Each public
// function puts a state struct on its stack and passes its address through Show to a dialog
// procedure, which fills the controls at WM_INITDIALOG and writes choices into the state before
// EndDialog. The value given to EndDialog comes back from Show, and the functions that return
// choices copy them out only when it is IDOK. The dialog templates are registered once, when the
// module handle is first asked for.
enum : int {
  kOptionsDialog = 100,
  kLoginDialog,
  kHistoryDialog,
  kTextDialog,
  kProjectDialog,
  kFilesDialog,
};

// Ids tie the templates below to the procedures that look controls up by them. OK and Cancel use
// the system's IDOK and IDCANCEL instead, which Enter and Escape also send.
enum : int {
  kVersionLabel = 1000,
  kVersionEdit,
  kExclusiveCheck,
  kKeepOutCheck,
  kNoChoicesLabel,
  kPasswordEdit = 1010,
  kUserLabel,
  kHistoryList = 1020,
  kGetButton,
  kReportEdit = 1030,
  kProjectList = 1040,
  kNewProjectEdit,
  kNewProjectLabel,
  kFilesList = 1050,
};

// DS_SETFONT makes the font name and size in each template take effect.
constexpr DWORD kDialogStyle = DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
constexpr DWORD kVisible = WS_VISIBLE | WS_TABSTOP;

void RegisterTemplates(HINSTANCE instance) {
  using platform::DialogControl;
  const DialogControl ok{u"Button", IDOK, u"OK", BS_DEFPUSHBUTTON | kVisible, 0, 0, 50, 14};
  const DialogControl cancel{u"Button", IDCANCEL, u"Cancel", BS_PUSHBUTTON | kVisible, 0, 0, 50, 14};
  // Takes the button by value, so the shared ok and cancel stay unplaced and each dialog gets its
  // own copy.
  auto at = [](DialogControl control, short x, short y) {
    control.x = x;
    control.y = y;
    return control;
  };
  // The version label and the "no further choices" label share the position 7, 9; OptionsProcedure
  // shows one of them at most.
  platform::RegisterDialog(instance, kOptionsDialog,
                           {kDialogStyle, 0, 0, 0, 220, 90, u"Options", u"Tahoma", 8, u"", {},
                            {{u"Static", kVersionLabel, u"&Version:", SS_LEFT | WS_VISIBLE, 7, 9, 50, 8},
                             {u"Edit", kVersionEdit, u"", ES_AUTOHSCROLL | WS_BORDER | kVisible, 60, 7, 150, 12},
                             {u"Button", kExclusiveCheck, u"Check out &exclusively", BS_AUTOCHECKBOX | kVisible, 7, 26,
                              200, 10},
                             {u"Button", kKeepOutCheck, u"&Keep checked out", BS_AUTOCHECKBOX | kVisible, 7, 42, 200,
                              10},
                             {u"Static", kNoChoicesLabel, u"This command has no further choices.",
                              SS_LEFT | WS_VISIBLE, 7, 9, 200, 8},
                             at(ok, 106, 68), at(cancel, 162, 68)}});
  platform::RegisterDialog(instance, kLoginDialog,
                           {kDialogStyle, 0, 0, 0, 200, 70, u"Log in to the server", u"Tahoma", 8, u"", {},
                            {{u"Static", kUserLabel, u"", SS_LEFT | WS_VISIBLE, 7, 7, 186, 8},
                             {u"Static", 0, u"&Password:", SS_LEFT | WS_VISIBLE, 7, 25, 45, 8},
                             {u"Edit", kPasswordEdit, u"", ES_PASSWORD | ES_AUTOHSCROLL | WS_BORDER | kVisible, 55, 23,
                              138, 12},
                             at(ok, 86, 48), at(cancel, 143, 48)}});
  // The list has no LBS_SORT, because HistoryProcedure turns a row number back into a history
  // index. Close carries IDCANCEL and is the default button, so Enter and Escape both close the
  // dialog.
  platform::RegisterDialog(instance, kHistoryDialog,
                           {kDialogStyle, 0, 0, 0, 300, 150, u"History", u"Tahoma", 8, u"", {},
                            {{u"ListBox", kHistoryList, u"", LBS_NOTIFY | WS_VSCROLL | WS_BORDER | kVisible, 7, 7, 286,
                              112},
                             {u"Button", kGetButton, u"&Get", BS_PUSHBUTTON | kVisible, 186, 128, 50, 14},
                             {u"Button", IDCANCEL, u"Close", BS_DEFPUSHBUTTON | kVisible, 243, 128, 50, 14}}});
  platform::RegisterDialog(instance, kTextDialog,
                           {kDialogStyle, 0, 0, 0, 320, 180, u"Report", u"Tahoma", 8, u"", {},
                            {{u"Edit", kReportEdit, u"",
                              ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER | kVisible, 7, 7, 306,
                              144},
                             at({u"Button", IDOK, u"Close", BS_DEFPUSHBUTTON | kVisible, 0, 0, 50, 14}, 263, 159)}});
  // LBS_SORT orders the rows by name, so a row number here is no index into the project list.
  platform::RegisterDialog(instance, kProjectDialog,
                           {kDialogStyle, 0, 0, 0, 220, 150, u"Choose a project", u"Tahoma", 8, u"", {},
                            {{u"ListBox", kProjectList, u"", LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER | kVisible,
                              7, 7, 206, 90},
                             {u"Static", kNewProjectLabel, u"&New project:", SS_LEFT | WS_VISIBLE, 7, 106, 50, 8},
                             {u"Edit", kNewProjectEdit, u"", ES_AUTOHSCROLL | WS_BORDER | kVisible, 60, 104, 153, 12},
                             at(ok, 106, 128), at(cancel, 163, 128)}});
  // Left unsorted so that row numbers match the names passed in; LBS_EXTENDEDSEL allows several
  // rows to be chosen.
  platform::RegisterDialog(instance, kFilesDialog,
                           {kDialogStyle, 0, 0, 0, 240, 150, u"Add from the server", u"Tahoma", 8, u"", {},
                            {{u"ListBox", kFilesList, u"", LBS_EXTENDEDSEL | WS_VSCROLL | WS_BORDER | kVisible, 7, 7,
                              226, 112},
                             at(ok, 126, 128), at(cancel, 183, 128)}});
}

// Looks up the module by the address of this function, so that the templates belong to the module
// holding this code and not to the host program. The static initializer runs once, even with
// several threads, and registers the templates before any caller has the handle.
HINSTANCE Instance() {
  static const HINSTANCE instance = [] {
    HINSTANCE module = platform::ModuleOf(reinterpret_cast<const void*>(&Instance));
    if (module) RegisterTemplates(module);
    return module;
  }();
  return instance;
}

std::u16string Wide(const std::string& utf8) { return text::FromUtf8(utf8); }

// The reported length leaves out the terminator, so "abc" needs a buffer of 4, which is cut back
// to 3 after the read.
std::u16string ItemText(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  int length = GetWindowTextLengthW(control);
  std::u16string value(static_cast<size_t>(length) + 1, u'\0');
  GetWindowTextW(control, value.data(), length + 1);
  value.resize(static_cast<size_t>(length));
  return value;
}

// The message is sent synchronously and the list box keeps its own copy of the text, so the local
// string may go away afterwards.
void AddLine(HWND dialog, int list, const std::string& line) {
  std::u16string wide = Wide(line);
  SendDlgItemMessageW(dialog, list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
}

const char* CommandName(LONG command) {
  switch (command) {
    case SCC_COMMAND_GET: return "Get";
    case SCC_COMMAND_CHECKOUT: return "Check Out";
    case SCC_COMMAND_CHECKIN: return "Check In";
    case SCC_COMMAND_UNCHECKOUT: return "Undo Check Out";
    case SCC_COMMAND_ADD: return "Add";
    case SCC_COMMAND_REMOVE: return "Remove";
    case SCC_COMMAND_HISTORY: return "History";
    default: return "Source Control";
  }
}

// The state a dialog was started with: kept at WM_INITDIALOG, read back for every later message.
template <typename State>
State* StateOf(HWND dialog, UINT message, LPARAM lParam) {
  // Messages such as WM_SETFONT arrive before WM_INITDIALOG and get a null state here, so
  // procedures may use the state only once they know the message is WM_INITDIALOG or a later one.
  if (message == WM_INITDIALOG) SetWindowLongPtrW(dialog, DWLP_USER, lParam);
  return reinterpret_cast<State*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

// Points at a working copy owned by ShowOptionsWindow, so edits reach the context only after OK.
struct OptionsState {
  LONG command;
  CommandOptions* options;
};

// One template serves every command: the controls that don't apply are hidden, and a command other
// than get, check out or check in shows just the label saying there is nothing to choose.
INT_PTR OptionsProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = StateOf<OptionsState>(dialog, message, lParam);
  if (message == WM_INITDIALOG) {
    SetWindowTextW(dialog, Wide(std::string(CommandName(state->command)) + " Options").c_str());
    bool get = state->command == SCC_COMMAND_GET, out = state->command == SCC_COMMAND_CHECKOUT,
         in = state->command == SCC_COMMAND_CHECKIN;
    ShowWindow(GetDlgItem(dialog, kVersionLabel), get ? SW_SHOW : SW_HIDE);
    ShowWindow(GetDlgItem(dialog, kVersionEdit), get ? SW_SHOW : SW_HIDE);
    ShowWindow(GetDlgItem(dialog, kExclusiveCheck), out ? SW_SHOW : SW_HIDE);
    ShowWindow(GetDlgItem(dialog, kKeepOutCheck), in ? SW_SHOW : SW_HIDE);
    ShowWindow(GetDlgItem(dialog, kNoChoicesLabel), get || out || in ? SW_HIDE : SW_SHOW);
    // Hidden controls are filled as well, because OK reads all of them back; a check out thus
    // keeps the stored version and keepOut unchanged.
    SetDlgItemTextW(dialog, kVersionEdit, Wide(state->options->version).c_str());
    CheckDlgButton(dialog, kExclusiveCheck, state->options->exclusive ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, kKeepOutCheck, state->options->keepOut ? BST_CHECKED : BST_UNCHECKED);
    return TRUE;
  }
  if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    if (LOWORD(wParam) == IDOK) {
      state->options->version = text::ToUtf8(ItemText(dialog, kVersionEdit));
      state->options->exclusive = IsDlgButtonChecked(dialog, kExclusiveCheck) == BST_CHECKED;
      state->options->keepOut = IsDlgButtonChecked(dialog, kKeepOutCheck) == BST_CHECKED;
      // Set on OK only, which tells options the user has confirmed from untouched ones.
      state->options->chosen = true;
    }
    // The button's id becomes the result of Show, which the caller compares with IDOK.
    EndDialog(dialog, LOWORD(wParam));
    return TRUE;
  }
  return FALSE;
}

struct LoginState {
  std::string user;
  std::string password;
};

// The password is read from the control on OK only; after Cancel the state's password stays empty.
INT_PTR LoginProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = StateOf<LoginState>(dialog, message, lParam);
  if (message == WM_INITDIALOG) {
    SetDlgItemTextW(dialog, kUserLabel, Wide("User: " + state->user).c_str());
    return TRUE;
  }
  if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    if (LOWORD(wParam) == IDOK) state->password = text::ToUtf8(ItemText(dialog, kPasswordEdit));
    EndDialog(dialog, LOWORD(wParam));
    return TRUE;
  }
  return FALSE;
}

// The pointers refer to the caller's objects, which outlive the modal dialog. The result stays
// SCC_OK when the user closes the window without getting a version.
struct HistoryState {
  Context* context;
  const FileName* file;
  const FileRecord* record;
  long result = SCC_OK;
};

INT_PTR HistoryProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = StateOf<HistoryState>(dialog, message, lParam);
  if (message == WM_INITDIALOG) {
    SetWindowTextW(dialog, Wide("History of " + state->file->archive).c_str());
    // Newest first, as a user reads a history.
    for (auto line = state->record->history.rbegin(); line != state->record->history.rend(); ++line)
      AddLine(dialog, kHistoryList,
              line->version + "  " + line->user + "  " + line->time + "  " + line->action +
                  (line->comment.empty() ? "" : "  " + line->comment));
    return TRUE;
  }
  if (message == WM_COMMAND && LOWORD(wParam) == kGetButton) {
    LRESULT row = SendDlgItemMessageW(dialog, kHistoryList, LB_GETCURSEL, 0, 0);
    // With no row selected the button does nothing and the dialog stays open.
    if (row == LB_ERR) return TRUE;
    // Undoes the newest-first order of the list: with 5 entries, row 0 is index 5 - 1 - 0 = 4, the
    // last one, and row 4 is index 0.
    const HistoryLine& line = state->record->history[state->record->history.size() - 1 - static_cast<size_t>(row)];
    Revision revision;
    long got = GetFile(*state->context, *state->file, line.version, revision);
    // A successful get becomes SCC_I_RELOADFILE, so that the caller learns the file has to be
    // loaded again; a failure code is passed on as it is. Either way the dialog closes.
    state->result = got == SCC_OK ? SCC_I_RELOADFILE : got;
    EndDialog(dialog, IDOK);
    return TRUE;
  }
  if (message == WM_COMMAND && (LOWORD(wParam) == IDCANCEL || LOWORD(wParam) == IDOK)) {
    EndDialog(dialog, IDCANCEL);
    return TRUE;
  }
  return FALSE;
}

struct TextState {
  std::string caption;
  std::string body;
};

// The state is needed only to fill the window, so it is taken straight from lParam and not kept
// for later messages.
INT_PTR TextProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* state = reinterpret_cast<TextState*>(lParam);
    SetWindowTextW(dialog, Wide(state->caption).c_str());
    SetDlgItemTextW(dialog, kReportEdit, Wide(state->body).c_str());
    return TRUE;
  }
  if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    EndDialog(dialog, LOWORD(wParam));
    return TRUE;
  }
  return FALSE;
}

// The chosen name and isNew are set together on OK; isNew is true only for a typed name that
// matches none of the projects.
struct ProjectState {
  const std::vector<std::string>* projects;
  bool allowNew;
  std::string chosen;
  bool isNew = false;
};

INT_PTR ProjectProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = StateOf<ProjectState>(dialog, message, lParam);
  if (message == WM_INITDIALOG) {
    for (const std::string& project : *state->projects) AddLine(dialog, kProjectList, project);
    // When new projects are not allowed the field is disabled but still visible.
    EnableWindow(GetDlgItem(dialog, kNewProjectEdit), state->allowNew);
    return TRUE;
  }
  if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
    std::u16string typed = ItemText(dialog, kNewProjectEdit);
    LRESULT row = SendDlgItemMessageW(dialog, kProjectList, LB_GETCURSEL, 0, 0);
    // A typed name wins over a selected row. It counts as new unless it equals a listed project
    // exactly, letter case included, so typing an existing name simply opens the choice of that
    // project.
    if (state->allowNew && !typed.empty()) {
      state->chosen = text::ToUtf8(typed);
      state->isNew = true;
      for (const std::string& project : *state->projects)
        if (project == state->chosen) state->isNew = false;
    } else if (row != LB_ERR) {
      // The list is sorted, so the name is read back from the row itself. LB_GETTEXTLEN leaves out
      // the terminator, hence the extra character in the buffer.
      LRESULT length = SendDlgItemMessageW(dialog, kProjectList, LB_GETTEXTLEN, static_cast<WPARAM>(row), 0);
      std::u16string name(static_cast<size_t>(length) + 1, u'\0');
      SendDlgItemMessageW(dialog, kProjectList, LB_GETTEXT, static_cast<WPARAM>(row),
                          reinterpret_cast<LPARAM>(name.data()));
      name.resize(static_cast<size_t>(length));
      state->chosen = text::ToUtf8(name);
    } else {
      return TRUE;  // nothing chosen yet
    }
    EndDialog(dialog, IDOK);
    return TRUE;
  }
  if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
    EndDialog(dialog, IDCANCEL);
    return TRUE;
  }
  return FALSE;
}

// The names belong to the caller; chosen receives copies of the selected ones.
struct FilesState {
  const std::vector<std::string>* names;
  std::vector<std::string> chosen;
};

INT_PTR FilesProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = StateOf<FilesState>(dialog, message, lParam);
  if (message == WM_INITDIALOG) {
    for (const std::string& name : *state->names) AddLine(dialog, kFilesList, name);
    return TRUE;
  }
  if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
    // Row numbers equal indexes into names because the list is unsorted and was filled in that
    // order. LB_GETSEL gives a positive value for a selected row, 0 for an unselected one and a
    // negative one on error. OK with nothing selected still closes the dialog, with an empty
    // choice.
    for (size_t row = 0; row < state->names->size(); ++row)
      if (SendDlgItemMessageW(dialog, kFilesList, LB_GETSEL, row, 0) > 0) state->chosen.push_back((*state->names)[row]);
    EndDialog(dialog, IDOK);
    return TRUE;
  }
  if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
    EndDialog(dialog, IDCANCEL);
    return TRUE;
  }
  return FALSE;
}

// Blocks until the dialog ends, which is why callers can pass the address of a local state. If the
// dialog can't be created the result is 0 or -1, never IDOK, so callers that test for IDOK treat
// it as a cancel.
INT_PTR Show(int dialog, HWND parent, DLGPROC procedure, void* state) {
  return DialogBoxParamW(Instance(), MAKEINTRESOURCEW(dialog), parent, procedure, reinterpret_cast<LPARAM>(state));
}

}  // namespace

bool ShowOptionsWindow(Context& context, HWND parent, LONG command) {
  // The dialog edits this copy; Cancel leaves the context's options for the command as they were.
  CommandOptions chosen = context.options[command];
  OptionsState state{command, &chosen};
  if (Show(kOptionsDialog, parent, OptionsProcedure, &state) != IDOK) return false;
  context.options[command] = chosen;
  return true;
}

// Returns false on Cancel and leaves password untouched. An empty password confirmed with OK still
// returns true.
bool AskPassword(HWND parent, const std::string& user, std::string& password) {
  LoginState state{user, {}};
  if (Show(kLoginDialog, parent, LoginProcedure, &state) != IDOK) return false;
  password = state.password;
  return true;
}

long ShowHistoryWindow(Context& context, HWND parent, const FileName& file, const FileRecord& record) {
  HistoryState state{&context, &file, &record, SCC_OK};
  // The result of Show is ignored, since the outcome of a get travels in state.result.
  Show(kHistoryDialog, parent, HistoryProcedure, &state);
  return state.result;
}

// A multiline edit control breaks lines at "\r\n" only, so each '\n' of the report gets a '\r' in
// front: "+ a\n" becomes "+ a\r\n".
void ShowDiffReport(HWND parent, const std::string& caption, const std::string& report) {
  std::string body;
  for (char c : report) {
    if (c == '\n') body += '\r';
    body += c;
  }
  TextState state{"Differences: " + caption, body};
  Show(kTextDialog, parent, TextProcedure, &state);
}

// Uses the same dialog as the difference report, but adds the line ends itself, so the lines
// passed in should carry none.
void ShowTextWindow(HWND parent, const std::string& caption, const std::vector<std::string>& lines) {
  std::string body;
  for (const std::string& line : lines) body += line + "\r\n";
  TextState state{caption, body};
  Show(kTextDialog, parent, TextProcedure, &state);
}

// Both outputs are written only after OK; on Cancel the caller's project and isNew keep their
// values.
bool ChooseProject(HWND parent, const std::vector<std::string>& projects, bool allowNew, std::string& project,
                   bool& isNew) {
  ProjectState state{&projects, allowNew, {}, false};
  if (Show(kProjectDialog, parent, ProjectProcedure, &state) != IDOK) return false;
  project = state.chosen;
  isNew = state.isNew;
  return true;
}

// On OK the selection replaces whatever chosen held before. True can come with an empty list, so
// callers have to allow for that.
bool ChooseFiles(HWND parent, const std::vector<std::string>& names, std::vector<std::string>& chosen) {
  FilesState state{&names, {}};
  if (Show(kFilesDialog, parent, FilesProcedure, &state) != IDOK) return false;
  chosen = state.chosen;
  return true;
}

}  // namespace sccprovider
