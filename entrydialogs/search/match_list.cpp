// match_list.cpp - "Matching Library Entries": the found lines listed under their entries and scripts, going
// to a match in its painter, and the list printed or copied to a text file.
#include <qxshr190.h>
#include <qxsys190.h>
#include <qxsys190/ide_messages.h>
#include <win/text.h>

#include <string>

#include "entrydialogs/guards/library_guards.h"
#include "entrydialogs/messages/entry_messages.h"
#include "entrydialogs/search/library_search.h"
#include "framework/holders/interface_ptr.h"
#include "framework/module_instance.h"
#include "framework/utilities/entry_services.h"

namespace {

constexpr UINT kEntryNameLine = 30110;
constexpr UINT kControlLine = 30111;
constexpr UINT kEventLine = 30112;
constexpr UINT kPropertiesLine = 30113;
constexpr UINT kMatchLine = 30114;
constexpr UINT kVariablesLine = 30115;
constexpr UINT kMatchPrintingStatus = 30116;
constexpr UINT kMatchReplaceQuestion = 30118;
constexpr UINT kMatchCopyingStatus = 30119;
constexpr UINT kMatchCopyFilter = 30167;
constexpr UINT kItemLine = 30176;
constexpr UINT kFunctionsLine = 30177;
constexpr UINT kTextLine = 30232;
constexpr UINT kTooManyMatches = 30267;
constexpr UINT kMatchCopyFailed = 30268;
constexpr UINT kMatchesHelpPage = 89;
constexpr LONG kMatchMenuKind = 9;
constexpr size_t kMatchHeadingChars = 260;
constexpr int kMatchTextChars = 1024;

// One matches dialog at a time: the state it borrows, its context, and the context it gives back.
HWND g_matchesDialog = nullptr;
// Borrowed, not owned: the dialog procedure sets these in WM_INITDIALOG, and its command handling
// reads them from here, not from the record attached to the dialog.
LibrarySearchState* g_matchesState = nullptr;
IdeContext* g_matchesContext = nullptr;
IdeContext* g_previousContext = nullptr;

std::u16string SearchModuleText(UINT id) { return qxlib::LoadModuleText(id, kMatchTextChars); }

// Returns 0 for events, prototypes and structures. The caller takes that as "no fixed heading" and
// may show the owner's name as a control or menu item instead.
UINT ScriptHeading(LONG scriptKind) {
  switch (scriptKind) {
    case kScriptProperties: return kPropertiesLine;
    case kScriptText: return kTextLine;
    case kScriptVariables: return kVariablesLine;
    case kScriptFunctions: return kFunctionsLine;
    default: return 0;
  }
}

// What the matches of one script add to the list.
void ListScriptMatch(LibrarySearchState* state, HWND list, HDC dc, LPWSTR buffer, const ResultListRecord& result,
                     const ScriptMatchRecord& match) {
  // Remembered so that the closing blank row is added only when this script put at least one row
  // in the list.
  LONG before = state->lineCount;
  if (UINT heading = ScriptHeading(match.scriptKind)) {
    // These headings appear whatever the display options say; showControlNames governs only the
    // other branch, which also skips an owner that is the entry itself.
    PL_UtilAddListLine(state, list, dc, buffer, match.ownerName, u"", heading, 0);
  } else if (state->showControlNames && text::View(match.ownerName) != text::View(result.objectName)) {
    PL_UtilAddListLine(state, list, dc, buffer, match.ownerName, u"",
                       result.kindCode == kMatchMenuKind ? kItemLine : kControlLine, 0);
  }
  // A null script name needs no test here, because PL_UtilAddListLine adds no row for a null or
  // empty first text.
  if (state->showEventNames) PL_UtilAddListLine(state, list, dc, buffer, match.scriptName, u"", kEventLine, 0);
  if (match.lines && (state->showLineNumbers || state->showMatchingLines)) {
    for (ShrListNode* node = match.lines->first; node; node = node->next) {
      auto* line = static_cast<MatchLineRecord*>(node->data);
      std::u16string_view shown = text::View(line->text).substr(0, qxlib::kMatchLineChars);
      std::u16string first, second;
      if (state->showLineNumbers && line->lineNumber != 0) {
        first = text::Format(u"%04u: ", static_cast<unsigned>(line->lineNumber));
        if (state->showMatchingLines) second = shown;
      } else {
        first = shown;
      }
      PL_UtilAddListLine(state, list, dc, buffer, first.c_str(), second.c_str(), kMatchLine, 0);
    }
  }
  if (state->lineCount != before) PL_UtilAddListLine(state, list, dc, buffer, u"", u"", 0, 1);
}

// The heading and every row, each followed by CR LF; the heading's first "&" becomes a blank and a blank
// line follows it.
std::u16string MatchListText(HWND dialog) {
  WCHAR heading[kMatchHeadingChars] = {};
  GetDlgItemTextW(dialog, qxlib::kMatchesHeading, heading, kMatchHeadingChars);
  std::u16string text = heading;
  if (size_t amp = text.find(u'&'); amp != std::u16string::npos) text[amp] = u' ';
  text += u"\r\n\r\n";
  HWND list = GetDlgItem(dialog, qxlib::kMatchesList);
  LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    // The length excludes the terminator, while LB_GETTEXT writes one: the row gets one character
    // more for the call and is cut back afterwards. A negative length is an error answer, and that
    // row is left out.
    LRESULT length = SendMessageW(list, LB_GETTEXTLEN, i, 0);
    if (length < 0) continue;
    std::u16string row(static_cast<size_t>(length) + 1, u'\0');
    SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(row.data()));
    row.resize(static_cast<size_t>(length));
    (text += row) += u"\r\n";
  }
  return text;
}

// Returns the line starting at the given position, with its CR LF, and moves the position past it.
// For "ab", CR LF, "cd", CR LF the position goes 0, 4, 8, and 8 is the size, which ends the
// caller's loop. A last line without CR LF is also returned with one, and the position is set to
// the end.
std::u16string NextMatchListLine(std::u16string_view text, size_t& at) {
  size_t end = text.find(u"\r\n", at);
  std::u16string line(text.substr(at, end - at));
  at = end == std::u16string_view::npos ? text.size() : end + 2;
  return line + u"\r\n";
}

void PrintMatchList(HWND dialog, IdeContext* context) {
  SysShowStatus(context, qxlib::ModuleInstance(), kMatchPrintingStatus, 0, nullptr);
  HSHRPRINT job = ShrPrintOpen(dialog, 0, context ? context->vm : nullptr);
  // Returning here leaves the printing status on display; the dialog procedure sets the ready text
  // after both printing and copying, whichever way they end.
  if (!job) return;
  std::u16string text = MatchListText(dialog);
  for (size_t at = 0; at < text.size();) ShrPrintLine(job, NextMatchListLine(text, at).c_str());
  ShrPrintClose(job);
}

void CopyMatchList(HWND dialog, IdeContext* context) {
  WCHAR path[MAX_PATH] = u"*.txt";
  std::u16string filter = SearchModuleText(kMatchCopyFilter);
  if (!SysSelectObject(context, dialog, path, MAX_PATH, u"txt", filter.c_str(), 1)) {
    SetFocus(GetDlgItem(dialog, qxlib::kCopyMatchesButton));
    return;
  }
  // The question must come before CreateFileW, because CREATE_ALWAYS empties an existing file at
  // once. No is the default button, and any answer but Yes leaves the file as it was.
  if (GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES &&
      PL_UtilMessageBoxId(dialog, kMatchReplaceQuestion, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
    return;
  HANDLE file = CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    PL_UtilMessageBoxId(dialog, kMatchCopyFailed, MB_ICONEXCLAMATION);
    return;
  }
  SysShowStatus(context, qxlib::ModuleInstance(), kMatchCopyingStatus, 0, nullptr);
  std::u16string text = MatchListText(dialog);
  DWORD bytes = static_cast<DWORD>(text.size() * sizeof(char16_t));
  DWORD written = 0;
  BOOL wrote = WriteFile(file, text.data(), bytes, &written, nullptr);
  CloseHandle(file);
  // A short write counts as a failure even if WriteFile succeeded. The file is closed first and
  // then deleted, so that no partial list is left under the chosen name.
  if (!wrote || written != bytes) {
    DeleteFileW(path);
    PL_UtilMessageBoxId(dialog, kMatchCopyFailed, MB_ICONEXCLAMATION);
  }
}

// Puts back the context that WM_INITDIALOG replaced. Calling it again is harmless, since the saved
// value is not cleared.
void GiveBackSearchContext(LibrarySearchState* state) {
  if (state) state->context = g_previousContext;
}

}  // namespace

// Adds up to two rows: the formatted texts if the first one is not empty, then a blank one if
// asked for. Each row also advances lineCount, which PL_UtilShowSearchMatches turns into the row
// range of a match, so rows added to the list by another route would shift those ranges.
QX_SEARCH_EXPORT void PL_UtilAddListLine(LibrarySearchState* state, HWND list, HDC dc, LPWSTR buffer, LPCWSTR first,
                                         LPCWSTR second, UINT formatId, LONG blankLine) {
  if (!state) return;
  if (first && *first) {
    std::u16string format = formatId ? SearchModuleText(formatId) : std::u16string(u"%s");
    std::u16string row = text::Format(format.c_str(), first, second ? second : u"");
    // The row never outgrows the buffer, however long the line.
    row.resize(std::min(row.size(), qxlib::kMatchRowChars - 1));
    if (buffer) {
      row.copy(buffer, row.size());
      buffer[row.size()] = 0;
    }
    LRESULT added = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.c_str()));
    // The flag does not stop this function or the script being listed; PL_UtilShowSearchMatches
    // looks at it after each entry. The row is counted even when the list box refused it.
    if (added == LB_ERRSPACE || added == LB_ERR) state->stopFlag = 1;
    ++state->lineCount;
    SIZE size{};
    if (dc && GetTextExtentPoint32W(dc, row.c_str(), static_cast<int>(row.size()), &size) && size.cx > state->widestLine)
      state->widestLine = size.cx;
  }
  if (blankLine) {
    ++state->lineCount;
    // A single blank is added rather than an empty text, and it counts as a row of the script it
    // follows.
    LRESULT added = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u" "));
    if (added == LB_ERRSPACE || added == LB_ERR) state->stopFlag = 1;
  }
}

// Fills the list from the results and records in each match the rows it occupies, which
// PL_UtilGoToMatch later uses to find the match under the selection. Row numbers restart at 0 but
// the list is not cleared here, so it must be empty on entry. Without memory for the row buffer,
// neither heading nor rows are set.
QX_SEARCH_EXPORT void PL_UtilShowSearchMatches(LibrarySearchState* state, HWND dialog, int listId, LONG initialise) {
  if (!state) return;
  if (initialise) SysInitDialog(state->context, dialog);
  auto* buffer = static_cast<LPWSTR>(ShrHeapAlloc(state->pool, qxlib::kMatchRowChars * sizeof(WCHAR), 0));
  if (!buffer) return;
  std::u16string heading = SearchModuleText(qxlib::MatchCountHeadingOf(state));
  SetDlgItemTextW(dialog, qxlib::kMatchesHeading,
                  text::Format(heading.c_str(), static_cast<unsigned>(state->matchCount),
                               state->pattern ? state->pattern : u"")
                      .c_str());
  HWND list = GetDlgItem(dialog, listId);
  HDC dc = GetDC(dialog);
  // A fresh device context has the system font; the dialog's font is selected so that the measured
  // widths fit the rows as drawn.
  HGDIOBJ oldFont = dc ? SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(dialog, WM_GETFONT, 0, 0))) : nullptr;
  state->widestLine = 0;
  // The search uses the same flag for the user's Stop. Left set, it would end the listing after
  // the first entry with the message about too many matches.
  state->stopFlag = 0;
  state->lineCount = 0;
  LONG afterPrevious = 0;
  if (state->results) {
    for (ShrListNode* node = state->results->first; node; node = node->next) {
      auto* result = static_cast<ResultListRecord*>(node->data);
      if (state->showEntryNames)
        PL_UtilAddListLine(state, list, dc, buffer, result->libraryPath, result->objectName, kEntryNameLine, 0);
      for (ShrListNode* at = result->matches ? result->matches->first : nullptr; at; at = at->next) {
        auto* match = static_cast<ScriptMatchRecord*>(at->data);
        // The range starts where the previous match ended, not at the current count, so the
        // entry's name row belongs to its first match. With a name row, a control row, one line
        // and the closing blank, the first match gets rows 0 to 3 and the next one starts at 4. A
        // match that added no rows ends before it starts and cannot be selected.
        match->firstLine = afterPrevious;
        ListScriptMatch(state, list, dc, buffer, *result, *match);
        match->lastLine = state->lineCount - 1;
        afterPrevious = state->lineCount;
      }
      // Tested once per entry, so the entry that filled the list is finished first; the entries
      // after it are not listed.
      if (state->stopFlag) {
        PL_UtilMessageBoxId(dialog, kTooManyMatches, MB_ICONEXCLAMATION);
        break;
      }
    }
  }
  // The list box scrolls sideways only as far as this extent, so it is set once the widest row is
  // known.
  SendMessageW(list, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(state->widestLine), 0);
  SendMessageW(list, LB_SETCURSEL, 0, 0);
  SetFocus(list);
  ShrHeapFree(state->pool, buffer);
  if (dc) {
    SelectObject(dc, oldFont);
    ReleaseDC(dialog, dc);
  }
}

// Opens the painter on the match whose row range holds the selected row. Without a living matches
// dialog, a selection or results it does nothing.
QX_SEARCH_EXPORT void PL_UtilGoToMatch(LibrarySearchState* state) {
  if (!state) return;
  HWND list = IsWindow(g_matchesDialog) ? GetDlgItem(g_matchesDialog, qxlib::kMatchesList) : nullptr;
  LRESULT selected = list ? SendMessageW(list, LB_GETCURSEL, 0, 0) : LB_ERR;
  if (selected == LB_ERR || !state->results) return;
  HCURSOR cursor = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  IdeContext* context = state->context;
  for (ShrListNode* node = state->results->first; node && !state->painterOpened; node = node->next) {
    auto* result = static_cast<ResultListRecord*>(node->data);
    ScriptMatchRecord* found = nullptr;
    for (ShrListNode* at = result->matches ? result->matches->first : nullptr; at && !found; at = at->next) {
      auto* match = static_cast<ScriptMatchRecord*>(at->data);
      // Both ends are inclusive, so the name row, headings and closing blank row of a match lead
      // to it just as its lines do.
      if (match->firstLine <= selected && selected <= match->lastLine) found = match;
    }
    // Only the entry that holds the selected row is opened, or said to be out of reach.
    if (!found) continue;
    if (!PL_UtilLibraryListContains(context, result->libraryPath)) {
      InterfacePtr<IUnknown> workspace = InterfacePtr<IUnknown>::Adopt(SysGetWorkspace(context));
      PL_UtilNotInLibListMsg(context ? context->frameWindow : nullptr, result->objectName, workspace.Get());
      break;
    }
    if (PL_UtilChangeApplication)
      PL_UtilChangeApplication(context, result->libraryPath, result->objectName, result->kindCode, 1, found->url, 0,
                               nullptr);
    // Ends the loop over the entries; it is cleared again below so that the next call can search
    // from the start.
    state->painterOpened = 1;
  }
  state->painterOpened = 0;
  SetCursor(cursor);
}

// Runs the matches dialog. While it is up, the search state works with the dialog's context. OK
// goes to the selected match and leaves the dialog open, so further matches can be visited; Cancel
// frees the results, gives the old context back and closes it.
QX_SEARCH_EXPORT INT_PTR PL_UtilBListBoxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* record = reinterpret_cast<SearchMatchesRecord*>(lParam);
    ShrDialogAttach(dialog, record);
    if (!record || !record->state) return TRUE;
    g_matchesDialog = dialog;
    g_matchesState = record->state;
    g_matchesContext = record->context;
    // Must be saved before the next line overwrites it, as this is the only copy
    // GiveBackSearchContext has.
    g_previousContext = record->state->context;
    record->state->context = record->context;
    SysListBoxInit(record->context, GetDlgItem(dialog, qxlib::kMatchesList));
    PL_UtilShowSearchMatches(record->state, dialog, qxlib::kMatchesList, 1);
    return FALSE;  // the list has the focus
  }
  // Commands that arrive before WM_INITDIALOG has attached a record are left to the default
  // handling.
  if (message == WM_COMMAND && ShrDialogGetContext(dialog)) {
    LibrarySearchState* state = g_matchesState;
    IdeContext* context = g_matchesContext;
    switch (LOWORD(wParam)) {
      case qxlib::kMatchesList:
        // A double click is sent on as OK, so both ways of opening a match share one path.
        if (HIWORD(wParam) == LBN_DBLCLK) SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        break;
      case IDOK:
        PL_UtilGoToMatch(state);
        GiveBackSearchContext(state);
        break;
      case IDCANCEL:
        SysListBoxNotify(context, GetDlgItem(dialog, qxlib::kMatchesList));
        PL_UtilFreeSearchResults(state);
        GiveBackSearchContext(state);
        EndDialog(dialog, 0);
        break;
      case qxlib::kSearchHelpButton:
        SysShowDialogHelp(context, kMatchesHelpPage);
        break;
      case qxlib::kPrintMatchesButton:
      case qxlib::kCopyMatchesButton: {
        HCURSOR cursor = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        if (LOWORD(wParam) == qxlib::kPrintMatchesButton)
          PrintMatchList(dialog, context);
        else
          CopyMatchList(dialog, context);
        SysShowStatus(context, context ? context->statusModule : nullptr, qxlib::kIdeStatusReady, 0, nullptr);
        SetCursor(cursor);
        break;
      }
      default:
        break;
    }
  }
  return ShrDialogDefault(dialog, message);
}
