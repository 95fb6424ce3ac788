// provider_list.h - the SCC providers installed on the machine and the default one, for Orvalang's provider
// queries.
#pragma once

#include <qxshr190.h>
#include <windows.h>

// One installed provider: its value name under "InstalledSCCProviders" and that value's data (its registry
// key); texts longer than 260 characters are cut.
struct SCC_ProviderRecord {
  WCHAR name[261];
  WCHAR key[261];
};

extern "C" {
// 1 and a pool copy of the default provider's name, else 0 and a null name.
__attribute__((visibility("default"))) LONG SCC_GetDefaultProviderName(ShrPool* pool, LPWSTR* name);
// A list of SCC_ProviderRecord from the pool, with a last record for the engine's Git or Subversion system
// (empty key); null when there is nothing to list.
__attribute__((visibility("default"))) ShrList* SCC_ListInstalledProviders(ShrPool* pool);
}
