// browser_fixture.h - a host on the test's own drive with the test file provider registered, a host window
// for browsers, and the helpers the browser tests share.
#pragma once

#include <qxhost/host.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "fakes/browser_test_items.h"
#include "framework/holders/interface_ptr.h"
#include "framework/holders/string_object_ptr.h"
#include "framework/list/list_browser.h"
#include "framework/tree/tree_browser.h"
#include "testkit/testkit.h"

namespace browsertest {

// The object's reference count, read by adding one and giving it back.
inline ULONG RefsOf(IUnknown* object) {
  object->AddRef();
  return object->Release();
}

inline StringObjectPtr Str(const std::u16string& text) { return StringObjectPtr(text.c_str()); }

inline std::u16string Text(const StringObjectPtr& value) { return value.GetText() ? value.GetText() : u"<none>"; }

// A property of an item; "<none>" when it cannot be read.
std::u16string PropertyText(IUnknown* item, LPCWSTR name);

// What the browser's control shows: a tree's labels depth first, each indented by two blanks per level, or a
// list's labels row by row.
std::vector<std::u16string> Outline(CUB_Browser* browser);

// The same without the order of siblings, which the tree's sort leaves open between items of different types
// it does not rank: each node as the labels from the top joined by "/", or each row's label.
std::set<std::u16string> ShownPaths(CUB_Browser* browser);

// The labels of the browser's selected items, run together.
std::u16string SelectedLabels(CUB_Browser* browser);

// Records what a publisher delivers: the event and, for browser notifications, the item's label.
class EventRecorder final : public IQX_Subscriber {
 public:
  struct Heard {
    LONG event;
    IUnknown* sender;
    std::u16string itemLabel;  // "<none>" for a notification without item, empty for other events
    IUB_Browser* browser;      // the browser a notification carried
  };

  HRESULT QueryInterface(REFIID riid, void** out) override;
  ULONG AddRef() override { return ++m_references; }
  ULONG Release() override { return --m_references; }
  HRESULT OnNotify(LONG event, LPARAM first, LPARAM second) override;
  HRESULT Reserved4() override { return 0; }

  std::vector<Heard> heard;
  // Events heard, in order.
  std::vector<LONG> Events() const;

 private:
  ULONG m_references = 1;  // lives on the test's stack
};

class BrowserTest : public testkit::DriveSandbox {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Recreates the host with other options; browsers made before must be gone.
  void RestartHost(const qxhost::HostOptions& options);

  IQX_ServiceContainer* Services() { return m_host->Services(); }
  // A new browser of the kind under the host window, made through the module's export; destroyed with its
  // windows at the end of the test.
  CUB_TreeBrowser* NewTree();
  CUB_ListBrowser* NewList(LONG withColumns = 1);
  // Destroys a browser's windows and drops the test's reference now.
  void DestroyBrowser(CUB_Browser* browser);

  // The item the browser's provider manager makes for the URL text (the test file provider's for "file").
  InterfacePtr<IUB_ProviderItem> ItemAt(CUB_Browser* browser, const std::u16string& url);
  // A folder or file of the drive, as the test provider names it.
  std::u16string FolderUrl(std::u16string_view relative) const;
  std::u16string DriveUrl() const;
  std::u16string FileOnDrive(std::u16string_view relative) const;
  // Makes folders (names ending in "/") and one-byte files below the drive root.
  void MakeTree(const std::vector<std::string>& names) const;

  // Dispatches the WM_COMMAND messages waiting for the window (as a menu click posts them) to its window
  // procedure; their ids in order.
  std::vector<UINT> DispatchCommands(HWND window);

  IQX_Publisher* Publisher();
  IQX_Publisher* EventSource();

  std::unique_ptr<qxhost::IdeHost> m_host;
  HWND m_hostWindow = nullptr;

 private:
  std::vector<CUB_Browser*> m_browsers;
  LONG m_itemsBefore = 0;
  InterfacePtr<IQX_Publisher> m_publisher;
  InterfacePtr<IQX_Publisher> m_eventSource;
};

}  // namespace browsertest
