// Painter hosting as a painter sees it: the publisher and the two site objects it registers in its container,
// the layout manager that arranges the views of its window, the site of a view made without one, and the
// line an assembly's reader reports in the output window.
#include <ide_views.h>
#include <qxhost/layout.h>
#include <qxhost/painter_sites.h>

#include "dev_fixture.h"

namespace {

using devtest::CallSlot;
using devtest::DevTest;

// The tests call the painter hosting functions as a painter would and check the objects they
// return. TestFactory, TestView and Subscriber stand in for the painter's side: the layout manager
// asks the factory for views and places them, and a publisher sends its events to the subscriber.
// Many interface methods are called by slot number through CallSlot; IUnknown takes slots 0 to 2,
// so 3 is the first of an interface's own. Objects are counted references, so each test gives back
// those it was handed.
constexpr char16_t kDefaultLayout[] =
    u"QXTV{0 _PL_TVBV_{1 [file://?type=Computer][]}36 _PL_LVBV_{1 [file://?type=Computer][][0,tna,][135,105,105,45,550,]}64 }";

std::u16string TextOf(IStringObject* text) {
  LPCWSTR buffer = nullptr;
  std::u16string copy = text && SUCCEEDED(text->GetBuffer(&buffer)) && buffer ? buffer : u"<none>";
  if (text) text->Release();
  return copy;
}

// The caller owns the reference returned and must release it.
IStringObject* Text(const std::u16string& text) {
  IStringObject* made = nullptr;
  ShrStringCreate(text.c_str(), &made);
  return made;
}

HWND MakeWindow(HWND parent, int width, int height) {
  // A window class name can be registered only once in a process, so the static keeps the first
  // result for all later windows.
  static const ATOM registered = [] {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.lpszClassName = u"PainterHostingTest";
    return RegisterClassW(&windowClass);
  }();
  if (!registered) return nullptr;
  // With a parent the window is a child and is placed in the parent's coordinates; without one it
  // is a top-level window.
  return CreateWindowExW(0, u"PainterHostingTest", u"", (parent ? WS_CHILD : WS_OVERLAPPED) | WS_VISIBLE, 0, 0, width,
                         height, parent, nullptr, nullptr, nullptr);
}

// A view whose window is a child of the parent it is given; it keeps its state text.
class TestView final : public platform::ComObject<TestView, IVS_ViewWindow, IID_IVS_ViewWindow> {
 public:
  // Takes a window that already exists. The view ends it only in Destroy, so releasing the view
  // leaves the window standing.
  TestView(HWND window, std::u16string kind) : m_window(window), m_kind(std::move(kind)) {}
  HRESULT GetViewFlags(DWORD* flags) override {
    *flags = 0;
    return S_OK;
  }
  HRESULT Reserved4() override { return E_NOTIMPL; }
  HRESULT Destroy() override { return DestroyWindow(m_window) ? S_OK : E_FAIL; }
  HRESULT Reserved6() override { return E_NOTIMPL; }
  // The arguments are edges, while MoveWindow wants a size: left 200 and right 600 give a width of
  // 400.
  HRESULT Move(LONG left, LONG top, LONG right, LONG bottom) override {
    return MoveWindow(m_window, left, top, right - left, bottom - top, TRUE) ? S_OK : E_FAIL;
  }
  HRESULT GetRect(RECT* rect) override {
    GetWindowRect(m_window, rect);
    // GetWindowRect answers in screen coordinates. Mapping them to the parent, with the rectangle
    // taken as 2 points, gives the same coordinates that Move accepts.
    MapWindowPoints(nullptr, GetParent(m_window), reinterpret_cast<POINT*>(rect), 2);
    return S_OK;
  }
  // The "::" is needed, as the plain name would find this method instead of the Windows function.
  HRESULT SetParent(HWND parent) override { return ::SetParent(m_window, parent) ? S_OK : E_FAIL; }
  HRESULT SetFocus() override { return S_OK; }
  HRESULT BringToTop() override { return S_OK; }
  HRESULT GetViewKind(IStringObject** kind) override { return ShrStringCreate(m_kind.c_str(), kind); }
  HRESULT SaveState(IStringObject** state) override { return ShrStringCreate(m_state.c_str(), state); }
  HRESULT LoadState(IStringObject* state) override {
    LPCWSTR text = nullptr;
    state->GetBuffer(&text);
    // Copies the text, so the string object need not be kept. SaveState returns it unchanged,
    // which lets a saved layout match the one it was loaded from.
    m_state = text;
    return S_OK;
  }

 private:
  HWND m_window;
  std::u16string m_kind;
  std::u16string m_state;
};

// Makes a view of any kind and keeps the windows it made.
class TestFactory final : public platform::ComObject<TestFactory, IVS_ViewFactory, IID_IVS_ViewFactory> {
 public:
  HRESULT CreateView(IVS_ViewSite* site, HWND parent, IStringObject* kind, IVS_ViewWindow** out) override {
    LPCWSTR name = nullptr;
    kind->GetBuffer(&name);
    // The window starts with no size; it gets one when the layout manager calls Move.
    HWND window = MakeWindow(parent, 0, 0);
    if (!window) return E_FAIL;
    made.push_back(window);
    // Tells the site the kind of view that was made, in the same slot that the test of the view's
    // own site calls.
    CallSlot<HRESULT>(site, 14, name);
    *out = new TestView(window, name);
    // The view goes out with the reference it was created with, which is now the caller's to
    // release.
    return S_OK;
  }
  std::vector<HWND> made;
};

// Counts the events that reach it.
class Subscriber final : public platform::ComObject<Subscriber, IQX_Subscriber, IID_IQX_Subscriber> {
 public:
  HRESULT OnNotify(LONG event, LPARAM, LPARAM answer) override {
    events.push_back(event);
    // A painter's publisher hands its views the caller's word to answer in.
    if (answer) ++*reinterpret_cast<LONG*>(answer);
    return S_OK;
  }
  HRESULT Reserved4() override { return E_NOTIMPL; }
  std::vector<LONG> events;
};

using PainterHostingTest = DevTest;

TEST_F(PainterHostingTest, APainterWindowThatAttachesGetsALayoutManagerForItsViews) {
  HWND painter = MakeWindow(m_host->Frame(), 600, 400);
  ASSERT_NE(nullptr, painter);
  IQX_ServiceContainer* services = nullptr;
  ASSERT_EQ(S_OK, ShrCreateServiceContainer(&services));
  IVS_LayoutManager* manager = nullptr;
  ASSERT_EQ(S_OK, DevAttachPainter(services, painter, &manager));
  ASSERT_NE(nullptr, manager);
  // What the painter does with it when its window is created.
  ASSERT_EQ(S_OK, services->RegisterService(IID_IVS_LayoutManager, manager));
  auto* factory = new TestFactory();
  ASSERT_EQ(S_OK, CallSlot<HRESULT>(manager, 3, static_cast<IVS_ViewFactory*>(factory)));
  // The manager must hold a reference of its own by now: the factory is still read below, after
  // the test has given up this one.
  factory->Release();
  IStringObject* key = Text(u"Layout\\Library");
  IStringObject* fallback = Text(kDefaultLayout);
  ASSERT_EQ(S_OK, CallSlot<HRESULT>(manager, 12, key, fallback));
  key->Release();
  fallback->Release();
  // With no layout text passed here, the views are expected to come from the default given in the
  // call before.
  ASSERT_EQ(S_OK, CallSlot<HRESULT>(manager, 6, static_cast<IStringObject*>(nullptr)));

  // The views are the painter window's, side by side across its width.
  auto views = qxhost::DescribeViews(manager);
  ASSERT_EQ(2u, views.size());
  EXPECT_EQ(u"_PL_TVBV_", views[0].kind);
  EXPECT_EQ(u"_PL_LVBV_", views[1].kind);
  ASSERT_EQ(2u, factory->made.size());
  // The views must sit in the painter's window, not in the IDE's frame that is its parent.
  for (HWND view : factory->made) EXPECT_EQ(painter, GetParent(view));
  RECT client = {};
  GetClientRect(painter, &client);
  EXPECT_EQ(0, views[0].rect.left);
  // The first view's right edge is the second's left, so together they fill the width with no gap
  // or overlap.
  EXPECT_EQ(views[0].rect.right, views[1].rect.left);
  EXPECT_EQ(client.right, views[1].rect.right);
  IStringObject* layout = nullptr;
  ASSERT_EQ(S_OK, CallSlot<HRESULT>(manager, 7, &layout));
  // The manager must write back the exact text it started from, the views' own states included.
  EXPECT_EQ(kDefaultLayout, TextOf(layout));

  services->RevokeService(IID_IVS_LayoutManager);
  services->Close();
  services->Release();
  manager->Release();
  // The painter's window goes last, because destroying it also destroys the views' windows, which
  // are its children.
  DestroyWindow(painter);

  // No window, no manager: it would lay the views out in the IDE's frame.
  IVS_LayoutManager* refused = reinterpret_cast<IVS_LayoutManager*>(1);
  EXPECT_EQ(E_INVALIDARG, DevAttachPainter(nullptr, nullptr, &refused));
  EXPECT_EQ(nullptr, refused);
  // The handle still has its old value, but its window was destroyed above.
  EXPECT_EQ(E_INVALIDARG, DevAttachPainter(nullptr, painter, &refused)) << "a window that is gone";
  EXPECT_EQ(E_POINTER, DevAttachPainter(nullptr, m_host->Frame(), nullptr));
}

TEST_F(PainterHostingTest, EachPainterPublishesToItsOwnViewsOnly) {
  IQX_Publisher* first = DevRegisterSite();
  IQX_Publisher* second = DevRegisterSite();
  ASSERT_NE(nullptr, first);
  ASSERT_NE(nullptr, second);
  EXPECT_NE(first, second);
  auto* ide = static_cast<IQX_Publisher*>(nullptr);
  ASSERT_EQ(S_OK, m_host->Services()->QueryService(IID_IQX_Publisher, reinterpret_cast<void**>(&ide)));
  EXPECT_NE(ide, first);

  auto* view = new Subscriber();
  ASSERT_EQ(S_OK, CallSlot<HRESULT>(first, 3, static_cast<IQX_Subscriber*>(view)));
  struct Case {
    const char* name;
    IQX_Publisher* publisher;
    LONG start;  // a painter hands its word over at 0; the IDE's publisher writes its count over any
    LONG reached;
  };
  // The view has subscribed to the first publisher alone. The IDE's case starts at -1, so the 0
  // expected can only have been written by its publisher.
  for (const Case& c :
       {Case{"its painter's", first, 0, 1}, Case{"another painter's", second, 0, 0}, Case{"the IDE's", ide, -1, 0}}) {
    SCOPED_TRACE(c.name);
    LONG reached = c.start;
    EXPECT_EQ(S_OK, CallSlot<HRESULT>(c.publisher, 6, static_cast<IQX_Subscriber*>(nullptr), LONG{0x100}, LPARAM{0},
                                      &reached));
    EXPECT_EQ(c.reached, reached);
  }
  // Three events were sent and one arrived, the one from the view's own painter.
  EXPECT_EQ(std::vector<LONG>{0x100}, view->events);
  // The painter's word comes back as its view answered it, not as a count.
  LONG answer = 41;
  // The view adds one to the word it is handed, 41 to 42; a count of subscribers reached would
  // have been 1.
  EXPECT_EQ(S_OK, CallSlot<HRESULT>(first, 6, static_cast<IQX_Subscriber*>(nullptr), LONG{0x100}, LPARAM{0}, &answer));
  EXPECT_EQ(42, answer);
  // Slot 4 undoes the subscription made through slot 3, before the view and its publisher are
  // released.
  EXPECT_EQ(S_OK, CallSlot<HRESULT>(first, 4, static_cast<IQX_Subscriber*>(view)));
  view->Release();
  ide->Release();
  second->Release();
  first->Release();
}

TEST_F(PainterHostingTest, TheTwoSiteObjectsAreNewForEachPainterAndAnswerTheirIds) {
  struct Case {
    const char* name;
    IUnknown* (*make)();
    const IID& id;
    const IID& other;
  };
  // Each site is asked for its own id and for the other's, so two objects that answered both ids
  // would not pass.
  const Case kCases[] = {{"the second site", DevRegisterSite2, IID_IQX_PainterSite2, IID_IQX_PainterSite3},
                         {"the third site", DevRegisterSite3, IID_IQX_PainterSite3, IID_IQX_PainterSite2}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    IUnknown* site = c.make();
    // Both objects are alive when compared, so the second cannot have been given the address of a
    // released first.
    IUnknown* again = c.make();
    ASSERT_NE(nullptr, site);
    ASSERT_NE(nullptr, again);
    EXPECT_NE(site, again);
    void* asked = nullptr;
    ASSERT_EQ(S_OK, site->QueryInterface(c.id, &asked));
    EXPECT_EQ(static_cast<void*>(site), asked);
    static_cast<IUnknown*>(asked)->Release();
    EXPECT_EQ(E_NOINTERFACE, site->QueryInterface(c.other, &asked));
    // Registered in the painter's container and revoked again, as the painter does.
    IQX_ServiceContainer* services = nullptr;
    ASSERT_EQ(S_OK, ShrCreateServiceContainer(&services));
    ASSERT_EQ(S_OK, services->RegisterService(c.id, site));
    ASSERT_EQ(S_OK, services->QueryService(c.id, &asked));
    EXPECT_EQ(static_cast<void*>(site), asked);
    // The container's answer carries a reference of its own, apart from the one the registration
    // holds.
    static_cast<IUnknown*>(asked)->Release();
    EXPECT_EQ(S_OK, services->RevokeService(c.id));
    services->Release();
    again->Release();
    site->Release();
  }
}

TEST_F(PainterHostingTest, AViewMadeWithoutALayoutManagerGetsASiteOfItsOwn) {
  IVS_ViewSite* site = nullptr;
  ASSERT_EQ(S_OK, DevGetPainterInfo(&site));
  ASSERT_NE(nullptr, site);
  IVS_ViewSite* other = nullptr;
  ASSERT_EQ(S_OK, DevGetPainterInfo(&other));
  EXPECT_NE(site, other);
  // What a view tells its site while it lives and when it goes.
  EXPECT_EQ(S_OK, CallSlot<HRESULT>(site, 6, static_cast<LPCWSTR>(u"Library")));
  EXPECT_EQ(S_OK, CallSlot<HRESULT>(site, 14, static_cast<LPCWSTR>(u"_PL_TVBV_")));
  EXPECT_EQ(S_OK, CallSlot<HRESULT>(site, 9));
  EXPECT_EQ(S_OK, CallSlot<HRESULT>(site, 11));
  // These are the slots from 3 to 13 not called above; they must answer that they are not
  // implemented.
  for (int reserved : {3, 4, 5, 7, 8, 10, 12, 13}) EXPECT_EQ(E_NOTIMPL, CallSlot<HRESULT>(site, reserved));
  void* asked = nullptr;
  ASSERT_EQ(S_OK, site->QueryInterface(IID_IVS_ViewSite, &asked));
  static_cast<IUnknown*>(asked)->Release();
  other->Release();
  site->Release();
  EXPECT_EQ(E_POINTER, DevGetPainterInfo(nullptr));
}

TEST_F(PainterHostingTest, AnAssemblysErrorTextBecomesALineOfTheOutputWindow) {
  // This fixture opens no workspace by itself, and m_appRecord is null until one is open.
  OpenDemoWorkspace();
  const std::u16string missing = u"Error: Failed to get Sales.Order from the file [" + m_app + u"].";
  const std::u16string again = u"Error: Failed to get Sales.Line from the file [" + m_app + u"].";
  EXPECT_EQ(1, DevGetAssemblyPath(m_appRecord, missing.c_str()));
  EXPECT_EQ(1, DevGetAssemblyPath(nullptr, again.c_str())) << "the IDE's own context";
  EXPECT_EQ(0, DevGetAssemblyPath(m_appRecord, nullptr));
  auto lines = m_host->OutputLines(u"Default");
  // Both texts stand in the pane whole and in the order sent, and the null text refused above has
  // added no line.
  EXPECT_EQ((std::vector<std::u16string>{missing, again}), lines);
}

TEST_F(PainterHostingTest, WithoutAnIdeNothingIsHosted) {
  // Takes the IDE's context away for the whole process, so it has to be set again before the test
  // ends.
  SysSetContext(nullptr);
  IVS_LayoutManager* manager = nullptr;
  IVS_ViewSite* site = nullptr;
  EXPECT_EQ(nullptr, DevRegisterSite());
  EXPECT_EQ(nullptr, DevRegisterSite2());
  EXPECT_EQ(nullptr, DevRegisterSite3());
  // The frame is a valid window, so the failure comes from the missing context and not from the
  // arguments, which would give E_INVALIDARG.
  EXPECT_EQ(E_FAIL, DevAttachPainter(nullptr, m_host->Frame(), &manager));
  EXPECT_EQ(E_FAIL, DevGetPainterInfo(&site));
  EXPECT_EQ(0, DevGetAssemblyPath(nullptr, u"Error: nowhere to go."));
  SysSetContext(m_host->Context());
  // The text refused without a context must not turn up once the context is back.
  EXPECT_TRUE(m_host->OutputLines(u"Default").empty());
}

}  // namespace
