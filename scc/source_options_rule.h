// source_options_rule.h - whether the SCC command dialog lists a file or library entry, and checked or not,
// by the command and the status word the client reports for it.
#pragma once

#include <windows.h>

struct SourceOptionsRuleContext {
  LONG command;
  bool isPerforce;     // the provider is "Perforce SCM"
  bool mapListing;     // the line comes from a library's map file
  bool multiCheckout;  // several users may check one file out
};

inline constexpr LONG kSourceOptionsNotListed = -1;
inline constexpr LONG kSourceOptionsUnchecked = 0;
inline constexpr LONG kSourceOptionsChecked = 1;

// kSourceOptionsNotListed, kSourceOptionsUnchecked or kSourceOptionsChecked. The refresh-status command asks
// no status: its callers check every line without calling this.
LONG SourceOptionsCheckRule(const SourceOptionsRuleContext& context, bool isEntry, LONG status);
