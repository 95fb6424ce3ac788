// build_executable.cpp - the compiled entries of the listed objects and of their ancestors, copied into a new
// executable file.
#include "source/build_executable.h"

#include <map>
#include <string>
#include <unordered_set>
#include <vector>

#include "source/build_output.h"
#include "source/build_progress.h"
#include "source/class_model.h"
#include "source/compile_messages.h"
#include "source/compiled_entry.h"

namespace qxvm {

namespace {

struct ExecutableEntry {
  std::u16string library;
  std::u16string name;  // the compiled entry: "w_main.win"
};

class ExecutableContents {
 public:
  explicit ExecutableContents(SessionModel* model) : m_model(model) {}

  // The object's compiled entry and those of its ancestors; false when the object has no usable one.
  bool AddObject(const ExeBuildObject& object) {
    if (!object.library || !*object.library || !object.name || !*object.name) return false;
    char16_t letter = LetterOfKindCode(object.code);
    if (!letter) return false;
    // A Gridlet declares no class: its form is all there is.
    if (letter == u'd') {
      Add(object.library, std::u16string(object.name) + u".gto");
      return true;
    }
    const ModelClass* cls = m_model->FindObject(object.library, object.name, letter);
    if (!cls) return false;
    // Each ancestor's entry along the list, up to the machine's classes; a cycle ends at its second lap.
    for (int depth = 0; cls && cls->entryKind && depth < 256; ++depth) {
      if (!Add(cls->library, cls->object + u'.' + std::u16string(EntrySuffixOf(cls->entryKind)))) break;
      DWORD parent = m_model->Parent(cls);
      cls = HighWord(parent) == kChainWord ? nullptr : m_model->ClassOf(parent);
    }
    return true;
  }

  const std::vector<ExecutableEntry>& Entries() const { return m_entries; }

 private:
  // False when the entry is in already.
  bool Add(const std::u16string& library, std::u16string name) {
    if (!m_seen.insert(LowerName(library) + u'\n' + LowerName(name)).second) return false;
    m_entries.push_back({library, std::move(name)});
    return true;
  }

  SessionModel* m_model;
  std::vector<ExecutableEntry> m_entries;
  std::unordered_set<std::u16string> m_seen;
};

// The libraries the entries come from, each opened once for the whole build.
class ExecutableSources {
 public:
  explicit ExecutableSources(ShrPool* pool) : m_pool(pool) {}
  ~ExecutableSources() {
    for (auto& [path, library] : m_open) ShrLibraryClose(library);
  }
  HLIBRARY Get(const std::u16string& path) {
    auto& library = m_open[LowerName(path)];
    if (!library) library = ShrLibraryOpen(m_pool, path.c_str(), SHR_LIBRARY_READ, 0);
    return library;
  }

 private:
  ShrPool* m_pool;
  std::map<std::u16string, HLIBRARY> m_open;
};

// Leaves why the build failed in the session, for the box that reports the failure: the file or entry at fault
// and what is wrong with it. Last error is kept for the caller.
void ReportFailure(VmSessionRecord* session, std::u16string_view file, std::u16string_view entry, DWORD error) {
  std::u16string reason = u"The file could not be written.";
  switch (error) {
    case 0:
      break;
    case ERROR_FILE_NOT_FOUND:
      reason = entry.empty() ? u"The library does not exist." : u"The library holds no such compiled entry.";
      break;
    case ERROR_ACCESS_DENIED:
      reason = u"The file is read-only or cannot be written.";
      break;
    case ERROR_FILE_EXISTS:
      reason = u"A file that is not an executable has this name.";
      break;
    default: {
      WCHAR text[256];
      if (ShrLibraryErrorText(error, text, 256)) reason = text;
    }
  }
  AddPendingMessage(session, file, entry, 0, reason);
  SetLastError(error);
}

}  // namespace

LONG BuildExecutable(VmSessionRecord* session, ExeBuildRecord* record, ShrList* objects, ExeBuildProgress callback) {
  if (!record->executablePath || !*record->executablePath || !objects) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  BuildProgress progress(record, callback);
  if (!progress.Report(BuildPhase::Inspecting)) return 0;
  SessionModel* model = SessionModel::Of(session);
  if (!model) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  ExecutableContents contents(model);
  for (ShrListNode* node = objects->first; node; node = node->next) {
    const auto* object = static_cast<const ExeBuildObject*>(node->data);
    if (!object || !contents.AddObject(*object)) {
      ReportFailure(session, object && object->library ? object->library : u"",
                    object && object->name ? object->name : u"", ERROR_FILE_NOT_FOUND);
      return 0;
    }
  }

  // The person was asked before an executable there is replaced: it stays until the new one takes its place.
  const std::u16string executable = record->executablePath;
  std::unique_ptr<BuildOutput> output = BuildOutput::Create(session->pool, executable, u"", true);
  if (!output) {
    ReportFailure(session, executable, {}, GetLastError());
    return 0;
  }
  ExecutableSources sources(session->pool);
  std::string bytes;
  for (const ExecutableEntry& entry : contents.Entries()) {
    HLIBRARY library = sources.Get(entry.library);
    if (!library) {
      ReportFailure(session, entry.library, {}, GetLastError());
      return 0;
    }
    ShrEntryInfo info{};
    if (ShrEntryGetInfo(library, entry.name.c_str(), &info) != 0 || !ReadLibraryEntry(library, entry.name.c_str(), &bytes)) {
      DWORD error = GetLastError();
      ReportFailure(session, entry.library, entry.name, error ? error : ERROR_FILE_NOT_FOUND);
      return 0;
    }
    if (!progress.Report(BuildPhase::Writing, entry.name, entry.library)) return 0;
    if (!output->Write(entry.name.c_str(), info.comment, bytes)) {
      ReportFailure(session, executable, entry.name, GetLastError());
      return 0;
    }
  }
  if (!progress.Report(BuildPhase::Finishing, record->executablePath)) return 0;
  if (!output->Commit()) {
    ReportFailure(session, executable, {}, GetLastError());
    return 0;
  }
  return 1;
}

}  // namespace qxvm
