// DoDragDrop: announced to automation, dropped or let go by its script, and what the source is told.
#include <windows.h>
#include <automation.h>

#include <gtest/gtest.h>
#include <testkit/automation_guard.h>

#include "test_data_object.h"

namespace {

using Seq = std::vector<std::string>;

std::vector<BYTE> Utf16Bytes(std::u16string_view text) {
  std::vector<BYTE> bytes((text.size() + 1) * 2, 0);
  std::memcpy(bytes.data(), text.data(), text.size() * 2);
  return bytes;
}

// Each row runs a complete DoDragDrop whose modal is answered by the handler, then compares the
// return code, the effect written back and the ordered calls the source received.
TEST(DragDrop, TheScriptDropsWithAnAllowedEffect) {
  struct Case {
    const char* name;
    DWORD chosen;  // 0: the script cancels
    HRESULT result;
    DWORD effect;
    Seq calls;
  };
  const Case cases[] = {
      {"move", DROPEFFECT_MOVE, DRAGDROP_S_DROP, DROPEFFECT_MOVE, {"held", "feedback 2", "released"}},
      {"copy", DROPEFFECT_COPY, DRAGDROP_S_DROP, DROPEFFECT_COPY, {"held", "feedback 1", "released"}},
      {"link is not allowed", DROPEFFECT_LINK, DRAGDROP_S_CANCEL, DROPEFFECT_NONE, {"held", "escape"}},
      {"cancelled", 0, DRAGDROP_S_CANCEL, DROPEFFECT_NONE, {"held", "escape"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testdata::DataObject data(CF_UNICODETEXT, Utf16Bytes(u"qx://entry"));
    testdata::DropSource source;
    testkit::AutomationGuard guard;
    std::u16string carried;
    // The handler runs while DoDragDrop is still on the stack, so it can inspect the live drag. A
    // failing ASSERT in it returns from the lambda only; the checks after DoDragDrop still run.
    guard.On(automation::ModalKind::Drag, u"", [&](const automation::Modal& modal) {
      automation::DragInfo info;
      ASSERT_TRUE(automation::CurrentDrag(&info));
      EXPECT_EQ(&data, static_cast<testdata::DataObject*>(info.data));
      EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_COPY | DROPEFFECT_MOVE), info.allowedEffects);
      FORMATETC format{CF_UNICODETEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
      STGMEDIUM medium{};
      ASSERT_EQ(S_OK, info.data->GetData(&format, &medium));
      // The text is copied into a string of its own while the memory is locked, because the medium
      // is released two lines later and the comparison happens after the drag.
      carried = static_cast<const char16_t*>(GlobalLock(medium.hGlobal));
      GlobalUnlock(medium.hGlobal);
      ReleaseStgMedium(&medium);
      EXPECT_NE(std::u16string::npos, modal.text.find(u"CF_UNICODETEXT")) << "the modal tells what it carries";
      // Zero short-circuits to cancel without trying a drop. A link is tried, but Drop returns
      // false because only copy and move are allowed, so that row ends in cancel too.
      if (c.chosen == 0 || !automation::Drop(c.chosen)) modal.cancel();
    });
    // A start value that no row expects shows that DoDragDrop writes the effect even on cancel,
    // where DROPEFFECT_NONE is 0.
    DWORD effect = 0xFF;
    EXPECT_EQ(c.result, DoDragDrop(&data, &source, DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect));
    EXPECT_EQ(c.effect, effect);
    EXPECT_EQ(c.calls, source.calls);
    EXPECT_EQ(u"qx://entry", carried);
    EXPECT_EQ(1, data.References()) << "every reference taken was given back";
    EXPECT_FALSE(automation::CurrentDrag(nullptr)) << "over once DoDragDrop returns";
  }
}

TEST(DragDrop, NobodyAnsweringOrASourceThatGivesUpCancels) {
  testkit::UnwatchedModals unwatched;
  testdata::DataObject data(CF_TEXT, {'a', 0});
  testdata::DropSource source;
  DWORD effect = 0;
  EXPECT_EQ(DRAGDROP_S_CANCEL, DoDragDrop(&data, &source, DROPEFFECT_COPY, &effect));
  EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_NONE), effect);
  testdata::DropSource refusing;
  // The refusing source ends the drag at its first question: its log stops at "held", without the
  // "escape" that a cancelled modal produces.
  refusing.refuse = true;
  EXPECT_EQ(DRAGDROP_S_CANCEL, DoDragDrop(&data, &refusing, DROPEFFECT_COPY, &effect));
  EXPECT_EQ((Seq{"held"}), refusing.calls) << "no drag is announced once the source gave up";
  EXPECT_EQ(E_INVALIDARG, DoDragDrop(nullptr, &source, DROPEFFECT_COPY, &effect));
  EXPECT_EQ(E_INVALIDARG, DoDragDrop(&data, &source, DROPEFFECT_COPY, nullptr));
  EXPECT_FALSE(automation::Drop(DROPEFFECT_COPY)) << "no drag runs";
}

// Records what a window's drop target is told, with the keys and the point it gets.
class RecordingTarget final : public IDropTarget {
 public:
  explicit RecordingTarget(std::string name, DWORD answer) : m_name(std::move(name)), m_answer(answer) {}
  HRESULT QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // The count is only recorded and Release never deletes, since the fixture holds its targets as
  // plain members. It starts at 1, so a registered target reads 2.
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
  HRESULT DragEnter(IDataObject*, DWORD keys, POINTL at, DWORD* effect) override { return Note("enter", keys, at, effect); }
  HRESULT DragOver(DWORD keys, POINTL at, DWORD* effect) override { return Note("over", keys, at, effect); }
  // OLE passes no keys or point here, so the entry has no key state and the last point stays as it
  // was.
  HRESULT DragLeave() override {
    (*log).push_back(m_name + " leave");
    return S_OK;
  }
  HRESULT Drop(IDataObject*, DWORD keys, POINTL at, DWORD* effect) override { return Note("drop", keys, at, effect); }

  // Must be set before the first drag call, as it is dereferenced unchecked. The fixture gives
  // both targets the same log, so the order of calls across windows shows.
  Seq* log = nullptr;
  ULONG refs = 1;
  POINTL last{};

 private:
  // On entry the effect holds what the source allows, and the target masks it with its own answer:
  // copy and move (3) against a move-only target (2) leaves 2.
  HRESULT Note(const char* what, DWORD keys, POINTL at, DWORD* effect) {
    (*log).push_back(m_name + " " + what + " keys " + std::to_string(keys));
    last = at;
    *effect &= m_answer;
    return S_OK;
  }
  std::string m_name;
  DWORD m_answer;
};

class DragTargets : public ::testing::Test {
 protected:
  void SetUp() override {
    first = CreateWindowExW(0, u"STATIC", u"first", WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    // Neither this child nor the bare window is registered. The child lies inside a registered
    // parent, while the bare one has no parent to fall back on.
    inner = CreateWindowExW(0, u"STATIC", u"inner", WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, first, nullptr, nullptr,
                            nullptr);
    second = CreateWindowExW(0, u"STATIC", u"second", WS_VISIBLE, 300, 0, 200, 100, nullptr, nullptr, nullptr,
                             nullptr);
    bare = CreateWindowExW(0, u"STATIC", u"bare", WS_VISIBLE, 600, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    a.log = b.log = &log;
    ASSERT_EQ(S_OK, RegisterDragDrop(first, &a));
    ASSERT_EQ(S_OK, RegisterDragDrop(second, &b));
  }
  void TearDown() override {
    // Revoking comes before the windows are destroyed. The result is ignored because a test may
    // already have revoked this window.
    RevokeDragDrop(first);
    RevokeDragDrop(second);
    for (HWND window : {first, second, bare}) DestroyWindow(window);
  }

  HWND first = nullptr, inner = nullptr, second = nullptr, bare = nullptr;
  Seq log;
  RecordingTarget a{"a", DROPEFFECT_COPY | DROPEFFECT_MOVE};
  RecordingTarget b{"b", DROPEFFECT_MOVE};
  testdata::DataObject data{CF_TEXT, {'x', 0}};
  testdata::DropSource source;
  testkit::AutomationGuard guard;
};

TEST_F(DragTargets, TheDragVisitsTheTargetsUnderItAndDropsOnTheLast) {
  DWORD overInner = 0, overBare = 0, dropped = 0;
  guard.On(automation::ModalKind::Drag, u"", [&](const automation::Modal&) {
    // The first visit to a target logs only "enter"; the second call, still over the same parent's
    // target, logs "over".
    overInner = automation::DragOver(inner, {5, 5});  // the child has no target: its parent's answers
    automation::DragOver(inner, {6, 6});
    // Moving to a window without a target makes the previous one leave and yields no effect.
    overBare = automation::DragOver(bare, {1, 1});
    // The drop enters the second window's target first, then drops, both with the Shift state (4)
    // passed here. Allowed 3 masked by its answer 2 gives a move.
    dropped = automation::DropOn(second, {7, 8}, MK_SHIFT);
  });
  DWORD effect = 0;
  EXPECT_EQ(DRAGDROP_S_DROP, DoDragDrop(&data, &source, DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect));
  EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_COPY | DROPEFFECT_MOVE), overInner);
  EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_NONE), overBare);
  EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_MOVE), dropped);
  EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_MOVE), effect);
  // The button is down while the drag moves; the drop has released it and holds Shift.
  EXPECT_EQ((Seq{"a enter keys 1", "a over keys 1", "a leave", "b enter keys 4", "b drop keys 4"}), log);
  // The script gives client coordinates, so the expected point is converted before it is compared
  // with the one recorded at the drop.
  POINT expected{7, 8};
  ClientToScreen(second, &expected);
  EXPECT_EQ(expected.x, b.last.x) << "targets get screen points";
  EXPECT_EQ(expected.y, b.last.y);
  EXPECT_EQ(2u, a.refs);
  EXPECT_EQ(2u, b.refs) << "only the registration keeps a reference once the drag is over";
}

TEST_F(DragTargets, ACancelledDragLeavesItsTargetAndAWindowHasOneTarget) {
  guard.On(automation::ModalKind::Drag, u"", [&](const automation::Modal& modal) {
    automation::DragOver(first, {1, 1});
    modal.cancel();
  });
  DWORD effect = 0;
  EXPECT_EQ(DRAGDROP_S_CANCEL, DoDragDrop(&data, &source, DROPEFFECT_COPY, &effect));
  EXPECT_EQ((Seq{"a enter keys 1", "a leave"}), log);
  // A second registration is refused even for a different target, so the first one stays in place
  // until it is revoked below.
  EXPECT_EQ(DRAGDROP_E_ALREADYREGISTERED, RegisterDragDrop(first, &b));
  EXPECT_EQ(DRAGDROP_E_NOTREGISTERED, RevokeDragDrop(bare));
  EXPECT_EQ(DRAGDROP_E_INVALIDHWND, RegisterDragDrop(nullptr, &b));
  EXPECT_EQ(S_OK, RevokeDragDrop(first));
  // Revoking gives back the registration's reference, which takes the count from 2 to its starting
  // 1.
  EXPECT_EQ(1u, a.refs);
}

}  // namespace
