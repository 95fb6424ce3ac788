// compile_presentation.cpp - how the IDE shows the messages of its compiler.
#include <module_export.h>
#include <qxsys190/compile_presentation.h>

#include <qxcmp190.h>
#include <ide_services.h>
#include <qxsys190/ide_messages.h>

#include <string>
#include <vector>

namespace {

// Carries compiler messages from the compiler's session to the user, either as lines in an output
// window or as one message box. CompilerMessages fetches copies of the texts through the compiler
// module; WriteLines and ShowInBox present them. The exported calls accept a null context and fall
// back to the IDE's own. Begin and end of an edit set and clear a flag in the compiler's options
// that tells whether the list has been shown.
constexpr char16_t kDefaultOutput[] = u"Default";
constexpr char16_t kErrorsTab[] = u"Errors";
constexpr char16_t kBoxCaption[] = u"Orvanta";
constexpr size_t kBoxMessages = 20;

IdeContext* ContextOrIde(IdeContext* context) { return context ? context : SysGetContext(); }

CmpCompiler* CompilerOf(IdeContext* context) {
  return context ? static_cast<CmpCompiler*>(context->compiler) : nullptr;
}

// The compiler's messages, with those its session still holds. The compiler is not linked: it is loaded by
// name (and is loaded already when a context has a record of it).
std::vector<std::u16string> CompilerMessages(IdeContext* context) {
  // An empty result stands for no compiler, no module, no such export or no messages alike;
  // callers can't tell these apart.
  std::vector<std::u16string> lines;
  CmpCompiler* compiler = CompilerOf(context);
  if (!compiler) return lines;
  HMODULE module = LoadLibraryW(u"qxcmp190.dll");
  if (!module) return lines;
  auto list = QX_EXPORT(module, CmpGetErrorList);
  if (list) {
    // The walk stops at the first entry without text, even if more are linked behind it. The texts
    // are copied here, so the result doesn't depend on the module after FreeLibrary.
    for (CmpMessage* message = list(compiler); message && message->text; message = message->next)
      lines.emplace_back(message->text);
  }
  FreeLibrary(module);
  return lines;
}

// The output window "Default" of the context's IDE, with a reference for the caller; null when it has none.
IQX_OutputWindow* DefaultOutputWindow(IdeContext* context) {
  if (!context || !context->serviceProvider) return nullptr;
  void* found = nullptr;
  if (FAILED(context->serviceProvider->QueryService(IID_IQX_OutputService, &found)) || !found) return nullptr;
  auto* service = static_cast<IQX_OutputService*>(found);
  IQX_OutputWindow* window = nullptr;
  // The pointer is reset on failure so that the caller never releases a window it was not given.
  if (FAILED(service->GetWindow(kDefaultOutput, 0, &window))) window = nullptr;
  service->Release();
  return window;
}

LONG WriteLines(IQX_OutputWindow* window, const std::vector<std::u16string>& lines) {
  if (lines.empty()) return 0;
  LONG tab = 0;
  window->CurrentTabValue(&tab);
  // A tab is started just when none is current (value 0); otherwise the lines go into the tab
  // already open.
  if (tab == 0) window->StartTab(kErrorsTab, kErrorsTab);
  for (const auto& line : lines) window->WriteLine(line.c_str());
  return static_cast<LONG>(lines.size());
}

LONG ShowInBox(const char* call, IdeContext* context, HWND owner) {
  context = ContextOrIde(context);
  std::vector<std::u16string> lines = CompilerMessages(context);
  std::u16string message = u"The build failed.";
  // A blank line separates the heading from the first message. With 23 messages, 20 are listed and
  // the text ends in "(3 more)", which keeps the box to a bounded number of entries.
  for (size_t i = 0; i < lines.size() && i < kBoxMessages; ++i) message += (i ? u"\r\n" : u"\r\n\r\n") + lines[i];
  if (lines.size() > kBoxMessages)
    message += text::Format(u"\r\n(%d more)", static_cast<int>(lines.size() - kBoxMessages));
  qxsys::RecordIdeEvent({call, 0, reinterpret_cast<WPARAM>(owner), 0, message});
  // The fallback comes after the event is recorded, so the record keeps the owner the caller
  // passed, even a null one.
  if (!owner && context) owner = context->frameWindow;
  return MessageBoxW(owner, message.c_str(), kBoxCaption, MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace

SYSAPI void SysObjectBeginEdit(IdeContext* context, HWND owner) {
  context = ContextOrIde(context);
  qxsys::RecordIdeEvent({"SysObjectBeginEdit", 0, reinterpret_cast<WPARAM>(owner), 0, {}});
  // A count above zero means that CompilerMessages found a compiler in this context, which is why
  // CompilerOf is used here without a null check.
  if (SysCollectCompileMessages(context, nullptr) > 0) CompilerOf(context)->options |= CMP_OPTION_LIST_SHOWN;
}

SYSAPI void SysObjectEndEdit(IdeContext* context, HWND owner) {
  context = ContextOrIde(context);
  qxsys::RecordIdeEvent({"SysObjectEndEdit", 0, reinterpret_cast<WPARAM>(owner), 0, {}});
  if (CmpCompiler* compiler = CompilerOf(context)) compiler->options &= ~static_cast<DWORD>(CMP_OPTION_LIST_SHOWN);
}

SYSAPI LONG SysCollectCompileMessages(IdeContext* context, IUnknown* outputWindow) {
  context = ContextOrIde(context);
  std::vector<std::u16string> lines = CompilerMessages(context);
  if (lines.empty()) return 0;
  // A window passed in stays the caller's and is not released; the reference from
  // DefaultOutputWindow below is this function's own and is.
  if (outputWindow) return WriteLines(static_cast<IQX_OutputWindow*>(outputWindow), lines);
  IQX_OutputWindow* window = DefaultOutputWindow(context);
  if (!window) return 0;
  LONG written = WriteLines(window, lines);
  window->Release();
  return written;
}

SYSAPI LONG SysReportBuildFailure(IdeContext* context, HWND owner) {
  return ShowInBox("SysReportBuildFailure", context, owner);
}

SYSAPI LONG SysBuildDynamicLibrary(IdeContext* context, HWND owner) {
  return ShowInBox("SysBuildDynamicLibrary", context, owner);
}
