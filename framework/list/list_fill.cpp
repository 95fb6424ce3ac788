// list_fill.cpp - filling a list browser: which members of the listed item become rows, and what a row
// shows.
#include <climits>

#include <win/list_view_params.h>

#include "framework/browser/browser_support.h"
#include "framework/list/list_browser.h"
#include "framework/list/list_support.h"
#include "framework/framework_texts.h"
#include "framework/utilities/item_utilities.h"
#include "framework/utilities/service_query.h"
#include "framework/utilities/source_control_client.h"

using namespace qxlib;
using namespace qxlib::list;
using qxlib::LoadText;

namespace {

// The client's request to update its status before the members of a library or folder are listed.
constexpr LONG kQueueStatusRequest = 3;

}  // namespace

BOOL CUB_ListBrowser::InsertRow(CUB_ListBrowserItem* record, CUB_ListBrowserItem* parent,
                                const StringObjectPtr* labelRead, const StringObjectPtr* typeRead) {
  return InsertRow(record, parent, labelRead, typeRead,
                   qxlib::QueryServiceAs<IQX_Workspace>(Services(), IID_IQX_IdeWorkspace).Get());
}

BOOL CUB_ListBrowser::InsertRow(CUB_ListBrowserItem* record, CUB_ListBrowserItem* parent,
                                const StringObjectPtr* labelRead, const StringObjectPtr* typeRead,
                                IQX_Workspace* workspace) {
  if (!record || !m_list) return FALSE;
  IUB_ProviderItem* item = record->Item();
  // The label read before is shown as it is, without a reference of its own for the row; one read here, or put
  // in its place, is held in read.
  StringObjectPtr read;
  const StringObjectPtr* label = labelRead;
  if (!label) {
    read = ItemText(item, u"Label");
    label = &read;
  }
  if (!*label) {
    read = LoadText(kTextNoLabel);
    label = &read;
  }
  // A target of the open workspace shows the target's own name.
  if (workspace && *label) {
    InterfacePtr<IQX_Target> target;
    StringObjectPtr name;
    if (SUCCEEDED(workspace->FindTarget(label->GetText(), target.Out())) && target &&
        SUCCEEDED(target->GetLabel(name.Out())) && name) {
      read = std::move(name);
      label = &read;
    }
  }
  // The row's numbers and cells are read through one property set, asked for once.
  InterfacePtr<IQX_PropertySet> properties;
  if (item && FAILED(item->QueryInterface(IID_IQX_PropertySet, reinterpret_cast<void**>(properties.Out()))))
    properties.Reset();
  // The names' kept objects are found once: every row asks for both numbers.
  static IStringObject* const stateImageName = StringObjectPtr::Kept(u"StateImageIndex");
  static IStringObject* const imageName = StringObjectPtr::Kept(u"ImageIndex");
  const auto number = [&properties](IStringObject* kept, LPCWSTR name) {
    LONG value = -1;
    if (!kept) return ItemNumber(properties.Get(), name, -1);
    return properties && SUCCEEDED(properties->GetLongProperty(kept, &value)) ? value : -1;
  };
  LONG state = number(stateImageName, u"StateImageIndex");

  LVITEMW row = {};
  row.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
  // Past the last row, which the list takes as the end: no need to ask it for its count per row.
  row.iItem = INT_MAX;
  row.pszText = const_cast<LPWSTR>(label->GetText() ? label->GetText() : u"");
  row.iImage = number(imageName, u"ImageIndex");
  row.lParam = reinterpret_cast<LPARAM>(record);
  if (state > 0) {
    CreateImageLists();
    row.mask |= LVIF_STATE;
    row.state = INDEXTOSTATEIMAGEMASK(static_cast<UINT>(state));
    row.stateMask = LVIS_STATEIMAGEMASK;
  }
  int index = static_cast<int>(SendMessageW(m_list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&row)));
  if (index == -1) return FALSE;
  record->SetParent(parent);
  record->SetRowHint(index);
  if (typeRead && *typeRead) record->KeepFilledType(*typeRead);
  WriteRowTexts(index, properties.Get(), nullptr, nullptr, typeRead);
  return TRUE;
}

void CUB_ListBrowser::UpdateRowTexts(int row, CUB_ListBrowserItem* record, const CUB_ListBrowserColumn* sorted,
                                     qxlib::RowSortValues* read, const StringObjectPtr* typeRead) {
  InterfacePtr<IQX_PropertySet> properties;
  if (IUB_ProviderItem* item = record->Item();
      item && FAILED(item->QueryInterface(IID_IQX_PropertySet, reinterpret_cast<void**>(properties.Out()))))
    properties.Reset();
  WriteRowTexts(row, properties.Get(), sorted, read, typeRead);
}

void CUB_ListBrowser::WriteRowTexts(int row, IQX_PropertySet* properties, const CUB_ListBrowserColumn* sorted,
                                    qxlib::RowSortValues* read, const StringObjectPtr* typeRead) {
  // The row's cells are gathered and written in one go, each cell as a message would write it.
  constexpr size_t kGathered = 16;
  static constexpr LVITEMW kBlankCell = {};
  StringObjectPtr values[kGathered];
  LVITEMW cells[kGathered];
  size_t gathered = 0;
  const auto flush = [&] {
    if (gathered && !platform::SetListItemTexts(m_list, row, cells, gathered))
      for (size_t i = 0; i < gathered; ++i)
        SendMessageW(m_list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&cells[i]));
    for (size_t i = 0; i < gathered; ++i) values[i].Reset();
    gathered = 0;
  };
  for (CUB_ListBrowserColumn* column : m_columns) {
    if (column->index <= 0) continue;  // the first column shows the label given at insertion
    StringObjectPtr value;
    // The type read before is shown from the caller's holder, which outlives the cells' writing.
    const StringObjectPtr* shown = &value;
    bool got = false;
    if (typeRead && *typeRead && column->showsType) {
      shown = typeRead;
      got = true;
    } else {
      got = properties && SUCCEEDED(properties->GetProperty(column->propertyName.Get(), value.Out())) && value;
    }
    if (read && column->propertyName) {
      if (column == sorted) {
        read->haveKey = true;
        read->key = got ? *shown : StringObjectPtr();
      }
      if (column->showsType) {
        read->haveType = true;
        read->type = got ? *shown : StringObjectPtr();
      }
    }
    if (!got) continue;
    if (gathered == kGathered) flush();
    LVITEMW& cell = cells[gathered];
    // Copied from a blank one: clearing it in place costs a string store per cell of every row.
    cell = kBlankCell;
    cell.iSubItem = column->index;
    cell.pszText = const_cast<LPWSTR>(shown->GetText() ? shown->GetText() : u"");
    values[gathered++] = std::move(value);
  }
  flush();
}

namespace {

// Asks the workspace's source-control client to update its status before the members of a library or
// folder are listed, when it is connected and has nothing pending.
void QueueStatusUpdate(IQX_ServiceContainer* services, const StringObjectPtr& parentType) {
  if (!QX_GetSourceControl || !services) return;
  InterfacePtr<IQX_SourceControl> client;
  if (FAILED(QX_GetSourceControl(services, client.Out())) || !client) return;
  QX_SccConnection* connection = nullptr;
  LONG pending = 0;
  if (FAILED(client->GetConnection(&connection)) || !connection || FAILED(client->GetTag(&pending))) return;
  bool listsEntries = TypeIs(parentType, kTextLibrary) || TypeIs(parentType, kTextFolders);
  if (connection->connected == 1 && listsEntries && pending == 0) client->QueueControl(kQueueStatusRequest);
}

}  // namespace

LONG CUB_ListBrowser::FillRecord(CUB_ListBrowserItem* record) {
  qxlib::WaitCursor wait;
  InterfacePtr<IEnumObjects> groups;
  if (FAILED(record->Item()->GetChildren(groups.Out())) || !groups) return -1;
  StringObjectPtr parentType = ItemText(record->Item(), u"Type");
  QueueStatusUpdate(Services(), parentType);

  const StringObjectPtr files = LoadText(kTextFiles);
  const StringObjectPtr libraries = LoadText(kTextLibraries);
  // A member of a "Files" group of one of these types is shown when its group type is shown, and when its
  // label passes the file filter.
  const StringObjectPtr fileKinds[][2] = {{LoadText(kTextFile), files},
                                          {LoadText(kTextNetAssembly), LoadText(kTextNetAssemblies)},
                                          {LoadText(kTextLibrary), libraries},
                                          {LoadText(kTextTargets), LoadText(kTextTargets)},
                                          {LoadText(kTextWorkspaces), LoadText(kTextWorkspaces)}};
  CUB_ListBrowserItem* parent = m_listed ? m_listed : record;
  // The open workspace, whose targets show their own names, is looked up once for the fill.
  const auto workspace = qxlib::QueryServiceAs<IQX_Workspace>(Services(), IID_IQX_IdeWorkspace);
  auto passesFilter = [this](IUB_ProviderItem* member) {
    StringObjectPtr label = ItemText(member, u"Label");
    return !label || MatchesFileFilter(label.Get());
  };

  LONG added = 0;
  // Shows a member that its group let through when the item display check passes; false when the fill
  // fails.
  auto show = [&](IUB_ProviderItem* member) {
    StringObjectPtr label, type;
    if (!IsLabelShown(member, &label, &type)) return true;
    // A fill that failed part of the way left rows behind; a member is never shown twice.
    if (record->FillFailed() && RecordOf(member)) {
      ++added;
      return true;
    }
    auto* row = static_cast<CUB_ListBrowserItem*>(NewRecord(member));
    if (!row) return false;
    if (!InsertRow(row, parent, &label, &type, workspace.Get())) {
      delete row;
      return false;
    }
    ++added;
    return true;
  };
  // A group listed itself (a group answers "IsDefaultParents", a plain item does not) holds the members
  // as its own children: an entry-kind node lists its entries, not what each entry expands to.
  if (ItemNumber(record->Item(), u"IsDefaultParents", -1) >= 0) {
    for (InterfacePtr<IUB_ProviderItem> member; qxlib::NextItem(groups.Get(), member);)
      if (!show(member.Get())) return -1;
    return added;
  }
  for (InterfacePtr<IUB_ProviderItem> group; qxlib::NextItem(groups.Get(), group);) {
    // The parents' group is what Up One Level opens, never a row.
    if (ItemNumber(group.Get(), u"IsDefaultParents", 0)) continue;
    StringObjectPtr groupType = ItemText(group.Get(), u"Type");
    bool isFiles = TypeIs(groupType, files.GetText());
    if (!isFiles && !IsChildTypeShown(parentType.Get(), groupType.Get())) continue;
    bool isLibraries = TypeIs(groupType, libraries.GetText());
    InterfacePtr<IEnumObjects> members;
    if (FAILED(group->GetChildren(members.Out())) || !members) continue;
    for (InterfacePtr<IUB_ProviderItem> member; qxlib::NextItem(members.Get(), member);) {
      if (isLibraries) {
        if (!IsChildTypeShown(parentType.Get(), libraries.Get()) || !passesFilter(member.Get())) continue;
      } else if (isFiles) {
        StringObjectPtr memberType = ItemText(member.Get(), u"Type");
        if (!memberType) return -1;
        bool shown = false, known = false;
        for (const auto& [kind, shownAs] : fileKinds) {
          if (!TypeIs(memberType, kind.GetText())) continue;
          known = true;
          shown = IsChildTypeShown(parentType.Get(), shownAs.Get()) && passesFilter(member.Get());
          break;
        }
        if (!known) shown = IsChildTypeShown(parentType.Get(), memberType.Get());
        if (!shown) continue;
      }
      if (!show(member.Get())) return -1;
    }
  }
  return added;
}
