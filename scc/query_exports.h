// query_exports.h - the source-control queries that Orvalang code calls: each takes the virtual machine's
// call frame and an unused word, reads its arguments from the frame, sets its result there and answers 1.
// Bodies: scc/query_exports.cpp, scc/project_queries.cpp, scc/web_target.cpp.
#pragma once

#include <qxvm190/callframe.h>
#include <windows.h>

extern "C" {
LONG pl_isworkspaceeditable(VmCallFrame* frame, LONG unused);
LONG pl_istargeteditable(VmCallFrame* frame, LONG unused);
LONG pl_supportadvancedoptions(VmCallFrame* frame, LONG unused);
LONG pl_getadvancedoptions(VmCallFrame* frame, LONG unused);
LONG pl_getsourcedtargets(VmCallFrame* frame, LONG unused);
LONG pl_issourcecontrolledwebtarget(VmCallFrame* frame, LONG unused);
LONG pl_getsourcecontrolledwebtarget(VmCallFrame* frame, LONG unused);
LONG pl_getsourceprojectpath(VmCallFrame* frame, LONG unused);
LONG pl_issourceconnected(VmCallFrame* frame, LONG unused);
LONG PL_GetSourceControlSystemType(VmCallFrame* frame, LONG unused);
LONG pl_getdefaultsourceprovider(VmCallFrame* frame, LONG unused);
LONG pl_getsourceproviders(VmCallFrame* frame, LONG unused);
// Kept for scripts that call them; they do nothing.
LONG pl_getsourcedworkspaces(VmCallFrame* frame, LONG unused);
LONG pl_getsourcedqxobjects(VmCallFrame* frame, LONG unused);
LONG pl_getsourcecontrolledworkspace(VmCallFrame* frame, LONG unused);
LONG pl_migratesourcedapplication(VmCallFrame* frame, LONG unused);
LONG pl_migrateqxnativesource(VmCallFrame* frame, LONG unused);
}
