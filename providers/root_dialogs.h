// root_dialogs.h - the dialogs that choose what a browser shows at its top: "Set Root" (the computer, the
// library list, a directory, a library, the selection, one level up, the open workspace or project) and
// "Select Directory" (a tree of drives and folders), which Set Root runs from its Browse button.
//
// Callers run them through the two plain functions at the end.
#pragma once

#include <ide_services.h>
#include <windows.h>

#include <atomic>
#include <string>

#include "framework/browser/browser_interface.h"
#include "framework/holders/interface_ptr.h"
#include "framework/holders/string_object_ptr.h"
#include "framework/windows/pl_dialog.h"

namespace qxlib {

inline constexpr UINT kSetRootDialog = 3301;
inline constexpr UINT kSelectDirectoryDialog = 8150;

// Control ids.
enum RootDialogControl : int {
  kRootChoiceList = 10150,
  kRootPathEdit = 10152,
  kRootBrowseButton = 10129,
  kDirectoryTreeFrame = 10000,
};

// What each row of the Set Root list stands for; its item data.
enum RootChoice : LRESULT {
  kRootComputer = 0,
  kRootLibraryList = 1,
  kRootDirectory = 2,
  kRootLibrary = 3,
  kRootSelection = 4,
  kRootUpOneLevel = 5,
  kRootWorkspaceOrProject = 6,
};

// Browser event: an item was activated (double click or Enter).
inline constexpr LONG kBrowserItemActivated = 0x70000002;

}  // namespace qxlib

class CPL_SelectDirectoryDialog : public PLDialog, public IQX_Subscriber {
 public:
  // The path holder's object is the directory to start at (may be empty or null).
  CPL_SelectDirectoryDialog(IQX_ServiceContainer* services, HWND parent, IStringObject* path);

  // IQX_Subscriber; the last Release destroys the dialog.
  HRESULT QueryInterface(REFIID riid, void** out) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT OnNotify(LONG event, LPARAM first, LPARAM second) override;
  HRESULT Reserved4() override { return S_OK; }

  INT_PTR DialogProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // The chosen directory after DoModal answered 1, else the one given.
  const StringObjectPtr& Path() const { return m_path; }
  // Leaves the publisher, which holds a reference to the dialog, and lets the container answer its caller's
  // publisher again; done when the window goes, and by the destructor.
  void StopListening();

 protected:
  ~CPL_SelectDirectoryDialog() override;

 private:
  BOOL OnInitDialog();
  // Takes the tree's selected folder: 1 and the dialog ends, 0 when nothing usable is selected.
  BOOL Accept();
  void SelectStartPath();

  InterfacePtr<IQX_ServiceContainer> m_services;
  InterfacePtr<IQX_Publisher> m_publisher;        // the dialog's own, registered in the container
  InterfacePtr<IQX_Publisher> m_callerPublisher;  // what the container answered before, answered again after
  InterfacePtr<IUB_Browser> m_browser;
  StringObjectPtr m_path;
  std::atomic<LONG> m_references{1};
};

class CPL_SetBrowserRootDialog : public PLDialog {
 public:
  CPL_SetBrowserRootDialog(HWND parent, IQX_ServiceContainer* services, IUB_Browser* browser);
  ~CPL_SetBrowserRootDialog() override = default;

  INT_PTR DialogProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  BOOL OnInitDialog();
  BOOL OnCommand(int id, int code);
  // 1 when the dialog may close.
  BOOL Apply();
  void Browse();
  void OnEnterIdle();

  LRESULT SelectedChoice() const;
  std::u16string PathText() const;
  void AddChoice(const std::u16string& text, qxlib::RootChoice choice);
  // Makes the item the browser's root when one was made; the holder is read after the creator ran.
  void OpenRoot(HRESULT created, const InterfacePtr<IUB_ProviderItem>& item);
  void OpenWorkspaceOrProject();

  InterfacePtr<IQX_ServiceContainer> m_services;
  InterfacePtr<IUB_Browser> m_browser;
};

namespace qxlib {

// The Set Root dialog over the browser, modal to the parent; IDOK when a choice was applied, IDCANCEL.
INT_PTR RunSetRootDialog(HWND parent, IQX_ServiceContainer* services, IUB_Browser* browser);

// The Select Directory dialog, starting at path (empty: at the computer). IDOK with path replaced by the
// chosen directory, which is then also the process's current directory; IDCANCEL with path unchanged.
INT_PTR RunSelectDirectoryDialog(IQX_ServiceContainer* services, HWND parent, std::u16string& path);

}  // namespace qxlib
