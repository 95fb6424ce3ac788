// host.h - the IDE host: one object with the context record, the service container and the frame window.
// Creating it attaches its context to the process (SysGetContext); destroying it detaches it.
#pragma once

#include <qxhost/layout.h>
#include <ide_services.h>
#include <qxhost/workspace_files.h>
#include <qxsys190.h>

#include <memory>
#include <string>
#include <vector>

namespace qxhost {

struct HostOptions {
  DWORD contextFlags = kContextWorkspace;
  bool echoOutput = false;      // output lines are also printed (the program)
  bool entryListing = true;     // offer the entry-listing service
  bool frameWindow = true;
};

class QXHOST_API IdeHost {
 public:
  static std::unique_ptr<IdeHost> Create(const HostOptions& options = {});
  ~IdeHost();
  IdeHost(const IdeHost&) = delete;
  IdeHost& operator=(const IdeHost&) = delete;

  IdeContext* Context();
  // The container the context record hands out; not referenced for the caller.
  IQX_ServiceContainer* Services();
  HWND Frame() const;
  // The script window of the frame, made on first use (the context's windows record holds it), and its end.
  HWND OpenScriptEditor();
  void CloseScriptEditor();
  // A pane of the frame whose tree holds the IDE's own items ("Objects" with "cb_ok" and "dw_list",
  // "Variables") and the "Orvalang" branch that `branch` adds (null: PL_OrvalangBrowser of the painter module,
  // loaded by name); made on first use, null when it cannot be.
  using SystemTreeBranch = HRESULT (*)(IQX_ServiceContainer* host, HWND tree);
  HWND OpenSystemTree(SystemTreeBranch branch = nullptr);
  void CloseSystemTree();
  // The notices that reached the IDE from that tree, oldest first: "click cb_ok", "selection changed (none)".
  std::vector<std::u16string> TakeSystemTreeNotices();

  // Opens a workspace file, closing the one open before; empty on success, else the problem. Problems of
  // its targets and libraries do not stop the opening: they go to Problems() and the output window.
  std::u16string OpenWorkspace(const std::u16string& path);
  bool CloseWorkspace();
  bool HasWorkspace() const;
  // Opens a Gridlet project file (library paths, one a line) in project mode, closing the one open before;
  // empty on success, else the problem. While open the container and the application object answer it.
  std::u16string OpenProject(const std::u16string& path);
  bool CloseProject();
  std::vector<std::u16string> TakeProblems();

  // Lines of an output window's tab (empty tab name: the window's first tab).
  std::vector<std::u16string> OutputLines(const std::u16string& window, const std::u16string& tab = {}) const;
  std::vector<std::u16string> OutputTabs(const std::u16string& window) const;
  // Where each line of the tab leads (output window operation 5), as many as its lines; empty for none.
  std::vector<std::u16string> OutputLocators(const std::u16string& window, const std::u16string& tab) const;
  // The user presses Stop on an output window (on false: the stop is taken back).
  void RequestOutputStop(const std::u16string& window, bool stop = true);
  // A layout manager for the views of a painter window (null: the frame), with a reference for the
  // caller; what a painter is given when it attaches. Null when it cannot be made.
  IVS_LayoutManager* CreateLayoutManager(HWND parent = nullptr);
  // A site for a view the painter makes without a layout manager, with a reference for the caller.
  IVS_ViewSite* CreateViewSite();
  // Calls the registered idle requests once; the number called.
  int RunIdle();
  // Messages the frame window received, as (message, wParam, lParam).
  struct FrameMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };
  std::vector<FrameMessage> TakeFrameMessages();
  // The entries the frame was asked to open, in order; each request was freed when it was read.
  struct OpenedEntry {
    UINT message;
    WPARAM wParam;
    std::u16string entryName;
    std::u16string libraryPath;
    WORD value;
    std::u16string extraText;
    WORD requestMessage;  // the message a preview request names; 0 for other requests
  };
  std::vector<OpenedEntry> TakeOpenedEntries();
  // The objects the frame was told were deleted (message 1033 with wParam 3), oldest first: label, path and
  // object kind code of the record at lParam, a ShrAlloc block freed once read, or with lParam 0 of the record
  // the context's notice field holds.
  struct DeletedObject {
    std::u16string label;
    std::u16string path;
    WORD kind;
  };
  std::vector<DeletedObject> TakeDeletedObjects();

  struct State;  // what the host keeps; opaque outside it

 private:
  IdeHost();
  std::unique_ptr<State> m_state;
};

// Source-control commands: the SCC client every workspace of this process is bound to (its slot 22 hands it
// out, referenced); null unbinds. The IDE makes the client; the host only keeps it.
QXHOST_API void BindSccClient(IUnknown* client);

// Where the SCC client of a configured workspace comes from: the client module's QX_CreateSourceControl and
// QX_LaunchProcessSccQueue. By default both are looked up in "QXLIB190.dll" when first needed; a program that
// links the client itself names its own. Null entries go back to the default.
struct SccClientEntries {
  HRESULT (*create)(IUnknown* workspace, IUnknown** client);
  HRESULT (*launchQueue)(void* queue);
};
QXHOST_API void SetSccClientEntries(const SccClientEntries& entries);

}  // namespace qxhost
