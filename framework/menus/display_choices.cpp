// display_choices.cpp - the check-marked entries of an item's context menu that show or hide each child
// type of the item, and the URL and type questions of a record that the menus ask.
#include "framework/browser/browser.h"
#include "framework/browser/browser_item.h"
#include "framework/menus/browser_menu.h"
#include "framework/framework_texts.h"
#include "framework/url/item_url.h"
#include "framework/url/url_parts.h"

namespace qxlib {
namespace {

// Adds the entries that show or hide the child types of a record's item, and answers the menus'
// questions about a record's URL and type. AddDisplayChoices walks the item's children and hands
// each label and type to a ChoiceBuilder. The builder asks the browser whether that type is shown,
// inserts the entry with a matching check mark and registers it with the browser under the same
// id. A "Targets" parent gets a fixed set of choices instead of its children.
struct FixedChoice {
  LPCWSTR childType;
  UINT label;
};

// What a "Targets" node offers instead of its children: the kinds of node a target can show.
constexpr FixedChoice kWorkspaceObjectChoices[] = {{u"Libraries", kTextLibraries},
                                                   {u".NET Assemblies", kTextNetAssemblies}};
constexpr FixedChoice kTargetsChoices[] = {{u"Folders", kTextFolders},     {u"Workspaces", kTextWorkspaces},
                                           {u"Targets", kTextTargets},     {u"Libraries", kTextLibraries},
                                           {u"Files", kTextFiles}};

// Id and position advance together from 5200 and 0, so the third entry has id 5202 at position 2.
// Entries already in the target menu are pushed below the choices.
class ChoiceBuilder {
 public:
  ChoiceBuilder(CUB_Browser* browser, CUB_ContextMenu& menu, HMENU target, StringObjectPtr parentType)
      : m_browser(browser), m_menu(menu), m_target(target), m_parentType(std::move(parentType)) {}

  // Ids 5200 to 5229 allow 30 entries; the next one, 5230, is already the first item command.
  bool Full() const { return m_nextId > kLastDisplayChoice; }
  int Added() const { return m_added; }

  void Add(const StringObjectPtr& label, const StringObjectPtr& childType) {
    // Checked here as well as in the child loop, because AddFixed adds its whole set without
    // asking.
    if (Full()) return;
    BOOL marked = m_browser->IsChildTypeShown(m_parentType.Get(), childType.Get());
    m_menu.InsertItem(static_cast<UINT>(m_added), m_nextId, label.Get(), marked, TRUE, FALSE, m_target, 0);
    m_browser->AddDisplayChoice(static_cast<WORD>(m_nextId), m_parentType.Get(), childType.Get(), marked ? 1 : 0);
    ++m_nextId;
    ++m_added;
  }

  template <size_t N>
  void AddFixed(const FixedChoice (&choices)[N]) {
    for (const FixedChoice& choice : choices) Add(LoadText(choice.label), StringObjectPtr(choice.childType));
  }

 private:
  CUB_Browser* m_browser;
  CUB_ContextMenu& m_menu;
  HMENU m_target;
  StringObjectPtr m_parentType;
  UINT m_nextId = kFirstDisplayChoice;
  int m_added = 0;
};

// An item without the interface, or whose GetFlag call fails, counts as not flagged.
bool HasFolderFlag(IUB_ProviderItem* item) {
  InterfacePtr<IQxFolderQuilletExt> folder;
  if (FAILED(item->QueryInterface(IID_IQxFolderQuilletExt, reinterpret_cast<void**>(folder.Out()))) || !folder)
    return false;
  BYTE flag = 0;
  return SUCCEEDED(folder->GetFlag(&flag)) && flag != 0;
}

}  // namespace

int AddDisplayChoices(CUB_BrowserItem* record, CUB_ContextMenu& menu, HMENU submenu) {
  if (!record || !record->Browser() || !record->Item()) return 0;
  CUB_Browser* browser = record->Browser();
  IUB_ProviderItem* item = record->Item();
  if (HasFolderFlag(item)) return 0;
  // Ids start again at 5200 for each menu, so the previous menu's choices must go before new ones
  // are registered.
  browser->ClearDisplayChoices();
  InterfacePtr<IEnumObjects> children;
  if (FAILED(item->GetChildren(children.Out())) || !children) return 0;
  StringObjectPtr parentType;
  record->GetItemProperty(u"Type", parentType);

  ChoiceBuilder builder(browser, menu, submenu ? submenu : menu.Popup(), parentType);
  // Full is tested first, so no further child is fetched once the ids run out.
  for (InterfacePtr<IUB_ProviderItem> child; !builder.Full() && NextItem(children.Get(), child);) {
    LONG isParents = 0;
    // A child whose properties can't be read ends the walk; the entries added before it stay and
    // are counted.
    if (!CUB_BrowserItem::GetItemLongProperty(child.Get(), u"IsDefaultParents", &isParents)) break;
    if (isParents) continue;
    StringObjectPtr label;
    StringObjectPtr childType;
    if (!CUB_BrowserItem::GetItemProperty(child.Get(), u"Label", label) ||
        !CUB_BrowserItem::GetItemProperty(child.Get(), u"Type", childType))
      break;
    // Tested inside the loop, so a "Targets" node gets its fixed set only once a child has passed
    // the checks above. That child's own label and type are not used, and the walk ends there.
    if (TypeIs(parentType, kTextTargets)) {
      if (browser->IsWorkspaceObjectItem(item))
        builder.AddFixed(kWorkspaceObjectChoices);
      else
        builder.AddFixed(kTargetsChoices);
      break;
    }
    // A file's own group of files is not a choice.
    if (TypeIs(parentType, kTextFile) && TypeIs(childType, kTextFiles)) continue;
    builder.Add(label, childType);
  }
  return builder.Added();
}

void GetURL(CUB_BrowserItem* record, StringObjectPtr& url) {
  url.Reset();
  if (record) record->GetItemProperty(u"URL", url);
}

void GetUrlPathOrObject(CUB_BrowserItem* record, StringObjectPtr& text, BOOL wantObject) {
  text.Assign(u" ");
  StringObjectPtr url;
  GetURL(record, url);
  ItemUrl parsed = ItemUrl::Parse(url.Get());
  if (!parsed.IsValid()) return;
  // A missing part leaves the blank set at the start, as does an invalid URL.
  if (StringObjectPtr part = parsed.Get(wantObject ? kUrlObject : kUrlPath)) text = part;
}

BOOL IsDriveItem(CUB_BrowserItem* record) {
  StringObjectPtr type;
  if (!record || !record->GetItemProperty(u"Type", type)) return 0;
  return TypeIs(type, kTextDrive) ? 1 : 0;
}

}  // namespace qxlib
