// painter_fixture.h - the library painter opened as the IDE opens it, on the sample workspace that
// `orvanta sample` writes in the test's drive, with readers of its views and its stored layout.
#pragma once

#include <automation.h>
#include <qxhost/host.h>
#include <qxhost/layout.h>
#include <qxsys190.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "browser_fixture.h"
#include "framework/utilities/service_query.h"
#include "librarypainter/painter.h"
#include "testkit/testkit.h"

namespace paintertest {

// The names of the library file's entries, sorted; none when it does not open.
std::vector<std::u16string> LibraryEntryNames(const std::u16string& path);

class PainterTest : public testkit::DriveSandbox {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A host with the flags and the sample workspace open (none when openWorkspace is false).
  void StartHost(DWORD flags = kContextWorkspace, bool openWorkspace = true);
  // The painter window PL_Create makes in the mode; the painter behind it.
  HWND OpenPainter(LONG mode = 0);
  CPL_LibraryPainter* Painter() const;
  // Closes the painter as the IDE does: WM_CLOSE saves the layout, then the window goes.
  void ClosePainter();
  std::vector<qxhost::ViewDescription> Views() const;
  // The layout the painter's layout manager gives now.
  std::u16string CurrentLayout() const;
  // "Layout\Default"/"Library" of the profile; empty when none.
  std::u16string StoredLayout() const;
  void StoreLayout(const std::u16string& layout) const;
  HWND TreeControl(int index = 0) const;
  HWND ListControl(int index = 0) const;
  // The record behind the first list view's row of that label; 0 when there is none.
  LPARAM RowRecord(const std::u16string& label) const;
  // How often the IDE's browsers were told to refresh while the action (or the command) ran. Defined here, so
  // that programs linking the fixture without the browser tests' recorder pay for it only when they use it.
  long RefreshesDuring(const std::function<void()>& action) const {
    browsertest::EventRecorder recorder;
    auto events = qxlib::QueryServiceAs<IQX_Publisher>(m_host->Services(), IID_IQX_IdeEventSource);
    EXPECT_TRUE(events);
    if (!events) return -1;
    events->Subscribe(&recorder);
    action();
    events->Unsubscribe(&recorder);
    const auto heard = recorder.Events();
    return static_cast<long>(std::count(heard.begin(), heard.end(), 0x70000057));
  }
  long RefreshesDuring(WORD command) const {
    return RefreshesDuring([&] { Command(command); });
  }
  // Expands the tree down the path ("/" between labels) as a person clicks it, the IDE idle in between; the
  // last node, or null when one is missing.
  HTREEITEM ExpandPath(HWND tree, const std::u16string& path) const;
  // Selects the sample's app.qxl in the first tree view.
  void SelectSampleLibrary() const;
  // A command as the menus send it to the painter window, with the posted messages pumped afterwards.
  void Command(WORD id) const;
  // Selects the rows of the first list view by their labels as a person does: the first with a click, the
  // others with Ctrl held.
  void SelectEntries(const std::vector<std::u16string>& names) const;

  // Copy, Move and Regenerate: the library's entries in the first list view, which becomes the active view
  // (the sample's library by file name); the labels of its selection in the order commands walk it.
  void ShowLibraryEntries(const std::u16string& name);
  std::vector<std::u16string> ListSelectionOrder() const;

  std::unique_ptr<qxhost::IdeHost> m_host;
  IdeContext* m_context = nullptr;
  HWND m_painter = nullptr;
};

}  // namespace paintertest
