// extended_calls.h - the callback the client hands to every extended provider call (the status query and
// the extended check-out, check-in and undo): it files each answered file's revision text in the caller's
// record; and the update of an entry list with those texts.
#pragma once

#include <scc_api.h>
#include <windows.h>

#include "framework/utilities/source_control_client.h"

class CQX_SourceControl;

// Callback formats of the extended calls (QueryInfoExCallbackRecord::format and the client's word).
inline constexpr LONG kSccCallbackFormatUnknown = 1;
inline constexpr LONG kSccCallbackFormatOlder = 2;
inline constexpr LONG kSccCallbackFormatSized = 3;

// Called by the provider once per answered file, on the calling thread, inside the extended call; the
// caller data is a QueryInfoExCallbackRecord. Always 1: the provider goes on.
LONG QueryInfoExCallback(LPVOID record, const SccRevisionInfo* info);

// Gives the entries of the request's list (SccFileRecords) whose file is among the names the revision texts
// the request holds for them, as copies in the request's pool. names: the request's count of wide names in
// the order of its flags and texts. 0.
LONG UpdateEntryVersions(CQX_SourceControl* client, QueryInfoExCallbackRecord* request, LPCWSTR* names);
