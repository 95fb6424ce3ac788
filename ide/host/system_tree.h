// system_tree.h - the IDE's system tree: a pane of the frame whose tree holds a few items of the IDE's own, to
// which the library painter adds its language branch; and the script window's drop target for dragged texts.
#pragma once

#include <ide_views.h>
#include <qxshr190/services.h>

#include <string>
#include <vector>

namespace qxhost {

class SystemTree {
 public:
  SystemTree() = default;
  SystemTree(const SystemTree&) = delete;
  SystemTree& operator=(const SystemTree&) = delete;
  ~SystemTree() { Close(); }

  using Branch = HRESULT (*)(IQX_ServiceContainer* host, HWND tree);
  // Makes the pane in the frame, fills the IDE's items and hands the tree with the services to the branch
  // builder (null: the painter module's, loaded by name); the tree, or null when the pane cannot be made.
  HWND Open(HWND frame, IQX_ServiceContainer* services, Branch branch);
  void Close();
  HWND Tree() const { return m_tree; }
  // What the pane heard from its tree, oldest first: the notice, then the item's text.
  std::vector<std::u16string> TakeNotices();

 private:
  static LRESULT CALLBACK PaneProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void Record(const NMHDR& notice);
  std::u16string ItemText(HTREEITEM item) const;

  HWND m_pane = nullptr;
  HWND m_tree = nullptr;
  HIMAGELIST m_images = nullptr;
  HMODULE m_painterModule = nullptr;
  std::vector<std::u16string> m_notices;
};

// Makes the window a target of the IDE's text drags: a drop inserts the dragged text at its caret. The
// window's target goes with RevokeScriptDropTarget.
HRESULT RegisterScriptDropTarget(IQX_ServiceContainer* services, HWND window);
void RevokeScriptDropTarget(IQX_ServiceContainer* services, HWND window);

}  // namespace qxhost
