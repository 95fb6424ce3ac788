// Exporting an entry through the save dialog: the name and filter it proposes, the encoding it remembers,
// a declined replacement that asks again, its Help, and every kind of entry exported in each encoding and
// imported back through the destination box as it was.
#include <automation.h>
#include <qxsys190.h>
#include <qxsys190/ide_messages.h>
#include <qxsys190/profile.h>
#include <win/dlgs.h>
#include <win/text.h>

#include "entrydialogs/exportfile/export_file.h"
#include "entrydialogs/exportimport/export_import.h"
#include "export_import_fixture.h"

namespace {

using exportimport::Bytes;
using exportimport::ExportImportTest;

// Reads at most MAX_PATH - 1 characters. The buffer starts zeroed, so a failed read gives an empty
// string rather than leftover stack contents.
std::u16string ControlText(HWND root, int id) {
  WCHAR buffer[MAX_PATH] = {};
  GetWindowTextW(automation::FindControl(root, id), buffer, MAX_PATH);
  return buffer;
}

// Gives the text of the selected row, or an empty string when nothing is selected.
std::u16string ComboText(HWND root, int id) {
  HWND combo = automation::FindControl(root, id);
  LRESULT row = SendMessageW(combo, CB_GETCURSEL, 0, 0);
  WCHAR buffer[MAX_PATH] = {};
  // CB_GETCURSEL answers CB_ERR, which is -1, when no row is selected, and that is not an index to
  // ask for. CB_GETLBTEXT takes no buffer size, so the row's text must fit in MAX_PATH characters.
  if (row >= 0) SendMessageW(combo, CB_GETLBTEXT, row, reinterpret_cast<LPARAM>(buffer));
  return buffer;
}

// What the export dialog showed when it opened.
struct Shown {
  std::u16string name, filter, encoding;
};

class ExportDialogTest : public ExportImportTest {
 protected:
  // Answers the next export dialog: notes what it shows, picks the encoding row (-1 leaves it), and chooses
  // the file (empty: Cancel).
  void AnswerExport(Shown* shown, int encodingRow, std::u16string file) {
    // The handler runs later, when the dialog opens inside the export call, so its arguments are
    // captured by value. Only the pointer to Shown reaches back to the caller, whose object must
    // outlive that export.
    m_guard->On(automation::ModalKind::FileDialog, u"Export Library Entry",
                [shown, encodingRow, file](const automation::Modal& modal) {
                  // Noted before the encoding row is changed, so that Shown holds the state in
                  // which the dialog opened and not the choice made here.
                  if (shown) {
                    *shown = {ControlText(modal.window, edt1), ComboText(modal.window, cmb1),
                              ComboText(modal.window, qxlib::kExportEncodingCombo)};
                  }
                  if (encodingRow >= 0) {
                    HWND combo = automation::FindControl(modal.window, qxlib::kExportEncodingCombo);
                    EXPECT_TRUE(automation::SelectRow(combo, encodingRow));
                  }
                  if (file.empty())
                    automation::ClickButton(modal.window, u"Cancel");
                  else
                    EXPECT_TRUE(automation::ChooseFiles(modal.window, {file}));
                });
  }
  // Asks the reader to detect the encoding and returns what it puts in the in-out argument. The
  // text read into the small block is not looked at.
  DWORD EncodingOfFile(const std::u16string& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    DWORD encoding = SHR_ENCODING_DETECT;
    WCHAR block[64] = {};
    void* address = block;
    ShrFileReadText(nullptr, 0, file, &address, 32, 1, &encoding, 0);
    CloseHandle(file);
    return encoding;
  }
};

// Two exports in a row. The first opens with nothing stored and picks row 3. The second leaves the
// box alone, so the encoding it shows and writes must come from what the first one stored.
TEST_F(ExportDialogTest, TheDialogProposesNameAndFilterAndRemembersTheEncoding) {
  // The name is 2 + 48 = 50 characters long, past the 40 the dialog proposes. The proposal keeps
  // "w_" and 38 of the letters, then adds ".srw", 44 characters in all.
  std::u16string object = u"w_" + std::u16string(48, u'a');
  Store(m_app, object + u".srw", u"global type w from window\r\nend type\r\n");
  SetCurrentEntry(m_app, object + u".win");
  Shown first, second;
  AnswerExport(&first, 3, Path(u"out\\first.srw"));
  ExportEntryWithDialog(&m_painter);
  EXPECT_EQ(object.substr(0, 40) + u".srw", first.name);
  EXPECT_EQ(u"Window (*.srw)", first.filter);
  EXPECT_EQ(u"Unicode LE", first.encoding) << "nothing stored yet";
  // The profile holds the row number plus one: row 3 is stored as 4. That leaves 0, the default
  // given here, to mean that nothing is stored.
  EXPECT_EQ(4, SysReadProfileInt(m_context, u"library", u"ExportEncodingDefault", 0));
  EXPECT_EQ(static_cast<DWORD>(SHR_ENCODING_UTF8), EncodingOfFile(Path(u"out\\first.srw")));
  EXPECT_EQ(Path(u"out\\"), std::u16string(m_painter.exportDialogDirectory));

  AnswerExport(&second, -1, Path(u"out\\second.srw"));
  ExportEntryWithDialog(&m_painter);
  EXPECT_EQ(u"UTF8", second.encoding);
  EXPECT_EQ(static_cast<DWORD>(SHR_ENCODING_UTF8), EncodingOfFile(Path(u"out\\second.srw")));
}

// Kinds are offered with their own filter and extension; a name typed without one gets the kind's.
TEST_F(ExportDialogTest, EachKindIsOfferedWithItsFilter) {
  // Here entry is the name made current, with its compiled suffix, and source is the name its text
  // is stored under and the one the dialog must propose.
  struct Case {
    std::u16string entry, source, filter;
  } cases[] = {
      {u"x_proxy.xxy", u"x_proxy.srx", u"Proxy (*.srx)"},
      {u"d_orders.gto", u"d_orders.srd", u"Gridlets (*.srd)"},
      {u"p_copy.pip", u"p_copy.srp", u"Data PipeLines (*.srp)"},
      {u"u_base.udo", u"u_base.sru", u"UserObject (*.sru)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.entry));
    Store(m_app, c.source, u"text of " + c.source);
    SetCurrentEntry(m_app, c.entry);
    Shown shown;
    // The name is typed without an extension. For "x_proxy.srx" it is "typed_x_proxy", and the
    // file looked for afterwards is "typed_x_proxy.srx", so the extension must have come from the
    // kind.
    std::u16string typed = u"typed_" + c.source.substr(0, c.source.find(u'.'));
    AnswerExport(&shown, -1, Path(u"out\\" + typed));
    ExportEntryWithDialog(&m_painter);
    EXPECT_EQ(c.filter, shown.filter);
    EXPECT_EQ(c.source, shown.name);
    std::u16string written = Path(u"out\\" + typed + c.source.substr(c.source.find(u'.')));
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(written.c_str())) << text::ToUtf8(written);
  }
}

// "Replace it?" declined: the dialog comes again, and Cancel then leaves the old file as it was.
TEST_F(ExportDialogTest, ADeclinedReplacementAsksAgainAndCancelExportsNothing) {
  Store(m_app, u"w_main.srw", u"global type w_main from window\r\nend type\r\n");
  SetCurrentEntry(m_app, u"w_main.win");
  MakeFile("out/w_main.srw", "old contents");
  // The answers are set up in the order the boxes appear: the dialog, the question, the dialog
  // again. The first dialog's contents do not matter here, hence the null.
  AnswerExport(nullptr, -1, Path(u"out\\w_main.srw"));
  m_guard->OnMessageBox(u"This file already exists. Replace it?", IDNO);
  Shown again;
  AnswerExport(&again, -1, u"");
  ExportEntryWithDialog(&m_painter);
  EXPECT_EQ(u"w_main.srw", again.name);
  EXPECT_EQ("old contents", HostContents("out/w_main.srw"));
}

// A file that cannot be written reports 30256 and asks for another.
TEST_F(ExportDialogTest, AFailedExportTellsWhyAndAsksAgain) {
  Store(m_app, u"w_main.srw", u"global type w_main from window\r\nend type\r\n");
  SetCurrentEntry(m_app, u"w_main.win");
  MakeFile("out/w_main.srw", "read only");
  // The read-only attribute makes the replacement fail even though the question is answered with
  // Yes, which leads to the failure message and a second dialog.
  SetFileAttributesW(Path(u"out\\w_main.srw").c_str(), FILE_ATTRIBUTE_READONLY);
  AnswerExport(nullptr, -1, Path(u"out\\w_main.srw"));
  m_guard->OnMessageBox(u"This file already exists. Replace it?", IDYES);
  m_guard->OnMessageBox(u"Export of library entry failed.", IDOK);
  AnswerExport(nullptr, -1, Path(u"out\\w_other.srw"));
  ExportEntryWithDialog(&m_painter);
  EXPECT_EQ("read only", HostContents("out/w_main.srw"));
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(Path(u"out\\w_other.srw").c_str()));
  // Windows refuses to delete a read-only file, so the attribute must not outlive the test.
  SetFileAttributesW(Path(u"out\\w_main.srw").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(ExportDialogTest, HelpShowsTheExportTopic) {
  Store(m_app, u"w_main.srw", u"global type w_main from window\r\nend type\r\n");
  SetCurrentEntry(m_app, u"w_main.win");
  // Taking the events empties the record, so what is counted below comes from this export alone.
  qxsys::TakeIdeEvents();
  m_guard->On(automation::ModalKind::FileDialog, u"Export Library Entry", [](const automation::Modal& modal) {
    // Help leaves the dialog open, so Cancel is still needed to end the modal call.
    automation::Click(automation::FindControl(modal.window, pshHelp));
    automation::ClickButton(modal.window, u"Cancel");
  });
  ExportEntryWithDialog(&m_painter);
  // Events of other calls are passed over. Comparing the whole list demands exactly one Help call,
  // so a topic shown twice fails as well as a wrong one.
  std::vector<UINT> helps;
  for (const qxsys::IdeEvent& event : qxsys::TakeIdeEvents())
    if (event.call == "SysShowDialogHelp") helps.push_back(event.message);
  EXPECT_EQ(std::vector<UINT>{qxlib::kExportHelpTopic}, helps);
}

// The encoding box sits one row below the file-type controls, at their left edges and widths.
TEST_F(ExportDialogTest, TheEncodingBoxIsPlacedBelowTheFileType) {
  Store(m_app, u"w_main.srw", u"global type w_main from window\r\nend type\r\n");
  SetCurrentEntry(m_app, u"w_main.win");
  RECT name{}, typeLabel{}, typeCombo{}, label{}, combo{};
  // Capturing by reference works because the handler runs within the export call below, while the
  // rectangles are still in scope.
  m_guard->On(automation::ModalKind::FileDialog, u"Export Library Entry", [&](const automation::Modal& modal) {
    GetWindowRect(automation::FindControl(modal.window, stc3), &name);
    GetWindowRect(automation::FindControl(modal.window, stc2), &typeLabel);
    GetWindowRect(automation::FindControl(modal.window, cmb1), &typeCombo);
    GetWindowRect(automation::FindControl(modal.window, qxlib::kExportEncodingLabel), &label);
    GetWindowRect(automation::FindControl(modal.window, qxlib::kExportEncodingCombo), &combo);
    automation::ClickButton(modal.window, u"Cancel");
  });
  ExportEntryWithDialog(&m_painter);
  // The row height is measured from the dialog itself: with the name label at 300 and the type
  // label at 326 it is 26, and the encoding label belongs at 352.
  int row = typeLabel.top - name.top;
  // If the handler never ran, the rectangles are all zero and the comparisons below would hold
  // trivially. Requiring a positive row height rules that out.
  ASSERT_GT(row, 0);
  EXPECT_EQ(typeLabel.left, label.left);
  EXPECT_EQ(typeLabel.top + row, label.top);
  EXPECT_EQ(typeLabel.right - typeLabel.left, label.right - label.left);
  EXPECT_EQ(typeCombo.left, combo.left);
  EXPECT_EQ(typeCombo.top + row, combo.top);
  EXPECT_EQ(typeCombo.right - typeCombo.left, combo.right - combo.left);
}

// Every kind, exported through the dialog in each encoding in turn, with binary parts of several sizes, and
// imported back in one run: sources, comments and binaries as they were, but what the file drops.
TEST_F(ExportDialogTest, EveryKindSurvivesExportAndImport) {
  // The letter makes the source name, ".sr" and the letter, while the suffix names the compiled
  // entry. The last field is the size in bytes of the binary part, with 0 for an empty one.
  struct Case {
    std::u16string object;
    WCHAR letter;
    std::u16string suffix;
    std::u16string source;
    size_t binary;
  } cases[] = {
      {u"a_demo", u'a', u"apl", u"global type a_demo from application\r\nend type\r\n", 0},
      {u"d_orders", u'd', u"gto", u"gridlet(units=0)\r\ncolumn(name=id type=long)\r\n", 1},
      {u"f_demo", u'f', u"fun",
       u"global type f_demo from globalfunction\r\nend type\r\nglobal function long f_demo ()\r\nreturn 0\r\n"
       u"end function\r\n",
       3},
      {u"j_build", u'j', u"jjj", u"project text ~ with a tilde ", 4},
      {u"m_demo", u'm', u"men", u"global type m_demo from menu\r\nend type\r\n", 5},
      {u"p_copy", u'p', u"pip", u"pipeline text\r\n", 10000},
      {u"q_all", u'q', u"qry", std::u16string(u"SELECT 1 \0", 10), 0},
      {u"s_demo", u's', u"str", u"global type s_demo from structure\r\nlong a\r\nend type\r\n", 0},
      {u"u_demo", u'u', u"udo", u"global type u_demo from userobject\r\nend type\r\n", 7},
      {u"w_demo", u'w', u"win", u"global type w_demo from window\r\nend type\r\n", 0},
      {u"x_demo", u'x', u"xxy", u"global type x_demo from proxyobject\r\nend type\r\n", 0},
  };
  std::vector<std::u16string> files;
  int row = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.object));
    Bytes binary(c.binary);
    // The values run 1, 14, 27 and wrap at 256. As 13 is odd, they pass through all 256 byte
    // values before repeating, so the 10000-byte part covers each of them.
    for (size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<unsigned char>(i * 13 + 1);
    std::u16string source = c.object + u".sr" + c.letter;
    // The comment holds a tilde and a lone carriage return on purpose: both have to be escaped to
    // fit on the file's single comment line.
    Store(m_other, source, c.source, u"comment of " + c.object + u"\rwith ~ and a break", binary);
    SetCurrentEntry(m_other, c.object + u"." + c.suffix);
    // The four encoding rows are taken in turn over the eleven kinds, so each row is used at least
    // twice.
    AnswerExport(nullptr, row++ % 4, Path(u"out\\" + source));
    ExportEntryWithDialog(&m_painter);
    files.push_back(source);
  }
  SetImportChoice(Path(u"out"), files);
  PL_LibImportFiles(&m_painter, nullptr, m_app.c_str());
  for (const Case& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.object));
    std::u16string source = c.object + u".sr" + c.letter;
    std::u16string expected = c.source;
    // A final NUL is dropped, and a blank before it too: the 10 characters of "SELECT 1 \0" come
    // back as the 8 of "SELECT 1". The blank at the end of the j_build text has no NUL after it
    // and must stay, which is why the second step looks at the original's last character.
    if (!expected.empty() && expected.back() == u'\0') expected.pop_back();
    if (!expected.empty() && expected.back() == u' ' && c.source.back() == u'\0') expected.pop_back();
    std::u16string comment;
    Bytes text = Load(m_app, source, nullptr, &comment);
    EXPECT_EQ(expected, std::u16string(reinterpret_cast<const char16_t*>(text.data()), text.size() / 2));
    EXPECT_EQ(u"comment of " + c.object + u"\rwith ~ and a break", comment);
    // Both libraries are asked the same way, so a kind without binary data must look the same in
    // the destination as in the library it came from.
    EXPECT_EQ(Load(m_other, c.object + u".bin"), Load(m_app, c.object + u".bin"));
    EXPECT_TRUE(Holds(m_app, c.object + u"." + c.suffix)) << "compiled or kept in step";
  }
  EXPECT_EQ(std::size(cases), EngineExports().size());
}

}  // namespace
