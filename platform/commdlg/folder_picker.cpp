// folder_picker.cpp - SHBrowseForFolderW: a tree of the computer's drives and folders, filled as nodes open,
// with the caller's callback told when it starts and when the selection moves.
#include <memory>
#include <unordered_map>

#include "shell/id_list.h"
#include "user/dialog_manager.h"
#include "win/commctrl.h"
#include "win/files.h"
#include "win/text.h"

namespace platform::commdlg {
namespace {

using shell::IdKind;
using shell::IdPath;

// One Picker serves one call. It lives on the stack of SHBrowseForFolderW, and PickerProc reaches
// it through the Pickers map from WM_INITDIALOG until WM_NCDESTROY.
struct Picker {
  LPBROWSEINFOW info = nullptr;
  HWND window = nullptr;
  HWND tree = nullptr;
  IdPath root;
  std::vector<IdPath> nodes;  // by the tree item's lParam
  bool quiet = true;          // no callbacks until the dialog is initialised
  // Set only by Finish, so every other way out of the dialog leaves null; a set list passes to the
  // caller of SHBrowseForFolderW.
  PIDLIST_ABSOLUTE result = nullptr;
};

std::unordered_map<HWND, Picker*>& Pickers() {
  static auto* pickers = new std::unordered_map<HWND, Picker*>;
  return *pickers;
}

Picker* PickerOf(HWND window) {
  auto it = Pickers().find(window);
  return it == Pickers().end() ? nullptr : it->second;
}

// Gives 0 when nobody is called. Ok reads 0 after BFFM_VALIDATEFAILEDW as leave to close, so a
// caller without a callback gets a cancelled dialog there.
int Callback(Picker& picker, UINT message, LPARAM lParam) {
  if (picker.quiet || !picker.info->lpfn) return 0;
  return picker.info->lpfn(picker.window, message, lParam, picker.info->lParam);
}

HTREEITEM AddNode(Picker& picker, HTREEITEM parent, IdPath path) {
  std::u16string name = shell::DisplayNameOf(path);
  // Read before the path is moved into nodes below. An empty path counts as a container, and
  // testing it first keeps back() off an empty list.
  bool container = path.empty() || path.back().kind != IdKind::File;
  picker.nodes.push_back(std::move(path));
  TVINSERTSTRUCTW insert{};
  insert.hParent = parent;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_CHILDREN;
  insert.item.pszText = name.data();
  // The index of the path just pushed: the first node gets 0, the next 1. Nodes are never removed
  // or reordered, which keeps these indexes good.
  insert.item.lParam = static_cast<LPARAM>(picker.nodes.size() - 1);
  // Claims children without looking, so the node shows a button and Fill can wait until it opens.
  insert.item.cChildren = container ? 1 : 0;
  return TreeView_InsertItem(picker.tree, &insert);
}

// The pointer goes into picker.nodes, so it holds only until the next AddNode, which may move the
// vector. Copy the path before anything that can fill a node.
const IdPath* NodePath(Picker& picker, HTREEITEM item) {
  TVITEMW tv{};
  tv.mask = TVIF_PARAM;
  tv.hItem = item;
  if (!item || !TreeView_GetItem(picker.tree, &tv) || tv.lParam < 0 || static_cast<size_t>(tv.lParam) >= picker.nodes.size())
    return nullptr;
  return &picker.nodes[static_cast<size_t>(tv.lParam)];
}

// A node's children are read the first time it opens; a node without any loses its button.
void Fill(Picker& picker, HTREEITEM item) {
  // Existing children mean the node was filled before, which makes repeated calls cheap and free
  // of duplicates. A node that turned out empty is read again on each call.
  if (!item || TreeView_GetChild(picker.tree, item)) return;
  const IdPath* path = NodePath(picker, item);
  if (!path) return;
  // A copy, because the AddNode calls below can reallocate the vector that path points into.
  IdPath location = *path;
  DWORD flags = SHCONTF_FOLDERS | ((picker.info->ulFlags & BIF_BROWSEINCLUDEFILES) ? SHCONTF_NONFOLDERS : 0);
  auto children = shell::ChildrenOf(location, flags);
  std::sort(children.begin(), children.end(), [](const shell::ShellId& a, const shell::ShellId& b) {
    return text::CompareLinguistic(a.name, b.name, true) < 0;
  });
  for (auto& child : children) {
    IdPath next = location;
    next.push_back(child);
    AddNode(picker, item, std::move(next));
  }
  if (children.empty()) {
    // cChildren stays 0 from the initialisation, and that is what takes the button away.
    TVITEMW tv{};
    tv.mask = TVIF_CHILDREN;
    tv.hItem = item;
    TreeView_SetItem(picker.tree, &tv);
  }
}

bool SameId(const shell::ShellId& a, const shell::ShellId& b) {
  return a.kind == b.kind && text::EqualNoCase(a.name, b.name);
}

// Opens the tree down to a path and selects it; false when the path is not below the root.
bool SelectPath(Picker& picker, const IdPath& wanted, bool expandLast) {
  HTREEITEM item = TreeView_GetRoot(picker.tree);
  const IdPath* path = NodePath(picker, item);
  if (!path || wanted.size() < path->size()) return false;
  // The root's own ids are skipped. With a root of one id and a wanted path of three, depths 1 and
  // 2 are looked up, each among the children of the item before; a path as long as the root
  // selects the root itself.
  for (size_t depth = path->size(); depth < wanted.size(); ++depth) {
    // Filled directly, so the search below has children without relying on the expand
    // notification. If that notification comes too, its Fill stops at the children already there.
    Fill(picker, item);
    TreeView_Expand(picker.tree, item, TVE_EXPAND);
    HTREEITEM child = TreeView_GetChild(picker.tree, item);
    for (; child; child = TreeView_GetNextSibling(picker.tree, child)) {
      const IdPath* at = NodePath(picker, child);
      if (at && SameId(at->back(), wanted[depth])) break;
    }
    // Levels opened so far stay open, and the selection does not change.
    if (!child) return false;
    item = child;
  }
  TreeView_SelectItem(picker.tree, item);
  if (expandLast) {
    Fill(picker, item);
    TreeView_Expand(picker.tree, item, TVE_EXPAND);
  }
  return true;
}

const IdPath* Selected(Picker& picker) { return NodePath(picker, TreeView_GetSelection(picker.tree)); }

void SelectionMoved(Picker& picker) {
  const IdPath* path = Selected(picker);
  if (!path) return;
  // Done before the callback runs, so a callback that answers with BFFM_ENABLEOK has the last word
  // on the button.
  if (HWND ok = GetDlgItem(picker.window, IDOK))
    if (picker.info->ulFlags & BIF_RETURNONLYFSDIRS) EnableWindow(ok, !shell::PathOf(*path).empty());
  if (HWND edit = GetDlgItem(picker.window, IDC_BROWSE_EDIT)) SetWindowTextW(edit, shell::DisplayNameOf(*path).c_str());
  // The callback may use this list only during the call, as it is freed right after.
  LPITEMIDLIST pidl = shell::Encode(*path);
  Callback(picker, BFFM_SELCHANGED, reinterpret_cast<LPARAM>(pidl));
  ILFree(pidl);
}

// The result must be stored before EndDialog, since SHBrowseForFolderW returns it once the dialog
// is over. The caller's pszDisplayName must have room for MAX_PATH characters.
void Finish(Picker& picker, const IdPath& chosen) {
  picker.result = shell::Encode(chosen);
  if (picker.info->pszDisplayName) lstrcpynW(picker.info->pszDisplayName, shell::DisplayNameOf(chosen).c_str(), MAX_PATH);
  SHFILEINFOW file{};
  std::u16string location = shell::PathOf(chosen);
  // iImage keeps the caller's value when the choice has no file system path or the lookup fails.
  if (!location.empty() && SHGetFileInfoW(location.c_str(), 0, &file, sizeof(file), SHGFI_SYSICONINDEX | SHGFI_SMALLICON))
    picker.info->iImage = file.iIcon;
  EndDialog(picker.window, IDOK);
}

void Ok(Picker& picker) {
  const IdPath* selected = Selected(picker);
  if (!selected) return;
  IdPath chosen = *selected;
  HWND edit = GetDlgItem(picker.window, IDC_BROWSE_EDIT);
  WCHAR typed[MAX_PATH] = {};
  if (edit) GetWindowTextW(edit, typed, MAX_PATH);
  // A name typed in the edit box names a folder below the selection, or anywhere when it is a full path.
  if (edit && typed[0] && shell::DisplayNameOf(chosen) != typed) {
    // SelectionMoved puts the display name in the edit box, so text that differs from it was
    // typed, and text equal to it leaves the selection as the choice.
    std::u16string base = shell::PathOf(chosen);
    std::u16string wanted = typed[1] == u':' || base.empty() ? std::u16string(typed)
                                                             : base + (base.back() == u'\\' ? u"" : u"\\") + typed;
    IdPath parsed;
    // A typed name that leads to a file is refused just like one that cannot be parsed.
    bool valid = shell::FromPath(wanted, &parsed) && parsed.back().kind != IdKind::File;
    if (!valid) {
      // Without BIF_VALIDATE a bad name just leaves the dialog open. With it, the callback
      // decides: nonzero keeps the dialog open, 0 closes it without a result.
      if (!(picker.info->ulFlags & BIF_VALIDATE)) return;
      if (Callback(picker, BFFM_VALIDATEFAILEDW, reinterpret_cast<LPARAM>(typed)) == 0) EndDialog(picker.window, IDCANCEL);
      return;
    }
    chosen = parsed;
  }
  // Checked again here because BFFM_ENABLEOK can enable the button for a node without a path, and
  // a typed name bypasses the check on the selection.
  if ((picker.info->ulFlags & BIF_RETURNONLYFSDIRS) && shell::PathOf(chosen).empty()) return;
  Finish(picker, chosen);
}

void NewFolder(Picker& picker) {
  HTREEITEM item = TreeView_GetSelection(picker.tree);
  const IdPath* path = NodePath(picker, item);
  if (!path || shell::PathOf(*path).empty()) return;
  std::u16string base = shell::PathOf(*path);
  std::u16string folder;
  // Tries "New Folder", then "New Folder (2)" and so on up to "New Folder (999)", and stops at the
  // first name whose attributes cannot be read.
  for (int n = 1; n < 1000; ++n) {
    folder = base + (base.back() == u'\\' ? u"" : u"\\") + (n == 1 ? u"New Folder" : text::Format(u"New Folder (%d)", n));
    if (GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES) break;
  }
  // If all 999 names are taken, folder still holds the last one, so creation fails and nothing
  // changes.
  if (!CreateDirectoryW(folder.c_str(), nullptr)) return;
  IdPath made;
  if (!shell::FromPath(folder, &made)) return;
  Fill(picker, item);
  SelectPath(picker, made, false);
}

// Both BFFM_SETSELECTIONW and BFFM_SETEXPANDED use wParam to tell what lParam is: nonzero for a
// path string, zero for an id list.
bool PathOfMessage(Picker& picker, WPARAM isText, LPARAM value, IdPath* out) {
  (void)picker;
  if (isText) return shell::FromPath(text::View(reinterpret_cast<LPCWSTR>(value)), out);
  return shell::Decode(reinterpret_cast<LPCITEMIDLIST>(value), out);
}

INT_PTR CALLBACK PickerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* picker = reinterpret_cast<Picker*>(lParam);
    // Registered before the tree gets items, so notifications sent while it is being built already
    // find their picker.
    Pickers()[window] = picker;
    picker->window = window;
    picker->tree = GetDlgItem(window, IDC_BROWSE_TREE);
    HTREEITEM root = AddNode(*picker, TVI_ROOT, picker->root);
    Fill(*picker, root);
    TreeView_Expand(picker->tree, root, TVE_EXPAND);
    TreeView_SelectItem(picker->tree, root);
    // Still quiet: this sets the OK button and the edit box for the root without telling the
    // caller.
    SelectionMoved(*picker);
    // Must come before BFFM_INITIALIZED, which Callback would otherwise drop.
    picker->quiet = false;
    Callback(*picker, BFFM_INITIALIZED, 0);
    // A callback that selected a folder of its own has heard of it already.
    if (TreeView_GetSelection(picker->tree) == root) SelectionMoved(*picker);
    SetFocus(picker->tree);
    // FALSE keeps the focus just set; TRUE would let the dialog manager choose the control.
    return FALSE;
  }
  Picker* picker = PickerOf(window);
  if (!picker) return FALSE;
  // A dialog procedure's own return value only says whether the message was handled, so the answer
  // for the sender goes through DWLP_MSGRESULT.
  auto reply = [window](LRESULT value) {
    SetWindowLongPtrW(window, DWLP_MSGRESULT, value);
    return TRUE;
  };
  switch (message) {
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      if (header->hwndFrom != picker->tree) return FALSE;
      // This arrives before the node opens, so the children are there in time; the reply of 0 lets
      // the opening go on. It also comes on closing, when Fill finds children and does nothing.
      if (header->code == TVN_ITEMEXPANDINGW) Fill(*picker, reinterpret_cast<NMTREEVIEWW*>(lParam)->itemNew.hItem);
      if (header->code == TVN_SELCHANGEDW) SelectionMoved(*picker);
      return reply(0);
    }
    case WM_COMMAND:
      // BN_CLICKED is 0, so Enter and Esc, which the dialog manager turns into IDOK and IDCANCEL,
      // pass this test as well.
      if (HIWORD(wParam) != BN_CLICKED) return FALSE;
      if (LOWORD(wParam) == IDOK) Ok(*picker);
      if (LOWORD(wParam) == IDCANCEL) EndDialog(window, IDCANCEL);
      if (LOWORD(wParam) == IDC_BROWSE_NEWFOLDER) NewFolder(*picker);
      return TRUE;
    // These messages come from the caller's callback, through the window handle it was given. The
    // sender gets 1 when the path was found and selected, else 0.
    case BFFM_SETSELECTIONW:
    case BFFM_SETEXPANDED: {
      IdPath wanted;
      return reply(PathOfMessage(*picker, wParam, lParam, &wanted) && SelectPath(*picker, wanted, message == BFFM_SETEXPANDED));
    }
    case BFFM_SETSTATUSTEXTW: SetDlgItemTextW(window, IDC_BROWSE_STATUS, reinterpret_cast<LPCWSTR>(lParam)); return reply(0);
    case BFFM_ENABLEOK: EnableWindow(GetDlgItem(window, IDOK), lParam != 0); return reply(0);
    case BFFM_SETOKTEXT: SetDlgItemTextW(window, IDOK, reinterpret_cast<LPCWSTR>(lParam)); return reply(0);
    // The Picker belongs to SHBrowseForFolderW's stack, so the entry must go before that function
    // returns.
    case WM_NCDESTROY: Pickers().erase(window); return FALSE;
    default: return FALSE;
  }
}

// Positions are in dialog units and fixed: 7 + 206 + 7 fills the width of 220, and an optional
// control that is left out leaves its gap. Code that uses the edit box checks that it exists.
DialogTemplate PickerTemplate(const BROWSEINFOW& info) {
  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER | DS_3DLOOK;
  t.cx = 220;
  t.cy = 250;
  t.caption = u"Browse For Folder";
  t.fontFace = u"MS Shell Dlg";
  t.pointSize = 8;
  const DWORD visible = WS_VISIBLE;
  t.controls.push_back({WC_STATICW, IDC_BROWSE_TITLE, std::u16string(text::View(info.lpszTitle)), visible, 7, 7, 206, 20});
  if (info.ulFlags & BIF_STATUSTEXT) t.controls.push_back({WC_STATICW, IDC_BROWSE_STATUS, u"", visible, 7, 28, 206, 10});
  t.controls.push_back({WC_TREEVIEWW, IDC_BROWSE_TREE, u"",
                        static_cast<DWORD>(visible | WS_TABSTOP | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES |
                                           TVS_LINESATROOT | TVS_SHOWSELALWAYS),
                        7, 40, 206, 150});
  if (info.ulFlags & BIF_EDITBOX)
    t.controls.push_back({WC_EDITW, IDC_BROWSE_EDIT, u"", visible | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 7, 195, 206, 12});
  if ((info.ulFlags & BIF_NEWDIALOGSTYLE) && !(info.ulFlags & BIF_NONEWFOLDERBUTTON))
    t.controls.push_back({WC_BUTTONW, IDC_BROWSE_NEWFOLDER, u"&Make New Folder", visible | WS_TABSTOP, 7, 230, 70, 14});
  t.controls.push_back({WC_BUTTONW, IDOK, u"OK", visible | WS_TABSTOP | BS_DEFPUSHBUTTON, 110, 230, 50, 14});
  t.controls.push_back({WC_BUTTONW, IDCANCEL, u"Cancel", visible | WS_TABSTOP, 163, 230, 50, 14});
  return t;
}

}  // namespace
}  // namespace platform::commdlg

WINBASEAPI PIDLIST_ABSOLUTE WINAPI SHBrowseForFolderW(LPBROWSEINFOW info) {
  using namespace platform::commdlg;
  if (!info) return nullptr;
  Picker picker;
  picker.info = info;
  // A root that cannot be decoded ends the call before any dialog appears.
  if (info->pidlRoot && !platform::shell::Decode(info->pidlRoot, &picker.root)) return nullptr;
  if (!info->pidlRoot) picker.root = {{platform::shell::IdKind::Computer, {}}};
  platform::user::ModalDescription description;
  description.kind = platform::ModalKind::FolderPicker;
  // Passes the address of the local picker, which works because the call is modal and returns only
  // after the dialog has ended.
  platform::user::RunModalDialog(nullptr, PickerTemplate(*info), info->hwndOwner, PickerProc,
                                 reinterpret_cast<LPARAM>(&picker), description);
  return picker.result;
}
