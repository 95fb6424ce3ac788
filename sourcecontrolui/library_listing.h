// library_listing.h - the objects of a library as the shared entry collector lists them, sorted the way a
// sorted list box sorts, and the names their exported source files take.
#pragma once

#include <qxshr190.h>

#include <string>
#include <string_view>
#include <vector>

namespace SourceControlNS {

// Fills the listing's hidden list box with a line per entry of the open library ("<marker><name> (…"),
// reads the lines back in list-box order and destroys the list box again. False when the list box cannot
// be made. The listing's date and time patterns are the collector's; its list window is set for the call.
bool CollectLibraryObjects(HLIBRARY library, EntryListContext& listing, std::vector<std::u16string>& lines);
// The entry name of a listing line: from its second character to the blank before "("; empty without " (".
std::u16string ListingEntryName(std::u16string_view line);
// The export name of a library object ("w_main.win" gives "w_main.srw"); empty for a source entry or a
// suffix that names no object.
std::u16string ExportNameOf(std::u16string_view entry);

}  // namespace SourceControlNS
