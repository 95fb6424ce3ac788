// painter.cpp - the painter object: its IDE services, its window and the messages and commands it answers.
#include "librarypainter/painter.h"

#include <ide_objects.h>
#include <qxdev190.h>
#include <win/property_sheet.h>
#include <win/text.h>

#include "entrydialogs/options/library_options.h"
#include "entrydialogs/search/library_search.h"
#include "framework/browser/browser.h"
#include "framework/module_instance.h"
#include "framework/utilities/service_query.h"
#include "framework/utilities/source_control_client.h"
#include "librarypainter/scc_commands.h"
#include "librarypainter/browser_views.h"
#include "librarypainter/painter_texts.h"
#include "librarypainter/search_output.h"
#include "librarypainter/view_factory.h"
#include "librarypainter/view_support.h"

namespace {

// Raised at the end of the base constructor and lowered at the end of its destructor, so a painter
// counts until its services are gone. It is atomic, so LiveCount reads it without a lock.
std::atomic<LONG> g_livePainters{0};

// {4E8BE2D2-A27B-11D1-BB1D-000086095DDA} and {53E2F182-5115-11D1-9B56-006097558DDF}: the two site objects.
constexpr GUID kPainterSite2 = {0x4E8BE2D2, 0xA27B, 0x11D1, {0xBB, 0x1D, 0x00, 0x00, 0x86, 0x09, 0x5D, 0xDA}};
// Like kPainterSite2, the key under which the constructor registers a site object and the
// destructor revokes it. Both must use the same value.
constexpr GUID kPainterSite3 = {0x53E2F182, 0x5115, 0x11D1, {0x9B, 0x56, 0x00, 0x60, 0x97, 0x55, 0x8D, 0xDF}};

// The lower bound for the record size: a PainterRecord of 600 bytes would still ask for 750, one
// of 800 would ask for 800.
constexpr LONG kRecordBytes = 750;
constexpr UINT kPainterIcon = 9001;

// Whichever is larger: the size the IDE announces or what our record needs.
constexpr LONG RecordSize() {
  // Initialise treats the window's record memory as a PainterRecord, so a smaller size would let
  // writes run past its end.
  return static_cast<LONG>(sizeof(PainterRecord)) > kRecordBytes ? static_cast<LONG>(sizeof(PainterRecord))
                                                                    : kRecordBytes;
}

}  // namespace

// Without the SCC client's I/O objects (weak references) the painter keeps none.

CPL_Painter::CPL_Painter(IdeContext* context) : m_context(context) {
  // The painter's own container sits over the IDE's provider. A null context gives it no provider
  // to sit over.
  ShrCreateServiceContainerOver(context ? context->serviceProvider : nullptr, m_services.Out());
  if (m_services) {
    // This is how others reach the painter service: QueryInterface does not answer for it.
    m_services->RegisterService(qxlib::kPainterService, static_cast<IPL_PainterService*>(this));
    m_publisher = InterfacePtr<IQX_Publisher>::Adopt(DevRegisterSite());
    if (m_publisher) m_services->RegisterService(IID_IQX_Publisher, m_publisher.Get());
    m_site2 = InterfacePtr<IUnknown>::Adopt(DevRegisterSite2());
    if (m_site2) m_services->RegisterService(kPainterSite2, m_site2.Get());
    m_site3 = InterfacePtr<IUnknown>::Adopt(DevRegisterSite3());
    if (m_site3) m_services->RegisterService(kPainterSite3, m_site3.Get());
  }
  ++g_livePainters;
}

// Takes the services down before the members that hold them. For a library painter the derived
// destructor has run first and already dropped the layout manager, so the layout step here finds
// nothing to do.
CPL_Painter::~CPL_Painter() {
  // Revoking a service may release a reference to this painter. The flag keeps Release from
  // deleting the object a second time while it is being destroyed.
  m_deleting = true;
  if (m_services) {
    if (m_layout) m_services->RevokeService(IID_IVS_LayoutManager);
    m_layout.Reset();
    // Revoked in the reverse order of their registration.
    if (m_site3) m_services->RevokeService(kPainterSite3);
    m_site3.Reset();
    if (m_site2) m_services->RevokeService(kPainterSite2);
    m_site2.Reset();
    if (m_publisher) m_services->RevokeService(IID_IQX_Publisher);
    m_publisher.Reset();
    m_services->RevokeService(qxlib::kPainterService);
    // Closed after the last revocation, because the calls above still need the container.
    m_services->Close();
    m_services.Reset();
  }
  --g_livePainters;
}

LONG CPL_Painter::LiveCount() { return g_livePainters.load(); }

// The base answers for IUnknown alone. The out pointer is cleared before the test, so a refused
// caller gets null and not an old value.
HRESULT CPL_Painter::QueryInterface(REFIID riid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!IsEqualIID(riid, IID_IUnknown)) return E_NOINTERFACE;
  *out = static_cast<IPL_PainterService*>(this);
  AddRef();
  return S_OK;
}

// Adds SCC_Painter and leaves the rest to the base, which also clears the out pointer for an
// interface it refuses. IUnknown therefore comes from the same base pointer whichever way it is
// asked for.
HRESULT CPL_LibraryPainter::QueryInterface(REFIID riid, void** out) {
  if (!out) return E_POINTER;
  if (!IsEqualIID(riid, IID_SCC_Painter)) return CPL_Painter::QueryInterface(riid, out);
  *out = static_cast<SCC_Painter*>(this);
  AddRef();
  return S_OK;
}

// fetch_add returns the count before the change, hence the + 1.
ULONG CPL_Painter::AddRef() { return static_cast<ULONG>(m_references.fetch_add(1) + 1); }

ULONG CPL_Painter::Release() {
  LONG left = m_references.fetch_sub(1) - 1;
  // The count is kept in a local because the member no longer exists once the object is deleted.
  if (left == 0 && !m_deleting) delete this;
  return static_cast<ULONG>(left);
}

// Gets the layout manager for the new window and offers it as a service. If that fails, m_layout
// stays empty and creation goes on; the code that uses it tests for that.
LRESULT CPL_Painter::Initialise(CREATESTRUCTW*) {
  if (SUCCEEDED(DevAttachPainter(m_services.Get(), Window(), m_layout.Out())) && m_layout)
    m_services->RegisterService(IID_IVS_LayoutManager, m_layout.Get());
  return 0;
}

LONG CPL_Painter::OnAttach() {
  // The reference held for the window. OnFinalMessage deletes the painter outright instead of
  // giving it back.
  AddRef();
  return 0;
}

// The painter's life follows its window: the final message deletes it, whatever the count.
LONG CPL_Painter::OnFinalMessage() {
  // Set before the delete, since the derived destructor already gives up services and views before
  // the base destructor gets to set it.
  m_deleting = true;
  delete this;
  return 0;
}

CPL_LibraryPainter::CPL_LibraryPainter(IdeContext* context) : CPL_Painter(context) {
  m_typeConfiguration = StringObjectPtr(u"");
  // Looked up through the painter's own container, which the base constructor has made by now.
  m_dragDrop = qxlib::QueryServiceAs<IQX_DragDropService>(m_services.Get(), IID_IQX_DragDropService);
  // Tests the address of the function, not a result. When it is null the pointer stays null, which
  // is why the destructor tests it as well.
  if (QX_CreateSourceIOFile) QX_CreateSourceIOFile(&m_sourceIOFile);
  if (QX_CreateSourceIOQXL) QX_CreateSourceIOQXL(m_services.Get(), &m_sourceIOLibrary);
  // The context and pool must be in place before the search options are set on this record below.
  m_painterContext.context = context;
  m_painterContext.pool = context ? context->pool : nullptr;
  // A person's first search starts from the options the open dialog's search offers.
  qxlib::SetDefaultSearchOptions(&m_painterContext);
}

CPL_LibraryPainter::~CPL_LibraryPainter() {
  // Status refreshes still running end before the painter goes.
  WaitForSccStatusRefreshes();
  // The views go with the layout manager while this part of the painter still answers them.
  if (m_layout) {
    // Revoked before it is released, so the container no longer hands out a manager that is going
    // away.
    if (m_services) m_services->RevokeService(IID_IVS_LayoutManager);
    m_layout.Reset();
  }
  m_dragDrop.Reset();
  // Plain pointers, so their references have to be given back by hand.
  if (m_sourceIOFile) m_sourceIOFile->Release();
  if (m_sourceIOLibrary) m_sourceIOLibrary->Release();
  m_typeConfiguration.Reset();
}

// Makes the painter's window and fills it. In single view mode one tree view takes the whole
// window; otherwise the layout manager arranges the views from the stored layout. Returns null
// when no window came about, and PL_Create then decides whether the painter must be deleted.
HWND CPL_LibraryPainter::OnCreate(LONG mode, LONG, LONG) {
  std::u16string title = qxlib::PainterString(qxlib::kPainterTextLibrary);
  DWORD flags = m_context ? m_context->ContextFlags : 0;
  PainterRegistration registration = {};
  registration.title = title.c_str();
  // The full mask is tested first, so the bits of 0xE count only without it. A context with
  // neither keeps the zero ids: no menu, accelerators, toolbar or icon.
  if (flags & kContextFullMask) {
    registration.menuId = 20010;
    registration.acceleratorId = 8002;
    registration.toolbarId = 1011;
  } else if (flags & 0xE) {
    registration.menuId = (flags & kContextGridletProject) ? 20001 : 3201;
    registration.acceleratorId = 8000;
    registration.toolbarId = 1004;
  }
  if (flags & (kContextFullMask | 0xE)) registration.iconId = kPainterIcon;
  registration.kind = 5;
  registration.recordSize = RecordSize();
  registration.procedure = QX_WndProc;
  registration.instance = qxlib::ModuleInstance();

  // Has to be set before the window is made: WM_CREATE arrives inside the call below, before a
  // handle is returned, and must already find this painter.
  QXWnd::SetPendingCreation(this);
  HWND window = mode == qxlib::kSingleViewMode ? SysAttachPainter(m_context, &registration)
                                               : SysRegisterPainter(m_context, &registration);
  // Cleared only if it still names this painter, so that a later window does not pick it up and
  // another painter's pending creation is left alone.
  if (QXWnd::PendingCreation() == this) QXWnd::SetPendingCreation(nullptr);
  if (!window || !IsWindow(window)) return nullptr;
  // Initialise set m_record during the call above, while it handled WM_CREATE. It can be null if
  // the window gave no record.
  if (m_record) {
    m_record->painterWindow = window;
    m_record->mode = mode;
  }
  m_painterContext.painterWindow = window;
  if (mode != qxlib::kSingleViewMode) {
    LoadLayout();
    UpdateTitle();
    return window;
  }
  // One tree view fills the painter; no layout is kept.
  if (m_layout) {
    // From here on m_layout is empty in this mode, so message filtering, the commands for new
    // views and the saving of the layout pass it by.
    m_services->RevokeService(IID_IVS_LayoutManager);
    m_layout.Reset();
  }
  InterfacePtr<IVS_ViewSite> site;
  DevGetPainterInfo(site.Out());
  InterfacePtr<IVS_ViewWindow> view;
  CPL_TreeBrowserView::Create(m_services.Get(), site.Get(), window, this, qxlib::ModuleInstance(), view.Out());
  if (view) {
    RECT client = {};
    GetClientRect(window, &client);
    // The left and top of a client rectangle are 0, so right and bottom are its width and height
    // too.
    view->Move(client.left, client.top, client.right, client.bottom);
    // The flag picks the type of the URL the tree starts from; without a context it starts from
    // the Workspace one.
    bool project = m_context && (m_context->ContextFlags & kContextGridletProject);
    StringObjectPtr state(project ? u"[file:///Dummy.gtp?type=Gridlet Project]" : u"[file:///bogus.qxw?type=Workspace]");
    view->LoadState(state.Get());
  }
  view.Reset();
  site.Reset();
  // OnCommand has no case of its own for this id and publishes it to the painter's subscribers. As
  // it is sent and not posted, that is over before OnCreate returns.
  SendMessageW(window, WM_COMMAND, qxlib::kCommandMostRecent, 0);
  return window;
}

// Runs inside WM_CREATE, before OnCreate has the window handle. The base goes first because it
// supplies the layout manager used below.
LRESULT CPL_LibraryPainter::Initialise(CREATESTRUCTW* create) {
  CPL_Painter::Initialise(create);
  // The record is fetched from the window rather than allocated here. OnDestroy lets go of it when
  // the window does.
  m_record = static_cast<PainterRecord*>(SysGetPainterWindow(0, Window()));
  InitPainterRecord(m_context, m_record, Window());
  if (m_record) m_record->services = m_services.Get();
  BuildBrowseCategories();
  if (m_layout) {
    auto factory = InterfacePtr<IVS_ViewFactory>::Adopt(new CPL_ViewFactory(m_services.Get(), this));
    // Registered while the window is being made, so the factory is known when OnCreate has
    // LoadLayout apply a layout that needs views.
    if (factory) m_layout->RegisterViewFactory(factory.Get());
    StringObjectPtr key(qxlib::kLayoutStorageKey);
    StringObjectPtr layout(qxlib::kDefaultLayout);
    m_layout->SetLayoutStorage(key.Get(), layout.Get());
  }
  return 0;
}

// Ends what hangs on the window while the services still exist; the destructor takes those down
// later.
void CPL_LibraryPainter::OnDestroy() {
  CPL_Painter::OnDestroy();
  ReleasePainterRecord(m_record, m_services.Get());
  // Messages that still arrive find no record, and handlers such as the focus request then do
  // nothing.
  m_record = nullptr;
  PL_UtilFreeSearchResults(&m_painterContext);
  // The filter may sit in a target's pool that outlives the painter.
  qxlib::ReleaseSearchState(&m_painterContext);
}

// Passes an event on to the subscribers of the painter's publisher and returns their result, or 0
// when there is no publisher.
LONG CPL_LibraryPainter::NotifyPainterSite(IQX_Subscriber* sender, LONG event, LPARAM value) {
  LONG result = 0;
  if (m_publisher) m_publisher->Publish(sender, event, value, &result);
  return result;
}

void CPL_LibraryPainter::ShowMostRecentInSingleViewMode() {
  // With a layout of several views this does nothing.
  if (m_record && m_record->mode == qxlib::kSingleViewMode && Window())
    SendMessageW(Window(), WM_COMMAND, qxlib::kCommandMostRecent, 0);
}

void CPL_LibraryPainter::LoadLayout() {
  if (!m_layout) return;
  std::u16string stored(qxlib::kStoredLayoutChars, u'\0');
  int length = SysReadSettingString(m_context, qxlib::kLayoutKey, qxlib::kLayoutValue, u"", stored.data(),
                                    qxlib::kStoredLayoutChars);
  // Cuts the buffer to the characters really read. A length of 0 or less leaves it empty, which
  // selects the default layout below.
  stored.resize(length > 0 ? static_cast<size_t>(length) : 0);
  StringObjectPtr layout(stored.empty() ? qxlib::kDefaultLayout : stored.c_str());
  // A layout without a view would leave the person a painter without any.
  if (FAILED(m_layout->ApplyLayout(layout.Get())) || (!m_treeView && !m_listView)) {
    StringObjectPtr fallback(qxlib::kDefaultLayout);
    m_layout->ApplyLayout(fallback.Get());
  }
}

void CPL_LibraryPainter::SaveLayout() {
  if (m_layout) {
    InterfacePtr<IStringObject> layout;
    // If the manager cannot give its layout, nothing is written and the stored one stays. The key
    // and value are those LoadLayout reads.
    if (SUCCEEDED(m_layout->GetLayout(layout.Out())))
      SysWriteSettingInt(m_context, qxlib::kLayoutKey, qxlib::kLayoutValue,
                         layout ? StringObjectPtr::Share(layout.Get()).GetText() : nullptr);
  }
  // Cleared in single view mode too, where there is no layout to save.
  if (m_record) m_record->busy = 0;
}

// Builds the title from the library text and the state of the source control connection. States 1,
// 3 and 4 add the provider's text, as in "<title>   -   <provider>", and state 3 also adds "
// (Initialization)". State 2 adds the offline text. Without a client or a connection the plain
// title stays.
void CPL_LibraryPainter::UpdateTitle() {
  std::u16string title = qxlib::PainterString(qxlib::kPainterTextLibrary);
  IQX_SourceControl* client = nullptr;
  if (QX_GetSourceControl && m_context &&
      SUCCEEDED(QX_GetSourceControl(m_context->serviceProvider, &client)) && client) {
    QX_SccConnection* connection = nullptr;
    if (SUCCEEDED(client->GetConnection(&connection)) && connection) {
      auto* provider = static_cast<QX_SccProviderRecord*>(connection->provider);
      LONG state = connection->connected;
      if ((state == 1 || state == 3 || state == 4) && provider) {
        // Filled in only while empty, so a module or record that is already entered is not
        // replaced.
        if (!provider->painterModule) provider->painterModule = qxlib::ModuleInstance();
        if (!provider->painterRecord) provider->painterRecord = m_record;
        title += u"   -   ";
        title += text::View(provider->displayText);
        if (state == 3) title += u"  (Initialization)";
      } else if (state == 2) {
        title += u"   -   " + qxlib::LoadModuleText(qxlib::kPainterTextOffline, 251);
      }
    }
    client->Release();
  }
  // The caption belongs to the parent of the painter's window, not to the window itself.
  if (HWND parent = GetParent(Window())) SetWindowTextW(parent, title.c_str());
  if (m_context && m_context->frameWindow)
    SendMessageW(m_context->frameWindow, WM_INITMENU, reinterpret_cast<WPARAM>(GetMenu(m_context->frameWindow)), 0);
}

void CPL_LibraryPainter::ShowOptions() {
  if (!m_record) return;
  DWORD flags = m_context ? m_context->ContextFlags : 0;
  // The pages send their commands to the parent of the record's owner: a view of this painter.
  CPL_View* owner = m_activeView ? m_activeView : (m_treeView ? m_treeView : m_listView);
  // The active view comes first, then the tree view, then the list view; without a view the owner
  // is null.
  m_record->owner = owner ? owner->Window() : nullptr;
  PROPSHEETPAGEW pages[2] = {};
  for (PROPSHEETPAGEW& page : pages) {
    page.dwSize = sizeof(page);
    page.dwFlags = PSP_HASHELP;
    page.hInstance = qxlib::ModuleInstance();
    // Both pages work on the same record, which is this painter's own and not a copy.
    page.lParam = reinterpret_cast<LPARAM>(m_record);
  }
  pages[0].pszTemplate = MAKEINTRESOURCEW((flags & kContextFullMask) ? qxlib::kGeneralOptionsPage
                                                                     : qxlib::kGeneralOptionsPageReduced);
  pages[0].pfnDlgProc = PL_OptGeneral;
  // Gridlets is what remains when neither the full mask nor a bit of 0x6 is set. With a bit of
  // 0x6, kContextWindowsPipelines decides between the pages for queries and pipelines.
  UINT include = qxlib::kIncludePageGridlets;
  if (flags & kContextFullMask)
    include = qxlib::kIncludePage;
  else if ((flags & 0x6) && !(flags & kContextWindowsPipelines))
    include = qxlib::kIncludePageQueries;
  else if ((flags & 0x6) && (flags & kContextWindowsPipelines))
    include = qxlib::kIncludePagePipelines;
  pages[1].pszTemplate = MAKEINTRESOURCEW(include);
  pages[1].pfnDlgProc = PL_DlgIncBoxProc;
  std::u16string caption = qxlib::PainterString(qxlib::kPainterTextOptions);
  PROPSHEETHEADERW header = {};
  header.dwSize = sizeof(header);
  header.dwFlags = PSH_PROPSHEETPAGE | PSH_HASHELP;
  header.hwndParent = m_context ? m_context->frameWindow : nullptr;
  header.hInstance = qxlib::ModuleInstance();
  header.pszCaption = caption.c_str();
  header.nPages = 2;
  // The flags ask for no modeless sheet, so the call returns after the sheet has closed. The pages
  // and the caption are locals and must last until then.
  header.ppsp = pages;
  ShrPropertySheet(&header);
}

// Commands the painter handles itself return at once; those that break or have no case are
// published to its subscribers. The commands for new views do nothing without a layout manager.
LRESULT CPL_LibraryPainter::OnCommand(WORD id, HWND control, WORD code) {
  switch (id) {
    case qxlib::kCommandNewTreeView:
      if (m_layout) m_layout->AddView(qxlib::kTreeViewKind, 3, nullptr);
      return 0;
    case qxlib::kCommandNewListView:
      if (m_layout) m_layout->AddView(qxlib::kListViewKind, 3, nullptr);
      return 0;
    case qxlib::kCommandOptions:
      ShowOptions();
      SysRefreshIde(m_context, Window());
      return 0;
    case qxlib::kCommandBrowseCategories:
      BuildBrowseCategories();
      // Goes on to the publishing below, so subscribers hear of the rebuilt categories.
      break;
    case qxlib::kCommandRefresh:
      // With the full mask the refresh goes to the IDE's event source instead of the painter's own
      // subscribers. Other contexts fall through to the publishing below.
      if (m_context && (m_context->ContextFlags & kContextFullMask)) {
        if (auto events = qxlib::QueryServiceAs<IQX_Publisher>(m_services.Get(), IID_IQX_IdeEventSource))
          events->Publish(nullptr, qxlib::kRefreshBroadcastEvent, 0, nullptr);
        return 0;
      }
      break;
    default:
      break;
  }
  // Lives on the stack, so subscribers may use the pointer only during the call.
  qxlib::PainterCommand command{id, control, code};
  NotifyPainterSite(nullptr, qxlib::kPainterEventCommand, reinterpret_cast<LPARAM>(&command));
  return 0;
}

LRESULT CPL_LibraryPainter::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_layout) {
    LRESULT filtered = 0;
    // The layout manager sees each message first, and a result other than 0 ends the handling.
    // During WM_CREATE there is no manager yet, as Initialise is what gets it.
    m_layout->FilterMessage(message, wParam, lParam, &filtered);
    if (filtered) return filtered;
  }
  // Posted rather than sent, so the focus moves after the current activation message is finished.
  // The request comes back below as kMessageFocusRequest.
  auto postFocus = [this] { PostMessageW(Window(), qxlib::kMessageFocusRequest, 0, 0); };
  switch (message) {
    case WM_CREATE:
      return Initialise(reinterpret_cast<CREATESTRUCTW*>(lParam));
    case WM_DESTROY:
      OnDestroy();
      return 0;
    case WM_SIZE:
      // Just the single view is sized here, since that mode has no layout manager.
      if (m_record && m_record->mode == qxlib::kSingleViewMode && m_activeView) {
        RECT client = {};
        GetClientRect(Window(), &client);
        m_activeView->Move(client.left, client.top, client.right, client.bottom);
      }
      return 0;
    case WM_ACTIVATE:
    case WM_MDIACTIVATE:
      if (wParam) postFocus();
      return 0;
    case WM_SETFOCUS:
    case WM_NCACTIVATE:
    case WM_MDIRESTORE:
      postFocus();
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      // The pair marks the window as painted; without it Windows would go on sending WM_PAINT.
      BeginPaint(Window(), &paint);
      EndPaint(Window(), &paint);
      return 0;
    }
    case WM_CLOSE:
    case WM_QUERYENDSESSION:
      SaveLayout();
      return 0;
    case WM_COMMAND:
      return OnCommand(LOWORD(wParam), reinterpret_cast<HWND>(lParam), HIWORD(wParam));
    case WM_SYSCOMMAND:
      if (wParam == SC_MAXIMIZE || wParam == SC_RESTORE) postFocus();
      return 0;
    case WM_INITMENU:
      if (CPL_View::IsSupersededMenuRefresh(m_context ? m_context->frameWindow : nullptr, lParam)) return 0;
      if (m_activeView) m_activeView->UpdateMenu(reinterpret_cast<HMENU>(wParam));
      return 0;
    case qxlib::kMessageRefreshRequest:
      // Comes back through OnCommand as an ordinary refresh command.
      if (wParam == 2) PostMessageW(Window(), WM_COMMAND, qxlib::kCommandRefresh, 0);
      return 0;
    case qxlib::kMessageToolbarList: {
      // Returns the number of ids, and copies them only when lParam gives a buffer, so a caller
      // can ask for the count first. Request 0 with flags 0x6 and no full mask bit gives 12 words,
      // which need 24 bytes. The size is not passed, so the caller must provide the room.
      std::vector<WORD> list = ToolbarList(wParam, m_context ? m_context->ContextFlags : 0);
      if (!list.empty() && lParam) std::copy(list.begin(), list.end(), reinterpret_cast<WORD*>(lParam));
      return static_cast<LRESULT>(list.size());
    }
    case qxlib::kMessageUpdateTitle:
      UpdateTitle();
      // With wParam 1 only the title changes. Otherwise the subscribers get a refresh event, with
      // 4 if lParam is set and 1 if not.
      if (wParam != 1) NotifyPainterSite(nullptr, qxlib::kPainterEventRefresh, lParam ? 4 : 1);
      return 0;
    case qxlib::kMessageRunRequest:
      // Writes two bytes at offset 1046, so the caller's structure must be at least 1048 bytes
      // long.
      if (lParam) *reinterpret_cast<WORD*>(reinterpret_cast<BYTE*>(lParam) + 1046) = 1020;
      return 1;
    case qxlib::kMessageContextRequest:
      // Hands out the painter's own pointer without adding a reference.
      if (lParam) *reinterpret_cast<IdeContext**>(lParam) = m_context;
      return 1;
    case qxlib::kMessageBrowseObject:
      // Needs a workspace, single view mode, a tree view and a name. If one is missing, the
      // message is answered with 0 and nothing happens.
      if (qxlib::WorkspaceOf(m_services.Get()) && m_record && m_record->mode == qxlib::kSingleViewMode && m_treeView &&
          lParam)
        m_treeView->BrowseToWorkspaceObject(reinterpret_cast<LPCWSTR>(lParam));
      return 0;
    case qxlib::kMessageTreeCommand:
      if (qxlib::WorkspaceOf(m_services.Get()) && m_record && m_record->mode == qxlib::kSingleViewMode && m_treeView)
        SendMessageW(m_treeView->Window(), WM_COMMAND, wParam, lParam);
      return 0;
    case qxlib::kMessageFocusRequest:
      // The record remembers which window is to have the focus; without one the focus stays where
      // it is.
      if (m_record && m_record->focusWindow) ::SetFocus(m_record->focusWindow);
      return 0;
    case WM_NCCREATE:
      // The platform's part of the window's making; every other message the painter answers itself.
      return DefWindowProc(message, wParam, lParam);
    default:
      return 0;
  }
}

// Picks the toolbar ids by context and request. Requests other than 0 and 17 get an empty list,
// and 17 gives the longer form of each list. The tests run from the full mask to 0x6 to 0xE, so
// the last one is reached just for bit 0x8 alone: 0x8 takes the third pair of lists, 0xA the
// second.
std::vector<WORD> CPL_LibraryPainter::ToolbarList(WPARAM request, DWORD flags) {
  constexpr WORD kSeparator = 65535;
  constexpr WORD S = kSeparator;
  if (request != 0 && request != 17) return {};
  if (flags & kContextFullMask)
    return request == 0 ? std::vector<WORD>{1610, 1268, S, 1630, 1262, 1618, 1266, 1614, 1616, 1620, 1612, 1456, S,
                                            1622, 1624, S, 1640, S, 2290}
                        : std::vector<WORD>{1610, 1268, S, 1630, 1262, 1618, 1266, 1614, 1616, 1620, 1438, 1612,
                                            1456, S, 1622, 1624, 1632, S, 1322, 1634, S, 1640, S, 2290};
  if (flags & 0x6)
    return request == 0 ? std::vector<WORD>{1268, S, 1630, 1262, 1618, 1266, 1620, 1456, S, 1640, S, 2290}
                        : std::vector<WORD>{1268, S, 1630, 1262, 1618, 1266, 1620, 1456, S, 1322, S, 1640, S, 2290};
  if (flags & 0xE)
    return request == 0 ? std::vector<WORD>{1268, S, 1630, 1262, 1618, 1266, 1614, 1616, 1620, 1456, S, 1640, S, 2290}
                        : std::vector<WORD>{1610, 1268, S, 1630, 1262, 1618, 1266, 1614, 1616, 1620, 1456, S, 1322,
                                            S, 1640, S, 2290};
  return {};
}

// Painter windows of the IDE; the argument the IDE passes first is not read.
extern "C" __attribute__((visibility("default"))) HWND PL_Create(LONG, LONG mode, LONG second, LONG third,
                                                                  IdeContext* context) {
  // Once the window exists the painter belongs to it and OnFinalMessage deletes it. The caller
  // gets the window handle, not the object.
  auto* painter = new CPL_LibraryPainter(context);
  if (!painter) return nullptr;
  HWND window = painter->OnCreate(mode, second, third);
  // A painter that never got a window would live for ever: nobody holds it but this call.
  if (!window && !painter->Window()) delete painter;
  return window;
}

// Has nothing to free, since painters go with their windows.
extern "C" __attribute__((visibility("default"))) void WEP(LONG) {}
