// drag_drop_service_test.cpp - drop targets of view windows reached by the IDE's own drags and by OLE drags,
// through the service's numbered operations.
#include <automation.h>
#include <testkit/automation_guard.h>

#include <string>
#include <vector>

#include "host_fixture.h"

namespace {

using Seq = std::vector<std::string>;

// A view's drop target that notes each call and answers a fixed effect.
class ViewTarget final : public IQX_DropTarget {
 public:
  // Both targets of the fixture write to the same log, so a sequence also proves the order of
  // calls between two views.
  ViewTarget(Seq* log, std::string name, DWORD answer) : m_log(log), m_name(std::move(name)), m_answer(answer) {}
  HRESULT QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // The count starts at 1 for the fixture, which owns the targets as members; reaching 0 would
  // delete nothing. The numbers serve the balance check in TearDown.
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
  HRESULT DragEnter(DWORD kind, void* data, DWORD keys, LONG, LONG, DWORD allowed, DWORD* effect) override {
    return Note("enter", kind, data, keys, allowed, effect);
  }
  HRESULT DragOver(DWORD kind, void* data, DWORD keys, LONG, LONG, DWORD allowed, DWORD* effect) override {
    return Note("over", kind, data, keys, allowed, effect);
  }
  HRESULT DragLeave(DWORD kind, void* data, DWORD keys, LONG, LONG, DWORD allowed, DWORD* effect) override {
    return Note("leave", kind, data, keys, allowed, effect);
  }
  HRESULT Drop(DWORD kind, void* data, DWORD keys, LONG, LONG, DWORD allowed, DWORD* effect) override {
    return Note("drop", kind, data, keys, allowed, effect);
  }
  ULONG refs = 1;
  void* lastData = nullptr;

 private:
  // The four drag calls end here. The position is not passed on, so it stays out of the log, and
  // the effect is the part of the answer that the drag allows: the list answering 4 within 7 gives
  // 4, the tree answering 3 within 1 gives 1.
  HRESULT Note(const char* what, DWORD kind, void* data, DWORD keys, DWORD allowed, DWORD* effect) {
    char line[96];
    std::snprintf(line, sizeof line, "%s %s kind %X keys %X allowed %X", m_name.c_str(), what, kind, keys, allowed);
    m_log->push_back(line);
    lastData = data;
    *effect = m_answer & allowed;
    return S_OK;
  }
  Seq* m_log;
  std::string m_name;
  DWORD m_answer;
};

// The smallest data object an OLE drag needs.
class TextData final : public IDataObject {
 public:
  // Hands itself out without counting, which fits the fixed AddRef and Release below: the object
  // lives on the test's stack and outlasts the drag.
  HRESULT QueryInterface(REFIID riid, void** out) override {
    *out = IsEqualIID(riid, IID_IDataObject) || IsEqualIID(riid, IID_IUnknown) ? this : nullptr;
    return *out ? S_OK : E_NOINTERFACE;
  }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT GetData(FORMATETC*, STGMEDIUM*) override { return DV_E_FORMATETC; }
  HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT QueryGetData(FORMATETC*) override { return DV_E_FORMATETC; }
  HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
  HRESULT SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
  HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }
};

class NoFeedback final : public IDropSource {
 public:
  HRESULT QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  // S_OK lets the drag go on whatever the buttons say, so it ends when the test's handler drops.
  HRESULT QueryContinueDrag(BOOL, DWORD) override { return S_OK; }
  HRESULT GiveFeedback(DWORD) override { return S_OK; }
};

class DragDropServiceTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    service = QueryService<IQX_DragDropService>(Services(), IID_IQX_DragDropService);
    ASSERT_NE(nullptr, service);
    tree = CreateWindowExW(0, u"STATIC", u"tree view", WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr, nullptr, nullptr);
    // A child of the tree without a registration of its own, so a drag over it must be answered by
    // the target of its parent.
    control = CreateWindowExW(0, u"STATIC", u"control", WS_CHILD | WS_VISIBLE, 0, 0, 200, 200, tree, nullptr, nullptr,
                              nullptr);
    list = CreateWindowExW(0, u"STATIC", u"list view", WS_VISIBLE, 300, 0, 200, 200, nullptr, nullptr, nullptr, nullptr);
    // As a painter view does: both registrations for its window.
    for (auto [window, target] : {std::pair{tree, &treeTarget}, std::pair{list, &listTarget}}) {
      // Slots 3 and 6 register separately and are undone by 4 and 7. An IDE drag goes by slot 6:
      // the cancelled-drag test revokes just that one on the list, through slot 7, and the list is
      // then not visited.
      ASSERT_EQ(S_OK, CallSlot<HRESULT>(service, 3, window, static_cast<IQX_DropTarget*>(target)));
      ASSERT_EQ(S_OK, CallSlot<HRESULT>(service, 6, window, static_cast<IQX_DropTarget*>(target)));
    }
  }
  void TearDown() override {
    // Revoke while the windows still exist; the control goes with the tree as its child.
    for (HWND window : {tree, list}) {
      CallSlot<HRESULT>(service, 4, window);
      CallSlot<HRESULT>(service, 7, window);
      DestroyWindow(window);
    }
    // Checked before the service itself is released, so the references must have been given up by
    // revoking.
    EXPECT_EQ(1u, treeTarget.refs) << "the service gave back every reference it took";
    EXPECT_EQ(1u, listTarget.refs);
    if (service) service->Release();
    HostTest::TearDown();
  }

  IQX_DragDropService* service = nullptr;
  HWND tree = nullptr, control = nullptr, list = nullptr;
  Seq log;
  // The two answers share no bit, copy and move being 3 and link 4, so an effect shows which view
  // gave it.
  ViewTarget treeTarget{&log, "tree", DROPEFFECT_COPY | DROPEFFECT_MOVE};
  ViewTarget listTarget{&log, "list", DROPEFFECT_LINK};
  testkit::AutomationGuard guard;
};

TEST_F(DragDropServiceTest, AnIdeDragVisitsTheViewsAndDropsWithTheButtonThatStartedIt) {
  struct Case {
    const char* name;
    bool rightButton;
    Seq expected;
  };
  // The button gives 40 or 100, and Shift at the drop adds 4, hence 44 and 104. The drop happens
  // over another view than the last move, so DropOn alone causes the last three calls: leave the
  // list, enter the tree, drop.
  const Case cases[] = {
      {"left button",
       false,
       {"tree enter kind 10000000 keys 40 allowed 7", "tree over kind 10000000 keys 40 allowed 7",
        "tree leave kind 10000000 keys 40 allowed 7", "list enter kind 10000000 keys 40 allowed 7",
        "list leave kind 10000000 keys 44 allowed 7", "tree enter kind 10000000 keys 44 allowed 7",
        "tree drop kind 10000000 keys 44 allowed 7"}},
      {"right button",
       true,
       {"tree enter kind 10000000 keys 100 allowed 7", "tree over kind 10000000 keys 100 allowed 7",
        "tree leave kind 10000000 keys 100 allowed 7", "list enter kind 10000000 keys 100 allowed 7",
        "list leave kind 10000000 keys 104 allowed 7", "tree enter kind 10000000 keys 104 allowed 7",
        "tree drop kind 10000000 keys 104 allowed 7"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    // The drag learns which button is down from the keyboard state, where the high bit marks a key
    // as held. With nothing held it counts as a left-button drag.
    BYTE keys[256] = {};
    if (c.rightButton) keys[VK_RBUTTON] = 0x80;
    SetKeyboardState(keys);
    DWORD overList = 0;
    // The handler has to be in place first, because slot 5 returns only once the drag has ended.
    guard.On(automation::ModalKind::Drag, u"", [&](const automation::Modal&) {
      automation::DragOver(control, {3, 3});  // the control inside the view: the view's target answers
      automation::DragOver(control, {4, 4});
      overList = automation::DragOver(list, {5, 5});
      automation::DropOn(tree, {6, 6}, MK_SHIFT);
    });
    int block = 42;
    DWORD effect = 0;
    EXPECT_EQ(DRAGDROP_S_DROP, CallSlot<HRESULT>(service, 5, kDragKindIde, static_cast<void*>(&block), DWORD{0},
                                                 DWORD{7}, &effect));
    EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_LINK), overList);
    EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_COPY | DROPEFFECT_MOVE), effect);
    EXPECT_EQ(c.expected, log);
    EXPECT_EQ(static_cast<void*>(&block), treeTarget.lastData) << "the targets get the drag's own block";
  }
  // Lets go of the right button, which the last case left held.
  BYTE none[256] = {};
  SetKeyboardState(none);
}

TEST_F(DragDropServiceTest, ACancelledIdeDragLeavesAndARevokedViewIsNotVisited) {
  guard.On(automation::ModalKind::Drag, u"", [&](const automation::Modal& modal) {
    automation::DragOver(list, {1, 1});
    modal.cancel();
  });
  // Starts at a value other than none, so the check below proves that a cancelled drag writes the
  // effect.
  DWORD effect = 5;
  EXPECT_EQ(DRAGDROP_S_CANCEL, CallSlot<HRESULT>(service, 5, kDragKindIde, nullptr, DWORD{0}, DWORD{7}, &effect));
  EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_NONE), effect);
  EXPECT_EQ((Seq{"list enter kind 10000000 keys 40 allowed 7", "list leave kind 10000000 keys 40 allowed 7"}), log);

  log.clear();
  ASSERT_EQ(S_OK, CallSlot<HRESULT>(service, 7, list));
  EXPECT_EQ(DRAGDROP_E_NOTREGISTERED, CallSlot<HRESULT>(service, 7, list));
  // A window that has a target does not take a second one. The refused target must not stay
  // referenced either, or TearDown's count would be off.
  EXPECT_EQ(DRAGDROP_E_ALREADYREGISTERED, CallSlot<HRESULT>(service, 6, tree, static_cast<IQX_DropTarget*>(&listTarget)));
  DWORD dropped = 9;
  guard.On(automation::ModalKind::Drag, u"", [&](const automation::Modal&) { dropped = automation::DropOn(list, {1, 1}); });
  CallSlot<HRESULT>(service, 5, kDragKindIde, nullptr, DWORD{0}, DWORD{7}, &effect);
  EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_NONE), dropped);
  EXPECT_TRUE(log.empty());
  ASSERT_EQ(S_OK, CallSlot<HRESULT>(service, 6, list, static_cast<IQX_DropTarget*>(&listTarget)));
}

TEST_F(DragDropServiceTest, AnOleDragReachesTheViewAsKindZeroWithItsDataObject) {
  TextData data;
  NoFeedback source;
  guard.On(automation::ModalKind::Drag, u"", [&](const automation::Modal&) {
    // Control adds 8 to the 40 of the left button, giving 48; the drop passes no modifier and
    // falls back to 40. The view is the same, so no leave or second enter comes between.
    automation::DragOver(tree, {2, 2}, MK_CONTROL);
    automation::DropOn(tree, {2, 2});
  });
  DWORD effect = 0;
  EXPECT_EQ(DRAGDROP_S_DROP, DoDragDrop(&data, &source, DROPEFFECT_COPY, &effect));
  EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_COPY), effect);
  // The drop keeps the button that dragged, though OLE's own key state has lost it by then.
  EXPECT_EQ((Seq{"tree enter kind 0 keys 48 allowed 1", "tree drop kind 0 keys 40 allowed 1"}), log);
  EXPECT_EQ(static_cast<void*>(static_cast<IUnknown*>(&data)), treeTarget.lastData);
}

}  // namespace
