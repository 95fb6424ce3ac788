// build_output.cpp - a build's output file, written as one batch under a name of its own and then renamed.
#include "source/build_output.h"

#include <atomic>

namespace qxvm {

namespace {

// "T:\out\demo.qxd" -> "T:\out\~demo.<process>-<n>.qxd": the same folder, so the rename stays on one
// volume, and the same extension, so the library is of the same kind.
std::u16string BuildAsideName(const std::u16string& path) {
  static std::atomic<unsigned> counter{0};
  size_t slash = path.find_last_of(u"\\/");
  size_t nameStart = slash == std::u16string::npos ? 0 : slash + 1;
  size_t dot = path.rfind(u'.');
  if (dot == std::u16string::npos || dot < nameStart) dot = path.size();
  std::u16string unique = text::Format(u".%u-%u", static_cast<unsigned>(GetCurrentProcessId()), counter++);
  return path.substr(0, nameStart) + u'~' + path.substr(nameStart, dot - nameStart) + unique + path.substr(dot);
}

}  // namespace

std::unique_ptr<BuildOutput> BuildOutput::Create(ShrPool* pool, const std::u16string& path, LPCWSTR comment,
                                                 bool replaceLibrary) {
  // An output already there is replaced only when it is a library and whoever asked for the build allowed it;
  // said before the build, not after it.
  DWORD attributes = GetFileAttributesW(path.c_str());
  bool replace = attributes != INVALID_FILE_ATTRIBUTES;
  if (replace && (!replaceLibrary || ShrLibraryFileKind(path.c_str()) != SHR_FILE_LIBRARY)) {
    SetLastError(ERROR_FILE_EXISTS);
    return nullptr;
  }
  if (replace && (attributes & FILE_ATTRIBUTE_READONLY)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  std::unique_ptr<BuildOutput> output(new BuildOutput(path, BuildAsideName(path), replace));
  if (ShrLibraryCreate(pool, output->m_aside.c_str(), comment ? comment : u"") != 0) return nullptr;
  output->m_library = ShrLibraryOpen(pool, output->m_aside.c_str(), SHR_LIBRARY_READWRITE, 0);
  // One transaction for every entry: a commit per entry would wait on the disk once per entry.
  if (!output->m_library || ShrLibraryBeginBatch(output->m_library) != 0) return nullptr;
  return output;
}

BuildOutput::~BuildOutput() {
  if (!m_committed) Discard();
}

void BuildOutput::Discard() {
  DWORD error = GetLastError();
  if (m_library) ShrLibraryClose(m_library);  // rolls the batch back
  m_library = nullptr;
  DeleteFileW(m_aside.c_str());
  SetLastError(error);
}

bool BuildOutput::Write(LPCWSTR name, LPCWSTR comment, const std::string& bytes) {
  if (!m_library || ShrEntryOpen(m_library, name, SHR_ENTRY_WRITE, comment) != 0) return false;
  auto size = static_cast<DWORD>(bytes.size());
  bool written = size == 0 || ShrEntryWrite(m_library, bytes.data(), size) == static_cast<int>(size);
  return ShrEntryClose(m_library) == 0 && written;
}

bool BuildOutput::Commit() {
  if (!m_library) return false;
  bool whole = ShrLibraryEndBatch(m_library, TRUE) == 0;
  ShrLibraryClose(m_library);
  m_library = nullptr;
  // Without leave to replace, the move fails when the name was taken meanwhile: that file stays as it is. With
  // it, one rename puts the new file over the old, which stays whole until then.
  DWORD flags = MOVEFILE_COPY_ALLOWED | (m_replace ? MOVEFILE_REPLACE_EXISTING : 0);
  if (!whole || !MoveFileExW(m_aside.c_str(), m_path.c_str(), flags)) {
    Discard();
    return false;
  }
  m_committed = true;
  return true;
}

}  // namespace qxvm
