// tree_fill.cpp - reading a node's children: the item's groups that the object-type configuration allows,
// their members that pass its filter, inserted unsorted and sorted once; later expansions only toggle.
#include <algorithm>
#include <numeric>
#include <unordered_map>

#include "framework/browser/browser_support.h"
#include "framework/tree/tree_browser.h"
#include "framework/tree/tree_browser_item.h"
#include "framework/framework_texts.h"
#include "framework/url/item_url.h"
#include "framework/url/url_parts.h"
#include "framework/utilities/source_control_client.h"

namespace {

constexpr LONG kQueueOnFirstListing = 3;

// The "path" part of an item's URL, upper-cased for lookups; empty when it has none.
std::u16string PathKeyOf(IUB_ProviderItem* item) {
  StringObjectPtr url;
  if (!CUB_BrowserItem::GetItemProperty(item, u"URL", url)) return {};
  qxlib::ItemUrl parsed = qxlib::ItemUrl::Parse(url.Get());
  LPCWSTR path = parsed.GetText(qxlib::kUrlPath);
  return path ? text::ToUpper(path) : std::u16string();
}

// A member of a "Files" group is shown by its own type: files, assemblies and libraries each under the
// group type that stands for them, namespaces always, anything else under its own type.
UINT GroupTypeOfFileMember(const StringObjectPtr& memberType) {
  if (qxlib::TypeIs(memberType, qxlib::kTextFile)) return qxlib::kTextFiles;
  if (qxlib::TypeIs(memberType, qxlib::kTextNetAssembly)) return qxlib::kTextNetAssemblies;
  if (qxlib::TypeIs(memberType, qxlib::kTextLibrary)) return qxlib::kTextLibraries;
  return 0;
}

}  // namespace

bool CUB_TreeBrowserItem::IsFileMemberShown(const StringObjectPtr& parentType, const StringObjectPtr& memberType) const {
  if (UINT standsFor = GroupTypeOfFileMember(memberType))
    return m_tree->IsChildTypeShown(parentType.Get(),
                                    StringObjectPtr(qxlib::LoadText(standsFor, qxlib::kShowTextCapacity)).Get());
  return qxlib::TypeIs(memberType, qxlib::kTextNamespace) || m_tree->IsChildTypeShown(parentType.Get(), memberType.Get());
}

LONG CUB_TreeBrowserItem::Expand(LONG toggle, LONG refresh) {
  HWND tree = Tree();
  if (!tree || !m_node) return 0;
  if (HasChildNode() && !refresh) {
    if (!toggle) return 0;
    return static_cast<LONG>(SendMessageW(tree, TVM_EXPAND, TVE_TOGGLE, reinterpret_cast<LPARAM>(m_node)));
  }
  qxlib::WaitCursor wait;
  FillResult fill = FillChildren(refresh);
  UpdateLabel();
  if (!fill.completed || fill.count == 0) {
    SetChildrenCount(0);
    return fill.completed ? 1 : 0;
  }
  LONG expanded = static_cast<LONG>(SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(m_node)));
  if (!fill.inOrder && !KeepsInsertionOrder()) {
    // Keys are read once per child, not once per comparison.
    std::vector<CUB_TreeBrowserItem*> children;
    for (HTREEITEM child = TreeView_GetChild(tree, m_node); child; child = TreeView_GetNextSibling(tree, child)) {
      if (CUB_TreeBrowserItem* record = FromNode(tree, child)) children.push_back(record);
    }
    // The keys are sorted here; the control then only orders the nodes by the places found, which is the same
    // order (both sorts are stable and the order is a total one).
    qxlib::TreeSortKeys keys;
    keys.Reserve(children.size());
    for (CUB_TreeBrowserItem* child : children) keys.Add(child->Item());
    std::vector<uint32_t> places = keys.Order();
    for (size_t rank = 0; rank < places.size(); ++rank) children[places[rank]]->SetSortRank(static_cast<int>(rank));
    TVSORTCB sort = {};
    sort.hParent = m_node;
    sort.lpfnCompare = qxlib::CompareTreeRecords;
    TreeView_SortChildrenCB(tree, &sort, 0);
  }
  return expanded;
}

CUB_TreeBrowserItem::FillResult CUB_TreeBrowserItem::FillChildren(LONG refresh) {
  FillResult result;
  HWND tree = Tree();
  bool firstListing = !HasChildNode();
  InterfacePtr<IEnumObjects> groups;
  if (FAILED(Item()->GetChildren(groups.Out()))) groups.Reset();
  StringObjectPtr parentType;
  GetItemProperty(u"Type", parentType);

  // A provider's client starts reading the states of a library's or folder's entries when they are
  // first listed.
  if (firstListing && QX_GetSourceControl &&
      (qxlib::TypeIs(parentType, qxlib::kTextLibrary) || qxlib::TypeIs(parentType, qxlib::kTextFolders))) {
    InterfacePtr<IQX_SourceControl> client;
    QX_SccConnection* connection = nullptr;
    LONG pending = 1;
    if (SUCCEEDED(QX_GetSourceControl(m_tree->Services(), client.Out())) && client &&
        SUCCEEDED(client->GetConnection(&connection)) && connection && connection->connected == 1 &&
        SUCCEEDED(client->GetTag(&pending)) && pending == 0)
      client->QueueControl(kQueueOnFirstListing);
  }

  // On a refresh the children already shown stay; they are found by path.
  std::unordered_map<std::u16string, CUB_TreeBrowserItem*> shown;
  if (refresh && !firstListing) {
    for (HTREEITEM child = TreeView_GetChild(tree, m_node); child; child = TreeView_GetNextSibling(tree, child)) {
      CUB_TreeBrowserItem* record = FromNode(tree, child);
      if (record) shown.emplace(PathKeyOf(record->Item()), record);
    }
  }

  // A node listed for the first time gets its children in sibling order straight away, so that the control
  // has nothing left to sort; the records are made in the provider's order all the same. What the sort and
  // the insert read of each child is read as the child is listed, while its item is at hand: the insert then
  // goes through the children in sibling order without going back to their items.
  bool sortFirst = firstListing && !KeepsInsertionOrder();
  std::vector<CUB_TreeBrowserItem*> made;
  std::vector<NodeFacts> facts;
  std::u16string labels;
  qxlib::TreeSortKeys keys;
  auto insertMade = [&](bool sorted) {
    std::vector<uint32_t> order;
    if (sorted) order = keys.Order();
    // The nodes go in in sibling order, but the records learn their node and rank afterwards, in the order
    // they were made: a large fill then writes its records front to back instead of at random. A record
    // that registers for idle time or may turn bold is written at once, as it goes in.
    std::vector<HTREEITEM> nodes(made.size(), nullptr);
    std::vector<int> ranks(sorted ? made.size() : 0, 0);
    bool inserted = true;
    for (size_t rank = 0; rank < made.size(); ++rank) {
      size_t place = sorted ? order[rank] : rank;
      CUB_TreeBrowserItem* record = made[place];
      const NodeFacts& fact = facts[place];
      if (sorted) ranks[place] = static_cast<int>(rank);
      if (inserted) {
        if (fact.target || fact.LookedIntoWhenIdle()) {
          if (sorted) record->SetSortRank(static_cast<int>(rank));
          inserted = record->Insert(this, fact, labels);
          nodes[place] = record->m_node;
        } else {
          nodes[place] = InsertNode(record, this, fact, labels);
          inserted = nodes[place] != nullptr;
        }
        if (inserted) continue;
      }
      // Nothing goes in after a node that could not.
      inserted = false;
      delete record;
      made[place] = nullptr;
    }
    for (size_t place = 0; place < made.size(); ++place) {
      if (!made[place]) continue;
      made[place]->m_node = nodes[place];
      if (sorted) made[place]->SetSortRank(ranks[place]);
    }
    made.clear();
    facts.clear();
    labels.clear();
    return inserted;
  };

  for (InterfacePtr<IUB_ProviderItem> group; groups && qxlib::NextItem(groups.Get(), group);) {
    LONG isParents = 0;
    if (GetItemLongProperty(group.Get(), u"IsDefaultParents", &isParents) && isParents) continue;
    StringObjectPtr groupType;
    GetItemProperty(group.Get(), u"Type", groupType);
    bool filesGroup = qxlib::TypeIs(groupType, qxlib::kTextFiles);
    if (!filesGroup && !m_tree->IsChildTypeShown(parentType.Get(), groupType.Get())) continue;

    InterfacePtr<IEnumObjects> members;
    if (FAILED(group->GetChildren(members.Out()))) continue;
    for (InterfacePtr<IUB_ProviderItem> member; qxlib::NextItem(members.Get(), member);) {
      if (filesGroup) {
        StringObjectPtr memberType;
        if (!GetItemProperty(member.Get(), u"Type", memberType) || !memberType) {
          insertMade(false);
          result.completed = false;
          return result;
        }
        if (!IsFileMemberShown(parentType, memberType)) continue;
      }
      StringObjectPtr label;
      StringObjectPtr type;
      if (!m_tree->IsLabelShown(member.Get(), &label, &type)) continue;

      if (refresh && !firstListing) {
        auto found = shown.find(PathKeyOf(member.Get()));
        if (found != shown.end()) {
          ++result.count;
          continue;
        }
      }
      auto* record = static_cast<CUB_TreeBrowserItem*>(m_tree->NewRecord(member.Get()));
      if (!record) {
        insertMade(false);
        result.completed = false;
        return result;
      }
      made.push_back(record);
      facts.push_back(ReadFacts(member.Get(), &type, &label, labels));
      if (sortFirst) keys.Add(member.Get(), type, label);
      // Unsorted children go in as they come.
      if (!sortFirst && !insertMade(false)) {
        result.completed = false;
        return result;
      }
      ++result.count;
    }
  }
  if (!insertMade(sortFirst)) {
    result.completed = false;
    return result;
  }
  result.inOrder = sortFirst;
  // The extra folder node of a workspace root is one of its children too.
  if (m_tree->ExtraFolderRecord() && m_tree->ExtraFolderRecord()->GetParentRecord() == this) ++result.count;
  return result;
}

bool CUB_TreeBrowserItem::KeepsInsertionOrder() {
  StringObjectPtr type;
  GetItemProperty(u"Type", type);
  if (qxlib::TypeIs(type, qxlib::kTextLibrary)) {
    StringObjectPtr detail;
    return !GetItemProperty(u".NetDetail", detail);
  }
  if (qxlib::TypeIs(type, qxlib::kTextWorkspaces)) return true;
  return qxlib::TypeIs(type, qxlib::kTextTargets) && m_tree->IsWorkspaceObjectItem(Item());
}
