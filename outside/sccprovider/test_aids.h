// test_aids.h - injected results and the call journal of the server folder.
#pragma once

#include <optional>
#include <string>

#include "context.h"

namespace sccprovider {

// Counts the call; a matching "inject" line answers for it (or delays it) once. The server folder is the
// open project's, or the given one while none is open (SccOpenProject names it).
std::optional<long> ApplyInjection(Context& context, const std::string& function, const std::string& closedRoot = {});
void WriteJournal(const Context& context, const std::string& function, long files, long flags, long result);
// The command number a call was given, on a line of its own before the call's line.
void WriteJournalCommand(const Context& context, const std::string& function, long command);
// With "JournalArguments" set: a file call's arguments, on a line of their own before the call's line.
void WriteJournalArguments(const Context& context, const std::string& function, HWND window, LONG count,
                           LPCSTR* names, LPCSTR comment, const LONG* fileFlags, const void* options);

}  // namespace sccprovider
