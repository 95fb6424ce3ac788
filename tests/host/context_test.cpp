// context_test.cpp - the context record, its flags, and the services the container answers.
#include <qxhost/host.h>
#include <qxhost/painter_sites.h>

#include "host_fixture.h"

namespace {

// Runs a host through its whole life for each set of flags. The record must carry the flags
// unaltered and be the one SysGetContext returns for as long as the host lives.
TEST(ContextTest, FlagsAreThoseTheHostWasGiven) {
  const DWORD kCases[] = {kContextWorkspace,
                          kContextWorkspaceB | kContextWorkspaceC,
                          kContextReducedA,
                          kContextReducedB | kContextWindowsPipelines,
                          kContextGridletProject,
                          kContextWorkspace | kContextNoLibraryListTest};
  for (DWORD flags : kCases) {
    SCOPED_TRACE(flags);
    qxhost::HostOptions options;
    options.contextFlags = flags;
    auto host = qxhost::IdeHost::Create(options);
    ASSERT_TRUE(host);
    IdeContext* context = SysGetContext();
    ASSERT_EQ(host->Context(), context);
    EXPECT_EQ(flags, context->ContextFlags);
    // Ties the named mask to the literal 0x31, that is bits 0, 4 and 5. For each case both must
    // agree on whether any of these bits is set.
    EXPECT_EQ((flags & kContextFullMask) != 0, (context->ContextFlags & 0x31) != 0);
    EXPECT_NE(nullptr, context->pool);
    EXPECT_TRUE(IsWindow(context->frameWindow));
    EXPECT_EQ(nullptr, context->application);
    EXPECT_EQ(nullptr, context->engineModule);
    // The container hands out the record itself, by identifier, without a reference.
    void* record = nullptr;
    ASSERT_EQ(S_OK, CallSlot<HRESULT>(context->serviceProvider, 3, &IID_IQX_IdeContext, &record));
    EXPECT_EQ(context, record);
    // Ends this host before the next round creates another. The record goes out of use with it, so
    // context must not be read after this line.
    host.reset();
    EXPECT_EQ(nullptr, SysGetContext());
  }
}

// Asks for each service from a host on which no workspace has been opened, so the workspace is
// among those refused.
TEST(ContextTest, ServicesOfferedAndNot) {
  auto host = qxhost::IdeHost::Create();
  const struct {
    const char* name;
    const IID* id;
    bool offered;
  } kCases[] = {
      {"output window", &IID_IQX_OutputService, true},
      {"image", &IID_IQX_ImageService, true},
      {"image list", &IID_IQX_ImageListService, true},
      {"publisher", &IID_IQX_Publisher, true},
      {"event source", &IID_IQX_IdeEventSource, true},
      {"idle", &IID_IQX_IdleService, true},
      {"add target", &IID_IQX_AddTargetService, true},
      {"drag and drop", &IID_IQX_DragDropService, true},
      {"entry listing", &IID_IQX_EntryListingService, true},
      {"painter sites", &IID_IQX_PainterSiteService, true},
      {"workspace before one is open", &IID_IQX_IdeWorkspace, false},
      {"Gridlet project", &IID_IQX_WorkspaceInfo, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // An invalid non-null value, so the null expected for a refused service proves that the call
    // wrote the output.
    void* out = reinterpret_cast<void*>(1);
    HRESULT result = CallSlot<HRESULT>(host->Services(), 3, c.id, &out);
    if (c.offered) {
      ASSERT_EQ(S_OK, result);
      // A service, unlike the context record, comes with a reference the caller must give back.
      static_cast<IUnknown*>(out)->Release();
    } else {
      EXPECT_EQ(E_NOINTERFACE, result);
      EXPECT_EQ(nullptr, out);
    }
  }
  qxhost::HostOptions without;
  without.entryListing = false;
  // Assignment alone would create the second host while the first still lived, and destroy the
  // first afterwards. The reset keeps their lives apart.
  host.reset();
  host = qxhost::IdeHost::Create(without);
  EXPECT_EQ(nullptr, QueryService<IUnknown>(host->Services(), IID_IQX_EntryListingService));
}

// Follows one registration through its life: registered, found as the same pointer, revoked, no
// longer found. A string object serves as the service, since any IUnknown will do.
TEST(ContextTest, RegisterAndRevokeThroughTheNumberedOperations) {
  auto host = qxhost::IdeHost::Create();
  IQX_ServiceContainer* services = host->Services();
  IStringObject* object = nullptr;
  ASSERT_EQ(S_OK, ShrStringCreate(u"plug-in", &object));
  const IID kPlugin = {0x12345678, 0x1, 0x2, {1, 2, 3, 4, 5, 6, 7, 8}};
  EXPECT_EQ(S_OK, CallSlot<HRESULT>(services, 4, &kPlugin, static_cast<IUnknown*>(object)));
  IUnknown* found = QueryService<IUnknown>(services, kPlugin);
  EXPECT_EQ(static_cast<IUnknown*>(object), found);
  // Gives back the reference the lookup added; the one from ShrStringCreate is held until the end
  // of the test.
  if (found) found->Release();
  EXPECT_EQ(S_OK, CallSlot<HRESULT>(services, 5, &kPlugin));
  // Revoking what is no longer registered is no error, but S_FALSE tells it from a revocation that
  // removed something.
  EXPECT_EQ(S_FALSE, CallSlot<HRESULT>(services, 5, &kPlugin));
  EXPECT_EQ(nullptr, QueryService<IUnknown>(services, kPlugin));
  // The context is the host's own: nobody replaces it.
  EXPECT_EQ(E_INVALIDARG, CallSlot<HRESULT>(services, 4, &IID_IQX_IdeContext, static_cast<IUnknown*>(object)));
  object->Release();
}

TEST(ContextTest, IdeMessagesReachTheFrameAndAreRecorded) {
  auto host = qxhost::IdeHost::Create();
  // Empties the record first, so the count of events below covers this test's calls alone.
  qxsys::TakeIdeEvents();
  // A publish request: the IDE reads it and gives it back to the pool.
  auto* notice = static_cast<SysRunRequest*>(ShrHeapAlloc(host->Context()->pool, sizeof(SysRunRequest), 0));
  ASSERT_NE(nullptr, notice);
  SysSetBusy(host->Context(), 1);
  EXPECT_EQ(1, host->Context()->busy);
  // The receiver returns the block to the pool, so notice must not be read or freed after this.
  // The check further down compares only its address.
  SysSendIdeMessage(host->Context(), 1076, 0, reinterpret_cast<LPARAM>(notice));
  SysSetBusy(host->Context(), 0);
  EXPECT_EQ(0, host->Context()->busy);
  SysNotifyIde(host->Context(), 0x409, 3);
  auto frame = host->TakeFrameMessages();
  // Of the four calls, just the sent message reaches the frame; the busy changes and the
  // notification appear only among the events.
  ASSERT_EQ(1u, frame.size());
  EXPECT_EQ(1076u, frame[0].message);
  EXPECT_EQ(reinterpret_cast<LPARAM>(notice), frame[0].lParam);
  auto events = qxsys::TakeIdeEvents();
  // In the order of the calls: busy on, message, busy off, notification. That puts SysNotifyIde at
  // index 3.
  ASSERT_EQ(4u, events.size());
  EXPECT_EQ("SysSetBusy", events[0].call);
  EXPECT_EQ("SysSendIdeMessage", events[1].call);
  EXPECT_EQ("SysNotifyIde", events[3].call);
  EXPECT_EQ(0x409u, events[3].message);
  EXPECT_EQ(3u, events[3].wParam);
}

// The object does not begin with the three IUnknown operations: number 2, which would be Release
// there, is Notify here. It must therefore not be handled as a COM pointer, and the test does not
// release it.
TEST(ContextTest, MenuExtenderIsAPlainObject) {
  auto host = qxhost::IdeHost::Create();
  qxsys::TakeIdeEvents();
  void* extender = SysGetMenuExtender(host->Context());
  ASSERT_NE(nullptr, extender);
  EXPECT_EQ(1, CallSlot<LONG>(extender, 2, LONG{200}, static_cast<void*>(nullptr)));
  EXPECT_EQ(1, CallSlot<LONG>(extender, 5, static_cast<LPCWSTR>(u"C:\\s\\app.sln"), LONG{1}));
  auto events = qxsys::TakeIdeEvents();
  ASSERT_EQ(2u, events.size());
  EXPECT_EQ("MenuExtender.Notify", events[0].call);
  EXPECT_EQ(200u, events[0].message);
  // The path given to operation 5 is recorded as the text of the second event.
  EXPECT_EQ(u"C:\\s\\app.sln", events[1].text);
}

}  // namespace
