// drag_sources_test.cpp - what the painter's OLE drag sources hand out: the file list's bytes, the Gridlet
// object's text, the refusals of a format, the format enumerator, the drag's continuation and the painter's
// item-menu hook.
#include <qxshr190.h>
#include <win/shell.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fakes/browser_test_items.h"
#include "framework/browser/painter_service.h"
#include "librarypainter/drag_sources.h"

namespace {

// An enumerator over nodes of the given URLs (type from the URL's own "type" where the test needs one).
InterfacePtr<IEnumObjects> DragSourceItems(const std::vector<std::pair<std::u16string, const char16_t*>>& items) {
  // Each node is released at the end of its loop pass and the collection at the return, so the
  // enumerator handed back rests on the references that Append and Enumerate took.
  InterfacePtr<ICollectionObject> collection;
  EXPECT_EQ(S_OK, ShrCollectionCreate(collection.Out()));
  for (const auto& [url, type] : items) {
    auto node = browsertest::MakeNode(nullptr, url.c_str(), u"item", type);
    // The cast chooses which interface of the node goes into the collection. A node has more than
    // one base, so the pointer must be converted and not merely reinterpreted.
    collection->Append(static_cast<IUB_ProviderItem*>(node.Get()));
  }
  InterfacePtr<IEnumObjects> enumerator;
  EXPECT_EQ(S_OK, collection->Enumerate(enumerator.Out()));
  return enumerator;
}

// The fields are format, target device, aspect, index and medium. An index of -1 asks for the
// whole content. The refusal test starts from this accepted description and spoils single fields
// of it.
FORMATETC DragSourceFormat(CLIPFORMAT format) { return {format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}; }

// A source that goes with the test.
template <typename Source, typename Argument>
struct DragSourceHolder {
  // A new source starts with one reference, which this holder owns. The argument is a borrowed
  // pointer, so the test declares its owner before the holder and that owner is destroyed after
  // the source.
  explicit DragSourceHolder(Argument argument) : source(new Source(argument)) {}
  // Release returns the count that remains. Zero proves that the test and the source's own methods
  // gave back what they took, so one forgotten Release in a test fails here.
  ~DragSourceHolder() { EXPECT_EQ(0u, source->Release()) << "nobody kept a reference"; }
  Source* operator->() const { return source; }
  // Open to the tests because the interface comparisons need the raw pointer for their
  // static_casts.
  Source* source;
};

// Checks the CF_HDROP block twice: first byte by byte, for the header and the exact size, then
// through the shell's own DragQueryFileW, as a drop target would read it.
TEST(DragSources, TheFileListHoldsEachPathWithAHeaderAndTheSizeItsNamesNeed) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::u16string, const char16_t*>> items;
    std::vector<std::u16string> names;
  };
  // An entry in a library travels as the library's path, T:\sample\app.qxl, without the object's
  // name. The Computer item has no path and is left out, but the items after it still count. A
  // list with no paths at all still succeeds.
  const Case cases[] = {
      {"a file and a folder",
       {{u"file://T:\\in\\a.txt?type=File", u"File"}, {u"file://T:\\in\\sub?type=Folders", u"Folders"}},
       {u"T:\\in\\a.txt", u"T:\\in\\sub"}},
      {"a file first, then entries and an item without a path",
       {{u"file://T:\\in\\a.txt?type=File", u"File"},
        {u"qxl://T:\\sample\\app.qxl?object=w_main.win&type=Window", u"Window"},
        {u"file://?type=Computer", u"Computer"},
        {u"qxl://T:\\sample\\shared.qxl?object=f_round.fun&type=Function", u"Function"}},
       {u"T:\\in\\a.txt", u"T:\\sample\\app.qxl", u"T:\\sample\\shared.qxl"}},
      {"nothing with a path", {{u"file://?type=Computer", u"Computer"}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InterfacePtr<IEnumObjects> items = DragSourceItems(c.items);
    DragSourceHolder<CPL_OleFileDropSource, IEnumObjects*> source(items.Get());
    // The header records the cursor when GetData runs, so the position is set before that call.
    // Two different numbers would show x and y exchanged.
    ASSERT_TRUE(SetCursorPos(37, 41));
    FORMATETC format = DragSourceFormat(CF_HDROP);
    STGMEDIUM medium = {};
    ASSERT_EQ(S_OK, source->GetData(&format, &medium));
    EXPECT_EQ(static_cast<DWORD>(TYMED_HGLOBAL), medium.tymed);
    // A null pUnkForRelease makes the receiver the owner of the block: ReleaseStgMedium then frees
    // the global memory itself.
    EXPECT_EQ(nullptr, medium.pUnkForRelease);
    size_t characters = 0;
    for (const auto& name : c.names) characters += name.size() + 1;
    // 22 is the 20-byte DROPFILES header plus the 2-byte terminator of the list. In the first case
    // the names take 12 and 10 characters with their own terminators, so the block has 22 + 2 * 22
    // = 66 bytes. An empty list has 22.
    EXPECT_EQ(22 + 2 * characters, GlobalSize(medium.hGlobal));
    const auto* bytes = static_cast<const BYTE*>(GlobalLock(medium.hGlobal));
    ASSERT_NE(nullptr, bytes);
    // DROPFILES is five 4-byte fields. Copying them out as plain words checks the layout itself
    // and not what the struct's declaration makes of it.
    DWORD words[5] = {};
    std::memcpy(words, bytes, sizeof words);
    EXPECT_EQ(20u, words[0]) << "pFiles";
    EXPECT_EQ(37u, words[1]) << "pt.x at the time of GetData";
    EXPECT_EQ(41u, words[2]) << "pt.y";
    EXPECT_EQ(1u, words[3]) << "fNC";
    EXPECT_EQ(1u, words[4]) << "fWide";
    // Starts as 1 so that the zero found below must have come from the block.
    char16_t last = 1;
    std::memcpy(&last, bytes + GlobalSize(medium.hGlobal) - 2, 2);
    EXPECT_EQ(u'\0', last) << "the list's terminator";
    GlobalUnlock(medium.hGlobal);
    // An HDROP is the handle of such a global block, so the same handle can go straight to the
    // shell functions.
    auto drop = static_cast<HDROP>(medium.hGlobal);
    // The index 0xFFFFFFFF asks for the number of files. A wrong number ends the test here, before
    // the loop asks for names that are not there.
    ASSERT_EQ(c.names.size(), DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0));
    for (UINT i = 0; i < c.names.size(); ++i) {
      WCHAR name[MAX_PATH] = {};
      DragQueryFileW(drop, i, name, MAX_PATH);
      EXPECT_EQ(c.names[i], std::u16string(name));
    }
    ReleaseStgMedium(&medium);
  }
}

// Both media are alive together. A block kept and reused by the source would show the second
// position, 70, in the first one too.
TEST(DragSources, TwoCallsGiveTwoBlocksEachWithTheCursorOfItsTime) {
  InterfacePtr<IEnumObjects> items = DragSourceItems({{u"file://T:\\a.txt?type=File", u"File"}});
  DragSourceHolder<CPL_OleFileDropSource, IEnumObjects*> source(items.Get());
  FORMATETC format = DragSourceFormat(CF_HDROP);
  STGMEDIUM first = {}, second = {};
  ASSERT_TRUE(SetCursorPos(5, 6));
  ASSERT_EQ(S_OK, source->GetData(&format, &first));
  ASSERT_TRUE(SetCursorPos(70, 80));
  ASSERT_EQ(S_OK, source->GetData(&format, &second));
  EXPECT_NE(first.hGlobal, second.hGlobal);
  POINT at = {};
  DragQueryPoint(static_cast<HDROP>(first.hGlobal), &at);
  EXPECT_EQ(5, at.x);
  DragQueryPoint(static_cast<HDROP>(second.hGlobal), &at);
  EXPECT_EQ(70, at.x);
  EXPECT_EQ(80, at.y);
  // Each block is freed by its own call. With one block behind both media the second call would
  // free it again.
  ReleaseStgMedium(&first);
  ReleaseStgMedium(&second);
}

// The text is stored with its terminator: this URL has 59 characters, so the block has 2 * 60 =
// 120 bytes. The terminator matters because the reader below gets a bare pointer and no length.
TEST(DragSources, AGridletObjectTravelsAsItsUrlTextUnderTheRegisteredFormat) {
  const std::u16string url = u"qxl://T:\\sample\\shared.qxl?object=d_orders.gto&type=Gridlet";
  StringObjectPtr text(url.c_str());
  DragSourceHolder<CPL_OleGTObjectDropSource, IStringObject*> source(text.Get());
  // Registering a name that is already registered returns the existing number. The test can
  // therefore ask for the expected value by name, which it must, since the number is given out at
  // run time.
  EXPECT_EQ(RegisterClipboardFormatW(u"Orvanta Gridlet Object"), source->Format());
  FORMATETC format = DragSourceFormat(static_cast<CLIPFORMAT>(source->Format()));
  STGMEDIUM medium = {};
  ASSERT_EQ(S_OK, source->GetData(&format, &medium));
  EXPECT_EQ(2 * (url.size() + 1), GlobalSize(medium.hGlobal));
  EXPECT_EQ(url, std::u16string(static_cast<const char16_t*>(GlobalLock(medium.hGlobal))));
  GlobalUnlock(medium.hGlobal);
  ReleaseStgMedium(&medium);

  // Without a format description a caller of this process gets the source's own holder.
  STGMEDIUM shortcut = {};
  // TYMED_NULL marks that no storage was handed over: hGlobal carries a pointer to a
  // StringObjectPtr inside the source. It is good only while the source lives, and the caller has
  // nothing to release.
  ASSERT_EQ(S_OK, source->GetData(nullptr, &shortcut));
  EXPECT_EQ(static_cast<DWORD>(TYMED_NULL), shortcut.tymed);
  const auto* holder = reinterpret_cast<const StringObjectPtr*>(shortcut.hGlobal);
  ASSERT_NE(nullptr, holder);
  EXPECT_EQ(url, std::u16string(holder->GetText()));

  // Building a source on a null string succeeds and the failure comes from GetData. The format
  // passed is the accepted one, so E_FAIL speaks of the missing text and not of the format.
  DragSourceHolder<CPL_OleGTObjectDropSource, IStringObject*> empty(nullptr);
  EXPECT_EQ(E_FAIL, empty->GetData(&format, &medium)) << "a Gridlet item without a URL";
}

// The order is format, aspect, index, medium. A description with the last three wrong is refused
// for its aspect; with the last two wrong, for its index. The Gridlet source sees CF_HDROP first
// and so answers DV_E_FORMATETC whatever else is wrong.
TEST(DragSources, AFormatIsRefusedForTheFirstOfItsFaultsInOrder) {
  InterfacePtr<IEnumObjects> items = DragSourceItems({});
  DragSourceHolder<CPL_OleFileDropSource, IEnumObjects*> files(items.Get());
  DragSourceHolder<CPL_OleGTObjectDropSource, IStringObject*> gridlet(StringObjectPtr(u"qxl://x").Get());
  // Registered formats lie between 0xC000 and 0xFFFF, so the 16 bits of a CLIPFORMAT hold them
  // without loss.
  const auto gridletFormat = static_cast<CLIPFORMAT>(gridlet->Format());
  struct Case {
    const char* name;
    FORMATETC format;
    // The answers of the two sources to the same description.
    HRESULT files, gridlet;
  };
  // The medium is a set of bits and the source needs just its own among them: TYMED_ISTREAM |
  // TYMED_HGLOBAL is accepted, TYMED_ISTREAM alone is refused.
  const Case cases[] = {
      {"each its own", DragSourceFormat(CF_HDROP), S_OK, DV_E_FORMATETC},
      {"the other's format", DragSourceFormat(gridletFormat), DV_E_FORMATETC, S_OK},
      {"another aspect", {CF_HDROP, nullptr, DVASPECT_ICON, -1, TYMED_HGLOBAL}, DV_E_DVASPECT, DV_E_FORMATETC},
      {"an index", {CF_HDROP, nullptr, DVASPECT_CONTENT, 0, TYMED_HGLOBAL}, DV_E_LINDEX, DV_E_FORMATETC},
      {"no global memory", {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_ISTREAM}, DV_E_TYMED, DV_E_FORMATETC},
      {"memory among others", {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_ISTREAM | TYMED_HGLOBAL}, S_OK,
       DV_E_FORMATETC},
      {"aspect, index and medium wrong", {CF_HDROP, nullptr, DVASPECT_ICON, 3, TYMED_FILE}, DV_E_DVASPECT,
       DV_E_FORMATETC},
      {"index and medium wrong", {CF_HDROP, nullptr, DVASPECT_CONTENT, 3, TYMED_FILE}, DV_E_LINDEX, DV_E_FORMATETC},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FORMATETC format = c.format;
    EXPECT_EQ(c.files, files->QueryGetData(&format));
    EXPECT_EQ(c.gridlet, gridlet->QueryGetData(&format));
    STGMEDIUM medium = {};
    // GetData is tried for refused formats alone. An accepted one would fill the medium with a
    // block that this loop does not release.
    if (FAILED(c.files)) {
      EXPECT_EQ(c.files, files->GetData(&format, &medium)) << "GetData refuses the same way";
    }
  }
}

// The enumerator keeps a position that Next and Skip move and Reset takes back to the start. The
// calls below depend on their order, because each begins where the one before it stopped.
TEST(DragSources, TheFormatEnumeratorIsASequenceOfOne) {
  InterfacePtr<IEnumObjects> items = DragSourceItems({});
  DragSourceHolder<CPL_OleFileDropSource, IEnumObjects*> source(items.Get());
  IEnumFORMATETC* formats = nullptr;
  EXPECT_EQ(E_NOTIMPL, source->EnumFormatEtc(DATADIR_SET, &formats));
  ASSERT_EQ(S_OK, source->EnumFormatEtc(DATADIR_GET, &formats));
  FORMATETC got[2] = {};
  // Starts at a number the enumerator cannot return, so a count left unwritten shows.
  ULONG fetched = 9;
  // Two are asked for and one exists, so the answer is S_FALSE, yet the one entry is delivered and
  // counted.
  EXPECT_EQ(S_FALSE, formats->Next(2, got, &fetched));
  EXPECT_EQ(1u, fetched);
  EXPECT_EQ(CF_HDROP, got[0].cfFormat);
  EXPECT_EQ(nullptr, got[0].ptd);
  EXPECT_EQ(static_cast<DWORD>(DVASPECT_CONTENT), got[0].dwAspect);
  EXPECT_EQ(-1, got[0].lindex);
  EXPECT_EQ(static_cast<DWORD>(TYMED_HGLOBAL), got[0].tymed);
  EXPECT_EQ(S_FALSE, formats->Next(1, got, &fetched));
  EXPECT_EQ(0u, fetched);
  EXPECT_EQ(S_OK, formats->Reset());
  // COM lets the caller leave out the count when it asks for exactly one element.
  EXPECT_EQ(S_OK, formats->Next(1, got, nullptr));
  EXPECT_EQ(S_OK, formats->Reset());
  // Skipping too far still moves to the end: the Next that follows finds nothing.
  EXPECT_EQ(S_FALSE, formats->Skip(2)) << "fewer remained";
  EXPECT_EQ(S_FALSE, formats->Next(1, got, &fetched));
  EXPECT_EQ(S_OK, formats->Reset());
  EXPECT_EQ(S_OK, formats->Skip(1));
  EXPECT_EQ(S_FALSE, formats->Skip(1));
  // A pointer that is not null beforehand proves that the refused Clone clears its result.
  IEnumFORMATETC* clone = reinterpret_cast<IEnumFORMATETC*>(1);
  EXPECT_EQ(E_NOTIMPL, formats->Clone(&clone));
  EXPECT_EQ(nullptr, clone);
  // Gives back the reference EnumFormatEtc handed out, before the holder expects the count to
  // reach zero.
  formats->Release();
}

TEST(DragSources, TheDragGoesOnWhileOneButtonIsDownAndTheFacesAreOneObject) {
  InterfacePtr<IEnumObjects> items = DragSourceItems({});
  DragSourceHolder<CPL_OleFileDropSource, IEnumObjects*> source(items.Get());
  struct Case {
    BOOL escape;
    DWORD keys;
    HRESULT result;
  };
  // Escape cancels even with a button down, and so do both buttons together. Shift and Control are
  // not buttons: MK_CONTROL alone counts as released and drops, while MK_RBUTTON | MK_SHIFT goes
  // on.
  const Case cases[] = {
      {TRUE, MK_LBUTTON, DRAGDROP_S_CANCEL},          {FALSE, MK_LBUTTON | MK_RBUTTON, DRAGDROP_S_CANCEL},
      {FALSE, MK_LBUTTON, S_OK},                      {FALSE, MK_RBUTTON | MK_SHIFT, S_OK},
      {FALSE, 0, DRAGDROP_S_DROP},                    {FALSE, MK_CONTROL, DRAGDROP_S_DROP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "escape " << c.escape << " keys " << c.keys);
    EXPECT_EQ(c.result, source->QueryContinueDrag(c.escape, c.keys));
  }
  for (DWORD effect : {DROPEFFECT_NONE, DROPEFFECT_COPY, DROPEFFECT_MOVE})
    EXPECT_EQ(DRAGDROP_S_USEDEFAULTCURSORS, source->GiveFeedback(effect));
  STGMEDIUM medium = {};
  FORMATETC format = DragSourceFormat(CF_HDROP);
  EXPECT_EQ(E_NOTIMPL, source->GetDataHere(&format, &medium));
  EXPECT_EQ(E_NOTIMPL, source->SetData(&format, &medium, FALSE));
  EXPECT_EQ(E_NOTIMPL, source->GetCanonicalFormatEtc(&format, &format));
  EXPECT_EQ(E_NOTIMPL, source->DAdvise(&format, 0, nullptr, nullptr));
  EXPECT_EQ(E_NOTIMPL, source->DUnadvise(0));
  EXPECT_EQ(E_NOTIMPL, source->EnumDAdvise(nullptr));

  void* data = nullptr;
  void* unknown = nullptr;
  void* dropSource = nullptr;
  void* formats = nullptr;
  ASSERT_EQ(S_OK, source->QueryInterface(IID_IDataObject, &data));
  ASSERT_EQ(S_OK, source->QueryInterface(IID_IUnknown, &unknown));
  ASSERT_EQ(S_OK, source->QueryInterface(IID_IDropSource, &dropSource));
  ASSERT_EQ(S_OK, source->QueryInterface(IID_IEnumFORMATETC, &formats));
  // COM tells objects apart by their IUnknown pointer, so this query has to give one fixed face;
  // here it is the IDataObject one.
  EXPECT_EQ(data, unknown);
  // With several interface bases each face can have its own address. The static_cast computes the
  // right one, which an unadjusted pointer to the object would miss.
  EXPECT_EQ(static_cast<IDropSource*>(source.source), dropSource);
  EXPECT_EQ(static_cast<IEnumFORMATETC*>(source.source), formats);
  void* other = reinterpret_cast<void*>(1);
  EXPECT_EQ(E_NOINTERFACE, source->QueryInterface(IID_IDropTarget, &other));
  EXPECT_EQ(nullptr, other);
  // The references taken through any face belong to the one object.
  static_cast<IDropSource*>(dropSource)->Release();
  static_cast<IEnumFORMATETC*>(formats)->Release();
  static_cast<IUnknown*>(unknown)->Release();
  // One reference of the holder plus four queries makes five. After the four releases one is left,
  // and the holder's destructor takes that one.
  EXPECT_EQ(1u, static_cast<IDataObject*>(data)->Release());
}

TEST(DragSources, TheItemMenuHookAnswersTrueAndTouchesNothing) {
  InterfacePtr<IEnumObjects> items = DragSourceItems({{u"file://T:\\a.txt?type=File", u"File"}});
  auto node = browsertest::MakeNode(nullptr, u"file://T:\\b.txt?type=File", u"b.txt", u"File");
  // The hook gets the address of this pointer and could put another enumerator in its place. A
  // separate variable lets the test compare afterwards without risking the owner's pointer.
  IEnumObjects* handed = items.Get();
  ASSERT_NE(nullptr, ExtendItemContextMenu);
  EXPECT_TRUE(ExtendItemContextMenu(static_cast<IUB_ProviderItem*>(node.Get()), &handed));
  EXPECT_EQ(items.Get(), handed);
  IUnknown* first = nullptr;
  // The enumerator has a single item. Had the hook read from it, the position would be at the end
  // and this call would not answer S_OK.
  ASSERT_EQ(S_OK, items->Next(1, &first, nullptr)) << "the commands are still all there";
  first->Release();
}

}  // namespace
