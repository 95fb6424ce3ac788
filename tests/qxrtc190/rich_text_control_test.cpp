// The rich-text control as the browser's print view uses it: loaded by name, created with its creation record
// and the machine's settings, asked for the whole document and the selection as RTF, and printed; what it
// answers reads back as the text it shows.
#include <qxrtc190.h>
#include <qxvm190.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "rtf_text.h"
#include "testkit/printed_jobs.h"
#include "testkit/testkit.h"

namespace {

// A document as the browser writes it: information, a font table with a symbol font, pictures, tabs.
constexpr std::u16string_view kBrowserDocument = uR"({\rtf1\ansi
{\info
{\author Quindle}
{\version1}
{\title QX Browser Output}
{\creatim\yr2024\mo5\dy1\hr9\min30}}
{\fonttbl{\f0\froman\fcharset0\fprq2 Times New Roman;}{\f1\fswiss Helvetica;}{\f2\froman\fcharset2\fprq2 Symbol;}}
\deff0 
\pard 
\deftab300\cbn0\cfn4\ql \par 
{\cf0\b\f1\qc\fs52 Orv\cf15 anta}{\f2\fs28\b0\cf0\super \'e2}\par
{\cf0\i\f0\qc\fs38 Documentation:Browser Output}\par
{\tab\cf1\f0\b\fs28\ul Window List}\par
\pard 
\plain \f1 \fs16 \tab {{\pict\wmetafile8\picwgoal250\pichgoal250 \picbmp\picbpp4 0100090000036a00}}  w_main 
\par 
\tab \tab  cb_ok {\b \{braces\} \\ \u8364?}
\par 
\par })";

constexpr std::u16string_view kBrowserText =
    u"\r\nOrvanta\uF0E2\r\nDocumentation:Browser Output\r\n\tWindow List\r\n\t  w_main \r\n"
    u"\t\t cb_ok {braces} \\ \u20AC\r\n\r\n";

// The creation record with the values the print view passes.
RtfCreateParams BrowserParams(LPCWSTR text, const void* settings) {
  RtfCreateParams params;
  // Clears the fields that are not set below, so the control never reads stray values from them.
  std::memset(&params, 0, sizeof(params));
  params.frameColor = 0x00C0C0C0;
  params.readOnly = 1;
  params.wordWrap = 1;
  params.keepSelection = 1;
  // The record holds the pointers alone, so text and settings must live until the control has been
  // created.
  params.text = text;
  params.backColor = 0x00FFFFFF;
  params.zoom = 1000;
  params.marginLeft = 1250;
  params.marginTop = 750;
  params.marginRight = 1500;
  params.marginBottom = 750;
  params.settings = settings;
  return params;
}

// Gives each test the loaded control library, a popup window to hold the controls and the
// machine's settings. The settings come last in the setup and are what the document overload of
// Create passes on.
class RichTextControlTest : public testkit::DriveSandbox {
 protected:
  void SetUp() override {
    DriveSandbox::SetUp();
    m_module = LoadLibraryW(u"qxrtc190.dll");
    ASSERT_NE(nullptr, m_module);
    m_dialog = CreateWindowExW(0, u"Static", u"Document...", WS_POPUP, 0, 0, 600, 400, nullptr, nullptr, nullptr,
                               nullptr);
    ASSERT_EQ(1, VmGetRichTextSettings(nullptr, &m_settings));
  }
  void TearDown() override {
    // Destroying the popup destroys the child controls in it, which has to happen while the
    // library with their window procedure is still loaded.
    DestroyWindow(m_dialog);
    FreeLibrary(m_module);
    DriveSandbox::TearDown();
  }

  // Passes the record, or null, as the creation parameter. The cast is needed because
  // CreateWindowExW takes a pointer to non-const data.
  HWND Create(const RtfCreateParams* params) {
    return CreateWindowExW(0, RTC_CONTROL_CLASS, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_BORDER, 6, 6,
                           500, 300, m_dialog, nullptr, m_module, const_cast<RtfCreateParams*>(params));
  }
  HWND Create(std::u16string_view document) {
    // A string view need not end in a zero, and the record wants a terminated string, so the
    // document is copied into the member first.
    m_text.assign(document);
    RtfCreateParams params = BrowserParams(m_text.c_str(), &m_settings);
    return Create(&params);
  }

  static std::u16string ShownText(HWND control) {
    // One unit more than the length, because GetWindowTextW also writes a terminator. It answers
    // the count without that terminator, and the resize cuts the spare unit off: 93 units of text
    // need a buffer of 94.
    std::u16string text(static_cast<size_t>(GetWindowTextLengthW(control)) + 1, u'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    return text;
  }

  // The whole document into a block of twice the length in bytes, as the print view sizes it.
  static std::u16string WholeDocument(HWND control) {
    // The answer counts the terminator, and 0 means there is no document. For {\rtf1 created}, 15
    // units long, it is 16, and the copy below then answers 15.
    auto length = static_cast<size_t>(SendMessageW(control, RTC_GETRTFLENGTH, 0, 0));
    if (length == 0) return u"<none>";
    // The filler is not zero, so the terminator that ends the returned string has to be one the
    // control wrote.
    std::vector<char16_t> block(length, u'\x7F');
    // A capacity of 0 sets no limit here; the block is already as large as the length asked for.
    LRESULT copied = SendMessageW(control, RTC_GETRTF, 0, reinterpret_cast<LPARAM>(block.data()));
    EXPECT_EQ(static_cast<LRESULT>(length - 1), copied);
    return block.data();
  }

  // Works like WholeDocument for the selected part, but this message takes the address of a
  // pointer to the block, not the block itself. With nothing selected the length is 0 and the
  // answer is the marker text.
  static std::u16string SelectedDocument(HWND control) {
    auto length = static_cast<size_t>(SendMessageW(control, RTC_GETSELRTFLENGTH, 0, 0));
    if (length == 0) return u"<none>";
    std::vector<char16_t> block(length, u'\x7F');
    LPWSTR work = block.data();
    LRESULT copied = SendMessageW(control, RTC_GETSELRTF, 0, reinterpret_cast<LPARAM>(&work));
    EXPECT_EQ(static_cast<LRESULT>(length - 1), copied);
    return block.data();
  }

  // The text of the last job the printer printed, after its heading; the title in *title.
  // The text of the last job printed, and its title line.
  static std::string LastPrintedJob(std::string* title) {
    // Jobs printed earlier stay in the list, so the newest is taken from its end. The marker texts
    // for a missing job or heading match no expected print, and the title is left untouched with
    // them.
    std::vector<std::string> jobs = testkit::PrintedJobs();
    if (jobs.empty()) return "<nothing printed>";
    const std::string& contents = jobs.back();
    // The heading ends at the first blank line and its first line is the title. With "Title:
    // Document..." and nothing else in the heading, the break is found at 18 and the text starts
    // at 20.
    size_t body = contents.find("\n\n");
    if (body == std::string::npos) return "<no heading>";
    *title = contents.substr(0, contents.find('\n'));
    return contents.substr(body + 2);
  }

  HMODULE m_module = nullptr;
  HWND m_dialog = nullptr;
  // Passed to the controls by address. The printing test copies it to make its variants.
  VmRichTextSettings m_settings{};
  // Backs the text pointer of the creation record; the next Create from a document overwrites it.
  std::u16string m_text;
};

TEST_F(RichTextControlTest, TheWholeDocumentComesBackAndReadsAsTheTextShown) {
  HWND control = Create(kBrowserDocument);
  ASSERT_NE(nullptr, control);
  m_text.assign(u"changed after creation");  // the control took its own copy

  EXPECT_EQ(kBrowserText, ShownText(control));
  // The length is one more than the document, for the terminator.
  EXPECT_EQ(static_cast<LRESULT>(kBrowserDocument.size() + 1), SendMessageW(control, RTC_GETRTFLENGTH, 0, 0));
  std::u16string whole = WholeDocument(control);
  EXPECT_EQ(kBrowserDocument, whole);
  // The control and the reader must agree on what one document says, whichever of them reads it.
  EXPECT_EQ(ShownText(control), qxrtc::RtfPlainText(whole));
}

TEST_F(RichTextControlTest, AKeptDocumentIsShownInPlaceOfTheOneItWasCreatedWith) {
  HWND control = Create(uR"({\rtf1 created})");
  ASSERT_NE(nullptr, control);
  // Makes a selection in the first document, so that the check for an empty one after the exchange
  // means something.
  SendMessageW(control, EM_SETSEL, 0, 3);
  // The caller's block: the document, then what lies past the length given.
  std::u16string kept = std::u16string(kBrowserDocument) + u"{\\rtf1 past the length}";
  // The length goes in the first parameter and leaves out any terminator. The text behind it is a
  // document too, so reading too far would show in the comparisons below.
  EXPECT_EQ(1, SendMessageW(control, RTC_SHOWKEPTRTF, kBrowserDocument.size(), reinterpret_cast<LPARAM>(kept.data())));

  EXPECT_EQ(kBrowserText, ShownText(control));
  EXPECT_EQ(kBrowserDocument, WholeDocument(control));
  EXPECT_EQ(0, SendMessageW(control, RTC_GETSELRTFLENGTH, 0, 0)) << "the old selection went with the old document";
  SendMessageW(control, EM_SETSEL, 2, 9);
  // Units 2 to 9 are the seven of Orvanta, so the new document can be selected from as the created
  // one could.
  EXPECT_EQ(kBrowserText.substr(2, 7), qxrtc::RtfPlainText(SelectedDocument(control)));
  // The control reads the caller's block, not a copy of it.
  kept[kBrowserDocument.find(u"w_main")] = u'W';
  // The change made in the block shows up in the answer, which means the block has to outlive its
  // use by the control.
  EXPECT_NE(std::u16string::npos, WholeDocument(control).find(u"W_main"));

  // A null block with a length of 5 is accepted and answers 1, but it leaves the control without a
  // document.
  EXPECT_EQ(1, SendMessageW(control, RTC_SHOWKEPTRTF, 5, 0));
  EXPECT_EQ(u"", ShownText(control)) << "no block: no document";
  EXPECT_EQ(0, SendMessageW(control, RTC_GETRTFLENGTH, 0, 0));
  EXPECT_EQ(u"<none>", WholeDocument(control));
}

// Runs the checks of the test above on bytes of the code page. Shown text, length and document
// must come back as those of the UTF-16 document the bytes stand for.
TEST_F(RichTextControlTest, AKeptDocumentOfBytesIsShownAndGivenBackAsTheDocumentItConvertsTo) {
  HWND control = Create(uR"({\rtf1 created})");
  ASSERT_NE(nullptr, control);
  const struct {
    const char* name;
    std::u16string document;
  } cases[] = {
      {"a 7-bit document", std::u16string(kBrowserDocument)},
      {"code page text", u"{\\rtf1 caf\u00E9 {\\b \u00E9t\u00E9}\\par \\'e9}"},
  };
  // The callers' blocks, which outlive what the control shows of them.
  std::string blocks[std::size(cases)];
  // Both rounds use one control, so the second also replaces a kept document of bytes by another.
  // Each round has its own block, because the control may still read the earlier one until then.
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.name);
    SendMessageW(control, EM_SETSEL, 0, 3);
    // The caller's block: the document, then what lies past the length given.
    std::string& kept = blocks[i];
    kept = text::ToAnsi(c.document);
    // Taken before the tail is added, so that the tail lies outside the document.
    const size_t length = kept.size();
    kept += "{\\rtf1 past the length}";
    EXPECT_EQ(1, SendMessageW(control, RTC_SHOWKEPTRTFBYTES, length, reinterpret_cast<LPARAM>(kept.data())));
    EXPECT_EQ(qxrtc::RtfPlainText(c.document), ShownText(control));
    // Counted in UTF-16 units with the terminator, not in the bytes of the block.
    EXPECT_EQ(static_cast<LRESULT>(c.document.size() + 1), SendMessageW(control, RTC_GETRTFLENGTH, 0, 0));
    EXPECT_EQ(c.document, WholeDocument(control));
    EXPECT_EQ(0, SendMessageW(control, RTC_GETSELRTFLENGTH, 0, 0)) << "the old selection went with the old document";
    SendMessageW(control, EM_SETSEL, 1, 4);
    // Three units from the second on: in the code page case these are the letters "af" and the
    // accented e.
    EXPECT_EQ(ShownText(control).substr(1, 3), qxrtc::RtfPlainText(SelectedDocument(control)));
    // The control reads the caller's block, not a copy of it.
    kept[c.document.find(u"rtf1")] = 'R';
    EXPECT_NE(std::u16string::npos, WholeDocument(control).find(u"Rtf1"));
  }
  EXPECT_EQ(1, SendMessageW(control, RTC_SHOWKEPTRTFBYTES, 5, 0));
  EXPECT_EQ(u"", ShownText(control)) << "no block: no document";
  EXPECT_EQ(0, SendMessageW(control, RTC_GETRTFLENGTH, 0, 0));
  EXPECT_EQ(u"<none>", WholeDocument(control));
}

TEST_F(RichTextControlTest, ADocumentFromASourceIsWrittenOnceWhenFirstNeededAndAnsweredAsKeptBytes) {
  HWND control = Create(uR"({\rtf1 created})");
  ASSERT_NE(nullptr, control);
  // Counts how often the control asks for the bytes, which is what this test is about.
  struct Source {
    std::string bytes;
    int asked = 0;
  } source{text::ToAnsi(u"{\\rtf1 caf\u00E9 {\\b \u00E9t\u00E9}\\par \\'e9}")};
  const std::u16string document = text::FromAnsi(source.bytes);
  // The lambda captures nothing and finds its state through the context pointer. It writes exactly
  // the announced number of bytes and adds no terminator.
  RtfDocumentSource writer{&source, [](void* context, char* out) {
                             auto* s = static_cast<Source*>(context);
                             ++s->asked;
                             std::memcpy(out, s->bytes.data(), s->bytes.size());
                           }};
  // The size is given up front while the bytes are still unwritten, and the source record is
  // passed by address.
  EXPECT_EQ(1, SendMessageW(control, RTC_SHOWRTFSOURCE, source.bytes.size(), reinterpret_cast<LPARAM>(&writer)));
  EXPECT_EQ(0, source.asked) << "nothing needed the bytes yet";
  EXPECT_EQ(qxrtc::RtfPlainText(document), ShownText(control));
  EXPECT_EQ(static_cast<LRESULT>(document.size() + 1), SendMessageW(control, RTC_GETRTFLENGTH, 0, 0));
  EXPECT_EQ(document, WholeDocument(control));
  SendMessageW(control, EM_SETSEL, 1, 4);
  EXPECT_EQ(ShownText(control).substr(1, 3), qxrtc::RtfPlainText(SelectedDocument(control)));
  // Text, length, whole document and selection were each asked for by now, and they shared the one
  // writing.
  EXPECT_EQ(1, source.asked) << "written once";

  EXPECT_EQ(1, SendMessageW(control, RTC_SHOWRTFSOURCE, 5, 0));
  EXPECT_EQ(u"", ShownText(control)) << "no source: no document";
  EXPECT_EQ(0, SendMessageW(control, RTC_GETRTFLENGTH, 0, 0));
}

TEST_F(RichTextControlTest, TheSelectionComesBackAsADocumentOfTheSelectedText) {
  HWND control = Create(kBrowserDocument);
  ASSERT_NE(nullptr, control);
  const std::u16string text = ShownText(control);
  struct Case {
    const char* name;
    int first;
    int last;
    size_t from;
    size_t to;  // of the text; from == to: nothing selected
  };
  // The order of the rows matters: "cleared" expects the caret at 4, where the row before it left
  // the selection. Ends given backwards are put in order, and ends past the text are cut to its
  // length, so 5 to 100000 becomes 5 to 93.
  const Case cases[] = {
      {"everything", 0, -1, 0, text.size()},
      {"a word", 2, 9, 2, 9},
      {"given backwards", 9, 2, 2, 9},
      {"across lines and tabs", 9, 47, 9, 47},
      {"half a line end", 1, 3, 1, 3},
      {"escapes and symbols", 78, static_cast<int>(text.size()), 78, text.size()},
      {"past the end", 5, 100000, 5, text.size()},
      {"an empty range", 4, 4, 4, 4},
      {"cleared", -1, 0, 4, 4},
      {"after the end", 100000, 100001, text.size(), text.size()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SendMessageW(control, EM_SETSEL, static_cast<WPARAM>(c.first), c.last);
    // 99 lies beyond the 93 units of the text, so a value the control failed to fill in would not
    // pass for an answer.
    DWORD first = 99, last = 99;
    SendMessageW(control, EM_GETSEL, reinterpret_cast<WPARAM>(&first), reinterpret_cast<LPARAM>(&last));
    EXPECT_EQ(c.from, first);
    EXPECT_EQ(c.to, last);
    // An empty range has no document at all, rather than an RTF document without text.
    if (c.from == c.to) {
      EXPECT_EQ(0, SendMessageW(control, RTC_GETSELRTFLENGTH, 0, 0));
      EXPECT_EQ(u"<none>", SelectedDocument(control));
      continue;
    }
    std::u16string selected = SelectedDocument(control);
    EXPECT_TRUE(selected.starts_with(u"{\\rtf1")) << text::ToUtf8(selected);
    EXPECT_EQ(text.substr(c.from, c.to - c.from), qxrtc::RtfPlainText(selected));
  }
}

// A copied selection keeps the fonts, sizes, styles and colours the document shows its parts in: a bold heading
// and the plain line below it read back, through the reader, as they were shown.
TEST_F(RichTextControlTest, ACopiedSelectionKeepsTheFormatsItsPartsAreShownIn) {
  HWND control = Create(kBrowserDocument);
  ASSERT_NE(nullptr, control);
  const size_t first = kBrowserText.find(u"Window List");
  // The six units of w_main are added so that the selection ends behind the word: it runs from 43
  // to 65.
  const size_t last = kBrowserText.find(u"w_main") + 6;
  SendMessageW(control, EM_SETSEL, first, last);
  const std::u16string copied = SelectedDocument(control);
  const qxrtc::RtfContent read = qxrtc::RtfRead(copied);
  // The formats are looked up by position in the text, so the text has to be right before they
  // mean anything.
  ASSERT_EQ(kBrowserText.substr(first, last - first), read.plain);
  // Where each stretch of the copy stands, and what it looks like.
  auto formatAt = [&](std::u16string_view what) {
    // Searches the copy's own text, where Window List stands at 0 and w_main at 16. The run has to
    // hold the whole stretch, so a word split between two runs is reported as a failure.
    const size_t at = read.plain.find(what);
    for (const qxrtc::RtfRun& run : read.runs)
      if (at != std::u16string::npos && run.start <= at && at + what.size() <= run.start + run.length) return run.format;
    ADD_FAILURE() << "no one run holds " << text::ToUtf8(what);
    return qxrtc::RtfFormat{};
  };
  // These are the values of \cf1\f0\b\fs28 in front of the heading.
  qxrtc::RtfFormat heading;
  heading.font = 0;
  heading.size = 28;
  heading.bold = true;
  heading.color = 1;
  EXPECT_EQ(heading, formatAt(u"Window List"));
  // In the document \plain comes before \f1 and \fs16, so bold and colour are back at their
  // defaults and are left unset here.
  qxrtc::RtfFormat line;
  line.font = 1;
  line.size = 16;
  EXPECT_EQ(line, formatAt(u"w_main"));
  // The fonts are named as the document names them: font 2 is still the symbol font.
  EXPECT_NE(std::u16string::npos,
            copied.find(u"{\\fonttbl{\\f0\\froman\\fcharset0\\fprq2 Times New Roman;}{\\f1\\fswiss Helvetica;}"));
}

TEST_F(RichTextControlTest, ACopyKeepsToTheCapacityItIsGiven) {
  HWND control = Create(uR"({\rtf1 abc})");
  ASSERT_NE(nullptr, control);
  char16_t buffer[8];
  // The marks show afterwards which units the control has written.
  std::fill(std::begin(buffer), std::end(buffer), u'#');
  // The capacity includes the terminator: with 5 the control copies four units and a zero, and the
  // sixth unit keeps its mark.
  EXPECT_EQ(4, SendMessageW(control, RTC_GETRTF, 5, reinterpret_cast<LPARAM>(buffer)));
  EXPECT_EQ(u"{\\rt", std::u16string(buffer));
  EXPECT_EQ(u'#', buffer[5]);

  SendMessageW(control, EM_SETSEL, 0, -1);
  LPWSTR work = buffer;
  // The same rule holds for the selection: a capacity of 3 gives two units and the terminator.
  EXPECT_EQ(2, SendMessageW(control, RTC_GETSELRTF, 3, reinterpret_cast<LPARAM>(&work)));
  EXPECT_EQ(u"{\\", std::u16string(buffer));
  EXPECT_EQ(0, SendMessageW(control, RTC_GETRTF, 0, 0)) << "no buffer";
  EXPECT_EQ(0, SendMessageW(control, RTC_GETSELRTF, 0, 0)) << "no pointer";
  work = nullptr;
  EXPECT_EQ(0, SendMessageW(control, RTC_GETSELRTF, 0, reinterpret_cast<LPARAM>(&work))) << "a null pointer";
}

TEST_F(RichTextControlTest, PrintingPrintsTheTextWithTabStopsFromTheSettings) {
  VmRichTextSettings four = m_settings;
  four.tabColumns = 4;
  // Copied from the block with four columns, so a control that ignored the wrong size would print
  // stops of four. The expected stops of eight show that the whole block is passed over.
  VmRichTextSettings wrongSize = four;
  wrongSize.size = 100;
  struct Case {
    const char* name;
    const void* settings;
    std::string printed;
  };
  // With stops of eight, "a" is followed by seven blanks and "b" stands in column 8; with stops of
  // four it is three blanks and column 4. The two \par in a row print an empty line.
  const Case cases[] = {
      {"the machine's settings", &m_settings, "a       b\n        c\n\nlast\n"},
      {"tab stops of four", &four, "a   b\n    c\n\nlast\n"},
      {"no settings", nullptr, "a       b\n        c\n\nlast\n"},
      {"a block that is not the settings", &wrongSize, "a       b\n        c\n\nlast\n"},
  };
  EXPECT_EQ(VM_RICHTEXT_SETTINGS_SIZE, m_settings.size);
  EXPECT_EQ(0, VmGetRichTextSettings(nullptr, nullptr));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RtfCreateParams params = BrowserParams(uR"({\rtf1 a\tab b\par\tab c\par\par last})", c.settings);
    HWND control = Create(&params);
    ASSERT_NE(nullptr, control);
    EXPECT_EQ(1, SendMessageW(control, RTC_PRINT, 0, 0));
    std::string title;
    // Each round prints one job, so the last one belongs to the control just created.
    EXPECT_EQ(c.printed, LastPrintedJob(&title));
    EXPECT_EQ("Title: Document...", title) << "the job is titled by the dialog the control is in";
    DestroyWindow(control);
  }
}

TEST_F(RichTextControlTest, NoDocumentAndBadInputGiveEmptyAnswers) {
  RtfCreateParams noText = BrowserParams(nullptr, nullptr);
  std::string binary;
  // A step of 13 reaches each of the 256 byte values, zero among them. The first zero comes at i =
  // 768, after 59 bytes, so the control is given just those as its terminated text.
  for (int i = 1; i < 0x3000; i += 13) binary += static_cast<char>(i);
  std::u16string garbage = text::FromAnsi(binary);
  RtfCreateParams garbageText = BrowserParams(garbage.c_str(), &m_settings);
  struct Case {
    const char* name;
    const RtfCreateParams* params;
  };
  const Case cases[] = {{"no creation record", nullptr}, {"no text", &noText}, {"binary text", &garbageText}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HWND control = Create(c.params);
    ASSERT_NE(nullptr, control);
    std::u16string shown = ShownText(control);
    // The reader gets the same pointer as the control, so both stop at the same zero and have to
    // agree on the binary text.
    EXPECT_EQ(shown, qxrtc::RtfPlainText(c.params && c.params->text ? c.params->text : u""));
    SendMessageW(control, EM_SETSEL, 0, -1);
    if (!c.params || !c.params->text) {
      EXPECT_EQ(0, SendMessageW(control, RTC_GETRTFLENGTH, 0, 0));
      EXPECT_EQ(0, SendMessageW(control, RTC_GETSELRTFLENGTH, 0, 0));
      char16_t buffer[4] = {u'#', u'#', u'#', u'#'};
      EXPECT_EQ(0, SendMessageW(control, RTC_GETRTF, 4, reinterpret_cast<LPARAM>(buffer)));
      // Nothing is copied, but the buffer still receives a terminator and can be read as an empty
      // string.
      EXPECT_EQ(u'\0', buffer[0]);
    }
    EXPECT_FALSE(SetWindowTextW(control, u"replaced")) << "the document is given once";
    EXPECT_EQ(shown, ShownText(control));
    // Printing is accepted without a document as well.
    EXPECT_EQ(1, SendMessageW(control, RTC_PRINT, 0, 0));
    DestroyWindow(control);
    EXPECT_EQ(0, SendMessageW(control, RTC_GETRTFLENGTH, 0, 0)) << "a destroyed control";
  }
}

}  // namespace
