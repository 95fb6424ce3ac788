// current_library.cpp - the current library of each context.
#include "current_library.h"

#include <map>
#include <mutex>

namespace qxdev {
namespace {

struct CurrentLibraries {
  std::mutex lock;
  std::map<IdeContext*, std::u16string> byContext;
};

CurrentLibraries& Libraries() {
  static auto* libraries = new CurrentLibraries;  // outlives every pool destroyed at exit
  return *libraries;
}

// A context's record goes with its pool: a later record at the same address starts without a library.
void ForgetContext(void* context) {
  std::lock_guard guard(Libraries().lock);
  Libraries().byContext.erase(static_cast<IdeContext*>(context));
}

}  // namespace

bool SetCurrentLibrary(IdeContext* context, std::u16string library) {
  if (!context->pool) return false;
  auto& libraries = Libraries();
  std::lock_guard guard(libraries.lock);
  auto [at, added] = libraries.byContext.insert_or_assign(context, std::move(library));
  if (added && !ShrHeapAtDestroy(context->pool, ForgetContext, context)) {
    libraries.byContext.erase(at);
    return false;
  }
  return true;
}

std::optional<std::u16string> CurrentLibrary(IdeContext* context) {
  auto& libraries = Libraries();
  std::lock_guard guard(libraries.lock);
  auto found = libraries.byContext.find(context);
  if (found == libraries.byContext.end()) return std::nullopt;
  return found->second;
}

}  // namespace qxdev
