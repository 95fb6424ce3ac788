// library_nodes.h - the kinds of entries and their codes, entry lines of a listing, and the owner-drawn list of
// library nodes whose entries appear beneath a node when it is expanded.
//
// A library node is a record whose name is the library's path; its kind code becomes 4 once it is expanded
// and 5 when a refresh could not open its library. Its children are the entries it lists.
#pragma once

#include <qxshr190.h>
#include <windows.h>

#include <string>
#include <string_view>

#include "entrydialogs/messages/entry_messages.h"
#include "entrydialogs/painter/painter_record.h"

inline constexpr LONG kNodeExpanded = 4;
inline constexpr LONG kNodeUnreadable = 5;

// Appends ".sr" and the kind letter of an entry-record kind to the name (MAX_PATH characters); nothing for any
// other kind.
QX_ENTRY_EXPORT void PL_AppendSourceSuffix(LPWSTR name, LONG kind);
// A listing callback: adds the entry's line to the painter's scratch list, formatted by its three list flags.
QX_ENTRY_EXPORT void PL_LibEntryList(const ShrEntryListRecord* entry, PainterRecord* painter);
// Lists the node's library beneath it: nonzero when the library was read.
QX_ENTRY_EXPORT LONG PL_LibExpandNode(PainterRecord* painter, LibEntryRecord* node);
// Expands again every expanded node from this one down whose library is in the filter (every one without a
// filter), keeping the selection and the current item; the changed flag, set when anything was expanded.
QX_ENTRY_EXPORT LONG PL_LibRefreshNode(PainterRecord* painter, ShrTable* filter, LibEntryRecord* node,
                                       LibEntryRecord* current, LibEntryRecord** newCurrent, LONG changed,
                                       ShrList* selection);
QX_ENTRY_EXPORT void PL_LibRefresh(PainterRecord* painter, ShrTable* filter, LONG keepScroll);
// Draws a bitmap of an owner-drawn list at (x, y) with magenta transparent; the first two arguments are not
// used. Nonzero when it was drawn.
QX_ENTRY_EXPORT BOOL PL_LibDrawBitmap(void* unused1, void* unused2, HBITMAP bitmap, HDC dc, int x, int y);
// Frees the node's children, their rows of the node list too when removeRows is set.
QX_ENTRY_EXPORT void PL_UtilFreeNodeChildren(PainterRecord* painter, IdeContext* context, LibEntryRecord* node,
                                             LONG removeRows);

namespace qxlib {

// The kind letter of an entry-record kind, 0 for none; and back, 10 for a letter of no kind.
WCHAR KindLetterOfRecordKind(LONG kind);
LONG RecordKindOfLetter(WCHAR letter);

// The pattern of a name filter: "*" any run, "?" any one character, every other character itself; an empty
// filter takes every name.
std::u16string NameFilterPattern(std::u16string_view filter);

}  // namespace qxlib
