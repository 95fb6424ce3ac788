// member_listing.cpp - the members of a class under the right pane's headings: variables, properties,
// structure fields, functions and events, each a line of script text with an image of its access.
#include <qxgte190.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "entrydialogs/prototypes/prototypes.h"
#include "objectbrowser/class_listing.h"
#include "objectbrowser/multi_tree.h"

namespace qxlib::browser {
namespace {

void* VmOf(BrowserState* state) { return state->context ? state->context->vm : nullptr; }

// PL_SortAlpha's order, code unit by code unit, in one pass: a class's lines share long beginnings, and
// sorting them measured both texts' lengths for every pair.
int CompareMemberTexts(std::u16string_view first, std::u16string_view second) {
  size_t common = std::min(first.size(), second.size()), at = 0;
  // Four code units at a time while they agree, then one at a time to the first that differs.
  for (; at + 4 <= common; at += 4) {
    uint64_t a, b;
    std::memcpy(&a, first.data() + at, sizeof(a));
    std::memcpy(&b, second.data() + at, sizeof(b));
    if (a != b) break;
  }
  while (at < common && first[at] == second[at]) ++at;
  char16_t x = at < first.size() ? first[at] : 0, y = at < second.size() ? second[at] : 0;
  return x < y ? -1 : x > y ? 1 : 0;
}

// Equal texts compared as blocks: a refill compares every line of a heading, most of them unchanged.
bool SameText(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0;
}

int CompareMemberNodes(void* a, void* b) {
  LPCWSTR first = static_cast<BrowserListNode*>(a)->text, second = static_cast<BrowserListNode*>(b)->text;
  return CompareMemberTexts(first ? first : u"", second ? second : u"");
}

bool ShowInherited(HWND right) { return SendMessageW(right, MTM_GETMENUSTATE, 20053, MF_CHECKED) != 0; }

// Access 0 public, 1 private, 2 protected, as groups 0 public, 1 protected, 2 private.
LONG GroupOf(DWORD access) { return access == 1 ? 2 : access == 2 ? 1 : 0; }
LONG MarkOf(DWORD access) { return access == 0 ? 1 : access == 2 ? 2 : access == 1 ? 3 : 0; }

LONG VariableImage(const VmVariableRecord& record) {
  LONG base = (record.marks & VM_MARK_INHERITED) ? 58 : 10;
  LONG write = (record.marks & VM_MARK_NO_WRITE) ? 0 : MarkOf(record.writeAccess);
  return base + 16 * GroupOf(record.access) + 4 * MarkOf(record.readAccess) + write;
}

LONG MemberImage(LONG access, LONG inherited) {
  LONG group = GroupOf(static_cast<DWORD>(access));
  return (inherited ? 58 : 10) + 16 * group + 5 * (group + 1);
}

constexpr int kSystemTab = 7;
constexpr int kFunctionTab = 5;

// An inherited "__" function stays hidden while some class that declares it is an entry of the list.
bool HiddenByListedAncestor(BrowserState* state, DWORD classId, WORD index) {
  void* vm = VmOf(state);
  for (DWORD at = classId; !IsNoClass(at) && VmClassDeclaresFunction(vm, at, index); at = VmGetClassParent(vm, at)) {
    LPCWSTR name = VmGetClassInfo(vm, at);
    if (name && VmIsEntryInList(vm, name) == 1) return true;
  }
  return false;
}

using MemberLines = HeadingLines;

MemberLines ListMembers(BrowserState* state, DWORD classId, bool inherited, int tab, LONG category, bool events) {
  void* vm = VmOf(state);
  LONG count = 0;
  WORD* indexes = events ? VmGetEventIndexes(vm, classId, 1, &count) : VmGetFunctionIndexes(vm, classId, 1, 1, &count);
  MemberLines lines;
  if (!indexes || count <= 0) {
    VmFree(vm, indexes);
    return lines;
  }
  lines.lines.reserve(static_cast<size_t>(count));
  lines.texts.reserve(static_cast<size_t>(count) * 80);
  // One prototype at a time: a block of the pool per class cost more than the listing itself.
  WCHAR buffer[kPrototypeCapacity];
  LONG first = (!events && tab == kFunctionTab) ? count - 1 : 0;
  for (LONG i = first; i < count; ++i) {
    WORD index = indexes[i];
    LONG argCount = 0, access = 0, external = 0, hidden = 0, isInherited = 0;
    LPCWSTR name = nullptr, result = nullptr;
    VmArgumentRecord* arguments = VmGetClassMember(vm, classId, index, &argCount, &name, &result, &access, &external,
                                                   &hidden, nullptr, nullptr, &isInherited, nullptr, nullptr);
    if (!arguments && !name) continue;
    std::u16string_view memberName(name ? name : u"");
    bool skip = hidden || (tab == kSystemTab && memberName.starts_with(u"__"));
    if (events && tab == kSystemTab && memberName.find(u'_') != std::u16string_view::npos) skip = true;
    if (!events) skip = skip || (category == kCategoryExternal) != (external != 0);
    if (events) skip = skip || external;
    skip = skip || (tab == kSystemTab && access == 1);
    skip = skip || (isInherited && (access == 1 || !inherited));
    if (!skip && !events && !external && memberName.size() > 2 && memberName.starts_with(u"__"))
      skip = HiddenByListedAncestor(state, classId, index);
    if (skip) {
      for (LONG a = 0; a < argCount; ++a) VmFree(vm, arguments[a].arrayText);
      VmFree(vm, arguments);
      continue;
    }
    size_t length = PL_UtilFormatFunctionText(vm, buffer, name, argCount, arguments, result);
    VmFree(vm, arguments);
    if (events && PL_IsCreateDestroyPrototype(buffer)) continue;
    LONG throwsCount = 0;
    WCHAR throwsText[kThrowsTextCapacity];  // the call ends what it writes; it starts by emptying it
    throwsText[0] = 0;
    PL_UtilGetThrowsInfo(state->context, classId, index, &throwsCount, throwsText);
    uint32_t at = lines.BeginLine();
    lines.texts.append(buffer, length);
    if (throwsCount > 0) lines.texts.append(u" throws ").append(throwsText);
    lines.EndLine(at, MemberImage(access, isInherited), index);
  }
  VmFree(vm, indexes);
  return lines;
}

// Whether the positions put the lines in order, equal texts by position: only the one sorted order passes.
bool PutsInOrder(const MemberLines& lines, const std::vector<uint32_t>& order) {
  for (size_t i = 1; i < order.size(); ++i) {
    uint32_t a = order[i - 1], b = order[i];
    int compared = CompareMemberTexts(lines.TextOf(lines.lines[a]), lines.TextOf(lines.lines[b]));
    if (compared > 0 || (compared == 0 && a > b)) return false;
  }
  return true;
}

// The lines of one listing in PL_SortAlpha's order under the heading, or gathered in `into`; nodes are made for
// the lines that are inserted only.
void PutMembers(BrowserState* state, HWND right, HTREEITEM parent, MemberLines lines, HeadingLines* into) {
  // The positions are sorted, not the lines with their texts; equal texts keep their order. Classes shown one
  // after another often have the same members: the order of the last one under the heading is tried first.
  std::vector<uint32_t> order;
  bool first = into && into->lines.empty();
  const std::vector<uint32_t>* hint = first ? into->orderHint : nullptr;
  if (hint && hint->size() == lines.lines.size() && PutsInOrder(lines, *hint)) {
    order = *hint;
  } else {
    order.resize(lines.lines.size());
    for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&lines](uint32_t a, uint32_t b) {
      int compared = CompareMemberTexts(lines.TextOf(lines.lines[a]), lines.TextOf(lines.lines[b]));
      return compared < 0 || (compared == 0 && a < b);
    });
  }
  if (into) {
    if (first)
      into->order = order;
    else
      into->order.clear();
    if (lines.lines.empty()) into->Add(nullptr);
    into->lines.reserve(into->lines.size() + lines.lines.size());
    // The texts move over whole when the heading has none yet, else they follow its own.
    auto offset = static_cast<uint32_t>(into->texts.size());
    if (offset == 0)
      into->texts = std::move(lines.texts);
    else
      into->texts += lines.texts;
    for (uint32_t at : order) {
      HeadingLines::Line line = lines.lines[at];
      line.textAt += offset;
      into->lines.push_back(line);
    }
    return;
  }
  if (lines.lines.empty()) BrowserInsertNodeList(right, nullptr, 0, parent, 0, 1);
  for (uint32_t at : order) {
    HeadingLines::Line& line = lines.lines[at];
    BrowserListNode* node = lines.NodeOf(state, line);
    if (node) BrowserTree_InsertLine(right, parent, line.image, node->text, node, 0);
  }
}

// The lines keep their nodes as line data; a list made for one insertion goes with it, and its nodes go with
// their lines (BrowserFreeLineNode), so that relisting class after class does not grow the pool.
// With `into`, the lines are gathered for a heading that is refilled in place instead of inserted.
void InsertMembers(BrowserState* state, HWND right, HTREEITEM parent, ShrList* list, bool release = true,
                   HeadingLines* into = nullptr) {
  if (list) ShrListSort(list, CompareMemberNodes);
  if (list && release)
    for (ShrListNode* at = list->first; at; at = at->next) static_cast<BrowserListNode*>(at->data)->lineOwned = 1;
  if (into)
    into->Add(list);
  else
    BrowserInsertNodeList(right, list, 0, parent, 0, 1);
  if (release) ShrListDestroy(list);
}

// A variable named like its type is a sub-object unless the machine says otherwise.
bool KeepVariable(BrowserState* state, const VmVariableRecord& record, LPCWSTR typeName, DWORD classId, int tab,
                  LONG nameCategory, bool inherited) {
  std::u16string_view name(record.name ? record.name : u""), type(typeName ? typeName : u"");
  if (name.starts_with(u'\x01') || type.starts_with(u'\x01')) return false;
  if ((nameCategory == kCategoryProperties || nameCategory == kCategoryInstance) && name == type &&
      !VmGetMemberInfo(VmOf(state), classId, &record.memberInfo))
    return false;
  if (nameCategory == kCategoryProperties && (record.marks & VM_MARK_HIDDEN)) return false;
  if (tab == kSystemTab && record.access == 1) return false;
  if ((record.marks & VM_MARK_INHERITED) && (record.access == 1 || !inherited)) return false;
  return true;
}

}  // namespace

void BrowserFreeLineNode(BrowserState* state, BrowserListNode* node) {
  if (!node || !node->lineOwned) return;
  ShrHeapFree(state->pool, node->text);
  ShrHeapFree(state->pool, node);
}

ShownClass BrowserShownClass(HWND left, HWND right) {
  return {BrowserTree_GetSelectedData(left), ShowInherited(right)};
}

void BrowserListVariables(BrowserState* state, HWND right, bool inherited, VmVariableRecord* records, LONG count,
                          LONG nameCategory, LPCWSTR structureName, DWORD classId, HTREEITEM parent, int tab,
                          LONG category, HeadingLines* into) {
  void* vm = VmOf(state);
  MemberLines lines;
  if (count > 0) {
    lines.lines.reserve(static_cast<size_t>(count));
    lines.texts.reserve(static_cast<size_t>(count) * 32);
  }
  for (LONG i = 0; i < count; ++i) {
    const VmVariableRecord& record = records[i];
    LPCWSTR typeName = VmGetClassInfo(vm, record.type);
    std::u16string_view type = text::View(typeName);
    if (structureName) {
      uint32_t at = lines.BeginLine();
      lines.texts += text::Format(u"%s.%s (%s)", structureName, record.name, typeName ? typeName : u"");
      lines.EndLine(at, 47, kNoMember);
      continue;
    }
    if (!KeepVariable(state, record, typeName, classId, tab, nameCategory, inherited)) continue;
    // "type name" or "type name[]", put together directly: every class shown writes each of its variables.
    std::u16string_view name = record.name ? std::u16string_view(record.name) : std::u16string_view(u"(null)");
    bool array = (record.flags & VM_VARIABLE_ARRAY) != 0;
    uint32_t at = lines.BeginLine();
    lines.texts.append(type).append(1, u' ').append(name);
    if (array) lines.texts.append(u"[]");
    lines.EndLine(at, VariableImage(record), kNoMember);
  }
  PutMembers(state, right, parent, std::move(lines), into);
  VmFree(vm, records);
}

LONG BrowserDescribeGridlet(BrowserState* state, HWND parent, BrowserListNode* node) {
  HCURSOR cursor = SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(32514)));
  void* description = GteCreateDescription(const_cast<const LPCWSTR*>(state->libraries), state->libraryCount,
                                           node->text, 0);
  HWND control = description ? GteCreateControl(GTE_CONTROL_CLASS, nullptr, 0x46B00003, 0, 0, 0, 0, parent, 1000,
                                                Instance(), description)
                             : nullptr;
  if (!control) {
    SetCursor(cursor);
    return 0;
  }
  node->propertyList = ShrListCreate(state->pool, 0);
  BrowserGetGridletAttributes(state, control, u"gridlet", node->propertyList);
  ShrList* controls = ShrListCreate(state->pool, 0);
  LPWSTR objects = GteFindObject(control, u"gridlet.objects");
  std::u16string_view rest(objects ? objects : u"");
  std::set<std::u16string> seen;
  while (!rest.empty()) {
    size_t end = rest.find_first_of(u"\t\n");
    std::u16string name(rest.substr(0, end));
    if (!name.empty() && seen.insert(name).second) {
      BrowserListNode* child = BrowserNewListNode(state, controls, name.c_str(), nullptr, 0, kNoMember);
      if (child) {
        child->subKind = BrowserGetGridletControlType(control, name.c_str());
        child->image = BrowserControlTypeImage(child->subKind);
        child->propertyList = ShrListCreate(state->pool, 0);
        BrowserGetGridletAttributes(state, control, name.c_str(), child->propertyList);
      }
    }
    if (end == std::u16string_view::npos) break;
    rest = rest.substr(end + 1);
  }
  GteFreeText(control, objects);
  node->childList = controls;
  node->childCount = static_cast<LONG>(ShrListCount(controls));
  DestroyWindow(control);
  SetCursor(cursor);
  return node->childCount;
}

namespace {

// Lists the members of the heading's category under it, or gathers them in `into`.
void FillCategory(BrowserState* state, HWND dialog, int tab, HWND right, const ShownClass& shown, HTREEITEM heading,
                  LONG category, HeadingLines* into) {
  HCURSOR cursor = SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(32514)));
  void* vm = VmOf(state);
  state->currentCategory = category;
  state->expandedCategory = category;
  BrowserListNode* node = shown.node;
  bool gridletControl = node && node->kind == 0 && node->subKind != 0 && node->propertyList;
  if (!node || (!gridletControl && node->enumerated == 0 && !BrowserIsGridletNode(node) && !ResolveNode(state, node) &&
                node->kind != 0)) {
    SetCursor(cursor);
    return;
  }
  DWORD classId = node->classId;
  bool resolved = !IsNoClass(classId);
  LONG count = 0;
  switch (category) {
    case kCategoryProperties:
      if (BrowserIsGridletNode(node)) {
        if (!node->membersRead) {
          BrowserDescribeGridlet(state, dialog, node);
          node->membersRead = 1;
        }
        InsertMembers(state, right, heading, node->propertyList, false, into);
      } else if (gridletControl) {
        InsertMembers(state, right, heading, node->propertyList, false, into);
      } else if (node->enumerated) {
        ShrList* list = ShrListCreate(state->pool, 0);
        VmEnumValue* values = VmListEnumValues(vm, classId, &count);
        for (LONG i = 0; i < count; ++i) {
          std::u16string line = text::Format(u"%s!", values[i].name);
          BrowserListNode* value = BrowserNewListNode(state, list, line.c_str(), nullptr, 0, kNoMember);
          if (value) value->image = 14;
        }
        VmFree(vm, values);
        InsertMembers(state, right, heading, list, true, into);
      } else if (resolved) {
        VmVariableRecord* records = VmGetEntryList(vm, classId, &count);
        BrowserListVariables(state, right, shown.inherited, records, count, kCategoryProperties, nullptr, classId,
                             heading, tab, category, into);
      }
      break;
    case kCategoryFunctions:
    case kCategoryExternal:
      if (gridletControl && node->subKind == 8) {
        ShrList* list = ShrListCreate(state->pool, 0);
        if (shown.inherited)
          for (LPCWSTR line : {u"activate( omActivateType t ) returns integer", u"copy( ) returns integer",
                               u"doverb( integer v ) returns integer", u"updatelinksdialog( ) returns integer"}) {
            BrowserListNode* fixed = BrowserNewListNode(state, list, line, nullptr, 0, kNoMember);
            if (fixed) fixed->image = 63;
          }
        InsertMembers(state, right, heading, list, true, into);
      } else {
        PutMembers(state, right, heading,
                   resolved ? ListMembers(state, classId, shown.inherited, tab, category, false) : MemberLines(), into);
      }
      break;
    case kCategoryGlobals:
    case kCategoryShared:
      if (resolved) {
        bool shared = category == kCategoryShared;
        VmVariableRecord* records = VmGetScopedVariables(vm, classId, shared, !shared, &count);
        BrowserListVariables(state, right, shown.inherited, records, count, category, nullptr, classId, heading, tab,
                             category, into);
      }
      break;
    case kCategoryInstance:
      if (resolved) {
        VmVariableRecord* records = VmListInstanceVariables(vm, classId, &count);
        BrowserListVariables(state, right, shown.inherited, records, count, kCategoryInstance, nullptr, classId,
                             heading, tab, category, into);
      }
      break;
    case kCategoryStructures: {
      VmClassPair* structures = resolved ? VmFindClass(vm, classId, VM_KIND_STRUCTURE, &count) : nullptr;
      if (!count) {
        if (into)
          into->Add(nullptr);
        else
          BrowserInsertNodeList(right, nullptr, 0, heading, 0, 1);
      }
      for (LONG i = 0; i < count; ++i) {
        LONG fields = 0;
        VmVariableRecord* records = VmGetEntryList(vm, structures[i].handle, &fields);
        BrowserListVariables(state, right, shown.inherited, records, fields, 0, structures[i].name,
                             structures[i].handle, heading, tab, category, into);
      }
      VmFree(vm, structures);
      break;
    }
    case kCategoryEvents:
      PutMembers(state, right, heading,
                 resolved ? ListMembers(state, classId, shown.inherited, tab, category, true) : MemberLines(), into);
      break;
    case kCategorySystemFunctions: {
      VmClassPair* found = resolved ? VmFindClass(vm, VM_SYSTEM_GROUP, VM_KIND_SYSTEM_FUNCTIONS, &count) : nullptr;
      MemberLines lines =
          count ? ListMembers(state, found[0].handle, shown.inherited, tab, kCategoryFunctions, false) : MemberLines();
      VmFree(vm, found);
      PutMembers(state, right, heading, std::move(lines), into);
      break;
    }
    default:
      break;
  }
  SetCursor(cursor);
}

// A line of the pane as it stands, and whether it shows what the wanted line at its place would.
struct ShownLine {
  HTREEITEM item;
  BrowserListNode* node;
  bool same;       // the same image and the same whole text
  bool nodeText;   // compared with the node's own text, not with the text the pane shows
};

void FreeGathered(BrowserState* state, const HeadingLines& lines, size_t from) {
  for (size_t i = from; i < lines.lines.size(); ++i) BrowserFreeLineNode(state, lines.lines[i].node);
}

}  // namespace

void HeadingLines::Add(ShrList* list) {
  if (!list || !list->first) {
    lines.push_back({nullptr, kEmptyImage, 0, 0, kNoMember, true});
    return;
  }
  for (ShrListNode* at = list->first; at; at = at->next) {
    auto* node = static_cast<BrowserListNode*>(at->data);
    lines.push_back({node, node->image ? node->image : BrowserKindImage(node->kind), 0, 0, kNoMember, false});
  }
}

BrowserListNode* HeadingLines::NodeOf(BrowserState* state, Line& line) {
  if (line.node || line.emptyList) return line.node;
  line.node = BrowserNewListNode(state, nullptr, texts.data() + line.textAt, nullptr, 0, line.memberIndex);
  if (line.node) {
    line.node->image = line.image;
    line.node->lineOwned = 1;
  }
  return line.node;
}

void BrowserExpandCategory(BrowserState* state, HWND dialog, int tab, HWND left, HWND right) {
  HTREEITEM heading = TreeView_GetSelection(right);
  FillCategory(state, dialog, tab, right, BrowserShownClass(left, right), heading,
               CategoryOfHeading(BrowserTree_ItemText(right, heading)),
               nullptr);
}

RefilledHeading* RefilledHeadings::Find(HTREEITEM heading) {
  for (RefilledHeading& known : headings)
    if (known.heading == heading) return &known;
  return nullptr;
}

void RefilledHeadings::Forget(HTREEITEM heading) {
  std::erase_if(headings, [heading](const RefilledHeading& known) { return known.heading == heading; });
}

void RefilledHeadings::LineDeleted(HTREEITEM item) {
  if (!refilling) headings.clear();
  if (std::find(headingItems.begin(), headingItems.end(), item) != headingItems.end()) headingItems.clear();
}

bool BrowserRefillCategory(BrowserState* state, HWND dialog, int tab, HWND left, HWND right, HTREEITEM heading,
                           LONG category, const ShownClass* shownClass, RefilledHeadings* refilled) {
  HeadingLines wanted;
  if (RefilledHeading* last = refilled ? refilled->Find(heading) : nullptr) wanted.orderHint = &last->order;
  FillCategory(state, dialog, tab, right, shownClass ? *shownClass : BrowserShownClass(left, right), heading, category,
               &wanted);
  wanted.orderHint = nullptr;  // the record may move once the heading is refilled
  // Lines with lines below them are made anew, as is a heading that would show nothing.
  bool plain = !wanted.lines.empty();
  for (const HeadingLines::Line& line : wanted.lines) plain = plain && (!line.node || line.node->childCount == 0);
  std::u16string empty;
  auto textOf = [&](const HeadingLines::Line& line) {
    if (line.emptyList && empty.empty()) empty = LoadText(kEmptyListString);
    return line.emptyList ? std::u16string_view(empty)
           : line.node    ? std::u16string_view(line.node->text ? line.node->text : u"")
                          : wanted.TextOf(line);
  };
  // Each shown line is compared with the wanted one as it is read: its text is not kept.
  std::vector<ShownLine> shown;
  shown.reserve(wanted.lines.size());
  // What the last refill left stands while its first line is still the heading's first and its last the last.
  RefilledHeading* known = plain && refilled ? refilled->Find(heading) : nullptr;
  if (known && (known->lines.empty() || TreeView_GetChild(right, heading) != known->lines.front().item ||
                TreeView_GetNextSibling(right, known->lines.back().item))) {
    refilled->Forget(heading);
    known = nullptr;
  }
  if (known) {
    for (const RefilledLine& line : known->lines) {
      bool same = false;
      if (shown.size() < wanted.lines.size()) {
        const HeadingLines::Line& want = wanted.lines[shown.size()];
        if (line.emptyList && empty.empty()) empty = LoadText(kEmptyListString);
        std::u16string_view text = line.emptyList ? std::u16string_view(empty)
                                   : line.node->text ? std::u16string_view(line.node->text, line.textLength)
                                                     : std::u16string_view();
        same = line.image == want.image && SameText(text, textOf(want));
      }
      shown.push_back({line.item, line.node, same, true});
    }
  }
  constexpr int kRoom = 1024;
  WCHAR text[kRoom];
  for (HTREEITEM item = plain && !known ? TreeView_GetChild(right, heading) : nullptr; item;
       item = TreeView_GetNextSibling(right, item)) {
    TVITEMW query{};
    query.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_CHILDREN;
    query.hItem = item;
    query.pszText = text;
    query.cchTextMax = kRoom;
    text[0] = 0;
    if (!TreeView_GetItem(right, &query) || query.cChildren != 0 || query.iImage != query.iSelectedImage) {
      plain = false;
      break;
    }
    bool same = false;
    if (shown.size() < wanted.lines.size()) {
      const HeadingLines::Line& line = wanted.lines[shown.size()];
      size_t length = text::Length(text);
      same = length + 1 < kRoom && query.iImage == line.image &&
             SameText(std::u16string_view(text, length), textOf(line));
    }
    shown.push_back({item, reinterpret_cast<BrowserListNode*>(query.lParam), same, false});
  }
  if (!plain) {
    FreeGathered(state, wanted, 0);
    if (refilled) refilled->Forget(heading);
    return false;
  }
  // What the heading holds once refilled, line by line; left unrecorded when a line cannot be told by it.
  std::vector<RefilledLine> after;
  bool recordable = refilled != nullptr;
  if (recordable) after.reserve(wanted.lines.size());
  // `textKnown`: the node's text is the wanted line's, so its length is too.
  auto record = [&](HTREEITEM item, BrowserListNode* node, const HeadingLines::Line& line, bool textKnown = true) {
    recordable = recordable && item && (node || line.emptyList) && (!node || !node->childCount);
    if (!recordable) return;
    size_t length = !node || !node->text ? 0 : textKnown ? textOf(line).size() : text::Length(node->text);
    after.push_back({item, node, line.image, line.emptyList, static_cast<uint32_t>(length)});
  };
  size_t common = std::min(shown.size(), wanted.lines.size());
  for (size_t i = 0; i < common; ++i) {
    HeadingLines::Line& line = wanted.lines[i];
    ShownLine& old = shown[i];
    bool same = old.same;
    if (same && old.node == line.node && (line.node || line.emptyList)) {
      record(old.item, old.node, line);
      continue;
    }
    if (same && !line.node && !line.emptyList && old.node && old.node->lineOwned) {
      // The line stays as it is; its node now names the new class's member.
      old.node->memberIndex = line.memberIndex;
      record(old.item, old.node, line, old.nodeText);
      continue;
    }
    if (same && old.node && line.node && old.node->lineOwned && line.node->lineOwned) {
      // The line stays as it is; its node takes the new member's facts and keeps its text.
      LPWSTR keptText = old.node->text;
      *old.node = *line.node;
      old.node->text = keptText;
      line.node->lineOwned = 1;
      BrowserFreeLineNode(state, line.node);
      record(old.item, old.node, line, old.nodeText);
      continue;
    }
    TVITEMW change{};
    change.hItem = old.item;
    change.mask = TVIF_PARAM;
    change.lParam = reinterpret_cast<LPARAM>(wanted.NodeOf(state, line));
    std::u16string newText;
    if (!same) {
      newText = textOf(line);
      change.mask |= TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
      change.pszText = newText.data();
      change.iImage = change.iSelectedImage = line.image;
    }
    if (!TreeView_SetItem(right, &change)) {
      FreeGathered(state, wanted, i);
      if (refilled) refilled->Forget(heading);
      return false;
    }
    BrowserFreeLineNode(state, old.node);
    record(old.item, reinterpret_cast<BrowserListNode*>(change.lParam), line);
  }
  for (size_t i = common; i < wanted.lines.size(); ++i) {
    HeadingLines::Line& line = wanted.lines[i];
    BrowserListNode* node = wanted.NodeOf(state, line);
    HTREEITEM item = nullptr;
    if (node || line.emptyList)
      item = BrowserTree_InsertLine(right, heading, line.image, node ? node->text : nullptr, node, 0);
    record(item, node, line);
  }
  // Gone lines free their nodes as they are deleted.
  if (refilled) refilled->refilling = true;
  for (size_t i = common; i < shown.size(); ++i) TreeView_DeleteItem(right, shown[i].item);
  if (!refilled) return true;
  refilled->refilling = false;
  RefilledHeading* kept = refilled->Find(heading);
  if (!recordable || after.empty()) {
    if (kept) refilled->Forget(heading);
    return true;
  }
  if (!kept) kept = &refilled->headings.emplace_back(RefilledHeading{heading, {}, {}});
  kept->lines = std::move(after);
  kept->order = std::move(wanted.order);
  return true;
}

}  // namespace qxlib::browser
