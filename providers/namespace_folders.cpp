// namespace_folders.cpp - the eleven kind folders of a namespace, one shape over a table: windows, user
// objects, functions and menus go through the library folder's shared namespace listing, the others list
// by themselves, and the kinds that cannot lie in a namespace list every entry of their kind.
#include "providers/namespace_items.h"

#include "providers/provider_support.h"

namespace qxlib {
namespace {

// Describes eleven entry-kind folders as rows of one table and gives them a single implementation.
// An enumerator's value is its row index, so the enum and the table must keep the same order. A
// folder class made by the macro at the end binds its row at construction, and its label, suffixes
// and listing rules come from there. Expanding a folder goes either through the shared namespace
// listing or through a TargetListing filled from the row.
enum class FolderKind { Function, Menu, Structure, UserObject, Window, Application, Gridlet, PipeLine, Project, Proxy, Query };

// Rows follow FolderKind: Window is the fifth enumerator and has index 4. The three flags are
// namespaced, sourceLine and shared, in that order. The listing fields matter for shared rows too,
// because HasChildren does not take the shared path.
constexpr NamespaceFolderKind kFolderKinds[] = {
    {30440, 0, 0, u"srf", u"fun", u' ', true, true, true, UB_CreateLibraryFunctionItem},
    {30434, 0, 0, u"srm", u"men", u' ', true, true, true, UB_CreateLibraryMenuItem},
    {30442, 0, 0, u"srs", u"str", u't', true, true, false, UB_CreateLibraryStructureItem},
    {30438, 0, 0, u"sru", u"udo", u' ', true, true, true, UB_CreateLibraryUserObjectItem},
    {30436, 30450, kFlagsFullIde, u"srw", u"win", u' ', true, true, true, UB_CreateLibraryWindowItem},
    {30432, 0, 0, u"sra", u"apl", u' ', false, true, false, UB_CreateLibraryApplicationItem},
    {30444, 30480, kFlagsFullOrGridlet, u"srd", u"gto", u' ', false, true, false, UB_CreateLibraryGridletItem},
    {30448, 0, 0, u"srp", u"pip", u'i', false, false, false, UB_CreateLibraryPipeLineItem},
    {30452, 0, 0, u"srj", u"jjj", u' ', false, false, false, UB_CreateLibraryProjectItem},
    {30454, 0, 0, u"srx", u"xxy", u' ', false, true, false, UB_CreateLibraryProxyItem},
    {30446, 0, 0, u"srq", u"qry", u' ', false, false, false, UB_CreateLibraryQueryItem},
};

// Returns the row itself, not a copy: folders keep a reference to it, and Listing() recognizes the
// application row by its address.
const NamespaceFolderKind& FolderKindOf(FolderKind kind) { return kFolderKinds[static_cast<size_t>(kind)]; }

}  // namespace

NamespaceKindFolder::NamespaceKindFolder(IQX_ServiceContainer* services, IStringObject* url,
                                         const NamespaceFolderKind& kind)
    : CUB_LibraryExpansionItem(services, url), m_kind(kind) {
  SetTypeFromString(kind.type);
  // The second label is used when the context flags have no bit of the mask. A window folder
  // without any kFlagsFullIde bit is labelled from 30450, while its type still comes from 30436.
  const bool alternative = kind.altLabel && !(ContextFlagsOf(services) & kind.altMask);
  m_label = LoadText(alternative ? kind.altLabel : kind.type, kShortTextCapacity);
  m_sourceSuffix = StringObjectPtr(kind.exportSuffix);
  m_entrySuffix = StringObjectPtr(kind.entrySuffix);
}

CUB_LibraryExpansionItem::TargetListing NamespaceKindFolder::Listing() const {
  TargetListing how;
  how.test = m_kind.test;
  how.namespaced = m_kind.namespaced;
  how.sourceLine = m_kind.sourceLine;
  // Applications are listed from the folder's own URL, through the machine when the IDE asks for it.
  how.ownPath = &m_kind == &FolderKindOf(FolderKind::Application);
  how.create = m_kind.create;
  return how;
}

HRESULT NamespaceKindFolder::GetChildren(IEnumObjects** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (m_kind.shared) return ListNamespaceItems(out);
  ListObjectPtr list;
  if (!list) return E_POINTER;
  // A list and no flag asks for the entries themselves; HasChildren passes no list and a flag to
  // learn just whether there are some.
  const HRESULT result = ListTargetEntries(Listing(), &list, nullptr);
  if (FAILED(result)) return result;
  return HandOutEnumerator(list, out);
}

HRESULT NamespaceKindFolder::HasChildren(LONG* flag) {
  if (!flag) return E_INVALIDARG;
  // The folder's URL names the target, not a library: the answer comes from the target's libraries.
  TargetListing how = Listing();
  how.ownPath = false;
  bool any = false;
  // A failed listing leaves the earlier answer in m_hasChildren, and the call still reports
  // success with it.
  if (SUCCEEDED(ListTargetEntries(how, nullptr, &any))) m_hasChildren = any ? 1 : 0;
  *flag = m_hasChildren;
  return S_OK;
}

}  // namespace qxlib

// The kind argument is a bare FolderKind enumerator, and the class must already be declared
// through the header's matching macro. Create has the signature that the namespace item stores in
// its list of folder creators.
#define QX_DEFINE_NAMESPACE_FOLDER(name, kind)                                                            \
  name::name(IQX_ServiceContainer* services, IStringObject* url)                                          \
      : NamespaceKindFolder(services, url, qxlib::FolderKindOf(qxlib::FolderKind::kind)) {}                     \
  HRESULT name::Create(IQX_ServiceContainer* services, IStringObject* url, REFIID riid, void** out) {     \
    return qxlib::CreateAndQuery<name>(riid, out, services, url);                                          \
  }
// The order of these lines is free, since each names its kind. A class paired with the wrong kind
// would still compile, but would show the label and entries of the other row.
QX_DEFINE_NAMESPACE_FOLDER(CUB_NSFunctionExpansions, Function)
QX_DEFINE_NAMESPACE_FOLDER(CUB_NSMenuExpansions, Menu)
QX_DEFINE_NAMESPACE_FOLDER(CUB_NSStructureExpansions, Structure)
QX_DEFINE_NAMESPACE_FOLDER(CUB_NSUserObjectExpansions, UserObject)
QX_DEFINE_NAMESPACE_FOLDER(CUB_NSWindowExpansions, Window)
QX_DEFINE_NAMESPACE_FOLDER(CUB_NSApplicationExpansions, Application)
QX_DEFINE_NAMESPACE_FOLDER(CUB_NSGridletExpansions, Gridlet)
QX_DEFINE_NAMESPACE_FOLDER(CUB_NSPipeLineExpansions, PipeLine)
QX_DEFINE_NAMESPACE_FOLDER(CUB_NSProjectExpansions, Project)
QX_DEFINE_NAMESPACE_FOLDER(CUB_NSProxyExpansions, Proxy)
QX_DEFINE_NAMESPACE_FOLDER(CUB_NSQueryExpansions, Query)
#undef QX_DEFINE_NAMESPACE_FOLDER
