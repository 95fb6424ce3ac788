// system_library.h - the machine's own library: its system classes, its global system functions, its enumerated
// types and its data types, held as data of the module.
//
// Each system class is an Orvalang source read by the one source parser, so that system classes and user classes
// answer their members the same way. A class's source declares exactly one global type, "global type <name> from
// <ancestor>" ("from any" for the root), with its properties and its events, and a "type prototypes" block with
// its functions. Like a user class, it declares only what it adds to its ancestors (the class model gives it
// theirs, marked inherited); a property written again only gives it another value. Structures, function objects
// and "systemfunctions" add no object members; the functions of "systemfunctions" are the global system
// functions. A "// qx_help: <text>" comment directly above a declaration is its help text; a "// qx_hidden"
// comment among the comment lines above a declaration hides the member, which the machine uses for itself.
#pragma once

#include <windows.h>

#include <span>

namespace qxvm {

// One class of the machine's own library. Its members come from an Orvalang source that declares exactly one
// global type (its properties with types and optional defaults, its events as "event name (args)") and, in a
// "type prototypes ... end prototypes" block, its functions ("public function integer show ()",
// "public subroutine hide ()", access words public/protected/private). The ancestor word in the source's
// "global type X from Y" line must equal `ancestor` (the root class writes "from any").
struct SystemClassDef {
  WORD id;                   // a kind code for the classes that have one, else 0x40A1..0x413F or 0x4140..0x41FF
  const char16_t* name;      // lower case
  const char16_t* ancestor;  // name of the ancestor system class; nullptr for the root
  const char16_t* source;    // the Orvalang source, CR LF line ends
};

struct SystemEnumDef {
  WORD id;                        // 0x4400..
  const char16_t* name;           // e.g. u"pointer"
  const char16_t* const* values;  // value names without the "!", nullptr-terminated, in declared order
};

std::span<const SystemClassDef> SystemClasses();
std::span<const SystemEnumDef> SystemEnumerations();
// The 24 data type names; the id of a data type is 0x4001 + its index.
std::span<const char16_t* const> SystemDataTypes();

}  // namespace qxvm
