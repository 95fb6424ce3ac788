// application_build.cpp - builds through the compiler's check of a session's objects.
#include "application_build.h"

#include <module_export.h>
#include <qxcmp190.h>

#include "context_target.h"

namespace qxdev {
namespace {

// The compiler for the length of one build.
class CompilerModule {
 public:
  CompilerModule() : m_module(LoadLibraryW(u"qxcmp190.dll")) {
    if (!m_module) return;
    checkEntry = QX_EXPORT(m_module, CmpCheckEntry);
    compileEntry = QX_EXPORT(m_module, CmpCompileEntry);
  }
  ~CompilerModule() {
    if (m_module) FreeLibrary(m_module);
  }
  // A copy would hold the same module handle and free it a second time.
  CompilerModule(const CompilerModule&) = delete;
  CompilerModule& operator=(const CompilerModule&) = delete;
  // One test covers both failures: when the module does not load, the constructor returns early
  // and both pointers stay null.
  bool IsUsable() const { return checkEntry && compileEntry; }

  decltype(&CmpCheckEntry) checkEntry = nullptr;
  decltype(&CmpCompileEntry) compileEntry = nullptr;

 private:
  HMODULE m_module;
};

}  // namespace

// Answers the record rather than its session, because a build also takes the compiler from it. A
// target's record without a session counts as none, so the caller may use vm without another
// check.
IdeContext* BuildingContext(IdeContext* context) {
  if (!context) return nullptr;
  if (context->vm) return context;
  ContextTarget target;
  return FindContextTarget(context, &target) && target.record && target.record->vm ? target.record : nullptr;
}

bool RebuildApplication(IdeContext* context, HWND owner, LONG kind) {
  IdeContext* building = BuildingContext(context);
  if (!building) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  CompilerModule compiler;
  if (!compiler.IsUsable()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return false;
  }
  auto* record = static_cast<CmpCompiler*>(building->compiler);
  // A build reports its own errors, not those of the compiles before it.
  if (record) record->messageCount = 0;
  CmpCheckWork work{building, owner, 0};
  // Starts as a failure, so a check that leaves the result unwritten does not pass for a clean
  // build; only 0 does.
  LONG result = -1;
  compiler.checkEntry(building->vm, kind, &work, &result);
  if (result == 2) {
    SysObjectBeginEdit(building, owner);
  } else if (result != 0) {
    SysObjectEndEdit(building, owner);
  }
  if (record) compiler.compileEntry(record);
  // Set last, because the presenting and compiling calls above could replace the last error.
  if (result == 2) SetLastError(ERROR_INVALID_DATA);
  return result == 0;
}

}  // namespace qxdev
