// The browser's OLE tab as the machine fills it: the classes registered in the registry listed in the left
// pane, a class opened as a person opens it, the script text of a selection, the browse ended once; the
// machine's error display; bad panes and notifications refused.
#include <automation.h>
#include <qxvm190.h>

#include "testkit/automation_guard.h"
#include "testkit/testkit.h"

namespace {

constexpr char16_t kCounterClsid[] = u"{6B1E7C2A-3D4F-4A10-9C21-5E8F0A1B2C3D}";
constexpr char16_t kLedgerClsid[] = u"{0F9A8B7C-6D5E-4F30-8A21-1B2C3D4E5F60}";
constexpr char16_t kCounterIid[] = u"{A1B2C3D4-E5F6-4711-8899-AABBCCDDEEFF}";
// Registered below the counter but given no key under Interface, so the pane shows the identifier
// itself.
constexpr char16_t kUnnamedIid[] = u"{11111111-2222-4333-8444-555555555555}";

// The browser's side of the two panes: the notifications of an opening line go to the machine.
LRESULT CALLBACK PanesProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == TVN_ITEMEXPANDINGW) {
    // The ids 1 and 2 are those SetUp gives the two panes, left and right.
    HWND left = GetDlgItem(window, 1), right = GetDlgItem(window, 2);
    // The result goes back to the tree view as the answer to the notification, where a nonzero
    // value stops the line from opening.
    return VmOleBrowseExpand(left, right, reinterpret_cast<NMTREEVIEWW*>(lParam));
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

class OleBrowseTest : public testkit::DriveSandbox {
 protected:
  void SetUp() override {
    DriveSandbox::SetUp();
    WNDCLASSW wc{};
    wc.lpfnWndProc = PanesProc;
    wc.lpszClassName = u"OleBrowsePanes";
    RegisterClassW(&wc);  // already there when tests share a process
    m_panes = CreateWindowExW(0, u"OleBrowsePanes", u"Browser", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600, 400,
                              nullptr, nullptr, nullptr, nullptr);
    DWORD style = WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS;
    // For a child window the menu argument carries the control id, which PanesProc later looks up
    // with GetDlgItem.
    m_left = CreateWindowExW(0, WC_TREEVIEWW, u"", style, 0, 0, 300, 400, m_panes, reinterpret_cast<HMENU>(1), nullptr,
                             nullptr);
    m_right = CreateWindowExW(0, WC_TREEVIEWW, u"", style, 300, 0, 300, 400, m_panes, reinterpret_cast<HMENU>(2),
                              nullptr, nullptr);
  }
  void TearDown() override {
    // The browse is ended while both panes still exist. A test that has already ended it just gets
    // 0 here.
    VmReleaseObject(m_left, m_right);
    DestroyWindow(m_panes);
    DriveSandbox::TearDown();
  }

  static void SetDefault(const std::u16string& path, std::u16string_view value) {
    HKEY key = nullptr;
    // Creating a key also creates the missing keys above it, so a path such as CLSID\{...}\ProgID
    // needs no separate steps.
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                                             nullptr));
    // An empty value leaves the key without a default value, which is how the interface keys below
    // a class are made.
    if (!value.empty()) {
      std::u16string text(value);
      // The size is in bytes and includes the terminating null: "Ledger" takes (6 + 1) * 2 = 14.
      ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                              static_cast<DWORD>((text.size() + 1) * sizeof(char16_t))));
    }
    RegCloseKey(key);
  }

  // Two classes: a counter with a ProgID and two interfaces (one without a name), and a ledger with neither.
  void RegisterClasses() {
    const std::u16string counter = std::u16string(u"CLSID\\") + kCounterClsid;
    SetDefault(counter, u"Orvanta Sample Counter");
    SetDefault(counter + u"\\ProgID", u"Orvanta.Counter.1");
    SetDefault(counter + u"\\Interfaces\\" + kCounterIid, u"");
    SetDefault(counter + u"\\Interfaces\\" + kUnnamedIid, u"");
    // An interface's name is kept under the separate Interface key. The class itself lists only
    // the identifier.
    SetDefault(std::u16string(u"Interface\\") + kCounterIid, u"ICounter");
    SetDefault(std::u16string(u"CLSID\\") + kLedgerClsid, u"Ledger");
  }

  static std::vector<std::u16string> Lines(HWND pane, HTREEITEM parent) {
    std::vector<std::u16string> lines;
    // A null parent means the top lines. Only one level is read, so the children of a line need a
    // call of their own.
    for (HTREEITEM item = parent ? TreeView_GetChild(pane, parent) : TreeView_GetRoot(pane); item;
         item = TreeView_GetNextSibling(pane, item)) {
      WCHAR text[256] = {};
      TVITEMW tv{};
      tv.mask = TVIF_TEXT | TVIF_PARAM;
      tv.hItem = item;
      tv.pszText = text;
      tv.cchTextMax = 256;
      TreeView_GetItem(pane, &tv);
      EXPECT_EQ(0, tv.lParam) << "lines carry no line data of the browser's";
      lines.emplace_back(text);
    }
    return lines;
  }

  std::u16string SelectionText() {
    LPCWSTR text = VmGetOleSelectionText(m_left, m_right);
    std::u16string copy = text ? text : u"<none>";
    VmFreeOleSelectionText(m_left, m_right);
    return copy;
  }

  HWND m_panes = nullptr;
  HWND m_left = nullptr;
  HWND m_right = nullptr;
};

TEST_F(OleBrowseTest, TheRegisteredClassesAreListedAndOpenToTheirProgIdAndInterfaces) {
  RegisterClasses();
  // Whatever the panes held for another tab goes.
  TVINSERTSTRUCTW insert{};
  insert.hParent = TVI_ROOT;
  insert.item.mask = TVIF_TEXT;
  insert.item.pszText = const_cast<LPWSTR>(u"w_main");
  TreeView_InsertItem(m_right, &insert);

  ASSERT_EQ(2, VmOleBrowseBegin(m_left, m_right, 0, 0));
  // The counter was registered first, so the list does not follow the order of registration.
  EXPECT_EQ((std::vector<std::u16string>{u"Ledger", u"Orvanta Sample Counter"}), Lines(m_left, nullptr));
  EXPECT_TRUE(Lines(m_right, nullptr).empty());

  HTREEITEM counter = automation::FindTreeItem(m_left, u"Orvanta Sample Counter");
  ASSERT_NE(nullptr, counter);
  ASSERT_TRUE(automation::ExpandTreeItem(m_left, counter));
  // The ProgID first, then the interfaces by name.
  const std::vector<std::u16string> opened = {u"Orvanta.Counter.1", kUnnamedIid, u"ICounter"};
  EXPECT_EQ(opened, Lines(m_left, counter));
  // Closing and opening again lists nothing twice.
  ASSERT_TRUE(automation::ExpandTreeItem(m_left, counter, false));
  ASSERT_TRUE(automation::ExpandTreeItem(m_left, counter));
  EXPECT_EQ(opened, Lines(m_left, counter));
  HTREEITEM ledger = automation::FindTreeItem(m_left, u"Ledger");
  EXPECT_FALSE(automation::ExpandTreeItem(m_left, ledger)) << "a class with nothing to show does not open";

  struct Case {
    // Steps down the tree are separated by a slash, the class line first.
    const char16_t* path;
    std::u16string_view text;
  };
  // A class gives its ProgID in quotes, or its CLSID in quotes when it has no ProgID, as Ledger
  // shows. An interface gives its bare name.
  const Case cases[] = {
      {u"Orvanta Sample Counter", u"\"Orvanta.Counter.1\""},
      {u"Orvanta Sample Counter/Orvanta.Counter.1", u"\"Orvanta.Counter.1\""},
      {u"Orvanta Sample Counter/ICounter", u"ICounter"},
      {u"Ledger", u"\"{0F9A8B7C-6D5E-4F30-8A21-1B2C3D4E5F60}\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.path));
    ASSERT_TRUE(automation::SelectTreeItem(m_left, automation::FindTreeItem(m_left, c.path)));
    EXPECT_EQ(c.text, SelectionText());
  }

  // The first release answers 1 and empties the pane. The second finds no browse left and answers
  // 0, and a selection then has no text.
  EXPECT_EQ(1, VmReleaseObject(m_left, m_right));
  EXPECT_EQ(0u, TreeView_GetCount(m_left));
  EXPECT_EQ(0, VmReleaseObject(m_left, m_right)) << "the browse ends once";
  EXPECT_EQ(u"<none>", SelectionText());
}

TEST_F(OleBrowseTest, ARegistryWithoutClassesListsNothing) {
  EXPECT_EQ(0, VmOleBrowseBegin(m_left, m_right, 0, 0));
  EXPECT_EQ(0u, TreeView_GetCount(m_left));
  EXPECT_EQ(u"<none>", SelectionText());
  // Beginning again replaces the browse, which then lists what has been registered since.
  RegisterClasses();
  EXPECT_EQ(2, VmOleBrowseBegin(m_left, m_right, 0, 0));
  EXPECT_EQ(2u, TreeView_GetCount(m_left));
}

TEST_F(OleBrowseTest, BadPanesAndNotificationsAreRefused) {
  EXPECT_GT(0, VmOleBrowseBegin(nullptr, m_right, 0, 0));
  // Creating and destroying a tree view gives a handle that is not null but no longer names a
  // window, a different case from the null pane above.
  HWND gone = CreateWindowExW(0, WC_TREEVIEWW, u"", WS_CHILD, 0, 0, 1, 1, m_panes, nullptr, nullptr, nullptr);
  DestroyWindow(gone);
  EXPECT_EQ(E_INVALIDARG, VmOleBrowseBegin(gone, m_right, 0, 0));
  EXPECT_EQ(0, VmReleaseObject(nullptr, nullptr));
  EXPECT_EQ(nullptr, VmGetOleSelectionText(nullptr, nullptr));
  VmFreeOleSelectionText(nullptr, nullptr);

  RegisterClasses();
  ASSERT_EQ(2, VmOleBrowseBegin(m_left, m_right, 0, 0));
  HTREEITEM counter = automation::FindTreeItem(m_left, u"Orvanta Sample Counter");
  // The notification is filled in by hand and altered from call to call, so the refusals are
  // reached without the tree view's own handling. Each refusal answers 0, which would let the tree
  // view go on.
  NMTREEVIEWW notification{};
  notification.hdr = {m_right, 2, TVN_ITEMEXPANDINGW};
  notification.action = TVE_EXPAND;
  notification.itemNew.hItem = counter;
  EXPECT_EQ(0, VmOleBrowseExpand(m_left, m_right, nullptr));
  EXPECT_EQ(0, VmOleBrowseExpand(m_left, m_right, &notification)) << "from the other pane";
  notification.hdr.hwndFrom = m_left;
  notification.action = TVE_COLLAPSE;
  EXPECT_EQ(0, VmOleBrowseExpand(m_left, m_right, &notification)) << "closing";
  notification.action = TVE_EXPAND;
  // A value that is not null yet was never returned by the tree.
  notification.itemNew.hItem = reinterpret_cast<HTREEITEM>(0x12345);
  EXPECT_EQ(0, VmOleBrowseExpand(m_left, m_right, &notification)) << "a line of nobody";
  EXPECT_EQ(0, VmOleBrowseExpand(m_right, m_left, &notification)) << "panes without a browse";
  // None of the calls above may have filled in the counter's lines, though its item was the one
  // named in the first of them.
  EXPECT_EQ(nullptr, TreeView_GetChild(m_left, counter));
}

TEST_F(OleBrowseTest, TheErrorDisplayNamesTheCode) {
  struct Case {
    const char* name;
    LONG code;
    std::u16string_view text;
  };
  // In 0x80070002 the facility is 7, Windows, and the low word 2 is the error whose text is shown.
  // E_FAIL has facility 0, and only its code is expected. A plain error 5 is padded to eight
  // digits.
  const Case cases[] = {
      {"a Windows error as HRESULT", static_cast<LONG>(0x80070002),
       u"Error 0x80070002: The system cannot find the file specified."},
      {"an HRESULT of its own", E_FAIL, u"Error 0x80004005."},
      {"a Windows error", ERROR_ACCESS_DENIED, u"Error 0x00000005: Access is denied."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The guard has to be in place before VmShowError, because a message box does not return until
    // it is answered.
    testkit::AutomationGuard guard;
    std::u16string shown, caption;
    HWND owner = nullptr;
    guard.On(automation::ModalKind::MessageBox, u"Error 0x", [&](const automation::Modal& box) {
      // The box is gone once OK is clicked, so what the checks need is copied out first.
      shown = box.text;
      caption = box.caption;
      owner = box.owner;
      automation::Click(GetDlgItem(box.window, IDOK));
    });
    // The code comes back unchanged, so a caller can show an error and return it in one step.
    EXPECT_EQ(c.code, VmShowError(m_left, c.code));
    EXPECT_EQ(c.text, shown);
    EXPECT_EQ(u"Virtual Machine", caption);
    // The window passed in is the left pane, a child, yet the box belongs to the top-level window
    // around it.
    EXPECT_EQ(m_panes, owner) << "owned by the browser's window";
  }
  testkit::AutomationGuard guard;
  // With no window given, the error is still shown and returned. The low word 0x57 is Windows
  // error 87, whose text follows the code.
  guard.OnMessageBox(u"Error 0x80070057: The parameter is incorrect.", IDOK);
  EXPECT_EQ(E_INVALIDARG, VmShowError(nullptr, E_INVALIDARG));
}

}  // namespace
