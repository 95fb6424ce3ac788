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
    guard.On(automation::ModalKind::Drag, u"", [&](const automation::Modal& modal) {
      automation::DragInfo info;
      ASSERT_TRUE(automation::CurrentDrag(&info));
      EXPECT_EQ(&data, static_cast<testdata::DataObject*>(info.data));
      EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_COPY | DROPEFFECT_MOVE), info.allowedEffects);
      FORMATETC format{CF_UNICODETEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
      STGMEDIUM medium{};
      ASSERT_EQ(S_OK, info.data->GetData(&format, &medium));
      carried = static_cast<const char16_t*>(GlobalLock(medium.hGlobal));
      GlobalUnlock(medium.hGlobal);
      ReleaseStgMedium(&medium);
      EXPECT_NE(std::u16string::npos, modal.text.find(u"CF_UNICODETEXT")) << "the modal tells what it carries";
      if (c.chosen == 0 || !automation::Drop(c.chosen)) modal.cancel();
    });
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
  testdata::DataObject data(CF_TEXT, {'a', 0});
  testdata::DropSource source;
  DWORD effect = 0;
  EXPECT_EQ(DRAGDROP_S_CANCEL, DoDragDrop(&data, &source, DROPEFFECT_COPY, &effect));
  EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_NONE), effect);
  testdata::DropSource refusing;
  refusing.refuse = true;
  EXPECT_EQ(DRAGDROP_S_CANCEL, DoDragDrop(&data, &refusing, DROPEFFECT_COPY, &effect));
  EXPECT_EQ((Seq{"held"}), refusing.calls) << "no drag is announced once the source gave up";
  EXPECT_EQ(E_INVALIDARG, DoDragDrop(nullptr, &source, DROPEFFECT_COPY, &effect));
  EXPECT_EQ(E_INVALIDARG, DoDragDrop(&data, &source, DROPEFFECT_COPY, nullptr));
  EXPECT_FALSE(automation::Drop(DROPEFFECT_COPY)) << "no drag runs";
}

}  // namespace
