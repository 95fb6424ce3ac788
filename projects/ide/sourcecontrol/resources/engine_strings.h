// engine_strings.h - the engine's string table: every text it writes or shows, by number.
#pragma once

#include <windows.h>

#include <span>

namespace SourceControlNS {

struct EngineString {
  UINT id;
  const char16_t* text;
};

// In ascending order of id.
std::span<const EngineString> EngineStringTable();

}  // namespace SourceControlNS
