// providers_fixture.h - libraries written through qxshr190 on the test's drive, a host with the context
// flags a test asks for, and ways to read the children and commands of the library provider's items.
#pragma once

#include <qxhost/host.h>

#include <memory>
#include <string>
#include <vector>

#include "fakes/painter_fakes.h"
#include "fakes/scc_fakes.h"
#include "items_fixture.h"

namespace providerstest {

using itemstest::Property;
using itemstest::Str;
using itemstest::TextOf;

struct EntrySpec {
  std::u16string name;
  std::u16string comment;
  size_t bytes = 4;
  std::u16string text = {};  // when given, the entry holds this text as a source does (UTF-16)
};

// A command as the menu shows it: label, "-" after it for a separator, "(grey)" when disabled.
struct MenuLine {
  std::u16string label;
  LONG command = 0;
  bool separator = false;
  bool enabled = true;
  bool operator==(const MenuLine&) const = default;
};
void PrintTo(const MenuLine& line, std::ostream* os);

using Items = std::vector<InterfacePtr<IUB_ProviderItem>>;

class ProvidersTest : public testkit::DriveSandbox {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A host with the flags; its provider manager makes "qxl" items through this program's provider.
  void StartHost(DWORD flags, bool entryListing = true);
  IQX_ServiceContainer* Services() { return m_host->Services(); }
  IdeContext* Context() { return m_host->Context(); }

  // A library at T:\<name> with the entries (bytes of data each, written in the order given).
  std::u16string MakeLibrary(std::u16string_view name, const std::vector<EntrySpec>& entries);
  // The entry's modification time as the listing line shows it: "yyyy-mm-dd hh:mm:ss".
  std::u16string EntryTime(const std::u16string& library, const std::u16string& entry);

  InterfacePtr<IUB_ProviderItem> LibraryItem(const std::u16string& path, LONG labelWithFolder = 0);
  InterfacePtr<IUB_ProviderItem> ItemOf(const std::u16string& url);
  // A kind node made by its creator for the library.
  InterfacePtr<IUB_ProviderItem> KindNode(HRESULT (*create)(IQX_ServiceContainer*, IStringObject*, REFIID, void**),
                                          const std::u16string& library);

  static Items Children(IUB_ProviderItem* item, HRESULT* result = nullptr);
  // A node whose library cannot be read: no children, the failure with the library's reason, and
  // has-children 0.
  static void ExpectFailedExpansion(IUB_ProviderItem* node, DWORD error);
  static std::vector<std::u16string> Column(const Items& items, const char16_t* property);
  static std::vector<MenuLine> Commands(IUB_ProviderItem* item, HRESULT* result = nullptr);
  // The lines of a command list as a menu shows them.
  static std::vector<MenuLine> CommandLines(IEnumObjects* commands);
  static std::vector<std::u16string> Labels(const std::vector<MenuLine>& lines);

  std::unique_ptr<qxhost::IdeHost> m_host;
};

}  // namespace providerstest
