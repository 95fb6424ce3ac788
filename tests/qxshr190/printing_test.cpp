// Print jobs as the IDE's dialogs print them: each comes out as a file with its title, copies and lines.
#include <qxshr190.h>
#include <win/printing.h>

#include "testkit/printed_jobs.h"
#include "testkit/testkit.h"

namespace {

// Drives print jobs through open, line and close, then compares the finished text with what the
// jobs should hold. The Device value under this key decides which printer a job names and whether
// one can be opened at all. That value stays as set for the rest of a test, so the order of steps
// matters wherever it changes. An owner window lends its caption to the job as the title; a job
// without an owner has an empty title.
constexpr const char16_t* kWindowsKey = u"Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows";

class PrintingTest : public testkit::Sandbox {
 protected:
  // The window goes before the base class takes down the sandbox it was created in.
  void TearDown() override {
    if (m_owner) DestroyWindow(m_owner);
    Sandbox::TearDown();
  }
  // Remembers one window only: a second call in the same test would overwrite the handle, and
  // TearDown would not destroy the first window.
  HWND Owner(const char16_t* caption) {
    m_owner = CreateWindowExW(0, u"Static", caption, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    return m_owner;
  }
  static void SetDevice(const char16_t* device) {
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS,
              RegCreateKeyExW(HKEY_CURRENT_USER, kWindowsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr));
    // The size is in bytes and counts the terminating null: "Desk Jet 5,winspool,LPT1:" has 25
    // characters, so 26 * 2 = 52 bytes.
    auto bytes = static_cast<DWORD>((std::char_traits<char16_t>::length(device) + 1) * sizeof(char16_t));
    EXPECT_EQ(ERROR_SUCCESS, RegSetValueExW(key, u"Device", 0, REG_SZ, reinterpret_cast<const BYTE*>(device), bytes));
    RegCloseKey(key);
  }

  HWND m_owner = nullptr;
};

TEST_F(PrintingTest, AJobHoldsItsTitleCopiesAndLines) {
  HSHRPRINT job = ShrPrintOpen(Owner(u"Matches"), 0, nullptr);
  ASSERT_NE(nullptr, job);
  // Lines as the dialogs hand them over: whole lines, several in one call, and a CR LF split between calls.
  EXPECT_EQ(1, ShrPrintLine(job, u"Object Class Hierarchy:\r\n\r\n"));
  // The CR ends this call and its LF starts the next one. Together they must give one line end, so
  // no empty line follows "w_main" in the output.
  EXPECT_EQ(1, ShrPrintLine(job, u"   w_main\r"));
  EXPECT_EQ(1, ShrPrintLine(job, u"\n"));
  // A lone LF and a lone CR each end a line too. The last piece has no line end and gets none on
  // closing, and its accented letter comes out as two UTF-8 bytes.
  EXPECT_EQ(1, ShrPrintLine(job, u"line ended by LF\nlone CR\rlast \u00e9"));
  EXPECT_TRUE(testkit::PrintedJobs().empty()) << "a job comes out when it is closed";
  EXPECT_EQ(1, ShrPrintClose(job));
  EXPECT_EQ(std::vector<std::string>{"Title: Matches\nPrinter: Orvanta Text Printer\nCopies: 1\n\n"
                                     "Object Class Hierarchy:\n\n   w_main\nline ended by LF\nlone CR\nlast \xc3\xa9"},
            testkit::PrintedJobs());
}

TEST_F(PrintingTest, JobsComeOutInTheOrderTheyCloseWithTheirCopies) {
  // A count of 3 is kept as given, while the 0 passed for the second job comes out as one copy.
  HSHRPRINT first = ShrPrintOpen(nullptr, 3, nullptr);
  HSHRPRINT second = ShrPrintOpen(Owner(u"Report"), 0, nullptr);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(1, ShrPrintLine(second, u"second\r\n"));
  EXPECT_EQ(1, ShrPrintLine(first, u"first\r\n"));
  // The job opened second closes first and so is listed first; the other one then becomes
  // 000002.txt.
  EXPECT_EQ(1, ShrPrintClose(second));
  EXPECT_EQ(1, ShrPrintClose(first));
  EXPECT_EQ((std::vector<std::string>{"Title: Report\nPrinter: Orvanta Text Printer\nCopies: 1\n\nsecond\n",
                                      "Title: \nPrinter: Orvanta Text Printer\nCopies: 3\n\nfirst\n"}),
            testkit::PrintedJobs());
  EXPECT_TRUE(std::filesystem::exists(Home() / "printed" / "000002.txt"));
}

TEST_F(PrintingTest, PrinterInfoFollowsTheDefaultPrinter) {
  struct Case {
    const char* what;
    const char16_t* device;  // null: no value
    int present;
    std::u16string name, port;
  } cases[] = {
      {"the layer's printer", nullptr, 1, u"Orvanta Text Printer", u"PRINTED:"},
      {"another printer", u"Desk Jet 5, winspool, LPT1:", 1, u"Desk Jet 5", u"LPT1:"},
      {"no printer", u"", 0, u"", u""},
  };
  // The order of the cases counts. The first sets no value and needs the setting untouched, and
  // the last leaves the sandbox without a printer, which the failing open after the loop depends
  // on.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.device) SetDevice(c.device);
    // The -1 and the "x" texts can't be mistaken for results, so even the case without a printer
    // has to write its 0 and empty the buffers.
    LONG count = -1;
    WCHAR name[MAX_PATH] = u"x", port[MAX_PATH] = u"x", printer[MAX_PATH] = u"x";
    EXPECT_EQ(c.present, ShrGetPrinterInfo(&count, name, port, printer));
    EXPECT_EQ(c.present, count);
    EXPECT_EQ(c.name, std::u16string(name));
    EXPECT_EQ(c.port, std::u16string(port));
    EXPECT_EQ(c.name, std::u16string(printer));
    EXPECT_EQ(c.present, ShrGetPrinterInfo(nullptr, nullptr, nullptr, nullptr));
  }
  // Without a printer nothing opens; a job names the printer it went to.
  EXPECT_EQ(nullptr, ShrPrintOpen(nullptr, 0, nullptr));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME), GetLastError());
  SetDevice(u"Desk Jet 5,winspool,LPT1:");
  HSHRPRINT job = ShrPrintOpen(nullptr, 0, nullptr);
  ASSERT_NE(nullptr, job);
  EXPECT_EQ(1, ShrPrintClose(job));
  std::vector<std::string> jobs = testkit::PrintedJobs();
  ASSERT_EQ(1u, jobs.size());
  EXPECT_NE(std::string::npos, jobs[0].find("\nPrinter: Desk Jet 5\n"));
}

TEST_F(PrintingTest, BadArgumentsFailWithoutPrinting) {
  HWND gone = Owner(u"gone");
  DestroyWindow(gone);
  // The handle is already destroyed, so it is cleared to keep TearDown from destroying it again.
  m_owner = nullptr;
  EXPECT_EQ(nullptr, ShrPrintOpen(gone, 0, nullptr));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE), GetLastError());
  EXPECT_EQ(nullptr, ShrPrintOpen(nullptr, -1, nullptr));
  EXPECT_EQ(0, ShrPrintLine(nullptr, u"text"));
  EXPECT_EQ(0, ShrPrintClose(nullptr));
  HSHRPRINT job = ShrPrintOpen(nullptr, 0, nullptr);
  ASSERT_NE(nullptr, job);
  // A refused line does not spoil the job: it still closes and comes out with its heading and no
  // lines.
  EXPECT_EQ(0, ShrPrintLine(job, nullptr));
  EXPECT_EQ(1, ShrPrintClose(job));
  EXPECT_EQ(std::vector<std::string>{"Title: \nPrinter: Orvanta Text Printer\nCopies: 1\n\n"},
            testkit::PrintedJobs());
}

}  // namespace
