// ide_enable_switch.h - switches the IDE's user interface off and on around long work, through the
// virtual-machine library of the IDE.
#pragma once

#include <windows.h>

#include <string>

namespace SourceControlNS {

// Both do nothing and answer 0 when the library or its entry point is missing.
LONG EnableIde(LONG flag);
LONG IsIdeEnabled();
// Enables the IDE when it is disabled: the way out of a failed step.
void EnsureIdeEnabled();
// Frees the library; the next call loads it again.
void FreeIdeEnableSwitch();

// Tests point the switch at a stand-in of their own.
void SetVmLibraryNameForTesting(std::u16string name);

}  // namespace SourceControlNS
