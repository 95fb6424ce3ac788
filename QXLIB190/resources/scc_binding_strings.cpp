// scc_binding_strings.cpp - the texts of the SCC provider binding and its log messages.
#include "resources/register.h"

namespace qxlib {
namespace {

// Registers the texts of the provider binding, once, as the constant below is built. They are of
// several kinds: registry names, names of system calls, line prefixes and whole messages with
// placeholders. The numbers are the only link between a text and the code that loads it, so a
// number must stay with its meaning. Registry names such as 7057 are matched by the system and
// must not be translated.
void RegisterSccBindingStrings(HINSTANCE instance) {
  // Placeholders are filled by position, so their order and types must stay as the callers pass
  // them. With 5 and "CreateFile", 7029 reads "Operating System Error 5 occurred performing
  // CreateFile." The three parts of 7007 have nothing between them, so a separator has to come
  // from the arguments. 7013, 7014, 7015 and 7030 have partners in 7069, 7072, 7065 and 7070 that
  // add the offline notice. 7202 ends in a space so that a file name can follow.
  platform::RegisterStrings(
      instance,
      {
          {7004, u"ProviderRegKey"},
          {7005, u"Searching Registry . . ."},
          {7006, u"SCC API - "},
          {7007, u"Unable to Read Registry Value: %s%s%s"},
          {7008, u"SCCServerName"},
          {7009, u"SCCServerPath"},
          {7010, u"Loading SCC Provider DLL"},
          {7011, u"Unable to Load SCC Provider DLL: %s"},
          {7012, u"Connecting to %s"},
          {7013, u"User Not Authorized to Perform %s"},
          {7014, u"Nonspecific Error Performing %s"},
          {7015, u"Initialization of %s Failed"},
          {7016, u"Initialization of %s Succeeded"},
          {7025, u"%s failed because file %s already exists"},
          {7026, u"CreateFile"},
          {7027, u"WriteFile"},
          {7028, u"DeleteFile"},
          {7029, u"Operating System Error %ld occurred performing %s."},
          {7030, u"Access to SCC Provider failed during %s. Try again."},
          {7031, u"%s operation was canceled before completion."},
          {7032, u"%s failed because object is checked out."},
          {7033, u"%s operation is not supported."},
          {7035, u"%s failed because object is not checked out."},
          {7036, u"%s could not be checked in because of a conflict."},
          {7037, u"%s could not be checked in because of a merge error."},
          {7043, u"Project %s is not open."},
          {7047, u"An invalid version or date/time was specified for %s."},
          {7051, u"Error: "},
          {7052, u"Warning: "},
          {7053, u"Info: "},
          {7054, u"Status: "},
          {7057, u"SOFTWARE\\SourceCodeControlProvider\\InstalledSCCProviders"},
          {7058, u"File does not exist in local project path: %s"},
          {7059, u"%s already exists in the local project path.\r\nPress OK to overwrite or press Cancel to cancel "
                 u"the operation."},
          {7064, u"Click OK when you have finished with the File Differences report."},
          {7065, u"Initialization of %s failed.\r\nSource control is in offline mode."},
          {7066, u"User name %s is invalid.\r\nSource control is in offline mode."},
          {7067, u"Cannot create project %s.\r\nSource control is in offline mode."},
          {7068, u"Project syntax error in %s.\r\nSource control is in offline mode."},
          {7069, u"User Not Authorized to perform %s.\r\nSource control is in offline mode."},
          {7070, u"Access to SCC Provider failed during %s.  Try again.\r\nSource control is in offline mode."},
          {7071, u"Invalid file path specified to %s.\r\nSource control is in offline mode."},
          {7072, u"Nonspecific Error performing %s.\r\nSource control is in offline mode."},
          {7073, u"%s"},
          {7202, u"Open a DOS box, make Morrak\\Shared\\Orvanta your current directory, and run REGSVR32 "},
          {7203, u"To reregister: "},
          {7204, u"To upgrade to the current DU Dovezi release: "},
      });
}

// If ModuleInstance() returns null, the constructor skips the call without an error, and none of
// these texts are registered.
const ResourceTable kSccBindingStrings(RegisterSccBindingStrings);

}  // namespace
}  // namespace qxlib
