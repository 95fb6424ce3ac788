// objectbrowser_fixture.cpp - the object Browser's test fixture on the sample workspace.
#include "objectbrowser_fixture.h"

#include <algorithm>

namespace obtest {

using namespace qxlib::browser;

// Walks the sibling chain from the first root, so the lines come in display order and no children
// are read, open or not.
std::vector<std::u16string> RootLines(HWND tree) {
  std::vector<std::u16string> lines;
  for (HTREEITEM item = TreeView_GetRoot(tree); item; item = TreeView_GetNextSibling(tree, item))
    lines.push_back(BrowserTree_ItemText(tree, item));
  return lines;
}

// Reads one level below the parent through the child links, so a collapsed branch is read like an
// open one. No children give an empty vector.
std::vector<std::u16string> ChildLines(HWND tree, HTREEITEM parent) {
  std::vector<std::u16string> lines;
  for (HTREEITEM item = TreeView_GetChild(tree, parent); item; item = TreeView_GetNextSibling(tree, item))
    lines.push_back(BrowserTree_ItemText(tree, item, 3000));
  return lines;
}

// The whole text must be equal, case included. The first match in sibling order is returned, and
// null when there is none.
HTREEITEM RootNamed(HWND tree, std::u16string_view text) {
  for (HTREEITEM item = TreeView_GetRoot(tree); item; item = TreeView_GetNextSibling(tree, item))
    if (BrowserTree_ItemText(tree, item) == text) return item;
  return nullptr;
}

// Unlike RootNamed this accepts a beginning: "m_a" would also match a line "m_ab" if that came
// first.
HTREEITEM ChildNamed(HWND tree, HTREEITEM parent, std::u16string_view prefix) {
  for (HTREEITEM item = TreeView_GetChild(tree, parent); item; item = TreeView_GetNextSibling(tree, item))
    if (BrowserTree_ItemText(tree, item, 3000).starts_with(prefix)) return item;
  return nullptr;
}

// An empty result can mean that the clipboard did not open, that it holds no Unicode text, or that
// the text itself is empty.
std::u16string ClipboardText() {
  std::u16string text;
  if (!OpenClipboard(nullptr)) return text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (auto* chars = static_cast<const WCHAR*>(GlobalLock(data))) {
      // The assignment copies up to the terminating null. It has to happen before the unlock, as
      // the memory belongs to the clipboard.
      text = chars;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

void PutClipboardText(std::u16string_view text) {
  if (!OpenClipboard(nullptr)) return;
  EmptyClipboard();
  // One more unit for the terminator, and sizes in bytes: "abc" takes (3 + 1) * 2 = 8.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(WCHAR));
  if (auto* chars = static_cast<WCHAR*>(GlobalLock(block))) {
    std::copy(text.begin(), text.end(), chars);
    chars[text.size()] = 0;
    GlobalUnlock(block);
    // Once the clipboard accepts the block the system owns it, which is why it is not freed here.
    SetClipboardData(CF_UNICODETEXT, block);
  }
  CloseClipboard();
}

int Count(const std::vector<std::u16string>& lines, std::u16string_view text) {
  return static_cast<int>(std::count(lines.begin(), lines.end(), text));
}

std::u16string SourceLines(std::initializer_list<std::u16string_view> lines) {
  std::u16string text;
  // The last line gets its CR LF too: {"a", "b"} becomes "a\r\nb\r\n", and an empty entry gives a
  // blank line.
  for (auto line : lines) (text += line) += u"\r\n";
  return text;
}

// The order matters: the sandbox gives the folder, the sample program writes the workspace into
// it, and then the host can open it. A failed ASSERT here makes gtest skip the test body, but
// TearDown still runs.
void ObjectBrowserTest::SetUp() {
  DriveSandbox::SetUp();
  ASSERT_EQ(0, testkit::RunProgramBesideTests("orvanta", {"sample", (HostPath() / "sample").string()},
                                              HostPath() / "out.txt", HostPath() / "err.txt"))
      << HostContents("err.txt");
  m_host = qxhost::IdeHost::Create();
  ASSERT_NE(nullptr, m_host);
  ASSERT_EQ(u"", m_host->OpenWorkspace(Path(u"sample\\sample.qxw")));
  m_context = m_host->Context();
  qxsys::TakeIdeEvents();
}

void ObjectBrowserTest::TearDown() {
  // The dialog is closed and its messages are pumped while the host it lives in still exists.
  // Dialog() gives null when SetUp stopped before m_context was set.
  if (HWND dialog = Dialog()) SendMessageW(dialog, WM_CLOSE, 0, 0);
  automation::PumpMessages();
  m_host.reset();
  DriveSandbox::TearDown();
}

// A failed ASSERT leaves this helper, not the calling test. The pump lets posted messages arrive
// before a test reads the panes.
void ObjectBrowserTest::Open(DWORD request) {
  ASSERT_EQ(1, PL_Browser(m_context, request));
  ASSERT_NE(nullptr, Dialog());
  automation::PumpMessages();
}

void ObjectBrowserTest::SelectTab(int tab) {
  ASSERT_TRUE(automation::SelectTab(Tabs(), tab));
  automation::PumpMessages();
}

void ObjectBrowserTest::SelectLeft(std::u16string_view text) {
  HTREEITEM item = RootNamed(Left(), text);
  ASSERT_NE(nullptr, item) << text::ToUtf8(text);
  ASSERT_TRUE(automation::SelectTreeItem(Left(), item));
  automation::PumpMessages();
}

std::vector<std::u16string> ObjectBrowserTest::Members(std::u16string_view heading) {
  HTREEITEM item = RootNamed(Right(), heading);
  // EXPECT instead of ASSERT, because a function that returns a value cannot use ASSERT; a missing
  // heading fails the test and gives no lines.
  EXPECT_NE(nullptr, item) << text::ToUtf8(heading);
  if (!item) return {};
  // A heading that already has children is not double-clicked again, so Members can be called
  // repeatedly for the same heading.
  if (!TreeView_GetChild(Right(), item)) automation::DoubleClickTreeItem(Right(), item);
  automation::PumpMessages();
  return ChildLines(Right(), item);
}

void ObjectBrowserTest::PaneCommand(HWND pane, int command) {
  NMHDR notice{pane, static_cast<UINT_PTR>(command), static_cast<UINT>(MTN_MENUCOMMAND)};
  // The send is synchronous: a command that opens a modal dialog returns here after that dialog
  // has closed, so its answers must be registered beforehand.
  SendMessageW(Dialog(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notice));
  automation::PumpMessages();
}

void ObjectBrowserTest::Copy(HWND pane) {
  // The Browser's own record of the focused pane and the window focus are both set before the
  // command is sent.
  PL_SetBrowserLeftFocus(pane);
  SetFocus(pane);
  SendMessageW(Dialog(), WM_COMMAND, 10035, 0);
}

// Needs an open workspace with a current target. The chain is followed afresh at each call, so the
// result belongs to the target current at that moment; the interfaces used on the way are
// released.
IdeContext* ObjectBrowserTest::TargetContext() {
  IQX_Workspace* workspace = nullptr;
  m_context->serviceProvider->QueryService(IID_IQX_IdeWorkspace, reinterpret_cast<void**>(&workspace));
  IQX_Target* target = nullptr;
  workspace->GetCurrentTarget(&target);
  IQX_ServiceContainer* services = nullptr;
  target->GetServices(&services);
  IdeContext* context = nullptr;
  services->QueryService(IID_IQX_IdeContext, reinterpret_cast<void**>(&context));
  services->Release();
  target->Release();
  workspace->Release();
  return context;
}

DWORD ObjectBrowserTest::ClassOf(const char16_t* name) {
  WORD id = VmFindClassByName(Vm(), nullptr, name, 0);
  return VmGetClassHandle(Vm(), id, name);
}

bool ObjectBrowserTest::PutSourceOnly(const std::u16string& library, const std::u16string& entry,
                                      const std::u16string& source) {
  HLIBRARY handle = ShrLibraryOpen(nullptr, library.c_str(), SHR_LIBRARY_READWRITE, 0);
  if (!handle) return false;
  // The chain stops at the first step that fails, and the library is closed either way. The length
  // is passed in bytes, two per code unit.
  bool written = ShrEntryOpen(handle, entry.c_str(), SHR_ENTRY_WRITE, nullptr) == 0 &&
                 ShrEntryWrite(handle, source.data(), static_cast<DWORD>(source.size() * sizeof(char16_t))) > 0 &&
                 ShrEntryClose(handle) == 0;
  ShrLibraryClose(handle);
  return written;
}

bool ObjectBrowserTest::PutObject(const std::u16string& library, const std::u16string& entry,
                                  const std::u16string& source, const std::u16string& comment) {
  HLIBRARY handle = ShrLibraryOpen(nullptr, library.c_str(), SHR_LIBRARY_READWRITE, 0);
  if (!handle) return false;
  bool written = ShrEntryOpen(handle, entry.c_str(), SHR_ENTRY_WRITE, comment.c_str()) == 0 &&
                 ShrEntryWrite(handle, source.data(), static_cast<DWORD>(source.size() * sizeof(char16_t))) > 0 &&
                 ShrEntryClose(handle) == 0;
  ShrLibraryClose(handle);
  // The import runs after the library is closed, and only if the entry was written. A failed
  // import leaves the source entry in the library.
  return written && VmImportEntry(Vm(), library.c_str(), entry.c_str(), 1) == 1;
}

std::vector<LONG> ObjectBrowserTest::CompilerNumbers() {
  std::vector<LONG> numbers;
  auto* compiler = static_cast<CmpCompiler*>(TargetContext()->compiler);
  // Follows the linked list in its own order and keeps repeated numbers.
  for (CmpMessage* message = CmpGetErrorList(compiler); message; message = message->next)
    numbers.push_back(message->number);
  return numbers;
}

}  // namespace obtest
