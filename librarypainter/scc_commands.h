// scc_commands.h - the entry points of the painter's source-control commands over an SCC provider that other
// code calls: the provider's advanced options and a file's comparison with its archive, and the status-refresh
// worker with its progress timer.
#pragma once

#include <windows.h>

#include "entrydialogs/painter/painter_record.h"
#include "framework/utilities/source_control_client.h"

// Request 10 (advanced options) to the provider of the host's workspace; the painter's record owns its
// messages. The provider's answer, 0 without a client.
extern "C" __attribute__((visibility("default"))) LONG PL_EntrySccRefresh(IUnknown* host, PainterRecord* painter);
// Compares a file with its archived version (flag 1: quietly): 1 no differences, 2 differences, -1 failure or
// no connected client.
extern "C" __attribute__((visibility("default"))) LONG PL_EntryGetSccStatus(IUnknown* host, PainterRecord* painter,
                                                                           LPCWSTR path, LONG flag);

// The status refresh of a whole workspace, library or target on a worker thread: the client refreshes the
// block's records there and owns the block. Timer 60 on the IDE frame shows the files still queued (161)
// every 2000 ms; it is set and killed on this, the user-interface thread, and lives while any worker runs;
// after the last one, status 150. False when the thread could not start; the block is freed then.
bool StartSccStatusRefresh(IdeContext* context, SccStatusRequest* block);
// Waits for the workers still running; the painter's teardown.
void WaitForSccStatusRefreshes();
// The worker's thread procedure and the timer's procedure.
DWORD WINAPI RunSourceControlWithStatusTimer(LPVOID block);
void CALLBACK SccStatusPollTimerProc(HWND window, UINT message, UINT_PTR id, DWORD time);
