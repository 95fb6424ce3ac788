// object_dialog_fixture.cpp - libraries, session and dialog runs of the object dialogs' tests.
#include "object_dialog_fixture.h"

#include <qxdev190.h>

namespace objectdialogtest {

std::vector<std::u16string> SelectedLines(HWND list) {
  std::vector<std::u16string> lines = testkit::ListBoxLines(list), selected;
  // LB_GETSEL answers a positive number for a selected row, 0 for an unselected one and LB_ERR
  // (-1) on failure, so the test for more than 0 leaves out errors too.
  for (size_t i = 0; i < lines.size(); ++i)
    if (SendMessageW(list, LB_GETSEL, i, 0) > 0) selected.push_back(lines[i]);
  return selected;
}

void Click(HWND dialog, int id) { EXPECT_TRUE(automation::Click(automation::FindControl(dialog, id))); }

void ObjectDialogFixture::TearDown() {
  // The session goes back to the pool it was opened with, and before the base class tears down.
  if (m_context.vm) ShrHeapFree(m_context.pool, m_context.vm);
  m_context.vm = nullptr;
  EntryFixture::TearDown();
}

void ObjectDialogFixture::OpenSession(const std::vector<std::u16string>& libraries, IdeContext* context) {
  if (!context) context = &m_context;
  // A context that already has a session loses it here, so a test may call this again to change
  // its libraries.
  if (context->vm) ShrHeapFree(context->pool, context->vm);
  std::vector<LPCWSTR> paths;
  for (const auto& library : libraries) paths.push_back(library.c_str());
  LONG error = 0;
  context->vm =
      VmOpenSession(nullptr, 0, paths.data(), static_cast<LONG>(paths.size()), context->pool, 0, nullptr, &error);
  ASSERT_NE(nullptr, context->vm);
}

std::u16string ObjectDialogFixture::CurrentLibrary() {
  WCHAR library[DEV_PATH_CHARS] = {};
  DevGetObjectLibrary(&m_context, library);
  return library;
}

OpenObjectResult ObjectDialogFixture::RunDialog(const std::function<void(OpenObjectResult*)>& run, Act act,
                                                std::u16string caption) {
  // Tells a dialog that came and was cancelled from a run that showed none, which gets outcome -1
  // below.
  bool shown = false;
  m_guard.OnDialog(caption, [&](const automation::Modal& modal) {
    shown = true;
    act(modal.window);
  });
  OpenObjectResult result{};
  run(&result);
  if (!shown) result.outcome = -1;
  return result;
}

}  // namespace objectdialogtest
