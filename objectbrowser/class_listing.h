// class_listing.h - what the Browser's two panes list: the classes of a tab, their hierarchy and sub-objects,
// the category headings of a class and, on expansion, its members as lines of script text.
#pragma once

#include <cstdint>
#include <qxvm190.h>

#include <string>
#include <vector>

#include "objectbrowser/browser_helpers.h"

namespace qxlib::browser {

// The kind code of a tab by its position (0 to 10), and the object kind its classes have (0 for the tabs
// that are not lists of objects).
LONG TabKindCode(int tab);
LONG ObjectKindOfTab(LONG tabKind);
int TabOfKindCode(LONG tabKind);
// The category code of a heading text (0 when none).
LONG CategoryOfHeading(const std::u16string& text);

int BrowserSelectObjectTab(BrowserState* state);
BrowserListNode* BrowserFindNodeByText(ShrList* list, LPCWSTR text);
void BrowserListCategories(BrowserState* state, HWND dialog, HWND panes, LONG tabKind,
                           RefilledHeadings* refilled = nullptr);
// Empties and closes the right pane's headings in place when they are already the tab's; false when they are not
// (the caller lists them anew).
// An open heading of the right pane and the category it lists.
struct OpenHeading {
  HTREEITEM item;
  LONG category;
};
// With `open`, the open headings keep their lines and are answered in order; the others are emptied and closed.
// `refilled`, when given, holds the headings the last listing inserted, which are then not read back.
struct RefilledHeadings;
bool BrowserKeepCategories(HWND left, HWND right, LONG tabKind, std::vector<OpenHeading>* open = nullptr,
                           RefilledHeadings* refilled = nullptr);
ShrList* BrowserGetClassList(BrowserState* state, HWND dialog);
void BrowserFillClassPane(BrowserDialogRecord* record, HWND dialog, HWND panes, LONG tabKind, LONG hierarchy);
void BrowserBuildHierarchy(BrowserState* state, ShrList* list);
void BrowserExpandClass(BrowserState* state, HWND left, HTREEITEM item);

// The lines a heading is to show, gathered to refill it in place, with the images BrowserInsertNodeList gives them.
struct HeadingLines {
  struct Line {
    BrowserListNode* node;  // the line's node; null for a member line not yet made one and the empty-list line
    LONG image;
    uint32_t textAt;  // a member line's text in `texts` while it has no node
    uint32_t textLength;
    WORD memberIndex;
    bool emptyList;  // the line that says the list is empty
  };
  std::vector<Line> lines;
  // The member lines' texts one after another, each ended by a zero: one block rather than a string for each of
  // the many lines every class shown is listed with.
  std::u16string texts;
  // The order the member lines were sorted in, when one listing filled them all; `orderHint` is tried first.
  std::vector<uint32_t> order;
  const std::vector<uint32_t>* orderHint = nullptr;

  // The list's nodes as lines; the empty-list line for none.
  void Add(ShrList* list);
  // A member line: its text is what was appended to `texts` since BeginLine.
  uint32_t BeginLine() const { return static_cast<uint32_t>(texts.size()); }
  void EndLine(uint32_t at, LONG image, WORD memberIndex) {
    lines.push_back({nullptr, image, at, static_cast<uint32_t>(texts.size() - at), memberIndex, false});
    texts.push_back(u'\0');
  }
  std::u16string_view TextOf(const Line& line) const { return {texts.data() + line.textAt, line.textLength}; }
  // The line's node, made (owned by the line) for a member line that has none yet.
  BrowserListNode* NodeOf(BrowserState* state, Line& line);
};

// The class line selected in the left pane and whether inherited members show: what every heading listed for a
// class reads, read once when several headings are refilled for it.
struct ShownClass {
  BrowserListNode* node;
  bool inherited;
};
ShownClass BrowserShownClass(HWND left, HWND right);

// What a refill left under a heading, line by line: the next class is compared with it rather than with every
// line read back through the pane. A line deleted by anyone but the refill makes them all unknown again.
struct RefilledLine {
  HTREEITEM item;
  BrowserListNode* node;  // null for the empty-list line only
  LONG image;
  bool emptyList;
  uint32_t textLength;  // of the node's text, which the next refill compares without measuring it again
};
struct RefilledHeading {
  HTREEITEM heading;
  std::vector<RefilledLine> lines;
  std::vector<uint32_t> order;  // the order its member lines were sorted in
};
struct RefilledHeadings {
  std::vector<RefilledHeading> headings;
  bool refilling = false;  // the refill's own deletions keep what it records
  // The heading lines of the tab headingsTab as the last listing inserted them, while none of them is deleted.
  LONG headingsTab = 0;
  std::vector<HTREEITEM> headingItems;
  RefilledHeading* Find(HTREEITEM heading);
  void Forget(HTREEITEM heading);
  // The item of the right pane is being deleted.
  void LineDeleted(HTREEITEM item);
};

// Lists the members of the selected heading's category under it.
void BrowserExpandCategory(BrowserState* state, HWND dialog, int tab, HWND left, HWND right);
// Refills an open heading with the selected class's members in place: a line that stays keeps its item, others
// are rewritten, added or taken out. False, with the heading untouched, when its lines are not plain member
// lines or it would show none (the caller empties it and opens it anew).
// `shownClass`, when given, is what BrowserShownClass answers now.
// `refilled`, when given, holds what earlier refills left and takes what this one leaves.
bool BrowserRefillCategory(BrowserState* state, HWND dialog, int tab, HWND left, HWND right, HTREEITEM heading,
                           LONG category, const ShownClass* shownClass = nullptr,
                           RefilledHeadings* refilled = nullptr);
// Frees a member line's node when the line goes; nodes that outlive their lines are left alone.
void BrowserFreeLineNode(BrowserState* state, BrowserListNode* node);
// `inherited`: the right pane shows inherited members.
void BrowserListVariables(BrowserState* state, HWND right, bool inherited, VmVariableRecord* records, LONG count,
                          LONG nameCategory, LPCWSTR structureName, DWORD classId, HTREEITEM parent, int tab,
                          LONG category, HeadingLines* into = nullptr);
LONG BrowserDescribeGridlet(BrowserState* state, HWND parent, BrowserListNode* node);
// Resolves a class node by its name and kind; false for a name the machine does not know.
bool ResolveNode(BrowserState* state, BrowserListNode* node);

}  // namespace qxlib::browser
