// ide_modules.cpp - the target-kind questions the entry nodes and menus ask of qxapl190 and qxvm190.
#include "providers/ide_modules.h"

#include <qxapl190.h>
#include <qxvm190/targetkind.h>

namespace qxlib {

// Puts target-kind questions to exports looked up in the caller's loaded modules, and a missing
// export gives false. The kind is told only when AplGetTarget returns 0, so callers read it only
// after true.
bool ProjectTargetKind(const IdeModule& application, LPCWSTR library, LPCWSTR entry, GUID* kind) {
  auto getTarget = QX_EXPORT(application.Get(), AplGetTarget);
  return getTarget && library && entry && getTarget(0, library, entry, kind) == 0;
}

namespace {

// Just a result of exactly 1 counts as yes. A missing export also gives false, so false alone does
// not prove that the kinds differ.
bool CompareKinds(decltype(&VmGuidEqual) compare, const GUID& first, const GUID& second) {
  return compare && compare(&first, &second) == 1;
}

}  // namespace

bool TargetKindsEqual(const IdeModule& machine, const GUID& first, const GUID& second) {
  return CompareKinds(QX_EXPORT(machine.Get(), VmGuidEqual), first, second);
}
bool TargetKindsMatch(const IdeModule& machine, const GUID& first, const GUID& second) {
  return CompareKinds(QX_EXPORT(machine.Get(), VmGuidMatch), first, second);
}

}  // namespace qxlib
