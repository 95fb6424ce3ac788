// entry_lists.cpp - the entry list of the entry dialogs: one line per entry of a kind, the name edit and
// the comment of the selected entry following it.
#include "entrydialogs/entrylists/entry_lists.h"

#include <qxdev190.h>
#include <win/text.h>

#include <string>
#include <vector>

#include "entrydialogs/guards/neighbour_calls.h"

namespace {

// Fills an entry dialog's list box from a library and keeps the name and comment edits in step
// with the selected line. A fill opens the library and lets the listing callback add a line per
// accepted entry, and an import record too when a holder is given; then it sets the selection and
// the name edit. Later notifications from the list turn a double click into a button press and a
// new selection into a new name and comment. The import records can be passed back with a
// notification, which tells from which library a line came when the list holds several.
constexpr int kEntryListed = 46;  // what the listing callback answers for an entry it took
constexpr size_t kListNameMax = 259;
constexpr size_t kListCommentMax = 255;

// Kinds whose lists leave out the part entries of a user object ("name@part").
bool SkipsPartEntries(LONG kindCode, DWORD flags) {
  // Kinds 25, 28 and 33 skip part entries whatever the context says; kind 1 does so only when at
  // least one of the two reduced flags is set.
  if (kindCode == 25 || kindCode == 28 || kindCode == 33) return true;
  return kindCode == 1 && (flags & (kContextReducedA | kContextReducedB)) != 0;
}


// The two styles need different messages: in a multiple selection list LB_GETCURSEL reports the
// item with the focus, which need not be selected.
bool IsMultiSelectEntryList(HWND list) {
  return (GetWindowLongW(list, GWL_STYLE) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
}

// The first selected item of a list box, single or multiple selection; LB_ERR when none.
LRESULT FirstSelectedEntry(HWND list) {
  if (!IsMultiSelectEntryList(list)) return SendMessageW(list, LB_GETCURSEL, 0, 0);
  int index = LB_ERR;
  // The answer is the number of indexes written. With room for one, anything but 1 means no
  // selection or an error.
  if (SendMessageW(list, LB_GETSELITEMS, 1, reinterpret_cast<LPARAM>(&index)) != 1) return LB_ERR;
  return index;
}

// The library of the selected entry: an import record of that name, the library list's selection, or
// the application's library.
std::u16string LibraryOfSelection(EntryDialogRecord* record, HWND dialog, std::u16string_view name,
                                  LONG useLibraryList, LONG useApplicationLibrary, ShrList* entries) {
  // The sources are tried in a fixed order, and the import records win. Once useLibraryList is
  // set, an empty library selection gives an empty result and the application's library is not
  // consulted.
  std::u16string library;
  if (entries) {
    // Walk to the end even after a match: the list's cursor goes back to the start only there.
    while (auto* entry = static_cast<ImportRecord*>(ShrListNext(entries)))
      if (library.empty() && entry->name && text::EqualNoCase(entry->name, name))
        library = text::View(entry->libraryPath);
    if (!library.empty()) return library;
  }
  if (useLibraryList) {
    HWND libraries = GetDlgItem(dialog, kLibraryList);
    LRESULT index = libraries ? FirstSelectedEntry(libraries) : LB_ERR;
    if (index != LB_ERR) return EntryListText(libraries, index);
    return {};
  }
  if (useApplicationLibrary && record) {
    // Cleared first, so that a lookup that writes nothing reads as an empty path.
    WCHAR buffer[DEV_PATH_CHARS] = {};
    DevGetObjectLibrary(record->context, buffer);
    return buffer;
  }
  return {};
}

// The comment of the entry's source, at most 255 characters; empty when it cannot be read.
std::u16string SourceComment(ShrPool* pool, const std::u16string& library, std::u16string_view name,
                             std::u16string_view suffix) {
  if (library.empty()) return {};
  HLIBRARY handle = ShrLibraryOpen(pool, library.c_str(), SHR_LIBRARY_READ, 0);
  if (!handle) return {};
  // The listed name has lost its suffix, so the source entry's name is put together again from the
  // name, a dot and the source suffix belonging to the given one.
  std::u16string entry(name.substr(0, kListNameMax));
  entry += u'.';
  entry += qxlib::SourceSuffixOf(suffix);
  std::u16string comment;
  ShrEntryInfo info{};
  if (ShrEntryGetInfo(handle, entry.c_str(), &info) == 0) {
    // Ends the text at index 255 in case the comment fills its field, since the copy below runs to
    // the first zero.
    info.comment[kListCommentMax] = 0;
    comment = info.comment;
  }
  ShrLibraryClose(handle);
  return comment;
}

}  // namespace

// LB_GETTEXTLEN may report more than the real length, so the buffer is cut at the terminator that
// LB_GETTEXT wrote. An invalid index gives an empty text.
std::u16string EntryListText(HWND list, LRESULT index) {
  LRESULT length = SendMessageW(list, LB_GETTEXTLEN, index, 0);
  if (length == LB_ERR) return {};
  std::u16string text(static_cast<size_t>(length) + 1, u'\0');
  SendMessageW(list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(text.data()));
  text.resize(text::Length(text.c_str()));
  return text;
}

std::u16string EntryControlText(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  int length = control ? GetWindowTextLengthW(control) : 0;
  std::u16string text(static_cast<size_t>(length) + 1, u'\0');
  if (control) GetWindowTextW(control, text.data(), length + 1);
  text.resize(text::Length(text.c_str()));
  return text;
}

// Answers 0 for a part entry it leaves out and kEntryListed otherwise, also for a duplicate and
// for an entry without a name.
extern "C" int PL_BrowseObjectList(const ShrEntryListRecord* entry, void* context) {
  auto* listing = static_cast<EntryListingContext*>(context);
  if (!entry || !entry->name || !listing) return kEntryListed;
  std::u16string_view name(entry->name);
  DWORD flags = listing->context ? listing->context->ContextFlags : 0;
  if (SkipsPartEntries(listing->kindCode, flags) && name.find(u'@') != std::u16string_view::npos) return 0;

  // Cuts at the last dot: w_main.win is listed as w_main, and a.b.win as a.b. A name without a dot
  // is kept whole.
  size_t dot = name.rfind(u'.');
  std::u16string object(dot == std::u16string_view::npos ? name : name.substr(0, dot));
  // The search covers the whole list and ignores case. A duplicate gets neither a line nor an
  // import record, so the library listed first keeps the name.
  if (listing->skipDuplicates &&
      SendMessageW(listing->list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                   reinterpret_cast<LPARAM>(object.c_str())) != LB_ERR)
    return kEntryListed;
  SendMessageW(listing->list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(object.c_str()));

  if (ImportListHolder* imports = listing->imports) {
    auto* record = static_cast<ImportRecord*>(ShrHeapAlloc(imports->pool, sizeof(ImportRecord), 0));
    if (record) {
      record->name = ShrHeapStrDup(imports->pool, object.c_str(), 0);
      record->libraryPath = ShrHeapStrDup(imports->pool, listing->libraryPath, 0);
      // A record is kept only when complete and in the list; otherwise its blocks go back to the
      // pool. The line stays in the list box, just without a record naming its library.
      if (!record->name || !record->libraryPath || !ShrListAppend(imports->list, record)) {
        ShrHeapFree(imports->pool, record->name);
        ShrHeapFree(imports->pool, record->libraryPath);
        ShrHeapFree(imports->pool, record);
      }
    }
  }
  return kEntryListed;
}

extern "C" LONG PL_UtilFillEntryList(IdeContext* context, HWND dialog, LPCWSTR libraryPath, LPCWSTR select,
                                     LPCWSTR pattern, LONG selectFirst, LONG kindCode, ImportListHolder* imports,
                                     LONG skipDuplicates) {
  // Answers 1 only when the wanted name was found, not when the first line was taken instead. The
  // list is not emptied here, so successive calls can gather several libraries, and a caller
  // wanting a fresh list must clear it first.
  HCURSOR cursor = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  HWND list = GetDlgItem(dialog, kEntryList);
  ShrPool* pool = context ? context->pool : nullptr;
  std::u16string selection;
  LONG found = 0;

  HLIBRARY library = libraryPath ? ShrLibraryOpen(pool, libraryPath, SHR_LIBRARY_READ, 0) : nullptr;
  if (library) {
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    // The pattern goes in as it is, so its special characters keep their meaning: "\.win" becomes
    // ".*\.win$", which ties it to the end of the entry name.
    std::u16string expression = u".*" + std::u16string(text::View(pattern)) + u"$";
    EntryListingContext listing{skipDuplicates, list, libraryPath, kindCode, context, imports};
    ShrLibraryListEntries(library, expression.c_str(), PL_BrowseObjectList,
                          &listing);

    // LB_FINDSTRING matches the beginning of an item without regard to case.
    LRESULT index = LB_ERR;
    if (select && *select)
      index = SendMessageW(list, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(select));
    if (index != LB_ERR) {
      SendMessageW(list, LB_SETCURSEL, index, 0);
      // The edit receives the caller's text rather than the line found: "w_ma" may select w_main,
      // yet the edit shows "w_ma".
      selection = select;
      found = 1;
    } else if (selectFirst && SendMessageW(list, LB_GETCOUNT, 0, 0) > 0) {
      SendMessageW(list, LB_SETCURSEL, 0, 0);
      selection = EntryListText(list, 0);
    } else {
      SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    }
    ShrLibraryClose(library);
  }

  // Runs even when the library could not be opened, so that drawing is on again on every path.
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
  UpdateWindow(list);
  InvalidateRect(dialog, nullptr, TRUE);
  // With selectFirst an empty list clears the name edit; without it, a failed search leaves what
  // the user typed.
  if (selectFirst || !selection.empty()) SetDlgItemTextW(dialog, kEntryNameEdit, selection.c_str());
  SetCursor(cursor);
  return found;
}

extern "C" void PL_UtilEntryListNotify(EntryDialogRecord* record, HWND dialog, HWND list, LONG code, LPCWSTR suffix,
                                       LONG useLibraryList, LONG useApplicationLibrary, ShrList* entries) {
  if (code == LBN_DBLCLK) {
    // The alternate button counts only when it exists, is enabled and is visible; otherwise the
    // double click acts as OK. The message has the form of a real click, so the dialog needs no
    // separate handling.
    HWND alternate = GetDlgItem(dialog, kAlternateDefault);
    int command = alternate && IsWindowEnabled(alternate) && IsWindowVisible(alternate) ? kAlternateDefault : IDOK;
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(command, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, command)));
    return;
  }
  if (code != LBN_SELCHANGE) return;

  ShrPool* heap = record ? record->heap : nullptr;
  LRESULT index = FirstSelectedEntry(list);
  if (index == LB_ERR) return;
  LRESULT length = SendMessageW(list, LB_GETTEXTLEN, index, 0);
  auto* block = static_cast<LPWSTR>(ShrHeapAlloc(heap, (static_cast<size_t>(length) + 1) * sizeof(WCHAR), 0));
  if (!block) return;
  SendMessageW(list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(block));
  std::u16string name(block);
  ShrHeapFree(heap, block);

  // Written only on a difference beyond case, because setting the text raises a change
  // notification and moves the caret.
  if (!text::EqualNoCase(EntryControlText(dialog, kEntryNameEdit), name))
    SetDlgItemTextW(dialog, kEntryNameEdit, name.c_str());
  // Without a suffix no source entry can be named, so the name is followed but the comment edit is
  // left alone.
  if (!suffix) return;

  HCURSOR cursor = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  std::u16string library = LibraryOfSelection(record, dialog, name, useLibraryList, useApplicationLibrary, entries);
  std::u16string comment = SourceComment(heap, library, name, suffix);
  // An unreadable comment arrives as empty text, so the previous entry's comment is cleared rather
  // than left beside the new name.
  if (!text::EqualNoCase(EntryControlText(dialog, kCommentEdit), comment))
    SetDlgItemTextW(dialog, kCommentEdit, comment.c_str());
  SetCursor(cursor);
}
