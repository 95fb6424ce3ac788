// extension_import.cpp - an extension module turned into library entries.
#include "source/extension_import.h"

#include <module_export.h>

#include <string>
#include <vector>

#include "source/compiler_record.h"
#include "source/extension_description.h"

namespace qxcmp {

namespace {


// The module's description, copied before the module goes. The code of the failure otherwise.
LONG ReadDescription(LPCWSTR module, std::u16string* description) {
  HMODULE loaded = LoadLibraryW(module);
  if (!loaded) return CMP_EXTENSION_NOT_A_MODULE;
  auto describe = qx::ModuleExport<CmpExtensionDescription>(loaded, "GetDescription");
  LONG code = CMP_EXTENSION_NO_DESCRIPTION;
  if (describe) {
    const char16_t* text = describe();
    code = text ? CMP_EXTENSION_DONE : CMP_EXTENSION_BAD_DESCRIPTION;
    if (text) *description = text;
  }
  FreeLibrary(loaded);
  return code;
}

// The name external functions give their module: the file name without its folder.
std::u16string ModuleFileName(std::u16string_view module) {
  size_t slash = module.find_last_of(u"\\/");
  return std::u16string(slash == std::u16string_view::npos ? module : module.substr(slash + 1));
}

// All sources or none: one batch of the library.
bool WriteSources(ShrPool* pool, LPCWSTR library, const std::vector<ExtensionObject>& objects,
                  std::u16string_view moduleFile) {
  HLIBRARY file = ShrLibraryOpen(pool, library, SHR_LIBRARY_READWRITE, 0);
  if (!file) return false;
  bool written = ShrLibraryBeginBatch(file) == 0;
  std::u16string comment = u"Extension " + std::u16string(moduleFile);
  for (size_t i = 0; written && i < objects.size(); ++i) {
    std::u16string source = ExtensionObjectSource(objects[i], moduleFile);
    std::u16string name = objects[i].name + u".sru";
    auto bytes = static_cast<DWORD>(source.size() * sizeof(char16_t));
    written = ShrEntryOpen(file, name.c_str(), SHR_ENTRY_WRITE, comment.c_str()) == 0 &&
              ShrEntryWrite(file, source.data(), bytes) == static_cast<int>(bytes) && ShrEntryClose(file) == 0;
  }
  if (ShrLibraryEndBatch(file, written ? TRUE : FALSE) != 0) written = false;
  ShrLibraryClose(file);
  return written;
}

}  // namespace

LONG ImportExtension(CmpCompiler* compiler, LPCWSTR library, LPCWSTR module) {
  std::u16string description;
  if (LONG code = ReadDescription(module, &description); code != CMP_EXTENSION_DONE) return code;
  std::vector<ExtensionObject> objects;
  if (!ParseExtensionDescription(description, &objects)) return CMP_EXTENSION_BAD_DESCRIPTION;
  std::u16string moduleFile = ModuleFileName(module);
  if (!WriteSources(compiler->pool, library, objects, moduleFile)) return CMP_EXTENSION_NO_ENTRY;

  // Without a session of its own the compiler compiles in one over the library alone, and takes its messages.
  void* session = SessionOf(compiler);
  void* ownSession = nullptr;
  if (!session) {
    ownSession = VmOpenSession(nullptr, 0, &library, 1, compiler->pool, 0, nullptr, nullptr);
    if (!ownSession) return CMP_EXTENSION_NO_ENTRY;
    session = ownSession;
  }
  bool compiled = true;
  for (const auto& object : objects) {
    std::u16string entry = object.name + u".udo";
    compiled = VmImportEntry(session, library, entry.c_str(), 1) == 1 && compiled;
  }
  if (ownSession) {
    TakeSessionMessages(compiler, ownSession);
    VmResetSession(ownSession);
    ShrHeapFree(compiler->pool, ownSession);
  } else {
    SettleMessages(compiler);
  }
  return compiled ? CMP_EXTENSION_DONE : CMP_EXTENSION_NO_ENTRY;
}

}  // namespace qxcmp
