// test_aids.h - injected results and the call journal of the server folder.
#pragma once

#include <optional>
#include <string>

#include "context.h"

namespace sccprovider {

// Counts the call; a matching "inject" line answers for it (or delays it) once.
std::optional<long> ApplyInjection(Context& context, const std::string& function);
void WriteJournal(const Context& context, const std::string& function, long files, long flags, long result);

}  // namespace sccprovider
