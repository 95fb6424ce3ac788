// tree_browser_item.cpp - a tree node's record: inserting its node, selection and expansion state, the
// node's image, and the idle-time check of its expand button.
#include "framework/tree/tree_browser_item.h"

#include <atomic>
#include <optional>
#include <string_view>

#include "framework/browser/browser_support.h"
#include "framework/tree/tree_browser.h"
#include "framework/tree/tree_engine.h"
#include "framework/framework_texts.h"
#include "framework/utilities/service_query.h"

namespace qxlib {

// The record's request to the IDE's idle service. The service holds the request, so a record can go with
// its node whenever the control deletes it: the request then stays behind as an empty shell until the
// service lets it go.
class TreeIdleRequest final : public IQX_IdleRequest, public SharedAllocation {
 public:
  // The record is kept as a plain pointer without a reference, so it must be cleared through
  // Detach before the record goes.
  explicit TreeIdleRequest(CUB_TreeBrowserItem* record) : m_record(record) {}
  TreeIdleRequest(const TreeIdleRequest&) = delete;
  TreeIdleRequest& operator=(const TreeIdleRequest&) = delete;

  HRESULT QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // Only IUnknown and the idle request interface are answered; for others the caller's pointer
    // is already null.
    if (!IsSameIid(riid, IID_IUnknown) && !IsSameIid(riid, IID_IQX_IdleRequest)) return E_NOINTERFACE;
    *out = static_cast<IQX_IdleRequest*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return static_cast<ULONG>(++m_references); }
  ULONG Release() override {
    LONG left = --m_references;
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }
  HRESULT OnIdle() override {
    // The record may leave the idle service (and release this request) while it runs.
    InterfacePtr<TreeIdleRequest> keep(this);
    // After Detach there is no record left and the call just succeeds.
    if (m_record) m_record->OnIdle();
    return S_OK;
  }

  // Called by UnregisterFromIdle before it asks the service to let go, so even a request the
  // service keeps longer no longer reaches the record.
  void Detach() { m_record = nullptr; }

 private:
  ~TreeIdleRequest() = default;

  CUB_TreeBrowserItem* m_record;
  // Starts at one for the creator; RegisterForIdle hands that reference to its InterfacePtr with
  // Adopt instead of adding another.
  std::atomic<LONG> m_references{1};
};

}  // namespace qxlib

namespace {

LONG LongProperty(IUnknown* item, LPCWSTR name, LONG fallback) {
  LONG value = fallback;
  // The fallback is set again because a failed read may have written to the value.
  if (!CUB_BrowserItem::GetItemLongProperty(item, name, &value)) value = fallback;
  return value;
}

// The state field has four bits: indexes above 15 cannot be shown.
constexpr LONG kLargestStateImage = 15;
// Enough of a node's text to tell whether its label changed.
constexpr int kNodeTextCapacity = 1024;

}  // namespace

CUB_TreeBrowserItem::CUB_TreeBrowserItem(CUB_TreeBrowser* browser, IUB_ProviderItem* item)
    : CUB_BrowserItem(browser, item), m_tree(browser) {}

CUB_TreeBrowserItem::~CUB_TreeBrowserItem() {
  // Leaving the idle service goes through the browser's services, so it needs m_tree to be still
  // there.
  UnregisterFromIdle();
  if (m_tree) m_tree->ForgetRecord(this);
}

HWND CUB_TreeBrowserItem::Tree() const { return m_tree ? m_tree->GetControlWindow() : nullptr; }

// Relies on InsertNode having stored the record as the node's parameter. A null window or node, or
// a node the control cannot read, gives null.
CUB_TreeBrowserItem* CUB_TreeBrowserItem::FromNode(HWND tree, HTREEITEM node) {
  if (!tree || !node) return nullptr;
  TVITEMW item = {};
  item.mask = TVIF_HANDLE | TVIF_PARAM;
  item.hItem = node;
  if (!TreeView_GetItem(tree, &item)) return nullptr;
  return reinterpret_cast<CUB_TreeBrowserItem*>(item.lParam);
}

bool CUB_TreeBrowserItem::Insert(CUB_TreeBrowserItem* parent) {
  if (!Tree() || !Item()) return false;
  std::u16string labels;
  // The two nulls make ReadFacts read "Type" and "Label" from the item itself.
  NodeFacts facts = ReadFacts(Item(), nullptr, nullptr, labels);
  return Insert(parent, facts, labels);
}

CUB_TreeBrowserItem::NodeFacts CUB_TreeBrowserItem::ReadFacts(IUB_ProviderItem* item, const StringObjectPtr* type,
                                                              const StringObjectPtr* label, std::u16string& labels) {
  NodeFacts facts;
  StringObjectPtr typeRead;
  if (type)
    typeRead = *type;
  else
    GetItemProperty(item, u"Type", typeRead);
  StringObjectPtr labelRead;
  if (label)
    labelRead = *label;
  else
    GetItemProperty(item, u"Label", labelRead);
  facts.hasLabel = static_cast<bool>(labelRead);
  if (facts.hasLabel) {
    std::u16string_view text = text::View(labelRead.GetText());
    // The label is noted as a position, not a pointer, because the shared buffer may move as later
    // labels are appended. With 5 characters already there, a 4-character label gets start 5 and
    // length 4, and the buffer grows to 9.
    facts.labelStart = static_cast<uint32_t>(labels.size());
    facts.labelLength = static_cast<uint32_t>(text.size());
    labels.append(text);
  }
  facts.target = qxlib::TypeIs(typeRead, qxlib::kTextTargets);
  facts.drive = qxlib::TypeIs(typeRead, qxlib::kTextDrive);
  // For the two image indexes -1 means none, and InsertNode then leaves that image out of the
  // insertion; 0 is a valid image. For the state image 0 means none.
  facts.image = LongProperty(item, u"ImageIndex", -1);
  facts.selectedImage = LongProperty(item, u"SelectedImageIndex", -1);
  facts.stateImage = LongProperty(item, u"StateImageIndex", 0);
  // An item that fails to answer counts as childless: its node gets no expand button and is not
  // looked into at idle time.
  if (FAILED(item->HasChildren(&facts.hasChildren))) facts.hasChildren = 0;
  return facts;
}

bool CUB_TreeBrowserItem::Insert(CUB_TreeBrowserItem* parent, const NodeFacts& facts, const std::u16string& labels) {
  if (!Tree() || !Item()) return false;
  // m_node is set only once the control has returned, so notifications sent during the insertion
  // find the record without a node. On failure no node holds the record, and the control will not
  // delete it.
  m_node = InsertNode(this, parent, facts, labels);
  if (!m_node) return false;
  if (facts.LookedIntoWhenIdle()) RegisterForIdle();
  return true;
}

HTREEITEM CUB_TreeBrowserItem::InsertNode(CUB_TreeBrowserItem* record, CUB_TreeBrowserItem* parent,
                                          const NodeFacts& facts, const std::u16string& labels) {
  CUB_TreeBrowser* browser = parent ? parent->m_tree : record->m_tree;
  HWND tree = browser ? browser->GetControlWindow() : nullptr;
  if (!tree) return nullptr;
  UINT state = 0;
  std::optional<std::u16string_view> read;
  // This view points into labels, so facts must come with the same buffer they were read into.
  if (facts.hasLabel) read = std::u16string_view(labels).substr(facts.labelStart, facts.labelLength);
  std::u16string label = browser->NodeLabel(read, facts.target, record, &state);

  TVINSERTSTRUCTW insert = {};
  insert.hParent = parent ? parent->m_node : TVI_ROOT;
  // Each node goes behind the siblings already there, so the order of the calls becomes the order
  // shown.
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_STATE | TVIF_CHILDREN;
  // The control copies the text during the insertion, so a local string is enough.
  insert.item.pszText = label.data();
  insert.item.lParam = reinterpret_cast<LPARAM>(record);
  insert.item.state = state;
  insert.item.stateMask = state;
  if (facts.image >= 0) {
    insert.item.mask |= TVIF_IMAGE;
    insert.item.iImage = facts.image;
  }
  if (facts.selectedImage >= 0) {
    insert.item.mask |= TVIF_SELECTEDIMAGE;
    insert.item.iSelectedImage = facts.selectedImage;
  }
  // The index is shifted into bits 12 to 15 of the state: 3 becomes 0x3000, while 16 would become
  // 0x10000, outside the mask. Such an index leaves the node without a state image.
  if (facts.stateImage > 0 && facts.stateImage <= kLargestStateImage) {
    browser->CreateImageLists();
    insert.item.state |= INDEXTOSTATEIMAGEMASK(static_cast<UINT>(facts.stateImage));
    insert.item.stateMask |= TVIS_STATEIMAGEMASK;
  }
  insert.item.cChildren = facts.hasChildren ? 1 : 0;
  return TreeView_InsertItem(tree, &insert);
}

LONG CUB_TreeBrowserItem::Select(LONG noScroll) {
  HWND tree = Tree();
  if (!tree || !m_node) return 0;
  // The control sends its selection notifications before this returns. The result 1 means that the
  // request was made, not that the caret moved.
  SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(m_node));
  if (!noScroll) SendMessageW(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(m_node));
  return 1;
}

LONG CUB_TreeBrowserItem::Deselect() { return 1; }

LONG CUB_TreeBrowserItem::IsSelected() {
  HWND tree = Tree();
  if (!tree || !m_node) return 0;
  // Masked again because the control's answer may carry other state bits too.
  return (TreeView_GetItemState(tree, m_node, TVIS_SELECTED) & TVIS_SELECTED) ? 1 : 0;
}

LONG CUB_TreeBrowserItem::IsExpanded() {
  HWND tree = Tree();
  if (!tree || !m_node) return 0;
  return (TreeView_GetItemState(tree, m_node, TVIS_EXPANDED) & TVIS_EXPANDED) ? 1 : 0;
}

CUB_BrowserItem* CUB_TreeBrowserItem::GetParentRecord() {
  HWND tree = Tree();
  if (!tree || !m_node) return nullptr;
  // A top-level node has no parent node, and FromNode turns that into null.
  return FromNode(tree, TreeView_GetParent(tree, m_node));
}

bool CUB_TreeBrowserItem::HasChildNode() const {
  HWND tree = Tree();
  return tree && m_node && TreeView_GetChild(tree, m_node);
}

// Changes only the button; child nodes already inserted stay.
void CUB_TreeBrowserItem::SetChildrenCount(int count) {
  HWND tree = Tree();
  if (!tree || !m_node) return;
  TVITEMW item = {};
  item.mask = TVIF_HANDLE | TVIF_CHILDREN;
  item.hItem = m_node;
  item.cChildren = count;
  TreeView_SetItem(tree, &item);
}

void CUB_TreeBrowserItem::SetBold(bool bold) {
  HWND tree = Tree();
  if (!tree || !m_node) return;
  TVITEMW item = {};
  item.mask = TVIF_HANDLE | TVIF_STATE;
  item.hItem = m_node;
  item.state = bold ? TVIS_BOLD : 0;
  // With only the bold bit in the mask, selection and expansion stay as they are.
  item.stateMask = TVIS_BOLD;
  TreeView_SetItem(tree, &item);
}

// A selected image wins over an expanded one, and the normal one is the fallback. With normal 4,
// selected -1 and expanded 5, an open node shows 5 even when selected, and a closed one shows 4.
void CUB_TreeBrowserItem::UpdateImage() {
  HWND tree = Tree();
  if (!tree || !m_node) return;
  LONG normal = LongProperty(Item(), u"ImageIndex", -1);
  LONG selected = LongProperty(Item(), u"SelectedImageIndex", -1);
  LONG expanded = LongProperty(Item(), u"ExpandedImageIndex", -1);
  bool isSelected = IsSelected() != 0;
  LONG image = normal;
  if (isSelected && selected >= 0)
    image = selected;
  else if (IsExpanded() && expanded >= 0)
    image = expanded;
  if (image < 0) return;
  TVITEMW item = {};
  item.mask = TVIF_HANDLE | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  item.hItem = m_node;
  item.iImage = image;
  // Both images get the same index, so the control no longer switches by itself on selection; this
  // method has to run again after each change.
  item.iSelectedImage = image;
  TreeView_SetItem(tree, &item);
}

void CUB_TreeBrowserItem::UpdateLabel() {
  HWND tree = Tree();
  if (!tree || !m_node) return;
  UINT state = 0;
  // The state bits are not applied here, so a refreshed label leaves the node's boldness alone.
  std::u16string label = m_tree->NodeLabel(Item(), this, &state);
  WCHAR shown[kNodeTextCapacity] = {};
  TVITEMW item = {};
  item.mask = TVIF_HANDLE | TVIF_TEXT;
  item.hItem = m_node;
  item.pszText = shown;
  item.cchTextMax = kNodeTextCapacity;
  // An unchanged text is not set again. Only the first 1023 characters are compared, as the
  // buffer's last place holds the terminating null; without that limit a longer label would look
  // changed each time. If the text cannot be read, it is set.
  if (TreeView_GetItem(tree, &item) && label.compare(0, kNodeTextCapacity - 1, shown) == 0) return;
  item.pszText = label.data();
  TreeView_SetItem(tree, &item);
}

void CUB_TreeBrowserItem::RegisterForIdle() {
  if (m_idle) return;
  InterfacePtr<IQX_IdleService> idle = qxlib::QueryServiceAs<IQX_IdleService>(m_tree->Services(), IID_IQX_IdleService);
  if (!idle) return;
  auto request = InterfacePtr<qxlib::TreeIdleRequest>::Adopt(new qxlib::TreeIdleRequest(this));
  // m_idle is filled only after a successful registration, so a non-null m_idle means that there
  // is something to unregister.
  if (!request || FAILED(idle->Register(request.Get()))) return;
  m_idle = request;
}

void CUB_TreeBrowserItem::UnregisterFromIdle() {
  if (!m_idle) return;
  // The local pointer keeps the request alive until Unregister has returned, while the record
  // already counts as unregistered.
  InterfacePtr<qxlib::TreeIdleRequest> request = std::move(m_idle);
  request->Detach();
  InterfacePtr<IQX_IdleService> idle = qxlib::QueryServiceAs<IQX_IdleService>(m_tree->Services(), IID_IQX_IdleService);
  if (idle) idle->Unregister(request.Get());
}

void CUB_TreeBrowserItem::OnIdle() {
  // The check is done once; the service need not call again.
  if (qxlib::TreeEngineBusy() || HasChildNode()) {
    // The button stays as it was inserted: a busy engine is not waited for, and a node with child
    // nodes has already been filled.
    UnregisterFromIdle();
    return;
  }
  StringObjectPtr type;
  GetItemProperty(u"Type", type);
  // Under a "Targets" item every group counts except the default parents, and its members are not
  // checked by type.
  bool anyGroup = qxlib::TypeIs(type, qxlib::kTextTargets);
  int count = 0;
  InterfacePtr<IEnumObjects> groups;
  // If the groups cannot be read, count stays 0 and the button goes.
  if (SUCCEEDED(Item()->GetChildren(groups.Out())) && groups) {
    for (InterfacePtr<IUB_ProviderItem> group; count == 0 && qxlib::NextItem(groups.Get(), group);) {
      LONG isParents = 0;
      if (GetItemLongProperty(group.Get(), u"IsDefaultParents", &isParents) && isParents) continue;
      StringObjectPtr groupType;
      GetItemProperty(group.Get(), u"Type", groupType);
      // As the fill does: the members of a "Files" group count by their own types.
      const bool filesGroup = !anyGroup && qxlib::TypeIs(groupType, qxlib::kTextFiles);
      if (!anyGroup && !filesGroup && !m_tree->IsChildTypeShown(type.Get(), groupType.Get())) continue;
      InterfacePtr<IEnumObjects> members;
      if (FAILED(group->GetChildren(members.Out())) || !members) continue;
      for (InterfacePtr<IUB_ProviderItem> member; count == 0 && qxlib::NextItem(members.Get(), member);) {
        StringObjectPtr memberType;
        // One member settles the answer, and count ends both loops. In a "Files" group whose first
        // two members are not shown and whose third is, the search stops at the third; a member
        // whose type cannot be read does not count.
        if (!filesGroup || (GetItemProperty(member.Get(), u"Type", memberType) && IsFileMemberShown(type, memberType)))
          count = 1;
      }
    }
  }
  SetChildrenCount(count);
  // Comes after the children were read, since that reading may have changed the label.
  UpdateLabel();
  // The request releases its last tie to the record here while its own OnIdle is still running,
  // which is why that method holds a reference.
  UnregisterFromIdle();
}
