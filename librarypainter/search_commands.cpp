// search_commands.cpp - the painter's two Search commands and their dialog "Search Library Entries": which
// target's record a search works in, the entries it looks at, and where the matches are shown (the IDE's
// output window in the full IDE, the list of matches otherwise).
#include <qxshr190.h>
#include <qxsys190.h>
#include <ide_target_settings.h>
#include <qxsys190/ide_messages.h>
#include <win/text.h>

#include <string>
#include <utility>
#include <vector>

#include "entrydialogs/messages/entry_messages.h"
#include "entrydialogs/search/library_search.h"
#include "framework/module_instance.h"
#include "framework/utilities/item_utilities.h"
#include "framework/utilities/service_query.h"
#include "librarypainter/entry_commands.h"
#include "librarypainter/painter.h"
#include "librarypainter/search_output.h"
#include "librarypainter/view.h"
#include "librarypainter/view_support.h"

namespace {

constexpr UINT kSearchDialogTemplate = 8118;
constexpr UINT kSearchOperationText = 30520;
constexpr UINT kSearchWindowText = 30629;
constexpr UINT kSearchLibraryHeader = 30627;
constexpr UINT kSearchTargetHeader = 30626;
constexpr UINT kSearchObjectHeader = 30628;
constexpr UINT kSearchNotFound = 30266;
constexpr UINT kSearchTooMany = 30714;
constexpr UINT kSearchHelpTopic = 90;
constexpr int kSearchTextEdit = 10056;
constexpr int kSearchCaseBox = 10085;
constexpr int kSearchDisplayBoxes[] = {10077, 10076, 10078, 10079, 10080};
constexpr int kSearchInBoxes[] = {10082, 10083, 10090};
constexpr int kSearchHelpButton = 10116;
// Counted in characters; AppendSearchName multiplies by the character size when it allocates.
constexpr size_t kSearchNamesStep = 2000;
constexpr size_t kSearchTargetNameChars = 519;
constexpr int kSearchTextChars = 1024;

// The state's nine option words in the order of the boxes: case, the five Display boxes, the three
// Search In boxes (Properties reaches the source scan as its option word).
LONG* SearchOptionWord(LibrarySearchState* state, int box) {
  // Gives the address of the word, so InitSearchDialog and ReadSearchOptions share one mapping for
  // both directions. Both use the result without a null test, so a box added to their lists must
  // get a case here too.
  switch (box) {
    case kSearchCaseBox: return &state->caseSensitive;
    case 10077: return &state->showEntryNames;
    case 10076: return &state->showControlNames;
    case 10078: return &state->showEventNames;
    case 10079: return &state->showLineNumbers;
    case 10080: return &state->showMatchingLines;
    case 10082: return &state->sourceOptions;
    case 10083: return &state->searchScripts;
    case 10090: return &state->searchDeclarations;
    default: return nullptr;
  }
}

// The case box is left out, since it cannot change whether OK is enabled. Its clicks therefore
// reach the last branch of PL_UtilSearchProc and count as not handled.
bool IsSearchOptionBox(int id) {
  for (int box : kSearchDisplayBoxes)
    if (box == id) return true;
  for (int box : kSearchInBoxes)
    if (box == id) return true;
  return false;
}

bool AnySearchBoxChecked(HWND dialog, const int* boxes, size_t count) {
  for (size_t i = 0; i < count; ++i)
    if (IsDlgButtonChecked(dialog, boxes[i]) == BST_CHECKED) return true;
  return false;
}

// OK needs a text, a Display box and a Search In box; the case box takes no part.
void UpdateSearchOk(HWND dialog) {
  const bool enabled = GetWindowTextLengthW(GetDlgItem(dialog, kSearchTextEdit)) > 0 &&
                       AnySearchBoxChecked(dialog, kSearchDisplayBoxes, std::size(kSearchDisplayBoxes)) &&
                       AnySearchBoxChecked(dialog, kSearchInBoxes, std::size(kSearchInBoxes));
  EnableWindow(GetDlgItem(dialog, IDOK), enabled);
}

void InitSearchDialog(HWND dialog, LibrarySearchState* state) {
  // Attached even when null, so that later messages find a null state and are left to the default
  // handling.
  ShrDialogAttach(dialog, state);
  if (!state) return;
  // The heap lives as long as one dialog: WM_DESTROY destroys it and clears the pointer, and the
  // next dialog makes a new one here.
  if (!state->privateHeap) state->privateHeap = ShrHeapCreate(0);
  SysInitDialog(nullptr, dialog);
  const int all[] = {kSearchCaseBox, 10077, 10076, 10078, 10079, 10080, 10082, 10083, 10090};
  for (int box : all) CheckDlgButton(dialog, box, *SearchOptionWord(state, box) ? BST_CHECKED : BST_UNCHECKED);
  SetDlgItemTextW(dialog, kSearchTextEdit, state->pattern ? state->pattern : u"");
  // Comes last because it reads the boxes and the text that were just filled in.
  UpdateSearchOk(dialog);
}

void ReadSearchOptions(HWND dialog, LibrarySearchState* state) {
  const int all[] = {kSearchCaseBox, 10077, 10076, 10078, 10079, 10080, 10082, 10083, 10090};
  // Words are stored as exactly 1 or 0, whatever they held before, and the next dialog sets its
  // boxes from them.
  for (int box : all) *SearchOptionWord(state, box) = IsDlgButtonChecked(dialog, box) == BST_CHECKED ? 1 : 0;
}

std::u16string SearchModuleText(UINT id) { return qxlib::LoadModuleText(id, kSearchTextChars); }

// The current target's name as the IDE's current-target service gives it; empty when it gives none.
std::u16string CurrentTargetName(IdeContext* context);

// Header and summary, then the matches, of the full IDE's output window "Search".
void WriteSearchOutput(HWND dialog, LibrarySearchState* state, LPWSTR names) {
  IdeContext* context = state->context;
  auto service = qxlib::QueryServiceAs<IQX_OutputService>(context ? context->serviceProvider : nullptr,
                                                          IID_IQX_OutputService);
  const std::u16string windowName = SearchModuleText(kSearchWindowText);
  IQX_OutputWindow* opened = nullptr;
  if (!service || FAILED(service->GetWindow(windowName.c_str(), 0, &opened)) || !opened) {
    ShrHeapFree(state->pool, names);
    return;
  }
  // GetWindow has handed over a reference; Adopt takes it without adding another, and the window
  // is released at the end of the function.
  InterfacePtr<IQX_OutputWindow> window = InterfacePtr<IQX_OutputWindow>::Adopt(opened);
  LPCWSTR typed = state->pattern ? state->pattern : u"";
  std::u16string header;
  // The header names the library when the search was limited to one, otherwise the target, and for
  // a search of selected entries their names. A target without a name leaves it empty.
  if (state->searchScope == 1 && state->libraryFilter) {
    header = text::Format(SearchModuleText(kSearchLibraryHeader).c_str(), state->libraryFilter, typed);
  } else if (state->searchScope == 1) {
    std::u16string target = CurrentTargetName(context).substr(0, kSearchTargetNameChars);
    if (!target.empty()) header = text::Format(SearchModuleText(kSearchTargetHeader).c_str(), target.c_str(), typed);
  } else {
    header = text::Format(SearchModuleText(kSearchObjectHeader).c_str(), names ? names : u"", typed);
  }
  ShrHeapFree(state->pool, names);
  // An empty header still marks the tab as the search's own, so its lines stay once the output ends.
  window->AddTab(windowName.c_str(), header.c_str());
  std::u16string summary = text::Format(SearchModuleText(qxlib::MatchCountHeadingOf(state)).c_str(),
                                        static_cast<unsigned>(state->matchCount), typed);
  window->StartTab(windowName.c_str(), summary.c_str());
  // What could not be read is written ahead of the matches, and also when there are no matches at
  // all.
  if (state->unread) {
    const std::u16string unreadLine = SearchModuleText(qxlib::kUnreadLine);
    for (ShrListNode* node = state->unread->first; node; node = node->next)
      window->WriteLocatedLine(text::Format(unreadLine.c_str(), static_cast<LPCWSTR>(node->data)).c_str(), nullptr,
                               context);
  }
  if (state->results && state->results->first) {
    // EndDialog only marks the dialog as finished. The window goes after the dialog procedure
    // returns, so the results that WM_DESTROY frees can still be written here. Without a match the
    // dialog stays open for another try.
    EndDialog(dialog, 1);
    qxlib::WriteSearchResultsToOutput(state, window.Get());
  }
  // Reached with and without matches, so an output that was started is also ended.
  window->EndOutput();
  window->CloseAddedTab();
}

// One message names what the search could not read; the output window or the match list has each of them.
void ShowUnread(HWND dialog, LibrarySearchState* state) {
  constexpr size_t kNamedInMessage = 10;
  if (!state->unread || !state->unread->first) return;
  std::u16string names;
  size_t count = 0;
  // The loop runs to the end even after ten names, because the count is needed for the last line:
  // 12 unread texts give ten names and "(2 more)".
  for (ShrListNode* node = state->unread->first; node; node = node->next, ++count)
    if (count < kNamedInMessage) names += (names.empty() ? u"" : u"\n") + std::u16string(static_cast<LPCWSTR>(node->data));
  if (count > kNamedInMessage) names += text::Format(u"\n(%u more)", static_cast<unsigned>(count - kNamedInMessage));
  const std::u16string caption = qxlib::ParentCaptionOf(state->painterWindow);
  // The dialog may be gone by now; the painter's window then owns the message.
  SysMessageBoxRes(state->context, IsWindow(dialog) ? dialog : state->painterWindow, caption.c_str(),
                   MB_OK | MB_ICONERROR, qxlib::ModuleInstance(), qxlib::kUnreadMessage, names.c_str());
}

// The edition without the output window lists the matches in "Matching Library Entries".
void ShowSearchMatches(HWND dialog, LibrarySearchState* state) {
  if (state->results && state->results->first) {
    // The dialog window and its results last until this handler has returned, so the list below
    // can still be built from them.
    EndDialog(dialog, 1);
    ShrPool* pool = state->context ? state->context->pool : state->pool;
    auto* record = static_cast<SearchMatchesRecord*>(ShrHeapAlloc(pool, sizeof(SearchMatchesRecord), 0));
    if (!record) return;
    record->context = state->context;
    record->state = state;
    // A modeless window owned by the painter, not by the search dialog, so it stays when that
    // dialog closes. WM_INITDIALOG, with the record as its parameter, is handled before this call
    // returns.
    HWND matches = CreateDialogParamW(qxlib::ModuleInstance(), MAKEINTRESOURCEW(qxlib::kSearchMatchesDialog),
                                      state->painterWindow, &PL_UtilBListBoxProc, reinterpret_cast<LPARAM>(record));
    if (matches) ShowWindow(matches, SW_SHOW);
    return;
  }
  const std::u16string caption = qxlib::ParentCaptionOf(state->painterWindow);
  SysMessageBoxRes(state->context, dialog, caption.c_str(), MB_OK | MB_ICONEXCLAMATION, qxlib::ModuleInstance(),
                   kSearchNotFound, state->pattern ? state->pattern : u"");
  // With no match the dialog stays open, and the results are cleared before the user searches
  // again.
  PL_UtilFreeSearchResults(state);
}

// Frees the records and then the list. state->selection can hold the same records, so they must be
// freed through this list alone, and only once the search is over.
void FreeSearchRecords(CPL_LibraryPainter* painter, ShrList* records) {
  if (!records) return;
  qxlib::ItemUtilities utilities(painter ? painter->Context() : nullptr, painter ? painter->Services() : nullptr);
  for (ShrListNode* node = records->first; node; node = node->next)
    utilities.FreeEntryRecords(static_cast<LibEntryRecord*>(node->data));
  ShrListDestroy(records);
}

// Runs one search from the dialog's current input and shows the outcome. The dialog is closed only
// by the two functions that show matches; in all other cases the user can change the text and
// press OK again.
void OnSearchOk(HWND dialog, LibrarySearchState* state) {
  auto* painter = static_cast<CPL_LibraryPainter*>(state->searchPainter);
  ShrList* local = nullptr;
  LPWSTR names = nullptr;
  std::vector<std::u16string> unlisted;
  {
    // The block ends the wait cursor before any message box or result window appears.
    qxlib::WaitCursorScope wait;
    ReadSearchOptions(dialog, state);
    const int length = GetWindowTextLengthW(GetDlgItem(dialog, kSearchTextEdit));
    // One character more than the text, for the terminator that GetDlgItemTextW writes. The resize
    // then cuts to what was copied: "abc" takes a buffer of 4 and ends with a length of 3.
    std::u16string typed(static_cast<size_t>(length) + 1, u'\0');
    typed.resize(static_cast<size_t>(GetDlgItemTextW(dialog, kSearchTextEdit, typed.data(), length + 1)));
    ShrHeapFree(state->pool, state->pattern);
    // The search folds the case of the pattern; the typed copy is what the user sees again.
    state->pattern = ShrHeapStrDup(state->pool, typed.c_str(), 0);
    LPWSTR asTyped = ShrHeapStrDup(state->pool, typed.c_str(), 0);
    local = ShrListCreate(state->pool, 0);
    state->selection = ShrListCreate(state->pool, 0);
    // Scope 0 searches the entries selected in the view; the other scope searches the libraries of
    // a target, or the one library in the filter.
    if (state->searchScope == 0) {
      if (auto* view = static_cast<CPL_View*>(state->searchView)) view->CollectSearchSelection(local, state, &names);
    } else if (painter) {
      // The searched record's own services give its target's library list.
      IQX_ServiceContainer* services = state->context && state->context->serviceProvider
                                           ? state->context->serviceProvider
                                           : painter->Services();
      qxlib::ItemUtilities utilities(painter->Context(), services);
      // Has to come before the collecting, which uses the library set here.
      if (state->libraryFilter) utilities.SetCurrentLibrary(state->libraryFilter);
      utilities.CollectEntryRecords(local, state->selection, &unlisted);
    }
    PL_UtilSearchLibraries(state);
    // The libraries that could not be listed whole come first: their entries were never in the selection.
    ShrList* unreadEntries = std::exchange(state->unread, nullptr);
    for (const std::u16string& problem : unlisted) qxlib::AddUnreadText(state, problem);
    for (ShrListNode* node = unreadEntries ? unreadEntries->first : nullptr; node; node = node->next)
      qxlib::AddUnreadText(state, static_cast<LPCWSTR>(node->data));
    // FreeUnreadTexts works on the list in the state, so the old list is swapped in, freed there,
    // and the new one is put back.
    std::swap(state->unread, unreadEntries);
    qxlib::FreeUnreadTexts(state);
    state->unread = unreadEntries;
    // The search has read the records by now, so they can go. Matches and unread texts are kept in
    // lists of their own.
    FreeSearchRecords(painter, local);
    // The list of matches and the next dialog show the text as typed.
    ShrHeapFree(state->pool, state->pattern);
    state->pattern = asTyped;
  }
  // Tested before anything is shown. The names are freed here because the functions that would use
  // them are not reached.
  if (state->stopFlag) {
    // The matches no longer fit: a fresh heap, and the user narrows the search.
    ShrHeapFree(state->pool, names);
    ShrHeapDestroy(state->privateHeap);
    state->privateHeap = ShrHeapCreate(0);
    PL_UtilMessageBoxId(dialog, kSearchTooMany, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (state->context && (state->context->ContextFlags & kContextFullMask)) {
    // The names pass to WriteSearchOutput, which frees them; the other branch has no use for them
    // and frees them itself.
    WriteSearchOutput(dialog, state, names);
    ShowUnread(dialog, state);
    return;
  }
  ShrHeapFree(state->pool, names);
  // Shown while the search dialog is still open, as ShowSearchMatches may end it.
  ShowUnread(dialog, state);
  ShowSearchMatches(dialog, state);
}

// Appends ",name" to the pool text, growing it by a step beyond what the name needs when it is full.
void AppendSearchName(ShrPool* pool, LPWSTR* names, size_t* capacity, std::u16string_view name) {
  size_t used = *names ? std::char_traits<char16_t>::length(*names) : 0;
  // Room for the comma, the name and the terminator: for "w_main" as the first name that is 0 + 1
  // + 6 + 1 = 8.
  size_t needed = used + 1 + name.size() + 1;
  if (!*names || needed > *capacity) {
    // The first block has 2000 characters unless the name needs more. Later blocks exceed the need
    // by 2000: with 1995 characters used, a name of 10 needs 2007 and the block grows to 4007.
    size_t grown = *names ? needed + kSearchNamesStep : std::max(kSearchNamesStep, needed);
    auto* larger = static_cast<LPWSTR>(ShrHeapRealloc(pool, *names, grown * sizeof(WCHAR)));
    // The old text and its capacity stay valid when the memory cannot be had; only this name is
    // left out.
    if (!larger) return;
    *names = larger;
    *capacity = grown;
  }
  // Starts on the old terminator, so the comma overwrites it and the text goes on without a gap.
  LPWSTR at = *names + used;
  *at++ = u',';
  at += name.copy(at, name.size());
  *at = 0;
}

// A target's pool that goes first takes the filter with it.
void ForgetSearchFilter(void* data) {
  auto* state = static_cast<LibrarySearchState*>(data);
  state->libraryFilter = nullptr;
  state->filterPool = nullptr;
}

// Expects that an earlier filter was released before, since it overwrites the pointer without
// freeing it.
void SetSearchFilter(LibrarySearchState* state, ShrPool* pool, const std::u16string& path) {
  state->libraryFilter = ShrHeapStrDup(pool, path.c_str(), 0);
  if (!state->libraryFilter) return;
  state->filterPool = pool;
  // A filter that cannot be watched would point into freed memory once its pool goes, so it is
  // dropped at once. The search then covers the whole target.
  if (!ShrHeapAtDestroy(pool, &ForgetSearchFilter, state)) {
    ShrHeapFree(pool, state->libraryFilter);
    ForgetSearchFilter(state);
  }
}

// The searched target's record goes with its pool (the workspace closed): the painter's own again.
void ForgetSearchRecord(void* data) {
  auto* state = static_cast<LibrarySearchState*>(data);
  state->context = state->homeContext;
}

// The record stays the state's after the command, watched while it is a target's.
void SetSearchRecord(LibrarySearchState* state, IdeContext* record) {
  // On the first call the state still holds the painter's own record, which is remembered as the
  // one to fall back to.
  if (!state->homeContext) state->homeContext = state->context;
  if (state->context == record) return;
  // Without the cancel, closing the former target later would throw the state back to the
  // painter's record in spite of the new choice.
  if (state->context && state->context != state->homeContext)
    ShrHeapCancelAtDestroy(state->context->pool, &ForgetSearchRecord, state);
  state->context = record;
  // A record that cannot be watched is not kept, because nothing would tell the state when it
  // goes.
  if (record != state->homeContext && !ShrHeapAtDestroy(record->pool, &ForgetSearchRecord, state))
    state->context = state->homeContext;
}

}  // namespace

namespace qxlib {

// Releases what the state holds between commands but not the state itself. The pointers are
// cleared as well, so a second call does no harm.
void ReleaseSearchState(LibrarySearchState* state) {
  if (!state) return;
  ReleaseSearchFilter(state);
  FreeUnreadTexts(state);
  ShrHeapFree(state->pool, state->pattern);
  state->pattern = nullptr;
  if (state->homeContext && state->context != state->homeContext) {
    // The pool can outlive the state, and its destruction would otherwise call back with a stale
    // pointer.
    ShrHeapCancelAtDestroy(state->context->pool, &ForgetSearchRecord, state);
    state->context = state->homeContext;
  }
}

void ReleaseSearchFilter(LibrarySearchState* state) {
  if (!state || !state->libraryFilter) return;
  // Into the pool it came from: the record searched last time may be another target's.
  ShrHeapCancelAtDestroy(state->filterPool, &ForgetSearchFilter, state);
  ShrHeapFree(state->filterPool, state->libraryFilter);
  // Comes last, since it clears the pool pointer that the two calls before it need.
  ForgetSearchFilter(state);
}

}  // namespace qxlib

extern "C" __attribute__((visibility("default"))) INT_PTR PL_UtilSearchProc(HWND dialog, UINT message,
                                                                           WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    InitSearchDialog(dialog, reinterpret_cast<LibrarySearchState*>(lParam));
    ShrDialogDefault(dialog, message);
    return TRUE;
  }
  // Windows sends some messages, such as WM_SETFONT, before WM_INITDIALOG. No state is attached
  // then, which is why the branches below test it.
  auto* state = static_cast<LibrarySearchState*>(ShrDialogGetContext(dialog));
  INT_PTR handled = FALSE;
  if (message == WM_COMMAND && state) {
    const int id = LOWORD(wParam);
    handled = TRUE;
    if (id == kSearchTextEdit && HIWORD(wParam) == EN_CHANGE) {
      UpdateSearchOk(dialog);
    } else if (IsSearchOptionBox(id) && HIWORD(wParam) == BN_CLICKED) {
      UpdateSearchOk(dialog);
    } else if (id == IDOK) {
      OnSearchOk(dialog, state);
    } else if (id == IDCANCEL) {
      // Ends with 0, so RunSearchCommand does not activate a target; a search that showed matches
      // ends with 1.
      EndDialog(dialog, 0);
      SysRefreshIde(state->context, state->painterWindow);
    } else if (id == kSearchHelpButton) {
      SysShowDialogHelp(state->context, kSearchHelpTopic);
    } else {
      handled = FALSE;
    }
  } else if (message == WM_DESTROY && state) {
    // The results go before the heap, and the cleared pointer makes InitSearchDialog create a new
    // heap next time.
    PL_UtilFreeSearchResults(state);
    ShrHeapDestroy(state->privateHeap);
    state->privateHeap = nullptr;
  }
  // Called for handled messages too; the return value alone tells the dialog manager whether to go
  // on with its own handling.
  ShrDialogDefault(dialog, message);
  return handled;
}

// Puts each selected entry's record into both lists. The caller frees the records through entries
// only, and also owns the names text.
void CPL_View::CollectSearchSelection(ShrList* entries, LibrarySearchState* state, LPWSTR* names) {
  // Set before the first return, so the caller can free the text whatever happens here.
  if (names) *names = nullptr;
  InterfacePtr<IEnumObjects> selection;
  if (!m_painter || !m_browser || FAILED(m_browser->GetSelection(selection.Out())) || !selection) return;
  qxlib::ItemUtilities utilities(m_painter->Context(), m_host.Get());
  size_t capacity = 0;
  for (;;) {
    IUnknown* next = nullptr;
    if (selection->Next(1, &next, nullptr) != S_OK || !next) break;
    // Next has handed over a reference; Adopt makes sure it is released on each way out of this
    // pass, including the continue and the break.
    InterfacePtr<IUnknown> item = InterfacePtr<IUnknown>::Adopt(next);
    if (!IsLibraryEntryItem(item.Get())) continue;
    LibEntryRecord* record = utilities.NewEntryRecord();
    if (!record) break;
    UpdateEntryState(item.Get(), record);
    ShrListAppend(entries, record);
    ShrListAppend(state->selection, record);
    std::u16string_view name = text::View(record->name);
    // The name without "." and its three-letter suffix.
    if (names) AppendSearchName(state->pool, names, &capacity, name.substr(0, name.size() > 4 ? name.size() - 4 : 0));
  }
}

void CPL_View::OnSearchEntries() { RunSearchCommand(0); }

void CPL_View::OnSearch() { RunSearchCommand(1); }

// Finds the record to search in, prepares the state and runs the dialog until it closes. Scope 0
// stands for the selected entries, scope 1 for a target or library.
void CPL_View::RunSearchCommand(LONG scope) {
  if (!m_painter || !IsActive()) return;
  // The state belongs to the painter and lasts from one command to the next, which is how the
  // dialog comes up with the last text and options.
  auto* state = static_cast<LibrarySearchState*>(m_painter->GetContext());
  if (scope == 1) state->searchPainter = m_painter;
  InterfacePtr<IUB_ProviderItem> first;
  if (FAILED(GetFirstSelectedItem(first.Out()))) first.Reset();
  IdeContext* record = state->context;
  if (InterfacePtr<IQX_Workspace> workspace = qxlib::WorkspaceOf(m_host.Get())) {
    // With a workspace open, the record of the last search must not be reused unnoticed; it is
    // found anew from the selection or the workspace.
    record = nullptr;
    const std::u16string operation = qxlib::PainterString(kSearchOperationText);
    std::u16string url, type;
    const bool described = first && qxlib::ReadItemText(first.Get(), u"URL", url) &&
                           qxlib::ReadItemText(first.Get(), u"Type", type);
    // A search of entries takes the record of whatever is selected first. The other search does so
    // only for a target or library item that has both a URL and a type, and otherwise falls back
    // to the workspace's record.
    if (first && (scope == 0 || (described && (IsTargetsItem(first.Get()) || IsLibraryItem(first.Get())))))
      record = CollectSelectedEntries(first.Get(), workspace.Get(), operation.c_str(), nullptr, nullptr);
    if (!record) record = QueryItemObject(workspace.Get());
  }
  if (!record || !CheckWorkspaceOrProject(record)) {
    state->searchPainter = nullptr;
    return;
  }
  // Comes only after the check, so a refused command leaves the record of the last search as it
  // was.
  SetSearchRecord(state, record);
  state->searchView = scope == 0 ? this : nullptr;
  state->searchPainter = m_painter;
  state->searchScope = scope;
  if (scope == 1) {
    // Done even when no library is selected now; otherwise a search of a target would still be
    // limited to the library of the search before.
    qxlib::ReleaseSearchFilter(state);
    std::u16string path;
    if (first && IsLibraryItem(first.Get()) && qxlib::ReadItemUrlPart(first.Get(), u"path", path))
      SetSearchFilter(state, record->pool, path);
  }
  // The painter's window owns the dialog when the state has one.
  HWND owner = state->painterWindow ? state->painterWindow : PainterOwner();
  INT_PTR ended = PL_UtilRunDialog(reinterpret_cast<LPARAM>(state), owner, kSearchDialogTemplate, &PL_UtilSearchProc);
  // Only a result of 1, which means that matches were shown, activates a target; a cancelled
  // dialog does not.
  if (ended == 1) ActivateTargetOfItem(nullptr);
  // Both pointers are good only while the dialog runs. They are cleared so that the lasting state
  // does not keep a view or painter that may be closed.
  state->searchView = nullptr;
  state->searchPainter = nullptr;
}

namespace {

// Any step that fails gives an empty name, and WriteSearchOutput then leaves its header empty.
std::u16string CurrentTargetName(IdeContext* context) {
  auto settings = qxlib::QueryServiceAs<IUnknown>(context ? context->serviceProvider : nullptr, kTargetSettingsService);
  InterfacePtr<IQX_TargetName> target;
  InterfacePtr<IStringObject> name;
  if (!settings || FAILED(settings->QueryInterface(IID_IQX_TargetName, reinterpret_cast<void**>(target.Out()))) ||
      !target || FAILED(target->GetName(name.Out())) || !name)
    return {};
  // The text is copied into the returned string before the string object is released at the end of
  // the function.
  return std::u16string(text::View(StringObjectPtr::Share(name.Get()).GetText()));
}

}  // namespace
