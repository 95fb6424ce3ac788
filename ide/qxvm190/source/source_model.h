// source_model.h - the declarations of one Orvalang source text, and the parser that reads them.
//
// The text is the source of a library entry, or an export file of one: a leading "$QXExportHeader$" line and
// "$QXExportComments$" line are skipped. Lines end with CR LF or LF; words compare without regard to case.
// Strings are in double quotes (or apostrophes), "~" takes the next character literally.
//
// Forms of our own:
// - A comment begins with "//" outside a string and runs to the end of the line.
// - A throws list follows an argument list: "public function long of_get (long al_row) throws e_bad, e_io".
//
// Statements in scripts are not run; their blocks are checked: "if ... then" ending a line needs "end if",
// "if ... then <statement>" on one line does not, "else"/"elseif ... then" only inside an open "if", and a
// "call" names "Ancestor::event".
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qxvm {

struct SourceArgument {
  std::u16string type;
  std::u16string name;
  bool byRef = false;
  bool readOnly = false;
  bool array = false;
  bool variadic = false;  // "...": any further arguments
};

enum class ScriptKind { Event, Function, Subroutine };

// A function, subroutine or event script, or a prototype of one (no body).
struct SourceScript {
  ScriptKind kind = ScriptKind::Function;
  bool prototype = false;
  std::u16string access;      // "public", "protected", "private", "global"; empty for an event
  std::u16string returnType;  // functions only
  std::u16string owner;       // "on w_main.open": "w_main"; empty for "on open"
  std::u16string name;
  std::vector<SourceArgument> arguments;
  std::vector<std::u16string> throws;
  std::u16string externalLibrary;  // a prototype of an external function: its "library" text
  int line = 0;
  int endLine = 0;  // the closing line; 0 for a prototype

  // Back to a new script's state, its texts and lists keeping their room: a parse reuses the scripts of a model
  // it is given. A field added above is reset here too.
  void Clear() {
    kind = ScriptKind::Function;
    prototype = false;
    access.clear();
    returnType.clear();
    owner.clear();
    name.clear();
    arguments.clear();
    throws.clear();
    externalLibrary.clear();
    line = 0;
    endLine = 0;
  }
};

struct SourceProperty {
  std::u16string type;
  std::u16string name;
  std::u16string value;  // the text after "=", as written; empty without one
  bool array = false;
  int line = 0;
};

// A user event declared in a type: "event ue_refresh (long al_row)".
struct SourceEvent {
  std::u16string name;
  std::vector<SourceArgument> arguments;
  int line = 0;
};

struct SourceType {
  std::u16string name;
  std::u16string ancestor;  // as written; "A`item" names a control of A
  std::u16string parent;    // "within" parent; empty for a global type
  bool global = false;
  bool forwardOnly = false;  // declared only in the forward block
  std::vector<SourceProperty> properties;
  std::vector<SourceEvent> events;
  int line = 0;
};

enum class VariableScope { Global, Shared, Instance };

struct SourceVariable {
  VariableScope scope = VariableScope::Instance;
  std::u16string access;  // empty when none is written
  std::u16string type;
  std::u16string name;
  std::u16string value;
  bool array = false;
  int line = 0;
};

struct SourceModel {
  std::vector<SourceType> types;
  std::vector<SourceVariable> variables;
  std::vector<SourceScript> prototypes;
  std::vector<SourceScript> scripts;
  int lineCount = 0;
};

// Names compare with the ASCII letters folded, as their lower-case copies would, without making the copies.
inline char16_t FoldSourceChar(char16_t c) {
  return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}
inline bool SameSourceName(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i] && FoldSourceChar(a[i]) != FoldSourceChar(b[i])) return false;
  return true;
}
// Hash and equality of names so compared, for a set or map that is asked with a view of any case.
struct SourceNameHash {
  using is_transparent = void;
  size_t operator()(std::u16string_view name) const noexcept {
    uint64_t h = 1469598103934665603u;
    for (char16_t c : name) h = (h ^ FoldSourceChar(c)) * 1099511628211u;
    return static_cast<size_t>(h);
  }
};
struct SourceNameEqual {
  using is_transparent = void;
  bool operator()(std::u16string_view a, std::u16string_view b) const noexcept { return SameSourceName(a, b); }
};

struct SourceError {
  int line = 0;  // 1-based
  std::u16string message;
};

struct SourceParseOptions {
  // Answers whether a class declared elsewhere (another entry, the machine's own classes) exists. Without it,
  // ancestors and member types that the text does not declare are not checked.
  std::function<bool(std::u16string_view)> isKnownClass;
  // Answers the ancestor, as written, of an object declared elsewhere; empty when it has none or is not known.
  // With it, an ancestry that leaves the text and comes back to one of its global types is a cycle. The answer
  // must stay valid until the parse ends.
  std::function<std::u16string_view(std::u16string_view)> ancestorOf;
};

// Reads the text into model. False with the first error's line and message.
bool ParseSource(std::u16string_view text, const SourceParseOptions& options, SourceModel* model,
                 SourceError* error);
// The same for a stored source entry: UTF-16 little-endian bytes, with or without a final NUL. digest, when
// given, gets the digest of all the bytes (as SourceDigest) when the source reads.
bool ParseSourceBytes(const void* data, size_t bytes, const SourceParseOptions& options, SourceModel* model,
                      SourceError* error, uint32_t* digest = nullptr);
// The same for bytes that already lie in UTF-16 units: units holds the bytes' first bytes / 2 units (and the odd
// byte after them, if any). The text is read where it lies.
bool ParseSourceUnits(const char16_t* units, size_t bytes, const SourceParseOptions& options, SourceModel* model,
                      SourceError* error, uint32_t* digest = nullptr);
// For a model that ParseSource read without options: the checks that options add, so that the answer is the one
// ParseSource with them gives for the same text. False with the first error (the model is then emptied).
bool CheckParsedSource(SourceModel* model, const SourceParseOptions& options, SourceError* error);

}  // namespace qxvm
