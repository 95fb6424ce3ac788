// launcher_page.cpp - the first page of the wizard: title, file name, versions, icon with its preview and the
// visual-style option; and the icon or cursor chooser.
#include <qxdev190.h>
#include <qxshr190.h>
#include <qxshr190/image_lists.h>

#include "entrydialogs/exewizard/exe_wizard.h"
#include "entrydialogs/names/name_checks.h"
#include "entrydialogs/prototypes/exe_chooser.h"
#include "entrydialogs/prototypes/prototypes.h"
#include "framework/holders/string_object_ptr.h"
#include "framework/module_instance.h"

namespace qxlib::exe::launcher_page {

constexpr UINT kDefaultTitle = 30023;
// Used separately for each of the four version fields that has no stored value.
constexpr const char16_t* kDefaultVersion = u"1,0,0,1";
// This list serves two purposes: AllFilled demands text in each of these fields, and OnCommand
// reacts to changes in them. A new required field has to be added here to get both.
constexpr int kRequired[] = {kIdTitle, kIdExeName, kIdProductVersionText, kIdProductVersionNumber,
                             kIdFileVersionText, kIdFileVersionNumber, kIdIconPath};

// The mask replaces the previous set, so a button left out of it is disabled; 0 grays both Back
// and Next.
void SetWizardButtons(HWND page, DWORD buttons) { SendMessageW(GetParent(page), PSM_SETWIZBUTTONS, 0, buttons); }

// Tests the length alone, so a field holding just spaces counts as filled.
bool AllFilled(HWND page) {
  for (int id : kRequired)
    if (GetWindowTextLengthW(GetDlgItem(page, id)) == 0) return false;
  return true;
}

// Loads the icon named in the edit and swaps it into the preview. The static control does not free
// its icon, so the page has to destroy the one it replaces.
void ReloadPreview(ExeWizardState* state, HWND page) {
  HWND preview = GetDlgItem(page, kIdIconPreview);
  auto old = reinterpret_cast<HICON>(SendMessageW(preview, STM_GETICON, 0, 0));
  std::u16string path = ControlText(page, kIdIconPath);
  HICON icon = path.empty() ? nullptr : ShrLoadIconFile(state->pool, 0, page, path.c_str(), 0, 0, 0, 0);
  SendMessageW(preview, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
  // Done after the swap, so that the control never shows an icon that has been destroyed.
  if (old) DestroyIcon(old);
}

// The preview doubles as the test of the icon path: when no icon is set, Next stays disabled.
bool HasPreview(HWND page) { return SendDlgItemMessageW(page, kIdIconPreview, STM_GETICON, 0, 0) != 0; }

void OnInit(ExeWizardState* state, HWND page) {
  state->launcherPage = page;
  SetDlgItemTextW(page, kIdTitle, state->title ? state->title : LoadModuleString(kDefaultTitle).c_str());
  if (state->ide->applicationSettings) SetDlgItemTextW(page, kIdIconPath, state->ide->applicationSettings->iconPath);
  SetDlgItemTextW(page, kIdExeName, state->fileName ? state->fileName : u"");
  const std::pair<int, LPWSTR> versions[] = {{kIdProductVersionText, state->productVersionText},
                                             {kIdProductVersionNumber, state->productVersionNumber},
                                             {kIdFileVersionText, state->fileVersionText},
                                             {kIdFileVersionNumber, state->fileVersionNumber}};
  // Each field falls back on its own, so a stored file version is kept even if the product version
  // is missing.
  for (auto [id, value] : versions) SetDlgItemTextW(page, id, value ? value : kDefaultVersion);
  CheckDlgButton(page, kIdVisualStyle, state->visualStyle ? BST_CHECKED : BST_UNCHECKED);
  ReloadPreview(state, page);
}

// Decides anew at each change whether Next is enabled. The name check runs only when all fields
// have text.
void OnEditChanged(ExeWizardState* state, HWND page, int id) {
  bool ok = AllFilled(page);
  if (ok) {
    std::u16string name = PlaceExecutableName(state->ide, ControlText(page, kIdExeName));
    // 259 characters and the terminator make 260, which is MAX_PATH.
    if (name.size() > 259) name.resize(259);
    // A name whose folder is missing leaves Next enabled: Next says which folder, where a grayed button would not.
    ok = PL_UtilCheckExeName(name.c_str()) != 0 || !MissingExecutableFolder(state->ide, name).empty();
  }
  // Must come before HasPreview is asked, otherwise the buttons would follow the previous icon.
  if (id == kIdIconPath) ReloadPreview(state, page);
  SetWizardButtons(page, ok && HasPreview(page) ? PSWIZB_NEXT : 0);
}

// A version number that is not four numbers is replaced by its corrected form; the page stays.
bool CheckVersion(ExeWizardState* state, HWND page, int id) {
  std::u16string value = ControlText(page, id);
  if (value.size() > 383) value.resize(383);
  StringObjectPtr corrected;
  if (PL_UtilValidateVersionInfo(state->ide, value.c_str(), corrected.Out())) return true;
  // Changing the edit sends EN_CHANGE, so OnEditChanged also looks at the corrected value.
  SetDlgItemTextW(page, id, corrected.GetText() ? corrected.GetText() : u"");
  SetFocus(GetDlgItem(page, id));
  return false;
}

void OnCommand(ExeWizardState* state, HWND page, int id, int code) {
  if (code == EN_CHANGE) {
    for (int required : kRequired)
      if (required == id) OnEditChanged(state, page, id);
    return;
  }
  if (code != BN_CLICKED) return;
  if (id == kIdBrowseExe) {
    std::u16string current = ControlText(page, kIdExeName);
    // A null result leaves the edit as it is. Otherwise the string belongs to the caller and goes
    // back to the pool once the edit has its own copy.
    if (LPWSTR chosen = PL_UtilGetExeFile(state->ide, page, current.c_str())) {
      SetDlgItemTextW(page, kIdExeName, chosen);
      ShrHeapFree(state->ide->pool, chosen);
    }
  } else if (id == kIdBrowseIcon) {
    IdeApplicationSettings* settings = state->ide->applicationSettings;
    // Kind 2 takes the second set of strings in PL_IconCursorDlg, as does any kind other than 0.
    // The last argument lets an empty name come back as a result instead of null.
    if (LPWSTR chosen = PL_IconCursorDlg(state->ide, page, 2, settings ? settings->iconPath : nullptr, 1)) {
      SetDlgItemTextW(page, kIdIconPath, chosen);
      if (settings) {
        // Copies at most 259 characters and then writes the terminator, so iconPath needs room for
        // 260.
        size_t length = std::min<size_t>(text::Length(chosen), 259);
        std::copy_n(chosen, length, settings->iconPath);
        settings->iconPath[length] = 0;
      }
      ShrHeapFree(state->ide->pool, chosen);
    }
  }
}

INT_PTR OnNotify(ExeWizardState* state, HWND page, const NMHDR* header) {
  switch (header->code) {
    case PSN_SETACTIVE:
      // The buttons belong to the sheet and were last set by another page, so they are worked out
      // again from the fields.
      SetWizardButtons(page, AllFilled(page) && HasPreview(page) ? PSWIZB_NEXT : 0);
      return 1;
    case PSN_WIZNEXT: {
      // The checks stop at the first failure, so the user deals with one field at a time and the
      // focus stays on it.
      bool ok = CheckVersion(state, page, kIdProductVersionNumber) && CheckVersion(state, page, kIdFileVersionNumber) &&
                ExecutableFolderExists(state->ide, page, ControlText(page, kIdExeName));
      SetWindowLongPtrW(page, DWLP_MSGRESULT, ok ? 0 : 1);
      return 1;
    }
    case PSN_HELP:
      SysShowDialogHelp(state->ide, 13);
      return 1;
    default:
      return 0;
  }
}


// On WM_DESTROY, STM_SETICON with a null icon returns the one shown last, and the page destroys
// it. This ends the ownership that ReloadPreview keeps while the page is open.
INT_PTR OnMessage(ExeWizardState* state, HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND)
    OnCommand(state, page, LOWORD(wParam), HIWORD(wParam));
  else if (message == WM_NOTIFY)
    return OnNotify(state, page, reinterpret_cast<const NMHDR*>(lParam));
  else if (message == WM_DESTROY)
    if (auto icon = reinterpret_cast<HICON>(SendDlgItemMessageW(page, kIdIconPreview, STM_SETICON, 0, 0)))
      DestroyIcon(icon);
  return 0;
}

QX_EXE_API INT_PTR PL_RunCreateLauncherDlg(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  return RunPage(page, message, wParam, lParam, OnInit, OnMessage);
}

// Returns the chosen path as a copy from the pool of ide, which the caller must free with
// ShrHeapFree. The result is null without ide, when the dialog does not return 1, or for an empty
// name if acceptEmpty is 0.
QX_EXE_API LPWSTR PL_IconCursorDlg(IdeContext* ide, HWND owner, LONG kind, LPCWSTR current, LONG acceptEmpty) {
  if (!ide) return nullptr;
  std::u16string filter = LoadModuleString(kind == 0 ? 30056 : 30057);
  // The file dialog wants its filter as parts separated by nulls with two nulls at the end.
  // "Icons,*.ico," turns into two such parts, and the string's own terminator supplies the second
  // null, so the resource needs the trailing comma.
  for (auto& c : filter)
    if (c == u',') c = 0;
  std::u16string extension = LoadModuleString(kind == 0 ? 30008 : 30007);
  std::u16string title = LoadModuleString(30063);

  std::u16string start;
  ShrFileRecord record = {};
  if (!current) {
    WCHAR library[DEV_PATH_CHARS] = {};
    // Without a current file the dialog starts in the folder of the object library.
    DevGetObjectLibrary(ide, library);
    start = library;
  } else if (ShrOpenFile(current, &record, OF_EXIST) != -1) {
    // For a file that is found, the path in the record replaces the text passed in; it is ANSI and
    // has to be converted.
    start = text::FromAnsi(record.path);
  } else {
    start = current;
  }
  WCHAR folder[MAX_PATH] = {}, file[MAX_PATH] = {}, fileTitle[MAX_PATH] = {};
  if (!start.empty()) {
    // A name that cannot be parsed is dropped, and the dialog opens with neither folder nor file
    // preset.
    if (ShrOpenFile(start.c_str(), &record, OF_PARSE) == -1) start.clear();
  }
  if (!start.empty()) {
    // C:\a\b.ico splits at index 4 into folder C:\a and file b.ico. C:b.ico has no backslash, so
    // the colon at 1 is used and kept: folder C: and file b.ico. A plain b.ico gives no folder.
    size_t split = start.rfind(u'\\');
    size_t keep = split;
    if (split == std::u16string::npos) {
      split = start.rfind(u':');
      keep = split == std::u16string::npos ? 0 : split + 1;
    }
    if (split != std::u16string::npos) {
      std::u16string before = start.substr(0, keep);
      // The buffers start zeroed and at most MAX_PATH - 1 characters are copied, so the terminator
      // is already in place.
      std::copy_n(before.data(), std::min<size_t>(before.size(), MAX_PATH - 1), folder);
    }
    // When the path came from the library, its file name must not be offered as an icon or cursor.
    if (current) {
      std::u16string after = split == std::u16string::npos ? start : start.substr(split + 1);
      std::copy_n(after.data(), std::min<size_t>(after.size(), MAX_PATH - 1), file);
    }
  }
  OPENFILENAMEW chooser = {};
  chooser.lStructSize = sizeof(chooser);
  chooser.hwndOwner = owner;
  chooser.hInstance = qxlib::ModuleInstance();
  chooser.lpstrFilter = filter.c_str();
  // Goes in as the preset name and comes back as the chosen one.
  chooser.lpstrFile = file;
  chooser.nMaxFile = MAX_PATH;
  chooser.lpstrFileTitle = fileTitle;
  chooser.nMaxFileTitle = MAX_PATH;
  chooser.lpstrInitialDir = folder[0] ? folder : nullptr;
  chooser.lpstrTitle = title.c_str();
  chooser.Flags = OFN_HIDEREADONLY;
  chooser.lpstrDefExt = extension.c_str();
  chooser.lCustData = reinterpret_cast<LPARAM>(ide);
  if (ShrBrowseForFile(&chooser) != 1 || (!acceptEmpty && !file[0])) return nullptr;
  // file is a local array, so the result has to be copied.
  return ShrHeapStrDup(ide->pool, file, 0);
}

}  // namespace qxlib::exe::launcher_page
