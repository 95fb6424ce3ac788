// list_fixture.h - a list browser in a host of the test's own, the notifications it sends, and ways to read
// what its list control shows.
#pragma once

#include <automation.h>
#include <qxhost/host.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/browser/browser_item.h"
#include "framework/browser/notification_data.h"
#include "framework/list/list_browser.h"
#include "list_test_provider.h"
#include "testkit/automation_guard.h"
#include "testkit/testkit.h"

namespace listtest {

// One event a subscriber heard: its number and the label of the item it carried ("" without an item, "-"
// when it carried no notification data).
struct Heard {
  LONG event;
  std::u16string label;
  bool operator==(const Heard&) const = default;
};
void PrintTo(const Heard& heard, std::ostream* os);

// Hears everything published on one of the host's event sources.
class Recorder final : public IQX_Subscriber {
 public:
  HRESULT QueryInterface(REFIID riid, void** out) override;
  ULONG AddRef() override { return ++m_references; }
  ULONG Release() override;
  HRESULT OnNotify(LONG event, LPARAM first, LPARAM second) override;
  HRESULT Reserved4() override { return S_OK; }

  std::vector<Heard> Take() { return std::exchange(m_heard, {}); }
  // Only the events with this number.
  std::vector<Heard> Take(LONG event);

 private:
  std::vector<Heard> m_heard;
  ULONG m_references = 1;
};

class ListTest : public testkit::DriveSandbox {
 protected:
  void SetUp() override;
  void TearDown() override;

  IQX_ServiceContainer* Services() { return m_host->Services(); }
  // A browser in a visible host window; the fixture closes it.
  CUB_ListBrowser* MakeBrowser(LONG withColumns = 1);
  CUB_ListBrowser* Browser() { return m_browser; }
  // Closes the browser and destroys its window, as its host does.
  void CloseBrowser();
  HWND List() { return m_browser->GetControlWindow(); }

  // A folder "T:\data" ("Folders") whose "Files" group holds the given members; with a parents group first
  // when parent is given.
  InterfacePtr<Item> MakeFolder(const std::vector<InterfacePtr<Item>>& members, IUB_ProviderItem* parent = nullptr,
                                const std::u16string& path = u"T:\\data", const std::u16string& type = u"Folders");
  InterfacePtr<Item> File(const std::u16string& name) { return listtest::MakeFile(Services(), u"T:\\data", name); }

  // The texts of one column, row by row; the labels for column 0.
  std::vector<std::u16string> Column(int column = 0);
  std::u16string Cell(int row, int column);
  std::vector<std::u16string> SelectedLabels();
  // The browser's text property, or "<E_FAIL>"-style text when it cannot be read.
  std::u16string Property(const std::u16string& name);
  HRESULT SetProperty(const std::u16string& name, const std::u16string& value);
  HRESULT SetLong(const std::u16string& name, LONG value);
  int ColumnWidth(int column);
  int RowOf(const std::u16string& label) { return automation::FindListRow(List(), label); }

  std::unique_ptr<qxhost::IdeHost> m_host;
  HWND m_parent = nullptr;
  CUB_ListBrowser* m_browser = nullptr;
  Recorder* m_notifications = nullptr;  // the publisher's
  Recorder* m_broadcasts = nullptr;     // the IDE's event source
  std::unique_ptr<testkit::AutomationGuard> m_guard;
};

}  // namespace listtest
