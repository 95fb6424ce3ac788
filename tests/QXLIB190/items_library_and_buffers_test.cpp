// items_library_and_buffers_test.cpp - listing a library through the virtual machine's module, found by
// name, and the IDE-heap buffers items read list-box lines and strings into.

#include "fakevm/fake_vm_log.h"

#include <module_export.h>
#include "framework/utilities/service_query.h"
#include "items_fixture.h"

namespace itemstest {
namespace {

// Gives each case the test virtual machine module and the log in which that module records the
// calls it receives.
class LibraryManagerTest : public ItemsTest {
 protected:
  void SetUp() override {
    ItemsTest::SetUp();
    m_vm = LoadLibraryW(u"qxtestvm.dll");
    ASSERT_NE(nullptr, m_vm);
    auto logOf = QX_EXPORT(m_vm, FakeVm_Log);
    ASSERT_NE(nullptr, logOf);
    // The log is the module's own memory, valid only while the module is loaded. It is cleared for
    // each test because a module that stayed loaded would keep earlier counts.
    m_log = logOf();
    *m_log = {};
  }
  void TearDown() override {
    // TearDown also runs when an assertion in SetUp failed, so the handle may still be null here.
    if (m_vm) FreeLibrary(m_vm);
    ItemsTest::TearDown();
  }

  HMODULE m_vm = nullptr;
  FakeVmLog* m_log = nullptr;
};

// Walks one library handle through open, list and close, and checks in the log that each argument
// reached the module unchanged apart from narrowing.
TEST_F(LibraryManagerTest, OpensListsAndClosesThroughTheModule) {
  InterfacePtr<TestItem> item = MakeItem(Services(), u"file://T:\\libs\\app.qxl?type=Library");
  void* library = nullptr;
  ASSERT_EQ(S_OK, item->OpenLibraryManager(StringObjectPtr(u"T:\\libs\\app.qxl"), &library, m_vm));
  ASSERT_NE(nullptr, library);
  EXPECT_EQ(1, m_log->opens);
  EXPECT_STREQ("T:\\libs\\app.qxl", m_log->openedPath);
  EXPECT_EQ(1, m_log->mode);
  EXPECT_EQ(0, m_log->reserved);
  // The module is handed the IDE's pool, the same one the buffer tests below free into.
  EXPECT_EQ(static_cast<void*>(m_host->Context()->pool), m_log->heap);

  // Only the address of this variable is compared, so its type does not matter here.
  int entryList = 0;
  EXPECT_EQ(S_OK, item->ListLibraryEntries(library, u"^.*$", nullptr, &entryList, m_vm));
  EXPECT_EQ(library, m_log->listedLibrary);
  EXPECT_STREQ("^.*$", m_log->pattern);
  EXPECT_EQ(&entryList, m_log->entryList);
  EXPECT_EQ(m_log->collector, m_log->callback);  // the module's own collector fills the list

  EXPECT_EQ(S_OK, item->CloseLibraryManager(library, m_vm));
  EXPECT_EQ(library, m_log->closedLibrary);
}

TEST_F(LibraryManagerTest, PathsGoOutNarrowAndWholeOrNotAtAll) {
  InterfacePtr<TestItem> item = MakeItem(Services(), u"file://T:\\x?type=Library");
  // 3 + 300 + 4 makes 307 characters, more than MAX_PATH, so a fixed path buffer would show up as
  // a shortened path in the log.
  std::u16string longPath = u"T:\\" + std::u16string(300, u'a') + u".qxl";
  void* library = nullptr;
  item->OpenLibraryManager(StringObjectPtr(longPath.c_str()), &library, m_vm);
  EXPECT_EQ(std::string("T:\\") + std::string(300, 'a') + ".qxl", m_log->openedPath);

  // U+00E9 must arrive as the single byte E9. UTF-8 would have sent two bytes.
  item->OpenLibraryManager(StringObjectPtr(u"T:\\caf\u00e9.qxl"), &library, m_vm);
  EXPECT_STREQ("T:\\caf\xe9.qxl", m_log->openedPath);  // the ANSI code page

  // A machine that takes multi-byte paths only never gets one the code page changed.
  const int opens = m_log->opens;
  // A non-null start value proves that a refused path clears the handle. The unchanged open count
  // proves that the path was refused before the module was called.
  library = reinterpret_cast<void*>(1);
  EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_INVALID_NAME),
            item->OpenLibraryManager(StringObjectPtr(u"T:\\t-\u65e5\u672c\\app.qxl"), &library, m_vm));
  EXPECT_EQ(nullptr, library);
  EXPECT_EQ(opens, m_log->opens);
}

// Here the module is reached and reports the failure itself, unlike the refused path above. The
// handle must come back null all the same.
TEST_F(LibraryManagerTest, ALibraryThatDoesNotOpenGivesNoHandle) {
  InterfacePtr<TestItem> item = MakeItem(Services(), u"file://T:\\x?type=Library");
  void* library = reinterpret_cast<void*>(1);
  EXPECT_EQ(E_FAIL, item->OpenLibraryManager(StringObjectPtr(u"T:\\missing.qxl"), &library, m_vm));
  EXPECT_EQ(nullptr, library);
}

TEST_F(LibraryManagerTest, NothingIsCalledThroughAModuleWithoutTheEntryPoints) {
  InterfacePtr<TestItem> item = MakeItem(Services(), u"file://T:\\x?type=Library");
  // GetModuleHandleW adds no reference, so this handle must not be passed to FreeLibrary.
  HMODULE other = GetModuleHandleW(u"qxshr190.dll");
  ASSERT_NE(nullptr, other);
  // The cast gives both list elements the type HMODULE, without which the braced list would have
  // no single type to deduce.
  for (HMODULE module : {static_cast<HMODULE>(nullptr), other}) {
    void* library = reinterpret_cast<void*>(1);
    EXPECT_EQ(E_NOTIMPL, item->OpenLibraryManager(StringObjectPtr(u"T:\\a.qxl"), &library, module));
    EXPECT_EQ(nullptr, library);
    EXPECT_EQ(E_NOTIMPL, item->ListLibraryEntries(nullptr, u"^.*$", nullptr, nullptr, module));
    EXPECT_EQ(E_NOTIMPL, item->CloseLibraryManager(nullptr, module));
  }
  EXPECT_EQ(0, m_log->opens + m_log->lists + m_log->closes);
}

class ItemBuffersTest : public ItemsTest {};

// The item only allocates the buffer, and the caller then reads the line into it. The 22
// characters of this line need room for 23 with the terminator, since LB_GETTEXT is given no
// buffer size and copies the whole line.
TEST_F(ItemBuffersTest, ListBoxLineBufferIsSizedForTheLineOnTheIdeHeap) {
  HWND list = CreateWindowExW(0, u"ListBox", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(nullptr, list);
  SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"wd_main.win 12 comment"));
  InterfacePtr<TestItem> item = MakeItem(Services(), u"file://T:\\x?type=Library");
  LPWSTR buffer = nullptr;
  ASSERT_EQ(S_OK, item->AllocListBoxTextBuffer(list, 0, &buffer));
  ASSERT_NE(nullptr, buffer);
  SendMessageW(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(buffer));
  EXPECT_EQ(std::u16string(u"wd_main.win 12 comment"), buffer);
  // The buffer belongs to the caller and goes back to the pool it came from.
  ShrHeapFree(m_host->Context()->pool, buffer);

  buffer = reinterpret_cast<LPWSTR>(1);
  EXPECT_EQ(E_FAIL, item->AllocListBoxTextBuffer(list, 5, &buffer));
  EXPECT_EQ(nullptr, buffer);
  DestroyWindow(list);
}

TEST_F(ItemBuffersTest, StringBufferHasRoomForTheStringAndTakesTheReference) {
  InterfacePtr<TestItem> item = MakeItem(Services(), u"file://T:\\x?type=Library");
  InterfacePtr<IStringObject> text = Str(u"w_main");
  ULONG before = RefsOf(text.Get());
  LPWSTR buffer = nullptr;
  // Share adds a reference for the argument and the call uses it up, so the count afterwards
  // equals the one taken before.
  ASSERT_EQ(S_OK, item->AllocStringBuffer(StringObjectPtr::Share(text.Get()), &buffer));
  EXPECT_EQ(before, RefsOf(text.Get()));
  ASSERT_NE(nullptr, buffer);
  // Six letters and the terminator make seven characters, indexes 0 to 6. The buffer has the right
  // size but does not hold the text yet.
  for (int i = 0; i <= 6; ++i) EXPECT_EQ(0, buffer[i]);  // zeroed, the caller copies
  lstrcpyW(buffer, u"w_main");
  ShrHeapFree(m_host->Context()->pool, buffer);

  // A null string is not an error: it gives a buffer that holds just the terminator, and it must
  // be freed as well.
  ASSERT_EQ(S_OK, item->AllocStringBuffer(StringObjectPtr(), &buffer));
  ASSERT_NE(nullptr, buffer);
  EXPECT_EQ(0, buffer[0]);
  ShrHeapFree(m_host->Context()->pool, buffer);
}

// A container without the host's services offers no heap to allocate from. The call fails and
// clears the pointer rather than using some other heap that the caller could not free into the
// pool.
TEST_F(ItemBuffersTest, NoIdeHeapNoBuffer) {
  InterfacePtr<IQX_ServiceContainer> bare;
  ASSERT_EQ(S_OK, ShrCreateServiceContainer(bare.Out()));
  InterfacePtr<TestItem> item = MakeItem(bare.Get(), u"file://T:\\x?type=Library");
  LPWSTR buffer = reinterpret_cast<LPWSTR>(1);
  EXPECT_EQ(E_FAIL, item->AllocStringBuffer(StringObjectPtr(u"abc"), &buffer));
  EXPECT_EQ(nullptr, buffer);
}

}  // namespace
}  // namespace itemstest
