// entry_menu_inheritance.cpp - the items of a menu against the items of its ancestor menus.
#include "source/entry_menu_inheritance.h"

#include <set>
#include <string>
#include <vector>

#include "source/class_model.h"
#include "source/entry_operations.h"

namespace qxvm {

namespace {

constexpr int kMaxMenuDepth = 64;

std::u16string_view InheritedClassOf(std::u16string_view ancestor) { return ancestor.substr(0, ancestor.find(u'`')); }

// "m_a`m_file": the item's name; empty for an ancestor that is a class of its own.
std::u16string_view InheritedItemOf(std::u16string_view ancestor) {
  size_t tick = ancestor.rfind(u'`');
  return tick == std::u16string_view::npos ? std::u16string_view() : ancestor.substr(tick + 1);
}

// The menu's own class: the global type named after the object, else the first global type.
const SourceType* MenuObjectType(const SourceModel& model, std::u16string_view object) {
  const SourceType* found = nullptr;
  for (const auto& type : model.types) {
    if (type.global && (!found || LowerName(type.name) == LowerName(object))) found = &type;
  }
  return found;
}

bool DeclaresItem(const SourceModel& model, std::u16string_view item) {
  for (const auto& type : model.types)
    if (!type.global && LowerName(type.name) == LowerName(item)) return true;
  return false;
}

class MenuInheritanceCheck {
 public:
  explicit MenuInheritanceCheck(SessionModel* model) : m_model(model) {}

  // The answer for the menu object whose declarations the model holds; its orphaned items into *orphans.
  MenuInheritance Check(const SourceModel& menu, std::u16string_view object, std::vector<std::u16string>* orphans) {
    orphans->clear();
    const SourceType* own = MenuObjectType(menu, object);
    if (!own) return MenuInheritance::Consistent;
    std::set<std::u16string> seen{LowerName(object)};
    std::u16string ancestor(InheritedClassOf(own->ancestor));
    for (int depth = 0; !IsMachineMenu(ancestor); ++depth) {
      const ModelClass* parent = FindMenu(ancestor);
      if (!parent || depth == kMaxMenuDepth || !seen.insert(LowerName(ancestor)).second)
        return MenuInheritance::Inconsistent;
      // An ancestor that still holds items whose own ancestor items are gone must be put right first.
      std::vector<std::u16string> parentOrphans;
      if (!FindOrphans(parent->entry->model, parent->object, &parentOrphans) || !parentOrphans.empty())
        return MenuInheritance::Inconsistent;
      ancestor = std::u16string(InheritedClassOf(parent->ancestor));
    }
    if (!FindOrphans(menu, object, orphans)) return MenuInheritance::Inconsistent;
    return orphans->empty() ? MenuInheritance::Consistent : MenuInheritance::OrphanedItems;
  }

 private:
  enum class ItemState { Found, Missing, Broken };

  // A menu object along the session's list: the first library that holds an object of the name decides.
  const ModelClass* FindMenu(std::u16string_view name) {
    const ModelClass* cls = m_model->FindObject({}, name, 0);
    return cls && cls->entryKind == u'm' && cls->entry ? cls : nullptr;
  }

  static bool IsMachineMenu(std::u16string_view name) {
    const ModelClass* cls = MachineModel::Get().FindClass(name);
    return cls && cls->id == KindCodeOfLetter(u'm');
  }

  // Looks for the item an ancestor "X`item" names: among X's items, then those of X's ancestors, as a type
  // name resolves. Broken when X (or one above it) is no menu, or the chain turns back on itself.
  ItemState FindItem(const SourceModel& own, std::u16string_view object, std::u16string_view ancestor) {
    std::u16string_view item = InheritedItemOf(ancestor);
    std::u16string current(InheritedClassOf(ancestor));
    std::set<std::u16string> seen;
    for (int depth = 0; depth < kMaxMenuDepth; ++depth) {
      if (IsMachineMenu(current)) return ItemState::Missing;
      if (!seen.insert(LowerName(current)).second) return ItemState::Broken;
      const SourceModel* model = nullptr;
      std::u16string next;
      if (LowerName(current) == LowerName(object)) {
        const SourceType* type = MenuObjectType(own, object);
        if (!type) return ItemState::Broken;
        model = &own;
        next = InheritedClassOf(type->ancestor);
      } else {
        const ModelClass* menu = FindMenu(current);
        if (!menu) return ItemState::Broken;
        model = &menu->entry->model;
        next = InheritedClassOf(menu->ancestor);
      }
      if (DeclaresItem(*model, item)) return ItemState::Found;
      current = std::move(next);
    }
    return ItemState::Broken;
  }

  // The items of a menu whose ancestor item is gone; false when one of them names a class that is no menu.
  bool FindOrphans(const SourceModel& menu, std::u16string_view object, std::vector<std::u16string>* orphans) {
    bool sound = true;
    for (const auto& type : menu.types) {
      if (type.global || InheritedItemOf(type.ancestor).empty()) continue;
      switch (FindItem(menu, object, type.ancestor)) {
        case ItemState::Found: break;
        case ItemState::Missing: orphans->push_back(type.name); break;
        case ItemState::Broken: sound = false; break;
      }
    }
    return sound;
  }

  SessionModel* m_model;
};

}  // namespace

MenuInheritance CheckMenuInheritance(VmSessionRecord* session, std::u16string_view library, std::u16string_view object) {
  SessionModel* model = SessionModel::Of(session);
  ObjectEntries entries;
  if (!model || !ObjectEntriesOf(object, u'm', &entries)) return MenuInheritance::Consistent;
  // The source is what a regeneration reads; an object kept only compiled is checked as compiled.
  StoredSource source;
  SourceModel parsed;
  const SourceModel* menu = &parsed;
  if (ReadObjectSource(library, entries, &source)) {
    SourceError error;
    if (!ParseSource(source.text, {}, &parsed, &error)) return MenuInheritance::Consistent;
  } else {
    const ModelClass* cls = model->FindObject(library, object, u'm');
    if (!cls || !cls->entry) return MenuInheritance::Consistent;
    menu = &cls->entry->model;
  }
  std::vector<std::u16string> orphans;
  return MenuInheritanceCheck(model).Check(*menu, object, &orphans);
}

DWORD RemoveOrphanedMenuItems(VmSessionRecord* session, std::u16string_view library, std::u16string_view object) {
  SessionModel* model = SessionModel::Of(session);
  if (!model) return ERROR_NOT_ENOUGH_MEMORY;
  ObjectEntries entries;
  if (!ObjectEntriesOf(object, u'm', &entries)) return ERROR_INVALID_PARAMETER;
  StoredSource source;
  if (!ReadObjectSource(library, entries, &source)) return ERROR_FILE_NOT_FOUND;
  SourceCutter cutter;
  if (!cutter.Load(std::move(source.text))) return ERROR_INVALID_DATA;
  std::vector<std::u16string> orphans;
  if (MenuInheritanceCheck(model).Check(cutter.Model(), object, &orphans) == MenuInheritance::Inconsistent)
    return ERROR_INVALID_DATA;
  if (orphans.empty()) return 0;
  for (const auto& orphan : orphans) cutter.CutType(orphan);
  cutter.CutStatementsNamingCutTypes();
  source.text = cutter.Result();
  return RewriteObjectSource(session, library, entries, source);
}

}  // namespace qxvm
