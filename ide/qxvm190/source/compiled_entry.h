// compiled_entry.h - the compiled entry "<object>.<suffix>" of a source entry "<object>.sr<letter>".
//
// Our own format, little-endian: the tag "QXVMCMP" and a NUL, a 32-bit format version, the kind letter
// (16 bits), the source entry's modification time (32 bits), the declarations of the source model or, for a
// Gridlet, its form (counts and UTF-16 texts with 32-bit lengths), then a CRC-32C of everything before it, so
// that a damaged entry is refused rather than half read. A query, pipeline or project has no
// declarations to keep: its compiled entry is its checked text, as UTF-16 without a final NUL.
#pragma once

#include <qxshr190.h>

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "source/form_model.h"
#include "source/source_model.h"

namespace qxvm {

// 1 held Orvalang declarations only; 2 added Gridlet forms; 3 the digest of the source compiled; 4 took CRC-32C
// for that digest and the entry's sum, where 3 had FNV-1a (a byte at a time, a sixth of a compile's time). An
// entry of version 3 is still read as it is, but compiled again when its source is; older ones must be migrated.
constexpr DWORD kCompiledFormatVersion = 4;

struct CompiledEntry {
  DWORD version = 0;
  char16_t kind = 0;
  LONG sourceTime = 0;
  // Modification times are whole seconds: a source written again within the second of its compile keeps the
  // time, not the digest.
  DWORD sourceDigest = 0;
  SourceModel model;    // every kind but a Gridlet
  GridletForm gridlet;  // a Gridlet ('d')
};

// The digest a compiled entry keeps of the source bytes it was made from.
DWORD SourceDigest(std::string_view sourceBytes);
std::string EncodeCompiledEntry(char16_t kind, LONG sourceTime, DWORD sourceDigest, const SourceModel& model);
std::string EncodeCompiledGridlet(LONG sourceTime, DWORD sourceDigest, const GridletForm& form);
// False for a damaged entry, or one of a later format version (version then holds it).
bool DecodeCompiledEntry(const void* data, size_t bytes, CompiledEntry* entry);

// The compiled entry's name of a source entry name ("w_main.srw" -> "w_main.win", "d_orders.srd" ->
// "d_orders.gto"); empty when the name is not that of a source entry of one of the eleven kinds.
std::u16string CompiledEntryName(std::u16string_view sourceName);

// The whole of an entry of the open library; false when it is missing or a read fails. info, when given, gets
// the entry's information as the read found it.
bool ReadLibraryEntry(HLIBRARY library, LPCWSTR name, std::string* bytes, ShrEntryInfo* info = nullptr);

// Asked, when given, with the compiled entry's name and its new bytes before they are written: true when the
// entry the library holds is to stand as it is.
using KeepCompiled = std::function<bool(std::u16string_view compiledName, std::string_view compiled)>;

// Reads the source entry from the open library, parses or checks it and writes its compiled entry into the same
// library. Options matter to Orvalang sources only. 0 on success; -1 with error set (line 0 for a library
// failure, whose code is in last error).
int CompileSourceEntry(HLIBRARY library, std::u16string_view sourceName, const SourceParseOptions& options,
                       SourceError* error, const KeepCompiled& keep = {});

// The same for many source entries of a library opened for writing, committed together in one batch of the
// library. A source that fails is reported in failures, with its error, and the others go on. The number
// compiled; -1 when the batch could not be begun or committed (then no compiled entry changed). parsed, when
// given, is told of each Orvalang source read without error, with its model.
// readAhead, when given, may answer the model of an Orvalang source that was parsed without options from the
// same bytes before its turn came (true, the model moved into *model); its options' checks are then all that is
// left to do.
using ParsedSource = std::function<void(std::u16string_view sourceName, const SourceModel& model)>;
using ReadAheadSource =
    std::function<bool(std::u16string_view sourceName, std::string_view bytes, SourceModel* model)>;
int CompileSourceEntries(HLIBRARY library, const std::vector<std::u16string>& sourceNames,
                         const SourceParseOptions& options,
                         std::vector<std::pair<std::u16string, SourceError>>* failures,
                         const ParsedSource& parsed = {}, const ReadAheadSource& readAhead = {});
// Whether CompileSourceEntries of that many sources parses them on a second thread, each ahead of its turn: it
// does when the process may run on more than one processor and a few sources are worth the thread. It then asks
// readAhead for nothing, its own parses being ahead already.
bool CompilesParsingAhead(size_t sourceCount);

}  // namespace qxvm
