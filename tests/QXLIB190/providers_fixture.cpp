// providers_fixture.cpp - the provider tests' host, libraries and readers.
#include "providers_fixture.h"

#include <ctime>
#include <ostream>

#include <ide_config_registry.h>

#include "fakes/entry_fakes.h"
#include "framework/providers/provider_manager.h"
#include "providers/library_item.h"
#include "providers/library_provider.h"

namespace providerstest {

// Supplies what the provider tests share: a host with the library provider registered, real
// library files in a sandbox, and readers that turn provider items and their commands into plain
// values. A test calls StartHost before it uses anything that goes through Services(), builds
// libraries with MakeLibrary, then gets items by LibraryItem, ItemOf or KindNode. Children and
// Commands walk the enumerators of those items, and Column and Labels reduce the results to
// strings for comparison. GoogleTest uses this printer when a comparison of menu lines fails.
void PrintTo(const MenuLine& line, std::ostream* os) {
  *os << text::ToUtf8(line.label) << " " << line.command << (line.separator ? " -" : "") << (line.enabled ? "" : " (grey)");
}

void ProvidersTest::SetUp() {
  DriveSandbox::SetUp();
  fakes::ResetSccFakes();
  fakes::ResetPainterFakes();
  fakes::ResetEntryFakes();
}

void ProvidersTest::TearDown() {
  fakes::ResetSccFakes();
  // The host goes before the count, so items that it still holds are not reported as leaks.
  m_host.reset();
  EXPECT_EQ(0, CUB_ProviderItem::LiveItemCount()) << "an item outlived the test";
  DriveSandbox::TearDown();
}

// The ASSERT checks leave only this function, so a test goes on after a failed start unless it
// checks for that itself.
void ProvidersTest::StartHost(DWORD flags, bool entryListing) {
  qxhost::HostOptions options;
  options.contextFlags = flags;
  options.entryListing = entryListing;
  options.frameWindow = false;
  m_host = qxhost::IdeHost::Create(options);
  ASSERT_TRUE(m_host);
  InterfacePtr<IQX_ConfigurationRegistry> registry;
  ASSERT_EQ(S_OK, Services()->QueryService(IID_IQX_ConfigurationRegistry, reinterpret_cast<void**>(registry.Out())));
  // The factory is registered before the manager is created. The inner cast to void (*)() is the
  // generic step that lets compilers convert between unlike function types without a warning.
  registry->SetFunctionValue(kLibraryProviderService, u"CreateFunc",
                             reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&PL_CreateLibraryProvider)));
  InterfacePtr<IUB_ProviderManager> manager;
  ASSERT_EQ(S_OK, PL_CreateProviderManager(Services(), IID_IUB_ProviderManager, reinterpret_cast<void**>(manager.Out())));
}

// Creates the library, writes the entries one by one through a single handle and returns the full
// path. The checks are EXPECT because ASSERT cannot be used in a function that returns a value.
std::u16string ProvidersTest::MakeLibrary(std::u16string_view name, const std::vector<EntrySpec>& entries) {
  std::u16string path = Path(name);
  EXPECT_EQ(0, ShrLibraryCreate(nullptr, path.c_str(), u"test library"));
  HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READWRITE, 0);
  EXPECT_TRUE(library);
  for (const EntrySpec& entry : entries) {
    // Text wins over the byte count and is stored as UTF-16 without a terminator, so "abc" gives 6
    // bytes. With empty text the entry gets entry.bytes times 'x', which may be none.
    std::string data = entry.text.empty() ? std::string(entry.bytes, 'x')
                                          : std::string(reinterpret_cast<const char*>(entry.text.data()),
                                                        entry.text.size() * sizeof(char16_t));
    EXPECT_EQ(0, ShrEntryOpen(library, entry.name.c_str(), SHR_ENTRY_WRITE, entry.comment.c_str()));
    EXPECT_EQ(static_cast<int>(data.size()), ShrEntryWrite(library, data.data(), static_cast<DWORD>(data.size())));
    EXPECT_EQ(0, ShrEntryClose(library));
  }
  ShrLibraryClose(library);
  return path;
}

// Gives the stored time in the local time zone, so expected values hold wherever the test runs.
std::u16string ProvidersTest::EntryTime(const std::u16string& library, const std::u16string& entry) {
  HLIBRARY handle = ShrLibraryOpen(nullptr, library.c_str(), SHR_LIBRARY_READ, 0);
  ShrEntryInfo info = {};
  EXPECT_EQ(0, ShrEntryGetInfo(handle, entry.c_str(), &info));
  ShrLibraryClose(handle);
  std::time_t seconds = info.modifiedTime;
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[80];
  // tm_year counts from 1900 and tm_mon from 0: 126 and 2 print as 2026-03.
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return text::FromUtf8(text);
}

InterfacePtr<IUB_ProviderItem> ProvidersTest::LibraryItem(const std::u16string& path, LONG labelWithFolder) {
  InterfacePtr<IUB_ProviderItem> item;
  std::u16string url = u"file://" + path + u"?type=Library";
  EXPECT_EQ(S_OK, UB_CreateLibraryItem(Services(), Str(url.c_str()).Get(), labelWithFolder, IID_IUB_ProviderItem,
                                       reinterpret_cast<void**>(item.Out())));
  return item;
}

InterfacePtr<IUB_ProviderItem> ProvidersTest::ItemOf(const std::u16string& url) {
  InterfacePtr<IUB_ProviderManager> manager;
  Services()->QueryService(IID_IUB_ProviderManager, reinterpret_cast<void**>(manager.Out()));
  InterfacePtr<IUB_ProviderItem> item;
  // The result is not checked: without a manager, or if no item is made, the caller has to look at
  // the returned pointer.
  if (manager) manager->CreateItem(Str(url.c_str()).Get(), item.Out());
  return item;
}

// The address is the same as in LibraryItem; the factory passed in decides which node comes back.
InterfacePtr<IUB_ProviderItem> ProvidersTest::KindNode(
    HRESULT (*create)(IQX_ServiceContainer*, IStringObject*, REFIID, void**), const std::u16string& library) {
  InterfacePtr<IUB_ProviderItem> node;
  std::u16string url = u"file://" + library + u"?type=Library";
  EXPECT_EQ(S_OK, create(Services(), Str(url.c_str()).Get(), IID_IUB_ProviderItem, reinterpret_cast<void**>(node.Out())));
  return node;
}

// The expansion has to come first, because the HasChildren check is about what the node reports
// after it has failed. Error 5, for example, is expected as 0x80070005.
void ProvidersTest::ExpectFailedExpansion(IUB_ProviderItem* node, DWORD error) {
  HRESULT result = S_OK;
  EXPECT_TRUE(Children(node, &result).empty());
  EXPECT_EQ(HRESULT_FROM_WIN32(error), result);
  // Starts at -1 so that a call which never sets the flag cannot pass for the expected 0.
  LONG flag = -1;
  EXPECT_EQ(S_OK, node->HasChildren(&flag));
  EXPECT_EQ(0, flag);
}

// A failure and a node without children both give an empty list; pass result to tell them apart.
Items ProvidersTest::Children(IUB_ProviderItem* item, HRESULT* result) {
  Items items;
  InterfacePtr<IEnumObjects> children;
  HRESULT answer = item->GetChildren(children.Out());
  if (result) *result = answer;
  if (FAILED(answer) || !children) return items;
  for (InterfacePtr<IUnknown> child; children->Next(1, child.Out(), nullptr) == S_OK;) {
    InterfacePtr<IUB_ProviderItem> provided;
    // A child without the item interface is skipped, so the list can be shorter than the
    // enumeration.
    if (SUCCEEDED(child->QueryInterface(IID_IUB_ProviderItem, reinterpret_cast<void**>(provided.Out()))))
      items.push_back(provided);
  }
  return items;
}

std::vector<std::u16string> ProvidersTest::Column(const Items& items, const char16_t* property) {
  std::vector<std::u16string> column;
  for (const auto& item : items) column.push_back(Property(item.Get(), property));
  return column;
}

std::vector<MenuLine> ProvidersTest::Commands(IUB_ProviderItem* item, HRESULT* result) {
  std::vector<MenuLine> lines;
  InterfacePtr<IEnumObjects> commands;
  HRESULT answer = item->GetCommands(commands.Out());
  if (result) *result = answer;
  if (FAILED(answer) || !commands) return lines;
  return CommandLines(commands.Get());
}

// Also takes an enumerator directly, and a null one gives no lines. Commands without a property
// set are left out.
std::vector<MenuLine> ProvidersTest::CommandLines(IEnumObjects* commands) {
  std::vector<MenuLine> lines;
  if (!commands) return lines;
  for (InterfacePtr<IUnknown> command; commands->Next(1, command.Out(), nullptr) == S_OK;) {
    InterfacePtr<IQX_PropertySet> properties;
    if (FAILED(command->QueryInterface(IID_IQX_PropertySet, reinterpret_cast<void**>(properties.Out())))) continue;
    auto number = [&](const char16_t* name) {
      // If a property is not set, -1 remains: the command number reads -1, the separator test
      // against 1 is false and the enabled test against 0 is true.
      LONG value = -1;
      properties->GetLongProperty(Str(name).Get(), &value);
      return value;
    };
    lines.push_back({Property(command.Get(), u"Label"), number(u"MenuCommandID"), number(u"InsertSeparatorAfter") == 1,
                     number(u"IsEnabled") != 0});
  }
  return lines;
}

std::vector<std::u16string> ProvidersTest::Labels(const std::vector<MenuLine>& lines) {
  std::vector<std::u16string> labels;
  for (const auto& line : lines) labels.push_back(line.label);
  return labels;
}

}  // namespace providerstest
