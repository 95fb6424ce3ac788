// dialog_answers.cpp - a person's answers to file dialogs and the folder picker.
#include "automation.h"
#include "kernel/host_names.h"
#include "automation/gestures.h"
#include "shell/id_list.h"
#include "win/dlgs.h"
#include "win/text.h"

namespace automation {
namespace {

bool IsFull(std::u16string_view name) { return name.size() > 1 && (name[1] == u':' || name[0] == u'\\'); }

bool Ended(HWND dialog) { return !IsWindow(dialog) || !IsWindowVisible(dialog); }

// A name goes into the file-name edit whole, as a person pastes it: the dialog reads the edit when OK is
// pressed, not key by key.
bool PasteName(HWND edit, std::u16string_view name) {
  if (!gestures::Reachable(edit)) return false;
  if (GetFocus() != edit) SetFocus(edit);
  SendMessageW(edit, EM_SETSEL, 0, -1);
  const std::u16string pasted(name);
  SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(pasted.c_str()));
  gestures::Settle();
  return true;
}

}  // namespace

std::u16string FileDialogFolder(HWND dialog) {
  WCHAR folder[MAX_PATH] = {};
  SendMessageW(dialog, CDM_GETFOLDERPATH, MAX_PATH, reinterpret_cast<LPARAM>(folder));
  return folder;
}

bool ChooseFiles(HWND dialog, const std::vector<std::u16string>& names) {
  HWND name = GetDlgItem(dialog, edt1), ok = GetDlgItem(dialog, IDOK);
  if (names.empty() || !gestures::Reachable(dialog) || !name || !ok) return false;
  // First to the folder, as typing it and pressing OK does. A folder that is not there is not typed alone: the
  // dialog would take it for a file's name. One name is then typed whole, for the dialog to tell what it tells
  // of that path; several have no folder to be picked in.
  bool typedWhole = false;
  if (IsFull(names.front())) {
    std::u16string folder = platform::PathFolder(names.front());
    if (!text::EqualNoCase(folder, FileDialogFolder(dialog))) {
      const DWORD attributes = GetFileAttributesW(folder.c_str());
      if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        PasteName(name, folder);
        Click(ok);
        if (Ended(dialog)) return true;
      } else if (names.size() == 1) {
        typedWhole = true;
      } else {
        return false;
      }
    }
  }
  // Then the names: picked in the list when they are there, so the dialog sees the selection change; a path
  // typed whole is not looked for in the folder shown.
  HWND list = GetDlgItem(dialog, lst1);
  std::vector<int> rows;
  for (size_t i = 0; i < names.size() && !typedWhole; ++i) {
    const std::u16string& full = names[i];
    std::u16string leaf = platform::PathLastName(full);
    int row = list ? static_cast<int>(SendMessageW(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                   reinterpret_cast<LPARAM>(leaf.c_str())))
                   : LB_ERR;
    if (row == LB_ERR) {
      rows.clear();
      break;
    }
    rows.push_back(row);
  }
  if (!rows.empty()) {
    for (size_t i = 0; i < rows.size(); ++i) SelectRow(list, rows[i], i ? MK_CONTROL : 0);
  } else {
    std::u16string typed;
    if (names.size() == 1) {
      typed = IsFull(names.front()) && !typedWhole ? platform::PathLastName(names.front()) : names.front();
    } else {
      for (auto& full : names) typed += (typed.empty() ? u"\"" : u" \"") + platform::PathLastName(full) + u"\"";
    }
    PasteName(name, typed);
  }
  Click(ok);
  return Ended(dialog);
}

bool ChooseFolder(HWND picker, std::u16string_view path) {
  HWND tree = GetDlgItem(picker, IDC_BROWSE_TREE), ok = GetDlgItem(picker, IDOK);
  platform::shell::IdPath wanted;
  if (!tree || !ok || !platform::shell::FromPath(path, &wanted)) return false;
  // The tree shows the computer, then drives and folders by their display names.
  HTREEITEM item = TreeView_GetRoot(tree);
  for (size_t depth = 1; item && depth < wanted.size(); ++depth) {
    if (!ExpandTreeItem(tree, item, true)) return false;
    platform::shell::IdPath prefix(wanted.begin(), wanted.begin() + static_cast<ptrdiff_t>(depth + 1));
    std::u16string shown = platform::shell::DisplayNameOf(prefix);
    HTREEITEM child = TreeView_GetChild(tree, item);
    while (child && !text::EqualNoCase(gestures::TreeItemText(tree, child), shown))
      child = TreeView_GetNextSibling(tree, child);
    item = child;
  }
  if (!item || !SelectTreeItem(tree, item)) return false;
  Click(ok);
  return Ended(picker);
}

}  // namespace automation
