// regenerate.cpp - regenerating one entry: a Gridlet by the compiler, queries, pipelines and projects not at
// all, every other object made again from its source; the engine and the browsers are told afterwards.
#include "entrydialogs/regenerate/regenerate.h"

#include <qxcmp190.h>
#include <ide_services.h>
#include <qxshr190.h>
#include <qxsys190/compile_presentation.h>
#include <qxsys190/ide_messages.h>
#include <qxvm190/compile.h>
#include <win/text.h>

#include <string>

#include "entrydialogs/exportimport/engine_compiler.h"
#include "entrydialogs/naming/entry_naming.h"
#include "framework/browser/browser.h"
#include "framework/module_instance.h"
#include "framework/utilities/service_query.h"

namespace {

constexpr UINT kTextOutputWindow = 30770;
constexpr UINT kTextRegenerateTab = 30634;
constexpr UINT kTextRegenerating = 30635;
constexpr size_t kTextChars = 256;
constexpr size_t kEntryNameChars = 260;

// The output window's tab of the run; no window when the IDE has none.
struct RegenerateOutput {
  InterfacePtr<IQX_OutputWindow> window;
  bool tabCreated = false;
};

RegenerateOutput OpenOutput(IdeContext* context, std::u16string_view object) {
  RegenerateOutput output;
  auto service = qxlib::QueryServiceAs<IQX_OutputService>(context ? context->serviceProvider : nullptr,
                                                          IID_IQX_OutputService);
  std::u16string name = qxlib::LoadModuleText(kTextOutputWindow, kTextChars);
  IQX_OutputWindow* window = nullptr;
  if (!service || FAILED(service->GetWindow(name.c_str(), 0, &window)) || !window) return output;
  output.window = InterfacePtr<IQX_OutputWindow>::Adopt(window);
  std::u16string tab = qxlib::LoadModuleText(kTextRegenerateTab, kTextChars);
  std::u16string progress = qxlib::LoadModuleText(kTextRegenerating, kTextChars) + std::u16string(object);
  output.tabCreated = window->HasTab(tab.c_str()) != S_OK;
  window->StartTab(tab.c_str(), progress.c_str());
  window->WriteLine(progress.c_str());
  return output;
}

// Deletes the compiled entry and has the virtual machine make it again from the source; the messages of a
// failure are shown, and taken away again once it succeeds.
bool RebuildFromSource(IdeContext* context, LPCWSTR libraryPath, LPCWSTR objectName) {
  auto* compiler = context ? static_cast<CmpCompiler*>(context->compiler) : nullptr;
  if (compiler) compiler->messageCount = 0;
  if (HLIBRARY library = ShrLibraryOpen(context ? context->pool : nullptr, libraryPath, SHR_LIBRARY_WRITE, 0)) {
    ShrEntryDelete(library, objectName);
    ShrLibraryClose(library);
  }
  LONG rebuilt = VmFindEntry(context ? context->vm : nullptr, libraryPath, objectName);
  HWND active = GetActiveWindow();
  if (rebuilt == 0)
    SysObjectBeginEdit(context, active);
  else if (compiler && (compiler->options & CMP_OPTION_LIST_SHOWN))
    SysObjectEndEdit(context, active);
  CmpCompileEntry(compiler);
  return rebuilt == 1;
}

}  // namespace

namespace qxlib {

void PublishEntriesChanged(IdeContext* context) {
  auto events = QueryServiceAs<IQX_Publisher>(context ? context->serviceProvider : nullptr, IID_IQX_IdeEventSource);
  if (events) events->Publish(nullptr, kRefreshBroadcastEvent, 0, nullptr);
}

}  // namespace qxlib

QX_ENTRY_EXPORT HRESULT PL_Regen(IdeContext* context, LPCWSTR libraryPath, LPCWSTR entryName) {
  if (!libraryPath || !entryName) return E_FAIL;
  std::u16string entry(text::View(entryName).substr(0, kEntryNameChars - 1));
  size_t dot = entry.rfind(u'.');
  if (dot == std::u16string::npos) return E_FAIL;
  std::u16string object = entry.substr(0, dot);
  std::u16string suffix = entry.substr(dot + 1);
  WCHAR letter = qxlib::KindLetterOfSuffix(suffix);
  if (letter == 0) return E_FAIL;

  SysLockPainters(context, 1);
  RegenerateOutput output = OpenOutput(context, object);
  WCHAR objectSuffix[8] = {};
  PL_SetName(objectSuffix, 8, letter, kNameEntrySuffix);
  std::u16string objectName = object + u'.' + objectSuffix;

  bool succeeded = true;
  if (letter == u'd')
    succeeded = CmpRegenerateEntry(context ? context->vm : nullptr, libraryPath, objectName.c_str()) == 1;
  else if (letter != u'j' && letter != u'p' && letter != u'q')
    succeeded = RebuildFromSource(context, libraryPath, objectName.c_str());
  if (succeeded && letter != u'd') qxlib::EngineExportObject(libraryPath, objectName.c_str(), 1);

  qxlib::PublishEntriesChanged(context);
  if (output.window) {
    SysCollectCompileMessages(context, output.window.Get());
    if (output.tabCreated) output.window->EndOutput();
  }
  // The painters were locked for the run only.
  SysLockPainters(context, 0);
  return succeeded ? S_OK : E_FAIL;
}
