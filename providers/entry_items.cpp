// entry_items.cpp - the eleven entry-item kinds: one class template over a table of type words and images.
#include "providers/entry_items.h"

#include <array>

#include "framework/module_instance.h"
#include "providers/provider_support.h"

namespace qxlib {
namespace {

// {B0DB8F94-CA3D-11D1-A4A6-080009DCA9DB}: the key of the proxy image in the browsers' image list.
constexpr GUID kProxyImageKey = {0xB0DB8F94, 0xCA3D, 0x11D1, {0xA4, 0xA6, 0x08, 0x00, 0x09, 0xDC, 0xA9, 0xDB}};
constexpr WORD kProxyBitmap = 8023;
// Red and blue are both 0xFF, so the value reads the same in COLORREF's blue-green-red order as in
// red-green-blue order.
constexpr COLORREF kProxyTransparent = 0xFF00FF;

// One row per kind, found by the numeric value of EntryKind. The rows hold resource and image ids;
// the image index that an item shows is looked up at run time and kept in EntryKindState.
struct EntryKindInfo {
  UINT typeWord;
  // An id for GetImageIndex, not an index into the image list. The proxy's 0 is not looked up,
  // because FetchKindImage leaves for FetchProxyImage first.
  LONG image;
  LONG alternativeImage;  // when the context flags and 6 give non-zero; 0: none
};

// The row order must follow the enumerators of EntryKind, since rows are picked by casting the
// kind to an index: EntryKind::Menu is 3 and so gets {30435, 4504, 0}. Swapping rows would compile
// and give items the wrong type word and image.
constexpr std::array<EntryKindInfo, 11> kEntryKinds = {{
    {30433, 4500, 0},     // CUB_LibraryApplication: application
    {30445, 4502, 1034},  // CUB_LibraryGridlet: Gridlet
    {30441, 4506, 0},     // CUB_LibraryFunction: function
    {30435, 4504, 0},     // CUB_LibraryMenu: menu
    {30449, 4508, 0},     // CUB_LibraryPipeLine: pipeline
    {30453, 1076, 0},     // CUB_LibraryProject: project
    {30455, 0, 0},        // CUB_LibraryProxy: proxy: the module's own bitmap
    {30447, 4509, 0},     // CUB_LibraryQuery: query
    {30443, 4505, 0},     // CUB_LibraryStructure: structure
    {30439, 4501, 0},     // CUB_LibraryUserObject: user object
    {30437, 4503, 1030},  // CUB_LibraryWindow: window
}};

// Per kind: the live items and the image index fetched by the first of them. Plain values of the
// browsers' thread.
struct EntryKindState {
  // Raised in EntryItem::Complete and lowered in the destructor.
  LONG count = 0;
  // Kept when the last item goes, so that it can serve as the fallback if the next fetch fails.
  LONG image = 0;
  // Counts attempts, so a fetch that fails is counted too.
  LONG fetches = 0;
};
std::array<EntryKindState, 11> g_entryKindStates;

// Looks for the key first, so the bitmap is added to the list only when the key is not yet
// registered. Every failure hands back the previous index, which leaves the kind with the image it
// had before.
LONG FetchProxyImage(IQX_ServiceContainer* services, LONG previous) {
  InterfacePtr<IQX_ImageListService> images = QueryServiceAs<IQX_ImageListService>(services, IID_IQX_ImageListService);
  if (!images) return previous;
  const BYTE* key = reinterpret_cast<const BYTE*>(&kProxyImageKey);
  LONG index = previous;
  if (SUCCEEDED(images->FindKey(key, &index))) return index;
  HBITMAP bitmap = LoadBitmapW(ModuleInstance(), MAKEINTRESOURCEW(kProxyBitmap));
  if (!bitmap) return previous;
  // The key is registered only after a successful add, so a later FindKey cannot yield an index
  // for a bitmap that was not added. After a failed add the index is put back, in case the call
  // wrote to it.
  if (SUCCEEDED(images->AddBitmap(bitmap, 0, 0, kProxyTransparent, &index)))
    images->RegisterKey(key, index);
  else
    index = previous;
  // LoadBitmapW gives a handle that the caller must delete, so this runs after a failed add as
  // well.
  DeleteObject(bitmap);
  return index;
}

// Returns the image list index for the kind, or the previous one when the service is missing or
// does not know the id.
LONG FetchKindImage(IQX_ServiceContainer* services, EntryKind kind, LONG previous) {
  const EntryKindInfo& info = kEntryKinds[static_cast<size_t>(kind)];
  if (kind == EntryKind::Proxy) return FetchProxyImage(services, previous);
  InterfacePtr<IQX_ImageService> images = QueryServiceAs<IQX_ImageService>(services, IID_IQX_ImageService);
  if (!images) return previous;
  // With context flags 2 a Gridlet gets 1034, as 2 & 6 is non-zero; with flags 1 it gets 4502. A
  // kind whose alternative is 0 keeps its normal image whatever the flags are.
  LONG id = info.alternativeImage && (ContextFlagsOf(services) & 6) ? info.alternativeImage : info.image;
  LONG index = previous;
  return SUCCEEDED(images->GetImageIndex(id, &index)) ? index : previous;
}

// The kind is a template argument, so each kind is a class of its own whose table row and counters
// are fixed at compile time. The two constructors differ in where the entry's data comes from and
// share Complete for the rest.
template <EntryKind Kind>
class EntryItem final : public CUB_LibraryObjectItem {
 public:
  EntryItem(IQX_ServiceContainer* services, IStringObject* url, IStringObject* details)
      : CUB_LibraryObjectItem(services, url, details) {
    InitializeEntry(kEntryKinds[static_cast<size_t>(Kind)].typeWord);
    Complete(services, false);
  }
  EntryItem(IQX_ServiceContainer* services, const PreparedEntry& prepared, IStringObject* details)
      : CUB_LibraryObjectItem(services, prepared.url, details) {
    InitializePreparedEntry(prepared);
    Complete(services, prepared.noPainter);
  }

 private:
  // Being private, it rules out items on the stack and a direct delete from outside. When the
  // count falls to 0, the next item of the kind fetches the image again.
  ~EntryItem() override { --g_entryKindStates[static_cast<size_t>(Kind)].count; }

  // The common end of both constructors. It runs after the entry has been initialized, and it must
  // run once per item, because the destructor takes back exactly one count.
  void Complete(IQX_ServiceContainer* services, bool noPainter) {
    DeferDetails();
    UpdateSourceControlState(noPainter);
    EntryKindState& state = g_entryKindStates[static_cast<size_t>(Kind)];
    // Three items made in a row cause one fetch; releasing all three and making a fourth causes a
    // second. The counters are plain integers without locking, so items must be made and released
    // on one thread.
    if (++state.count == 1) {
      ++state.fetches;
      state.image = FetchKindImage(services, Kind, state.image);
    }
    m_imageIndex = m_expandedImageIndex = state.image;
  }
};

// Gives every kind a function of the same signature, so that a kind known only at run time can be
// served through a table of pointers.
template <EntryKind Kind>
HRESULT CreatePrepared(IQX_ServiceContainer* services, const PreparedEntry& prepared, IStringObject* details,
                       REFIID riid, void** out) {
  return CreateAndQuery<EntryItem<Kind>>(riid, out, services, prepared, details);
}

using PreparedCreator = HRESULT (*)(IQX_ServiceContainer*, const PreparedEntry&, IStringObject*, REFIID, void**);
// Indexed by EntryKind like kEntryKinds, and in the same order. A new kind needs an entry here, a
// row there and room in g_entryKindStates, whose size is written separately.
constexpr PreparedCreator kPreparedCreators[] = {
    CreatePrepared<EntryKind::Application>, CreatePrepared<EntryKind::Gridlet>,   CreatePrepared<EntryKind::Function>,
    CreatePrepared<EntryKind::Menu>,        CreatePrepared<EntryKind::PipeLine>,  CreatePrepared<EntryKind::Project>,
    CreatePrepared<EntryKind::Proxy>,       CreatePrepared<EntryKind::Query>,     CreatePrepared<EntryKind::Structure>,
    CreatePrepared<EntryKind::UserObject>,  CreatePrepared<EntryKind::Window>,
};

}  // namespace

HRESULT CreatePreparedEntryItem(EntryKind kind, IQX_ServiceContainer* services, const PreparedEntry& prepared,
                                IStringObject* details, REFIID riid, void** out) {
  // The kind is used as an index without a range check, so callers must pass a declared
  // enumerator.
  return kPreparedCreators[static_cast<size_t>(kind)](services, prepared, details, riid, out);
}

UINT EntryTypeWord(EntryKind kind) { return kEntryKinds[static_cast<size_t>(kind)].typeWord; }

LONG EntryItemCount(EntryKind kind) { return g_entryKindStates[static_cast<size_t>(kind)].count; }
LONG EntryImageFetches(EntryKind kind) { return g_entryKindStates[static_cast<size_t>(kind)].fetches; }

}  // namespace qxlib

// The creators are defined at global scope, hence the qualified names. EntryItem sits in an
// unnamed namespace, so the macro can be used in this source file only.
#define QX_DEFINE_ENTRY_ITEM_CREATOR(name, kind)                                                                 \
  HRESULT name(IQX_ServiceContainer* services, IStringObject* url, IStringObject* details, REFIID riid,        \
               void** out) {                                                                                   \
    return qxlib::CreateAndQuery<qxlib::EntryItem<qxlib::EntryKind::kind>>(riid, out, services, url, details); \
  }
QX_DEFINE_ENTRY_ITEM_CREATOR(UB_CreateLibraryApplicationItem, Application)  // CUB_LibraryApplication
QX_DEFINE_ENTRY_ITEM_CREATOR(UB_CreateLibraryGridletItem, Gridlet)  // CUB_LibraryGridlet
QX_DEFINE_ENTRY_ITEM_CREATOR(UB_CreateLibraryFunctionItem, Function)  // CUB_LibraryFunction
QX_DEFINE_ENTRY_ITEM_CREATOR(UB_CreateLibraryMenuItem, Menu)  // CUB_LibraryMenu
QX_DEFINE_ENTRY_ITEM_CREATOR(UB_CreateLibraryPipeLineItem, PipeLine)  // CUB_LibraryPipeLine
QX_DEFINE_ENTRY_ITEM_CREATOR(UB_CreateLibraryProjectItem, Project)  // CUB_LibraryProject
QX_DEFINE_ENTRY_ITEM_CREATOR(UB_CreateLibraryProxyItem, Proxy)  // CUB_LibraryProxy
QX_DEFINE_ENTRY_ITEM_CREATOR(UB_CreateLibraryQueryItem, Query)  // CUB_LibraryQuery
QX_DEFINE_ENTRY_ITEM_CREATOR(UB_CreateLibraryStructureItem, Structure)  // CUB_LibraryStructure
QX_DEFINE_ENTRY_ITEM_CREATOR(UB_CreateLibraryUserObjectItem, UserObject)  // CUB_LibraryUserObject
QX_DEFINE_ENTRY_ITEM_CREATOR(UB_CreateLibraryWindowItem, Window)  // CUB_LibraryWindow
#undef QX_DEFINE_ENTRY_ITEM_CREATOR
