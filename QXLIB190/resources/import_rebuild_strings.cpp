// import_rebuild_strings.cpp - the texts of the import and rebuild of export files.
#include "resources/register.h"

namespace qxlib {
namespace {

// Registers a completion text, three progress texts and an error text under fixed ids, through a
// ResourceTable built from the registration function.
void RegisterImportRebuildStrings(HINSTANCE instance) {
  // 7048 to 7050 each hold a single %s, so the caller must supply one string; 150 and 30326 take
  // no argument.
  platform::RegisterStrings(instance, {
                                          {150, u"Completed in finding files."},
                                          {7048, u"Importing %s . . ."},
                                          {7049, u"Compiling types for %s . . ."},
                                          {7050, u"Regenerating %s . . ."},
                                          {30326, u"Internal Error: Import file name could not be found."},
                                      });
}

const ResourceTable kImportRebuildStrings(RegisterImportRebuildStrings);

}  // namespace
}  // namespace qxlib
