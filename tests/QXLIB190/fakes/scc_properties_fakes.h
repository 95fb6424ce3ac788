// scc_properties_fakes.h - the source-control properties of the workspace, as the test sets them: whether
// there are any, the log file, the user and the configured log level.
#pragma once

#include <windows.h>

#include <string>

namespace fakes {

struct SccPropertiesFakes {
  bool available = false;       // whether QX_GetSourceControlProperties answers
  std::u16string logFile;       // empty: no log file is set
  LONG logLevel = 0;            // 0 while logging is off
  std::u16string userId;
  LONG unattended = 0;
  // The menu rules' properties of the client: the provider's name (empty: it cannot be read).
  std::u16string providerName;
};

SccPropertiesFakes& SccProperties();
// A properties object over SccProperties() with one reference, as the client hands it out when asked by id.
IUnknown* NewSccPropertiesObject();
void ResetSccPropertiesFakes();
// As the client does when logging is switched on or off: the level is the profile's "sccloglevel" of section
// "library" (default 1) as it stands now, or 0.
void SwitchSccLogging(bool on);

}  // namespace fakes
