// providers_items_test.cpp - the library provider's URLs and path kinds, the "^Parents" node, and the
// actions: their properties, what executing one posts to the painter, and the rules that enable them.
#include <ide_config_registry.h>

#include "framework/providers/provider_manager.h"
#include "providers/actions.h"
#include "providers/library_provider.h"
#include "providers_fixture.h"

namespace providerstest {
namespace {

// The provider is called directly, without a provider manager, and its answers fall into three
// groups: an item, E_UNEXPECTED for a URL it cannot use, and E_INVALIDARG for no URL at all.
TEST_F(ProvidersTest, CreateItemByUrl) {
  StartHost(0x1);
  // The provider is held by a raw pointer until the Release at the end of the test. The checks in
  // between are EXPECTs, since a failing ASSERT would return early and skip that Release.
  CLP_LibraryProvider* provider = new CLP_LibraryProvider(Services());
  struct Case {
    const char16_t* url;
    HRESULT result;
    const char16_t* type;
  };
  // The object and type parts must both be there and hold text, and the service must be qxl. The
  // type has to match as a whole word: "Window" makes an item, "Windows" fails.
  const Case cases[] = {
      {u"qxl://T:\\a.qxl?object=w_main&type=Window", S_OK, u"Window"},
      {u"qxl://T:\\a.qxl?object=f_x&type=Function", S_OK, u"Function"},
      {u"qxl://T:\\a.qxl?object=p_x&type=Project", S_OK, u"Project"},
      {u"qxl://T:\\a.qxl?object=x_x&type=Proxy", S_OK, u"Proxy"},
      {u"qxl://T:\\a.qxl?object=a&type=Application", S_OK, u"Application"},
      {u"qxl://T:\\a.qxl?type=Window", E_UNEXPECTED, nullptr},
      {u"qxl://T:\\a.qxl?object=&type=Window", E_UNEXPECTED, nullptr},
      {u"qxl://T:\\a.qxl?object=w_main&type=", E_UNEXPECTED, nullptr},
      {u"file://T:\\a.qxl?object=w_main&type=Window", E_UNEXPECTED, nullptr},
      {u"qxl://T:\\a.qxl?object=w_main&type=Windows", E_UNEXPECTED, nullptr},
      {u"qxl://T:\\a.qxl?object=w_main&type=Form", E_UNEXPECTED, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.url));
    InterfacePtr<IUB_ProviderItem> item;
    EXPECT_EQ(c.result, provider->CreateItem(Str(c.url).Get(), item.Out()));
    // Rows that expect a failure carry a null type, so no property is read from an item that was
    // not made.
    if (c.type) {
      EXPECT_EQ(c.type, Property(item.Get(), u"Type"));
      EXPECT_EQ(u" ", Property(item.Get(), u"Size")) << "no listing line";
    }
  }
  InterfacePtr<IUB_ProviderItem> none;
  EXPECT_EQ(E_INVALIDARG, provider->CreateItem(nullptr, none.Out()));
  // The class-browser items: "browse" is asked before "text".
  EXPECT_EQ(S_OK, provider->CreateItem(Str(u"qxl://T:\\a.qxl?object=w&type=Window&browse=1&text=x").Get(), none.Out()));
  // This URL carries both parts, so Category shows that "browse" won. The next URL has "text"
  // alone and gives a TextItem.
  EXPECT_EQ(u"Category", Property(none.Get(), u"Type"));
  EXPECT_EQ(S_OK, provider->CreateItem(Str(u"qxl://T:\\a.qxl?object=w&type=Window&text=x").Get(), none.Out()));
  EXPECT_EQ(u"TextItem", Property(none.Get(), u"Type"));
  provider->Release();
}

TEST_F(ProvidersTest, QxlUrlsResolveThroughTheHostsProviderManager) {
  // A host as the program makes it: its configuration names the provider of the painter library by name.
  qxhost::HostOptions options;
  options.frameWindow = false;
  // Services() goes through m_host, so the host is put into the fixture before the manager is
  // created from its services. StartHost is not used here because the provider has to come from
  // the host's own configuration.
  m_host = qxhost::IdeHost::Create(options);
  ASSERT_TRUE(m_host);
  InterfacePtr<IUB_ProviderManager> manager;
  ASSERT_EQ(S_OK, PL_CreateProviderManager(Services(), IID_IUB_ProviderManager, reinterpret_cast<void**>(manager.Out())));
  InterfacePtr<IUB_ProviderItem> item;
  // The test writes no app.qxl. The label and type checked below can be told from the URL alone:
  // object=w_main gives the label, type=Window the type.
  ASSERT_EQ(S_OK, manager->CreateItem(Str(u"qxl://T:\\app.qxl?object=w_main&type=Window").Get(), item.Out()));
  EXPECT_EQ(u"w_main", Property(item.Get(), u"Label"));
  EXPECT_EQ(u"Window", Property(item.Get(), u"Type"));
  InterfacePtr<IUnknown> registered;
  EXPECT_EQ(S_OK, Services()->QueryService(kLibraryProviderService, reinterpret_cast<void**>(registered.Out())));
}

TEST_F(ProvidersTest, ClassifyPaths) {
  StartHost(0x1);
  // These files serve the last two rows: notes.txt must exist to count as a file of another kind,
  // and inner.txt is there to bring T:\dir into being. The other paths are not created by this
  // test, so the target, library and workspace rows show that a path can be classified by its
  // text.
  MakeFile("notes.txt", "x");
  MakeFile("dir/inner.txt", "x");
  struct Case {
    const char16_t* path;
    LONG kind;
  };
  // For network paths the depth decides: a server, or a server and share, counts as a drive, and
  // one more part makes a folder. A path that does not exist and has no known extension, such as
  // T:\missing\place, is a folder too.
  const Case cases[] = {
      {u"(No Workspace)", kPathWorkspace},   {u"(no workspace)", kPathWorkspace},
      {u"T:\\a\\app.qxt", kPathTarget},      {u"T:\\a\\lib.QXL", kPathLibrary},
      {u"T:\\a\\lib.qxd", kPathLibrary},     {u"T:\\a\\demo.qxw", kPathWorkspace},
      {u"T:\\APP.QXT", kPathFolder},         {u"T:", kPathDrive},
      {u"T:\\", kPathDrive},                 {u"\\\\server\\share", kPathDrive},
      {u"\\\\server", kPathDrive},           {u"\\\\server\\share\\dir", kPathFolder},
      {u"relative", kPathFolder},            {u"T:\\missing\\place", kPathFolder},
      {u"T:\\notes.txt", kPathOtherFile},    {u"T:\\dir", kPathFolder},
  };
  CUB_PathObject classifier;
  for (const Case& c : cases) EXPECT_EQ(c.kind, classifier.Classify(StringObjectPtr(c.path))) << text::ToUtf8(c.path);
}

TEST_F(ProvidersTest, ParentsNodeHoldsTheItemOfItsUrl) {
  StartHost(0x1);
  InterfacePtr<IUB_ProviderItem> parents;
  ASSERT_EQ(S_OK, PL_CreateParentExpansions(Services(), Str(u"qxl://T:\\a.qxl?object=w_main&type=Window").Get(),
                                            IID_IUB_ProviderItem, reinterpret_cast<void**>(parents.Out())));
  EXPECT_EQ(u"Parents", Property(parents.Get(), u"Label"));
  EXPECT_EQ(u"^Parents", Property(parents.Get(), u"Type"));
  // The node's URL now says "^Parents", which no provider makes: the child cannot be made.
  HRESULT result = S_OK;
  EXPECT_TRUE(Children(parents.Get(), &result).empty());
  EXPECT_EQ(E_FAIL, result);

  // An entry's parent is the "^Parents" node of its library file.
  auto entry = ItemOf(u"qxl://T:\\libs\\a.qxl?object=w_main&type=Window&target=T:\\app.qxt");
  ASSERT_TRUE(entry);
  InterfacePtr<IUB_ProviderItem> parent;
  ASSERT_EQ(S_OK, entry->CreateParentItem(parent.Out()));
  std::u16string url = Property(parent.Get(), u"URL");
  // The entry's URL has become that of its library: the service changes from qxl to file, the path
  // stays, the object is dropped and the target is carried over.
  EXPECT_EQ(u"file", itemstest::UrlPart(url, u"service"));
  EXPECT_EQ(u"T:\\libs\\a.qxl", itemstest::UrlPart(url, u"path"));
  EXPECT_EQ(u"<none>", itemstest::UrlPart(url, u"object"));
  EXPECT_EQ(u"T:\\app.qxt", itemstest::UrlPart(url, u"target"));
  // Its children: the parent node first; no category node outside a workspace or target tree.
  EXPECT_EQ((std::vector<std::u16string>{u"^Parents"}), Column(Children(entry.Get()), u"Type"));
}

TEST_F(ProvidersTest, ActionsPostTheirCommandToThePainter) {
  StartHost(0x1);
  auto url = Str(u"qxl://T:\\a.qxl?object=w_main&type=Window");
  InterfacePtr<IQX_Action> action;
  ASSERT_EQ(S_OK, LP_CreatePainterAction(Services(), url.Get(), 30459, 0x10000 + 1622, IID_IQX_Action,
                                         reinterpret_cast<void**>(action.Out())));
  EXPECT_EQ(u"&Edit", Property(action.Get(), u"Label"));
  // An action has no image: asking for ImageIndex fails just as asking for a name it does not
  // know.
  EXPECT_EQ(u"<E_FAIL>", Property(action.Get(), u"ImageIndex"));
  EXPECT_EQ(u"<E_FAIL>", Property(action.Get(), u"Unknown"));
  InterfacePtr<IQX_PropertySet> properties;
  ASSERT_EQ(S_OK, action->QueryInterface(IID_IQX_PropertySet, reinterpret_cast<void**>(properties.Out())));
  LONG value = 0;
  EXPECT_EQ(S_OK, properties->GetLongProperty(Str(u"MenuCommandID").Get(), &value));
  // The property returns the whole number given at creation, 0x10000 + 1622 = 67158, while the
  // painter below receives 1622, without the 0x10000.
  EXPECT_EQ(0x10000 + 1622, value);
  InterfacePtr<IUnknown> other;
  EXPECT_EQ(E_NOINTERFACE, action->QueryInterface(IID_IUB_ProviderItem, reinterpret_cast<void**>(other.Out())));

  // Without a painter nothing is posted.
  EXPECT_EQ(E_FAIL, action->Execute());
  {
    // The action made before this registration failed a moment ago and now succeeds, so the
    // painter is looked up when the action executes, not when it is created.
    fakes::PainterRegistration painter(Services());
    EXPECT_EQ(S_OK, action->Execute());
    EXPECT_TRUE(fakes::Painter().commands.empty()) << "posted, not sent";
    // Pump delivers the posted command, so it has to run inside this block, while the painter is
    // still registered.
    painter.Pump();
  }
  EXPECT_EQ((std::vector<WPARAM>{1622}), fakes::Painter().commands);
  EXPECT_EQ((std::vector<LPARAM>{0}), fakes::Painter().lParams);
}

TEST_F(ProvidersTest, SourceControlAndDeleteRules) {
  // A workspace whose target lists the library, so that the enabling tests find it.
  StartHost(0x1);
  // The library has no entries, so no expected result depends on w_main being in it; what counts
  // is the library's path in the URL.
  std::u16string library = MakeLibrary(u"app.qxl", {});
  // The target and workspace files must be on the drive before OpenWorkspace reads them. An empty
  // text from that call means success.
  ASSERT_TRUE(qxhost::WriteTargetFile({Path(u"app.qxt"), u"app", library, {library}}));
  ASSERT_TRUE(qxhost::WriteWorkspaceFile({Path(u"demo.qxw"), {Path(u"app.qxt")}, Path(u"app.qxt")}));
  ASSERT_EQ(u"", m_host->OpenWorkspace(Path(u"demo.qxw")));
  fakes::PainterRegistration painter(Services());
  std::u16string entryUrl = u"qxl://" + library + u"?object=w_main&type=Window";
  // No target lists other.qxl and the test does not write it.
  std::u16string strangerUrl = u"qxl://" + Path(u"other.qxl") + u"?object=w_main&type=Window";

  struct Case {
    const char* name;
    bool client;
    // isConnected and state set two separate fields of the fake, isConnected and connected. The
    // "not connected" row keeps state at 1 and is still disabled because isConnected is 0.
    LONG isConnected;
    LONG state;
    DWORD features;
    HRESULT (*create)(IQX_ServiceContainer*, IStringObject*, REFIID, void**);
    bool stranger;
    LONG enabled;
  };
  // Neighbouring rows mostly differ in few values, so each shows one condition. Comparing
  // differences is enabled with feature 0x200 in state 4 but not in state 2, and checking out
  // needs no feature but does need a target that lists the library. Deleting is enabled without a
  // client and for either library.
  const Case cases[] = {
      {"no client", false, 1, 1, 0, LP_CreateCheckOutAction, false, 0},
      {"not connected", true, 0, 1, 0, LP_CreateCheckOutAction, false, 0},
      {"connected, library of a target", true, 1, 1, 0, LP_CreateCheckOutAction, false, 1},
      {"connected, library of no target", true, 1, 1, 0, LP_CreateCheckOutAction, true, 0},
      {"differences not offered", true, 1, 1, 0x1, LP_CreateCompareDifferencesAction, false, 0},
      {"differences offered", true, 1, 4, 0x200, LP_CreateCompareDifferencesAction, false, 1},
      {"differences in a broken connection", true, 1, 2, 0x200, LP_CreateCompareDifferencesAction, false, 0},
      {"history offered", true, 1, 1, 0x1, LP_CreateShowHistoryAction, false, 1},
      {"remove", true, 1, 1, 0, LP_CreateSccRemoveAction, false, 1},
      {"delete, library of no target", false, 1, 1, 0, LP_CreateLibraryDeleteAction, true, 1},
      {"delete, library of a target", false, 1, 1, 0, LP_CreateLibraryDeleteAction, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fake is shared by the rows, so all four values are set anew, and before the action is
    // created and asked.
    fakes::Scc().workspaceHasClient = c.client;
    fakes::Scc().isConnected = c.isConnected;
    fakes::Scc().connected = c.state;
    fakes::Scc().providerFeatures = c.features;
    InterfacePtr<IQX_Action> action;
    auto url = Str((c.stranger ? strangerUrl : entryUrl).c_str());
    ASSERT_EQ(S_OK, c.create(Services(), url.Get(), IID_IQX_Action, reinterpret_cast<void**>(action.Out())));
    InterfacePtr<IQX_PropertySet> properties;
    ASSERT_EQ(S_OK, action->QueryInterface(IID_IQX_PropertySet, reinterpret_cast<void**>(properties.Out())));
    // Starting at -1, which no row expects, makes a call that returns S_OK without writing the
    // value fail the check.
    LONG enabled = -1;
    EXPECT_EQ(S_OK, properties->GetLongProperty(Str(u"IsEnabled").Get(), &enabled));
    EXPECT_EQ(c.enabled, enabled);
  }
}

}  // namespace
}  // namespace providerstest
