// resources.cpp - the per-module resource registry, string tables and the raw resource functions.
#include <algorithm>
#include <functional>
#include <list>
#include <map>
#include <mutex>

#include "user/dialog_template.h"
#include "user/resource_store.h"
#include "win/built_resources.h"
#include "win/error.h"

namespace platform::user {
namespace {

// One raw resource. Its address serves as the HRSRC, so it must not move while the module is
// registered.
struct Entry {
  ResourceName type;
  ResourceName name;
  std::vector<BYTE> bytes;
  std::function<std::vector<BYTE>()> make = {};  // data costly to build is built when first loaded
};

// Called under the registry's lock.
const std::vector<BYTE>& BytesOf(const Entry& entry) {
  // Filling in the bytes on first use leaves the resource's meaning unchanged, so readers holding
  // a const entry may trigger it.
  auto& built = const_cast<Entry&>(entry);
  if (built.make) {
    // Runs with the registry's mutex held, and that mutex is not recursive: a builder that calls a
    // function taking it, such as LoadStringW or FindResourceExW, would deadlock. The result is
    // kept, so repeated loads give the same address.
    built.bytes = built.make();
    built.make = nullptr;
  }
  return built.bytes;
}

// Holds resources in two forms: parsed templates and images for the layer's own lookups, and raw
// entries for FindResourceExW and LoadResource. Registering functions must update both.
struct ModuleResources {
  // LoadStringW may hand out pointers into these strings, so replacing one ends the pointers to
  // its old text.
  std::map<UINT, std::u16string> strings;
  std::list<Entry> entries;  // a list: HRSRC values point at entries and must stay put
  std::vector<std::pair<ResourceName, DialogTemplate>> dialogs;
  std::vector<std::pair<ResourceName, std::vector<MenuEntry>>> menus;
  std::vector<std::pair<ResourceName, std::vector<ACCEL>>> accelerators;
  std::vector<std::pair<ResourceName, ImageResource>> images[3];  // by IMAGE_* type
};

struct ResourceTable {
  std::mutex mutex;
  // A map keeps its nodes in place, so the builders that capture a ModuleResources by reference
  // stay valid while other modules come and go.
  std::map<HINSTANCE, ModuleResources> modules;
};

// The one registry of the process. Its mutex guards everything inside, including pointers obtained
// from it. It is not destroyed, so late calls during exit still find it.
ResourceTable& Resources() {
  static auto* registry = new ResourceTable;
  return *registry;
}

// Keeps names unique: a second registration under the same name overwrites the first instead of
// adding a duplicate.
template <typename T>
void Replace(std::vector<std::pair<ResourceName, T>>& list, const ResourceName& name, T value) {
  auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.first == name; });
  if (it == list.end())
    list.emplace_back(name, std::move(value));
  else
    it->second = std::move(value);
}

// The pointer is good only while the registry is locked, since a later Replace may grow the vector
// and move its elements. Callers copy or use the value before unlocking.
template <typename T>
const T* Lookup(const std::vector<std::pair<ResourceName, T>>& list, const ResourceName& name) {
  auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.first == name; });
  return it == list.end() ? nullptr : &it->second;
}

// Registering a type and name again overwrites the entry in place, so an HRSRC found earlier stays
// valid and names the new data. The old builder goes too, or it would bring back the earlier
// content.
void AddEntry(ModuleResources& module, ResourceName type, ResourceName name, std::vector<BYTE> bytes,
              std::function<std::vector<BYTE>()> make = {}) {
  for (auto& e : module.entries)
    if (e.type == type && e.name == name) {
      e.bytes = std::move(bytes);
      e.make = std::move(make);
      return;
    }
  module.entries.push_back({std::move(type), std::move(name), std::move(bytes), std::move(make)});
}

// Accelerator tables as stored in a module: fFlags, wAnsi, wId, padding; the last entry has flag 0x80.
std::vector<BYTE> SerializeAccelerators(const std::vector<ACCEL>& entries) {
  std::vector<BYTE> bytes;
  for (size_t i = 0; i < entries.size(); ++i) {
    // Each entry becomes 8 bytes, so two make 16. If the last has fVirt 0x09, its first word
    // becomes 0x89. An empty table gives no bytes and thus no end flag.
    WORD words[4] = {static_cast<WORD>(entries[i].fVirt | (i + 1 == entries.size() ? 0x80 : 0)), entries[i].key,
                     entries[i].cmd, 0};
    auto* raw = reinterpret_cast<const BYTE*>(words);
    bytes.insert(bytes.end(), raw, raw + sizeof(words));
  }
  return bytes;
}

// A string block as stored in a module: sixteen strings, each a length word and its characters.
std::vector<BYTE> StringBlock(const ModuleResources& module, UINT block) {
  std::vector<BYTE> bytes;
  // Blocks count from 1: block 1 holds ids 0 to 15, block 3 holds 32 to 47.
  for (UINT id = (block - 1) * 16; id < block * 16; ++id) {
    auto it = module.strings.find(id);
    // A missing id is written as a zero length, because readers find a string by counting from the
    // block's start. A block holding only "Hi" takes 16 * 2 + 4 = 36 bytes.
    std::u16string_view text = it == module.strings.end() ? std::u16string_view() : std::u16string_view(it->second);
    auto length = static_cast<WORD>(text.size());
    bytes.insert(bytes.end(), reinterpret_cast<const BYTE*>(&length), reinterpret_cast<const BYTE*>(&length) + 2);
    bytes.insert(bytes.end(), reinterpret_cast<const BYTE*>(text.data()),
                 reinterpret_cast<const BYTE*>(text.data() + text.size()));
  }
  return bytes;
}

void AddImage(HINSTANCE instance, UINT type, ResourceName name, ImageResource image) {
  // Indexed by IMAGE_BITMAP, IMAGE_ICON and IMAGE_CURSOR, which are 0, 1 and 2, so the order
  // matters.
  static const LPCWSTR kTypes[] = {RT_BITMAP, RT_ICON, RT_CURSOR};
  auto& registry = Resources();
  std::lock_guard lock(registry.mutex);
  auto& module = registry.modules[instance];
  // Copies the pixels for the raw entry before the image is moved away on the next line.
  AddEntry(module, ResourceName(kTypes[type]), name, image.pixels);
  Replace(module.images[type], name, std::move(image));
}

// Called under the registry's lock. The handle is compared with the addresses of the module's
// entries and is not dereferenced, so a stale handle or one from another module simply fails. The
// output is set only on success.
bool ValidEntry(HINSTANCE instance, HRSRC resource, const Entry** out) {
  auto& registry = Resources();
  auto it = registry.modules.find(instance);
  if (it == registry.modules.end()) return false;
  for (auto& e : it->second.entries)
    if (reinterpret_cast<HRSRC>(const_cast<Entry*>(&e)) == resource) {
      *out = &e;
      return true;
    }
  return false;
}

}  // namespace

// Takes the registry's lock itself, so callers must have released it first; the lookup functions
// close their lock scope before calling this.
void SetResourceNotFound(HINSTANCE instance, const ResourceName& type) {
  auto& registry = Resources();
  std::lock_guard lock(registry.mutex);
  auto it = registry.modules.find(instance);
  if (it == registry.modules.end()) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return;
  }
  // Tells a missing name from a missing type: with one dialog registered, asking for another
  // dialog gives the name error, and asking for a menu in a module without any gives the type
  // error.
  bool typeKnown = std::any_of(it->second.entries.begin(), it->second.entries.end(),
                               [&](const Entry& e) { return e.type == type; });
  SetLastError(typeKnown ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
}

// The value is copied into the result while the lock is held, so the caller's template survives a
// later UnregisterResources.
std::optional<DialogTemplate> FindDialogTemplate(HINSTANCE instance, const ResourceName& name) {
  {
    auto& registry = Resources();
    std::lock_guard lock(registry.mutex);
    auto it = registry.modules.find(instance);
    if (it != registry.modules.end())
      if (auto* found = Lookup(it->second.dialogs, name)) return *found;
  }
  SetResourceNotFound(instance, ResourceName(RT_DIALOG));
  return std::nullopt;
}

std::optional<std::vector<MenuEntry>> FindMenuTemplate(HINSTANCE instance, const ResourceName& name) {
  {
    auto& registry = Resources();
    std::lock_guard lock(registry.mutex);
    auto it = registry.modules.find(instance);
    if (it != registry.modules.end())
      if (auto* found = Lookup(it->second.menus, name)) return *found;
  }
  SetResourceNotFound(instance, ResourceName(RT_MENU));
  return std::nullopt;
}

std::optional<std::vector<ACCEL>> FindAcceleratorTemplate(HINSTANCE instance, const ResourceName& name) {
  {
    auto& registry = Resources();
    std::lock_guard lock(registry.mutex);
    auto it = registry.modules.find(instance);
    if (it != registry.modules.end())
      if (auto* found = Lookup(it->second.accelerators, name)) return *found;
  }
  SetResourceNotFound(instance, ResourceName(RT_ACCELERATOR));
  return std::nullopt;
}

std::optional<ImageResource> FindImageResource(HINSTANCE instance, UINT type, const ResourceName& name) {
  static const LPCWSTR kTypes[] = {RT_BITMAP, RT_ICON, RT_CURSOR};
  // Checked before the type indexes the arrays, which have three elements each.
  if (type > IMAGE_CURSOR) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return std::nullopt;
  }
  {
    auto& registry = Resources();
    std::lock_guard lock(registry.mutex);
    auto it = registry.modules.find(instance);
    if (it != registry.modules.end())
      if (auto* found = Lookup(it->second.images[type], name)) return *found;
  }
  SetResourceNotFound(instance, ResourceName(kTypes[type]));
  return std::nullopt;
}

}  // namespace platform::user

namespace platform {

using namespace platform::user;

// May be called repeatedly for a module: strings accumulate, and an id given again takes the new
// text. Each touched block gets a fresh builder, so a block already read is rebuilt with both old
// and new strings.
void RegisterStrings(HINSTANCE instance, std::initializer_list<StringResource> strings) {
  auto& registry = Resources();
  std::lock_guard lock(registry.mutex);
  auto& module = registry.modules[instance];
  // Each block is written once, in the order its first string came: a table holds many strings of each block.
  std::vector<UINT> blocks;
  for (auto& s : strings) {
    module.strings[s.id] = std::u16string(s.text);
    // Id 35 gives 35 / 16 + 1 = 3, the block of ids 32 to 47.
    UINT block = s.id / 16 + 1;
    if (!blocks.empty() && blocks.back() == block) continue;
    if (std::find(blocks.begin(), blocks.end(), block) == blocks.end()) blocks.push_back(block);
  }
  // A block is read as a resource far more rarely than its strings are loaded: it is built when first read, from
  // the strings registered by then.
  for (UINT block : blocks)
    AddEntry(module, ResourceName(RT_STRING), ResourceName(block), {},
             [&module, block] { return StringBlock(module, block); });
}

void RegisterDialog(HINSTANCE instance, ResourceName name, DialogTemplate dialog) {
  auto& registry = Resources();
  std::lock_guard lock(registry.mutex);
  auto& module = registry.modules[instance];
  // Dialogs are made from the template itself; its bytes are written out only for a caller that reads them.
  AddEntry(module, ResourceName(RT_DIALOG), name, {}, [&module, name] {
    // Looks the template up by name when the bytes are wanted, so it does not matter that the
    // template is stored only after this entry is added. The caller already holds the lock here.
    const DialogTemplate* dialog = Lookup(module.dialogs, name);
    return dialog ? SerializeDialogTemplate(*dialog) : std::vector<BYTE>();
  });
  Replace(module.dialogs, name, std::move(dialog));
}

void RegisterMenu(HINSTANCE instance, ResourceName name, std::vector<MenuEntry> items) {
  auto& registry = Resources();
  std::lock_guard lock(registry.mutex);
  auto& module = registry.modules[instance];
  // The entry carries no bytes. It lets FindResourceExW find the menu and SetResourceNotFound
  // count the type as known, while the items themselves are read through FindMenuTemplate.
  AddEntry(module, ResourceName(RT_MENU), name, {});
  Replace(module.menus, name, std::move(items));
}

void RegisterAccelerators(HINSTANCE instance, ResourceName name, std::vector<ACCEL> entries) {
  auto& registry = Resources();
  std::lock_guard lock(registry.mutex);
  auto& module = registry.modules[instance];
  // Serialized before the entries are moved into the parsed list below.
  AddEntry(module, ResourceName(RT_ACCELERATOR), name, SerializeAccelerators(entries));
  Replace(module.accelerators, name, std::move(entries));
}

void RegisterIcon(HINSTANCE instance, ResourceName name, ImageResource image) {
  AddImage(instance, IMAGE_ICON, std::move(name), std::move(image));
}

void RegisterCursor(HINSTANCE instance, ResourceName name, ImageResource image) {
  AddImage(instance, IMAGE_CURSOR, std::move(name), std::move(image));
}

void RegisterBitmap(HINSTANCE instance, ResourceName name, ImageResource image) {
  AddImage(instance, IMAGE_BITMAP, std::move(name), std::move(image));
}

void RegisterData(HINSTANCE instance, ResourceName type, ResourceName name, std::vector<BYTE> bytes) {
  auto& registry = Resources();
  std::lock_guard lock(registry.mutex);
  AddEntry(registry.modules[instance], std::move(type), std::move(name), std::move(bytes));
}

// The builder is called at most once per registration, on the first LoadResource or
// SizeofResource, and not at all if nobody asks. It must not call back into the registry.
void RegisterData(HINSTANCE instance, ResourceName type, ResourceName name, std::function<std::vector<BYTE>()> make) {
  auto& registry = Resources();
  std::lock_guard lock(registry.mutex);
  AddEntry(registry.modules[instance], std::move(type), std::move(name), {}, std::move(make));
}

// Ends everything handed out by address for this module: HRSRC values, loaded data and the string
// pointers of LoadStringW. Copies returned by the template lookups stay usable.
void UnregisterResources(HINSTANCE instance) {
  auto& registry = Resources();
  std::lock_guard lock(registry.mutex);
  registry.modules.erase(instance);
}

}  // namespace platform

using platform::ResourceName;
using namespace platform::user;

WINBASEAPI int WINAPI LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int bufferMax) {
  if (!buffer || bufferMax < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto& registry = Resources();
  std::lock_guard lock(registry.mutex);
  const std::u16string* found = nullptr;
  auto module = registry.modules.find(instance);
  if (module != registry.modules.end()) {
    auto it = module->second.strings.find(id);
    if (it != module->second.strings.end()) found = &it->second;
  }
  if (!found) {
    // With a size of 0 the buffer stands for a pointer variable, so it is left untouched when the
    // string is missing.
    if (bufferMax > 0) buffer[0] = 0;
    SetLastError(module == registry.modules.end() ? ERROR_RESOURCE_DATA_NOT_FOUND : ERROR_RESOURCE_NAME_NOT_FOUND);
    return 0;
  }
  if (bufferMax == 0) {
    // The read-only form: a pointer to the text itself, which stays until the module unregisters.
    *reinterpret_cast<const WCHAR**>(buffer) = found->c_str();
    return static_cast<int>(found->size());
  }
  // Leaves room for the terminator: "Hello" with a size of 4 copies "Hel", ends it at index 3 and
  // returns 3.
  int count = std::min(static_cast<int>(found->size()), bufferMax - 1);
  std::copy_n(found->data(), count, buffer);
  buffer[count] = 0;
  return count;
}

// Entries are kept by type and name alone, so the language argument does not affect the result.
// The handle is the entry's address and stays valid until the module unregisters.
WINBASEAPI HRSRC WINAPI FindResourceExW(HMODULE module, LPCWSTR type, LPCWSTR name, WORD) {
  if (!type || !name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  ResourceName typeName(type), resourceName(name);
  {
    auto& registry = Resources();
    std::lock_guard lock(registry.mutex);
    auto it = registry.modules.find(module);
    if (it != registry.modules.end())
      for (auto& e : it->second.entries)
        if (e.type == typeName && e.name == resourceName) return reinterpret_cast<HRSRC>(&e);
  }
  SetResourceNotFound(module, typeName);
  return nullptr;
}

// Name and type come in the opposite order here and in FindResourceExW, so they are swapped on the
// way.
WINBASEAPI HRSRC WINAPI FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) {
  return FindResourceExW(module, type, name, 0);
}

WINBASEAPI HGLOBAL WINAPI LoadResource(HMODULE module, HRSRC resource) {
  auto& registry = Resources();
  std::lock_guard lock(registry.mutex);
  const Entry* entry;
  if (!ValidEntry(module, resource, &entry)) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  // Empty data still needs a distinct, non-null address.
  const std::vector<BYTE>& bytes = BytesOf(*entry);
  // The entry's own address stands in for the data and must not be read as such; SizeofResource
  // returns 0 in this case.
  if (bytes.empty()) return const_cast<Entry*>(entry);
  return const_cast<BYTE*>(bytes.data());
}

// LoadResource already returns the address of the data, so there is nothing to convert.
WINBASEAPI LPVOID WINAPI LockResource(HGLOBAL data) { return data; }

WINBASEAPI DWORD WINAPI SizeofResource(HMODULE module, HRSRC resource) {
  auto& registry = Resources();
  std::lock_guard lock(registry.mutex);
  const Entry* entry;
  if (!ValidEntry(module, resource, &entry)) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return 0;
  }
  // Asking for the size builds lazy data as loading does, and the kept bytes make both calls agree
  // in either order.
  return static_cast<DWORD>(BytesOf(*entry).size());
}

// Loaded data belongs to the registry until the module unregisters, so there is nothing to free;
// FALSE is this function's success value in Win32.
WINBASEAPI BOOL WINAPI FreeResource(HGLOBAL) { return FALSE; }
