// build_runtime_library.cpp - compiles every source of a library against a session, then writes the compiled
// entries into a runtime library.
#include "source/build_runtime_library.h"

#include <qxsys190.h>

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

// The compiled entry as the output takes it: its bytes and its comment.
bool ReadBuildEntry(HLIBRARY library, const std::u16string& name, std::string* bytes, ShrEntryInfo* info) {
  return ShrEntryGetInfo(library, name.c_str(), info) == 0 && ReadLibraryEntry(library, name.c_str(), bytes);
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

  std::string bytes;
  for (const auto& source : sources) {
    std::u16string compiled = CompiledEntryName(source);
    ShrEntryInfo entry{};
    if (!ReadBuildEntry(library, compiled, &bytes, &entry)) return 0;
    if (!progress.Report(BuildPhase::Writing, compiled, libraryPath)) return 0;
    if (!output->Write(compiled.c_str(), entry.comment, bytes)) return 0;
  }
  if (!progress.Report(BuildPhase::Finishing, options.outputPath)) return 0;
  return output->Commit() ? 1 : 0;
}

}  // namespace qxvm
