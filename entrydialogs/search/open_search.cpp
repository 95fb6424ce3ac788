// open_search.cpp - "Browse..." of the open dialog: searches the chosen libraries for objects of the kind
// being opened whose source holds a text, lists the matches, and hands the chosen one back to the open
// dialog, which stays hidden while the search is up.
#include <qxdev190.h>
#include <qxshr190.h>
#include <qxsys190.h>
#include <win/text.h>

#include <string>

#include "entrydialogs/guards/library_guards.h"
#include "entrydialogs/naming/entry_naming.h"
#include "entrydialogs/objectdialogs/object_dialogs.h"
#include "entrydialogs/records/entry_records.h"
#include "entrydialogs/search/library_search.h"
#include "framework/module_instance.h"

namespace qxlib {
// Declared with the open dialog's pieces; the copy cuts to the room.
void CopyResultText(WCHAR (&target)[kResultTextChars], std::u16string_view text);
}  // namespace qxlib

namespace {

constexpr UINT kOpenSearchDialog = 8132;
constexpr int kSearchTextEdit = 10056;
constexpr int kMatchCaseCheck = 10085;
constexpr int kSearchLibraryList = 10058;
constexpr int kOpenMatchList = 10070;
constexpr int kSearchButton = 10021;
constexpr int kOpenSearchHelp = 10116;
constexpr UINT kOpenSearchCaption = 30168;
constexpr UINT kOpenSearchQueriesCaption = 30194;
constexpr UINT kOpenSearchNoMatch = 30309;
constexpr UINT kOpenSearchHelpPage = 57;
constexpr int kOpenSearchCaptionChars = 120;
constexpr LONG kOpenSearchQueryKind = 13;
constexpr LONG kOpenSearchPipelineKind = 11;

// One row serves up to four object type codes, with unused places set to -1. The name is the
// string id put into the caption, the list suffix picks the entries out of a library, and the
// source suffix goes into the dialog record.
struct OpenSearchKind {
  LONG objectTypes[4];
  UINT name;
  const char16_t* sourceSuffix;
  const char16_t* listSuffix;
  // This code also decides how the source is read later: 7 and 11 to 13 are searched as plain
  // text, the others script by script.
  LONG kindCode;
};
// Two rows share srd, gto and kind 7 and differ only in their type codes and caption name, so
// object types 20 and 25 list the same entries under different captions.
constexpr OpenSearchKind kOpenSearchKinds[] = {
    {{0, -1, -1, -1}, 30122, u"sra", u"apl", 6},    {{1, 19, 20, -1}, 30124, u"srd", u"gto", 7},
    {{2, -1, -1, -1}, 30126, u"srf", u"fun", 8},    {{7, 37, -1, -1}, 30128, u"srm", u"men", 9},
    {{9, -1, -1, -1}, 30130, u"srs", u"str", 14},   {{15, 21, 22, -1}, 30132, u"sru", u"udo", 15},
    {{23, -1, -1, -1}, 30178, u"srw", u"win", 16},  {{25, 28, 31, 33}, 30180, u"srd", u"gto", 7},
    {{26, 27, 29, -1}, 30182, u"srq", u"srq", 13},  {{34, -1, -1, -1}, 30198, u"srp", u"srp", 11},
    {{35, -1, -1, -1}, 30211, u"srj", u"srj", 12},  {{36, -1, -1, -1}, 30233, u"srx", u"srx", 23},
};
// An object type found in no row is searched like a window, with srw, win and kind 16, but under
// its own caption name.
constexpr OpenSearchKind kOtherOpenSearchKind = {{-1, -1, -1, -1}, 30134, u"srw", u"win", 16};

const OpenSearchKind& OpenSearchKindOf(LONG objectType) {
  for (const auto& kind : kOpenSearchKinds)
    for (LONG type : kind.objectTypes)
      if (type == objectType) return kind;
  return kOtherOpenSearchKind;
}

// The target holds five characters and the terminator, and the length is not checked here, so a
// longer suffix in the table needs larger fields in the record too.
void CopySearchSuffix(WCHAR (&target)[6], const char16_t* suffix) {
  size_t length = std::char_traits<char16_t>::length(suffix);
  std::char_traits<char16_t>::copy(target, suffix, length);
  target[length] = 0;
}

EntryDialogRecord* OpenSearchRecord(HWND dialog) { return static_cast<EntryDialogRecord*>(ShrDialogGetContext(dialog)); }

// The buffer has one character more than the text because GetWindowTextW writes a terminator; the
// resize takes it off again. An empty control gives an empty string.
std::u16string SearchControlText(HWND window) {
  int length = GetWindowTextLengthW(window);
  std::u16string text(static_cast<size_t>(length) + 1, u'\0');
  GetWindowTextW(window, text.data(), length + 1);
  text.resize(static_cast<size_t>(length));
  return text;
}

// Searching needs at least one chosen library and a text that is not empty. LB_GETSELCOUNT answers
// LB_ERR, which is negative, for a single-selection list, so the library list has to allow
// multiple selection.
void UpdateOpenSearchButton(HWND dialog) {
  bool libraries = SendDlgItemMessageW(dialog, kSearchLibraryList, LB_GETSELCOUNT, 0, 0) > 0;
  bool text = GetWindowTextLengthW(GetDlgItem(dialog, kSearchTextEdit)) > 0;
  EnableWindow(GetDlgItem(dialog, kSearchButton), libraries && text);
}

// The record is attached first, because every later message finds it through the dialog's context.
// The kind chosen here overwrites the record's suffixes and search kind, which PL_RunOpenDialog
// puts back after the dialog closes.
void InitOpenSearch(HWND dialog, EntryDialogRecord* record) {
  ShrDialogAttach(dialog, record);
  SysInitDialog(record->context, dialog);
  const OpenSearchKind& kind = OpenSearchKindOf(record->objectType);
  CopySearchSuffix(record->sourceSuffix, kind.sourceSuffix);
  CopySearchSuffix(record->listSuffix, kind.listSuffix);
  record->searchKind = kind.kindCode;
  std::u16string caption;
  // The query caption is a complete text; the other one is a format that takes the kind's name.
  if (kind.kindCode == kOpenSearchQueryKind) {
    caption = qxlib::LoadModuleText(kOpenSearchQueriesCaption, kOpenSearchCaptionChars);
  } else {
    std::u16string format = qxlib::LoadModuleText(kOpenSearchCaption, kOpenSearchCaptionChars);
    caption = text::Format(format.c_str(), qxlib::LoadModuleText(kind.name, kOpenSearchCaptionChars).c_str());
  }
  SetWindowTextW(dialog, caption.c_str());
  PL_UtilFillLibraryList(record->context, dialog, kSearchLibraryList);
  HWND libraries = GetDlgItem(dialog, kSearchLibraryList);
  WCHAR current[DEV_PATH_CHARS] = {};
  DevGetObjectLibrary(record->context, current);
  // LB_FINDSTRING with -1 looks from the top for a row that begins with the current library's
  // path, whatever its case. With no current library or no such row, the first row is selected
  // instead.
  LRESULT index = current[0] ? SendMessageW(libraries, LB_FINDSTRING, static_cast<WPARAM>(-1),
                                            reinterpret_cast<LPARAM>(current))
                             : LB_ERR;
  if (index == LB_ERR) index = 0;
  if (SendMessageW(libraries, LB_GETCOUNT, 0, 0) > 0) SendMessageW(libraries, LB_SETSEL, TRUE, index);
  // LB_SETSEL sent by the program raises no LBN_SELCHANGE, so the button's state has to be worked
  // out here once.
  UpdateOpenSearchButton(dialog);
}

// The entries of the kind in every selected library, as records linked to their library's record.
void ListOpenSearchEntries(HWND dialog, EntryDialogRecord* record, LibrarySearchState* state, ShrList* libraries) {
  HWND list = GetDlgItem(dialog, kSearchLibraryList);
  // For the list suffix "win" the pattern becomes ".*..win$".
  std::u16string pattern = u".*.." + std::u16string(text::View(record->listSuffix).substr(0, 20)) + u"$";
  state->kindCode = record->searchKind;
  LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    // LB_GETSEL gives a positive value for a selected row, 0 for another and LB_ERR on failure;
    // the last two are both passed over.
    if (SendMessageW(list, LB_GETSEL, i, 0) <= 0) continue;
    std::u16string path = qxlib::ListBoxText(list, i);
    HLIBRARY library = ShrLibraryOpen(record->heap, path.c_str(), SHR_LIBRARY_READ, 0);
    // A library that cannot be opened is left out, and the listing goes on with the next one.
    if (!library) continue;
    LibEntryRecord* libraryRecord =
        PL_UtilEntryAdd(record->context, nullptr, 0, u"", path.c_str(), nullptr, nullptr, nullptr, 0, nullptr);
    if (libraryRecord) {
      // Records keep their keys lower-cased; the path goes back to the open dialog as the list shows it.
      path.copy(libraryRecord->key, path.size());
      ShrListAppend(libraries, libraryRecord);
      // This must be set before the listing starts: the callback adds each entry under the current
      // library, and the search later takes the library path from that link.
      state->currentLibrary = libraryRecord;
      ShrLibraryListEntries(library, pattern.c_str(), &PL_BrowseOnOpenDlgList, record);
    }
    ShrLibraryClose(library);
  }
}

// Frees the records first and then the list that holds them; a list that was never created is
// accepted.
void FreeSearchRecordList(IdeContext* context, ShrList* list) {
  if (!list) return;
  for (ShrListNode* node = list->first; node; node = node->next)
    PL_UtilFreeEntryTree(nullptr, context, static_cast<LibEntryRecord*>(node->data), 0);
  ShrListDestroy(list);
}

// Runs one search from start to end: gathers the entries of the chosen libraries, searches their
// sources, shows the matches or a message, and frees the entry and library records. Only the
// results outlive the call, because OpenChosenMatch reads them when a row is picked.
void RunOpenSearch(HWND dialog, EntryDialogRecord* record) {
  LibrarySearchState* state = record->searchState;
  if (!state) return;
  // The search drops old results itself, but it is not reached when one of the allocations below
  // fails; without this the earlier matches would then be shown as the answer to the new text.
  PL_UtilFreeSearchResults(state);
  state->caseSensitive = IsDlgButtonChecked(dialog, kMatchCaseCheck) == BST_CHECKED ? 1 : 0;
  std::u16string text = SearchControlText(GetDlgItem(dialog, kSearchTextEdit));
  if (!state->caseSensitive) text = text::ToLower(text);
  state->pattern = ShrHeapStrDup(state->pool, text.c_str(), 0);
  state->selection = ShrListCreate(state->pool, 0);
  ShrList* libraries = ShrListCreate(state->pool, 0);
  if (state->pattern && state->selection && libraries) {
    ListOpenSearchEntries(dialog, record, state, libraries);
    HCURSOR cursor = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    // The search takes the selection list; its records stay ours.
    ShrList* selection = state->selection;
    // PL_UtilSearchLibraries destroys the list it is given and clears the field, though not the
    // records in it. It therefore gets a second list of the same records, and the first one is put
    // back afterwards so that they can still be freed.
    state->selection = ShrListCreate(state->pool, 0);
    for (ShrListNode* node = selection->first; node; node = node->next) ShrListAppend(state->selection, node->data);
    PL_UtilSearchLibraries(state);
    SetCursor(cursor);
    state->selection = selection;
  }
  HWND matches = GetDlgItem(dialog, kOpenMatchList);
  if (state->results && state->results->first) {
    EnableWindow(GetDlgItem(dialog, IDOK), TRUE);
    // Drawing is off while the rows are replaced, so the list does not repaint for each one; the
    // invalidation afterwards brings the new content to the screen.
    SendMessageW(matches, WM_SETREDRAW, FALSE, 0);
    SendMessageW(matches, LB_RESETCONTENT, 0, 0);
    PL_UtilShowSearchMatches(state, dialog, kOpenMatchList, 0);
    SendMessageW(matches, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(matches, nullptr, TRUE);
    EnableWindow(matches, TRUE);
    UpdateWindow(matches);
  } else {
    // The message box carries the dialog's own caption as its title.
    WCHAR caption[kOpenSearchCaptionChars + 1] = {};
    GetWindowTextW(dialog, caption, kOpenSearchCaptionChars + 1);
    SysMessageBoxRes(record->context, dialog, caption, MB_OK | MB_ICONEXCLAMATION, qxlib::ModuleInstance(), kOpenSearchNoMatch,
                     state->pattern ? state->pattern : text.c_str());
  }
  // The pattern is freed only now because the message above still shows it.
  ShrHeapFree(state->pool, state->pattern);
  state->pattern = nullptr;
  FreeSearchRecordList(record->context, libraries);
  FreeSearchRecordList(record->context, state->selection);
  state->selection = nullptr;
  // The library records are gone by now, so the pointer to the last one must not stay behind.
  state->currentLibrary = nullptr;
}

// Turns the selected row back into an object. Each match covers a range of rows, both ends
// included: with firstLine 3 and lastLine 5, row 4 belongs to it, and the result holding that
// match gives the name and the library.
void OpenChosenMatch(HWND dialog, EntryDialogRecord* record) {
  LibrarySearchState* state = record->searchState;
  LRESULT selected = SendDlgItemMessageW(dialog, kOpenMatchList, LB_GETCURSEL, 0, 0);
  if (selected == LB_ERR || !state || !state->results) return;
  HCURSOR cursor = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  for (ShrListNode* node = state->results->first; node; node = node->next) {
    auto* result = static_cast<ResultListRecord*>(node->data);
    bool holds = false;
    for (ShrListNode* at = result->matches ? result->matches->first : nullptr; at && !holds; at = at->next) {
      auto* match = static_cast<ScriptMatchRecord*>(at->data);
      holds = match->firstLine <= selected && selected <= match->lastLine;
    }
    if (!holds) continue;
    std::u16string_view name = text::View(result->objectName);
    // The name is cut at its last dot; without a dot rfind gives npos and the whole name stays.
    name = name.substr(0, name.rfind(u'.'));
    if (auto* room = static_cast<OpenObjectResult*>(record->result)) {
      qxlib::CopyResultText(room->name, name);
      qxlib::CopyResultText(room->library, text::View(result->libraryPath));
      room->outcome = kOutcomeOpen;
    }
    EndDialog(dialog, 1);
    break;
  }
  SetCursor(cursor);
}

// EndDialog only marks the dialog for closing, so its window and the record can still be used in
// the lines after it. The open dialog, hidden on activation, is shown again here.
void CancelOpenSearch(HWND dialog, EntryDialogRecord* record) {
  EndDialog(dialog, 2);
  if (auto* room = static_cast<OpenObjectResult*>(record->result)) room->outcome = kOutcomeCancelled;
  if (HWND openDialog = GetParent(dialog)) {
    ShowWindow(openDialog, SW_SHOWNORMAL);
    UpdateWindow(openDialog);
  }
}

}  // namespace

// Called for each listed entry with the dialog record as context. It adds the entry under the
// current library and to the selection, and returns 1 only when both worked.
QX_SEARCH_EXPORT int PL_BrowseOnOpenDlgList(const ShrEntryListRecord* entry, void* context) {
  auto* record = static_cast<EntryDialogRecord*>(context);
  if (!entry || !record || !record->searchState || !entry->name) return 0;
  LibrarySearchState* state = record->searchState;
  std::u16string name(text::View(entry->name).substr(0, 259));
  // For queries and pipelines the suffix is rebuilt from its third letter: in "q_a.srq" the dot is
  // at 3, so the letter at 6, "q", goes to PL_SetName. A suffix of fewer than three letters, or a
  // failed or empty answer, leaves the name as it was.
  if (record->searchKind == kOpenSearchQueryKind || record->searchKind == kOpenSearchPipelineKind) {
    size_t dot = name.rfind(u'.');
    if (dot != std::u16string::npos && dot + 3 < name.size()) {
      WCHAR suffix[8] = {};
      if (SUCCEEDED(PL_SetName(suffix, 8, name[dot + 3], kNameEntrySuffix)) && suffix[0])
        name = name.substr(0, dot + 1) + suffix;
    }
  }
  LibEntryRecord* added = PL_UtilEntryAdd(record->context, state->currentLibrary, record->searchKind, name.c_str(),
                                          u"", nullptr, nullptr, nullptr, 0, nullptr);
  if (!added) return 0;
  return ShrListAppend(state->selection, added) ? 1 : 0;
}

QX_SEARCH_EXPORT INT_PTR PL_BrowseOnOpenDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    if (auto* record = reinterpret_cast<EntryDialogRecord*>(lParam)) InitOpenSearch(dialog, record);
    ShrDialogDefault(dialog, message);
    return 0;
  }
  EntryDialogRecord* record = OpenSearchRecord(dialog);
  // Windows sends some messages before WM_INITDIALOG, when no record is attached yet; they get the
  // default handling.
  if (!record) return ShrDialogDefault(dialog, message);
  if (message == WM_ACTIVATE && LOWORD(wParam) != WA_INACTIVE) {
    HWND openDialog = GetParent(dialog);
    // Only the first activation finds the open dialog visible, so later ones do nothing. The frame
    // window is updated at once to repaint what the hidden dialog had covered.
    if (openDialog && IsWindowVisible(openDialog)) {
      ShowWindow(openDialog, SW_HIDE);
      if (record->context && record->context->frameWindow) UpdateWindow(record->context->frameWindow);
    }
  } else if (message == WM_COMMAND) {
    int id = LOWORD(wParam);
    int code = HIWORD(wParam);
    switch (id) {
      case kSearchTextEdit:
        if (code == EN_CHANGE) UpdateOpenSearchButton(dialog);
        break;
      case kSearchLibraryList:
        if (code == LBN_SELCHANGE) UpdateOpenSearchButton(dialog);
        break;
      case kOpenMatchList:
        // A double-click takes the same path as the OK button.
        if (code == LBN_DBLCLK) SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        break;
      case kSearchButton:
        RunOpenSearch(dialog, record);
        break;
      case IDOK:
        OpenChosenMatch(dialog, record);
        break;
      case IDCANCEL:
        CancelOpenSearch(dialog, record);
        break;
      case kOpenSearchHelp:
        SysShowDialogHelp(record->context, kOpenSearchHelpPage);
        break;
      default:
        return ShrDialogDefault(dialog, message);
    }
  } else {
    return ShrDialogDefault(dialog, message);
  }
  ShrDialogDefault(dialog, message);
  return 1;
}

// Sets up a search state, runs the dialog modally and returns the caller's room. The dialog's
// return value is not used: the outcome in the room tells a choice from a cancel. Without a room,
// a record or memory for the state, the room comes back unchanged.
QX_SEARCH_EXPORT OpenObjectResult* PL_RunOpenDialog(OpenObjectResult* room, EntryDialogRecord* record, HWND owner) {
  if (!room || !record) return room;
  LibrarySearchState* previous = record->searchState;
  auto* state = static_cast<LibrarySearchState*>(ShrHeapAlloc(record->heap, sizeof(LibrarySearchState), 0));
  if (!state) return room;
  state->pool = record->heap;
  state->context = record->context;
  qxlib::SetDefaultSearchOptions(state);
  // The open dialog's own result and suffixes are its again once the search is over.
  void* openResult = record->result;
  // The whole record is copied, but only the suffixes and the search kind are restored from it;
  // changes to other fields stay.
  EntryDialogRecord kept = *record;
  *room = {};
  // Cancelled is the starting value, so a dialog that never opens also reads as cancelled; only
  // OpenChosenMatch changes it to open.
  room->outcome = kOutcomeCancelled;
  record->result = room;
  record->searchState = state;
  ShrDialogBoxModal(qxlib::ModuleInstance(), kOpenSearchDialog, owner, &PL_BrowseOnOpenDlgProc,
                    reinterpret_cast<LPARAM>(record));
  // The results go before the state, since freeing them needs its pool and its list.
  PL_UtilFreeSearchResults(state);
  ShrHeapFree(record->heap, state);
  record->searchState = previous;
  record->result = openResult;
  CopySearchSuffix(record->sourceSuffix, kept.sourceSuffix);
  CopySearchSuffix(record->listSuffix, kept.listSuffix);
  record->searchKind = kept.searchKind;
  return room;
}
