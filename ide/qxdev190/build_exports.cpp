// build_exports.cpp - the development library's entry points for builds, migration and the conversion of
// an application's text.
#include <qxdev190.h>

#include "application_build.h"
#include "guarded.h"
#include "source_conversion.h"

namespace {

HWND OwnerOf(IdeContext* context) { return context->dialogParent ? context->dialogParent : context->frameWindow; }

// The record a painter context works for: its first word.
IdeContext* ContextOfPainter(void* painterContext) {
  return painterContext ? *static_cast<IdeContext**>(painterContext) : nullptr;
}

// The context whose session a painter context's call works on; null (last error set) when there is none.
IdeContext* BuildingContextOfPainter(void* painterContext) {
  IdeContext* building = qxdev::BuildingContext(ContextOfPainter(painterContext));
  if (!building) SetLastError(ERROR_INVALID_PARAMETER);
  return building;
}

}  // namespace

DEVAPI LONG DevBuild(IdeContext* context, LONG full, LONG source) {
  (void)source;
  if (!context) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return qxdev::Guarded(
      LONG{0}, [&] { return qxdev::RebuildApplication(context, OwnerOf(context), full ? 1 : 0) ? LONG{1} : LONG{0}; });
}

DEVAPI LONG DevMigrateApplication(HWND owner, void* painterContext) {
  IdeContext* context = ContextOfPainter(painterContext);
  if (!context) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return qxdev::Guarded(LONG{0}, [&] { return qxdev::RebuildApplication(context, owner, 2) ? LONG{1} : LONG{0}; });
}

DEVAPI LONG DevToWide(HWND owner, void* painterContext) {
  (void)owner;
  IdeContext* building = BuildingContextOfPainter(painterContext);
  if (!building) return 0;
  return qxdev::Guarded(LONG{0}, [&] {
    std::vector<qxdev::SourceEntry> sources;
    if (!qxdev::ListSessionSources(building->vm, &sources)) return LONG{0};
    for (const auto& entry : sources) {
      if (!qxdev::IsWideSource(entry)) {
        SetLastError(ERROR_INVALID_DATA);
        return LONG{0};
      }
    }
    return LONG{1};
  });
}

DEVAPI LONG DevToAnsi(HWND owner, void* painterContext) {
  IdeContext* building = BuildingContextOfPainter(painterContext);
  if (!building) return 0;
  return qxdev::Guarded(LONG{0}, [&] {
    std::vector<qxdev::SourceEntry> sources;
    if (!qxdev::ListSessionSources(building->vm, &sources)) return LONG{0};
    bool written = true;
    for (const auto& entry : sources) {
      bool changed = false;
      written = qxdev::NarrowSource(entry, &changed) && written;
    }
    // A rewritten source is newer than its compiled entry: an incremental build compiles just those.
    bool built = qxdev::RebuildApplication(building, owner, 0);
    return written && built ? LONG{1} : LONG{0};
  });
}
