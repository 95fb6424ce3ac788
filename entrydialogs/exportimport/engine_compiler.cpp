// engine_compiler.cpp - calls on the engine's compiler object, which goes through its own last operation.
#include "entrydialogs/exportimport/engine_compiler.h"

#include <memory>

#include "framework/menus/source_control_engine.h"

namespace qxlib {
namespace {

// Each call here makes its own compiler object through the engine's factory and releases it on
// return, so no engine state is kept between calls. Listing names takes two calls on the same
// object, one for the count and one to fill the buffers sized from it. Without a factory the
// results are false and an empty list.
constexpr size_t kObjectNameSlot = 260;

struct CompilerRelease {
  void operator()(SourceControlNS::ICompiler* compiler) const { compiler->Release(); }
};
using CompilerRef = std::unique_ptr<SourceControlNS::ICompiler, CompilerRelease>;

CompilerRef MakeEngineCompiler() {
  CreateSourceControlInterfaceFunc factory = EngineFactory();
  if (!factory) return nullptr;
  return CompilerRef(static_cast<SourceControlNS::ICompiler*>(factory(static_cast<SHORT>(EngineObjectType::kCompiler))));
}

}  // namespace

bool EngineExportObject(LPCWSTR libraryPath, LPCWSTR entryName, BYTE exportName) {
  CompilerRef compiler = MakeEngineCompiler();
  return compiler && compiler->ExportObjects(libraryPath, entryName, exportName) == 0;
}

std::vector<std::u16string> EngineCollectObjects(LPCWSTR libraryPath) {
  std::vector<std::u16string> names;
  CompilerRef compiler = MakeEngineCompiler();
  LONG count = 0;
  if (!compiler || compiler->ListObjects(libraryPath, nullptr, &count) != 0 || count <= 0) return names;
  // One 260-character slot per name, as the engine fills them.
  std::vector<WCHAR> slots(static_cast<size_t>(count) * kObjectNameSlot, 0);
  std::vector<LPWSTR> table(static_cast<size_t>(count));
  // Every pointer leads into the one buffer: name 0 starts at character 0, name 2 at 520. The
  // buffer must not be resized after this.
  for (size_t i = 0; i < table.size(); ++i) table[i] = slots.data() + i * kObjectNameSlot;
  LONG filled = count;
  if (compiler->ListObjects(libraryPath, table.data(), &filled) != 0) return names;
  for (LPWSTR slot : table) names.emplace_back(slot);
  return names;
}

}  // namespace qxlib
