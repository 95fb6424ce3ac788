// extensions.cpp - importing extension modules into a library through the compiler, with one output line per
// module, and telling the source-control engine about the entries each import added.
#include <qxcmp190.h>
#include <ide_services.h>
#include <win/text.h>

#include <algorithm>
#include <string>
#include <vector>

#include "entrydialogs/exportimport/engine_compiler.h"
#include "entrydialogs/exportimport/export_import.h"
#include "framework/holders/interface_ptr.h"
#include "framework/module_instance.h"
#include "framework/utilities/service_query.h"

namespace {

// Imports a list of extension modules into one library, one compiler call per module. The
// library's names are listed before and after each import, and the engine is asked to export those
// that are new. Output is optional: without a window the imports run the same, only without their
// lines.
constexpr UINT kTextOutputWindow = 30770;
constexpr UINT kTextExtensionTab = 30733;
constexpr UINT kTextImportingModule = 30734;
constexpr UINT kFirstOutcomeText = 30735;
constexpr LONG kLastOutcome = CMP_EXTENSION_NO_ENTRY;
constexpr int kOutputTextCapacity = 256;

// The output tab of the run; empty when the context shows no output or the IDE has no output window.
struct ExtensionOutput {
  InterfacePtr<IQX_OutputWindow> window;
  std::u16string tab;
  bool created = false;
};

ExtensionOutput OpenExtensionOutput(IQX_ServiceContainer* services, IdeContext* context) {
  ExtensionOutput output;
  if (!context || !(context->ContextFlags & kContextFullMask)) return output;
  auto service = qxlib::QueryServiceAs<IQX_OutputService>(services, IID_IQX_OutputService);
  std::u16string name = qxlib::LoadModuleText(kTextOutputWindow, kOutputTextCapacity);
  IQX_OutputWindow* window = nullptr;
  if (!service || FAILED(service->GetWindow(name.c_str(), 0, &window)) || !window) return output;
  output.window = InterfacePtr<IQX_OutputWindow>::Adopt(window);
  output.tab = qxlib::LoadModuleText(kTextExtensionTab, kOutputTextCapacity);
  if (output.window->HasTab(output.tab.c_str()) != S_OK) {
    output.window->AddTab(output.tab.c_str(), 0);
    // Remembered so that only a tab added by this run is started at its end; a tab that was
    // already there just receives more lines.
    output.created = true;
  }
  return output;
}

std::u16string OutcomeText(LONG outcome) {
  // The outcome is added to the first text's number, so an outcome of 2 within the range loads
  // 30737. An outcome outside it adds no text, and the output line ends with the path.
  if (outcome < CMP_EXTENSION_DONE || outcome > kLastOutcome) return {};
  return qxlib::LoadModuleText(kFirstOutcomeText + static_cast<UINT>(outcome), kOutputTextCapacity);
}

}  // namespace

QX_ENTRY_EXPORT LONG PL_ImportExtension(IQX_ServiceContainer* services, void*, IdeContext* context,
                                        LPCWSTR libraryPath, ShrList* files) {
  if (!context || !libraryPath || !files) return 0;
  LONG imported = 0;
  ExtensionOutput output = OpenExtensionOutput(services, context);
  std::u16string importing = qxlib::LoadModuleText(kTextImportingModule, kOutputTextCapacity);
  for (ShrListNode* node = files->first; node; node = node->next) {
    auto path = static_cast<LPCWSTR>(node->data);
    if (!path) continue;
    // Listed anew for each module, so that entries added by earlier modules count as present and
    // are not exported again.
    std::vector<std::u16string> before = qxlib::EngineCollectObjects(libraryPath);
    LONG outcome = CmpCreateEntry(static_cast<CmpCompiler*>(context->compiler), libraryPath, path);
    if (output.window) {
      std::u16string line = importing + std::u16string(text::View(path)) + OutcomeText(outcome);
      output.window->WriteLine(line.c_str());
    }
    // A module that fails has its output line but is not counted, and the modules after it are
    // still tried.
    if (outcome != CMP_EXTENSION_DONE) continue;
    ++imported;
    // With a and b before and a, b and c after, only c is exported. Without an engine both lists
    // are empty and nothing is exported, yet the module still counts as imported.
    for (const std::u16string& name : qxlib::EngineCollectObjects(libraryPath))
      if (std::find(before.begin(), before.end(), name) == before.end())
        qxlib::EngineExportObject(libraryPath, name.c_str());
  }
  if (output.window && output.created) output.window->StartTab(output.tab.c_str(), output.tab.c_str());
  return imported;
}
