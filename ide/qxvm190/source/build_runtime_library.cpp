// build_runtime_library.cpp - compiles every source of a library against a session, then writes the compiled
// entries into a runtime library.
#include "source/build_runtime_library.h"

#include <qxsys190.h>

#include <algorithm>
#include <string>
#include <vector>

#include "source/build_output.h"
#include "source/build_progress.h"
#include "source/class_model.h"
#include "source/compile_messages.h"
#include "source/compile_session.h"
#include "source/compiled_entry.h"

namespace qxvm {

namespace {

int CollectBuildSource(const ShrEntryListRecord* record, void* context) {
  if (record->name && !CompiledEntryName(record->name).empty())
    static_cast<std::vector<std::u16string>*>(context)->emplace_back(record->name);
  return 0;
}

// A compiled entry as the output takes it: its name, its comment and its bytes.
struct BuildEntry {
  std::u16string name;
  std::u16string comment;
  std::string bytes;
};

// Compiled entries are read a group at a time under one lock of the library, then written: no lock is taken
// per entry, and none is held while the output is written or progress is reported.
constexpr size_t kEntriesPerRead = 256;

bool ReadBuildEntry(HLIBRARY library, BuildEntry& entry) {
  if (ShrEntryOpen(library, entry.name.c_str(), SHR_ENTRY_READ, nullptr) != 0) return false;
  // The open entry answers from its own read.
  ShrEntryInfo info{};
  bool read = ShrEntryGetInfo(library, entry.name.c_str(), &info) == 0;
  if (read) {
    entry.comment = info.comment;
    entry.bytes.resize(info.size);
    read = info.size == 0 || ShrEntryRead(library, entry.bytes.data(), info.size) == static_cast<int>(info.size);
  }
  ShrEntryClose(library);
  return read;
}

// Reads the compiled entries of sources [first, last) into entries, in that order.
bool ReadBuildEntries(HLIBRARY library, const std::vector<std::u16string>& sources, size_t first, size_t last,
                      std::vector<BuildEntry>& entries) {
  entries.resize(last - first);
  ShrLibraryReadScope together(library);
  bool read = true;
  for (size_t i = first; read && i < last; ++i) {
    entries[i - first].name = CompiledEntryName(sources[i]);
    read = ReadBuildEntry(library, entries[i - first]);
  }
  return read;
}

// Compiles the sources in one batch of the library. The compiled entries of a build with errors are kept, as a
// compile keeps them, and the errors are left pending in the session; a cancelled build, or one whose library
// fails, changes nothing.
bool CompileBuildSources(VmSessionRecord* session, HLIBRARY library, const std::u16string& libraryPath,
                         const std::vector<std::u16string>& sources, BuildProgress& progress) {
  if (ShrLibraryBeginBatch(library) != 0) return false;
  SessionClassIndex index(session, libraryPath);
  // Ancestors are read through the handle the build holds, not by opening the library once per object.
  index.LendLibrary(libraryPath, library);
  SourceParseOptions options = index.Options();
  bool clean = true;
  for (const auto& source : sources) {
    SourceError error;
    if (!progress.Report(BuildPhase::Compiling, source, libraryPath) ||
        (CompileSourceEntry(library, source, options, &error) != 0 && error.line == 0)) {
      DWORD code = GetLastError();
      ShrLibraryEndBatch(library, FALSE);
      SetLastError(code);
      return false;
    }
    if (error.line > 0) {
      AddPendingMessage(session, libraryPath, CompiledEntryName(source), error.line, error.message);
      clean = false;
    }
  }
  if (ShrLibraryEndBatch(library, TRUE) != 0) return false;
  // Class queries see the entries just written.
  SessionModel::Drop(session);
  if (!clean) SetLastError(ERROR_INVALID_DATA);
  return clean;
}

}  // namespace

LONG BuildRuntimeLibrary(VmSessionRecord* session, const RuntimeBuildOptions& options) {
  if (!options.libraryPath || !*options.libraryPath || !options.outputPath || !*options.outputPath) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string libraryPath = options.libraryPath;
  auto* ide = static_cast<IdeContext*>(options.ideContext);
  ExeBuildRecord record{};
  record.executablePath = options.outputPath;
  record.ideObject = ide;
  record.frameWindow = ide ? ide->frameWindow : nullptr;
  BuildProgress progress(&record, options.progress);
  if (!progress.Report(BuildPhase::Inspecting)) return 0;

  HLIBRARY library = ShrLibraryOpen(session->pool, libraryPath.c_str(), SHR_LIBRARY_READWRITE, 0);
  if (!library) return 0;
  struct LibraryCloser {
    HLIBRARY library;
    ~LibraryCloser() { ShrLibraryClose(library); }
  } closer{library};
  std::vector<std::u16string> sources;
  ShrLibraryListEntries(library, u"\\.sr.$", CollectBuildSource, &sources);
  ShrLibraryInfo info{};
  std::u16string comment = ShrLibraryGetInfo(library, &info) == 0 && info.comment ? info.comment : u"";
  // The output is made first, so that a path that cannot be written costs no compile.
  std::unique_ptr<BuildOutput> output = BuildOutput::Create(session->pool, options.outputPath, comment.c_str());
  if (!output) return 0;
  if (!CompileBuildSources(session, library, libraryPath, sources, progress)) return 0;

  std::vector<BuildEntry> entries;
  for (size_t first = 0; first < sources.size(); first += kEntriesPerRead) {
    size_t last = std::min(sources.size(), first + kEntriesPerRead);
    if (!ReadBuildEntries(library, sources, first, last, entries)) return 0;
    for (const auto& entry : entries) {
      if (!progress.Report(BuildPhase::Writing, entry.name, libraryPath)) return 0;
      if (!output->Write(entry.name.c_str(), entry.comment.c_str(), entry.bytes)) return 0;
    }
  }
  if (!progress.Report(BuildPhase::Finishing, options.outputPath)) return 0;
  return output->Commit() ? 1 : 0;
}

}  // namespace qxvm
