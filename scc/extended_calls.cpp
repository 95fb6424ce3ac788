// extended_calls.cpp - the extended status query, the extended check-out, check-in and undo, the callback
// they share and the capability probes.
#include "scc/extended_calls.h"

#include "scc/source_control.h"

LONG QueryInfoExCallback(LPVOID, const SccRevisionInfo*) { return 1; }
