// commit_confirm_dialog.h - the dialogs that show the files a source-control task is about to act on and let
// the user tick which of them take part: with a comment and "Keep locks" (template 103) or without (104).
// They open while the task still collects the files, wait for its list and fill the tree when it arrives.
#pragma once

#include <windows.h>

#include <qxsys190/context.h>

#include <vector>

#include "framework/holders/string_object_ptr.h"
#include "framework/windows/qx_dialog.h"
#include "sourcecontrol_interfaces.h"
#include "sourcecontrolui/commit_file_tree.h"
#include "sourcecontrolui/gif_ctrl.h"

namespace SourceControlNS {

// Control ids of both templates.
enum CommitDialogControl : int {
  kCommitHeaderLabel = 116,
  kCommitPathLine = 128,
  kCommitCommentLabel = 1014,
  kCommitComment = 1015,
  kCommitListCaption = 1010,
  kCommitTree = 1013,
  kCommitSelectAll = 1023,
  kCommitAutoSelect = 1022,
  kCommitKeepLocks = 1024,
  kCommitSizeGrip = 10001,
};

// What both dialogs share: the waiting state, the list hand-over, the tree's notifications and the layout.
class CCommitDialogBase : public QXDialog {
 public:
  static constexpr UINT_PTR kListTimer = 1025;
  static constexpr UINT kListPeriod = 200;

  ~CCommitDialogBase() override;

  void SetTitleId(LONG titleId) { m_titleId = titleId; }
  LONG GetTitleId() const { return m_titleId; }
  void SetExpandAll(BOOL expandAll) { m_expandAll = expandAll ? 1 : 0; }
  BOOL GetExpandAll() const { return m_expandAll; }

  INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  CCommitDialogBase(IdeContext* owner, ITaskData* taskData, LPCWSTR title, LPCWSTR pathText, UINT templateId);

  virtual bool HasComment() const = 0;
  virtual void OnOk() = 0;
  // Whether OK may be pressed, and what comes with the recomputation besides.
  virtual BOOL ComputeOkEnabled(BOOL somethingChecked) = 0;
  // The header label's string id for the title id; 0 when the title id has none.
  virtual UINT HeaderStringId() const = 0;
  // Runs once the list arrived, before OK is first recomputed.
  virtual void OnListArrived() {}
  virtual HWND ListFocusControl() const = 0;

  void RecomputeOk();
  BOOL SomethingChecked() const;
  HWND Control(int id) const { return GetDlgItem(m_dialog, id); }

  FileStatusNode* m_listRoot = nullptr;
  StringObjectPtr m_title;
  StringObjectPtr m_pathText;
  HWND m_tree = nullptr;
  ITaskData* m_taskData;
  std::vector<HWND> m_children;
  CCommitFileTree m_fileTree;
  HWND m_selectAll = nullptr;
  CGifCtrl m_animation;
  LONG m_titleId = 0;
  HMODULE m_engineModule;
  BOOL m_expandAll = 0;
  bool m_listArrived = false;

 private:
  struct LayoutRecord {
    RECT rect;
    HWND window;
  };

  void OnInitDialog();
  void SetLabels();
  void CaptureLayout();
  void OnListTimer();
  void OnCommand(int id, int code);
  LRESULT OnNotify(const NMHDR* header);
  void OnStateIconClick(HTREEITEM item);
  void OnDoubleClick(HTREEITEM item);
  void OnSize(UINT kind);
  HTREEITEM HitTestCursor(UINT flags) const;

  SIZE m_initialSize{};
  std::vector<LayoutRecord> m_layout;
  LayoutRecord m_grip{};
};

// Template 103: add to source control, commit, get lock and library upload.
class CCommitConfirmDialog : public CCommitDialogBase {
 public:
  CCommitConfirmDialog(IdeContext* owner, ITaskData* taskData, LPCWSTR title, LPCWSTR pathText);

  // The caller's buffer that receives the comment on OK, with its capacity in characters.
  void SetCommentBuffer(LPWSTR buffer, LONG capacity) {
    m_commentBuffer = buffer;
    m_commentCapacity = capacity;
  }
  BOOL GetCommentRequired() const { return m_commentRequired; }
  LONG GetKeepLocks() const { return m_keepLocks; }

 protected:
  bool HasComment() const override { return true; }
  void OnOk() override;
  BOOL ComputeOkEnabled(BOOL somethingChecked) override;
  UINT HeaderStringId() const override;
  void OnListArrived() override;
  HWND ListFocusControl() const override { return Control(kCommitComment); }

 private:
  LPWSTR m_commentBuffer = nullptr;
  LONG m_commentCapacity = 0;
  BOOL m_commentRequired = 0;
  LONG m_keepLocks = 0;
  LONG m_mergeAnswer = 0;  // the last answer of the merge-message query
};

// Template 104: resolve, revert and release lock.
class CCommitConfirmWithoutCommentDialog : public CCommitDialogBase {
 public:
  CCommitConfirmWithoutCommentDialog(IdeContext* owner, ITaskData* taskData, LPCWSTR title, LPCWSTR pathText);

 protected:
  bool HasComment() const override { return false; }
  void OnOk() override { EndDialog(m_dialog, 1); }
  BOOL ComputeOkEnabled(BOOL somethingChecked) override { return somethingChecked; }
  UINT HeaderStringId() const override;
  HWND ListFocusControl() const override { return m_tree; }
};

// The expand-all flag each opener gives its dialog by the title id.
BOOL CommitDialogExpandsAll(LONG titleId);
BOOL NoCommentDialogExpandsAll(LONG titleId);

// A message box of this module with an OK button and the icon of its kind (2 errors); the button pressed.
int ShowSourceControlMessage(LONG kind, HWND owner, LPCWSTR caption, LPCWSTR text);

}  // namespace SourceControlNS
