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
    if (!node->data || !contents.AddObject(*static_cast<const ExeBuildObject*>(node->data))) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return 0;
    }
  }

  std::unique_ptr<BuildOutput> output = BuildOutput::Create(session->pool, record->executablePath, u"");
  if (!output) return 0;
  ExecutableSources sources(session->pool);
  std::string bytes;
  for (const ExecutableEntry& entry : contents.Entries()) {
    HLIBRARY library = sources.Get(entry.library);
    ShrEntryInfo info{};
    if (!library || ShrEntryGetInfo(library, entry.name.c_str(), &info) != 0 ||
        !ReadLibraryEntry(library, entry.name.c_str(), &bytes)) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return 0;
    }
    if (!progress.Report(BuildPhase::Writing, entry.name, entry.library)) return 0;
    if (!output->Write(entry.name.c_str(), info.comment, bytes)) return 0;
  }
  if (!progress.Report(BuildPhase::Finishing, record->executablePath)) return 0;
  return output->Commit() ? 1 : 0;
}

}  // namespace qxvm
