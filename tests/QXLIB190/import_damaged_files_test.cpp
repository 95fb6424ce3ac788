// Importing damaged export files and broken sources over working objects: the library keeps the object as
// it was, entry for entry, and the user is told why.
#include <qxvm190.h>
#include <win/text.h>

#include <ostream>
#include <string>
#include <vector>

#include "entrydialogs/exportfile/export_file.h"
#include "entrydialogs/exportimport/export_import.h"
#include "export_import_fixture.h"

namespace {

using exportimport::Bytes;
using exportimport::ExportImportTest;

constexpr char16_t kOrdersSource[] =
    u"forward\r\n"
    u"global type w_orders from window\r\n"
    u"end type\r\n"
    u"type lb_orders from listbox within w_orders\r\n"
    u"end type\r\n"
    u"end forward\r\n"
    u"\r\n"
    u"global type w_orders from window\r\n"
    u"string title = \"Open orders\"\r\n"
    u"lb_orders lb_orders\r\n"
    u"end type\r\n"
    u"global w_orders w_orders\r\n"
    u"\r\n"
    u"type variables\r\n"
    u"private long il_orders\r\n"
    u"end variables\r\n"
    u"\r\n"
    u"forward prototypes\r\n"
    u"public function long of_show (long al_customer)\r\n"
    u"end prototypes\r\n"
    u"\r\n"
    u"public function long of_show (long al_customer)\r\n"
    u"il_orders = al_customer\r\n"
    u"return il_orders\r\n"
    u"end function\r\n"
    u"\r\n"
    u"on w_orders.create\r\n"
    u"this.lb_orders = create lb_orders\r\n"
    u"end on\r\n"
    u"\r\n"
    u"on w_orders.destroy\r\n"
    u"destroy(this.lb_orders)\r\n"
    u"end on\r\n"
    u"\r\n"
    u"type lb_orders from listbox within w_orders\r\n"
    u"integer x = 10\r\n"
    u"end type\r\n";

constexpr size_t kBinaryBytes = 10001;

Bytes Sequence(size_t count) {
  Bytes bytes(count);
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<unsigned char>(i * 13 + 5);
  return bytes;
}

// Every entry of a library: name, comment, time, and data.
struct EntryState {
  std::u16string name, comment;
  LONG time = 0;
  Bytes data;
  bool operator==(const EntryState&) const = default;
};
void PrintTo(const EntryState& entry, std::ostream* out) {
  *out << text::ToUtf8(entry.name) << " \"" << text::ToUtf8(entry.comment) << "\" " << entry.time << " "
       << entry.data.size() << " bytes";
}

class ImportDamagedFilesTest : public ExportImportTest {
 protected:
  std::vector<EntryState> Snapshot(const std::u16string& library) {
    std::vector<EntryState> entries;
    HLIBRARY handle = ShrLibraryOpen(m_pool, library.c_str(), SHR_LIBRARY_READ, 0);
    EXPECT_NE(nullptr, handle);
    ShrLibraryListEntriesEx(
        handle, u"^.*$",
        [](const ShrEntryListRecordEx* record, void* context) {
          static_cast<std::vector<EntryState>*>(context)->push_back(
              {record->name, record->comment, record->modifiedTime, {}});
          return 1;
        },
        &entries);
    ShrLibraryClose(handle);
    for (EntryState& entry : entries) entry.data = Load(library, entry.name);
    return entries;
  }

  // w_orders stored with a comment and a binary entry, and compiled.
  void StoreOrders() {
    Store(m_app, u"w_orders.srw", kOrdersSource, u"The open orders", Sequence(kBinaryBytes));
    ASSERT_EQ(1, VmRegenerateEntry(m_session, m_app.c_str(), u"w_orders.win"));
  }

  // The export file of w_orders in the encoding, as bytes.
  std::string ExportOrders(DWORD encoding) {
    SetCurrentEntry(m_app, u"w_orders.win");
    qxlib::ExportEncodingWord() = encoding;
    std::u16string path = Path(u"out\\w_orders.srw");
    EXPECT_EQ(qxlib::kExportWritten, qxlib::WriteExportFile(&m_painter, path.c_str(), TRUE));
    qxlib::ExportEncodingWord() = 0;
    return HostContents("out/w_orders.srw");
  }

  // How many lines of the output window hold the text.
  size_t OutputShows(std::u16string_view text) {
    size_t count = 0;
    for (const std::u16string& tab : m_host->OutputTabs(u"Default"))
      for (const std::u16string& line : OutputLines(tab))
        if (line.find(text) != std::u16string::npos) ++count;
    return count;
  }
};

// Each damaged file, imported over a compiled window with a 10,001-byte binary, leaves every entry of the
// library as it was and tells the user: the import question for a file that does not read whole, the
// compiler's message for a source that does not compile.
TEST_F(ImportDamagedFilesTest, DamagedFileLeavesTheObjectAsItWas) {
  StoreOrders();
  std::string utf8 = ExportOrders(SHR_ENCODING_UTF8);
  std::string utf16 = ExportOrders(SHR_ENCODING_UNICODE_LE);
  size_t marker = utf8.find("Start of Orvanta Binary Data Section");
  ASSERT_NE(std::string::npos, marker);
  size_t thirdLine = utf8.find("\r\n00", utf8.find("\r\n00", utf8.find("\r\n00", marker) + 1) + 1);
  ASSERT_NE(std::string::npos, thirdLine);
  std::string badHex = utf8;
  badHex.replace(thirdLine + 10, 2, "ZZ");
  std::string garbage = "$QXExportHeader$w_orders.srw\r\n";
  for (int i = 0; i < 2000; ++i) garbage += static_cast<char>((i * 7919 + 13) % 251 + 1);

  enum class Shown { kQuestion, kCompileError };
  struct Case {
    const char* name;
    std::string file;
    Shown shown;
  };
  const Case kCases[] = {
      {"cut source", utf8.substr(0, utf8.find("il_orders = al_customer") + 12), Shown::kCompileError},
      {"cut binary", utf8.substr(0, utf8.size() - 3000), Shown::kQuestion},
      {"odd byte", utf16.substr(0, utf16.size() - 1001), Shown::kQuestion},
      {"bad hex", badHex, Shown::kQuestion},
      {"garbage body", garbage, Shown::kCompileError},
      {"header only", "$QXExportHeader$w_orders.srw\r\n", Shown::kCompileError},
  };
  const std::vector<EntryState> before = Snapshot(m_app);
  ASSERT_EQ(3u, before.size());
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    MakeFile("in/w_orders.srw", c.file);
    SetImportChoice(Path(u"in"), {u"w_orders.srw"});
    bool asked = false;
    if (c.shown == Shown::kQuestion)
      m_guard->On(automation::ModalKind::MessageBox, u"", [&](const automation::Modal& modal) {
        asked = modal.text.find(u"Import failed.") != std::u16string::npos;
        automation::ClickButton(modal.window, u"No");
      });
    size_t shownBefore = OutputShows(u"w_orders.win");
    PL_LibImportFiles(&m_painter, nullptr, m_app.c_str());
    EXPECT_EQ(before, Snapshot(m_app));
    EXPECT_NE(0xFFFF, VmLookupClass(m_session, m_app.c_str(), u"w_orders.win")) << "the class stays known";
    if (c.shown == Shown::kQuestion)
      EXPECT_TRUE(asked);
    else
      EXPECT_LT(shownBefore, OutputShows(u"w_orders.win")) << "the compiler's message is shown";
    EXPECT_TRUE(EngineExports().empty());
  }
}

// A user object whose new source does not compile stays listed and known with its old source, and the
// compiler's error line is in the output window.
TEST_F(ImportDamagedFilesTest, BrokenSourceOverAGoodClassKeepsTheClass) {
  const std::u16string good = u"global type u_customer from userobject\r\ninteger width = 200\r\nend type\r\n";
  Store(m_app, u"u_customer.sru", good, u"Customers");
  ASSERT_EQ(1, VmRegenerateEntry(m_session, m_app.c_str(), u"u_customer.udo"));
  const std::vector<EntryState> before = Snapshot(m_app);
  MakeFile("in/u_customer.sru", "$QXExportHeader$u_customer.sru\r\nglobal type u_customer from userobject\r\n"
                                "integer width = 200\r\nthis is not orvalang\r\nend type\r\n");
  SetImportChoice(Path(u"in"), {u"u_customer.sru"});
  PL_LibImportFiles(&m_painter, nullptr, m_app.c_str());
  EXPECT_EQ(before, Snapshot(m_app));
  EXPECT_EQ(good, LoadText(m_app, u"u_customer.sru"));
  VmResetSession(m_session);
  EXPECT_NE(0xFFFF, VmLookupClass(m_session, m_app.c_str(), u"u_customer.udo"));
  EXPECT_LT(0u, OutputShows(m_app + u"(u_customer.udo) line 3: unexpected"));
}

}  // namespace
