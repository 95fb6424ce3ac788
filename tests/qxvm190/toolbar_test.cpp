// The stock toolbar pictures as a picture chooser lists them and its preview draws them.
#include <qxvm190.h>
#include <win/drawing_record.h>

#include <algorithm>

#include "testkit/testkit.h"

namespace {

// Borrowed pointer to the name PreviewProc draws; null leaves the window blank. The string behind
// it must outlive every paint, so a test sets it from a local that lives to the test's end.
LPCWSTR g_previewPicture = nullptr;

// A preview that draws its picture when it paints, as the launch item page does.
LRESULT CALLBACK PreviewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_PAINT) return DefWindowProcW(window, message, wParam, lParam);
  PAINTSTRUCT paint;
  // BeginPaint and EndPaint also mark the area as painted; without the pair WM_PAINT would keep
  // coming back.
  HDC dc = BeginPaint(window, &paint);
  if (g_previewPicture) VmDrawToolbarPicture(nullptr, dc, 7, 3, g_previewPicture);
  EndPaint(window, &paint);
  return 0;
}

class ToolbarPictureTest : public testkit::Sandbox {
 protected:
  // The windows go first, while the picture name and the sandbox they may still use are in place.
  void TearDown() override {
    for (HWND window : m_windows) DestroyWindow(window);
    g_previewPicture = nullptr;
    Sandbox::TearDown();
  }
  // Each handle is kept for TearDown to destroy, so a test that destroys one itself has to take it
  // off the list.
  HWND Make(const char16_t* className, DWORD style) {
    m_windows.push_back(CreateWindowExW(0, className, u"", WS_POPUP | style, 0, 0, 200, 200, nullptr, nullptr,
                                        nullptr, nullptr));
    return m_windows.back();
  }
  HWND Preview() {
    WNDCLASSEXW preview{};
    preview.cbSize = sizeof preview;
    preview.lpfnWndProc = PreviewProc;
    preview.lpszClassName = u"ToolbarPicturePreview";
    // The result is not checked: a second registration of the same name fails harmlessly while the
    // class still exists.
    RegisterClassExW(&preview);
    return Make(u"ToolbarPicturePreview", WS_VISIBLE);
  }
  static std::vector<std::u16string> Rows(HWND combo) {
    std::vector<std::u16string> rows;
    LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      // The length leaves out the terminator, so one more unit is reserved and the resize drops it
      // again: "Save" reads into 5 units and keeps 4.
      std::u16string row(static_cast<size_t>(SendMessageW(combo, CB_GETLBTEXTLEN, i, 0)) + 1, u'\0');
      row.resize(static_cast<size_t>(SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(row.data()))));
      rows.push_back(row);
    }
    return rows;
  }

  std::vector<HWND> m_windows;
};

TEST_F(ToolbarPictureTest, TheChooserListsEveryStockPictureAndEachOneDraws) {
  HWND combo = Make(u"ComboBox", CBS_DROPDOWNLIST | CBS_SORT);
  LONG added = VmListToolbarPictures(nullptr, combo, CB_ADDSTRING);
  SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"(None)"));
  std::vector<std::u16string> rows = Rows(combo);
  ASSERT_GT(added, 10);
  ASSERT_EQ(static_cast<size_t>(added) + 1, rows.size());
  EXPECT_EQ(u"(None)", rows.front()) << "the chooser's own entry sorts first";
  // The sort order is also what lets adjacent_find catch duplicates, since equal names must then
  // be neighbours.
  EXPECT_TRUE(std::is_sorted(rows.begin() + 1, rows.end()));
  EXPECT_EQ(rows.end(), std::adjacent_find(rows.begin(), rows.end()));

  HWND list = Make(u"ListBox", 0);
  // The message passed in selects the kind of control, so the same call fills a list box, with the
  // same count.
  EXPECT_EQ(added, VmListToolbarPictures(nullptr, list, LB_ADDSTRING));
  EXPECT_EQ(added, SendMessageW(list, LB_GETCOUNT, 0, 0));

  HWND preview = Preview();
  HDC dc = GetDC(preview);
  for (auto row = rows.begin() + 1; row != rows.end(); ++row) {
    SCOPED_TRACE(text::ToUtf8(*row));
    // The name goes in upper case but the record must carry the listed spelling, which shows that
    // the lookup ignores case.
    EXPECT_EQ(1, VmDrawToolbarPicture(nullptr, dc, 0, 0, text::ToUpper(*row).c_str()));
    EXPECT_EQ(u"picture " + *row + u" 0,0 16x15", platform::DrawingsOn(preview).back());
  }
  ReleaseDC(preview, dc);
}

TEST_F(ToolbarPictureTest, APaintedPreviewShowsItsPictureWhereItWasDrawn) {
  HWND combo = Make(u"ComboBox", CBS_DROPDOWNLIST | CBS_SORT);
  ASSERT_GT(VmListToolbarPictures(nullptr, combo, CB_ADDSTRING), 0);
  std::u16string first = Rows(combo).front();
  g_previewPicture = first.c_str();
  HWND preview = Preview();
  // The visible window may already have painted on creation; forgetting that leaves exactly one
  // drawing to compare.
  platform::ForgetDrawings(preview);
  // A 16x15 picture at 7,3 ends at 23,18, inside this rectangle, so the update area does not clip
  // it.
  RECT corner{7, 3, 30, 25};
  InvalidateRect(preview, &corner, TRUE);
  // Sends WM_PAINT at once, so the drawing is recorded before the next line reads it.
  UpdateWindow(preview);
  EXPECT_EQ(std::vector<std::u16string>{u"picture " + first + u" 7,3 16x15"}, platform::DrawingsOn(preview));
}

TEST_F(ToolbarPictureTest, UnknownPicturesAndBadTargetsDrawNothing) {
  HWND preview = Preview();
  HDC dc = GetDC(preview);
  platform::ForgetDrawings(preview);
  struct Case {
    const char* what;
    HDC dc;
    const char16_t* name;
    DWORD error;
  } cases[] = {
      {"an unknown name", dc, u"NoSuchPicture", ERROR_RESOURCE_NAME_NOT_FOUND},
      {"an empty name", dc, u"", ERROR_RESOURCE_NAME_NOT_FOUND},
      {"no name", dc, nullptr, ERROR_RESOURCE_NAME_NOT_FOUND},
      {"a device context that is not one", reinterpret_cast<HDC>(0x7357), u"Save", ERROR_INVALID_HANDLE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared so that an error left by the previous case cannot satisfy the check.
    SetLastError(0);
    EXPECT_EQ(0, VmDrawToolbarPicture(nullptr, c.dc, 1, 1, c.name));
    EXPECT_EQ(c.error, GetLastError());
  }
  EXPECT_TRUE(platform::DrawingsOn(preview).empty());
  ReleaseDC(preview, dc);
  HWND gone = Make(u"ComboBox", 0);
  DestroyWindow(gone);
  // Off the list, because TearDown would otherwise destroy the dead handle a second time.
  m_windows.pop_back();
  EXPECT_EQ(0, VmListToolbarPictures(nullptr, gone, CB_ADDSTRING));
  EXPECT_EQ(0, VmListToolbarPictures(nullptr, nullptr, CB_ADDSTRING));
}

}  // namespace
