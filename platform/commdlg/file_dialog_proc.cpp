// file_dialog_proc.cpp - what happens inside an open or save dialog: the folder's list, moving between folders,
// the checks of OK, and the hook (a child dialog told with CDN_* notifications, or an old-style hook of the
// dialog itself).
#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <utility>

#include "commdlg/file_dialog.h"
#include "kernel/file_system.h"
#include "kernel/host_names.h"
#include "user/dialog_manager.h"
#include "user/dialog_template.h"
#include "user/resource_store.h"
#include "win/controls.h"
#include "win/dlgs.h"
#include "win/error.h"
#include "win/files.h"
#include "win/paths.h"
#include "win/shell.h"
#include "win/text.h"

namespace platform::commdlg {
namespace {

// Drives an open or save dialog from its first message to the caller's filled record.
// FileDialogProc ties the window to its FileDialog in a map, where it stays until WM_NCDESTROY.
// The fields folder, pattern and filterIndex decide what Refresh puts into rows, and the list box
// is filled in the same order, so a list index is also an index into rows. Clicks lead to Navigate
// for folders or to Ok, which checks the names, fills the record, asks the hook and then ends the
// dialog. NotifyHook serves Explorer-style hooks and CallOldHook the others; explorer decides
// which one acts.
std::unordered_map<HWND, FileDialog*>& Dialogs() {
  static auto* dialogs = new std::unordered_map<HWND, FileDialog*>;
  return *dialogs;
}

// Null for messages that arrive before WM_INITDIALOG, such as WM_SETFONT, or after the entry is
// erased. Both dialog procedures then decline the message.
FileDialog* DialogOf(HWND window) {
  auto it = Dialogs().find(window);
  return it == Dialogs().end() ? nullptr : it->second;
}

// What a dialog procedure returns merely says whether it handled the message, so the real result
// has to travel in DWLP_MSGRESULT.
BOOL Reply(HWND window, LRESULT value) {
  SetWindowLongPtrW(window, DWLP_MSGRESULT, value);
  return TRUE;
}

std::u16string ControlText(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  if (!control) return {};
  int length = GetWindowTextLengthW(control);
  // The extra character is room for the null that GetWindowTextW writes. The string is then cut to
  // the count really copied, since the length asked for beforehand may be too high.
  std::u16string value(static_cast<size_t>(length) + 1, u'\0');
  value.resize(static_cast<size_t>(GetWindowTextW(control, value.data(), length + 1)));
  return value;
}

bool IsFolder(const std::u16string& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  // INVALID_FILE_ATTRIBUTES has all its bits set, so without the first test a missing path would
  // pass for a folder.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A typed name made full: against the shown folder unless it names its own drive or root.
std::u16string FullName(const FileDialog& dialog, const std::u16string& name) {
  std::u16string full;
  // "T:\b", "T:b" and "\b" count as absolute; "b.txt" and "a\b" are joined to the shown folder.
  bool absolute = name.size() > 1 && (name[1] == u':' || name[0] == u'\\');
  // A name the folder lists is that file, even one ending in "." or " " that making it full would drop.
  if (!absolute && name.find_first_of(u"\\/") == std::u16string::npos)
    for (const auto& row : dialog.rows)
      if (row.first == name) return Join(dialog.folder, name);
  // A name that FullPath refuses comes back as the plain join, so the later checks can still
  // report it to the person.
  if (!FullPath(absolute ? name : Join(dialog.folder, name), full)) return Join(dialog.folder, name);
  return full;
}

// ---- Telling the hook ------------------------------------------------------------------------------------

LRESULT NotifyHook(FileDialog& dialog, UINT code) {
  // The 0 given when there is no one to tell reads as no objection in Ok. IsWindow covers a child
  // that was destroyed while the dialog goes on.
  if (!dialog.explorer || !dialog.hook || !IsWindow(dialog.hook)) return 0;
  OFNOTIFYW notify{};
  notify.hdr = {dialog.window, 0, code};
  notify.lpOFN = dialog.ofn;
  notify.pszFile = dialog.ofn->lpstrFile;
  // The child is a dialog itself, so what comes back here is the value the hook stored in
  // DWLP_MSGRESULT when it returned TRUE.
  return SendMessageW(dialog.hook, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notify));
}

// Nonzero means the hook dealt with the message. An Explorer-style hook is kept out here, as it
// sees the messages of its own child and not those of the main dialog.
UINT_PTR CallOldHook(FileDialog& dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (dialog.explorer || !(dialog.ofn->Flags & OFN_ENABLEHOOK)) return 0;
  return dialog.ofn->lpfnHook(dialog.window, message, wParam, lParam);
}

// The child dialog of an Explorer-style hook runs the hook as its procedure.
INT_PTR CALLBACK HookProxy(HWND child, UINT message, WPARAM wParam, LPARAM lParam) {
  // The child has no entry of its own in the map, so the dialog is found through its parent. That
  // entry is made before the child is created, which lets the hook see the child's WM_INITDIALOG.
  FileDialog* dialog = DialogOf(GetParent(child));
  if (!dialog) return FALSE;
  return static_cast<INT_PTR>(dialog->ofn->lpfnHook(child, message, wParam, lParam));
}

bool ChildTemplate(const OPENFILENAMEW& ofn, DialogTemplate* out) {
  // A template in memory, a resource and no template at all are the three cases. False means a
  // template was promised but not obtained, and CreateHookChild picks the error code from the same
  // flag.
  if (ofn.Flags & OFN_ENABLETEMPLATEHANDLE) return user::ParseDialogTemplate(ofn.hInstance, out);
  if (ofn.Flags & OFN_ENABLETEMPLATE) {
    auto found = user::FindDialogTemplate(ofn.hInstance, ResourceName(ofn.lpTemplateName));
    if (!found) return false;
    *out = std::move(*found);
    return true;
  }
  // A hook without a template still gets a child dialog of its own, with nothing in it.
  *out = DialogTemplate{};
  out->style = DS_SETFONT;
  out->fontFace = u"MS Shell Dlg";
  return true;
}

// The child sits below the standard controls; the dialog grows to hold it.
bool CreateHookChild(FileDialog& dialog) {
  DialogTemplate child;
  if (!ChildTemplate(*dialog.ofn, &child)) {
    dialog.error = (dialog.ofn->Flags & OFN_ENABLETEMPLATEHANDLE) ? CDERR_LOADRESFAILURE : CDERR_FINDRESFAILURE;
    return false;
  }
  // A caller's template may be styled as a window with a frame. Those styles are removed because
  // the child has to lie inside the dialog, and DS_CONTROL lets the Tab key reach its controls.
  child.style = (child.style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_THICKFRAME)) | WS_CHILD |
                DS_CONTROL | WS_VISIBLE;
  // These dialog units must match cx and cy in StandardTemplate. MapDialogRect turns them into
  // pixels, and the bottom edge becomes the top of the child.
  RECT standard{0, 0, 280, 160};
  MapDialogRect(dialog.window, &standard);
  child.x = child.y = 0;
  HWND hook = user::CreateDialogFromTemplate(dialog.ofn->hInstance, child, dialog.window, HookProxy,
                                             reinterpret_cast<LPARAM>(dialog.ofn), false, nullptr);
  if (!hook) {
    dialog.error = CDERR_DIALOGFAILURE;
    return false;
  }
  // While the child was being created this was null, so no notification could reach a hook that
  // had not finished its own set-up.
  dialog.hook = hook;
  RECT size{};
  GetWindowRect(hook, &size);
  SetWindowPos(hook, HWND_BOTTOM, 0, standard.bottom, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  RECT frame{};
  GetWindowRect(dialog.window, &frame);
  // Just the height grows, by that of the child: a frame 300 pixels high with a child of 120
  // becomes 420.
  SetWindowPos(dialog.window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top + (size.bottom - size.top),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  return true;
}

// ---- The folder and its list -----------------------------------------------------------------------------

std::u16string CurrentPatterns(const FileDialog& dialog) {
  // A typed pattern wins until Navigate or a newly picked filter clears it. The index below is in
  // range whenever there are filters, since Run and the CBN_SELCHANGE code both check it.
  if (!dialog.pattern.empty()) return dialog.pattern;
  if (dialog.filters.empty()) return u"*.*";
  return dialog.filters[static_cast<size_t>(dialog.filterIndex)].patterns;
}

void FillFolderCombo(FileDialog& dialog) {
  HWND combo = GetDlgItem(dialog.window, cmb2);
  if (!combo) return;
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  // The folder and each folder above it, the drive first.
  std::vector<std::u16string> chain;
  // For "T:\a\b" the list becomes "T:\", "T:\a", "T:\a\b", as each parent is put in front. A path
  // of three characters or fewer is taken as the root and ends the climb.
  for (std::u16string at = dialog.folder; !at.empty(); at = platform::PathFolder(at)) {
    chain.insert(chain.begin(), at);
    if (at.size() <= 3) break;
  }
  for (auto& folder : chain) SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(folder.c_str()));
  // The shown folder was put in last, so it has the last index. CB_SETCURSEL sends no
  // CBN_SELCHANGE, and so this does not navigate again.
  SendMessageW(combo, CB_SETCURSEL, chain.size() - 1, 0);
}

// True only for the Yes button. With the default OK box the result is false, and the callers that
// merely inform ignore it.
bool Tell(FileDialog& dialog, const std::u16string& message, UINT buttons = MB_OK | MB_ICONWARNING) {
  WCHAR title[128] = {};
  GetWindowTextW(dialog.window, title, 128);
  return MessageBoxW(dialog.window, message.c_str(), title, buttons) == IDYES;
}

// The system's text of an error, without its line break.
std::u16string SystemText(DWORD error) {
  WCHAR text[256] = {};
  // System texts may hold inserts such as %1 and no arguments are given for them, so they must be
  // left unexpanded. On failure the length is 0 and the text comes back empty.
  DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text,
                                256, nullptr);
  while (length > 0 && (text[length - 1] == u'\r' || text[length - 1] == u'\n')) --length;
  return std::u16string(text, length);
}

// False, with the last error set, when the folder cannot be listed: the list then shows it empty.
bool Refresh(FileDialog& dialog) {
  dialog.rows.clear();
  std::vector<std::u16string> folders, files;
  // The list shows names and kinds only: no entry's size or times are read.
  std::vector<platform::FolderEntry> entries;
  std::u16string patterns = CurrentPatterns(dialog);
  bool hidden = dialog.ofn->Flags & OFN_FORCESHOWHIDDEN;
  const bool listed = platform::ListFolder(dialog.folder, entries);
  // Saved at once because the sorting and the list box messages below may change it. It is set
  // again before returning, for Navigate to turn into text.
  const DWORD error = GetLastError();
  if (listed) {
    for (platform::FolderEntry& entry : entries) {
      if (entry.hidden && !hidden) continue;
      // Patterns narrow the files alone, so folders stay reachable under every filter.
      // PathMatchSpecW takes several patterns at a time: with "*.a;*.b" both x.a and y.b are kept.
      if (entry.folder)
        folders.push_back(std::move(entry.name));
      else if (PathMatchSpecW(entry.name.c_str(), patterns.c_str()))
        files.push_back(std::move(entry.name));
    }
  }
  auto byName = [](const std::u16string& a, const std::u16string& b) { return text::CompareLinguistic(a, b, true) < 0; };
  std::sort(folders.begin(), folders.end(), byName);
  std::sort(files.begin(), files.end(), byName);
  // The root has no way up: "T:\" is three characters long, while "T:\a" is four and gets the row.
  if (dialog.folder.size() > 3) dialog.rows.push_back({u"..", true});
  for (auto& name : folders) dialog.rows.push_back({name, true});
  for (auto& name : files) dialog.rows.push_back({name, false});
  if (HWND list = GetDlgItem(dialog.window, lst1)) {
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    for (auto& [name, folder] : dialog.rows) {
      // The brackets exist in the list box only. Names are therefore read from rows and not from
      // the text of the list.
      std::u16string shown = folder ? u"[" + name + u"]" : name;
      SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shown.c_str()));
    }
  }
  SetLastError(error);
  return listed;
}

void Navigate(FileDialog& dialog, const std::u16string& folder) {
  std::u16string full;
  // The row ".." arrives as "T:\a\..", which FullPath resolves to "T:\". A path that is no folder
  // is ignored without a message.
  if (!FullPath(folder, full) || !IsFolder(full)) return;
  // "T:\a\" loses its last backslash, but the root keeps it, since "T:" alone would mean the
  // current folder of that drive.
  if (full.size() > 3 && full.back() == u'\\') full.pop_back();
  // Refresh works on the dialog's own fields, so the new folder has to be put in place before it
  // is known to be listable. The old values are kept for the way back.
  std::u16string left = std::exchange(dialog.folder, full);
  std::u16string pattern = std::exchange(dialog.pattern, {});
  if (!Refresh(dialog)) {
    // A folder that cannot be listed is not opened: the person is told why, and stays where they were.
    std::u16string why = SystemText(GetLastError());
    // The failed attempt emptied the rows, hence the second Refresh with the old values. The
    // reason was fetched before it, because Refresh sets the last error anew.
    dialog.folder = std::move(left);
    dialog.pattern = std::move(pattern);
    Refresh(dialog);
    Tell(dialog, full + u"\n" + why);
    return;
  }
  FillFolderCombo(dialog);
  // The hook is told last, so whatever it asks in return already describes the new folder.
  NotifyHook(dialog, CDN_FOLDERCHANGE);
}

std::vector<int> SelectedRows(FileDialog& dialog) {
  HWND list = GetDlgItem(dialog.window, lst1);
  std::vector<int> rows;
  if (!list) return rows;
  // The style is read from the list itself, as a caller's template may bring a list of another
  // kind. Lists with one selection and lists with several answer different messages.
  if (GetWindowLongW(list, GWL_STYLE) & (LBS_EXTENDEDSEL | LBS_MULTIPLESEL)) {
    int count = static_cast<int>(SendMessageW(list, LB_GETSELCOUNT, 0, 0));
    // LB_GETSELCOUNT gives -1 on failure, which would turn into an enormous size without the lower
    // bound of 0.
    rows.resize(static_cast<size_t>(std::max(count, 0)));
    if (count > 0) SendMessageW(list, LB_GETSELITEMS, count, reinterpret_cast<LPARAM>(rows.data()));
  } else {
    int row = static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0));
    if (row >= 0) rows.push_back(row);
  }
  return rows;
}

// A person picking rows: the files picked go into the name field.
void SelectionChanged(FileDialog& dialog) {
  std::vector<std::u16string> files;
  for (int row : SelectedRows(dialog))
    if (row < static_cast<int>(dialog.rows.size()) && !dialog.rows[static_cast<size_t>(row)].second)
      files.push_back(dialog.rows[static_cast<size_t>(row)].first);
  // Picking nothing but folders leaves the name field as it was, so a typed name survives.
  if (!files.empty()) {
    std::u16string typed;
    if (files.size() == 1) {
      // Quoted when a blank begins or ends it: a name typed bare loses those blanks.
      const std::u16string& name = files.front();
      const bool blankEdge = !name.empty() && (name.front() == u' ' || name.back() == u' ');
      typed = blankEdge ? u"\"" + name + u"\"" : name;
    } else {
      // Files a and b c become "a" "b c" with the quotes included, the form that SplitNames takes
      // apart again in Ok.
      for (auto& name : files) typed += (typed.empty() ? u"\"" : u" \"") + name + u"\"";
    }
    SetDlgItemTextW(dialog.window, edt1, typed.c_str());
  }
  NotifyHook(dialog, CDN_SELCHANGE);
  if (!dialog.explorer && (dialog.ofn->Flags & OFN_ENABLEHOOK)) {
    // An old-style hook gets the registered selection message with the id of the list in wParam
    // and the row that has the focus in the low word of lParam.
    int row = static_cast<int>(SendDlgItemMessageW(dialog.window, lst1, LB_GETCARETINDEX, 0, 0));
    CallOldHook(dialog, dialog.selectionMessage, lst1, MAKELPARAM(row, 1));
  }
}

// ---- OK ----------------------------------------------------------------------------------------------------

bool HasExtension(const std::u16string& name) { return *PathFindExtensionW(name.c_str()) != 0; }

// What the caller has just learnt of the chosen file: its attributes, and whether that answer showed its folder
// is there (the file is, or only the file is missing).
struct Looked {
  DWORD attributes = INVALID_FILE_ATTRIBUTES;
  // Lets CheckOne skip its own look at the folder.
  bool folderThere = false;
};

// The checks Windows makes of one chosen file; false (with the person told) when the dialog must stay open.
// looked is what the caller has just asked of that file, when it has.
bool CheckOne(FileDialog& dialog, std::u16string* full, const Looked* looked = nullptr) {
  DWORD flags = dialog.ofn->Flags;
  std::u16string name = platform::PathLastName(*full);
  // Tells whether looked still describes *full. Once an extension is added the name is another
  // one, and attributesOf asks the file system again.
  bool known = looked != nullptr;
  auto attributesOf = [&] { return known ? looked->attributes : GetFileAttributesW(full->c_str()); };
  // With the default extension "txt", saving "a" gives "a.txt". Opening "a" keeps that name if
  // such a file exists and tries "a.txt" only if it does not. A name like "a.doc" is left alone.
  if (!dialog.defaultExtension.empty() && !HasExtension(name) &&
      (dialog.save || attributesOf() == INVALID_FILE_ATTRIBUTES)) {
    *full += u"." + dialog.defaultExtension;
    known = false;  // another name
  }
  std::u16string extension = PathFindExtensionW(full->c_str());
  // Compared without the dot and without regard to case: for a default of "txt", "a.doc" sets the
  // flag and "a.TXT" clears it. No default extension or none in the name clears it too.
  if (!dialog.defaultExtension.empty() && !extension.empty() && !text::EqualNoCase(extension.substr(1), dialog.defaultExtension))
    dialog.ofn->Flags |= OFN_EXTENSIONDIFFERENT;
  else
    dialog.ofn->Flags &= ~OFN_EXTENSIONDIFFERENT;
  std::u16string shown = platform::PathLastName(*full);
  const bool folderThere = looked && looked->folderThere;  // the name changed above stays in that folder
  if ((flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) && !folderThere && !IsFolder(platform::PathFolder(*full))) {
    Tell(dialog, shown + u"\nPath does not exist.\nCheck the path and try again.");
    return false;
  }
  // Asked once the name is final, and one answer serves all the checks below, so that they cannot
  // contradict each other.
  const DWORD attributes = attributesOf();
  bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (!exists && (flags & OFN_FILEMUSTEXIST)) {
    Tell(dialog, shown + u"\nFile not found.\nCheck the file name and try again.");
    return false;
  }
  // This question is for missing files and the next one for existing files, so a name brings up
  // one of them at most. OFN_FILEMUSTEXIST has already turned missing files away above.
  if (!exists && (flags & OFN_CREATEPROMPT) &&
      !Tell(dialog, shown + u"\nThis file does not exist.\nDo you want to create it?", MB_YESNO | MB_ICONQUESTION))
    return false;
  if (exists && dialog.save && (flags & OFN_OVERWRITEPROMPT) &&
      !Tell(dialog, shown + u" already exists.\nDo you want to replace it?", MB_YESNO | MB_ICONWARNING))
    return false;
  if (exists && (flags & OFN_NOREADONLYRETURN) && (attributes & FILE_ATTRIBUTE_READONLY)) {
    Tell(dialog, shown + u"\nThis file is set to read-only.\nTry again with a different file name.");
    return false;
  }
  return true;
}

// An early return leaves the dialog open for another try, except where the caller's buffer is too
// small, which ends it. Nothing counts as chosen until the names have passed CheckOne, the record
// is filled and the hook has not objected.
void Ok(FileDialog& dialog) {
  std::u16string typed = ControlText(dialog.window, edt1);
  auto names = SplitNames(typed);
  if (names.empty()) {
    // Nothing typed: a folder picked in the list opens; otherwise nothing happens.
    auto rows = SelectedRows(dialog);
    if (rows.size() == 1 && dialog.rows[static_cast<size_t>(rows[0])].second)
      Navigate(dialog, FullName(dialog, dialog.rows[static_cast<size_t>(rows[0])].first));
    return;
  }
  bool multiple = (dialog.ofn->Flags & OFN_ALLOWMULTISELECT) && names.size() > 1;
  // Without OFN_ALLOWMULTISELECT, the first of several quoted names is used and the rest are
  // dropped.
  if (!multiple) names.resize(1);
  std::u16string first = FullName(dialog, names.front());
  Looked firstLooked;
  if (!multiple) {
    if (names.front().find_first_of(u"*?") != std::u16string::npos) {
      dialog.pattern = platform::PathLastName(first);  // a pattern typed shows the files it matches
      Refresh(dialog);
      return;
    }
    // The answer is kept for CheckOne, which saves a second query. GetLastError has to follow
    // directly, before another call can change it: ERROR_FILE_NOT_FOUND means that just the last
    // part is missing, whereas ERROR_PATH_NOT_FOUND would mean a folder on the way.
    firstLooked.attributes = GetFileAttributesW(first.c_str());
    firstLooked.folderThere =
        firstLooked.attributes != INVALID_FILE_ATTRIBUTES || GetLastError() == ERROR_FILE_NOT_FOUND;
    if (firstLooked.attributes != INVALID_FILE_ATTRIBUTES && (firstLooked.attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      Navigate(dialog, first);
      SetDlgItemTextW(dialog.window, edt1, u"");
      return;
    }
  }
  // Several names belong to the shown folder. A single name may carry a path of its own, so its
  // folder comes from the full name.
  std::u16string folder = multiple ? dialog.folder : platform::PathFolder(first);
  std::vector<std::u16string> chosen;
  for (auto& name : names) {
    std::u16string full = multiple ? Join(folder, name) : first;
    if (!CheckOne(dialog, &full, multiple ? nullptr : &firstLooked)) return;
    // Taken from full and not from name, since CheckOne may have added the default extension.
    chosen.push_back(platform::PathLastName(full));
  }
  if (!FillResult(dialog, folder, chosen)) {
    EndDialog(dialog.window, IDCANCEL);  // FNERR_BUFFERTOOSMALL: the caller learns how much room it needs
    return;
  }
  // A dialog without this check box leaves OFN_READONLY as the caller set it.
  if (HWND readOnly = GetDlgItem(dialog.window, chx1)) {
    if (SendMessageW(readOnly, BM_GETCHECK, 0, 0) == BST_CHECKED)
      dialog.ofn->Flags |= OFN_READONLY;
    else
      dialog.ofn->Flags &= ~OFN_READONLY;
  }
  // The hook sees the filled record and may still keep the dialog open.
  if (NotifyHook(dialog, CDN_FILEOK)) return;
  if (CallOldHook(dialog, dialog.fileOkMessage, 0, reinterpret_cast<LPARAM>(dialog.ofn))) return;
  // A folder that is already the current one stays so: nothing to look up again.
  if (!(dialog.ofn->Flags & OFN_NOCHANGEDIR) && folder != CurrentDirectory()) SetCurrentDirectoryW(folder.c_str());
  // Run returns TRUE only when this is set, so it waits until nothing can refuse the choice any
  // more.
  dialog.chosen = true;
  EndDialog(dialog.window, IDOK);
}

// ---- Messages from the hook ------------------------------------------------------------------------------

LRESULT CopyOut(std::u16string_view value, WPARAM size, LPARAM buffer) {
  // Counts the null and is returned whether or not the text was copied, so a result above the
  // given size means nothing was written: "T:\a" needs 5, and a buffer of 4 stays untouched.
  auto needed = static_cast<LRESULT>(value.size() + 1);
  auto* out = reinterpret_cast<LPWSTR>(buffer);
  if (!out || static_cast<LRESULT>(size) < needed) return needed;
  value.copy(out, value.size());
  out[value.size()] = 0;
  return needed;
}

LRESULT HookRequest(FileDialog& dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case CDM_GETSPEC: return CopyOut(ControlText(dialog.window, edt1), wParam, lParam);
    case CDM_GETFILEPATH: {
      auto names = SplitNames(ControlText(dialog.window, edt1));
      // With nothing typed the answer is the folder itself; with several names it is the path of
      // the first.
      return CopyOut(names.empty() ? dialog.folder : FullName(dialog, names.front()), wParam, lParam);
    }
    case CDM_GETFOLDERPATH: return CopyOut(dialog.folder, wParam, lParam);
    case CDM_GETFOLDERIDLIST: {
      IShellFolder* desktop = nullptr;
      if (FAILED(SHGetDesktopFolder(&desktop))) return -1;
      PIDLIST_RELATIVE pidl = nullptr;
      // A copy, because ParseDisplayName takes a writable string.
      std::u16string folder = dialog.folder;
      HRESULT parsed = desktop->ParseDisplayName(nullptr, nullptr, folder.data(), nullptr, &pidl, nullptr);
      desktop->Release();
      if (FAILED(parsed)) return -1;
      // The size is returned even when the buffer is missing or too small, so a hook can ask for
      // it first and call again. The list itself is freed here, and the hook keeps just its copy.
      auto size = static_cast<LRESULT>(ILGetSize(pidl));
      if (lParam && static_cast<LRESULT>(wParam) >= size) std::memcpy(reinterpret_cast<void*>(lParam), pidl, static_cast<size_t>(size));
      ILFree(pidl);
      return size;
    }
    case CDM_SETCONTROLTEXT: SetDlgItemTextW(dialog.window, static_cast<int>(wParam), reinterpret_cast<LPCWSTR>(lParam)); return 0;
    case CDM_HIDECONTROL:
      if (HWND control = GetDlgItem(dialog.window, static_cast<int>(wParam))) ShowWindow(control, SW_HIDE);
      return 0;
    // CheckOne reads this field afresh, so the new extension counts from the next OK.
    case CDM_SETDEFEXT: dialog.defaultExtension = text::View(reinterpret_cast<LPCWSTR>(lParam)); return 0;
    default: return 0;
  }
}

void InitialFolderAndName(FileDialog& dialog) {
  // With "T:\a\b.txt" in the file buffer the dialog opens in "T:\a" and shows "b.txt", whatever
  // lpstrInitialDir says. If "T:\a" is no folder, lpstrInitialDir is tried and the whole text
  // stays in the name field.
  std::u16string given(text::View(dialog.ofn->lpstrFile));
  std::u16string start(text::View(dialog.ofn->lpstrInitialDir));
  std::u16string name = given;
  // A path in the file buffer opens its folder and leaves its name.
  if (given.find(u'\\') != std::u16string::npos && IsFolder(platform::PathFolder(FullName(dialog, given)))) {
    start = platform::PathFolder(FullName(dialog, given));
    name = platform::PathLastName(given);
  }
  std::u16string full;
  // An initial folder that is empty or not there falls back to the current directory.
  if (start.empty() || !FullPath(start, full) || !IsFolder(full)) full = CurrentDirectory();
  if (full.size() > 3 && full.back() == u'\\') full.pop_back();
  dialog.folder = full;
  SetDlgItemTextW(dialog.window, edt1, name.c_str());
}

void Initialize(FileDialog& dialog) {
  // A caller's own template may lack some of the standard controls, so they are used only when
  // found.
  if (HWND types = GetDlgItem(dialog.window, cmb1)) {
    for (auto& filter : dialog.filters)
      SendMessageW(types, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(filter.description.c_str()));
    SendMessageW(types, CB_SETCURSEL, dialog.filterIndex, 0);
  }
  if (HWND readOnly = GetDlgItem(dialog.window, chx1))
    SendMessageW(readOnly, BM_SETCHECK, (dialog.ofn->Flags & OFN_READONLY) ? BST_CHECKED : BST_UNCHECKED, 0);
  // Has to come before the next two calls, which both read dialog.folder.
  InitialFolderAndName(dialog);
  FillFolderCombo(dialog);
  Refresh(dialog);
}

}  // namespace

INT_PTR CALLBACK FileDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* dialog = reinterpret_cast<FileDialog*>(lParam);
    // Must precede Initialize and CreateHookChild: HookProxy finds the dialog through this entry
    // alone, and Initialize reaches the controls through the window stored next.
    Dialogs()[window] = dialog;
    dialog->window = window;
    Initialize(*dialog);
    if (dialog->explorer && (dialog->ofn->Flags & OFN_ENABLEHOOK)) {
      if (!CreateHookChild(*dialog)) {
        // CreateHookChild has left the reason in error, which Run passes on to
        // CommDlgExtendedError.
        EndDialog(window, IDCANCEL);
        return FALSE;
      }
      NotifyHook(*dialog, CDN_INITDONE);
      // Initialize has already listed the first folder, but the hook's child did not exist then,
      // so it is told now.
      NotifyHook(*dialog, CDN_FOLDERCHANGE);
    } else {
      CallOldHook(*dialog, WM_INITDIALOG, wParam, reinterpret_cast<LPARAM>(dialog->ofn));
    }
    if (HWND name = GetDlgItem(window, edt1)) user::SetDialogFocus(name);
    // FALSE keeps the dialog manager from moving the focus away from the name field.
    return FALSE;
  }
  FileDialog* dialog = DialogOf(window);
  if (!dialog) return FALSE;
  // An old-style hook comes ahead of the code below, and a nonzero answer ends the handling. In an
  // Explorer-style dialog this gives 0 and the message goes on.
  if (UINT_PTR handled = CallOldHook(*dialog, message, wParam, lParam)) return static_cast<INT_PTR>(handled);
  if (message >= CDM_FIRST && message <= CDM_SETDEFEXT) return Reply(window, HookRequest(*dialog, message, wParam, lParam));
  switch (message) {
    case WM_COMMAND: {
      WORD id = LOWORD(wParam), code = HIWORD(wParam);
      if (id == IDOK && code == BN_CLICKED) Ok(*dialog);
      if (id == IDCANCEL && code == BN_CLICKED) EndDialog(window, IDCANCEL);
      if (id == pshHelp && code == BN_CLICKED) {
        NotifyHook(*dialog, CDN_HELP);
        // CDN_HELP reaches Explorer-style hooks only; for an old-style dialog the owner window
        // gets the registered help message instead.
        if (!dialog->explorer && dialog->ofn->hwndOwner)
          SendMessageW(dialog->ofn->hwndOwner, dialog->helpMessage, reinterpret_cast<WPARAM>(window), 0);
      }
      if (id == lst1 && code == LBN_SELCHANGE) SelectionChanged(*dialog);
      if (id == lst1 && code == LBN_DBLCLK) {
        auto rows = SelectedRows(*dialog);
        // Opens a single folder. For a file the first click has already put its name into the
        // field, so the double click can act as OK.
        if (rows.size() == 1 && dialog->rows[static_cast<size_t>(rows[0])].second)
          Navigate(*dialog, FullName(*dialog, dialog->rows[static_cast<size_t>(rows[0])].first));
        else
          Ok(*dialog);
      }
      if (id == cmb1 && code == CBN_SELCHANGE) {
        int index = static_cast<int>(SendDlgItemMessageW(window, cmb1, CB_GETCURSEL, 0, 0));
        // CB_GETCURSEL gives -1 when nothing is selected. The check keeps filterIndex within
        // filters, as CurrentPatterns relies on.
        if (index >= 0 && index < static_cast<int>(dialog->filters.size())) dialog->filterIndex = index;
        // A typed pattern would override the filter just picked, so it goes before the list is
        // read again.
        dialog->pattern.clear();
        Refresh(*dialog);
        NotifyHook(*dialog, CDN_TYPECHANGE);
      }
      if (id == cmb2 && code == CBN_SELCHANGE) {
        int index = static_cast<int>(SendDlgItemMessageW(window, cmb2, CB_GETCURSEL, 0, 0));
        WCHAR folder[MAX_PATH] = {};
        if (index >= 0) SendDlgItemMessageW(window, cmb2, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(folder));
        Navigate(*dialog, folder);
      }
      return TRUE;
    }
    // The entry has to go with the window: Run frees the FileDialog once the dialog has ended, and
    // window handles can be used again.
    case WM_NCDESTROY: Dialogs().erase(window); return FALSE;
    default: return FALSE;
  }
}

}  // namespace platform::commdlg
