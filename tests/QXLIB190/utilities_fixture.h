// utilities_fixture.h - the item utilities of a painter over the test's host, with a workspace the host
// writes and reads, and items that stand for workspaces, targets, libraries, entries and files.
#pragma once

#include <memory>

#include "fakes/entry_fakes.h"
#include "fakes/scc_fakes.h"
#include "framework/utilities/item_utilities.h"
#include "items_fixture.h"

namespace itemstest {

class UtilitiesTest : public ItemsTest {
 protected:
  void SetUp() override {
    ItemsTest::SetUp();
    fakes::ResetEntryFakes();
    fakes::ResetSccFakes();
    m_utilities = std::make_unique<qxlib::ItemUtilities>(m_host->Context(), Services());
  }
  void TearDown() override {
    m_utilities.reset();
    fakes::StopEntryFakes();
    fakes::ResetSccFakes();
    ItemsTest::TearDown();
  }

  // T:\work\demo.qxw with the targets T:\work\app.qxt (T:\libs\app.qxl, T:\libs\shared.qxl) and
  // T:\work\tools.qxt (T:\tools\tools.qxl, T:\libs\shared.qxl), opened in the host.
  void OpenWorkspace() {
    for (auto name : {"libs/app.qxl", "libs/shared.qxl", "tools/tools.qxl"}) MakeFile(name, "");
    std::filesystem::create_directories(HostPath() / "work");
    ASSERT_TRUE(qxhost::WriteTargetFile(
        {Path(u"work\\app.qxt"), u"app", Path(u"libs\\app.qxl"), {Path(u"libs\\app.qxl"), Path(u"libs\\shared.qxl")}}));
    ASSERT_TRUE(qxhost::WriteTargetFile({Path(u"work\\tools.qxt"), u"tools", Path(u"tools\\tools.qxl"),
                                         {Path(u"tools\\tools.qxl"), Path(u"libs\\shared.qxl")}}));
    ASSERT_TRUE(qxhost::WriteWorkspaceFile(
        {Path(u"work\\demo.qxw"), {Path(u"work\\app.qxt"), Path(u"work\\tools.qxt")}, {}}));
    ASSERT_EQ(u"", m_host->OpenWorkspace(Path(u"work\\demo.qxw")));
  }

  // An item with the type, label and URL, as a test item to set more on, or as callers hold items.
  InterfacePtr<TestItem> TestItemWith(const char16_t* type, const char16_t* label, const char16_t* url) {
    InterfacePtr<TestItem> item = MakeItem(Services(), url);
    item->SetType(type);
    item->SetLabel(label);
    return item;
  }
  InterfacePtr<IUB_ProviderItem> Item(const char16_t* type, const char16_t* label, const char16_t* url) {
    return InterfacePtr<IUB_ProviderItem>(TestItemWith(type, label, url).Get());
  }

  std::unique_ptr<qxlib::ItemUtilities> m_utilities;
};

}  // namespace itemstest
