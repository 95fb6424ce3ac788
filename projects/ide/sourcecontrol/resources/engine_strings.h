// engine_strings.h - the engine's string table: every text it writes or shows, by number.
#pragma once

#include <windows.h>

namespace SourceControlNS {

// Registers the table for the engine's module instance, where LoadStringW finds it.
void RegisterEngineStrings(HINSTANCE instance);

}  // namespace SourceControlNS
