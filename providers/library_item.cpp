// library_item.cpp - the library file item.
#include "providers/library_item.h"

#include <map>
#include <string>

#include "framework/browser/painter_service.h"
#include "framework/utilities/item_utilities.h"
#include "framework/utilities/source_control_client.h"
#include "providers/kind_nodes.h"
#include "providers/provider_support.h"

namespace {

// Presents one library file as a browser item. The constructor makes the label from the URL's path
// and adds a state in brackets when the file is no library or another item has already found it
// faulty. GetChildren checks the library first and passes the outcome to ShowProblem, which
// rewrites the label, records the state for items made later and may show a message; only then are
// the parent node and the kind nodes built. GetCommands assembles the context menu from the
// edition flags, the selection, the target and the source-control connection. The live count, the
// image indexes and the table of known states are shared by the items.
constexpr UINT kTextLibraryList = 30491, kTextGridletProject = 30699;
constexpr LONG kLibraryImage = 4011, kOpenLibraryImage = 4060;
constexpr LONG kEventSelectedLibraries = 0x70000063;
constexpr size_t kLabelCapacity = 259;

// Counts the items whose constructor ran to its end; the step from 0 to 1 is what fetches the
// images.
LONG g_libraryItems = 0;
LONG g_libraryImage = -1;
LONG g_openLibraryImage = -1;
LONG g_libraryImageFetches = 0;

using KindNodeCreator = HRESULT (*)(IQX_ServiceContainer*, IStringObject*, REFIID, void**);

// Which kind nodes an edition shows, in their order.
enum class KindGate { Always, FullIde, Reduced };
struct KindNodeEntry {
  KindNodeCreator create;
  KindGate gate;
};
constexpr KindNodeEntry kLibraryKindNodes[] = {
    {UB_CreateLibraryApplicationExpansions, KindGate::FullIde},
    {UB_CreateGridletExpansions, KindGate::Always},
    {UB_CreateFunctionExpansions, KindGate::FullIde},
    {UB_CreateMenuExpansions, KindGate::FullIde},
    {UB_CreatePipeLineExpansions, KindGate::Reduced},
    {UB_CreateProjectExpansions, KindGate::FullIde},
    {UB_CreateProxyExpansions, KindGate::FullIde},
    {UB_CreateQueryExpansions, KindGate::Always},
    {UB_CreateStructureExpansions, KindGate::FullIde},
    {UB_CreateLibraryUserObjectExpansions, KindGate::FullIde},
    {UB_CreateWindowExpansions, KindGate::Reduced},
};

// Reduced nodes are hidden by 0x2 or 0x4 unless 0x100 is set as well, and by 0x8 in every case:
// flags of 0x4 hide them, 0x104 shows them, 0x10C hides them again.
bool Shows(KindGate gate, DWORD flags) {
  switch (gate) {
    case KindGate::Always:
      return true;
    case KindGate::FullIde:
      return flags & qxlib::kFlagsFullIde;
    case KindGate::Reduced:
      return ((flags & 0x6) == 0 || (flags & 0x100)) && !(flags & 0x8);
  }
  return false;
}

// The state word each library file was last found in, by its path in upper case: the tree's item and a list's
// row of one file are items of their own, and only one of them may have looked.
std::map<std::u16string, std::u16string>& KnownProblems() {
  static std::map<std::u16string, std::u16string> problems;
  return problems;
}

// The key ignores case, so "main.lib" and "MAIN.LIB" share one entry. The pointer leads into the
// map and holds until that entry is erased.
const std::u16string* KnownProblemOf(const std::u16string& path) {
  auto found = KnownProblems().find(text::ToUpper(path));
  return found == KnownProblems().end() ? nullptr : &found->second;
}

}  // namespace

CUB_Library::CUB_Library(IQX_ServiceContainer* services, IStringObject* url, IStringObject* comment,
                         LONG labelWithFolder)
    : CUB_ObjectItem(services, url), m_comment(StringObjectPtr::Share(comment)) {
  m_hasChildren = 1;
  SetTypeFromString(qxlib::kTextLibrary);
  qxlib::ItemUrl parsed = qxlib::ItemUrl::Parse(m_url.Get());
  const std::u16string path(text::View(parsed.GetText(qxlib::kUrlPath)));
  // Without a path the item keeps its type but gets no label or images from here, and stays
  // uncounted, so the destructor must not lower the count for it.
  if (path.empty()) return;
  size_t slash = path.rfind(u'\\');
  // With no parent type in the URL the label is the bare file name: "C:\work\main.lib" gives
  // "main.lib". Under a library list or a gridlet project it is the whole path, and under another
  // parent type the label is left as it is.
  if (!parsed.Has(qxlib::kUrlParentType)) {
    // A path without a backslash is its own file name.
    m_label.Assign(slash == std::u16string::npos ? path.c_str() : path.c_str() + slash + 1);
  } else if (StringObjectPtr parentType = parsed.Get(qxlib::kUrlParentType);
             qxlib::EqualsText(parentType, kTextLibraryList) || qxlib::EqualsText(parentType, kTextGridletProject)) {
    m_label.Assign(path.c_str());
  }
  // "C:\work\main.lib" labelled "main.lib" becomes "main.lib (C:\work)". The cut to the capacity
  // takes from the end, so a very long folder loses its tail and the closing bracket.
  if (labelWithFolder) {
    std::u16string folder = slash == std::u16string::npos ? std::u16string() : path.substr(0, slash);
    std::u16string label = text::Format(u"%s%s%s%c", m_label.GetText() ? m_label.GetText() : u"", u" (",
                                        folder.c_str(), u')');
    if (label.size() > kLabelCapacity) label.resize(kLabelCapacity);
    m_label.Assign(label.c_str());
  }
  // A file of a library list that is no library at all says so before anyone opens it.
  if (ShrLibraryFileKind(path.c_str()) == SHR_FILE_NOT_LIBRARY) {
    // The label without its state is kept, so that ShowProblem can replace or remove the state
    // later instead of adding a second one.
    m_plainLabel = m_label.GetText() ? m_label.GetText() : u"";
    m_label.Assign(text::Format(u"%s (not a library)", m_plainLabel.c_str()).c_str());
  } else if (const std::u16string* state = KnownProblemOf(path)) {
    // Another item of the same file found it damaged: a list row says what the tree line says.
    m_plainLabel = m_label.GetText() ? m_label.GetText() : u"";
    m_label.Assign(text::Format(u"%s (%s)", m_plainLabel.c_str(), state->c_str()).c_str());
  }
  m_counted = true;
  // The first live item fetches the images for all that follow. Once the count has dropped to 0,
  // the next item made fetches them again.
  if (++g_libraryItems == 1) {
    InterfacePtr<IQX_ImageService> images = qxlib::QueryServiceAs<IQX_ImageService>(services, IID_IQX_ImageService);
    ++g_libraryImageFetches;
    if (images && SUCCEEDED(images->GetImageIndex(kLibraryImage, &g_libraryImage)))
      images->GetImageIndex(kOpenLibraryImage, &g_openLibraryImage);
  }
  m_imageIndex = g_libraryImage;
  m_expandedImageIndex = g_openLibraryImage;
}

CUB_Library::~CUB_Library() {
  if (m_counted) --g_libraryItems;
}

LONG CUB_Library::LibraryItemCount() { return g_libraryItems; }
LONG CUB_Library::ImageFetches() { return g_libraryImageFetches; }

HRESULT CUB_Library::GetProperty(IStringObject* name, IStringObject** value) {
  LPCWSTR wanted = nullptr;
  if (value && name && SUCCEEDED(name->GetBuffer(&wanted)) && text::View(wanted) == u"Comment") {
    if (!m_comment) return E_FAIL;
    // The caller receives a reference of its own and has to release it.
    m_comment.Get()->AddRef();
    *value = m_comment.Get();
    return S_OK;
  }
  if (value && wanted && text::View(wanted) == u"Problem") {
    if (m_problem.empty()) return E_FAIL;
    StringObjectPtr problem(m_problem.c_str());
    if (!problem) return E_OUTOFMEMORY;
    // The local holder gives up its reference on return; this extra one keeps the string alive for
    // the caller.
    problem.Get()->AddRef();
    *value = problem.Get();
    return S_OK;
  }
  return CUB_ObjectItem::GetProperty(name, value);
}

HRESULT CUB_Library::SetLongProperty(IStringObject* name, LONG value) {
  LPCWSTR wanted = nullptr;
  // A null or unreadable name goes to the base as well, which decides the result.
  if (!name || FAILED(name->GetBuffer(&wanted)) || text::View(wanted) != u"Quiet") return CUB_ObjectItem::SetLongProperty(name, value);
  m_quiet = value != 0;
  return S_OK;
}

DWORD CUB_Library::CheckLibrary(LibraryCheck* found) {
  *found = LibraryCheck::kWhole;
  const std::u16string path = qxlib::UrlText(qxlib::ItemUrl::Parse(m_url.Get()), qxlib::kUrlPath);
  IdeContext* context = qxlib::IdeContextOf(m_services.Get());
  // Shared: the kind nodes list the library again at once, each through a handle of its own.
  HLIBRARY library = ShrLibraryOpen(context ? context->pool : nullptr, path.c_str(),
                                    SHR_LIBRARY_READ | SHR_LIBRARY_SHARED_LISTING, 0);
  if (!library) {
    *found = LibraryCheck::kUnopened;
    // A failure must never come back as 0, because ShowProblem reads 0 as a whole library; the
    // general error stands in when the system has none to give.
    return GetLastError() ? GetLastError() : ERROR_GEN_FAILURE;
  }
  DWORD count = 0;
  DWORD error = 0;
  // The pattern matches every name, so the call walks the whole listing. Only its failure matters
  // here; the count is not used.
  if (ShrLibraryMatchEntries(library, u"^.*$", &count) < 0) {
    error = GetLastError() ? GetLastError() : ERROR_GEN_FAILURE;
    *found = LibraryCheck::kListedInPart;
  } else if (ShrLibraryCheckData(library) < 0) {
    // It lists whole, but what its entries hold cannot be read.
    error = GetLastError() ? GetLastError() : ERROR_GEN_FAILURE;
    *found = LibraryCheck::kDataUnreadable;
  }
  // Closing comes last, after the error was saved, since a later call may change what GetLastError
  // returns.
  ShrLibraryClose(library);
  return error;
}

void CUB_Library::ShowProblem(DWORD error, LibraryCheck found) {
  // Taken only while it is empty: on a second look the label may already carry a state, and
  // "main.lib (locked)" must not become the plain label.
  if (m_plainLabel.empty() && m_label.GetText()) m_plainLabel = m_label.GetText();
  const std::u16string path = qxlib::UrlText(qxlib::ItemUrl::Parse(m_url.Get()), qxlib::kUrlPath);
  // A library that reads whole loses its state everywhere it is kept. Clearing the shown error
  // also means that the same problem, should it return, is reported again.
  if (!error) {
    m_label.Assign(m_plainLabel.c_str());
    m_shownError = 0;
    m_problem.clear();
    KnownProblems().erase(text::ToUpper(path));
    return;
  }
  // A partial listing takes precedence over the error code: ERROR_BUSY halfway through a listing
  // gives "incomplete", while ERROR_BUSY on opening gives "locked".
  const bool incomplete = found == LibraryCheck::kListedInPart;
  // ERROR_BAD_FORMAT covers two cases, and the file's kind tells them apart: a file that is no
  // library, and a library that is damaged.
  const bool notLibrary = error == ERROR_BAD_FORMAT && ShrLibraryFileKind(path.c_str()) == SHR_FILE_NOT_LIBRARY;
  const char16_t* state = incomplete                  ? u"incomplete"
                          : notLibrary                ? u"not a library"
                          : error == ERROR_BAD_FORMAT ? u"damaged"
                          : error == ERROR_BUSY       ? u"locked"
                          : error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? u"missing"
                                                                                           : u"unreadable";
  m_label.Assign(text::Format(u"%s (%s)", m_plainLabel.c_str(), state).c_str());
  // Only the constructor reads this table, so an item that already exists keeps its label until it
  // makes its own check.
  KnownProblems()[text::ToUpper(path)] = state;
  WCHAR reason[256];
  if (!ShrLibraryErrorText(error, reason, 256)) reason[0] = 0;
  m_problem = incomplete ? text::Format(u"%s: only part of the library could be listed. %s", path.c_str(), reason)
              : found == LibraryCheck::kDataUnreadable
                  ? text::Format(u"%s: the entries' data cannot be read. %s", path.c_str(), reason)
                  : text::Format(u"%s: %s", path.c_str(), reason);
  // The label and the "Problem" text are set by now, so a quiet item still reports both. The quiet
  // way out does not record the error as shown, so it can still be shown once quiet is turned off.
  // The comparison is by error code alone.
  if (m_quiet || m_shownError == error) return;
  m_shownError = error;
  const std::u16string& message = m_problem;
  IdeContext* context = qxlib::IdeContextOf(m_services.Get());
  // The dialog's parent is preferred as owner, then the frame window; without a context the
  // message has no owner.
  HWND owner = context ? (context->dialogParent ? context->dialogParent : context->frameWindow) : nullptr;
  StringObjectPtr caption = qxlib::LoadText(qxlib::kTextLibraryCaption);
  MessageBoxW(owner, message.c_str(), caption.GetText(), MB_ICONEXCLAMATION);
}

HRESULT CUB_Library::GetChildren(IEnumObjects** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  LibraryCheck found = LibraryCheck::kWhole;
  const DWORD error = CheckLibrary(&found);
  ShowProblem(error, found);
  // A library that does not open has no nodes to show; one that lists in part, or whose entries' data cannot
  // be read, shows what it can list.
  if (error && found == LibraryCheck::kUnopened) return HRESULT_FROM_WIN32(error);
  const DWORD flags = qxlib::ContextFlagsOf(m_services.Get());
  ListObjectPtr list;
  InterfacePtr<IUB_ProviderItem> parent;
  // The parent node comes first in the list and is required: without it the whole call fails.
  if (FAILED(static_cast<IUB_ProviderItem*>(this)->CreateParentItem(parent.Out())) || !parent) return E_FAIL;
  list.Append(parent.Get());
  for (const KindNodeEntry& entry : kLibraryKindNodes) {
    if (!Shows(entry.gate, flags)) continue;
    InterfacePtr<IUB_ProviderItem> node;
    // One kind node that cannot be made fails the whole list; no shortened list is handed out.
    if (FAILED(entry.create(m_services.Get(), m_url.Get(), IID_IUB_ProviderItem, reinterpret_cast<void**>(node.Out()))))
      return E_FAIL;
    list.Append(node.Get());
  }
  return qxlib::HandOutEnumerator(list, out);
}

HRESULT CUB_Library::GetCommands(IEnumObjects** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  ListObjectPtr list;
  if (!list) return E_POINTER;
  if (FAILED(BuildCommands(list))) return E_FAIL;
  return qxlib::HandOutEnumerator(list, out);
}

// Adds the commands in menu order. The first failure is kept in a variable shared by the helpers
// below, and later additions then do nothing, so the result needs checking only once, near the
// end.
HRESULT CUB_Library::BuildCommands(ListObjectPtr& list) {
  IQX_ServiceContainer* services = m_services.Get();
  IdeContext* context = qxlib::IdeContextOf(services);
  const DWORD flags = context ? context->ContextFlags : 0;
  const bool full = flags & qxlib::kFlagsFullIde;

  // The event carries the address of this variable for a subscriber to fill in. It stays 0,
  // meaning nothing selected, when there is no publisher or nobody answers.
  LONG selected = 0;
  if (InterfacePtr<IQX_Publisher> publisher = qxlib::QueryServiceAs<IQX_Publisher>(services, IID_IQX_Publisher)) {
    LONG reached = 0;
    publisher->Publish(nullptr, kEventSelectedLibraries, reinterpret_cast<LPARAM>(&selected), &reached);
  }
  qxlib::ItemUrl url = qxlib::ItemUrl::Parse(m_url.Get());
  const std::u16string path = qxlib::UrlText(url, qxlib::kUrlPath);
  qxlib::ItemUtilities utilities(context, services);
  // The target is looked up only when the painter service is there; without it the item counts as
  // outside a target.
  const bool inTarget = qxlib::HasService(services, qxlib::kPainterService) &&
                        utilities.FindTargetOfItem(static_cast<IUB_ProviderItem*>(this));
  const bool runtime = ShrObjectKind(context ? context->pool : nullptr, path.c_str()) == SHR_KIND_RUNTIME_LIBRARY;
  bool connected = false;
  InterfacePtr<IQX_SourceControl> client;
  QX_SccConnection* connection = nullptr;
  // The function itself is tested before it is called, so the menu also builds without source
  // control. Only connection states 1 and 4 count as connected.
  if (QX_GetSourceControl && SUCCEEDED(QX_GetSourceControl(services, client.Out())) && client &&
      SUCCEEDED(client->GetConnection(&connection)) && connection)
    connected = connection->connected == 1 || connection->connected == 4;

  HRESULT failure = S_OK;
  InterfacePtr<IUnknown> last;
  auto add = [&](auto&& create) {
    if (FAILED(failure)) return;
    InterfacePtr<IUnknown> action;
    failure = create(services, m_url.Get(), IID_IQX_Action, reinterpret_cast<void**>(action.Out()));
    if (SUCCEEDED(failure)) {
      list.Append(action.Get());
      last = action;
    }
  };
  auto plain = [&](UINT label, LONG command) {
    add([label, command](IQX_ServiceContainer* s, IStringObject* u, REFIID riid, void** o) {
      return LP_CreatePainterAction(s, u, label, command, riid, o);
    });
  };
  // A separator is a property of the action added last, not an entry of its own, so each call has
  // to follow directly after the group it closes.
  auto separator = [&](bool wanted) {
    InterfacePtr<IQX_PropertySet> properties;
    if (wanted && last && SUCCEEDED(last->QueryInterface(IID_IQX_PropertySet, reinterpret_cast<void**>(properties.Out()))))
      properties->SetLongProperty(StringObjectPtr(u"InsertSeparatorAfter").Get(), 1);
  };

  if (!inTarget) {
    plain(30473, 20090);
    separator(true);
  }
  add(LP_CreateLibraryDeleteAction);
  // In the full edition the group stays open here, so that the delete action and the next command
  // share it.
  separator(!full);
  if (!(flags & qxlib::kFlagsFullOrGridlet)) plain(30501, 30501);
  if (full) {
    plain(30687, 20116);
    separator(true);
  }
  const bool import = !runtime && !(flags & 0x6) && !inTarget;
  if (import) plain(30468, 1616);
  if (!runtime && (flags & 0x1)) plain(30730, 1642);
  // This closes the group after command 1642 when that was added, otherwise after 1616. If only
  // 1642 was added, no separator follows it.
  separator(import);
  if (!runtime) {
    plain(30470, 20014);
    separator((flags & 0x6) || (full && selected && !inTarget));
  }
  if (!runtime && full && !selected && !inTarget) {
    plain(30472, 20015);
    separator(true);
  }
  if (!selected && !inTarget) {
    plain(30471, 20027);
    separator(true);
  }
  // Source-control commands need the full edition, a live connection and no selected libraries;
  // they form three groups.
  if (!selected && full && connected) {
    add(LP_CreateGetLatestAction);
    add(LP_CreateCheckOutAction);
    add(LP_CreateCheckInAction);
    add(LP_CreateUndoCheckOutAction);
    separator(true);
    plain(30547, 20028);
    add(LP_CreateSccRemoveAction);
    separator(true);
    add(LP_CreateRefreshStatusAction);
    separator(true);
  }
  plain(30579, 20108);
  separator(true);
  // A failure in any command above fails the menu before the service's commands are appended.
  if (FAILED(failure)) return failure;
  AppendServiceCommands(list.Get(), u"Library");
  // From here on a failure no longer counts: the reset below lets the last command be tried even
  // if this one could not be made.
  plain(30934, 20311);
  failure = S_OK;  // the last two are left out when they cannot be made
  plain(30464, 20022);
  return S_OK;
}

HRESULT UB_CreateLibraryItemWithComment(IQX_ServiceContainer* services, IStringObject* url, IStringObject* comment,
                                        LONG labelWithFolder, REFIID riid, void** out) {
  return qxlib::CreateAndQuery<CUB_Library>(riid, out, services, url, comment, labelWithFolder);
}

HRESULT UB_CreateLibraryItem(IQX_ServiceContainer* services, IStringObject* url, LONG labelWithFolder, REFIID riid,
                             void** out) {
  // With a blank as its comment the item answers "Comment" with that blank; a null comment would
  // make the request fail.
  StringObjectPtr blank(u" ");
  return UB_CreateLibraryItemWithComment(services, url, blank.Get(), labelWithFolder, riid, out);
}
