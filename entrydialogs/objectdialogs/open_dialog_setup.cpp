// open_dialog_setup.cpp - what the open-object dialog does before the user acts: the kind's suffixes and
// prompt, the caption, the library list, the initial library, the kind list and the entry list.
#include <qxdev190.h>
#include <qxshr190.h>
#include <qxsys190.h>
#include <qxsys190/last_names.h>
#include <qxvm190.h>
#include <win/text.h>

#include <string>
#include <vector>

#include "entrydialogs/guards/library_guards.h"
#include "entrydialogs/objectdialogs/open_dialog.h"
#include "entrydialogs/objectdialogs/open_dialog_parts.h"
#include "entrydialogs/prototypes/prototypes.h"
#include "framework/module_instance.h"
#include "framework/utilities/library_list.h"

// OpenDialogSetUp stores here the window procedure the comment edit had before PL_UtilEditSubClass
// replaced it.
extern WNDPROC g_editSubClassPrevious;

namespace qxlib {
namespace {

// One flag for the whole module, not one per dialog. OpenDialogSetUp clears it and sets it for
// kinds 26, 27 and 29, before FillLibraryList reads it.
bool g_queryMode = false;

constexpr int kTextChars = 256;

// The start kind's suffixes and prompt; a null suffix keeps the one the context has.
struct KindSetUp {
  LONG kind;
  const char16_t* sourceSuffix;
  // Becomes the record's listSuffix, by which the entry list is filled.
  const char16_t* entrySuffix;
  UINT prompt;
};
// Kind 2, for example, starts with source suffix "srf" and list suffix "fun"; kind 0 sets the list
// suffix and keeps the source suffix. A suffix must fit in five characters, since CopySuffix cuts
// longer ones.
constexpr KindSetUp kKindSetUps[] = {
    {0, nullptr, u"apl", 30123},   {1, u"srd", u"srd", 30125},   {19, u"srd", u"srd", 30125},
    {20, u"srd", u"srd", 30125},   {2, u"srf", u"fun", 30127},   {7, u"srm", u"men", 30129},
    {37, u"srm", u"men", 30129},   {9, u"srs", u"str", 30131},   {15, u"sru", u"udo", 30133},
    {21, u"sru", u"udo", 30133},   {22, u"sru", u"udo", 30133},  {23, u"srw", u"win", 31200},
    {25, u"srd", u"srd", 30181},   {28, u"srd", u"srd", 30181},  {31, u"srd", u"srd", 30181},
    {26, u"srq", u"srq", 30183},   {27, u"srq", u"srq", 30183},  {29, u"srq", u"srq", 30183},
    {33, u"srd", u"srd", 30181},   {34, u"srp", u"srp", 30199},  {35, u"srj", u"srj", 30212},
    {36, u"srx", u"srx", 31201},   {38, nullptr, nullptr, 30482}, {40, nullptr, nullptr, 30482},
};
// Used for a start kind without a row above, such as 16. SetUpOf returns it after the search
// fails, so its kind of -1 is not compared.
constexpr KindSetUp kOtherKindSetUp = {-1, u"srw", u"win", 30135};

// A kind chosen in the kind list: both suffixes become this one.
struct KindChange {
  LONG kind;
  const char16_t* suffix;
};
// Each kind that the kind lists below offer has a row here. A new kind in those lists needs one
// too, or ApplyKindRow would leave the suffixes of the previous kind in place.
constexpr KindChange kKindChanges[] = {{0, u"sra"},  {1, u"srd"},  {2, u"srf"},  {7, u"srm"},
                                       {9, u"srs"},  {15, u"sru"}, {16, u"srw"}, {23, u"srw"},
                                       {25, u"srd"}, {26, u"srq"}, {34, u"srp"}, {35, u"srj"}};

// The IDE's object-type code of a kind, whose last opened name the dialog selects.
struct KindSlot {
  LONG kind;
  LONG objectType;
};
// Some kinds share a code and so a remembered name: 1 and 25, and 16 and 23. For a kind without a
// row SelectLastName does nothing.
constexpr KindSlot kLastNameSlots[] = {{0, 1000}, {1, 1006},  {25, 1006}, {2, 1018},  {7, 1004},  {9, 1008},
                                       {15, 1022}, {16, 1002}, {23, 1002}, {26, 1032}, {34, 1064}, {35, 1076}};

// Rows of the kind lists.
constexpr KindRow kFullKinds[] = {{0, 30432, 4500},  {1, 30444, 4502},  {2, 30440, 4506},  {7, 30434, 4504},
                                  {34, 30448, 1064}, {35, 30452, 1076}, {26, 30446, 4509}, {9, 30442, 4505},
                                  {15, 30438, 4501}, {16, 30436, 4503}};
// This list and those below are choices for KindRowsFor. The position of a row matters, because
// KindChanged remembers the row number and not the kind; reordering a list changes what a
// remembered number means.
constexpr KindRow kInheritKinds[] = {{7, 30434, 4504}, {15, 30438, 4501}, {16, 30436, 4503}};
constexpr KindRow kRunKinds[] = {{1, 30444, 4502}, {16, 30436, 4503}};
constexpr KindRow kReportWideKinds[] = {{23, 30450, 1030}, {34, 30448, 1064}, {26, 30446, 4509}, {25, 31202, 1034}};
constexpr KindRow kReportWideRunKinds[] = {{23, 30450, 1030}, {25, 31202, 1034}};
constexpr KindRow kReportKinds[] = {{26, 30446, 4509}, {25, 31202, 1034}};
constexpr KindRow kReportRunKinds[] = {{25, 31202, 1034}};
constexpr KindRow kGridletKinds[] = {{1, 30444, 4502}, {26, 30446, 4509}};
constexpr KindRow kGridletRunKinds[] = {{1, 30444, 4502}};

const KindSetUp& SetUpOf(LONG kind) {
  for (const auto& row : kKindSetUps)
    if (row.kind == kind) return row;
  return kOtherKindSetUp;
}

void CopySuffix(WCHAR (&target)[6], const char16_t* suffix) {
  // A null suffix leaves the target as it is, which is how a table row says "keep the current
  // one".
  if (!suffix) return;
  std::u16string_view text(suffix);
  size_t length = std::min(text.size(), std::size(target) - 1);
  text.copy(target, length);
  // The copy writes no terminator of its own; the length was held to five to leave room for this
  // one.
  target[length] = 0;
}

DWORD ContextFlagsOf(const OpenObjectDialogContext* context) {
  // Without an IDE context the flags are 0, so the mode tests all fail and the ordinary texts and
  // lists are used.
  return context->record.context ? context->record.context->ContextFlags : 0;
}

bool IsReportToolMode(DWORD flags) { return (flags & 0x6) != 0; }

LRESULT ListBoxFind(HWND list, LPCWSTR text, bool exact) {
  // Start index -1 searches the whole list from the top. Both messages ignore case; LB_FINDSTRING
  // accepts a row that merely begins with the text.
  return SendMessageW(list, exact ? LB_FINDSTRINGEXACT : LB_FINDSTRING, static_cast<WPARAM>(-1),
                      reinterpret_cast<LPARAM>(text));
}

// Selects the entry of that name (or beginning with it) and puts the name into the name edit.
void SelectListedName(HWND dialog, LPCWSTR name, bool exact) {
  HWND entries = GetDlgItem(dialog, kEntryList);
  LRESULT index = ListBoxFind(entries, name, exact);
  if (index == LB_ERR) return;
  // LB_SETCURSEL sends the dialog no selection notification, so the name edit is filled here
  // directly.
  SendMessageW(entries, LB_SETCURSEL, index, 0);
  SetDlgItemTextW(dialog, kEntryNameEdit, name);
}

std::u16string Caption(LONG kind, DWORD flags) {
  // Kind 40 is tested before the flags and has one caption in all modes. Kind 38 likewise ends
  // with text 31203 whichever flags are set.
  if (kind == 40) return LoadModuleText(30396, kTextChars);
  if (flags & 0x31) return kind == 38 ? LoadModuleText(31203, kTextChars)
                                      : LoadModuleText(31204, kTextChars) + LoadModuleText(31205, kTextChars);
  if ((flags & 0x10000) && kind != 38) return LoadModuleText(31206, kTextChars);
  return LoadModuleText(31203, kTextChars);
}

std::u16string FileNameOf(std::u16string_view path) {
  size_t slash = path.rfind(u'\\');
  return std::u16string(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
}

bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
  return text.size() >= prefix.size() && text::EqualNoCase(text.substr(0, prefix.size()), prefix);
}

// In the report-tool modes the style libraries and the application's own libraries are not offered.
bool HiddenInReportTool(IdeContext* ide, std::u16string_view library) {
  std::u16string file = FileNameOf(library);
  if (StartsWithNoCase(file, DEV_STYLE_TRADITIONAL) || StartsWithNoCase(file, DEV_STYLE_CONTEMPORARY)) return true;
  WCHAR application[DEV_PATH_CHARS] = {};
  DevGetApplicationLibrary(ide, application);
  // The check for an empty path matters: every library starts with an empty prefix, so without it
  // all of them would be hidden.
  if (application[0] && StartsWithNoCase(library, application)) return true;
  std::vector<WCHAR> own(DEV_LIST_CHARS, 0);
  DevGetApplicationLibraryList(ide, own.data());
  for (const auto& entry : SplitLibraryList(own.data()))
    if (text::EqualNoCase(entry, library)) return true;
  return false;
}

// Adds the library once; its index, or the one it had.
LRESULT AddLibraryOnce(HWND list, std::u16string_view library, int& widest, HDC dc) {
  // The view need not end in a terminator, which the list box message requires, so the text is
  // copied first.
  std::u16string text(library);
  LRESULT index = ListBoxFind(list, text.c_str(), true);
  // The search ignores case, so two spellings of one path share a row. That row was measured when
  // it was added, and the width needs no update.
  if (index != LB_ERR) return index;
  SIZE extent{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
  widest = std::max(widest, static_cast<int>(extent.cx));
  return SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void FillLibraryList(OpenObjectDialogContext* context, HWND dialog, const std::u16string& applicationLibrary) {
  IdeContext* ide = context->record.context;
  DWORD flags = ContextFlagsOf(context);
  HWND list = GetDlgItem(dialog, kLibraryList);
  HDC dc = GetDC(dialog);
  HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageW(dialog, WM_GETFONT, 0, 0));
  // Widths are measured in the dialog's font, because a fresh DC would measure with the system
  // font and give a wrong scroll extent.
  HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
  int widest = 0;
  if (context->record.objectType == 0) {
    if (!applicationLibrary.empty()) {
      // For kind 0 the list holds just the chosen library. It is also made the IDE's current one,
      // which is what InitialLibrary asks for when it picks the starting row.
      DevSetObjectLibrary(ide, applicationLibrary.c_str());
      AddLibraryOnce(list, applicationLibrary, widest, dc);
    }
  } else {
    LONG count = 0;
    context->record.libraryList = ide && ide->vm ? VmGetLibraryList(ide->vm, &count) : nullptr;
    // A missing list forces the count to 0, so this loop and the search in InitialLibrary do not
    // touch a null pointer.
    context->record.libraryCount = context->record.libraryList ? count : 0;
    for (LONG i = 0; i < context->record.libraryCount; ++i) {
      std::u16string_view library(context->record.libraryList[i]);
      if (IsReportToolMode(flags) && HiddenInReportTool(ide, library)) continue;
      AddLibraryOnce(list, library, widest, dc);
    }
    // Queries in a report-tool mode are offered from the full list too, without the
    // HiddenInReportTool test. AddLibraryOnce keeps libraries that are already listed from
    // appearing twice.
    if (IsReportToolMode(flags) && g_queryMode) {
      std::vector<WCHAR> full(DEV_LIST_CHARS, 0);
      DevGetFullLibraryList(ide, full.data());
      for (const auto& library : SplitLibraryList(full.data())) AddLibraryOnce(list, library, widest, dc);
    }
  }
  if (oldFont) SelectObject(dc, oldFont);
  ReleaseDC(dialog, dc);

  // A widest name of 300, a bitmap of 16 and an average character of 6 need 322 pixels. A list 310
  // wide then gets that scroll extent; one 330 wide loses its horizontal scroll bar.
  int needed = widest + context->drawing.bitmapWidth + context->drawing.averageCharWidth;
  RECT client{};
  GetClientRect(list, &client);
  if (needed <= client.right - client.left)
    SetWindowLongW(list, GWL_STYLE, GetWindowLongW(list, GWL_STYLE) & ~WS_HSCROLL);
  else
    SendMessageW(list, LB_SETHORIZONTALEXTENT, needed, 0);
}

// The library to start with: the one that holds the preset name, else the IDE's current library, else the
// first one; LB_ERR for an empty list.
LRESULT InitialLibrary(OpenObjectDialogContext* context, HWND dialog) {
  IdeContext* ide = context->record.context;
  DWORD flags = ContextFlagsOf(context);
  HWND list = GetDlgItem(dialog, kLibraryList);
  LPCWSTR preset = context->record.name;
  // The entry list serves as scratch space here: each library's entries are loaded in turn and
  // searched for the preset name, and the first library that holds it wins. A caller value other
  // than 0 skips this search.
  if (preset && *preset && context->callerValue == 0) {
    HWND entries = GetDlgItem(dialog, kEntryList);
    LRESULT found = LB_ERR;
    for (LONG i = 0; i < context->record.libraryCount && found == LB_ERR; ++i) {
      LPCWSTR library = context->record.libraryList[i];
      SendMessageW(entries, LB_RESETCONTENT, 0, 0);
      PL_UtilFillEntryList(ide, dialog, library, nullptr, context->record.listSuffix, 0, context->record.objectType,
                           nullptr, 1);
      // The whole name: a preset "w_main" is not found as "w_main2" of an earlier library.
      if (ListBoxFind(entries, preset, true) != LB_ERR) found = ListBoxFind(list, library, true);
    }
    // The rows belong to the last library tried, not to a selection, so they are removed before
    // the real fill.
    SendMessageW(entries, LB_RESETCONTENT, 0, 0);
    if (found != LB_ERR) return found;
    // No library holds it: the IDE's current library, as for any other start.
  } else if (flags & (0x8000 | 0x10000)) {
    return SendMessageW(list, LB_GETCOUNT, 0, 0) > 0 ? 0 : LB_ERR;
  }

  WCHAR current[DEV_PATH_CHARS] = {};
  DevGetObjectLibrary(ide, current);
  if (current[0]) {
    LRESULT index = ListBoxFind(list, current, true);
    if (index != LB_ERR) return index;
    // The current library has no row yet. Its path replaces the remembered other library, whose
    // old copy is freed first, and LibraryItemBitmap then draws that row with the other bitmap.
    ShrHeapFree(context->record.heap, context->otherLibrary);
    context->otherLibrary = ShrHeapStrDup(context->record.heap, current, 0);
    index = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(current));
    // The added row becomes the start for kind 0, or when the library is not in the IDE's list.
    // Otherwise the row stays in the list and the first row is the start.
    if (index != LB_ERR &&
        (context->record.objectType == 0 || (ide && ide->vm && !PL_UtilIsLibraryInList(ide, current))))
      return index;
  }
  return SendMessageW(list, LB_GETCOUNT, 0, 0) > 0 ? 0 : LB_ERR;
}

void SelectInitialLibrary(OpenObjectDialogContext* context, HWND dialog) {
  LRESULT index = InitialLibrary(context, dialog);
  // An empty list gets neither a selection nor the notification below.
  if (index == LB_ERR) return;
  HWND list = GetDlgItem(dialog, kLibraryList);
  // LB_SETCURSEL works on single-selection lists; a list with several selections needs LB_SETSEL,
  // which SelectOnlyLibrary sends.
  if ((GetWindowLongW(list, GWL_STYLE) & (LBS_EXTENDEDSEL | LBS_MULTIPLESEL)) == 0)
    SendMessageW(list, LB_SETCURSEL, index, 0);
  else
    SelectOnlyLibrary(list, index, (ContextFlagsOf(context) & 0x8000) != 0);
  // A selection made by message raises no LBN_SELCHANGE, so the dialog is told by hand and reacts
  // as it would to a click.
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kLibraryList, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

std::u16string_view KindListKey(const OpenObjectDialogContext* context) {
  // OpenDialogSetUp put the start kind into helpTopic. It is read here instead of objectType,
  // which a chosen row overwrites, so a run dialog keeps its own key after the first change of
  // kind.
  if (context->record.helpTopic == 40) return u"RunSelection";
  return context->inheritRun ? u"InheritSelection" : u"OpenSelection";
}

}  // namespace

bool OpenDialogQueryMode() { return g_queryMode; }

void SelectOnlyLibrary(HWND list, LRESULT index, bool addToSelection) {
  // Index -1 addresses all rows at once, so this clears the whole selection.
  if (!addToSelection) SendMessageW(list, LB_SETSEL, FALSE, -1);
  SendMessageW(list, LB_SETSEL, TRUE, index);
  SendMessageW(list, LB_SETCARETINDEX, index, 0);
}

std::span<const KindRow> KindRowsFor(DWORD flags, LONG startKind, LONG inheritFlag) {
  bool run = startKind == 40;
  // The report-tool bits are tested first and win over 0x8 and the inherit flag. Flags 0x202 with
  // start kind 40, for example, give kReportWideRunKinds. The inherit flag counts when none of the
  // bits in 0xE is set, and then it wins over a run.
  if (IsReportToolMode(flags)) {
    if (flags & 0x200) return run ? std::span<const KindRow>(kReportWideRunKinds) : kReportWideKinds;
    return run ? std::span<const KindRow>(kReportRunKinds) : kReportKinds;
  }
  if (flags & 0x8) return run ? std::span<const KindRow>(kGridletRunKinds) : kGridletKinds;
  if (inheritFlag) return kInheritKinds;
  return run ? std::span<const KindRow>(kRunKinds) : kFullKinds;
}

LONG KindImage(LONG kind) {
  // These two tables together contain the kinds of all the kind lists. A kind added to one of the
  // shorter lists alone would get image 0.
  for (const auto& row : kFullKinds)
    if (row.kind == kind) return row.image;
  for (const auto& row : kReportWideKinds)
    if (row.kind == kind) return row.image;
  return 0;
}

// The order of the steps matters: sizes are recorded before the restored size is applied, suffixes
// and query mode are settled before the libraries are listed, and libraries are selected before
// the entries are filled from them. Kind 0 may leave early, when no library or a new one is
// chosen.
void OpenDialogSetUp(HWND dialog, OpenObjectDialogContext* context, LONG inheritFlag) {
  g_queryMode = false;
  ShrDialogAttach(dialog, context);
  if (!context) return;
  EntryDialogRecord& record = context->record;
  IdeContext* ide = record.context;
  SysInitDialog(ide, dialog);
  context->inheritRun = inheritFlag;
  PL_DlgSetUpDrawing(context, GetDlgItem(dialog, kLibraryList));
  // The starting size from which ResizeEntryDialog counts its differences, so it must be taken
  // before RestoreDialogSize changes the window.
  GetClientRect(dialog, &record.client);
  SendDlgItemMessageW(dialog, kEntryNameEdit, EM_LIMITTEXT, 255, 0);
  ShowWindow(GetDlgItem(dialog, kOtherLibraryButton), SW_HIDE);
  ShowWindow(GetDlgItem(dialog, kInheritButton), SW_HIDE);
  DWORD flags = ContextFlagsOf(context);
  if (flags & 0xE) SetDlgItemTextW(dialog, kLibraryLabel, LoadModuleText(31207, kTextChars).c_str());

  // The share is taken from the dialog's original layout, before the remembered size moves the
  // lists.
  MeasureListSplit(context, dialog);
  RestoreDialogSize(context, dialog);

  // Keeps the kind the dialog was started with. objectType changes further down, to 26 for the
  // query kinds or to the kind of the selected row.
  record.helpTopic = record.objectType;
  const KindSetUp& setUp = SetUpOf(record.objectType);
  CopySuffix(record.sourceSuffix, setUp.sourceSuffix);
  CopySuffix(record.listSuffix, setUp.entrySuffix);
  if (record.objectType == 26 || record.objectType == 27 || record.objectType == 29) {
    // Kinds 27 and 29 go on as 26, the one query kind that the kind lists and the last-name table
    // know.
    record.objectType = 26;
    g_queryMode = true;
  }
  if (record.objectType == 33) SetDlgItemTextW(dialog, IDOK, LoadModuleText(31208, kTextChars).c_str());

  std::u16string applicationLibrary;
  if (record.objectType == 0) {
    ApplicationChoice choice = ChooseApplicationLibrary(context, dialog, applicationLibrary);
    if (choice == ApplicationChoice::kNone) {
      // Posted, not sent, so the cancel is handled after the dialog has finished its
      // initialisation.
      PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
      return;
    }
    if (choice == ApplicationChoice::kNewLibrary) return;
  }

  ShowWindow(GetDlgItem(dialog, kInheritButton), SW_HIDE);
  if (record.objectType == 33) EnableWindow(GetDlgItem(dialog, kBrowseButton), FALSE);
  SetWindowTextW(dialog, Caption(record.objectType, flags).c_str());
  SetDlgItemTextW(dialog, kObjectPrompt, LoadModuleText(setUp.prompt, kTextChars).c_str());

  // The rows and the record's library list must exist before InitialLibrary searches them.
  FillLibraryList(context, dialog, applicationLibrary);
  SelectInitialLibrary(context, dialog);

  HWND comments = GetDlgItem(dialog, kCommentEdit);
  if (comments) {
    auto previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(comments, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PL_UtilEditSubClass)));
    // If the edit is subclassed already, storing the answer would make PL_UtilEditSubClass its own
    // predecessor and lose the real one.
    if (previous != PL_UtilEditSubClass) {
      record.savedProcedure = previous;
      g_editSubClassPrevious = previous;
    }
    // Without the tab stop the Tab key passes over the comment edit.
    SetWindowLongW(comments, GWL_STYLE, GetWindowLongW(comments, GWL_STYLE) & ~WS_TABSTOP);
  }
  PL_UtilRestoreLibrarySelection(&record, dialog);

  HWND kinds = GetDlgItem(dialog, kKindList);
  if (kinds) {
    // This also fills the entry list, through ApplyKindRow or directly, so the branch without a
    // kind list has to do that itself.
    FillKindList(context, dialog, inheritFlag);
    // The user may change the kind when the dialog was started with 38 or 40. helpTopic is tested
    // because FillKindList may already have replaced objectType with a row's kind.
    EnableWindow(kinds, record.helpTopic == 38 || record.helpTopic == 40);
    SelectLastName(context, dialog);
  } else {
    FillEntryList(context, dialog, record.listSuffix, 1);
    if (record.name && *record.name) SelectListedName(dialog, record.name, true);
  }
}

void FillKindList(OpenObjectDialogContext* context, HWND dialog, LONG inheritFlag) {
  HWND kinds = GetDlgItem(dialog, kKindList);
  if (!context || !kinds) return;
  context->inheritRun = inheritFlag;
  SendMessageW(kinds, CB_RESETCONTENT, 0, 0);
  // objectType must still be the start kind here, since 40 selects the shorter run lists.
  std::span<const KindRow> rows = KindRowsFor(ContextFlagsOf(context), context->record.objectType, inheritFlag);
  for (const KindRow& row : rows) {
    std::u16string label = LoadModuleText(row.label, kTextChars);
    LRESULT index = SendMessageW(kinds, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(label.c_str()));
    // The kind travels with its row, so later code reads it from the item data and does not depend
    // on the combo box keeping the table's order.
    if (index >= 0) SendMessageW(kinds, CB_SETITEMDATA, index, row.kind);
  }
  LRESULT count = SendMessageW(kinds, CB_GETCOUNT, 0, 0);
  if (count <= 0) return;
  LONG start = context->record.objectType;
  if (start != 38 && start != 40) {
    // NOTE: the caller fixed the kind and the list is disabled: a row remembered from another run must not
    // turn an open of windows into one of applications. The kind's own row, when the list has one, is shown.
    for (LRESULT row = 0; row < count; ++row)
      if (SendMessageW(kinds, CB_GETITEMDATA, row, 0) == start) {
        SendMessageW(kinds, CB_SETCURSEL, row, 0);
        ApplyKindRow(context, dialog);
        return;
      }
    // The fixed kind has no row in this list, as with 37. No row is selected, and the entries are
    // filled with the suffix from the set-up.
    FillEntryList(context, dialog, context->record.listSuffix, 1);
    return;
  }
  std::u16string key(KindListKey(context));
  // A missing value reads as -1 and so starts at the first row. A remembered 9 from the ten-row
  // full list does the same in the two-row gridlet list.
  LRESULT selection = SysReadProfileInt(context->record.context, u"qx", key.c_str(), -1);
  // A row the list does not have (the lists differ by mode) starts at the first.
  if (selection < 0 || selection >= count) selection = 0;
  SendMessageW(kinds, CB_SETCURSEL, selection, 0);
  KindChanged(context, dialog);
}

void KindChanged(OpenObjectDialogContext* context, HWND dialog) {
  HWND kinds = GetDlgItem(dialog, kKindList);
  if (!context || !kinds) return;
  LRESULT row = SendMessageW(kinds, CB_GETCURSEL, 0, 0);
  if (row == CB_ERR) return;
  std::u16string key(KindListKey(context));
  // The row number is stored, not the kind. FillKindList reads it back under the same key at the
  // next start.
  SysWriteProfileString(context->record.context, u"qx", key.c_str(), text::Format(u"%d", static_cast<int>(row)).c_str());
  ApplyKindRow(context, dialog);
}

// Does not write the remembered row, which is why FillKindList calls it directly for a fixed kind:
// such a run leaves the user's last choice alone.
void ApplyKindRow(OpenObjectDialogContext* context, HWND dialog) {
  HWND kinds = GetDlgItem(dialog, kKindList);
  LRESULT row = SendMessageW(kinds, CB_GETCURSEL, 0, 0);
  if (row == CB_ERR) return;
  LONG kind = static_cast<LONG>(SendMessageW(kinds, CB_GETITEMDATA, row, 0));
  // Set before the refill, because FillEntryList passes objectType on with the suffix.
  context->record.objectType = kind;
  for (const auto& change : kKindChanges)
    if (change.kind == kind) {
      CopySuffix(context->record.sourceSuffix, change.suffix);
      // The list suffix changes from the set-up's value as well: for kind 2 it goes from "fun" to
      // "srf".
      CopySuffix(context->record.listSuffix, change.suffix);
    }
  FillEntryList(context, dialog, context->record.listSuffix, 1);
}

void FillEntryList(OpenObjectDialogContext* context, HWND dialog, LPCWSTR entrySuffix, LONG clearComment) {
  if (!context) return;
  HWND entries = GetDlgItem(dialog, kEntryList);
  HWND libraries = GetDlgItem(dialog, kLibraryList);
  // Cleared once, before the loop, so that the entries of several selected libraries gather in the
  // one list.
  SendMessageW(entries, LB_RESETCONTENT, 0, 0);
  LRESULT count = SendMessageW(libraries, LB_GETCOUNT, 0, 0);
  bool multiple = (GetWindowLongW(libraries, GWL_STYLE) & (LBS_EXTENDEDSEL | LBS_MULTIPLESEL)) != 0;
  // A single-selection list without a selection answers -1, which equals no index, so the entry
  // list stays empty.
  LRESULT single = multiple ? LB_ERR : SendMessageW(libraries, LB_GETCURSEL, 0, 0);
  for (LRESULT index = 0; index < count; ++index) {
    // LB_GETSEL answers -1 on an error, so the test is for a value above 0 and not for any
    // non-zero one.
    bool selected = multiple ? SendMessageW(libraries, LB_GETSEL, index, 0) > 0 : index == single;
    if (!selected) continue;
    std::u16string library = ListBoxText(libraries, index);
    PL_UtilFillEntryList(context->record.context, dialog, library.c_str(), nullptr, entrySuffix, clearComment,
                         context->record.objectType, nullptr, 1);
  }
  // With entries present the dialog gets the selection notification by hand. With none, a comment
  // left from an earlier entry is removed, if the caller asked for that.
  if (SendMessageW(entries, LB_GETCOUNT, 0, 0) > 0) {
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kEntryList, LBN_SELCHANGE), reinterpret_cast<LPARAM>(entries));
  } else if (clearComment && GetWindowTextLengthW(GetDlgItem(dialog, kCommentEdit)) > 0) {
    SetDlgItemTextW(dialog, kCommentEdit, u"");
  }
}

void SelectLastName(OpenObjectDialogContext* context, HWND dialog) {
  if (!context) return;
  // 0 means that the kind has no code in the table, and then nothing is looked up.
  LONG objectType = 0;
  for (const auto& slot : kLastNameSlots)
    if (slot.kind == context->record.objectType) objectType = slot.objectType;
  if (!objectType) return;
  WCHAR name[kTextChars] = {};
  // No remembered name, or an empty one, leaves the list without a selection; an empty text would
  // otherwise match the first row as a prefix.
  if (!SysGetText(context->record.context, name, kTextChars, objectType) || !name[0]) return;
  SelectListedName(dialog, name, false);
}

}  // namespace qxlib
