// entry_names_strings.cpp - the type names no object may take, and the texts of the executable chooser.
#include "resources/register.h"

namespace qxlib {
namespace {

// Synonyms have their own rows, such as "dec" and "decimal", so a check has to compare whole
// names. A prefix test on "int" would also refuse a name like "interval".
void RegisterEntryNameStrings(HINSTANCE instance) {
  // The type names fill 7101 to 7124 without a gap, so a loop over the ids can visit the 24 of
  // them; a new name should extend the run at its end, and the loop's bound with it. They are in
  // lower case, so "Date" matches "date" only if the comparison ignores case. 30208 has no dot
  // because a file dialog adds the dot itself: "app" becomes "app.exe". 30209 is a filter of label
  // and pattern parted by "|" and closed by "||".
  platform::RegisterStrings(instance, {
                                          {7101, u"blob"},
                                          {7102, u"boolean"},
                                          {7103, u"char"},
                                          {7104, u"character"},
                                          {7105, u"date"},
                                          {7106, u"datetime"},
                                          {7107, u"dec"},
                                          {7108, u"decimal"},
                                          {7109, u"double"},
                                          {7110, u"int"},
                                          {7111, u"integer"},
                                          {7112, u"long"},
                                          {7113, u"real"},
                                          {7114, u"string"},
                                          {7115, u"time"},
                                          {7116, u"unsignedinteger"},
                                          {7117, u"unsignedint"},
                                          {7118, u"uint"},
                                          {7119, u"unsignedlong"},
                                          {7120, u"ulong"},
                                          {7121, u"any"},
                                          {7122, u"byte"},
                                          {7123, u"longlong"},
                                          {7124, u"longptr"},
                                          {30207, u"Select Executable File"},
                                          {30208, u"exe"},
                                          {30209, u"Executable Files (*.exe)|*.exe||"},
                                      });
}

const ResourceTable kEntryNameStrings(RegisterEntryNameStrings);

}  // namespace
}  // namespace qxlib
