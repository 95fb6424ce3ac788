// source_conversion.h - the text of an application's sources: UTF-16 as the libraries keep it, or narrowed
// to what the ANSI code page holds.
#pragma once

#include <string>
#include <vector>

namespace qxdev {

struct SourceEntry {
  std::u16string library;
  std::u16string name;  // "w_main.srw"
};

// The source entries ("<object>.sr<letter>") of the session's libraries, the machine's own left out.
// False when a library of the list does not open.
bool ListSessionSources(void* session, std::vector<SourceEntry>* sources);
// Whether the entry is UTF-16 text: an even size and no lone surrogate.
bool IsWideSource(const SourceEntry& source);
// Rewrites the entry with every character the ANSI code page lacks as "?". *changed tells whether the text
// changed (nothing is written when it did not). False when the entry cannot be read or written.
bool NarrowSource(const SourceEntry& source, bool* changed);

}  // namespace qxdev
