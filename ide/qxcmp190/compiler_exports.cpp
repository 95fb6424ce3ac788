// compiler_exports.cpp - the compiler's entry points: the compiler record and its messages, reserved words,
// rebuilds, Gridlet regeneration and extensions.
#include <new>
#include <string>

#include "qxcmp190.h"
#include "resources/compiler_strings.h"
#include "source/compiler_record.h"
#include "source/extension_import.h"
#include "source/reserved_words.h"

using qxcmp::CompilerFromHandle;

namespace {

// Every export catches what the standard library may throw: nothing crosses the module's boundary.
template <typename Result, typename Body>
Result Guarded(Result failure, Body body) {
  // Running out of memory becomes the failure value the export chose, null, 0, -1 or an extension
  // code, with the reason in the last error.
  try {
    return body();
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return failure;
  }
}

}  // namespace

QXCMPAPI CmpCompiler* CmpCreateCompiler(ShrPool* pool, void* session) {
  // The record is a block of the caller's pool and goes with it, so no export here frees one.
  auto* compiler = static_cast<CmpCompiler*>(ShrHeapAlloc(pool, sizeof(CmpCompiler), 0));
  if (!compiler) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  compiler->tag = qxcmp::kCompilerTag;
  compiler->pool = pool;
  compiler->session = session;
  return compiler;
}

QXCMPAPI CmpMessage* CmpGetErrorList(CmpCompiler* handle) {
  CmpCompiler* compiler = CompilerFromHandle(handle);
  if (!compiler) return nullptr;
  return Guarded<CmpMessage*>(nullptr, [&] {
    // Settling has to come before the head is read: it can fill an empty list or drop messages
    // past a lowered count, and either may change the first message.
    qxcmp::SettleMessages(compiler);
    return compiler->errors;
  });
}

QXCMPAPI LONG CmpCompileEntry(CmpCompiler* handle) {
  CmpCompiler* compiler = CompilerFromHandle(handle);
  if (!compiler) return -1;
  return Guarded(LONG{-1}, [&] {
    // The count is read after settling for the same reason, so it includes what the session still
    // held.
    qxcmp::SettleMessages(compiler);
    return compiler->messageCount;
  });
}

QXCMPAPI LONG CmpRecordMessage(CmpCompiler* handle, LONG number, LPCWSTR library, LPCWSTR entry) {
  CmpCompiler* compiler = CompilerFromHandle(handle);
  if (!compiler) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return Guarded(LONG{0}, [&]() -> LONG {
    std::u16string message;
    // The sign is tested before the cast, as -1 would turn into the id 4294967295.
    if (number <= 0 || !qxcmp::LoadCompilerText(static_cast<UINT>(number), &message)) {
      SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
      return 0;
    }
    // Messages of compiles before this one come first.
    qxcmp::SettleMessages(compiler);
    // Library shop and entry d_orders give "shop(d_orders): " and the text; a null name leaves its
    // place empty, as in "(d_orders): ".
    std::u16string line = text::Format(u"%s(%s): %s", library ? library : u"", entry ? entry : u"", message.c_str());
    // The closing 0 is the line number, which marks a message that belongs to no source line.
    if (!qxcmp::AppendMessage(compiler, line, number, 0)) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return 0;
    }
    return 1;
  });
}

QXCMPAPI LONG CmpAddError(CmpCompiler* compiler, LONG number, LPCWSTR library, LPCWSTR entry) {
  return CmpRecordMessage(compiler, number, library, entry);
}

QXCMPAPI LONG CmpIsReservedWord(CmpCompiler*, LPCWSTR word) {
  if (!word) return 0;
  return Guarded(LONG{0}, [&] { return qxcmp::IsReservedWord(word) ? LONG{1} : LONG{0}; });
}

QXCMPAPI LONG CmpCheckEntry(void* session, LONG kind, CmpCheckWork*, LONG* result) {
  LONG answer = VmRebuildObjects(session, kind);
  // The caller may pass null for result, as the same value is returned.
  if (result) *result = answer;
  return answer;
}

QXCMPAPI LONG CmpRegenerateEntry(void* session, LPCWSTR library, LPCWSTR entry) {
  return VmRegenerateEntry(session, library, entry);
}

QXCMPAPI LONG CmpCreateEntry(CmpCompiler* handle, LPCWSTR library, LPCWSTR module) {
  CmpCompiler* compiler = CompilerFromHandle(handle);
  // Empty names are refused like null ones, with -1, which stays apart from the extension codes 0
  // to 4.
  if (!compiler || !library || !library[0] || !module || !module[0]) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  // Out of memory shares code 4 with a failed import; the last error, ERROR_NOT_ENOUGH_MEMORY,
  // gives the reason.
  return Guarded(LONG{CMP_EXTENSION_NO_ENTRY}, [&] { return qxcmp::ImportExtension(compiler, library, module); });
}
