// The listing functions over real library files: each line equals the one the shared container's
// collector writes for the same entry.
#include <qxvm190.h>

#include "testkit/testkit.h"

namespace {

// A hidden sorted list box and the collector's context for it.
class ListingWindow {
 public:
  // The list box sorts its lines itself, so what Lines returns does not depend on the order in
  // which the entries were added.
  ListingWindow() {
    m_list = CreateWindowExW(0, u"listbox", nullptr, WS_CHILD | LBS_SORT, 0, 0, 0, 0, GetDesktopWindow(), nullptr,
                             nullptr, nullptr);
    // The context refers to this object's own buffers and list box, so it may be used only while
    // the ListingWindow lives.
    m_context = {m_date, m_time, m_list};
  }
  ~ListingWindow() { DestroyWindow(m_list); }
  EntryListContext* Context() { return &m_context; }
  std::vector<std::u16string> Lines() const { return testkit::ListBoxLines(m_list); }

 private:
  WCHAR m_date[64] = u"yyyy-mm-dd";
  WCHAR m_time[64] = u"hh:mm:ss";
  HWND m_list;
  EntryListContext m_context;
};

class VmListingTest : public testkit::DriveSandbox {
 protected:
  void SetUp() override {
    // The base set-up comes first because Path needs the sandbox in place.
    DriveSandbox::SetUp();
    m_path = Path(u"demo.qxl");
    ASSERT_EQ(0, ShrLibraryCreate(nullptr, m_path.c_str(), u"demo"));
    HLIBRARY library = ShrLibraryOpen(nullptr, m_path.c_str(), SHR_LIBRARY_READWRITE, 0);
    ASSERT_NE(nullptr, library);
    for (auto name : {u"w_main.win", u"w_main.srw", u"m_frame.men", u"m_frame.srm", u"d_emp.gto", u"notes.txt"}) {
      ASSERT_EQ(0, ShrEntryOpen(library, name, SHR_ENTRY_WRITE, u"a comment"));
      // A write answers the number of bytes written, here the five of "hello", while opening and
      // closing an entry answer 0.
      ASSERT_EQ(5, ShrEntryWrite(library, "hello", 5));
      ASSERT_EQ(0, ShrEntryClose(library));
    }
    ShrLibraryClose(library);
  }
  // The LMI functions take narrow paths and patterns where the Shr functions take wide ones.
  std::string Narrow() const { return text::ToAnsi(m_path); }
  std::u16string m_path;
};

TEST_F(VmListingTest, LinesEqualTheContainersCollectorForEachPattern) {
  // The patterns match the whole library, one entry (w_main.win), two entries (w_main.srw and
  // m_frame.srm) and none.
  for (const char* pattern : {"^.*$", ".*win$", ".*sr.$", "nothing"}) {
    SCOPED_TRACE(pattern);
    ListingWindow throughVm;
    void* library = LMI_OpenLibrary(nullptr, Narrow().c_str(), 1, 0);
    ASSERT_NE(nullptr, library);
    LONG listed = LMI_ListEntriesExtended(library, pattern, &LMI_GetLibEntryListInfo,
                                          throughVm.Context());
    EXPECT_EQ(0, LMI_CloseLibrary(library));

    // A second window keeps the two listings apart, so their counts and lines can be compared.
    ListingWindow direct;
    HLIBRARY shared = ShrLibraryOpen(nullptr, m_path.c_str(), SHR_LIBRARY_READ, 0);
    ASSERT_NE(nullptr, shared);
    int expected = ShrLibraryListEntriesEx(shared, text::FromAnsi(pattern).c_str(), ShrCollectEntry, direct.Context());
    ShrLibraryClose(shared);

    EXPECT_EQ(expected, listed);
    EXPECT_EQ(direct.Lines(), throughVm.Lines());
  }
  // The whole listing has every entry, with the kind markers its readers rely on.
  ListingWindow all;
  void* library = LMI_OpenLibrary(nullptr, Narrow().c_str(), 1, 0);
  EXPECT_EQ(6, LMI_ListEntriesExtended(library, "^.*$", &LMI_GetLibEntryListInfo,
                                       all.Context()));
  LMI_CloseLibrary(library);
  std::vector<std::u16string> starts;
  // Cuts each line before " (", leaving the kind marker and the name: marker d and d_emp.gto give
  // dd_emp.gto. The expected order is the list box's sorting, not the order of writing.
  for (const auto& line : all.Lines()) starts.push_back(line.substr(0, line.find(u" (")));
  EXPECT_EQ((std::vector<std::u16string>{u"dd_emp.gto", u"mm_frame.men", u"sm_frame.srm",
                                         u"sw_main.srw", u"tnotes.txt", u"ww_main.win"}),
            starts);
}

TEST_F(VmListingTest, WhatCannotBeListedIsRefused) {
  EXPECT_EQ(nullptr, LMI_OpenLibrary(nullptr, nullptr, 1, 0));
  EXPECT_EQ(nullptr, LMI_OpenLibrary(nullptr, text::ToAnsi(Path(u"missing.qxl")).c_str(), 1, 0));
  MakeFile("plain.qxl", "not a library at all");
  EXPECT_EQ(nullptr, LMI_OpenLibrary(nullptr, text::ToAnsi(Path(u"plain.qxl")).c_str(), 1, 0));

  ListingWindow window;
  auto collector = &LMI_GetLibEntryListInfo;
  EXPECT_EQ(-1, LMI_ListEntriesExtended(nullptr, "^.*$", collector, window.Context()));
  void* library = LMI_OpenLibrary(nullptr, Narrow().c_str(), 1, 0);
  ASSERT_NE(nullptr, library);
  EXPECT_EQ(-1, LMI_ListEntriesExtended(library, "^.*$", nullptr, window.Context()));
  // The pattern is no valid regular expression, since its group and bracket are never closed. It
  // gets the same -1 as a null library or a null collector.
  EXPECT_EQ(-1, LMI_ListEntriesExtended(library, "([", collector, window.Context()));
  // None of the refused calls may have added a line before failing.
  EXPECT_TRUE(window.Lines().empty());
  EXPECT_EQ(0, LMI_GetLibEntryListInfo(nullptr, window.Context()));
  EXPECT_EQ(0, LMI_CloseLibrary(library));
  EXPECT_EQ(0, LMI_CloseLibrary(nullptr));
}

}  // namespace
