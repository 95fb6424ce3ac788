// scc_update_strings.cpp - the texts of Check Out, Get Latest Version and Undo Check Out.
#include "resources/register.h"

namespace qxlib {
namespace {

// Registers the prompts and results of getting, checking out and reverting objects, once, during
// loading.
void RegisterSccUpdateStrings(HINSTANCE instance) {
  // 7074 ends in a blank line so that 7075 can follow it, which puts the OK and the Cancel choice
  // in one message. 7084, 7090 and 7092 take the name and then the version; 7086, 7089 and 7091
  // are the forms without a version. 7080 joins its first two arguments directly, so any separator
  // must be inside them.
  platform::RegisterStrings(
      instance,
      {
          {7074, u"One or more Orvanta objects failed to compile in your local QXL(s) after the checkout from the "
                 u"source control server.\r\nPress OK to accept the imported objects even with compile "
                 u"failures.\r\n\r\n"},
          {7075, u"Press Cancel to roll back this entire SCC operation.\r\n"},
          {7080, u"Undoing checkout failed for %s%s. Entry was not checked out by current user."},
          {7081, u"Unable to get latest version of %s from SCC. %s"},
          {7082, u"Object could not be imported into QXL."},
          {7084, u"Successfully checked out %s version %s"},
          {7086, u"Successfully checked out %s"},
          {7088, u"SccCheckout for %s appears to have failed."},
          {7089, u"Successfully reverted %s"},
          {7090, u"Successfully reverted %s to version %s."},
          {7091, u"Successful get of %s"},
          {7092, u"Successful get of %s version %s"},
          {30154, u"Checking out selected items..."},
          {30159, u"Reverting checkout of selected items..."},
          {30556, u"Get Latest Version"},
          {30557, u"Getting the latest version of selected items..."},
          {30643, u"Cannot proceed with %s. Selected object(s) are open in edit mode."},
          {30682, u"Please confirm request to overwrite checked-out object:\r\n"},
      });
}

const ResourceTable kSccUpdateStrings(RegisterSccUpdateStrings);

}  // namespace
}  // namespace qxlib
