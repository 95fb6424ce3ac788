// provider_list.cpp - reading the installed SCC providers from the registry.
#include "scc/provider_list.h"

#include <win/text.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "framework/holders/interface_ptr.h"
#include "framework/menus/source_control_engine.h"
#include "framework/module_instance.h"

namespace {

constexpr UINT kTextSubversion = 111;
constexpr UINT kTextGit = 112;
constexpr UINT kTextProviderRoot = 7003;
constexpr UINT kTextProviderRegKey = 7004;
constexpr UINT kTextInstalledProviders = 7057;
constexpr REGSAM kReadAccess = 0x20019;
constexpr int kKeyCapacity = 260;
constexpr int kSystemNameCapacity = 121;

// Both registry keys are opened through here, with the path read from the module's texts. A failed
// open gives back an empty holder, which callers test instead of an error code.
InterfacePtr<IShrRegKey> OpenMachineKey(UINT pathId) {
  InterfacePtr<IShrRegKey> key;
  std::u16string path = qxlib::LoadModuleText(pathId, kKeyCapacity);
  if (FAILED(ShrRegOpenKey(HKEY_LOCAL_MACHINE, path.c_str(), kReadAccess, key.Out()))) key.Reset();
  return key;
}

// The view borrows the string object's own buffer, so it must be used or copied while the caller
// still holds that object. A null object or a failed read gives an empty view.
std::u16string_view TextOf(IStringObject* string) {
  LPCWSTR buffer = nullptr;
  if (!string || FAILED(string->GetBuffer(&buffer)) || !buffer) return {};
  return text::View(buffer);
}

template <size_t N>
void CopyCut(WCHAR (&field)[N], std::u16string_view value) {
  // N counts the terminator too: for a field of 261, a 300-character value is cut to 260 and the
  // zero goes to index 260.
  size_t length = std::min(value.size(), N - 1);
  std::copy_n(value.data(), length, field);
  field[length] = 0;
}

// Appends a record, creating the list on first use; false when the pool gives nothing.
bool AppendRecord(ShrPool* pool, ShrList*& list, std::u16string_view name, std::u16string_view key) {
  // Creation waits for the first record, so a caller that appends nothing still has a null list to
  // return.
  if (!list) list = ShrListCreate(pool, 0);
  auto* record = list ? static_cast<SCC_ProviderRecord*>(ShrHeapAlloc(pool, sizeof(SCC_ProviderRecord), 0)) : nullptr;
  if (!record) return false;
  CopyCut(record->name, name);
  CopyCut(record->key, key);
  return ShrListAppend(list, record) != nullptr;
}

}  // namespace

// The lookup runs backwards: the root key stores the default provider's registry key, not its
// name. The installed values are walked until one holds that same text as its data, and that
// value's name is the answer.
extern "C" LONG SCC_GetDefaultProviderName(ShrPool* pool, LPWSTR* name) {
  if (!name) return 0;
  *name = nullptr;
  InterfacePtr<IShrRegKey> root = OpenMachineKey(kTextProviderRoot);
  InterfacePtr<IStringObject> defaultKey;
  std::u16string valueName = qxlib::LoadModuleText(kTextProviderRegKey, kKeyCapacity);
  if (!root || FAILED(root->GetString(valueName.c_str(), defaultKey.Out())) || !defaultKey) return 0;
  InterfacePtr<IShrRegKey> installed = OpenMachineKey(kTextInstalledProviders);
  if (!installed) return 0;
  for (DWORD index = 0;; ++index) {
    InterfacePtr<IStringObject> provider, data;
    // Any result but S_OK ends the walk, including success codes such as S_FALSE.
    if (installed->EnumValueName(index, provider.Out()) != S_OK || !provider) return 0;
    std::u16string providerName(TextOf(provider.Get()));
    // An unreadable value is passed over and the walk goes on with the next index.
    if (FAILED(installed->GetString(providerName.c_str(), data.Out())) || !data) continue;
    // Starts as "different", so a match needs Compare to set it to 0.
    LONG differs = 1;
    if (FAILED(data->Compare(defaultKey.Get(), &differs)) || differs != 0) continue;
    *name = ShrHeapStrDup(pool, providerName.c_str(), 0);
    return *name ? 1 : 0;
  }
}

extern "C" ShrList* SCC_ListInstalledProviders(ShrPool* pool) {
  ShrList* list = nullptr;
  if (InterfacePtr<IShrRegKey> installed = OpenMachineKey(kTextInstalledProviders)) {
    for (DWORD index = 0;; ++index) {
      InterfacePtr<IStringObject> provider, data;
      if (installed->EnumValueName(index, provider.Out()) != S_OK || !provider) break;
      std::u16string providerName(TextOf(provider.Get()));
      // A value that is not text still names an installed provider; its key stays empty.
      installed->GetString(providerName.c_str(), data.Out());
      // A failed append ends only the registry walk; the engine's system below is still tried.
      if (!AppendRecord(pool, list, providerName, TextOf(data.Get()))) break;
    }
  }
  UINT systemText = 0;
  switch (qxlib::EngineSystemType()) {
    case SourceControlNS::kSystemSubversion: systemText = kTextSubversion; break;
    case SourceControlNS::kSystemGit: systemText = kTextGit; break;
    default: break;
  }
  if (systemText) {
    std::u16string system = qxlib::LoadModuleText(systemText, kSystemNameCapacity);
    // This runs even when the registry key did not open, so the list may hold this record alone.
    // The name is not checked against those already listed.
    if (!system.empty()) AppendRecord(pool, list, system, u"");
  }
  return list;
}
