// services_test.cpp - publisher, output window, images and idle requests through their numbered
// operations.
#include <functional>

#include "host_fixture.h"

namespace {

// A subscriber that records what it gets and may act during a delivery.
class Listener final : public IQX_Subscriber {
 public:
  // The log is borrowed and must outlive the listener. The object starts with one reference, its
  // creator's, and must come from new, since the last Release deletes it.
  explicit Listener(std::vector<std::string>* log, std::string name) : m_log(log), m_name(std::move(name)) {}
  // Offers no interface at all, and nulls the result as COM expects of a refusal.
  HRESULT QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++m_refs; }
  // The count is copied first because m_refs no longer exists once the object has deleted itself.
  ULONG Release() override {
    ULONG left = --m_refs;
    if (left == 0) delete this;
    return left;
  }
  // The event is logged before the callback runs, so whatever a nested publish logs comes after
  // it. The entry has the form name:event, with the event in decimal.
  HRESULT OnNotify(LONG event, LPARAM, LPARAM second) override {
    m_log->push_back(m_name + ":" + std::to_string(event));
    lastSecond = second;
    if (onEvent) onEvent();
    return S_OK;
  }
  HRESULT Reserved4() override { return S_OK; }
  // Empty by default; the listener then just records.
  std::function<void()> onEvent;
  LPARAM lastSecond = 0;

 private:
  std::vector<std::string>* m_log;
  std::string m_name;
  ULONG m_refs = 1;
};

// Adds nothing to HostTest; it only gives the tests below their suite name.
class ServicesTest : public HostTest {};

TEST_F(ServicesTest, PublisherDeliversToEverySubscriberButTheSender) {
  // The publisher counts whom it reached and hands the sender on; the event service hands its last
  // argument on as the event's second one, untouched.
  for (bool eventService : {false, true}) {
    // A fresh log for each of the two services, so the same expected entries hold for both.
    std::vector<std::string> log;
    auto* publisher = QueryService<IQX_Publisher>(Services(), eventService ? IID_IQX_IdeEventSource : IID_IQX_Publisher);
    ASSERT_NE(nullptr, publisher);
    auto* a = new Listener(&log, "a");
    auto* b = new Listener(&log, "b");
    publisher->Subscribe(a);
    publisher->Subscribe(b);
    // No count is ever -1, so a value still at -1 shows that the service did not write through the
    // pointer.
    LONG reached = -1;
    // With a as the sender only b is reached: the publisher counts 1. Event 0x70000057 appears in
    // the log as 1879048279.
    ASSERT_EQ(S_OK, CallSlot<HRESULT>(publisher, 6, static_cast<IQX_Subscriber*>(a), LONG{0x70000057}, LPARAM{0}, &reached));
    EXPECT_EQ(eventService ? -1 : 1, reached);
    // The fourth argument is the address of reached. The publisher takes it as the place for its
    // count and gives b the sender; the event service passes the address itself to b.
    EXPECT_EQ(eventService ? reinterpret_cast<LPARAM>(&reached) : reinterpret_cast<LPARAM>(a), b->lastSecond);
    // A null sender leaves nobody out, so a and b both get event 7, in the order they subscribed,
    // and the publisher counts 2.
    ASSERT_EQ(S_OK, CallSlot<HRESULT>(publisher, 6, static_cast<IQX_Subscriber*>(nullptr), LONG{7}, LPARAM{0}, &reached));
    EXPECT_EQ(eventService ? -1 : 2, reached);
    EXPECT_EQ((std::vector<std::string>{"b:1879048279", "a:7", "b:7"}), log);
    // Unsubscribing comes before the creator's own reference is dropped, so the pointers are still
    // valid when passed.
    publisher->Unsubscribe(a);
    publisher->Unsubscribe(b);
    a->Release();
    b->Release();
    publisher->Release();
  }
}

TEST_F(ServicesTest, SubscribingAndUnsubscribingDuringAPublishIsSafe) {
  std::vector<std::string> log;
  auto* publisher = QueryService<IQX_Publisher>(Services(), IID_IQX_Publisher);
  auto* first = new Listener(&log, "first");
  auto* second = new Listener(&log, "second");
  auto* late = new Listener(&log, "late");
  publisher->Subscribe(first);
  publisher->Subscribe(second);
  // The first removes itself and the second, drops its own last reference, and brings in a newcomer.
  first->onEvent = [&] {
    // Runs while event 1 is being delivered, before second has had its turn.
    publisher->Unsubscribe(second);
    publisher->Subscribe(late);
    publisher->Unsubscribe(first);
  };
  second->Release();
  first->Release();  // the publisher holds the only references now
  LONG reached = 0;
  // The callback takes first and second out, and with them their last references, so neither
  // pointer may be used after this call.
  publisher->Publish(nullptr, 1, 0, &reached);
  // Only first counts: second left before its turn, and late, which joined during the delivery,
  // has to wait for the next event.
  EXPECT_EQ(1, reached);
  publisher->Publish(nullptr, 2, 0, &reached);
  // By now late is the only subscriber left, which gives late:2.
  EXPECT_EQ(1, reached);
  EXPECT_EQ((std::vector<std::string>{"first:1", "late:2"}), log);
  // A subscriber that publishes from inside a delivery gets no endless loop: it is the sender.
  late->onEvent = [&] { publisher->Publish(late, 3, 0, nullptr); };
  // On event 4 late publishes event 3 with itself as sender. It is the only subscriber, so event 3
  // reaches nobody and the log gains late:4 but no late:3.
  publisher->Publish(nullptr, 4, 0, &reached);
  EXPECT_EQ((std::vector<std::string>{"first:1", "late:2", "late:4"}), log);
  publisher->Unsubscribe(late);
  late->Release();
  publisher->Release();
}

TEST_F(ServicesTest, OutputWindowTabsByOperationNumber) {
  auto* output = QueryService<IUnknown>(Services(), IID_IQX_OutputService);
  ASSERT_NE(nullptr, output);
  IUnknown* window = nullptr;
  ASSERT_EQ(S_OK, CallSlot<HRESULT>(output, 3, static_cast<LPCWSTR>(u"Default"), LONG{0}, &window));
  LONG value = -1;
  // Operation 12 answers 0 here, 1 once Source Control is open and 2 after Regenerate; the -1
  // before the call shows that it really writes.
  CallSlot<HRESULT>(window, 12, &value);
  EXPECT_EQ(0, value);  // no tab yet
  // Opens a tab with no header and makes it current, so the next line written goes there.
  CallSlot<HRESULT>(window, 11, static_cast<LPCWSTR>(u"Source Control"), static_cast<LPCWSTR>(nullptr));
  CallSlot<HRESULT>(window, 12, &value);
  EXPECT_EQ(1, value);
  CallSlot<HRESULT>(window, 4, static_cast<LPCWSTR>(u"Commit started"));
  // A second window object of the same name shares the tabs and the current one.
  IUnknown* again = nullptr;
  ASSERT_EQ(S_OK, CallSlot<HRESULT>(output, 3, static_cast<LPCWSTR>(u"Default"), LONG{0}, &again));
  CallSlot<HRESULT>(again, 4, static_cast<LPCWSTR>(u"Commit done"));
  // Operation 15 moves the output to a second tab. Its last text does not become a line here,
  // unlike the summary in the result list test below.
  CallSlot<HRESULT>(again, 15, static_cast<LPCWSTR>(u"Regenerate"), static_cast<LPCWSTR>(u"Regenerate"));
  CallSlot<HRESULT>(again, 4, static_cast<LPCWSTR>(u"w_main regenerated"));
  CallSlot<HRESULT>(again, 12, &value);
  EXPECT_EQ(2, value);
  CallSlot<HRESULT>(again, 18);
  EXPECT_EQ((std::vector<std::u16string>{u"Commit started", u"Commit done"}), m_host->OutputLines(u"Default", u"Source Control"));
  EXPECT_EQ((std::vector<std::u16string>{u"w_main regenerated"}), m_host->OutputLines(u"Default", u"Regenerate"));
  // After this Source Control is gone and Regenerate stays. A tab opened with a header outlives
  // the same call, as the next test shows.
  CallSlot<HRESULT>(window, 14);
  EXPECT_EQ((std::vector<std::u16string>{u"Regenerate"}), m_host->OutputTabs(u"Default"));
  // Starts as a non-null dummy so that the check below proves the refused call nulls the result.
  IUnknown* unnamed = reinterpret_cast<IUnknown*>(1);
  EXPECT_EQ(E_INVALIDARG, CallSlot<HRESULT>(output, 3, static_cast<LPCWSTR>(u""), LONG{0}, &unnamed));
  EXPECT_EQ(nullptr, unnamed);
  again->Release();
  window->Release();
  output->Release();
}

// The search's output: a tab opened with a header keeps its lines, with where each leads, after its output
// ended; the next output with a header starts the tab again.
TEST_F(ServicesTest, OutputResultListKeepsItsLinesAndLocators) {
  auto* output = QueryService<IUnknown>(Services(), IID_IQX_OutputService);
  ASSERT_NE(nullptr, output);
  IUnknown* window = nullptr;
  ASSERT_EQ(S_OK, CallSlot<HRESULT>(output, 3, static_cast<LPCWSTR>(u"Search"), LONG{0}, &window));
  // One whole search: open the tab, add the summary, add one line with its optional locator, then
  // end the output with operations 18 and 14.
  auto search = [&](LPCWSTR header, LPCWSTR summary, LPCWSTR line, LPCWSTR place) {
    CallSlot<HRESULT>(window, 11, static_cast<LPCWSTR>(u"Search"), header);
    CallSlot<HRESULT>(window, 15, static_cast<LPCWSTR>(u"Search"), summary);
    IStringObject* locator = nullptr;
    if (place) {
      ASSERT_EQ(S_OK, ShrStringCreate(place, &locator));
    }
    CallSlot<HRESULT>(window, 5, line, locator, static_cast<void*>(nullptr));
    // The test gives up its reference at once, yet the place is still read back later through
    // OutputLocators.
    if (locator) locator->Release();
    CallSlot<HRESULT>(window, 18);
    CallSlot<HRESULT>(window, 14);
  };
  search(u"Searching Object ,w_main for 'x' ", u"1 Match Found On \"x\":", u"app.qxl(w_main)   x = 1",
         u"file://T:\\app.qxl?entry=w_main");
  EXPECT_EQ((std::vector<std::u16string>{u"Search"}), m_host->OutputTabs(u"Search"));
  EXPECT_EQ((std::vector<std::u16string>{u"Searching Object ,w_main for 'x' ", u"1 Match Found On \"x\":",
                                         u"app.qxl(w_main)   x = 1"}),
            m_host->OutputLines(u"Search", u"Search"));
  // The locators run parallel to the lines: header and summary have blank ones, and the third
  // belongs to the match.
  EXPECT_EQ((std::vector<std::u16string>{u"", u"", u"file://T:\\app.qxl?entry=w_main"}),
            m_host->OutputLocators(u"Search", u"Search"));
  // No header line for an empty header; a line without a locator leads nowhere.
  search(u"", u"0 Matches Found On \"y\":", u"plain", nullptr);
  // Two lines remain of the earlier three, because reopening the tab with a header, even an empty
  // one, dropped the old content.
  EXPECT_EQ((std::vector<std::u16string>{u"0 Matches Found On \"y\":", u"plain"}), m_host->OutputLines(u"Search", u"Search"));
  EXPECT_EQ((std::vector<std::u16string>{u"", u""}), m_host->OutputLocators(u"Search", u"Search"));
  EXPECT_EQ((std::vector<std::u16string>{u"Search"}), m_host->OutputTabs(u"Search"));
  window->Release();
  output->Release();
}

TEST_F(ServicesTest, ImageIndexesAndKeys) {
  auto* images = QueryService<IUnknown>(Services(), IID_IQX_ImageService);
  auto* lists = QueryService<IUnknown>(Services(), IID_IQX_ImageListService);
  ASSERT_TRUE(images && lists);
  LONG first = -1, second = -1, again = -1;
  CallSlot<HRESULT>(images, 3, LONG{40}, &first);
  CallSlot<HRESULT>(images, 3, LONG{41}, &second);
  // Asking for 40 a second time must give the index it already has, not add another image.
  CallSlot<HRESULT>(images, 3, LONG{40}, &again);
  EXPECT_NE(first, second);
  EXPECT_EQ(first, again);
  LONG icon = -1;
  // An icon loaded with a null module is shared by the system, so the test does not destroy it.
  HICON handle = LoadIconW(nullptr, MAKEINTRESOURCEW(32512));
  ASSERT_EQ(S_OK, CallSlot<HRESULT>(lists, 3, handle, &icon));
  // Both services number images in one sequence: 40 and 41 took two places, so the icon comes
  // third, at index 2.
  EXPECT_EQ(2, icon);
  const BYTE key[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  const BYTE other[16] = {16};
  LONG index = -1;
  // The lookup fails until operation 10 has tied the key to an index.
  EXPECT_EQ(E_FAIL, CallSlot<HRESULT>(lists, 9, key, &index));
  EXPECT_EQ(S_OK, CallSlot<HRESULT>(lists, 10, key, icon));
  EXPECT_EQ(S_OK, CallSlot<HRESULT>(lists, 9, key, &index));
  EXPECT_EQ(icon, index);
  EXPECT_EQ(E_FAIL, CallSlot<HRESULT>(lists, 9, other, &index));
  // Index 99 lies far beyond the three images held so far, so the key is refused.
  EXPECT_EQ(E_INVALIDARG, CallSlot<HRESULT>(lists, 10, other, LONG{99}));

  // The small image list holds a copy of every image, with the IDE images' places kept blank.
  HBITMAP bitmap = CreateBitmap(32, 16, 1, 32, nullptr);
  LONG strip = -1;
  // The bitmap is 32 by 16 and is cut into two square images, at 3 and 4; the answer is the index
  // of the first.
  ASSERT_EQ(S_OK, CallSlot<HRESULT>(lists, 5, bitmap, LONG{0}, LONG{0}, COLORREF{0}, &strip));
  // The bitmap can go right away, as the list works from its own copy; the checks below still find
  // both halves.
  DeleteObject(bitmap);
  EXPECT_EQ(3, strip);
  void* small = nullptr;
  ASSERT_EQ(S_OK, CallSlot<HRESULT>(lists, 6, &small));
  auto* list = static_cast<HIMAGELIST>(small);
  EXPECT_EQ(5, ImageList_GetImageCount(list));  // two IDE images, the icon, the two halves of the strip
  IMAGEINFO info = {};
  EXPECT_TRUE(ImageList_GetImageInfo(list, 4, &info));
  images->Release();
  lists->Release();
}

class IdleCounter final : public IQX_IdleRequest {
 public:
  HRESULT QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs; }
  // Never deletes: the tests keep these objects on the stack, and refs is there just to be
  // checked.
  ULONG Release() override { return --refs; }
  HRESULT OnIdle() override {
    // Counted before the callback, so a call shows up whatever the callback does.
    ++calls;
    if (onIdle) onIdle();
    return answer;
  }
  ULONG refs = 1;
  int calls = 0;
  HRESULT answer = S_OK;  // S_FALSE asks for more
  std::function<void()> onIdle;
};

TEST_F(ServicesTest, IdleRequestsMayLeaveWhileCalled) {
  auto* idle = QueryService<IUnknown>(Services(), IID_IQX_IdleService);
  IdleCounter one, two;
  CallSlot<HRESULT>(idle, 3, static_cast<IQX_IdleRequest*>(&one));
  CallSlot<HRESULT>(idle, 3, static_cast<IQX_IdleRequest*>(&two));
  // While it is being called, the first request unregisters the second, which is still waiting for
  // its turn in the same round.
  one.onIdle = [&] { CallSlot<HRESULT>(idle, 5, static_cast<IQX_IdleRequest*>(&two)); };
  EXPECT_EQ(1, m_host->RunIdle());
  EXPECT_EQ(0, two.calls);
  EXPECT_EQ(1u, two.refs);  // the service gave its reference back
  // The request lives on the stack, so it must be unregistered before the test returns, or the
  // service would keep a pointer to a dead object.
  CallSlot<HRESULT>(idle, 5, static_cast<IQX_IdleRequest*>(&one));
  // With nothing registered the round calls nobody, so one.calls stays at 1.
  EXPECT_EQ(0, m_host->RunIdle());
  EXPECT_EQ(1, one.calls);
  idle->Release();
}

TEST_F(ServicesTest, OneIdleRoundSucceedsWhenNoRequestAsksForMore) {
  auto* idle = QueryService<IUnknown>(Services(), IID_IQX_IdleService);
  EXPECT_EQ(S_OK, CallSlot<HRESULT>(idle, 6, LONG{0})) << "nothing registered";
  IdleCounter done, more;
  more.answer = S_FALSE;
  CallSlot<HRESULT>(idle, 3, static_cast<IQX_IdleRequest*>(&done));
  CallSlot<HRESULT>(idle, 3, static_cast<IQX_IdleRequest*>(&more));
  // One S_FALSE is enough to make the round answer E_PENDING, and both requests are still called
  // once.
  EXPECT_EQ(E_PENDING, CallSlot<HRESULT>(idle, 6, LONG{0}));
  EXPECT_EQ(1, done.calls);
  EXPECT_EQ(1, more.calls);
  more.answer = S_OK;
  // Now both answer S_OK, so the round succeeds; each has been called twice, once per round.
  EXPECT_EQ(S_OK, CallSlot<HRESULT>(idle, 6, LONG{1}));
  EXPECT_EQ(2, done.calls);
  EXPECT_EQ(2, more.calls);
  CallSlot<HRESULT>(idle, 5, static_cast<IQX_IdleRequest*>(&done));
  CallSlot<HRESULT>(idle, 5, static_cast<IQX_IdleRequest*>(&more));
  idle->Release();
}

}  // namespace
