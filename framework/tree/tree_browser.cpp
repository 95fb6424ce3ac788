// tree_browser.cpp - the tree browser's windows and image lists, its records by node and by URL, clearing
// and hit testing, and the labels of new nodes with the bold current target.
#include "framework/tree/tree_browser.h"

#include <qxshr190/image_lists.h>
#include <qxsys190/context.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "framework/browser/browser_support.h"
#include "framework/browser/painter_service.h"
#include "framework/module_instance.h"
#include "framework/tree/tree_browser_item.h"
#include "framework/framework_texts.h"
#include "framework/utilities/service_query.h"

namespace {

constexpr DWORD kTreeStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | TVS_HASBUTTONS |
                             TVS_HASLINES | TVS_LINESATROOT | TVS_EDITLABELS | TVS_SHOWSELALWAYS;

// The state images: 16 pictures of 7 by 16 pixels. Index 0 of the state field means no picture, so the
// first bitmap comes twice and index 1 shows it.
constexpr int kStateImageWidth = 7;
constexpr int kStateImageHeight = 16;
constexpr int kStateImageGrowth = 10;
constexpr COLORREF kStateImageMask = RGB(0xFF, 0x00, 0xFF);
constexpr UINT kStateBitmaps[] = {8030, 8030, 8031, 8165, 8029, 8166, 8171, 8172,
                                  8183, 8182, 8184, 8187, 8188, 8189, 8194, 8193};

// Labels are cut after their last "::" within this many characters when short labels are on.
constexpr size_t kShortLabelScan = 255;

bool g_shortLabels = false;

}  // namespace

void CUB_TreeBrowser::SetShortLabels(bool on) { g_shortLabels = on; }
bool CUB_TreeBrowser::ShortLabels() { return g_shortLabels; }

CUB_TreeBrowser* CUB_TreeBrowser::New(IQX_ServiceContainer* services, HINSTANCE instance, HWND host) {
  return new CUB_TreeBrowser(services, instance, host);
}

CUB_TreeBrowser::CUB_TreeBrowser(IQX_ServiceContainer* services, HINSTANCE instance, HWND host)
    : CUB_Browser(services, instance, host) {}

CUB_TreeBrowser::~CUB_TreeBrowser() {
  if (StateImageListBuilt() && StateImageList()) ImageList_Destroy(StateImageList());
  SetStateImageList(nullptr, FALSE);
}

HRESULT CUB_TreeBrowser::GetProperty(IStringObject* name, IStringObject** value) {
  if (!value) return E_INVALIDARG;
  *value = nullptr;
  if (!StringObjectPtr::Share(name).Equals(StringObjectPtr(u"BrowserType"))) return E_FAIL;
  return ShrStringCreate(u"Tree", value);
}

BOOL CUB_TreeBrowser::CreateControl() {
  if (!CreateParentWindow()) return 0;
  RECT client = {};
  GetClientRect(Window(), &client);
  m_tree = CreateWindowExW(0, qxlib::kTreeControlClass, nullptr, kTreeStyle, 0, 0, client.right, client.bottom,
                           Window(), nullptr, Instance(), nullptr);
  if (!m_tree) return 0;
  SetImageListImpl();
  auto painter = qxlib::QueryServiceAs<IPL_PainterService>(Services(), qxlib::kPainterService);
  if (painter) SendMessageW(m_tree, WM_SETFONT, reinterpret_cast<WPARAM>(painter->GetFont()), FALSE);
  return 1;
}

HRESULT CUB_TreeBrowser::SetImageListImpl() {
  auto images = qxlib::QueryServiceAs<IQX_ImageListService>(Services(), IID_IQX_ImageListService);
  void* list = nullptr;
  if (!images || FAILED(images->GetSmallImageList(&list)) || !list) return E_FAIL;
  TreeView_SetImageList(m_tree, static_cast<HIMAGELIST>(list), TVSIL_NORMAL);
  return S_OK;
}

void CUB_TreeBrowser::CreateImageLists() {
  if (StateImageListBuilt() || !m_tree) return;
  HIMAGELIST list =
      ShrImageListCreate(kStateImageWidth, kStateImageHeight, ILC_COLOR24 | ILC_MASK, 10, kStateImageGrowth);
  if (!list) return;
  for (UINT bitmap : kStateBitmaps) ShrImageListAddMasked(list, qxlib::ModuleInstance(), bitmap, kStateImageMask);
  SetStateImageList(list, TRUE);
  TreeView_SetImageList(m_tree, list, TVSIL_STATE);
}

HRESULT CUB_TreeBrowser::Move(LONG left, LONG top, LONG right, LONG bottom) {
  if (!MoveWindow(Window(), left, top, right - left, bottom - top, TRUE)) return E_FAIL;
  RECT client = {};
  GetClientRect(Window(), &client);
  if (!MoveWindow(m_tree, 0, 0, client.right, client.bottom, TRUE)) return E_FAIL;
  return S_OK;
}

HRESULT CUB_TreeBrowser::SetFocus() {
  if (m_tree) ::SetFocus(m_tree);
  return S_OK;
}

CUB_BrowserItem* CUB_TreeBrowser::NewRecord(IUB_ProviderItem* item) {
  if (!item) return nullptr;
  return new CUB_TreeBrowserItem(this, item);
}

CUB_BrowserItem* CUB_TreeBrowser::GetRootRecord() { return RootTreeRecord(); }

CUB_TreeBrowserItem* CUB_TreeBrowser::RootTreeRecord() const {
  return m_tree ? CUB_TreeBrowserItem::FromNode(m_tree, TreeView_GetRoot(m_tree)) : nullptr;
}

CUB_TreeBrowserItem* CUB_TreeBrowser::SelectedRecord() const {
  return m_tree ? CUB_TreeBrowserItem::FromNode(m_tree, TreeView_GetSelection(m_tree)) : nullptr;
}

CUB_BrowserItem* CUB_TreeBrowser::GetRecordFromURL(IStringObject* url) { return RecordOf(FindItemByURL(url)); }

LONG CUB_TreeBrowser::RemoveItemImpl(IUB_ProviderItem* item) {
  StringObjectPtr url;
  if (!m_tree || !CUB_BrowserItem::GetItemProperty(item, u"URL", url)) return 0;
  auto* record = static_cast<CUB_TreeBrowserItem*>(GetRecordFromURL(url.Get()));
  if (!record) return 0;
  InterfacePtr<IUB_ProviderItem> shown(record->Item());
  if (record == RootTreeRecord()) Notify(qxlib::kTreeRootRemoved, shown.Get());
  // A subscriber may have emptied the tree meanwhile.
  if (!m_tree || RecordOf(shown.Get()) != record) return 0;
  // The root alone at the top, with every registered record a node, takes every record with it, and nothing
  // else happens meanwhile (no other node takes the selection): the records leave the lookups together.
  HTREEITEM node = record->TreeNode();
  std::vector<CUB_TreeBrowserItem*> leaving;
  if (node == TreeView_GetRoot(m_tree) && !TreeView_GetNextSibling(m_tree, node) &&
      static_cast<int>(TreeView_GetCount(m_tree)) == ShownCount()) {
    BeginDroppingAll();
    m_leavingRecords = &leaving;
  }
  BOOL deleted = TreeView_DeleteItem(m_tree, node);
  m_leavingRecords = nullptr;
  std::sort(leaving.begin(), leaving.end(), std::less<CUB_TreeBrowserItem*>());
  for (CUB_TreeBrowserItem* gone : leaving) delete gone;
  EndDroppingAll();
  return deleted ? 1 : 0;
}

LONG CUB_TreeBrowser::Clear() {
  if (!m_tree) return 0;
  if (CUB_TreeBrowserItem* root = RootTreeRecord()) {
    LONG notifications = NotificationsEnabled();
    SetNotificationsEnabled(0);
    InterfacePtr<IUB_ProviderItem> item(root->Item());
    RemoveItemImpl(item.Get());
    SetNotificationsEnabled(notifications);
  }
  // Whatever else sits at the top goes too, so that no record stays behind.
  if (TreeView_GetRoot(m_tree)) TreeView_DeleteAllItems(m_tree);
  m_treeCleared = TRUE;
  return 1;
}

HRESULT CUB_TreeBrowser::HitTestImpl(LONG x, LONG y, UINT* flags, IUB_ProviderItem** item) {
  *item = nullptr;
  *flags = 0;
  if (!m_tree) return S_OK;
  TVHITTESTINFO hit = {};
  hit.pt = {x, y};
  ScreenToClient(m_tree, &hit.pt);
  HTREEITEM node = TreeView_HitTest(m_tree, &hit);
  *flags = hit.flags;
  if (CUB_TreeBrowserItem* record = CUB_TreeBrowserItem::FromNode(m_tree, node)) {
    *item = record->Item();
    (*item)->AddRef();
  }
  return S_OK;
}

HRESULT CUB_TreeBrowser::Connect() { return CUB_Browser::Connect(); }

HRESULT CUB_TreeBrowser::Disconnect() {
  if (IQX_Publisher* ideEvents = JoinedEventSource()) {
    ideEvents->Publish(static_cast<IQX_Subscriber*>(this), qxlib::kBrowserDetached,
                       reinterpret_cast<LPARAM>(static_cast<IUB_Browser*>(this)), nullptr);
  }
  if (m_tree) TreeView_SetImageList(m_tree, nullptr, TVSIL_NORMAL);
  if (StateImageListBuilt()) {
    if (m_tree) TreeView_SetImageList(m_tree, nullptr, TVSIL_STATE);
    if (StateImageList()) ImageList_Destroy(StateImageList());
    SetStateImageList(nullptr, FALSE);
  }
  Clear();
  SetClosed(TRUE);
  LeaveEngine();
  return CUB_Browser::Disconnect();
}

void CUB_TreeBrowser::ForgetRecord(CUB_TreeBrowserItem* record) {
  ++m_recordsGone;
  if (m_bold == record) m_bold = nullptr;
  if (m_extraFolder == record) m_extraFolder = nullptr;
}

std::u16string CUB_TreeBrowser::NodeLabel(IUB_ProviderItem* item, CUB_TreeBrowserItem* record, UINT* state) {
  StringObjectPtr text;
  std::optional<std::u16string_view> label;
  if (CUB_BrowserItem::GetItemProperty(item, u"Label", text) && text) label = text::View(text.GetText());
  StringObjectPtr type;
  CUB_BrowserItem::GetItemProperty(item, u"Type", type);
  return NodeLabel(label, qxlib::TypeIs(type, qxlib::kTextTargets), record, state);
}

std::u16string CUB_TreeBrowser::NodeLabel(std::optional<std::u16string_view> read, bool isTarget,
                                          CUB_TreeBrowserItem* record, UINT* state) {
  *state = 0;
  std::u16string label =
      read ? std::u16string(*read) : qxlib::LoadTextString(qxlib::kTextNoLabel, qxlib::kShowTextCapacity);

  // A target of the open workspace shows the workspace's name for it, in bold when it is the current one.
  // NOTE: only nodes of type "Targets" are looked up, not every label: a folder or library that happens to
  // carry a target's name is no target, and marking it bold would show two current targets at once (the
  // bold mark follows one node only). The list only renames rows by target, so it asks for every label.
  InterfacePtr<IQX_Workspace> workspace;
  if (isTarget)
    workspace = qxlib::QueryServiceAs<IQX_Workspace>(Services(), IID_IQX_IdeWorkspace);
  InterfacePtr<IQX_Target> target;
  if (workspace && SUCCEEDED(workspace->FindTarget(label.c_str(), target.Out())) && target) {
    StringObjectPtr name;
    if (SUCCEEDED(target->GetLabel(name.Out())) && name) label = name.GetText();
    InterfacePtr<IQX_Target> current;
    if (SUCCEEDED(workspace->GetCurrentTarget(current.Out())) && current.Get() == target.Get()) {
      *state = TVIS_BOLD;
      m_bold = record;
    }
  }

  if (g_shortLabels) {
    std::u16string_view scanned = std::u16string_view(label).substr(0, kShortLabelScan);
    size_t colons = scanned.rfind(u"::");
    if (colons != std::u16string_view::npos) label = label.substr(colons + 2);
  }
  return label;
}

void CUB_TreeBrowser::MarkCurrentTarget() {
  if (m_bold) m_bold->SetBold(false);
  m_bold = nullptr;
  auto workspace = qxlib::QueryServiceAs<IQX_Workspace>(Services(), IID_IQX_IdeWorkspace);
  InterfacePtr<IQX_Target> current;
  if (!workspace || FAILED(workspace->GetCurrentTarget(current.Out())) || !current) return;
  StringObjectPtr path;
  if (FAILED(current->GetPath(path.Out())) || !path) return;
  auto* record = static_cast<CUB_TreeBrowserItem*>(FindRecordByPath(path.Get(), FALSE));
  if (!record) return;
  record->SetBold(true);
  m_bold = record;
}
