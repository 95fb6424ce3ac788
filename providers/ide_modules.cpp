// ide_modules.cpp - the target-kind questions the entry nodes and menus ask of qxapl190 and qxvm190.
#include "providers/ide_modules.h"

namespace qxlib {

bool ProjectTargetKind(const IdeModule& application, LPCWSTR library, LPCWSTR entry, GUID* kind) {
  auto getTarget = application.Find<LONG (*)(LONG, LPCWSTR, LPCWSTR, GUID*)>("AplGetTarget");
  return getTarget && library && entry && getTarget(0, library, entry, kind) == 0;
}

namespace {

bool CompareKinds(const IdeModule& machine, const GUID& first, const GUID& second, LPCSTR function) {
  auto compare = machine.Find<LONG (*)(const GUID*, const GUID*)>(function);
  return compare && compare(&first, &second) == 1;
}

}  // namespace

bool TargetKindsEqual(const IdeModule& machine, const GUID& first, const GUID& second) {
  return CompareKinds(machine, first, second, "VmGuidEqual");
}
bool TargetKindsMatch(const IdeModule& machine, const GUID& first, const GUID& second) {
  return CompareKinds(machine, first, second, "VmGuidMatch");
}

}  // namespace qxlib
