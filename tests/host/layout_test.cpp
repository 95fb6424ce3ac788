// layout_test.cpp - the layout manager and view sites with a small view factory: views made by kind,
// laid out in the frame, and the layout text kept across hosts.
#include <ide_views.h>

#include <map>

#include "host_fixture.h"

namespace {

constexpr char16_t kTree[] = u"_PL_TVBV_";
constexpr char16_t kList[] = u"_PL_LVBV_";
// After the flags 0 comes one entry per view: its kind, its state in braces, and its share of the
// width in percent, here 36 for the tree and 64 for the list. The order of the entries is the
// order from left to right.
constexpr char16_t kDefault[] =
    u"QXTV{0 _PL_TVBV_{1 [file://?type=Computer][]}36 _PL_LVBV_{1 [file://?type=Computer][][0,tna,][135,105,105,45,550,]}64 }";
constexpr char16_t kStorage[] = u"Layout\\Library";
constexpr char16_t kViewClass[] = u"TestLayoutView";

IStringObject* Text(const std::u16string& text) {
  IStringObject* made = nullptr;
  ShrStringCreate(text.c_str(), &made);
  return made;
}

// A view whose window is a plain child of the parent it is given; it tells its site when it goes.
class TestView final : public IVS_ViewWindow {
 public:
  // Keeps the site alive until the destructor; the count of 1 belongs to whoever made the view.
  TestView(IVS_ViewSite* site, std::u16string kind) : m_site(site), m_kind(std::move(kind)) { m_site->AddRef(); }
  HRESULT Create(HWND parent) {
    // The class is registered once per process, since a second registration of the same name would
    // fail. The result, good or bad, serves every later view.
    static const ATOM registered = [] {
      WNDCLASSW viewClass = {};
      viewClass.lpfnWndProc = Procedure;
      viewClass.lpszClassName = kViewClass;
      return RegisterClassW(&viewClass);
    }();
    if (!registered) return E_FAIL;
    m_window = CreateWindowExW(0, kViewClass, u"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, parent, nullptr, nullptr, nullptr);
    if (!m_window) return E_FAIL;
    // Set after creation, so messages sent while the window is being made find no view and go to
    // the default procedure.
    SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    AddRef();  // the window's
    CallSlot<HRESULT>(m_site, 6, (u"title of " + m_kind).c_str());
    CallSlot<HRESULT>(m_site, 14, m_kind.c_str());
    return S_OK;
  }
  HWND Window() const { return m_window; }

  HRESULT QueryInterface(REFIID riid, void** out) override {
    *out = IsSameIid(riid, IID_IUnknown) || IsSameIid(riid, IID_IVS_ViewWindow) ? this : nullptr;
    if (!*out) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++m_refs; }
  ULONG Release() override {
    ULONG left = --m_refs;
    if (left == 0) delete this;
    return left;
  }
  HRESULT GetViewFlags(DWORD* flags) override {
    *flags = 0;
    return S_OK;
  }
  HRESULT Reserved4() override { return S_OK; }
  // DestroyWindow runs Procedure before it returns, which clears m_window and drops the window's
  // reference. A second Destroy does nothing, and no member may be touched after the call, as the
  // view can be gone.
  HRESULT Destroy() override {
    if (m_window) DestroyWindow(m_window);
    return S_OK;
  }
  HRESULT Reserved6() override { return S_OK; }
  HRESULT Move(LONG left, LONG top, LONG right, LONG bottom) override {
    MoveWindow(m_window, left, top, right - left, bottom - top, TRUE);
    return S_OK;
  }
  // Turns screen coordinates into the parent's, the two points being the two corners, so the
  // rectangle compares with the one given to Move.
  HRESULT GetRect(RECT* rect) override {
    GetWindowRect(m_window, rect);
    MapWindowPoints(nullptr, GetParent(m_window), reinterpret_cast<POINT*>(rect), 2);
    return S_OK;
  }
  // The leading colons are needed: the member of the same name hides the system function.
  HRESULT SetParent(HWND parent) override {
    ::SetParent(m_window, parent);
    return S_OK;
  }
  HRESULT SetFocus() override { return S_OK; }
  HRESULT BringToTop() override { return S_OK; }
  HRESULT GetViewKind(IStringObject** kind) override { return ShrStringCreate(m_kind.c_str(), kind); }
  HRESULT SaveState(IStringObject** state) override { return ShrStringCreate(m_state.c_str(), state); }
  // Keeps the text as it is, so SaveState gives back the same and a layout read back can equal the
  // one applied. The string stays the caller's.
  HRESULT LoadState(IStringObject* state) override {
    LPCWSTR text = nullptr;
    state->GetBuffer(&text);
    m_state = text;
    return S_OK;
  }
  std::u16string m_state;

 private:
  ~TestView() { m_site->Release(); }
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* view = reinterpret_cast<TestView*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // A window comes through here whether it is destroyed by Destroy or directly. The site is told
    // while the view still holds it; then the pointer is taken from the window before Release,
    // which can delete the view while later messages still come.
    if (view && message == WM_DESTROY) {
      CallSlot<HRESULT>(view->m_site, 11);
      view->m_window = nullptr;
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      view->Release();
    }
    return DefWindowProcW(window, message, wParam, lParam);
  }
  IVS_ViewSite* m_site;
  std::u16string m_kind;
  HWND m_window = nullptr;
  ULONG m_refs = 1;
};

// Makes the tree and list kinds, compared exactly; keeps the views it made so tests can reach them.
class TestFactory final : public IVS_ViewFactory {
 public:
  HRESULT QueryInterface(REFIID riid, void** out) override {
    *out = IsSameIid(riid, IID_IUnknown) || IsSameIid(riid, IID_IVS_ViewFactory) ? this : nullptr;
    if (!*out) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }  // lives on the test's stack
  HRESULT CreateView(IVS_ViewSite* site, HWND parent, IStringObject* kind, IVS_ViewWindow** out) override {
    *out = nullptr;
    LPCWSTR name = nullptr;
    kind->GetBuffer(&name);
    if (std::u16string(name) != kTree && std::u16string(name) != kList) return E_FAIL;
    // The view starts with one reference, Create adds the window's and the caller gets a third;
    // the Release at the end drops the first, leaving two. If Create fails, that Release deletes
    // the view, which lets go of the site.
    auto* view = new TestView(site, name);
    HRESULT result = view->Create(parent);
    if (SUCCEEDED(result)) {
      *out = view;
      view->AddRef();
      made.push_back(view->Window());
    }
    view->Release();
    return result;
  }
  ULONG refs = 1;
  std::vector<HWND> made;
};

class LayoutTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    Attach();
  }
  void TearDown() override {
    if (m_manager) m_manager->Release();
    HostTest::TearDown();
  }
  // What a painter does when its window is created: a manager, its factory and the storage.
  void Attach() {
    m_manager = m_host->CreateLayoutManager();
    ASSERT_NE(nullptr, m_manager);
    // Slot 3 takes the factory; slot 12 takes the storage key and the text for when nothing usable
    // is stored. Both strings are released at once, so the manager must hold on to what it needs.
    ASSERT_EQ(S_OK, CallSlot<HRESULT>(m_manager, 3, static_cast<IVS_ViewFactory*>(&m_factory)));
    IStringObject* key = Text(kStorage);
    IStringObject* fallback = Text(kDefault);
    ASSERT_EQ(S_OK, CallSlot<HRESULT>(m_manager, 12, key, fallback));
    key->Release();
    fallback->Release();
  }
  void Reattach() {
    // The old host is gone before the next is made, while the drive stays, so a layout the new one
    // restores can come only from storage.
    m_manager->Release();
    m_host.reset();
    m_host = qxhost::IdeHost::Create();
    ASSERT_TRUE(m_host);
    Attach();
  }
  // An empty layout becomes a null text, which asks the manager for the stored layout, or the
  // default.
  HRESULT Apply(const std::u16string& layout) {
    IStringObject* text = layout.empty() ? nullptr : Text(layout);
    HRESULT result = CallSlot<HRESULT>(m_manager, 6, text);
    if (text) text->Release();
    return result;
  }
  std::u16string Layout() {
    IStringObject* text = nullptr;
    EXPECT_EQ(S_OK, CallSlot<HRESULT>(m_manager, 7, &text));
    return TextOf(text);
  }
  std::vector<std::u16string> Kinds() {
    std::vector<std::u16string> kinds;
    for (const auto& view : qxhost::DescribeViews(m_manager)) kinds.push_back(view.kind);
    return kinds;
  }
  LONG FrameWidth() {
    RECT client = {};
    GetClientRect(m_host->Frame(), &client);
    return client.right;
  }

  TestFactory m_factory;
  IVS_LayoutManager* m_manager = nullptr;
};

TEST_F(LayoutTest, ViewsAreMadeByKindAsChildrenOfTheFrameAndSharedOutSideBySide) {
  ASSERT_EQ(S_OK, Apply(kDefault));
  auto views = qxhost::DescribeViews(m_manager);
  ASSERT_EQ(2u, views.size());
  EXPECT_EQ(kTree, views[0].kind);
  EXPECT_EQ(kList, views[1].kind);
  for (HWND window : m_factory.made) EXPECT_EQ(m_host->Frame(), GetParent(window));

  LONG width = FrameWidth();
  ASSERT_GT(width, 100);
  EXPECT_EQ(0, views[0].rect.left);
  // The division rounds down and the last view takes the rest: a width of 805 gives the tree 0 to
  // 289 and the list 289 to 805.
  EXPECT_EQ(width * 36 / 100, views[0].rect.right);
  EXPECT_EQ(views[0].rect.right, views[1].rect.left);
  EXPECT_EQ(width, views[1].rect.right);

  // The states went to the views and come back in the same frame.
  EXPECT_EQ(kDefault, Layout());
}

TEST_F(LayoutTest, TheSiteKeepsWhatItsViewToldIt) {
  ASSERT_EQ(S_OK, Apply(kDefault));
  auto views = qxhost::DescribeViews(m_manager);
  ASSERT_EQ(2u, views.size());
  EXPECT_EQ(u"title of _PL_TVBV_", views[0].title);
  EXPECT_EQ(kTree, views[0].shortLabel);

  IVS_ViewSite* site = m_host->CreateViewSite();
  ASSERT_NE(nullptr, site);
  EXPECT_EQ(S_OK, CallSlot<HRESULT>(site, 9));
  EXPECT_EQ(S_OK, CallSlot<HRESULT>(site, 11));  // a site of its own has no layout to leave
  for (int reserved : {3, 4, 5, 7, 8, 10, 12, 13}) EXPECT_EQ(E_NOTIMPL, CallSlot<HRESULT>(site, reserved));
  void* asked = nullptr;
  EXPECT_EQ(S_OK, site->QueryInterface(IID_IVS_ViewSite, &asked));
  static_cast<IUnknown*>(asked)->Release();
  site->Release();
}

TEST_F(LayoutTest, ATextThatIsNotALayoutIsRefusedAndTheViewsStay) {
  ASSERT_EQ(S_OK, Apply(kDefault));
  const std::u16string kBad[] = {
      u"QXTV{0 _PL_TVBV_{1 []}36 ",              // not closed
      u"XXTV{0 _PL_TVBV_{1 []}36 }",             // other opening
      u"QXTV{0 _PL_TVBV_{1 [open}36 }",          // a state group without its end
      u"QXTV{0 _PL_TVBV_{1 []}}",                // no share
      u"QXTV{0 {1 []}50 }",                      // no kind
      u"QXTV{0 _PL_TVBV_{1 []}101 }",            // more than the whole
      u"QXTV{0 _PL_TVBV_{1 []}36 }trailing",     // something after the end
      u"QXTV{0 _PL_TVBV_{1 [a]x}36 }",           // text after the groups
      u"QXTV{_PL_TVBV_{1 []}36 }",               // no flags
  };
  for (const auto& bad : kBad) {
    SCOPED_TRACE(text::ToUtf8(bad));
    // The whole text has to be judged before a view is touched, since both views must still be
    // there after each refusal.
    EXPECT_EQ(E_INVALIDARG, Apply(bad));
    EXPECT_EQ((std::vector<std::u16string>{kTree, kList}), Kinds());
  }
  EXPECT_EQ(kDefault, Layout());
}

TEST_F(LayoutTest, KindsTheFactoryDoesNotMakeAreLeftOut) {
  // The small letters make the first kind unknown to the factory. Its 50 is given to the list,
  // which then has 100.
  ASSERT_EQ(S_OK, Apply(u"QXTV{0 _pl_tvbv_{1 []}50 _PL_LVBV_{1 [x][][][]}50 }"));
  EXPECT_EQ((std::vector<std::u16string>{kList}), Kinds());
  EXPECT_EQ(u"QXTV{0 _PL_LVBV_{1 [x][][][]}100 }", Layout());
  // Nothing the factory makes: a failure, so that the painter falls back on its default.
  EXPECT_EQ(E_FAIL, Apply(u"QXTV{0 _PL_TVBV{1 []}100 }"));
  // Unlike a malformed text, this one was well formed and has already replaced the views.
  EXPECT_TRUE(Kinds().empty());
}

TEST_F(LayoutTest, AddViewPutsOneMoreViewLast) {
  ASSERT_EQ(S_OK, Apply(kDefault));
  LONG index = -2;
  ASSERT_EQ(S_OK, CallSlot<HRESULT>(m_manager, 5, static_cast<LPCWSTR>(kTree), LONG{3}, &index));
  EXPECT_EQ(2, index);
  auto views = qxhost::DescribeViews(m_manager);
  ASSERT_EQ(3u, views.size());
  EXPECT_EQ(kTree, views[2].kind);
  EXPECT_EQ(24, views[0].share);  // 36 and 64 keep their proportions in two thirds
  // Two thirds of 64 is 42.67, cut to 42; the new view gets what is missing to 100, which is 34.
  EXPECT_EQ(42, views[1].share);
  EXPECT_EQ(34, views[2].share);
  EXPECT_EQ(FrameWidth(), views[2].rect.right);
  EXPECT_EQ(views[1].rect.right, views[2].rect.left);

  struct Refused {
    const char16_t* kind;
    LONG placement;
    HRESULT result;
  };
  // The first fails in the factory, the other two are turned down for their arguments; in each
  // case the index becomes -1 and the layout keeps its three views.
  const Refused kRefused[] = {{u"_PL_XXXX_", 3, E_FAIL}, {kList, 1, E_INVALIDARG}, {u"", 3, E_INVALIDARG}};
  for (const auto& c : kRefused) {
    SCOPED_TRACE(text::ToUtf8(c.kind));
    index = 7;
    EXPECT_EQ(c.result, CallSlot<HRESULT>(m_manager, 5, static_cast<LPCWSTR>(c.kind), c.placement, &index));
    EXPECT_EQ(-1, index);
    EXPECT_EQ(3u, Kinds().size());
  }
}

TEST_F(LayoutTest, AViewThatGoesAwayLeavesTheLayoutAndTheRestTakeItsRoom) {
  ASSERT_EQ(S_OK, Apply(kDefault));
  ASSERT_EQ(2u, m_factory.made.size());
  // Goes around the manager: the window's WM_DESTROY makes the view call slot 11 of its site, and
  // the list's share grows from 64 to 100.
  DestroyWindow(m_factory.made[0]);
  auto views = qxhost::DescribeViews(m_manager);
  ASSERT_EQ(1u, views.size());
  EXPECT_EQ(kList, views[0].kind);
  EXPECT_EQ(0, views[0].rect.left);
  EXPECT_EQ(FrameWidth(), views[0].rect.right);
  EXPECT_EQ(u"QXTV{0 _PL_LVBV_{1 [file://?type=Computer][][0,tna,][135,105,105,45,550,]}100 }", Layout());
}

TEST_F(LayoutTest, ResizingThePainterWindowLaysTheViewsOutAgain) {
  ASSERT_EQ(S_OK, Apply(kDefault));
  MoveWindow(m_host->Frame(), 0, 0, 1000, 500, FALSE);
  LRESULT result = 5;
  // The message carries no size, so the manager has to take the new width from the frame.
  ASSERT_EQ(S_OK, CallSlot<HRESULT>(m_manager, 8, UINT{WM_SIZE}, WPARAM{0}, LPARAM{0}, &result));
  EXPECT_EQ(0, result);  // the painter still handles the message
  auto views = qxhost::DescribeViews(m_manager);
  ASSERT_EQ(2u, views.size());
  EXPECT_EQ(FrameWidth() * 36 / 100, views[0].rect.right);
  EXPECT_EQ(FrameWidth(), views[1].rect.right);
}

TEST_F(LayoutTest, TheLayoutIsKeptAndRestoredByTheNextHost) {
  const std::u16string kChanged = u"QXTV{0 _PL_LVBV_{1 [a][b][1,tnd,][1,2,3,4,5,]}70 _PL_TVBV_{1 [c][d]}30 }";
  ASSERT_EQ(S_OK, Apply(kChanged));
  // Closing the painter window keeps what it shows.
  LRESULT result = 0;
  // Layout() must not be called before this, as it stores the text itself and would hide a close
  // that kept nothing.
  ASSERT_EQ(S_OK, CallSlot<HRESULT>(m_manager, 8, UINT{WM_CLOSE}, WPARAM{0}, LPARAM{0}, &result));
  Reattach();
  ASSERT_EQ(S_OK, Apply({}));
  EXPECT_EQ((std::vector<std::u16string>{kList, kTree}), Kinds());
  EXPECT_EQ(kChanged, Layout());

  // Asking for the layout keeps it too.
  ASSERT_EQ(S_OK, CallSlot<HRESULT>(m_manager, 5, static_cast<LPCWSTR>(kTree), LONG{3}, nullptr));
  std::u16string three = Layout();
  Reattach();
  ASSERT_EQ(S_OK, Apply({}));
  EXPECT_EQ(three, Layout());
}

TEST_F(LayoutTest, NothingKeptOrSomethingDamagedKeptGivesTheDefault) {
  ASSERT_EQ(S_OK, Apply({}));
  EXPECT_EQ(kDefault, Layout());

  // The Layout() call above stored a good text, which this overwrites. A damaged text in storage
  // gives way to the default, whereas one passed to Apply is refused.
  ASSERT_TRUE(SysWriteSettingInt(m_host->Context(), kStorage, qxhost::kLayoutValueName, u"QXTV{0 broken"));
  ASSERT_EQ(S_OK, Apply({}));
  EXPECT_EQ(kDefault, Layout());
}

TEST_F(LayoutTest, ReleasingTheManagerDestroysItsViewsAndLetsGoOfTheFactory) {
  ASSERT_EQ(S_OK, Apply(kDefault));
  // One reference is the test's own, the other the manager's.
  EXPECT_EQ(2u, m_factory.refs);
  std::vector<HWND> windows = m_factory.made;
  m_manager->Release();
  // Keeps TearDown from releasing the manager a second time.
  m_manager = nullptr;
  EXPECT_EQ(1u, m_factory.refs);
  for (HWND window : windows) EXPECT_FALSE(IsWindow(window));
}

TEST_F(LayoutTest, UnnumberedOperationsAndOtherInterfacesAreRefused) {
  for (int reserved : {4, 9, 10, 11}) EXPECT_EQ(E_NOTIMPL, CallSlot<HRESULT>(m_manager, reserved));
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(E_NOINTERFACE, m_manager->QueryInterface(IID_IVS_ViewFactory, &out));
  EXPECT_EQ(nullptr, out);
  // The manager belongs to a painter window; the host's own container does not offer one.
  EXPECT_EQ(nullptr, QueryService<IUnknown>(Services(), IID_IVS_LayoutManager));
}

}  // namespace
