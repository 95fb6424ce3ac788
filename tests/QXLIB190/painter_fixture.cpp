// painter_fixture.cpp - the library painter tests' host.
#include "painter_fixture.h"

#include <ide_config_registry.h>
#include <qxshr190.h>

#include <algorithm>

#include "framework/providers/provider_manager.h"
#include "providers/file_items.h"
#include "providers/library_provider.h"
#include "librarypainter/view.h"
#include "librarypainter/view_support.h"

namespace paintertest {

// Walks the library with a pattern that matches each name. An empty result stands both for a
// library that did not open and for one without entries, so a test that needs to tell them apart
// must check the file itself.
std::vector<std::u16string> LibraryEntryNames(const std::u16string& path) {
  std::vector<std::u16string> names;
  HLIBRARY library = ShrLibraryOpen(nullptr, path.c_str(), SHR_LIBRARY_READ, 0);
  if (!library) return names;
  ShrLibraryListEntries(
      library, u"^.*$",
      [](const ShrEntryListRecord* record, void* into) {
        static_cast<std::vector<std::u16string>*>(into)->emplace_back(record->name);
        return 1;
      },
      &names);
  ShrLibraryClose(library);
  // Sorted so that tests can compare with a fixed list whatever order the enumeration gives.
  std::sort(names.begin(), names.end());
  return names;
}
namespace {

// {1A2A6035-D948-11D1-988E-0060B01AC697}: the library provider of "qxl" URLs.
constexpr GUID kQxlProvider = {0x1A2A6035, 0xD948, 0x11D1, {0x98, 0x8E, 0x00, 0x60, 0xB0, 0x1A, 0xC6, 0x97}};

}  // namespace

void PainterTest::SetUp() {
  DriveSandbox::SetUp();
  // The base SetUp must come first, as the sample is written below HostPath(). On a nonzero exit
  // the program's error output becomes the failure message.
  ASSERT_EQ(0, testkit::RunProgramBesideTests("orvanta", {"sample", (HostPath() / "sample").string()},
                                              HostPath() / "out.txt", HostPath() / "err.txt"))
      << HostContents("err.txt");
}

void PainterTest::TearDown() {
  // The window goes before the host, because it was created with the host's context. IsWindow
  // covers a test that already destroyed the window without ClosePainter.
  if (m_painter && IsWindow(m_painter)) DestroyWindow(m_painter);
  automation::PumpMessages();
  m_host.reset();
  DriveSandbox::TearDown();
}

// The ASSERTs return from this method only, so after a failure the calling test goes on unless it
// checks for one itself.
void PainterTest::StartHost(DWORD flags, bool openWorkspace) {
  qxhost::HostOptions options;
  options.contextFlags = flags;
  m_host = qxhost::IdeHost::Create(options);
  ASSERT_NE(nullptr, m_host);
  m_context = m_host->Context();
  // A person sees the frame; the automation acts only on what can be seen.
  ShowWindow(m_host->Frame(), SW_SHOW);
  // The providers of this program, not of a second copy of the painter library.
  InterfacePtr<IQX_ConfigurationRegistry> registry;
  ASSERT_EQ(S_OK, m_host->Services()->QueryService(IID_IQX_ConfigurationRegistry,
                                                   reinterpret_cast<void**>(registry.Out())));
  // The inner cast to void (*)() is the neutral step between two unrelated function pointer types.
  // Both providers are registered before the workspace opens and before any painter is created.
  registry->SetFunctionValue(kQxlProvider, u"CreateFunc",
                             reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&PL_CreateLibraryProvider)));
  registry->SetFunctionValue(kFileProviderService, u"CreateFunc",
                             reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&PL_CreateFileProvider)));
  if (openWorkspace) {
    // OpenWorkspace reports by text: an empty string is success, anything else is shown in the
    // failure.
    ASSERT_EQ(u"", m_host->OpenWorkspace(Path(u"sample\\sample.qxw")));
  }
  qxsys::TakeIdeEvents();
}

// Needs StartHost first for m_context. The fixture keeps one handle, so close an earlier painter
// before opening another.
HWND PainterTest::OpenPainter(LONG mode) {
  m_painter = PL_Create(0, mode, 0, 0, m_context);
  automation::PumpMessages();
  return m_painter;
}

CPL_LibraryPainter* PainterTest::Painter() const {
  return m_painter ? dynamic_cast<CPL_LibraryPainter*>(QXWnd::FromWindow(m_painter)) : nullptr;
}

// SendMessageW returns only after WM_CLOSE is handled, so the layout is saved while the window
// still exists. Clearing the handle keeps TearDown from destroying it again and makes a second
// call harmless.
void PainterTest::ClosePainter() {
  if (!m_painter) return;
  SendMessageW(m_painter, WM_CLOSE, 0, 0);
  DestroyWindow(m_painter);
  m_painter = nullptr;
  automation::PumpMessages();
}

std::vector<qxhost::ViewDescription> PainterTest::Views() const {
  CPL_LibraryPainter* painter = Painter();
  return painter ? qxhost::DescribeViews(painter->LayoutManager()) : std::vector<qxhost::ViewDescription>{};
}

std::u16string PainterTest::CurrentLayout() const {
  CPL_LibraryPainter* painter = Painter();
  InterfacePtr<IStringObject> layout;
  if (!painter || !painter->LayoutManager() || FAILED(painter->LayoutManager()->GetLayout(layout.Out())) || !layout)
    return {};
  // The text is copied into the returned string before the temporary and the layout object release
  // it.
  return std::u16string(text::View(StringObjectPtr::Share(layout.Get()).GetText()));
}

std::u16string PainterTest::StoredLayout() const {
  std::u16string stored(8192, u'\0');
  int length = SysReadSettingString(m_context, u"Layout\\Default", u"Library", u"", stored.data(), 8192);
  // Cuts the buffer to the length read; zero or a negative length gives an empty string.
  stored.resize(length > 0 ? static_cast<size_t>(length) : 0);
  return stored;
}

// Writes the same key and name that StoredLayout reads.
void PainterTest::StoreLayout(const std::u16string& layout) const {
  SysWriteSettingInt(m_context, u"Layout\\Default", u"Library", layout.c_str());
}

HWND PainterTest::TreeControl(int index) const {
  return automation::FindControlByClass(m_painter, u"QXTreeView32_100", index);
}

HWND PainterTest::ListControl(int index) const {
  return automation::FindControlByClass(m_painter, u"QXListView32_100", index);
}

// A 0 can mean no such row, a failed read, or a row whose own lParam is 0.
LPARAM PainterTest::RowRecord(const std::u16string& label) const {
  LVITEMW read = {};
  read.mask = LVIF_PARAM;
  read.iItem = automation::FindListRow(ListControl(), label);
  if (read.iItem < 0 || !SendMessageW(ListControl(), LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&read))) return 0;
  return read.lParam;
}

// Each lookup uses the whole path so far, not just one label. For "Computer/Local Disk (T:)" the
// first pass finds "Computer" (slash 8) and expands it; the second starts at 9, finds no slash,
// takes all 24 characters and returns that node unexpanded.
HTREEITEM PainterTest::ExpandPath(HWND tree, const std::u16string& path) const {
  HTREEITEM node = nullptr;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find(u'/', start);
    if (slash == std::u16string::npos) slash = path.size();
    node = automation::FindTreeItem(tree, path.substr(0, slash));
    if (!node) return nullptr;
    // The tree learns whether a node has children while the IDE is idle.
    m_host->RunIdle();
    if (slash < path.size()) automation::ExpandTreeItem(tree, node);
    m_host->RunIdle();
    start = slash + 1;
  }
  return node;
}

void PainterTest::SelectSampleLibrary() const {
  HTREEITEM library = ExpandPath(TreeControl(), u"Computer/Local Disk (T:)/sample/app.qxl");
  ASSERT_NE(nullptr, library);
  ASSERT_TRUE(automation::SelectTreeItem(TreeControl(), library));
  automation::PumpMessages();
}

void PainterTest::Command(WORD id) const {
  SendMessageW(m_painter, WM_COMMAND, id, 0);
  automation::PumpMessages();
}

void PainterTest::SelectEntries(const std::vector<std::u16string>& names) const {
  HWND list = ListControl();
  for (size_t i = 0; i < names.size(); ++i) {
    int row = automation::FindListRow(list, names[i]);
    ASSERT_GE(row, 0) << text::ToUtf8(names[i]) << automation::RenderUtf8(list);
    // The first click carries no key and so replaces an earlier selection; the later ones add to
    // it with Ctrl.
    automation::SelectListRow(list, row, i ? MK_CONTROL : 0);
  }
  automation::PumpMessages();
}

// Needs an open painter. The messages are pumped after the tree selection, before the list view is
// made active.
void PainterTest::ShowLibraryEntries(const std::u16string& name) {
  HTREEITEM library = ExpandPath(TreeControl(), u"Computer/Local Disk (T:)/sample/" + name);
  ASSERT_NE(nullptr, library) << automation::RenderUtf8(TreeControl());
  ASSERT_TRUE(automation::SelectTreeItem(TreeControl(), library));
  automation::PumpMessages();
  Painter()->SetActiveView(Painter()->GetListView());
}

std::vector<std::u16string> PainterTest::ListSelectionOrder() const {
  std::vector<std::u16string> labels;
  InterfacePtr<IEnumObjects> selection;
  if (FAILED(Painter()->GetListView()->Browser()->GetSelection(selection.Out())) || !selection) return labels;
  for (;;) {
    IUnknown* next = nullptr;
    if (selection->Next(1, &next, nullptr) != S_OK || !next) break;
    // Next hands over a reference; Adopt takes it without adding another, so each item is released
    // at the end of its pass.
    InterfacePtr<IUnknown> item = InterfacePtr<IUnknown>::Adopt(next);
    std::u16string label;
    // The result is not checked: an item without a readable label still adds an entry, which keeps
    // the count equal to the selection's.
    qxlib::ReadItemText(item.Get(), u"Label", label);
    labels.push_back(label);
  }
  return labels;
}

}  // namespace paintertest
