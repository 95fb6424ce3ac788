// source_sections.h - a source cut into the sections a text search walks: headers of each kind, each followed
// by the body it opens.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "source/source_model.h"

namespace qxvm {

// Section kinds.
enum SourceSectionKind : int {
  kSectionBody = 1,        // lines after a header, through the closing line, each ending in CR LF
  kSectionForward = 2,     // a forward block, prototype block lines that are not prototypes
  kSectionTypeHeader = 3,  // "[global] type <name> from <ancestor> [within <parent>]"
  kSectionEvent = 4,       // "on <object>.<event>" and "on <event>[;]"
  kSectionFunction = 5,    // a function's header or prototype, ending in ";"
  kSectionSubroutine = 6,  // a subroutine's header or prototype, ending in ";"
  kSectionShared = 7,      // "shared variables"
  kSectionInstance = 8,    // "type variables"
  kSectionGlobal = 9,      // "global variables" and one-line globals
};

struct SourceSection {
  int kind = 0;
  int line = 0;  // where the section begins, 1-based
  std::u16string text;
};

// The sections of a source in text order; false with the parse error when the source does not parse.
bool SplitSourceSections(std::u16string_view text, std::vector<SourceSection>* sections, SourceError* error);

}  // namespace qxvm
