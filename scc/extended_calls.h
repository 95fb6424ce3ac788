// extended_calls.h - the callback the client hands to every extended provider call (the status query and
// the extended check-out, check-in and undo): it files each answered file's revision text in the caller's
// record.
#pragma once

#include <scc_api.h>
#include <windows.h>

#include "framework/utilities/source_control_client.h"

// Called by the provider once per answered file, on the calling thread, inside the extended call; the
// caller data is a QueryInfoExCallbackRecord. Always 1: the provider goes on.
LONG QueryInfoExCallback(LPVOID record, const SccRevisionInfo* info);
