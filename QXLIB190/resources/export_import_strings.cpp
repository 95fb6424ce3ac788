// export_import_strings.cpp - the keywords of export files and the texts of export and import.
#include "resources/register.h"

namespace qxlib {
namespace {

void RegisterExportImportStrings(HINSTANCE instance) {
  platform::RegisterStrings(instance, {
                                          {30094, u"$QXExportHeader$"},
                                          {30152, u"$QXExportComments$"},
                                          {30210, u"This file already exists. Replace it?"},
                                      });
}

const ResourceTable kExportImportStrings(RegisterExportImportStrings);

}  // namespace
}  // namespace qxlib
