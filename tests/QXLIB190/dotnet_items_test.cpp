// dotnet_items_test.cpp - the .NET assemblies of a workspace target in its "Files" node: the assembly's types,
// structures and enumerations as the metadata library reads them from a file of the test's drive, their
// members, labels, paste texts and command.
#include <qxhost/workspace_files.h>
#include <qxmt190.h>
#include <qxsys190/context.h>
#include <qxsys190/profile.h>

#include <fstream>

#include "fakes/painter_fakes.h"
#include "file_provider_fixture.h"
#include "objectbrowser/browser_helpers.h"
#include "providers/dotnet_items.h"
#include "providers/file_items.h"
#include "providers/provider_support.h"
#include "testkit/automation_guard.h"

namespace providerstest {
namespace {

// Feeds small text assemblies to the provider and checks the tree items made from them: labels,
// kinds, paste texts, commands and the type names registered with the target. OpenWorkspace writes
// this text to disk and opens a workspace around it; Files, Assembly and Path then walk from the
// target's node down to the item under test. Some tests rewrite the file afterwards to see when it
// is read. The last test bypasses files and hands the provider fake nodes. Line stands in two
// namespaces here, so that full and short names give different results.
constexpr char kOrders[] =
    "assembly Orders.Service\n"
    "namespace Orders\n"
    "  class OrderService\n"
    "    property string Endpoint\n"
    "    method OpenOrders(string customer) returns int\n"
    "    method CloseOrder(int order)\n"
    "    struct OrderLine\n"
    "      property int Quantity\n"
    "    end struct\n"
    "  end class\n"
    "  class Line\n"
    "  end class\n"
    "  enum OrderState\n"
    "    field Open\n"
    "    field Shipped = 5\n"
    "  end enum\n"
    "end namespace\n"
    "namespace Billing\n"
    "  class Line\n"
    "  end class\n"
    "end namespace\n"
    "end assembly\n";

class DotNetItemsTest : public FileProviderTest {
 protected:
  void SetUp() override {
    FileProviderTest::SetUp();
    // The painter's recorded commands are kept outside the fixture, so without a reset those of an
    // earlier test could appear in this one.
    fakes::ResetPainterFakes();
  }

  void WriteAssembly(const char* metadata) {
    // The stream is a temporary and closes at the end of the statement, so the whole text is on
    // disk when the function returns. An existing file is replaced, and binary mode keeps the line
    // ends as written.
    std::ofstream(HostPath() / "demo" / "orders.qxm", std::ios::binary) << metadata;
  }
  // The order matters: the folder comes before the files in it, and the target before the
  // workspace that lists it. A failed ASSERT leaves only this helper, and the calling test runs
  // on.
  void OpenWorkspace() {
    StartFileHost(kContextWorkspace);
    MakeFolder("demo");
    MakeLibrary(u"demo\\app.qxl", {{u"w_main.win", u""}});
    WriteAssembly(kOrders);
    qxhost::TargetDefinition app{Path(u"demo\\app.qxt"), u"app", Path(u"demo\\app.qxl"), {Path(u"demo\\app.qxl")}};
    // The second assembly is named in the target but never written, which gives the tests an
    // assembly without a file.
    app.assemblies = {Path(u"demo\\orders.qxm"), Path(u"demo\\missing.qxm")};
    ASSERT_TRUE(qxhost::WriteTargetFile(app));
    qxhost::WorkspaceDefinition workspace{Path(u"demo\\demo.qxw"), {app.path}, app.path};
    ASSERT_TRUE(qxhost::WriteWorkspaceFile(workspace));
    ASSERT_EQ(u"", m_host->OpenWorkspace(workspace.path));
  }
  // Each call creates a new node for the target, and with it new assembly items. Tests rely on
  // this to have a changed file or setting take effect.
  Items Files() {
    InterfacePtr<IUB_ProviderItem> node;
    const std::u16string url = u"file://" + Path(u"demo\\app.qxt");
    EXPECT_EQ(S_OK, FP_CreateFileExpansions(Services(), Str(url.c_str()).Get(), IID_IUB_ProviderItem,
                                            reinterpret_cast<void**>(node.Out())));
    return Children(node.Get());
  }
  // The target's first assembly, as its "Files" node makes it.
  InterfacePtr<IUB_ProviderItem> Assembly() {
    // The first match is orders.qxm, because the target names it before missing.qxm. Without a
    // match the test is marked as failed and a null pointer returned, so callers assert on the
    // result before using it.
    for (auto& item : Files())
      if (Property(item.Get(), u"Type") == u".NET Assembly") return item;
    ADD_FAILURE() << "no assembly";
    return {};
  }
  static std::vector<std::u16string> LabelsOf(const Items& items) {
    std::vector<std::u16string> labels;
    for (const auto& item : items) labels.push_back(Property(item.Get(), u"Label"));
    return labels;
  }
  // The children after the parent link.
  static Items Members(IUB_ProviderItem* item) {
    // Assembly and type items begin with a link to their parent. Folders such as "Functions" have
    // none, so the tests read those with Children directly. The emptiness check is needed because
    // erasing begin() of an empty vector is undefined.
    Items children = Children(item);
    EXPECT_FALSE(children.empty());
    if (!children.empty()) children.erase(children.begin());
    return children;
  }
  static InterfacePtr<IUB_ProviderItem> Labelled(const Items& items, const std::u16string& label) {
    // With equal labels the first item wins, so an item must be looked up by a label that is
    // unique among its siblings.
    for (const auto& item : items)
      if (Property(item.Get(), u"Label") == label) return item;
    ADD_FAILURE() << "no item " << text::ToUtf8(label);
    return {};
  }
  // Goes down one level per label, reading the children of the item reached so far. For example,
  // {".NET Types", "Orders.OrderService"} opens the folder and then finds the type in it. The
  // first label not found ends the walk with a null pointer and a recorded failure; an empty list
  // gives back the item itself. This name hides the base fixture's Path for files, hence the using
  // declaration below.
  static InterfacePtr<IUB_ProviderItem> Path(IUB_ProviderItem* item, std::initializer_list<std::u16string> labels) {
    InterfacePtr<IUB_ProviderItem> at(item);
    for (const auto& label : labels) {
      Items children = Children(at.Get());
      at = Labelled(children, label);
      if (!at) break;
    }
    return at;
  }
  using FileProviderTest::Path;
  // Reads the names from the target rather than from the tree: workspace, target "app", its
  // assemblies, their type table and that table's keys. The names come in the order in which the
  // keys are enumerated, and the tests compare that order too.
  std::vector<std::u16string> RegisteredTypes() {
    InterfacePtr<IQX_Workspace> workspace = qxlib::QueryServiceAs<IQX_Workspace>(Services(), IID_IQX_IdeWorkspace);
    InterfacePtr<IQX_Target> target;
    EXPECT_EQ(S_OK, workspace->FindTarget(u"app", target.Out()));
    InterfacePtr<IQX_DotNetAssemblies> assemblies;
    EXPECT_EQ(S_OK, target->QueryInterface(IID_IQX_DotNetAssemblies, reinterpret_cast<void**>(assemblies.Out())));
    InterfacePtr<IPropertySetObject> table;
    EXPECT_EQ(S_OK, assemblies->GetTypeTable(table.Out()));
    InterfacePtr<IEnumObjects> keys;
    EXPECT_EQ(S_OK, table->EnumKeys(keys.Out()));
    std::vector<std::u16string> names;
    for (InterfacePtr<IUnknown> key; keys->Next(1, key.Out(), nullptr) == S_OK;) {
      InterfacePtr<IStringObject> name;
      key->QueryInterface(IID_IStringObject, reinterpret_cast<void**>(name.Out()));
      names.push_back(TextOf(name.Get()));
    }
    return names;
  }
};

TEST_F(DotNetItemsTest, ATargetShowsItsAssembliesAfterItsLibrariesAndAnAssemblyItsTypes) {
  OpenWorkspace();
  Items files = Files();
  // An assembly whose file is missing is listed too; it only has nothing to show.
  EXPECT_EQ((std::vector<std::u16string>{u"app.qxl (T:\\demo)", u"orders.qxm", u"missing.qxm"}), LabelsOf(files));
  ASSERT_EQ(3u, files.size());
  // The single child is the parent link, so a missing file does not even give the empty type
  // folders.
  EXPECT_EQ(1u, Children(files[2].Get()).size());
  InterfacePtr<IUB_ProviderItem> assembly = files[1];
  EXPECT_EQ(u"1", Property(assembly.Get(), u"NoEditAction"));
  EXPECT_EQ(u"0", Property(assembly.Get(), u".NetDetail"));
  EXPECT_GE(LongProperty(assembly.Get(), u"ImageIndex"), 0);
  EXPECT_EQ(LongProperty(assembly.Get(), u"ImageIndex"), LongProperty(files[2].Get(), u"ImageIndex"));
  EXPECT_EQ((std::vector<MenuLine>{{u"S&how", 20108}, {u"P&roperties...", -1}}), Commands(assembly.Get()));
  // Only whether the item answers to this interface matters. The pointer is released at once to
  // balance the reference that QueryInterface added; the cast works because every COM interface
  // begins with IUnknown.
  void* self = nullptr;
  ASSERT_EQ(S_OK, assembly->QueryInterface(IID_IQX_DotNetAssemblyItem, &self));
  static_cast<IUnknown*>(self)->Release();

  EXPECT_EQ((std::vector<std::u16string>{u".NET Types", u"Structures", u"Enumerations"}), LabelsOf(Members(assembly.Get())));
  // The nested OrderLine is not listed at this level; it appears under OrderService. The two Line
  // classes are told apart by their namespaces.
  EXPECT_EQ((std::vector<std::u16string>{u"Orders.OrderService", u"Orders.Line", u"Billing.Line"}),
            LabelsOf(Children(Path(assembly.Get(), {u".NET Types"}).Get())));
  InterfacePtr<IUB_ProviderItem> service = Path(assembly.Get(), {u".NET Types", u"Orders.OrderService"});
  ASSERT_TRUE(service);
  EXPECT_EQ(u".NET Type", Property(service.Get(), u"Type"));
  EXPECT_EQ((std::vector<std::u16string>{u"Functions", u"Properties", u".NET Types", u"Structures", u"Enumerations"}),
            LabelsOf(Members(service.Get())));
  EXPECT_EQ((std::vector<std::u16string>{u"OpenOrders(string customer) returns int", u"CloseOrder(int order)"}),
            LabelsOf(Children(Path(service.Get(), {u"Functions"}).Get())));
  EXPECT_EQ((std::vector<std::u16string>{u"Endpoint"}), LabelsOf(Children(Path(service.Get(), {u"Properties"}).Get())));
  // A nested type's label includes the type around it, while the object part of its URL is the
  // bare name, OrderLine.
  InterfacePtr<IUB_ProviderItem> line = Path(service.Get(), {u"Structures", u"Orders.OrderService.OrderLine"});
  ASSERT_TRUE(line);
  EXPECT_EQ(u"Structure", Property(line.Get(), u"Type"));
  EXPECT_EQ(u"OrderLine", qxlib::UrlText(qxlib::ItemUrl::Parse(Property(line.Get(), u"URL").c_str()), u"object"));
  InterfacePtr<IUB_ProviderItem> state = Path(assembly.Get(), {u"Enumerations", u"Orders.OrderState"});
  ASSERT_TRUE(state);
  EXPECT_EQ(u"Enumerated Datatype", Property(state.Get(), u"Type"));
  // Shipped is declared with the value 5, but its label is the name alone.
  EXPECT_EQ((std::vector<std::u16string>{u"Open", u"Shipped"}),
            LabelsOf(Children(Path(state.Get(), {u"Properties"}).Get())));
}

// A malformed metadata file does not look like an assembly without types: its label says so, and a message names
// the file, the line and the problem, once.
TEST_F(DotNetItemsTest, AMalformedAssemblySaysWhereWhenExpanded) {
  OpenWorkspace();
  // The file can still be replaced after the workspace is open because the item reads it only when
  // expanded. "interface" stands on the third line of this text, which is the line the message
  // must name.
  WriteAssembly("assembly Orders\nnamespace Orders\n  interface IOrder\n  end interface\nend namespace\nend assembly\n");
  InterfacePtr<IUB_ProviderItem> assembly = Assembly();
  ASSERT_TRUE(assembly);
  std::vector<std::u16string> shown;
  {
    testkit::AutomationGuard guard;
    // The handler records the text and clicks OK, so that the modal box ends and the expansion can
    // return. The texts are kept outside the guard's block because they are compared after it.
    guard.On(automation::ModalKind::MessageBox, u"", [&](const automation::Modal& box) {
      shown.push_back(box.text);
      automation::Click(GetDlgItem(box.window, IDOK));
    });
    EXPECT_EQ(1u, Children(assembly.Get()).size()) << "only the parent node";
    // A message box on this second expansion would add a second entry to the texts and fail the
    // comparison below.
    EXPECT_EQ(1u, Children(assembly.Get()).size());
  }
  EXPECT_EQ((std::vector<std::u16string>{Path(u"demo\\orders.qxm") +
                                         u": the metadata file is malformed at line 3. \"interface\" is not a "
                                         u"declaration."}),
            shown);
  EXPECT_EQ(u"orders.qxm (malformed)", Property(assembly.Get(), u"Label"));
}

TEST_F(DotNetItemsTest, AnAssemblyIsReadOnceAndItsTypesRegisteredOnceByShortName) {
  OpenWorkspace();
  InterfacePtr<IUB_ProviderItem> assembly = Assembly();
  ASSERT_TRUE(assembly);
  const std::vector<std::u16string> first = LabelsOf(Children(Path(assembly.Get(), {u".NET Types"}).Get()));
  // Billing.Line is not registered again under the short name Orders.Line has.
  const std::vector<std::u16string> registered = {u"OrderService", u"OrderLine", u"Line", u"OrderState"};
  // The names follow the order of declaration, with OrderLine directly after the type that
  // contains it. Structures and enumerations are registered as well, although only the ".NET
  // Types" folder was opened.
  EXPECT_EQ(registered, RegisteredTypes());
  // The file changes while the first item is still held. That item must go on showing what it read
  // before, and the table must stay as it was.
  WriteAssembly("assembly Other\nclass Fresh\nend class\nend assembly\n");
  EXPECT_EQ(first, LabelsOf(Children(Path(assembly.Get(), {u".NET Types"}).Get())));
  EXPECT_EQ(registered, RegisteredTypes());
  // A new item reads the file anew; its types join the table.
  InterfacePtr<IUB_ProviderItem> again = Assembly();
  // The new item shows only Fresh, but the table belongs to the target and keeps the names from
  // the earlier reading, with Fresh added at the end.
  EXPECT_EQ((std::vector<std::u16string>{u"Fresh"}), LabelsOf(Children(Path(again.Get(), {u".NET Types"}).Get())));
  EXPECT_EQ((std::vector<std::u16string>{u"OrderService", u"OrderLine", u"Line", u"OrderState", u"Fresh"}),
            RegisteredTypes());
}

TEST_F(DotNetItemsTest, TypeLabelsFollowTheFullNameSetting) {
  OpenWorkspace();
  // By default the full names.
  EXPECT_EQ((std::vector<std::u16string>{u"Orders.OrderService", u"Orders.Line", u"Billing.Line"}),
            LabelsOf(Children(Path(Assembly().Get(), {u".NET Types"}).Get())));
  // The setting is written between two assemblies, and the second is fetched anew. With short
  // names Orders.Line and Billing.Line both become "Line", and both are still listed.
  ASSERT_TRUE(SysWriteProfileString(Context(), u"qx", u"SystemTree_DotNetFullName", u"0"));
  InterfacePtr<IUB_ProviderItem> assembly = Assembly();
  EXPECT_EQ((std::vector<std::u16string>{u"OrderService", u"Line", u"Line"}),
            LabelsOf(Children(Path(assembly.Get(), {u".NET Types"}).Get())));
  EXPECT_EQ((std::vector<std::u16string>{u"OrderState"}), LabelsOf(Children(Path(assembly.Get(), {u"Enumerations"}).Get())));
}

TEST_F(DotNetItemsTest, PasteTextsAndTheirDetail) {
  OpenWorkspace();
  InterfacePtr<IUB_ProviderItem> assembly = Assembly();
  InterfacePtr<IUB_ProviderItem> service = Path(assembly.Get(), {u".NET Types", u"Orders.OrderService"});
  ASSERT_TRUE(service);
  // The expected text for a method comes from PL_FormatArgumentList itself, so the cases do not
  // fix its layout. When it returns no text, the prototype stands as it is. A returned text is
  // freed to the same pool that was passed in.
  auto formatted = [&](const std::u16string& prototype) {
    LPWSTR out = nullptr;
    EXPECT_EQ(S_OK, PL_FormatArgumentList(Context()->pool, prototype.c_str(), &out));
    std::u16string text = out ? std::u16string(out) : prototype;
    if (out) ShrHeapFree(Context()->pool, out);
    return text;
  };
  struct Case {
    const char* name;
    InterfacePtr<IUB_ProviderItem> item;
    std::u16string paste;
    std::u16string detail;
  };
  // OpenOrders is found by its full label, but its paste text leaves out " returns int". An
  // enumeration's value has the same detail, 1, as a property. A lookup that fails puts a null
  // item in the table, which the loop reports under the case's name.
  const Case cases[] = {
      {"type", service, u"Orders.OrderService", u"4"},
      {"enumeration", Path(assembly.Get(), {u"Enumerations", u"Orders.OrderState"}), u"Orders.OrderState", u"5"},
      {"property", Path(service.Get(), {u"Properties", u"Endpoint"}), u"Endpoint", u"1"},
      {"field", Path(assembly.Get(), {u"Enumerations", u"Orders.OrderState", u"Properties", u"Shipped"}), u"Shipped", u"1"},
      {"method with a result", Path(service.Get(), {u"Functions", u"OpenOrders(string customer) returns int"}),
       formatted(u"OpenOrders(string customer)"), u"2"},
      {"method", Path(service.Get(), {u"Functions", u"CloseOrder(int order)"}), formatted(u"CloseOrder(int order)"), u"2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.item);
    EXPECT_EQ(c.paste, Property(c.item.Get(), u"Paste"));
    EXPECT_EQ(c.detail, Property(c.item.Get(), u".NetDetail"));
    EXPECT_EQ(u"1", Property(c.item.Get(), u"NoEditAction"));
    // Unlike the assembly item, which also offers "S&how", these items have the properties command
    // alone.
    EXPECT_EQ((std::vector<MenuLine>{{u"P&roperties...", -1}}), Commands(c.item.Get()));
  }
  // If the formatted text equalled the label, the case above could not show that the result type
  // is dropped.
  EXPECT_NE(formatted(u"OpenOrders(string customer)"), u"OpenOrders(string customer) returns int");
}

// Runs the first command of the item; S_OK is what the caller sees.
HRESULT RunFirstCommand(IUB_ProviderItem* item) {
  InterfacePtr<IEnumObjects> commands;
  // GetCommands may succeed and still give no list, so both are checked. A failure to reach the
  // command becomes E_FAIL, while the result of Execute is passed on unchanged.
  if (FAILED(item->GetCommands(commands.Out())) || !commands) return E_FAIL;
  InterfacePtr<IUnknown> first;
  if (commands->Next(1, first.Out(), nullptr) != S_OK) return E_FAIL;
  InterfacePtr<IQX_Action> action;
  if (FAILED(first->QueryInterface(IID_IQX_Action, reinterpret_cast<void**>(action.Out())))) return E_FAIL;
  return action->Execute();
}

TEST_F(DotNetItemsTest, PropertiesGoToThePainterAndSucceedWithoutOne) {
  OpenWorkspace();
  // A type item has only the properties command, so running its first command runs that one.
  InterfacePtr<IUB_ProviderItem> service = Path(Assembly().Get(), {u".NET Types", u"Orders.OrderService"});
  ASSERT_TRUE(service);
  EXPECT_EQ(S_OK, RunFirstCommand(service.Get()));
  {
    fakes::PainterRegistration painter(Services());
    EXPECT_EQ(S_OK, RunFirstCommand(service.Get()));
    // The messages are pumped while the painter is still registered, so that a command waiting in
    // the queue reaches it before the block ends.
    painter.Pump();
  }
  // One entry for two runs: the run without a painter succeeded but left no command behind.
  EXPECT_EQ((std::vector<WPARAM>{20307}), fakes::Painter().commands);
}

TEST_F(DotNetItemsTest, ItemsOutliveTheAssemblyThatMadeThem) {
  OpenWorkspace();
  // Use of released memory does not have to show the first time, so the whole sequence is
  // repeated.
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    InterfacePtr<IUB_ProviderItem> method;
    InterfacePtr<IUB_ProviderItem> state;
    {
      InterfacePtr<IUB_ProviderItem> assembly = Assembly();
      ASSERT_TRUE(assembly);
      // Only the two items are carried out of this block. The assembly and the items passed on the
      // way are let go by the test at its end.
      method = Path(assembly.Get(), {u".NET Types", u"Orders.OrderService", u"Functions", u"CloseOrder(int order)"});
      state = Path(assembly.Get(), {u"Enumerations", u"Orders.OrderState"});
    }
    ASSERT_TRUE(method);
    ASSERT_TRUE(state);
    EXPECT_EQ(u"CloseOrder(int order)", Property(method.Get(), u"Label"));
    EXPECT_EQ(u"Orders.OrderState", Property(state.Get(), u"Paste"));
    // This goes beyond stored labels: the enumeration has to produce new children after the test
    // has released the assembly.
    EXPECT_EQ((std::vector<std::u16string>{u"Open", u"Shipped"}), LabelsOf(Children(Path(state.Get(), {u"Properties"}).Get())));
  }
}

// A type node of a metadata library of the test's own, for what the file form cannot say.
class FakeNode final : public IQX_DNANode, public IQX_PropertySet {
 public:
  // The two flags are independent, so a node can claim to be an enumeration and a structure at
  // once. An empty name makes the name methods fail.
  FakeNode(std::u16string name, bool enumeration, bool structure)
      : m_name(std::move(name)), m_enum(enumeration), m_struct(structure) {}
  // Both base interfaces derive from IUnknown, so the cast must choose one. It is always the
  // IQX_DNANode side, as COM requires the same IUnknown pointer each time an object is asked for
  // it. A reference is added only on success.
  HRESULT QueryInterface(REFIID riid, void** out) override {
    if (IsEqualIID(riid, IID_IQX_PropertySet)) {
      *out = static_cast<IQX_PropertySet*>(this);
    } else if (IsEqualIID(riid, IID_IUnknown)) {
      *out = static_cast<IQX_DNANode*>(this);
    } else {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++m_count; }
  // Nothing is deleted at zero because the nodes are local variables of the test. The count starts
  // at 1 for the test itself, so a count of 1 afterwards means that the provider has released all
  // it took.
  ULONG Release() override { return --m_count; }
  HRESULT GetName(IStringObject** out) override { return Text(out); }
  HRESULT GetFullName(IStringObject** out) override { return Text(out); }
  HRESULT Reserved5() override { return E_NOTIMPL; }
  HRESULT Reserved6() override { return E_NOTIMPL; }
  HRESULT Reserved7() override { return E_NOTIMPL; }
  HRESULT GetNestedTypes(REFIID, IQX_DNACollection** out) override { return Missing(out); }
  HRESULT GetText(IStringObject** out) override { return Text(out); }
  HRESULT Reserved10() override { return E_NOTIMPL; }
  HRESULT Reserved11() override { return E_NOTIMPL; }
  HRESULT Reserved12() override { return E_NOTIMPL; }
  HRESULT Reserved13() override { return E_NOTIMPL; }
  HRESULT GetProperties(REFIID, IQX_DNACollection** out) override { return Missing(out); }
  HRESULT Reserved15() override { return E_NOTIMPL; }
  HRESULT Reserved16() override { return E_NOTIMPL; }
  HRESULT Reserved17() override { return E_NOTIMPL; }
  HRESULT Reserved18() override { return E_NOTIMPL; }
  HRESULT Reserved19() override { return E_NOTIMPL; }
  HRESULT Reserved20() override { return E_NOTIMPL; }
  HRESULT Reserved21() override { return E_NOTIMPL; }
  HRESULT GetMethods(REFIID, IQX_DNACollection** out) override { return Missing(out); }
  HRESULT GetFieldCount(LONG* count) override {
    *count = 0;
    // An enumeration reports success with no fields, and any other node fails, so the call itself
    // also tells the kinds apart.
    return m_enum ? S_OK : E_FAIL;
  }
  HRESULT GetFields(LONG, QX_DNAFieldRecord*) override { return E_INVALIDARG; }
  HRESULT GetProperty(IStringObject* name, IStringObject** value) override {
    const std::u16string wanted = TextOf(name);
    *value = nullptr;
    // "Mixed" answers "1" to both names and "Point" only to "Struct". Any other question fails
    // with a null value.
    if ((wanted == u"Enum" && m_enum) || (wanted == u"Struct" && m_struct)) return ShrStringCreate(u"1", value);
    return E_FAIL;
  }
  HRESULT SetProperty(IStringObject*, IStringObject*) override { return E_NOTIMPL; }
  HRESULT Reserved5(void*) override { return E_NOTIMPL; }
  HRESULT Reserved6(void*) override { return E_NOTIMPL; }
  HRESULT GetLongProperty(IStringObject*, LONG*) override { return E_NOTIMPL; }
  HRESULT SetLongProperty(IStringObject*, LONG) override { return E_NOTIMPL; }
  HRESULT Reserved9(void*, void*) override { return E_NOTIMPL; }
  HRESULT Reserved10(void*, void*) override { return E_NOTIMPL; }
  ULONG Count() const { return m_count; }

 private:
  HRESULT Text(IStringObject** out) {
    *out = nullptr;
    // A nameless node fails here with a null string instead of returning an empty one, and the
    // test expects the label "-blank-" for it.
    return m_name.empty() ? E_FAIL : ShrStringCreate(m_name.c_str(), out);
  }
  static HRESULT Missing(IQX_DNACollection** out) {
    *out = nullptr;
    return E_FAIL;
  }
  std::u16string m_name;
  bool m_enum;
  bool m_struct;
  ULONG m_count = 1;
};

// Holds plain pointers without taking references, so the nodes must outlive the collection. It
// keeps a single position, shared by everyone who reads from it.
class FakeCollection final : public IQX_DNACollection {
 public:
  explicit FakeCollection(std::vector<FakeNode*> nodes) : m_nodes(std::move(nodes)) {}
  HRESULT QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++m_count; }
  ULONG Release() override { return --m_count; }
  // Hands out one node per call, whatever number is asked for, with a reference that the caller
  // must release. At the end it gives S_FALSE and a null pointer.
  HRESULT Next(ULONG, IQX_DNANode** out, ULONG*) override {
    *out = nullptr;
    if (m_at >= m_nodes.size()) return S_FALSE;
    *out = m_nodes[m_at++];
    (*out)->AddRef();
    return S_OK;
  }
  HRESULT Reserved4() override { return E_NOTIMPL; }
  // The test lists the same collection three times. Without rewinding, the second pass would start
  // at the end and find nothing.
  HRESULT Reset() override {
    m_at = 0;
    return S_OK;
  }

 private:
  std::vector<FakeNode*> m_nodes;
  size_t m_at = 0;
  ULONG m_count = 1;
};

TEST_F(DotNetItemsTest, ANodeOfBothKindsIsAnEnumerationAndANamelessOneIsBlank) {
  StartFileHost(kContextWorkspace);
  FakeNode both(u"Mixed", true, true), plain(u"", false, false), structure(u"Point", false, true);
  FakeCollection nodes({&both, &plain, &structure});
  using Lists = CUB_DNAExpansions::Lists;
  // Each call builds a new expansion node over the same three fake nodes and differs only in the
  // kind of list it asks for.
  auto listed = [&](Lists lists) {
    InterfacePtr<IUB_ProviderItem> node;
    EXPECT_EQ(S_OK, qxlib::CreateAndQuery<CUB_DNATypeExpansions>(IID_IUB_ProviderItem, reinterpret_cast<void**>(node.Out()),
                                                                 Services(), Str(u"file://T:\\a.qxm").Get(),
                                                                 qxlib::MetadataModule(), &nodes, lists));
    return LabelsOf(Children(node.Get()));
  };
  // The nameless node has neither flag and so counts as a type. "Mixed" has both, yet it appears
  // only under Enumerations and is absent from Structures, so each node is listed exactly once.
  EXPECT_EQ((std::vector<std::u16string>{u"-blank-"}), listed(Lists::Types));
  EXPECT_EQ((std::vector<std::u16string>{u"Point"}), listed(Lists::Structures));
  EXPECT_EQ((std::vector<std::u16string>{u"Mixed"}), listed(Lists::Enumerations));
  // Every item made of a node let it go again.
  EXPECT_EQ(1u, both.Count());
  EXPECT_EQ(1u, plain.Count());
}

}  // namespace
}  // namespace providerstest
